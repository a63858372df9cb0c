// The Inference app's computation, commands and variables through whole language lines, against
// the textbook formulas (tests/stats/oracles/inference_app.py, mpmath at 40 digits).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/inference/inferencenumview.h"
#include "finance_fixture.h"
#include "tests/support/oracle.h"

namespace inferencetest {
namespace {

using namespace inference;
using financetest::Text;
using financetest::Value;
using appvarstest::Narrow;

// Checks the Inference app's results against fixed constants and against the values a Python
// oracle script prints. The fixture makes the app current; a test then sets up the state block,
// either with language lines or with Choose and a direct write. DoInference, RunInference or a
// listing command computes, and Slot or Line reads the outcome back as text. State, Writable and
// Slot all go through app_, so nothing may touch the block before SetUp has set it. The oracle's
// table is read once and shared by the tests.
class InferenceTest : public appvarstest::AppVarsTest {
 protected:
  // A fatal failure inside the base SetUp returns only from that function, so it is asked for here
  // before the app is made current.
  void SetUp() override {
    InstallInferenceApp();
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    app_ = MakeCurrent(u"Inference");
    ASSERT_NE(app_, nullptr);
  }
  // TearDown also runs after a SetUp that failed, when app_ may still be null, so the app is
  // looked up by name. The lookup needs core_, hence it comes before the base tears down.
  void TearDown() override {
    CAppInstance::Unload(FindAppInstance(core_.get(), u"Inference"));
    AppVarsTest::TearDown();
  }
  // Gives what the line displays, errors included, as in "error 24". Narrow shows a character
  // outside ASCII as "?", which the expected strings of these tests rely on.
  static std::string Line(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  const void* State() const { return CAppInstance::State(app_); }
  void* Writable() { return CAppInstance::StateForWrite(app_); }
  std::string Slot(uint32_t slot) const { return Text(SlotValue(State(), slot)); }
  // Only selects: the result slots keep their previous contents until RunInference is called.
  // Alternative 2 is the two-sided one.
  void Choose(bool interval, uint32_t kind, uint8_t alternative) {
    SetMethodAndKind(Writable(), interval, kind);
    static_cast<uint8_t*>(Writable())[ALTERNATIVE_BYTE] = alternative;
  }
  // The oracle's line of a method: its values as the commands list them.
  static std::vector<std::string> Oracle(const std::string& name) {
    // The lambda initialises a function-local static, so the script runs on the first call only
    // and later calls search the finished table. It uses EXPECT because ASSERT cannot stand in a
    // function that returns a value.
    static const std::map<std::string, std::vector<std::string>> table = [] {
      const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/inference_app.py", "-", "table");
      EXPECT_EQ(r.exitCode, 0) << r.output;
      std::map<std::string, std::vector<std::string>> t;
      std::istringstream in(r.output);
      // The first word of a line is the key and the remaining words are its values in order. A
      // line with no values makes no entry, since t[key] is touched only inside the inner loop.
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, v;
        words >> key;
        while (words >> v) t[key].push_back(v);
      }
      return t;
    }();
    // An unknown name yields an empty list, which the callers' size checks then report.
    auto it = table.find(name);
    return it == table.end() ? std::vector<std::string>{} : it->second;
  }
  // Equal to 12 digits, within ten units of the last (the engine's quantiles are its own).
  static void ExpectNear(const std::vector<std::string>& got, const std::vector<std::string>& want, bool absolute) {
    // A size mismatch leaves this helper only, so the loop cannot index past either list, but the
    // calling test goes on. The message guards want[0] because an empty list means the key was not
    // found.
    ASSERT_EQ(got.size(), want.size()) << (want.empty() ? "" : want[0]);
    for (size_t i = 0; i < got.size(); ++i) {
      double g = std::stod(got[i]), w = std::stod(want[i]);
      // The flag covers the whole call: with it set, each item loses its sign, not just the
      // critical score.
      if (absolute) g = std::fabs(g), w = std::fabs(w);
      // The tolerance is relative above 1 and absolute below it: a value of 97.7 may be off by
      // about 1e-9, one of 0.17 by 1e-11.
      EXPECT_NEAR(g, w, 1e-11 * std::max(1.0, std::fabs(w))) << i << ": " << got[i] << " vs " << want[i];
    }
  }
  // Keeps the order given, so a caller can name the slots in the order of the oracle's columns.
  std::vector<std::string> Slots(std::initializer_list<uint32_t> slots) const {
    std::vector<std::string> v;
    for (uint32_t s : slots) v.push_back(Slot(s));
    return v;
  }
  CAppInstance* app_ = nullptr;
};

TEST_F(InferenceTest, TheDefaultBlockHoldsTheInputsAndZeroResults) {
  const uint8_t* block = InferenceDefaultBlock();
  EXPECT_EQ(Text(SlotValue(block, SLOT_MEAN1)), "0.461368");
  EXPECT_EQ(Text(SlotValue(block, SLOT_S2)), "0.2943");
  EXPECT_EQ(Text(SlotValue(block, SLOT_X2)), "26");
  EXPECT_EQ(Text(SlotValue(block, SLOT_CONF)), "0.99");
  EXPECT_EQ(Text(SlotValue(block, SLOT_ALPHA)), "0.05");
  // Relies on the result slots being numbered without a gap from SLOT_TEST_SCORE to SLOT_RESULT.
  for (uint32_t slot = SLOT_TEST_SCORE; slot <= SLOT_RESULT; ++slot) EXPECT_EQ(Text(SlotValue(block, slot)), "0");
  for (uint32_t i = INFERENCE_STATE_BYTES - 8; i < INFERENCE_STATE_BYTES; ++i) EXPECT_EQ(block[i], 0) << i;
}

// The constants follow from the default block: the scale is 0.2887/√50 = 0.040828, the score
// (0.461368 − 0.5)/0.040828 = −0.9462, and the critical value 0.5 − 1.64485 · 0.040828 = 0.43284.
// P is 0.172, above 0.05, so the result is 1, "fail to reject".
TEST_F(InferenceTest, DoInferenceComputesTheDefaultsLikeTheFormulas) {
  EXPECT_EQ(Line(u"DoInference"), "1");
  EXPECT_EQ(Slot(SLOT_TEST_SCORE), "-0.946205374811");
  EXPECT_EQ(Slot(SLOT_TEST_VALUE), "0.461368");
  EXPECT_EQ(Slot(SLOT_PROB), "0.172021922639");
  EXPECT_EQ(Slot(SLOT_CRIT_SCORE), "-1.64485362695");
  EXPECT_EQ(Slot(SLOT_CRIT_VAL1), "0.432843347747");
  EXPECT_EQ(Slot(SLOT_SCALE), "0.0408283455457");
  EXPECT_EQ(Slot(SLOT_RESULT), "1");
  EXPECT_FALSE(IsUpToDate(State()));  // the bit is left as it was, clear
  SetFlagBits(Writable(), FLAG_UP_TO_DATE, true);
  EXPECT_EQ(Line(u"DoInference"), "1");
  EXPECT_TRUE(IsUpToDate(State()));  // or set
  // P below α rejects.
  EXPECT_EQ(Line(u"Mean\u2081:=0.3"), ".3");
  // The mean of 0.3 moves the score to −0.2/0.040828, about −4.9, so P falls far below 0.05 and
  // the result turns to 0.
  EXPECT_EQ(Line(u"DoInference"), "1");
  EXPECT_EQ(Slot(SLOT_RESULT), "0");
  char16_t verdict[64];
  ResultRowValue(State(), 0, verdict, 64);
  EXPECT_EQ(Narrow(verdict), "Reject H? at ?=0.05");
}

TEST_F(InferenceTest, TheOneMeanMethodsAgreeWithTheOracleForEachAlternative) {
  for (uint8_t alt = 0; alt < 3; ++alt) {
    Choose(false, KIND_Z1_MEAN, alt);
    ASSERT_EQ(RunInference(Writable()), 0);
    const auto z = Oracle("HypZ1mean" + std::to_string(alt));
    // Guards the fixed indexes below, up to z[7], against a missing or short oracle line.
    ASSERT_EQ(z.size(), 8u);
    // Result, score, value, P, critical score, the critical value; the scale.
    // The two-sided critical score is compared by size: the view shows it as ±|z*|.
    ExpectNear(Slots({SLOT_RESULT, SLOT_TEST_SCORE, SLOT_TEST_VALUE, SLOT_PROB, SLOT_CRIT_SCORE, SLOT_CRIT_VAL1}),
               std::vector<std::string>(z.begin(), z.begin() + 6), alt == 2);
    // The second critical value is compared here for the two-sided test only, and with its sign,
    // so the order of the lower and upper value counts.
    if (alt == 2) ExpectNear({Slot(SLOT_CRIT_VAL2)}, {z[6]}, false);
    // Compared as text, with no tolerance, unlike the values above.
    EXPECT_EQ(Slot(SLOT_SCALE), z[7]);
    Choose(false, KIND_T1_MEAN, alt);
    ASSERT_EQ(RunInference(Writable()), 0);
    const auto t = Oracle("HypT1mean" + std::to_string(alt));
    // A T line has one value more than a Z line: the degrees of freedom stand after P and push the
    // critical score from index 4 to index 5.
    ASSERT_EQ(t.size(), 9u);
    ExpectNear(Slots({SLOT_RESULT, SLOT_TEST_SCORE, SLOT_TEST_VALUE, SLOT_PROB, SLOT_DF, SLOT_CRIT_SCORE,
                      SLOT_CRIT_VAL1}),
               std::vector<std::string>(t.begin(), t.begin() + 7), alt == 2);
  }
  // The Z interval keeps its bounds by role: the lower in CritVal1, z* > 0 as returned.
  Choose(true, KIND_Z1_MEAN, 0);
  ASSERT_EQ(RunInference(Writable()), 0);
  ExpectNear(Slots({SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_SCALE}), Oracle("ConfZ1mean"), false);
  Choose(true, KIND_T1_MEAN, 0);
  ASSERT_EQ(RunInference(Writable()), 0);
  // Intervals have no verdict or P. A T interval puts its degrees of freedom first, and the
  // proportion interval below adds the estimate before the scale.
  ExpectNear(Slots({SLOT_DF, SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_SCALE}), Oracle("ConfT1mean"),
             false);
  Choose(true, KIND_Z1_PROP, 0);
  ASSERT_EQ(RunInference(Writable()), 0);
  ExpectNear(Slots({SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_TEST_VALUE, SLOT_SCALE}),
             Oracle("ConfZ1prop"), false);
}

// The alternative must be a number from 0 to 2, else error 24; no successes at all gives error 59
// for a proportion interval. The SIZE lines fix the length of each command's list: 8 for a Z test,
// 9 for a T test, 4 to 6 for an interval.
TEST_F(InferenceTest, TheCommandsListTheirValuesAndRefuseBadArguments) {
  struct Case {
    const char16_t* line;
    const char* shown;
  } cases[] = {
      {u"HypZ1prop(21,50,0.5,0.05,3)", "error 24"},
      {u"HypZ1prop(21,50,0.5,0.05,\"a\")", "error 24"},
      {u"ConfZ1prop(0,50,0.99)", "error 59"},
      {u"SIZE(HypZ1mean(0.461368,50,0.5,0.2887,0.05,0))", "8"},
      {u"SIZE(HypZ2mean(1,2,50,50,1,1,0.05,2))", "8"},
      {u"SIZE(HypZ1prop(21,50,0.5,0.05,1))", "8"},
      {u"SIZE(HypZ2prop(21,26,50,50,0.05,2))", "8"},
      {u"SIZE(HypT1mean(0.461368,0.2776,50,0.5,0.05,0))", "9"},
      {u"SIZE(HypT2mean(1,2,1,1,50,50,0.05,1,2))", "9"},
      {u"SIZE(ConfZ1mean(0.461368,50,0.2887,0.99))", "4"},
      {u"SIZE(ConfZ2mean(1,2,50,50,1,1,0.99))", "5"},
      {u"SIZE(ConfZ1prop(21,50,0.99))", "5"},
      {u"SIZE(ConfZ2prop(21,26,50,50,0.99))", "5"},
      {u"SIZE(ConfT1mean(0.461368,0.2776,50,0.99))", "5"},
      {u"SIZE(ConfT2mean(1,2,1,1,50,50,0.99,0))", "6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.line), c.shown) << Narrow(c.line);
  // The pooled argument counts when its integer value is non-zero: pooled and not differ in their degrees of freedom.
  EXPECT_EQ(Line(u"HypT2mean(1,2,1,3,10,40,0.05,2,2)"), Line(u"HypT2mean(1,2,1,3,10,40,0.05,1,2)"));
  // With deviations 1 and 3 and sizes 10 and 40, pooling gives 10 + 40 − 2 = 48 degrees of
  // freedom, while Welch's formula gives about 43.8. Equal deviations and sizes would give 48 in
  // both cases and prove nothing.
  EXPECT_NE(Line(u"HypT2mean(1,2,1,3,10,40,0.05,2,2)"), Line(u"HypT2mean(1,2,1,3,10,40,0.05,0,2)"));
}

TEST_F(InferenceTest, AFailingDoInferenceLeavesTheBlockAsItWas) {
  EXPECT_EQ(Line(u"Method:=1"), "1");
  EXPECT_EQ(Line(u"Type:=2"), "1");
  EXPECT_EQ(Line(u"x\u2081:=0"), "0");
  uint8_t before[INFERENCE_STATE_BYTES];
  // Copied after the three stores, so the comparison covers the computation alone. Storing x₁ = 0
  // is accepted; it is the interval for a proportion that cannot be computed from it.
  std::memcpy(before, State(), sizeof before);
  EXPECT_EQ(Line(u"DoInference"), "error 59");
  EXPECT_EQ(std::memcmp(before, State(), sizeof before), 0);
}

// A numeric input out of range gives error 18, a bad selector error 24. A selector store displays
// 1 for success rather than the value stored, which is why AltHyp is read back on a line of its
// own, while x₁ displays its new value.
TEST_F(InferenceTest, TheVariablesStoreThroughTheirChecks) {
  struct Case {
    const char16_t* line;
    const char* shown;
  } cases[] = {
      {u"Alpha:=1.5", "error 18"}, {u"Conf:=0", "error 18"},
      {u"\u03C3\u2081:=0", "error 18"}, {u"n\u2081:=0", "error 18"},
      {u"n\u2081:=2.5", "error 18"}, {u"x\u2081:=0", "0"},
      {u"x\u2081:=-1", "error 18"}, {u"Method:=2", "error 24"}, {u"Type:=6", "error 24"}, {u"Type:=2.5", "error 24"}, {u"AltHyp:=3", "error 24"},
      {u"AltHyp:=2", "1"}, {u"AltHyp", "2"}, {u"Pooled", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.line), c.shown) << Narrow(c.line);
  SetFlagBits(Writable(), FLAG_POOLED, true);
  EXPECT_EQ(Line(u"Pooled"), "1");
  EXPECT_NE(Line(u"TestScore:=3"), "3");  // read only
}

TEST_F(InferenceTest, AMethodStoreKeepsTheOldResultsUntilTheyAreAskedFor) {
  // Computes the default Z test first, so there are results for the two stores below to leave
  // alone.
  ASSERT_TRUE(EnsureInferenceResults(app_));
  const std::string score = Slot(SLOT_TEST_SCORE);
  EXPECT_EQ(Line(u"Method:=1"), "1");
  EXPECT_EQ(Line(u"Type:=4"), "1");
  EXPECT_TRUE(IsInterval(State()));
  EXPECT_EQ(KindOf(State()), 4u);
  EXPECT_TRUE(IsUpToDate(State()));
  // The block now names an interval of kind 4 and is still marked up to date, yet the score shown
  // is that of the earlier Z test. A language line drops the zero before the point, the slot's
  // text keeps it.
  EXPECT_EQ(Line(u"TestScore"), "-.946205374811");
  EXPECT_EQ(score, "-0.946205374811");
}

// The count grows by one row for a second critical value and by one for degrees of freedom: a
// one-sided Z test has 6 rows, a two-sided one 7, a two-sided T test 8.
TEST_F(InferenceTest, TheResultRowsAndTheEquationWritersRowsAgree) {
  struct Case {
    bool interval;
    uint32_t kind;
    uint8_t alternative;
    uint32_t rows;
  } cases[] = {
      {false, KIND_Z1_MEAN, 0, 6}, {false, KIND_Z2_PROP, 2, 7}, {false, KIND_T1_MEAN, 1, 7},
      {false, KIND_T2_MEAN, 2, 8}, {true, KIND_Z1_PROP, 0, 4},  {true, KIND_T2_MEAN, 0, 5},
  };
  for (const Case& c : cases) {
    Choose(c.interval, c.kind, c.alternative);
    // Statuses 0 and 1 both pass; a higher one ends the test, as the rows would then show no fresh
    // results.
    ASSERT_LE(RunInference(Writable()), 1);
    EXPECT_EQ(ResultRowCount(State()), c.rows);
    EXPECT_EQ(InferenceRowCount(), c.rows);
    for (uint32_t r = 0; r < c.rows; ++r) {
      char16_t mine[64];
      ResultRowValue(State(), r, mine, 64);
      // Row 0 holds the verdict or the confidence level and is left out of the comparison; its
      // name is checked after the loop.
      if (r > 0) {
        EXPECT_EQ(Narrow(ResultRowName(State(), r)), Narrow(InferenceRowName(r))) << r;
        EXPECT_EQ(Narrow(mine), Narrow(InferenceRowValue(r))) << r;
      }
    }
    EXPECT_EQ(Narrow(ResultRowName(State(), 0)), c.interval ? "C" : "Result");
  }
  Choose(false, KIND_Z1_MEAN, 2);
  // The two-sided P is twice 0.172, about 0.344, so the verdict stays "fail to reject". The
  // critical score belongs to half of α in each tail, hence 1.95996 instead of 1.64485, and the
  // "?" before it is the ± sign.
  ASSERT_EQ(RunInference(Writable()), 0);
  char16_t text[64];
  ResultRowValue(State(), 0, text, 64);
  EXPECT_EQ(Narrow(text), "Fail to reject H? at ?=0.05");
  ResultRowValue(State(), 4, text, 64);
  EXPECT_EQ(Narrow(text), "?1.95996398454");
  EXPECT_EQ(Narrow(ResultRowName(State(), 5)), "Lower");
  Choose(true, KIND_Z1_MEAN, 0);
  ASSERT_EQ(RunInference(Writable()), 0);
  ResultRowValue(State(), 0, text, 64);
  EXPECT_EQ(Narrow(text), "99%");
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

// Every method row with the defaults, each test for each alternative and the two-sample T kinds
// pooled and not: the slots RunInference fills and the command's list, both against the oracle.
TEST_F(InferenceTest, EveryMethodRowWithTheDefaultsAgreesWithTheOracle) {
  struct Row {
    bool interval;
    uint32_t kind;
    const char* oracle;  // the oracle's key, less the alternative and pooled suffixes
    const char16_t* call;  // the command with the defaults, less its alternative
    std::vector<uint32_t> slots;  // in the order the command lists them
  };
  // Both critical values are listed for one-sided tests too, so the second one must agree with the
  // oracle even where the results view shows no row for it.
  const std::vector<uint32_t> Z_TEST = {SLOT_RESULT, SLOT_TEST_SCORE, SLOT_TEST_VALUE, SLOT_PROB,
                                        SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_SCALE};
  const std::vector<uint32_t> T_TEST = {SLOT_RESULT, SLOT_TEST_SCORE, SLOT_TEST_VALUE, SLOT_PROB, SLOT_DF,
                                        SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_SCALE};
  // A call string ends in a comma where the loop still has arguments to append, and in a closing
  // bracket where it is complete.
  const Row rows[] = {
      {false, KIND_Z1_MEAN, "HypZ1mean", u"HypZ1mean(0.461368,50,0.5,0.2887,0.05,", Z_TEST},
      {false, KIND_Z2_MEAN, "HypZ2mean", u"HypZ2mean(0.461368,0.522851,50,50,0.2887,0.2887,0.05,", Z_TEST},
      {false, KIND_Z1_PROP, "HypZ1prop", u"HypZ1prop(21,50,0.5,0.05,", Z_TEST},
      {false, KIND_Z2_PROP, "HypZ2prop", u"HypZ2prop(21,26,50,50,0.05,", Z_TEST},
      {false, KIND_T1_MEAN, "HypT1mean", u"HypT1mean(0.461368,0.2776,50,0.5,0.05,", T_TEST},
      {false, KIND_T2_MEAN, "HypT2mean", u"HypT2mean(0.461368,0.522851,0.2776,0.2943,50,50,0.05,", T_TEST},
      {true, KIND_Z1_MEAN, "ConfZ1mean", u"ConfZ1mean(0.461368,50,0.2887,0.99)",
       {SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_SCALE}},
      {true, KIND_Z2_MEAN, "ConfZ2mean", u"ConfZ2mean(0.461368,0.522851,50,50,0.2887,0.2887,0.99)",
       {SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_TEST_SCORE, SLOT_SCALE}},
      {true, KIND_Z1_PROP, "ConfZ1prop", u"ConfZ1prop(21,50,0.99)",
       {SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_TEST_VALUE, SLOT_SCALE}},
      {true, KIND_Z2_PROP, "ConfZ2prop", u"ConfZ2prop(21,26,50,50,0.99)",
       {SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_TEST_VALUE, SLOT_SCALE}},
      {true, KIND_T1_MEAN, "ConfT1mean", u"ConfT1mean(0.461368,0.2776,50,0.99)",
       {SLOT_DF, SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_SCALE}},
      {true, KIND_T2_MEAN, "ConfT2mean", u"ConfT2mean(0.461368,0.522851,0.2776,0.2943,50,50,0.99,",
       {SLOT_DF, SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2, SLOT_TEST_SCORE, SLOT_SCALE}},
  };
  // The list a command printed, "{a,b,…}", as its items.
  auto items = [](std::string text) {
    // The braces become blanks, which std::stod skips. A text without commas, such as an error,
    // gives a single item and so fails the size check before any conversion.
    std::vector<std::string> out;
    std::replace(text.begin(), text.end(), '{', ' ');
    std::replace(text.begin(), text.end(), '}', ' ');
    std::istringstream in(text);
    for (std::string v; std::getline(in, v, ',');) out.push_back(v);
    return out;
  };
  // Equal to 12 digits; the two-sided critical score by size (the view shows ±|z*|).
  auto expectRow = [](const std::vector<std::string>& got, const std::vector<std::string>& want, int absoluteAt,
                      const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i) {
      double g = std::stod(got[i]), w = std::stod(want[i]);
      // An absoluteAt of −1 matches no index, so all signs count.
      if (int(i) == absoluteAt) g = std::fabs(g), w = std::fabs(w);
      EXPECT_NEAR(g, w, 1e-11 * std::max(1.0, std::fabs(w))) << where << " item " << i << ": " << got[i];
    }
  };
  for (const Row& row : rows) {
    const bool twoSample = row.kind == KIND_T2_MEAN;
    // Intervals ignore the alternative and run once. The two-sample T test runs six times, three
    // alternatives by pooled or not, and its interval twice.
    for (uint8_t alt = 0; alt < (row.interval ? 1 : 3); ++alt) {
      for (int pooled = 0; pooled <= (twoSample ? 1 : 0); ++pooled) {
        std::string key = row.oracle;
        if (!row.interval) key += std::to_string(alt);
        // Builds keys such as "HypT2mean2p1": the two-sided, pooled, two-sample T test.
        if (twoSample) key += "p" + std::to_string(pooled);
        const std::vector<std::string> want = Oracle(key);
        ASSERT_EQ(want.size(), row.slots.size()) << key;
        Choose(row.interval, row.kind, alt);
        SetFlagBits(Writable(), FLAG_POOLED, pooled != 0);
        ASSERT_LE(RunInference(Writable()), 1) << key;
        // The critical score is item 4 of a Z list and item 5 of a T list. The comparison relies
        // on the T kinds being numbered after the Z kinds.
        const int absoluteAt = row.interval || alt != 2 ? -1 : (row.kind >= KIND_T1_MEAN ? 5 : 4);
        std::vector<std::string> slots;
        for (uint32_t s : row.slots) slots.push_back(Slot(s));
        expectRow(slots, want, absoluteAt, key + " slots");
        std::u16string call = row.call;
        // The pooled argument comes before the alternative: the call ends in "0.05,1,2)" for a
        // pooled two-sided test and in "0.99,0)" for an interval that is not pooled.
        if (twoSample) call += pooled ? u"1" : u"0";
        if (!row.interval) call += (twoSample ? u"," : u"") + std::u16string(1, char16_t(u'0' + alt));
        if (!row.interval || twoSample) call += u")";
        expectRow(items(Line(call)), want, absoluteAt, key + " command");
      }
    }
  }
  // Welch's degrees of freedom are kept as computed.
  Choose(false, KIND_T2_MEAN, 0);
  SetFlagBits(Writable(), FLAG_POOLED, false);
  ASSERT_EQ(RunInference(Writable()), 0);
  // Two samples of 50 would give 98 if pooled. Welch's value lies just below that and must not be
  // rounded to a whole number.
  EXPECT_EQ(Slot(SLOT_DF).substr(0, 8), "97.66744");
}

}  // namespace
}  // namespace inferencetest
