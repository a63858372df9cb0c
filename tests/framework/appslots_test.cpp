/*
 * Checks DigitForSlot slot by slot: 0 to 8 give 1 to 9, 9 gives 0.
 */
#include "apps/framework/appslots.h"

#include <gtest/gtest.h>

namespace {

TEST(AppSlots, DigitsRunOneToNineThenZero) {
  const char16_t digits[] = u"1234567890";
  for (int32_t slot = 0; slot < 10; ++slot) EXPECT_EQ(DigitForSlot(slot), digits[slot]) << slot;
}

}  // namespace
