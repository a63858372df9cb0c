// The Inference results rows with the one-sample Z test's table over fake app state, results and
// number formatting: which rows show, their names by detail and flags, and their values.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/langtext.h"
#include "eqw/views/inferencerows.h"
#include "numbers/conversions.h"
#include "tests/numbers/bcd_test_util.h"
#include "view_test_support.h"

namespace {

using viewtest::Narrow;
using viewtest::Text;

// The one-sample Z test: header on α, test Z, test mean, P, critical Z, critical mean, upper, empty.
constexpr InferenceRow kZTestRows[] = {
    {169, 13, INFERENCE_ROW_PLAIN}, {342, 14, INFERENCE_ROW_PLAIN},          {339, 15, INFERENCE_ROW_PLAIN},
    {171, 16, INFERENCE_ROW_PLAIN}, {173, 17, INFERENCE_ROW_CRITICAL_SCORE}, {175, 18, INFERENCE_ROW_LOWER},
    {179, 19, INFERENCE_ROW_UPPER}, {0, 20, INFERENCE_ROW_PLAIN},
};
// The 8 must match the length of kZTestRows. It includes the last entry, whose text id is 0 and
// which is never shown.
constexpr InferenceRowTable kZTest{0, 8, kZTestRows, nullptr};

// The results are keyed by the slot in each row's second field. Slot 22 belongs to no row: it
// holds the test's outcome, 1 for "Fail to reject" and 0 for "Reject". Slot 20 of the empty row is
// left out, so reading it throws.
struct FakeApp {
  uint8_t state[376] = {};
  uint8_t detail = 0;
  std::map<int, std::string> results{{13, "0.05"}, {14, "1.5"},    {15, "0.52"}, {16, "0.0668"},
                                     {17, "-1.645"}, {18, "0.47"}, {19, "0.53"}, {22, "1"}};
};
// The hook lambdas capture nothing and reach the running test's data through this pointer. It is
// set only between SetUp and TearDown.
FakeApp* g_app = nullptr;

class InferenceRowsTest : public viewtest::CoreTest {
 protected:
  void SetUp() override {
    viewtest::CoreTest::SetUp();
    g_app = &app_;
    // The hooks outlive a single test, so they are saved before the first one is replaced, and
    // TearDown puts them back.
    saved_ = GetInferenceViewHooks();
    InferenceViewHooks* h = MutableInferenceViewHooks();
    h->rowTable = [] { return &kZTest; };
    h->stateBlock = [] { return static_cast<const uint8_t*>(g_app->state); };
    h->detailByte = [] { return g_app->detail; };
    h->resultValue = [](uint8_t slot, BcdReal* out) { *out = bcdtest::Num(g_app->results.at(slot)); };
    // The view's formatting, here "%g" of the double.
    h->formatNumber = [](const BcdReal* value, char16_t* out, size_t capacity) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", BcdToDouble(value));
      size_t i = 0;
      // Stops one unit short of capacity to leave room for the terminating zero, which is written
      // in any case, so capacity must be at least 1.
      for (; text[i] && i + 1 < capacity; ++i) out[i] = static_cast<char16_t>(text[i]);
      out[i] = 0;
    };
  }
  void TearDown() override {
    *MutableInferenceViewHooks() = saved_;
    g_app = nullptr;
    viewtest::CoreTest::TearDown();
  }
  // Sets further bits in both bytes, so row code that compares a whole byte instead of masking it
  // fails. Alternative 1, for example, is stored as 0xF1.
  void Flags(bool interval, uint8_t alternative) {
    app_.state[INFERENCE_STATE_METHOD_BYTE] = static_cast<uint8_t>((interval ? INFERENCE_FLAG_INTERVAL : 0) | 0x18);
    app_.state[INFERENCE_STATE_ALTERNATIVE_BYTE] = static_cast<uint8_t>(0xF0 | alternative);
  }
  // Walks up from 0 to the first index without a row, so it relies on visible rows being numbered
  // without gaps.
  std::vector<uint32_t> Names() {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; InferenceHasRow(i); ++i) ids.push_back(InferenceRowTextId(i));
    return ids;
  }
  // Copies each text before asking for the next, since a value can point into the shared
  // core_->textBuffer, which a later call may overwrite.
  std::vector<std::u16string> Values() {
    std::vector<std::u16string> values;
    for (uint32_t i = 0; InferenceHasRow(i); ++i) values.push_back(Text(InferenceRowValue(i)));
    return values;
  }
  FakeApp app_;
  InferenceViewHooks saved_;
};

// Of the seven named rows the upper bound drops out, leaving indexes 0 to 5. The header's table id
// 169 becomes 167, or 168 with detail; the other rows take the id after their own with detail,
// such as 342 and 343.
TEST_F(InferenceRowsTest, OneSidedTestHidesTheUpperBound) {
  for (uint8_t alternative : {0, 1}) {
    Flags(false, alternative);
    EXPECT_EQ(InferenceRowCount(), 6u);
    EXPECT_TRUE(InferenceHasRow(5));
    EXPECT_FALSE(InferenceHasRow(6));
    EXPECT_EQ(InferenceVisibleRow(6), nullptr);
    // The answer points to the table's own entry, not to a copy.
    EXPECT_EQ(InferenceVisibleRow(5), &kZTestRows[5]);
    EXPECT_EQ(Names(), (std::vector<uint32_t>{167, 342, 339, 171, 173, 175}));
    EXPECT_EQ(Values(), (std::vector<std::u16string>{u"0.05", u"1.5", u"0.52", u"0.0668", u"-1.645", u"0.47"}));
  }
  app_.detail = 1;
  EXPECT_EQ(Names(), (std::vector<uint32_t>{168, 343, 340, 172, 174, 176}));
  EXPECT_EQ(Text(InferenceRowName(0)), u"Result of hypothesis test");
  EXPECT_EQ(Text(InferenceRowName(3)), u"Calculated test probability");
}

TEST_F(InferenceRowsTest, TwoSidedTestsAndIntervalsShowLowerAndUpper) {
  for (bool interval : {false, true}) {
    Flags(interval, interval ? 0 : INFERENCE_ALTERNATIVE_TWO_SIDED);
    // The first pass leaves detail at 1, so it is reset before the short names are checked again.
    app_.detail = 0;
    EXPECT_EQ(InferenceRowCount(), 7u) << interval;
    EXPECT_EQ(Names(), (std::vector<uint32_t>{167, 342, 339, 171, 173, 177, 179})) << interval;
    EXPECT_EQ(Text(InferenceRowName(5)), u"Lower");
    EXPECT_EQ(Text(InferenceRowName(6)), u"Upper");
    std::vector<std::u16string> values = Values();
    // The stored -1.645 loses its sign and gets a plus-minus, as the critical score now stands for
    // both sides.
    EXPECT_EQ(values[4], u"\u00B11.645");
    EXPECT_EQ(values[5], u"0.47");
    EXPECT_EQ(values[6], u"0.53");
    app_.detail = 1;
    // The long "Lower" is the language tables' 183.
    EXPECT_EQ(Names(), (std::vector<uint32_t>{168, 343, 340, 172, 174, 183, 180})) << interval;
  }
}

// Only with detail does row 0 turn into a sentence or a percentage; without it the plain number
// from slot 13 shows. For the interval, 0.95 * 100 gives "95%".
TEST_F(InferenceRowsTest, FirstRowValueWithDetail) {
  Flags(false, 0);
  EXPECT_EQ(Text(InferenceRowValue(0)), u"0.05");
  app_.detail = 1;
  EXPECT_EQ(Text(InferenceRowValue(0)), u"Fail to reject H\u2080 at \u03B1=0.05");
  app_.results[22] = "0";
  EXPECT_EQ(Text(InferenceRowValue(0)), u"Reject H\u2080 at \u03B1=0.05");
  EXPECT_EQ(InferenceRowValue(0), core_->textBuffer);
  // An interval: the level of its first row times 100.
  Flags(true, 0);
  app_.results[13] = "0.95";
  EXPECT_EQ(Text(InferenceRowValue(0)), u"95%");
  app_.detail = 0;
  EXPECT_EQ(Text(InferenceRowValue(0)), u"0.95");
  // An interval shows rows 0 to 6, so 7 is the first index past the end and gives null.
  EXPECT_EQ(InferenceRowValue(7), nullptr);
}

TEST_F(InferenceRowsTest, TheEmptyRowIsNeverShown) {
  for (bool interval : {false, true})
    for (uint8_t alternative : {0, 1, 2, 3}) {
      Flags(interval, alternative);
      // Runs past the table's 8 entries, so indexes beyond its end are tried too and must agree
      // with InferenceHasRow.
      for (uint32_t i = 0; i < 10; ++i) {
        const InferenceRow* row = InferenceVisibleRow(i);
        if (row) {
          EXPECT_NE(row->textId, 0u);
        }
        EXPECT_EQ(row != nullptr, InferenceHasRow(i));
      }
    }
  // Without a table nothing shows.
  MutableInferenceViewHooks()->rowTable = [] { return static_cast<const InferenceRowTable*>(nullptr); };
  EXPECT_EQ(InferenceRowCount(), 0u);
  EXPECT_EQ(InferenceRowValue(0), nullptr);
  EXPECT_EQ(InferenceRowName(0), nullptr);
}

}  // namespace
