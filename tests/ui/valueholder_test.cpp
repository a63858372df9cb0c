// The shared value slot: it starts with the empty value and gives its reference back when the last
// holder goes.
#include "ui/windows/valueholder.h"

#include <gtest/gtest.h>

#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace {

TEST(ValueHolderTest, StartsEmptyAndReleasesWhatItHoldsWithTheLastReference) {
  auto* holder = new ValueHolder;
  EXPECT_EQ(holder->value(), EmptyValue());
  CalcValue* v = IntToObject(123456, 1);
  ASSERT_NE(v, nullptr);
  ValueAddRef(v);  // the holder's reference
  ValueAddRef(v);  // the test's own, to watch the count
  const uint16_t before = v->refCount;
  holder->Set(v);
  {
    RefHolder<ValueHolder> a(holder);
    RefHolder<ValueHolder> b(holder);
  }  // the last holder destroys the slot, which releases its reference
  EXPECT_EQ(v->refCount, before - 1);
  ValueRelease(v);
}

}  // namespace
