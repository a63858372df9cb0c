// The data columns' variables and the resolution of analysis definitions into their records.
#include <string>

#include "language/errors.h"
#include "numbers/errorobject.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"
#include "stat1var_fixture.h"

namespace stat1vartest {
namespace {

using statistics::StatColumnRef;

// Checks how the statistics columns behave as language variables and how analysis definitions turn
// into records holding an entry pointer, a count and flags. Language lines fill the columns and
// definitions; the resolving and preparing calls then build the records, which the tests read back
// through Ref. Preparation passes over unchecked analyses, so a test has to run CHECK before it
// can expect a failure status. Columns and analyses count from one in the language but from zero
// in the C++ calls.
std::u16string ListOf(int n, int first = 1) {
  std::u16string s = u"{";
  for (int i = 0; i < n; ++i) {
    if (i) s += u",";
    for (char c : std::to_string(first + i)) s += static_cast<char16_t>(c);
  }
  return s + u"}";
}

// The rows run in order on the same columns, so each depends on those before it. Index 0 appends
// when stored to but is an error when read, and an index past the end is refused rather than
// filling a gap. A refused list leaves the old contents in place, as the second {2.5,6,7} shows.
TEST_F(Stat1VarTest, ColumnVariablesAsOneTable) {
  appvarstest::RunCases({
      {u"D1", u"{}"},
      {u"D1:={5,6}", u"{5,6}"},
      {u"D1(2)", u"6"},
      {u"D1(3)", u"error 24"},
      {u"D1(0)", u"error 24"},
      {u"D1(1.5)", u"error 47"},
      {u"D1(3):=7", u"error 24"},
      {u"D1(-1):=7", u"error 24"},
      {u"D1(1):=\"a\"", u"error 24"},
      {u"D1(0):=7", u"7"},
      {u"D1", u"{5,6,7}"},
      {u"D1(1):=2.5", u"2.5"},
      {u"D1", u"{2.5,6,7}"},
      {u"D1:={1,\"x\",3}", u"error 24"},
      {u"D1", u"{2.5,6,7}"},
      {u"D1:=5", u"error 24"},
      {u"D0:={-1,2}", u"{-1,2}"},
      {u"D0(1)", u"-1"},
      {u"D1:={}", u"{}"},
      {u"D1", u"{}"},
  });
}

TEST_F(Stat1VarTest, ColumnLimitsAndGrowth) {
  EXPECT_EQ(Line(u"D2:=" + ListOf(999)).substr(0, 6), "{1,2,3");
  EXPECT_EQ(Line(u"SIZE(D2)"), "999");
  // At 999 entries the column is full, so an append fails; starting from 998, one more still fits
  // and lands at index 999.
  EXPECT_EQ(Line(u"D2(0):=1"), "error 24");
  // 1000 items never reach a column: no list that long can be made.
  CalcValue* big = NewList(1000);
  EXPECT_TRUE(ValueIsError(big));
  EXPECT_EQ(Line(u"D2:=" + ListOf(998)).substr(0, 2), "{1");
  EXPECT_EQ(Line(u"D2(0):=5"), "5");
  EXPECT_EQ(Line(u"D2(999)"), "5");
  // The 17th append takes a second block of 16 and keeps the first.
  for (int i = 1; i <= 17; ++i) Line(u"D4(0):=" + std::u16string(1, u'0' + i % 10));
  // The digits are i % 10, so the tenth entry reads 0 and the 17th reads 7.
  EXPECT_EQ(Line(u"D4"), "{1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7}");
}

TEST_F(Stat1VarTest, EveryStoreClearsTheResultsBitAndMarksTheAppChanged) {
  const char16_t* stores[] = {u"D1:={1,2}", u"D1(1):=3", u"D1(0):=4"};
  for (const char16_t* line : stores) {
    // The bit is set and the app's flags are zeroed before each line, so every store has to
    // produce both effects itself.
    void* state = CAppInstance::StateForWrite(app_);
    SetStateWordAt(state, statistics::STAT_FLAGS_WORD, Flags() | statistics::STAT_RESULTS_CURRENT);
    app_->flags = 0;
    Line(line);
    EXPECT_EQ(Flags() & statistics::STAT_RESULTS_CURRENT, 0u) << Narrow(line);
    EXPECT_NE(app_->flags & APP_FLAG_STATE_CHANGED, 0u) << Narrow(line);
  }
  // A refused store changes nothing.
  SetStateWordAt(CAppInstance::StateForWrite(app_), statistics::STAT_FLAGS_WORD,
                 Flags() | statistics::STAT_RESULTS_CURRENT);
  // The loop left D1 with three entries, so index 9 is refused and the results still count as
  // current.
  Line(u"D1(9):=1");
  EXPECT_NE(Flags() & statistics::STAT_RESULTS_CURRENT, 0u);
}

TEST_F(Stat1VarTest, TwoVariableColumnsAndQualifiedNames) {
  // Stored while the one-variable app is current; the last row of the table reads it from the
  // other app through the qualified name.
  Line(u"D1:={1,2,3}");
  two_ = MakeCurrent(u"Zirudurozi 2Rev");
  ASSERT_NE(two_, nullptr);
  appvarstest::RunCases({
      {u"C1:={4,5}", u"{4,5}"},
      {u"C1(0):=6", u"6"},
      {u"C1(4)", u"error 24"},
      {u"C0:={1,2}", u"{1,2}"},
      {u"C1", u"{4,5,6}"},
      {u"Zevuruzuro_1Riv.D1", u"{1,2,3}"},
  });
}

TEST_F(Stat1VarTest, ResolutionBorrowsCopiesOrHoldsAConstant) {
  Line(u"D1:={1,2,3}");
  void* state = CAppInstance::StateForWrite(app_);
  const auto& layout = *statistics::StatLayoutOf(statistics::STAT1VAR_APP);
  // A borrowed record points straight at the column's entries. Flag 0x04 marks a buffer of the
  // record's own, and 0x01 a constant standing for all rows.
  struct Case {
    const char16_t* text;
    int32_t status;
    uint16_t flags;
    uint32_t count;
    bool borrowed;
  } cases[] = {
      {u"D1", 0, 0, 3, true},
      {u"D1*2", 0, 0x04, 3, false},
      {u"5", 0, 0x01 | 0x04, 0, false},
      {u"D 1", 24, 0, 0, false},  // an expression, and no list
  };
  for (const Case& c : cases) {
    CalcValue* value = ParseText(c.text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ASSERT_FALSE(ValueIsError(value)) << Narrow(c.text);
    // This reference keeps the parsed value alive through the resolution until the matching
    // release at the end of the loop.
    ValueAddRef(value);
    const int32_t status = statistics::ResolveStatColumn(state, layout, 0, value, 1, false);
    const StatColumnRef ref = Ref(0);
    EXPECT_EQ(status, c.status) << Narrow(c.text);
    EXPECT_EQ(ref.flags, c.flags) << Narrow(c.text);
    // A count of 0 in the table means it is not compared, as for the constant 5.
    if (c.count) {
      EXPECT_EQ(ref.count, c.count) << Narrow(c.text);
    }
    EXPECT_EQ(ref.first == statistics::ColumnEntries(state, layout, 0), c.borrowed) << Narrow(c.text);
    // Frees the buffer an expression or constant was given before the next case reuses the same
    // record.
    statistics::FreeStatColumnBuffers(state, layout, 0);
    ValueRelease(value);
  }
  // Only the letter and one digit name a column.
  EXPECT_EQ(statistics::ColumnOfText(u"D1", u'D'), 0);
  // The digit 0 names the tenth column, index 9.
  EXPECT_EQ(statistics::ColumnOfText(u"D0", u'D'), 9);
  EXPECT_EQ(statistics::ColumnOfText(u"D10", u'D'), -1);
  EXPECT_EQ(statistics::ColumnOfText(u"D 1", u'D'), -1);
  EXPECT_EQ(statistics::ColumnOfText(u"C1", u'D'), -1);
}

// The frequency's flags parallel those of the data: 0x02 for a constant, 0x08 for an owned buffer.
// D1*0+1 gives a list of three ones, hence 0x08 alone. Failed preparations leave flags and count
// at 0.
TEST_F(Stat1VarTest, PreparationTable) {
  Line(u"D1:={1,2,3}");
  Line(u"D2:={1,1}");
  struct Case {
    const char16_t* setup;
    int32_t status;
    uint16_t flags;
    uint32_t count;
  } cases[] = {
      {u"H1:=\"D1\"", 0, 0x02 | 0x08, 3},             // no frequency: the owned constant 1
      {u"H1:={\"D1\",\"2\"}", 0, 0x02 | 0x08, 3},     // one number for every row
      {u"H1:={\"D1\",\"D2\"}", 62, 0, 0},             // another length
      {u"H1:={\"D1\",\"D1*0+1\"}", 0, 0x08, 3},       // an owned list of the same length
      {u"H1:=\"D5\"", 32, 0, 0},                      // a column without data
  };
  for (const Case& c : cases) {
    Line(c.setup);
    // Without this an unchecked analysis would return 0 and hide the refusals the table expects.
    Line(u"CHECK(1)");
    EXPECT_EQ(statistics::PrepareStatAnalysis(app_, 0), c.status) << Narrow(c.setup);
    EXPECT_EQ(Ref(0).flags, c.flags) << Narrow(c.setup);
    EXPECT_EQ(Ref(0).count, c.count) << Narrow(c.setup);
  }
  // Borrowed data follows later edits of the column.
  Line(u"H1:={\"D1\",\"\"}");
  Line(u"CHECK(1)");
  ASSERT_EQ(statistics::PrepareStatAnalysis(app_, 0), 0);
  Line(u"D1(2):=9");
  BcdReal nine;
  BcdFromInt(&nine, 9);
  // The record is read without preparing again. Entry 1 is D1(2), and it shows the 9 because the
  // pointer leads into the column itself.
  const BcdReal second = LoadPackedReal(statistics::StatColumnEntry(State(), 0, 1));
  EXPECT_FALSE(BcdNotEqual(&second, &nine));
  // Unchecked: cleared with status 0; checked without data: 32.
  Line(u"UNCHECK(1)");
  EXPECT_EQ(statistics::PrepareStatAnalysis(app_, 0), 0);
  EXPECT_EQ(Ref(0).count, 0u);
  EXPECT_EQ(Ref(0).first, nullptr);
}

TEST_F(Stat1VarTest, PrepareAllStopsAtTheFirstFailure) {
  Line(u"D1:={1,2,3}");
  Line(u"D2:={1,2}");
  Line(u"H2:={\"D1\",\"D2\"}");
  Line(u"H3:=\"D5\"");
  Line(u"CHECK(2)");
  Line(u"CHECK(3)");
  int32_t failing = 9;
  // H2 pairs three values with two frequencies and fails with 62, so H3's missing data is not
  // reported yet. The index 1 stands for H2.
  EXPECT_EQ(statistics::PrepareStatAnalyses(app_, &failing), 62);
  EXPECT_EQ(failing, 1);
  Line(u"H2:={\"D1\",\"\"}");
  EXPECT_EQ(statistics::PrepareStatAnalyses(app_, &failing), 32);
  EXPECT_EQ(failing, 2);
  Line(u"UNCHECK(3)");
  EXPECT_EQ(statistics::PrepareStatAnalyses(app_, &failing), 0);
  // Success writes -1 over the index left by the previous failure.
  EXPECT_EQ(failing, -1);
}

TEST_F(Stat1VarTest, AnalysisForAPlotKind) {
  int32_t a = 9;
  Line(u"UNCHECK(1)");
  // Status 61 means that no analysis is checked, while 32 below means that none of the checked
  // ones has the plot kind asked for.
  EXPECT_EQ(Statistics1Var::FindStatAnalysisForColumn(0, &a), 61);
  Line(u"D1:={1,2}");
  Line(u"D2:={1,2,3}");
  Line(u"CHECK(1)");
  EXPECT_EQ(Statistics1Var::FindStatAnalysisForColumn(0, &a), 0);
  EXPECT_EQ(Statistics1Var::FindStatAnalysisForColumn(3, &a), 32);  // no Line plot checked
  Line(u"H1:={\"D1\",\"D2\"}");
  Line(u"CHECK(1)");
  EXPECT_EQ(Statistics1Var::FindStatAnalysisForColumn(0, &a), 62);
  EXPECT_EQ(a, 0);
  // The analysis that failed with 62 is not found by its attribute either, although it is checked.
  EXPECT_EQ(statistics::FindStatEntryByAttribute(app_, 0), -1);
  Line(u"H2:=\"D2\"");
  Line(u"CHECK(2)");
  Line(u"H2Type:=2");
  Line(u"H1:={\"D1\",\"\"}");
  Line(u"CHECK(1)");
  // H2Type:=2 corresponds to kind 1 here, since the kinds count from zero in this call.
  EXPECT_EQ(Statistics1Var::FindStatAnalysisForColumn(1, &a), 0);
  EXPECT_EQ(statistics::FindStatEntryByAttribute(app_, 1), 1);
  EXPECT_EQ(statistics::FindStatEntryByAttribute(app_, 0), 0);
  EXPECT_EQ(statistics::FindStatEntryByAttribute(app_, 4), -1);
}

TEST_F(Stat1VarTest, ColumnSummary) {
  Line(u"D3:={1,2,3,4,5}");
  BcdReal mean, s, n;
  ASSERT_EQ(statistics::StatColumnSummary(2, &mean, &s, &n), 0);
  EXPECT_EQ(BcdToInt(&mean), 3);
  EXPECT_EQ(BcdToInt(&n), 5);
  Line(u"D4:={1}");
  // One entry is refused like the empty column D5 after it: a sample deviation needs at least two
  // values.
  EXPECT_EQ(statistics::StatColumnSummary(3, &mean, &s, &n), 32);
  EXPECT_EQ(statistics::StatColumnSummary(4, &mean, &s, &n), 32);
}

}  // namespace
}  // namespace stat1vartest
