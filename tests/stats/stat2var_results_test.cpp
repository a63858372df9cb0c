// The two-variable app: the worked linear cases, the fits against the Python oracle
// (tests/stats/oracles/twovar_fits.py), the equation text and its clean-up, the number writer's
// options, the fit types' minimum points, S1 … S5 and the commands, and the state records.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/stats/statistics/statformat.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "language/scientific/scientific.h"
#include "numbers/numbertext.h"
#include "stat1var_fixture.h"
#include "tests/support/oracle.h"

namespace stat2vartest {
namespace {

using namespace Statistics2Var;
using stat1vartest::Narrow;
using stat1vartest::Record;
using stat1vartest::ReadAllRecords;
using stat1vartest::ReleaseRecords;
using stat1vartest::WriteAllRecords;

// Runs on the one-variable fixture, so its helpers for evaluating lines stay usable, but each test
// starts with the two-variable app current. The accessors below look up that app's state again on
// each call, so a test can evaluate a line and then read what the line left behind.
class Stat2VarTest : public stat1vartest::Stat1VarTest {
 protected:
  void SetUp() override {
    Stat1VarTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be tested
    // for here before the app is switched.
    if (HasFatalFailure()) return;
    two_ = MakeCurrent(u"Zirudurozi 2Rev");
    ASSERT_NE(two_, nullptr);
  }
  void* State2() { return CAppInstance::State(two_); }
  const uint8_t* Cache() { return static_cast<const uint8_t*>(State2()) + RESULTS_CACHE; }
  // The text of one slot of the results cache, with 12 significant digits. An undefined value
  // gives "undef", and the calculator's minus sign U+2212 becomes an ASCII '-' so the text can be
  // compared with plain literals and passed to the oracle.
  std::string Result(int32_t index) {
    const BcdReal x = ResultValue(Cache(), index);
    if (BcdIsUndefined(&x)) return "undef";
    char16_t text[BCD_TEXT_UNITS];
    BcdToText(&x, text, '.' | 'E' << 16, 12 | 40 << 8, 0);
    std::string out;
    for (const char16_t* c = text; *c; ++c) out += *c == u'\u2212' ? '-' : static_cast<char>(*c);
    return out;
  }
  // Analyses count from 0 here and from 1 in the calculator's names: Word(0) belongs to S1.
  uint16_t Word(int32_t a) { return FitWordOf(State2(), a); }
  uint32_t Flags2() { return StateWordAt(State2(), statistics::STAT_FLAGS_WORD); }
};

// Widens unit by unit, which is right for ASCII only; the oracle's numbers need no more.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The points lie exactly on y = 2x+1, so each answer can be worked by hand: the sum of x*y is
// 3+10+21+36 = 70, the mean of y is 24/4 = 6, and all residuals are 0.
TEST_F(Stat2VarTest, TheLinearExample) {
  Line(u"C1:={1,2,3,4}");
  Line(u"C2:={3,5,7,9}");
  appvarstest::RunCases({
      {u"Do2VStats(S1)", u"1"},
      {u"S1", u"{C1,C2,2*X+1}"},
      {u"Corr", u"1"},
      {u"CoefDet", u"1"},
      {u"\u03A3XY", u"70"},
      {u"NbItem", u"4"},
      {u"MeanY", u"6"},
      {u"PredY(10)", u"21"},
      {u"PredX(21)", u"10"},
      {u"Resid()", u"{0,0,0,0}"},
      {u"Resid(S1)", u"{0,0,0,0}"},
      {u"PredY(\"a\")", u"error 47"},
  });
  // For a line the slope comes first in the cache and the intercept second.
  EXPECT_EQ(Result(RESULT_COEFFICIENTS), "2");
  EXPECT_EQ(Result(RESULT_COEFFICIENTS + 1), "1");
  // Masking with both bits also proves that the typed bit is clear: the equation in S1 came from
  // the fit.
  EXPECT_EQ(Word(0) & (FIT_COMPUTED | FIT_TYPED), FIT_COMPUTED);
  // The joining plus and the intercept's minus merge.
  Line(u"C2:={-1,1,3,5}");
  // The new points lie on y = 2x-3.
  EXPECT_EQ(Line(u"Do2VStats(S1)"), "1");
  EXPECT_EQ(Line(u"S1"), "{C1,C2,2*X-3}");
  // Constant x values: no line, and the fit slot and the cache stay.
  const std::vector<uint8_t> before(Cache(), Cache() + RESULT_RECORD_BYTES);
  Line(u"C1:={2,2,2,2}");
  EXPECT_EQ(Line(u"Do2VStats(S1)"), "error 32");
  EXPECT_EQ(Line(u"S1"), "{C1,C2,2*X-3}");
  EXPECT_EQ(std::vector<uint8_t>(Cache(), Cache() + RESULT_RECORD_BYTES), before);
  // S1 still shows the earlier equation, but PredY reports the failure for the changed lists
  // instead of evaluating it.
  EXPECT_EQ(Line(u"PredY(1)"), "error 32");
}

// The oracle runs twice: "gen" prints the cases, the app computes each one, and "check" reads the
// cases back from a file together with the app's answers. Nothing is compared in between, so the
// verdict is the second run's exit code and its "ok".
TEST_F(Stat2VarTest, FitsAgreeWithTheOracle) {
  const testsupport::OracleResult cases = testsupport::RunOracle("tests/stats/oracles/twovar_fits.py", "gen", "127 44");
  ASSERT_EQ(cases.exitCode, 0) << cases.output;
  const std::string file = testsupport::TempCaseFile("twovar");
  std::ofstream out(file);
  out << "mode|" << scientific::AngleMode() << "\n";
  std::istringstream in(cases.output);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // A case reads name|type|xs|ys. For "id|0|1,2|3,4" the bars are at 2, 4 and 8, giving type 0,
    // xs "1,2" and ys "3,4". The first field is not used here and only travels on with the line.
    const size_t b1 = line.find('|'), b2 = line.find('|', b1 + 1), b3 = line.find('|', b2 + 1);
    const int type = std::stoi(line.substr(b1 + 1, b2 - b1 - 1));
    const std::string xs = line.substr(b2 + 1, b3 - b2 - 1), ys = line.substr(b3 + 1);
    // A stored list is echoed with its opening brace, while a failure would answer "error" and a
    // number.
    ASSERT_EQ(Line(u"C1:={" + Wide(xs) + u"}").substr(0, 1), "{");
    ASSERT_EQ(Line(u"C2:={" + Wide(ys) + u"}").substr(0, 1), "{");
    // The oracle numbers the fit types from 0, S1Type from 1.
    ASSERT_EQ(Line(u"S1Type:=" + Wide(std::to_string(type + 1))), std::to_string(type + 1));
    ASSERT_EQ(Line(u"Do2VStats(S1)"), "1") << line;
    out << line << "\n";
    for (int32_t i = RESULT_SCOV; i < RESULT_COUNT; ++i)
      if (i != RESULT_N) out << "res|" << i << "|" << Result(i) << "\n";
    // These two types also pass on PredY at each x of the case, so the checker receives points of
    // the curve besides its coefficients.
    if (type == FIT_LOGISTIC || type == FIT_TRIGONOMETRIC) {
      std::istringstream x(xs);
      for (std::string v; std::getline(x, v, ',');)
        out << "pred|" << v << "|" << Line(u"PredY(" + Wide(v) + u")") << "\n";
    }
    ++n;
  }
  // Closing flushes the file, which the checker reads as a separate run.
  out.close();
  // Guards against a short or empty case list, which the loop above would accept without
  // complaint.
  EXPECT_EQ(n, 44);
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/twovar_fits.py", "check", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "ok\n");
}

// Parses decimal text instead of converting a double, so a coefficient such as 0.1 is exact.
BcdReal Real(const char* text) {
  BcdReal x{};
  ParseBcdText(text, &x, nullptr, 1, '.', 0);
  return x;
}

// The coefficient order differs by type. A line has slope then intercept, a polynomial starts with
// its constant, so {7, -2, 0.5} gives .5*X^2-2*X+7, and the exponential has its rate before its
// factor. A minus that merges with a joining plus becomes ASCII '-', while a leading one or one
// after an opening bracket stays U+2212.
TEST_F(Stat2VarTest, EquationTextsAndTheSignCleanUp) {
  struct Case {
    int32_t type;
    std::vector<const char*> coefficients;
    const char16_t* text;
  } cases[] = {
      {FIT_LINEAR, {"2", "1"}, u"2*X+1"},
      {FIT_LINEAR, {"-0.5", "-3"}, u"\u2212.5*X-3"},
      {FIT_LOGARITHMIC, {"4", "2"}, u"4*LN(X)+2"},
      {FIT_EXPONENTIAL, {"0.2", "1.5"}, u"1.5*e^(.2*X)"},
      {FIT_EXPONENTIAL, {"-0.2", "1.5"}, u"1.5*e^(\u2212.2*X)"},
      {FIT_POWER, {"1.3", "2"}, u"2*X^1.3"},
      {FIT_EXPONENT, {"1.15", "3"}, u"3*1.15^X"},
      {FIT_INVERSE, {"6", "-1"}, u"6/X-1"},
      // The logistic text shows the model PredY evaluates, L/(1+A·e^(B·x)), for either sign of B.
      {FIT_LOGISTIC, {"50", "8", "-0.6"}, u"50/(1+8*e^(\u2212.6*X))"},
      {FIT_LOGISTIC, {"50", "8", "0.6"}, u"50/(1+8*e^(.6*X))"},
      {FIT_QUADRATIC, {"7", "-2", "0.5"}, u".5*X^2-2*X+7"},
      {FIT_CUBIC, {"9", "2", "-1", "0.1"}, u".1*X^3-1*X^2+2*X+9"},
      {FIT_QUARTIC, {"5", "1", "1", "-0.2", "0.01"}, u".01*X^4-.2*X^3+1*X^2+1*X+5"},
      {FIT_TRIGONOMETRIC, {"3", "0.8", "-0.5", "5"}, u"3*SIN(.8*X-.5)+5"},
      {FIT_USER_DEFINED, {}, u""},
  };
  for (const Case& c : cases) {
    // Five places suffice for the quartic, the longest case; places a type does not use stay zero.
    BcdReal k[5] = {};
    for (size_t i = 0; i < c.coefficients.size(); ++i) k[i] = Real(c.coefficients[i]);
    char16_t text[256];
    const int32_t length = BuildFitText(c.type, k, 0x1400, text, 256);
    EXPECT_EQ(std::u16string(text), c.text) << c.type;
    // The returned length leaves out the terminator, and is 0 for the user-defined type, which has
    // no text of its own.
    EXPECT_EQ(length, static_cast<int32_t>(std::u16string(c.text).size()));
  }
  struct Clean {
    const char16_t* in;
    const char16_t* out;
  } cleans[] = {{u"2*X+-3", u"2*X-3"},   {u"2*X+\u22123", u"2*X-3"}, {u"1/(1+2*e^(--3*X))", u"1/(1+2*e^(-3*X))"},
                {u"-\u22121", u"-1"},      {u"a+b-c", u"a+b-c"},        {u"+", u"+"}};
  for (const Clean& c : cleans) {
    std::u16string s = c.in;
    // The clean-up works in place and can shorten the text without the string knowing, so the
    // result is read through c_str() up to its terminator, not by size().
    CleanFitSigns(s.data());
    EXPECT_EQ(std::u16string(s.c_str()), c.out) << Narrow(c.in);
  }
  // The group mark comes with option bit 3.
  BcdReal big = Real("12345.5");
  char16_t text[256];
  BcdReal pair[2] = {big, Real("1")};
  BuildFitText(FIT_LINEAR, pair, 0x1408, text, 256);
  EXPECT_EQ(std::u16string(text), u"12,345.5*X+1");
  EXPECT_EQ(FitTextOptions(), 0x1400u);
}

struct FormatterCall {
  uint32_t width, separators, flags, digits;
};
// The formatter is passed as a plain function and can carry no context, so its arguments are left
// here for the test to read.
FormatterCall gCall;
char16_t* RecordingFormatter(const BcdReal*, char16_t* out, uint32_t width, uint32_t separators, uint32_t flags,
                             uint32_t digits) {
  gCall = {width, separators, flags, digits};
  out[0] = u'7';
  out[1] = 0;
  return out + 1;
}

// Each row gives the options and the arguments expected from them. The width is capped at 255, so
// 300 becomes 255. Option bit 3 puts ',' in the second byte of the separators, the low two bits
// are added to the flags 0x178, and the next four bits give the digits' upper half: 0x50 yields 5,
// 0xB0 yields 11.
TEST_F(Stat2VarTest, TheNumberWriterMapsItsOptions) {
  struct Case {
    uint32_t options;
    int32_t length;
    FormatterCall call;
  } cases[] = {
      {0x1400, 255, {255, '.' | 0x1D07u << 16, 0x178, 0}},
      {0x1408, 300, {255, '.' | ',' << 8 | 0x1D07u << 16, 0x178, 0}},
      {0x1 | 0x50, 40, {40, '.' | 0x1D07u << 16, 0x179, 5u << 16}},
      {0x3 | 0xB0 | 0x8, 12, {12, '.' | ',' << 8 | 0x1D07u << 16, 0x17B, 11u << 16}},
  };
  for (const Case& c : cases) {
    // Eight units are enough although the width can be 255, because the recording formatter writes
    // only two.
    char16_t out[8];
    const BcdReal x = Real("1");
    statistics::FormatRealForDisplayWith(RecordingFormatter, &x, out, c.options, c.length);
    EXPECT_EQ(gCall.width, c.call.width) << c.options;
    EXPECT_EQ(gCall.separators, c.call.separators) << c.options;
    EXPECT_EQ(gCall.flags, c.call.flags) << c.options;
    EXPECT_EQ(gCall.digits, c.call.digits) << c.options;
    EXPECT_EQ(std::u16string(out), u"7");
  }
}

TEST_F(Stat2VarTest, MinimumPointsAndFitTypes) {
  Line(u"C1:={1,2}");
  Line(u"C2:={1,4}");
  struct Case {
    const char16_t* type;
    const char16_t* c1;
    const char* answer;
  } cases[] = {
      {u"8", u"{1,2}", "error 32"},       {u"8", u"{1,2,3}", "1"},         {u"10", u"{1,2,3,4}", "error 32"},
      {u"10", u"{1,2,3,4,5}", "1"},       {u"7", u"{1,2,3}", "error 32"},  {u"11", u"{1,2,3}", "error 32"},
      {u"9", u"{1,2,3}", "error 32"},     {u"1", u"{1,2}", "1"},
  };
  for (const Case& c : cases) {
    Line(u"S1Type:=" + std::u16string(c.type));
    Line(u"C1:=" + std::u16string(c.c1));
    // Squaring C1 keeps both lists equally long, so an error 32 here comes from the number of
    // points.
    Line(u"C2:=C1^2");
    EXPECT_EQ(Line(u"Do2VStats(S1)"), c.answer) << Narrow(c.type) << " " << Narrow(c.c1);
  }
  EXPECT_EQ(FIT_TYPES[FIT_QUARTIC].minimumPoints, 5);
  EXPECT_EQ(FIT_TYPES[FIT_LOGISTIC].minimumPoints, 4);
  EXPECT_EQ(FIT_TYPES[FIT_TRIGONOMETRIC].minimumPoints, 4);
  Line(u"C1:={1,2,3,4,5}");
  Line(u"C2:={2,3,5,4,6}");
  // The valid types run from 1 to 12, so 0 and 13 are refused like a text. Changing the type
  // empties the equation slot, even one that was typed, until the next Do2VStats fills it.
  appvarstest::RunCases({
      {u"S1Type:=13", u"error 24"},
      {u"S1Type:=0", u"error 24"},
      {u"S1Type:=\"a\"", u"error 24"},
      // PredX has no inverse for the logistic and sine fits.
      {u"S1Type:=7", u"7"},
      {u"PredX(3)", u"error 24"},
      {u"S1Type:=11", u"11"},
      {u"PredX(3)", u"error 24"},
      // A user-defined fit keeps its slot empty until an equation is typed, then keeps it.
      {u"S1Type:=12", u"12"},
      {u"Do2VStats(S1)", u"1"},
      {u"S1", u"{C1,C2,\"\"}"},
      {u"PredY(2)", u"error 24"},
      {u"PredX(2)", u"error 24"},
      {u"Resid()", u"error 24"},
      {u"S1:={\"C1\",\"C2\",\"X^2\"}", u"{\"C1\",\"C2\",\"X^2\"}"},
      {u"Do2VStats(S1)", u"1"},
      {u"S1", u"{C1,C2,X^2}"},
      {u"S1Type", u"12"},
      {u"S1Type:=1", u"1"},
      {u"S1", u"{C1,C2,\"\"}"},
      {u"Do2VStats(S1)", u"1"},
      {u"S1Type:=3", u"3"},
      {u"PredY(1E400)", u"error 31"},
      {u"S1Type:=6", u"6"},
      {u"PredY(0)", u"error 4"},  // the engine's own status
      {u"S1Type:=1", u"1"},
      {u"Do2VStats(S1)", u"1"},
  });
  EXPECT_EQ(Word(0) & FIT_COMPUTED, FIT_COMPUTED);
  // The cubic's root search stops when the On key waits.
  Line(u"S1Type:=9");
  ASSERT_EQ(Line(u"Do2VStats(S1)"), "1");
  // The same call succeeds first with no key waiting, which ties the later error 30 to the posted
  // On key.
  EXPECT_NE(Line(u"PredX(4)").substr(0, 5), "error");
  MessageQueue queue;
  MessageQueue::Init(&queue);
  MessageQueue* saved = gMessageQueue;
  // A queue of the test's own takes the global one's place while the key is pending. The global
  // pointer is put back before this queue is destroyed, so it never refers to a dead one.
  gMessageQueue = &queue;
  WindowEvent on;
  on.type = EVENT_KEY;
  on.words[0] = KEY_ON;
  ASSERT_EQ(MessageQueue::PostEvent(&queue, nullptr, on), 1);
  EXPECT_EQ(Line(u"PredX(4)"), "error 30");
  MessageQueue::Flush(&queue);
  gMessageQueue = saved;
  MessageQueue::Destroy(&queue);
}

TEST_F(Stat2VarTest, AnalysisVariablesAndCommands) {
  Line(u"C1:={1,2,3,4}");
  Line(u"C2:={3,5,7,9}");
  Line(u"C3:={1,2,3,4}");
  Line(u"C4:={2,4,6,8}");
  appvarstest::RunCases({
      {u"S1", u"{C1,C2,\"\"}"},
      {u"S2", u"{\"\",\"\",\"\"}"},
      {u"S2:=\"C3\"", u"\"C3\""},
      {u"S2", u"{C3,\"\",\"\"}"},
      {u"CHECK(2)", u"error 63"},
      {u"SetDepend(S2,C4*2)", u"1"},
      {u"S2", u"{C3,C4*2,\"\"}"},
      {u"SetIndep(S2,C3)", u"1"},
      {u"CHECK(2)", u"1"},
      {u"S2:={\"C3\",\"C4\",\"\",\"\"}", u"error 24"},
      {u"Resid(S3)", u"error 24"},
      {u"SetIndep(X,C3)", u"error 24"},
      {u"Do2VStats(S2)", u"1"},
      {u"S2", u"{C3,C4*2,4*X+0}"},
  });
  // The cache holds one analysis at a time and its first byte says which, from 0: 1 is S2.
  EXPECT_EQ(Cache()[0], 1);
  EXPECT_EQ(Result(RESULT_COEFFICIENTS), "4");
  // Resid of S1 computes S1 first.
  EXPECT_EQ(Line(u"Resid(S1)"), "{0,0,0,0}");
  EXPECT_EQ(Cache()[0], 0);
  // SetIndep clears the up-to-date bit; a single number for X is every row's x.
  EXPECT_NE(Flags2() & statistics::STAT_RESULTS_CURRENT, 0u);
  Line(u"SetIndep(S2,2)");
  EXPECT_EQ(Flags2() & statistics::STAT_RESULTS_CURRENT, 0u);
  EXPECT_EQ(Line(u"Do2VStats(S2)"), "error 32");  // constant x: no line
  EXPECT_EQ(Line(u"MeanX"), "error 32");           // every checked analysis is computed
  Line(u"UNCHECK(2)");
  // With S2 out of the way only S1 is computed, and its mean of 1 to 4 is 2.5.
  EXPECT_EQ(Line(u"MeanX"), "2.5");
  Line(u"UNCHECK(1)");
  Line(u"CHECK(2)");
  Line(u"S2Type:=12");
  // A user-defined fit needs no line through the points, so the constant x that failed above is
  // accepted and the plain statistics come out: mean x 2, mean y (4+8+12+16)/4 = 10.
  EXPECT_EQ(Line(u"Do2VStats(S2)"), "1");
  EXPECT_EQ(Line(u"MeanX"), "2");
  EXPECT_EQ(Line(u"NbItem"), "4");
  EXPECT_EQ(Line(u"MeanY"), "10");
  Line(u"UNCHECK(2)");
  EXPECT_EQ(Line(u"Resid()"), "error 61");
  EXPECT_EQ(Line(u"Do2VStats()"), "error 61");
  // Only "S" and a digit 1 to 5 name an analysis.
  for (const auto& [name, analysis] : std::vector<std::pair<const char16_t*, int32_t>>{
           {u"S1", 0}, {u"S5", 4}, {u"S6", -1}, {u"H1", -1}}) {
    CalcValue* v = NewNameValue(name, -1);
    EXPECT_EQ(AnalysisOfName(v), analysis) << Narrow(name);
    ValueDestroyIfUnused(v);
  }
}

// Walks through the answers in turn: 61 when no analysis is checked, 62 when x and y differ in
// length, 32 when there are too few points for the fit type, and 0 when the analysis can be used.
TEST_F(Stat2VarTest, FindStatAnalysisForColumnAnswers) {
  int32_t a = 0;
  Line(u"UNCHECK(1)");
  EXPECT_EQ(FindStatAnalysisForColumn(0, &a), 61);
  Line(u"C1:={1,2,3}");
  Line(u"C2:={1,2}");
  Line(u"CHECK(1)");
  EXPECT_EQ(FindStatAnalysisForColumn(0, &a), 62);
  EXPECT_EQ(a, 0);
  Line(u"C2:={1,2,4}");
  Line(u"S1Type:=9");
  EXPECT_EQ(FindStatAnalysisForColumn(0, &a), 32);  // a cubic needs four points
  EXPECT_EQ(a, 0);
  Line(u"S1Type:=1");
  EXPECT_EQ(FindStatAnalysisForColumn(0, &a), 0);
  Line(u"S1:={\"C5\",\"7\"}");
  Line(u"CHECK(1)");
  EXPECT_EQ(FindStatAnalysisForColumn(0, &a), 32);
}

TEST_F(Stat2VarTest, RecordsRoundTripByteForByte) {
  Line(u"C1:={1,2,3,4}");
  Line(u"C2:={3,5,7,10}");
  Line(u"C3:={-5,2.5,8}");
  Line(u"S2:={\"C3\",\"C3^2\"}");
  Line(u"S3:={\"C1\",\"C2\",\"X+1\"}");
  Line(u"S2Type:=8");
  Line(u"CHECK(2)");
  Line(u"CHECK(3)");
  ASSERT_EQ(Line(u"Do2VStats(S2)"), "1");
  // Taken before writing, to compare with what the loaded state holds.
  const uint16_t words[3] = {Word(0), Word(1), Word(2)};
  const std::vector<Record> first = WriteAllRecords(&two_->header);
  ASSERT_EQ(first.size(), 26u);
  EXPECT_EQ(first[0].size(), 640u);
  AppHeader loaded = ReadAllRecords(APP_INDEX, first);
  const auto& layout = *statistics::StatLayoutOf(APP_INDEX);
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a) {
    const auto ref = statistics::ReadStatColumnRef(loaded.state, layout, a);
    // Loading brings back a column reference without its count, flags and first pointer; only the
    // fit word survives.
    EXPECT_EQ(ref.count, 0u) << a;
    EXPECT_EQ(ref.flags, 0u) << a;
    EXPECT_EQ(ref.first, nullptr) << a;
    if (a < 3) EXPECT_EQ(ref.other, words[a]) << a;  // the fit words stay
  }
  const std::vector<Record> second = WriteAllRecords(&loaded);
  ASSERT_EQ(second.size(), first.size());
  AppHeader again = ReadAllRecords(APP_INDEX, second);
  // The comparison is between the second and third writing, both made from a loaded state, so it
  // shows that another load and write changes no byte.
  EXPECT_EQ(WriteAllRecords(&again), second);
  ReleaseRecords(APP_INDEX, &again);
  ReleaseRecords(APP_INDEX, &loaded);
}

}  // namespace
}  // namespace stat2vartest
