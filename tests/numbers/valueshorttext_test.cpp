// Short value texts: the printer's text in the format in force with twelve format digits, cut at
// 256 units.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/memory.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"

namespace {

// Checks the short text of a value with a core object that lives as long as one test. SetUp
// publishes core_ as gCalcState, and the tests change the format by writing to core_. TearDown
// clears the global before the object goes, so it never dangles. Taken copies a returned text and
// frees it.
class ValueShortText : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
  }
  void TearDown() override {
    gCalcState = nullptr;
    core_.reset();
  }
  static std::u16string Taken(char16_t* text) {
    std::u16string s = text ? text : u"<null>";
    MemFree(text);
    return s;
  }
  std::unique_ptr<CalcState> core_;
};

// A quarter is exact in decimal, so no rounding can disturb the expected digits.
BcdReal Quarter() {
  BcdReal one = IntToBcdValue(1), four = IntToBcdValue(4), q{};
  BcdDivRound(&one, &four, &q);
  return q;
}

TEST_F(ValueShortText, CurrentFormatWithTwelveDigits) {
  BcdReal q = Quarter();
  CalcValue* v = BcdToObject(&q, 0, 1);
  EXPECT_EQ(Taken(ValueToShortText(v)), u".25");
  core_->persistent.homeFormat = 1;  // Fixed, whatever its own digits
  core_->persistent.homeDigits = 2;
  // The home setting of 2 digits would give .25; the zeros up to twelve places show it is
  // overridden.
  EXPECT_EQ(Taken(ValueToShortText(v)), u".250000000000");
  ValueDestroyIfUnused(v);
}

TEST_F(ValueShortText, LongTextsAreCutAt256Units) {
  std::vector<CalcValue*> items;
  // Sixty numbers of seven digits make 420 digits, well past the cut.
  for (int32_t i = 0; i < 60; ++i) items.push_back(IntToObject(1234567 + i, 1));
  CalcValue* list = NewListFromItems(items.data(), static_cast<int32_t>(items.size()));
  for (CalcValue* v : items) ValueDestroyIfUnused(v);
  std::u16string whole = Taken(ObjectToText(list, static_cast<int32_t>(CurrentNumberSeparators()), 0xC1010, -1));
  ASSERT_GT(whole.size(), 256u);
  EXPECT_EQ(Taken(ValueToShortText(list)), whole.substr(0, 256));
  ValueDestroyIfUnused(list);
}

}  // namespace
