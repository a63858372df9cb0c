// The one-variable results: the Part's worked cases, random sets against the Python oracle
// (tests/stats/oracles/onevar_stats.py), the errors, the cache and the commands.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/memory.h"
#include "language/compiledform.h"
#include "stat1var_fixture.h"
#include "tests/support/oracle.h"

namespace stat1vartest {
namespace {

using namespace Statistics1Var;

// Each byte becomes one UTF-16 unit with no decoding, so this suits only ASCII text such as the
// oracle's number lists.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct ResultCase {
  const char16_t* name;
  const char* value;
};

// Each name runs as a language line of its own and the displayed text is compared, so an expected
// value needs the display's form, such as ".707106781187" with no leading zero.
void ExpectResults(const std::vector<ResultCase>& cases) {
  for (const ResultCase& c : cases) EXPECT_EQ(Narrow(RunLanguageLine(c.name)), c.value) << Narrow(c.name);
}

TEST_F(Stat1VarTest, WorkedCases) {
  Line(u"D1:={1,2,3,4,5}");
  ExpectResults({{u"NbItem", "5"}, {u"MinVal", "1"}, {u"Q\u2081", "1.5"}, {u"MedVal", "3"}, {u"Q\u2083", "4.5"},
                 {u"MaxVal", "5"}, {u"\u03A3X", "15"}, {u"\u03A3X2", "55"}, {u"MeanX", "3"},
                 {u"sX", "1.58113883008"}, {u"\u03C3X", "1.41421356237"}, {u"serrX", ".707106781187"}});
  Line(u"D1:={1,2,3,4}");
  Line(u"D2:={1,1,1,1}");
  Line(u"H1:={\"D1\",\"D2\"}");
  ExpectResults({{u"Q\u2081", "1.5"}, {u"MedVal", "2.5"}, {u"Q\u2083", "3.5"}});
  // H1 names the columns, so new contents need no new definition. Frequencies 3 and 1 stand for
  // 10,10,10,20: the mean is 50/4 = 12.5 and the upper half {10,20} gives Q3 = 15.
  Line(u"D1:={10,20}");
  Line(u"D2:={3,1}");
  ExpectResults({{u"NbItem", "4"}, {u"MeanX", "12.5"}, {u"MinVal", "10"}, {u"Q\u2081", "10"}, {u"MedVal", "10"},
                 {u"Q\u2083", "15"}, {u"MaxVal", "20"}});
}

// The 12 digits of a packed result: sign, digits and the exponent of 0.DIGITS.
std::string PackedFields(PackedReal p) {
  // The top four bits hold the sign, where 9 means negative. Twelve decimal digits follow in bits
  // 59 to 12, highest first, and the low 12 bits hold the exponent.
  const uint32_t nibble = static_cast<uint32_t>(p.word >> 60);
  std::string digits;
  for (int k = 11; k >= 0; --k) digits.push_back(static_cast<char>('0' + ((p.word >> (12 + 4 * k)) & 0xF)));
  int32_t exponent = static_cast<int32_t>(p.word & 0xFFF);
  // The exponent is a 12-bit two's complement number: 0xFFF becomes 4095 - 4096 = -1.
  if (exponent & 0x800) exponent -= 0x1000;
  // Zero gets one fixed text, so a stray sign or exponent cannot make two zeros differ.
  if (digits == "000000000000") return "1|000000000000|0";
  // The stored exponent belongs to D.DIGITS, the oracle's to 0.DIGITS, hence the 1 added: 2.5 is
  // stored with exponent 0 and written as "1|250000000000|1".
  return std::string(nibble == 9 ? "-1" : "1") + "|" + digits + "|" + std::to_string(exponent + 1);
}

TEST_F(Stat1VarTest, RandomSetsAgreeWithTheOracle) {
  const testsupport::OracleResult cases = testsupport::RunOracle("tests/stats/oracles/onevar_stats.py", "gen", "126 300");
  ASSERT_EQ(cases.exitCode, 0) << cases.output;
  const std::string file = testsupport::TempCaseFile("onevar");
  std::ofstream out(file);
  std::istringstream in(cases.output);
  std::string line;
  // The order must be that of the result indexes, since names[i] labels ResultOf(cache, i) in the
  // file the oracle checks.
  const char* names[RESULT_COUNT] = {"MeanX", "sX", "sigmaX", "serrX", "SumX", "SumX2",
                                     "MinVal", "Q1", "MedVal", "Q3", "MaxVal", "NbItem"};
  int n = 0;
  Line(u"H1:={\"D1\",\"D2\"}");
  while (std::getline(in, line)) {
    // A line has three parts split by bars. The first is skipped, the second lists the values and
    // the third the frequencies.
    const size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
    const std::string xs = line.substr(bar1 + 1, bar2 - bar1 - 1), fs = line.substr(bar2 + 1);
    // A stored list is echoed back, so an answer that does not start with "{" means that the store
    // was refused.
    ASSERT_EQ(Line(u"D1:={" + Wide(xs) + u"}").substr(0, 1), "{");
    ASSERT_EQ(Line(u"D2:={" + Wide(fs) + u"}").substr(0, 1), "{");
    ASSERT_EQ(Line(u"Do1VStats(H1)"), "1") << xs << " / " << fs;
    // Twelve-digit values are stored as they are.
    out << "case|" << xs << "|" << fs << "\n";
    // The packed results are read straight from the state, which compares all twelve digits
    // without the display's formatting in between.
    const uint8_t* cache = static_cast<const uint8_t*>(State()) + RESULTS_CACHE;
    for (int32_t i = 0; i < RESULT_COUNT; ++i) out << "res|" << names[i] << "|" << PackedFields(ResultOf(cache, i)) << "\n";
    ++n;
  }
  // The file must be closed, and so flushed, before the oracle opens it by name.
  out.close();
  // Without this count, a generator that printed too few cases could still end in a passing check.
  EXPECT_EQ(n, 300);
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/onevar_stats.py", "check", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "ok\n");
}

TEST_F(Stat1VarTest, ErrorsAsATable) {
  Line(u"D1:={1,2,3}");
  Line(u"D5:={5}");
  struct Case {
    const char16_t* frequency;
    const char* answer;
  } cases[] = {
      {u"{1.5,1,1}", "error 60"},
      {u"{-1,1,1}", "error 60"},
      {u"{1,\u221E,1}", "error 60"},
      {u"{0,1,1}", "2"},  // the row left out of every result
      {u"{1,0,0}", "error 32"},
  };
  // D1 keeps three rows throughout, so each answer comes from the frequencies alone. {0,1,1}
  // leaves two items, while {1,0,0} leaves one, too few for an analysis.
  for (const Case& c : cases) {
    Line(u"D2:=" + std::u16string(c.frequency));
    Line(u"H1:={\"D1\",\"D2\"}");
    EXPECT_EQ(Line(u"NbItem"), c.answer) << Narrow(c.frequency);
  }
  // The frequencies are still {1,0,0}. One item has a minimum, yet MinVal fails as well: the error
  // belongs to the whole analysis and not to single results.
  EXPECT_EQ(Line(u"MinVal"), "error 32");
  Line(u"H1:={\"D5\",\"\"}");
  Line(u"CHECK(1)");
  EXPECT_EQ(Line(u"MeanX"), "error 32");
  EXPECT_EQ(Line(u"Do1VStats(H1)"), "error 32");
  // With no analysis checked, both a result name and Do1VStats without an argument answer 61 and
  // no longer reach the short column.
  Line(u"UNCHECK(1)");
  EXPECT_EQ(Line(u"MeanX"), "error 61");
  EXPECT_EQ(Line(u"Do1VStats()"), "error 61");
  appvarstest::RunCases({
      {u"SetFreq(X,D2)", u"error 24"},
      {u"SetFreq(\"H1\",D2)", u"error 24"},
      {u"SetSample(H1,\"D2\")", u"error 24"},
      {u"H1Type:=7", u"error 24"},
      {u"H1Type:=0", u"error 24"},
      {u"H1Type:=1.5", u"error 24"},
      {u"H1:={}", u"error 24"},
      {u"H1:={\"D1\",\"D2\",\"D3\"}", u"error 24"},
  });
}

TEST_F(Stat1VarTest, TheCacheFollowsDo1VStatsUntilAStore) {
  Line(u"D1:={1,2,3}");
  Line(u"D3:={10,20,30,40}");
  Line(u"H3:=\"D3\"");
  Line(u"CHECK(3)");
  EXPECT_EQ(Line(u"MeanX"), "2");
  EXPECT_EQ(Line(u"Do1VStats(H3)"), "1");
  // The record's first byte is the zero-based analysis it was computed for, so 2 means H3.
  EXPECT_EQ(static_cast<const uint8_t*>(State())[RESULTS_CACHE], 2);
  EXPECT_EQ(Line(u"MeanX"), "25");
  // CHECK and UNCHECK leave the cache answering.
  Line(u"UNCHECK(3)");
  EXPECT_EQ(Line(u"MeanX"), "25");
  Line(u"CHECK(3)");
  // Index 0 appends, making D1 {1,2,3,4} with mean 10/4 = 2.5. The store also ends the cache's
  // validity, so MeanX is computed anew for H1, although H3 is checked too.
  Line(u"D1(0):=4");
  EXPECT_EQ(Line(u"MeanX"), "2.5");
  EXPECT_EQ(static_cast<const uint8_t*>(State())[RESULTS_CACHE], 0);
  EXPECT_EQ(Line(u"Do1VStats()"), "1");
  EXPECT_EQ(Line(u"MeanX"), "2.5");
  // A failing computation leaves the cache and the bit as they were.
  const uint32_t flags = Flags();
  EXPECT_NE(flags & statistics::STAT_RESULTS_CURRENT, 0u);
  std::vector<uint8_t> before(static_cast<const uint8_t*>(State()) + RESULTS_CACHE,
                              static_cast<const uint8_t*>(State()) + RESULTS_CACHE + RESULT_RECORD_BYTES);
  Line(u"D3:={7}");
  uint8_t* records = nullptr;
  int32_t count = 0, failing = 0;
  // Storing D3 cleared the up-to-date bit. It is set again by hand so that the comparison below
  // can show that the failing computation does not touch it.
  SetStateWordAt(CAppInstance::StateForWrite(app_), statistics::STAT_FLAGS_WORD, flags);
  // Preparation succeeds even with one value in D3. The shortage appears only in the computation,
  // which reports 32 with failing index 2, that is H3, and hands out no records to free.
  ASSERT_EQ(statistics::PrepareStatAnalyses(app_, &failing), 0);
  EXPECT_EQ(ComputeCheckedAnalyses(app_, &records, &count, &failing), 32);
  EXPECT_EQ(failing, 2);
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(Flags(), flags);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(State()) + RESULTS_CACHE,
                                 static_cast<const uint8_t*>(State()) + RESULTS_CACHE + RESULT_RECORD_BYTES),
            before);
}

TEST_F(Stat1VarTest, AnalysisVariablesAndCommands) {
  appvarstest::RunCases({
      {u"H1", u"{D1,\"\"}"},  // the first definition of a fresh state
      {u"H2", u"{\"\",\"\"}"},
      {u"H2:={\"D1\",\"D2\"}", u"{\"D1\",\"D2\"}"},
      {u"H2", u"{D1,D2}"},
      {u"H2:=\"D3\"", u"\"D3\""},
      {u"H2", u"{D3,D2}"},
      {u"H2:={\"\"}", u"{\"\"}"},
      {u"H2", u"{\"\",D2}"},
      {u"ISCHECK(2)", u"0"},
      {u"CHECK(2)", u"error 63"},
      {u"SetSample(H2,D2*2)", u"1"},
      {u"H2", u"{D2*2,D2}"},
      {u"CHECK(2)", u"1"},
      {u"SetSample(Zevuruzuro_1Riv.H2,D3)", u"1"},
      {u"H2", u"{D3,D2}"},
      {u"SetFreq(H2,4)", u"1"},
      {u"H2", u"{D3,4}"},
      {u"CHECK(6)", u"error 63"},
      {u"UNCHECK(6)", u"1"},
      {u"ISCHECK(6)", u"0"},
      {u"CHECK(11)", u"error 18"},
      {u"H1Type", u"1"},
      {u"H1Type:=3", u"3"},
      {u"H1Type", u"3"},
      {u"H1(COLOR):=#FF00h", u"#FF00h"},
      {u"H1(COLOR)", u"#FF00:24h"},
      {u"UNCHECK(2)", u"1"},
  });
  // The stored plot type counts from 0 while H1Type counts from 1, so the 3 assigned above is read
  // here as 2.
  EXPECT_EQ(PlotType(State(), 0), 2);
  EXPECT_FALSE(PlotTypeTakesFrequency(PlotType(State(), 0)));
  EXPECT_EQ(std::u16string(PLOT_TYPE_NAMES[2]), u"Normal Probability");
  // Only "H" and a digit 1 to 5 name an analysis, after any app prefix.
  struct NameCase {
    const char16_t* name;
    int32_t analysis;
  } names[] = {{u"H1", 0}, {u"H5", 4}, {u"H6", -1}, {u"H0", -1}, {u"H2abc", 1}, {u"G1", -1}};
  // Text after the digit is ignored, so "H2abc" still names analysis 1, while digits outside 1 to
  // 5 give -1.
  for (const NameCase& c : names) {
    CalcValue* name = NewNameValue(c.name, -1);
    ASSERT_FALSE(ValueIsError(name));
    EXPECT_EQ(AnalysisOfName(name), c.analysis) << Narrow(c.name);
    ValueDestroyIfUnused(name);
  }
  // SetSample clears the up-to-date bit.
  Line(u"D1:={1,2}");
  // Reading a result computes it and sets the bit, without which the clearing below would prove
  // nothing. SetSample clears it even though H1's sample is D1 already.
  Line(u"MeanX");
  EXPECT_NE(Flags() & statistics::STAT_RESULTS_CURRENT, 0u);
  Line(u"SetSample(H1,D1)");
  EXPECT_EQ(Flags() & statistics::STAT_RESULTS_CURRENT, 0u);
}

}  // namespace
}  // namespace stat1vartest
