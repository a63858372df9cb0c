// The searches near a guess and the plot function objects over the Function app's definitions:
// the result kinds of the root and extremum searches, the break key, evaluation and derivative,
// and the widening of a bounds box against a decimal transcription.
#include <cmath>
#include <fstream>

#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/plotfunction.h"
#include "apps/framework/plot/solvercontext.h"
#include "core/keyboard/keystate.h"
#include "core/plotwindow.h"
#include "language/parser/parser.h"
#include "numbers/packed.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"

namespace appvarstest {
namespace {

using Grapher::SearchResult;

// The added reference belongs to the caller, who must give it back with ValueRelease once the
// expression is no longer needed.
CalcValue* Parse(const char16_t* text) {
  CalcValue* v = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(v);
  return v;
}

double ToDouble(const BcdReal& x) { return BcdIsUndefined(&x) ? NAN : std::strtod(bcdtest::ScientificText(x).c_str(), nullptr); }

// Presses the break key at one trial: the key mask as the keyboard would leave it.
int32_t gPressAt = -1;
// Runs as the solver's trial observer and acts at one trial number; −1 in gPressAt switches it
// off. Clearing the break flag right after the press leaves the key mask as the one sign of it, so
// the search has to notice the key itself.
void PressAtTrial(int32_t trial) {
  if (trial == gPressAt) {
    MarkKeyHeld(Grapher::SOLVER_BREAK_KEY);
    ClearBreakFlag();
  }
}

// The key mask, the break flag, the observer and gPressAt are shared beyond a single test. They
// are reset on both sides so that a press or an observer from one test cannot stop a search in the
// next.
class PlotSolverTest : public AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    MakeCurrent(u"Function");
    ClearKeyMask();
    gPressAt = -1;
  }
  void TearDown() override {
    Grapher::SetSolverTrialObserver(nullptr);
    ClearKeyMask();
    ClearBreakFlag();
    AppVarsTest::TearDown();
  }
  static SearchResult Solve(const char16_t* text, int32_t mode, const char* guess) {
    CalcValue* e = Parse(text);
    SearchResult r;
    Grapher::SolveExpressionNear(&r, e, mode, AppIndependentVariable(nullptr), bcdtest::Num(guess));
    ValueRelease(e);
    return r;
  }
};

TEST_F(PlotSolverTest, SearchKindsFollowTheFindersOutcome) {
  struct Case {
    const char16_t* expression;
    int32_t mode;
    const char* guess;
    int32_t kind;
    double value;  // NAN: not checked
  };
  const double any = NAN;
  const Case cases[] = {
      {u"X^2-4", 0, "1", Grapher::SEARCH_ROOT, 2},
      {u"X^2-4", 1, "1", Grapher::SEARCH_EXTREMUM, 0},
      {u"5", 0, "1", Grapher::SEARCH_CONSTANT, any},
      {u"2*X+1", 1, "1", Grapher::SEARCH_LINEAR, any},
      // From one guess the finder runs away from the pole, where |1/X| shrinks: no result, no error.
      {u"1/X", 0, "0.1", Grapher::SEARCH_NONE, any},
      {u"1/X", 0, "0", Grapher::SEARCH_NONE, any},
      // A secant step that overshoots a pole finds the sign change there: from 1.1, the one at -√2.
      {u"1/(X^2-2)", 0, "1.1", Grapher::SEARCH_POLE, -1.41421356237310},
      {u"1/(X^2-2)", 0, "1", Grapher::SEARCH_EXTREMUM, any},  // away from √2, to the maximum at 0
      {u"X^2+1", 0, "1", Grapher::SEARCH_EXTREMUM, 0},
      {u"(X^2-4)-(X)", 0, "2", Grapher::SEARCH_ROOT, 2.56155281281},  // an intersection: F1 − F2
      {u"X^3+X", 1, "1", Grapher::SEARCH_DERIVATIVE_EXTREMUM, 0},
      {u"X^3", 1, "1", Grapher::SEARCH_EXTREMUM, 0},
  };
  // Mode 1 works on the slope. X^3+X has the slope 3X² + 1, which is never zero but smallest at 0,
  // hence a derivative extremum there; 2*X+1 has a constant slope, hence linear. In mode 0, X^2+1
  // never reaches zero, and the search ends at its lowest point, 0.
  for (const Case& c : cases) {
    const SearchResult r = Solve(c.expression, c.mode, c.guess);
    EXPECT_EQ(r.kind, c.kind) << Narrow(c.expression) << " mode " << c.mode;
    if (!std::isnan(c.value)) EXPECT_NEAR(ToDouble(r.value), c.value, 1e-9) << Narrow(c.expression);
  }
}

TEST_F(PlotSolverTest, KindTableCoversEveryStatus) {
  const int statuses[] = {0, 41, 42, 43, 30, 39, 40, 44, 7};
  const int32_t root[] = {0, 1, 5, 3, 6, 6, 6, 6, 6};
  const int32_t extremum[] = {1, 2, 4, 1, 6, 6, 6, 6, 6};
  // The three arrays run in parallel. Status 41 must give 1 in mode 0 and 2 in mode 1, one step
  // further along the derivatives; statuses other than 0, 41, 42 and 43 give 6 in both modes.
  for (size_t i = 0; i < std::size(statuses); ++i) {
    EXPECT_EQ(Grapher::SearchKind(statuses[i], 0), root[i]) << statuses[i];
    EXPECT_EQ(Grapher::SearchKind(statuses[i], 1), extremum[i]) << statuses[i];
  }
}

TEST_F(PlotSolverTest, BreakKeyCountsOnlyAFreshPress) {
  Grapher::SolverContext context;
  MarkKeyHeld(Grapher::SOLVER_BREAK_KEY);
  // The key is marked as held before this call, and the context starts from that state. A key
  // already down does not count until a later check has seen it up. Each check updates the
  // context, so the four calls below depend on their order.
  Grapher::InitSolverContext(&context, nullptr, nullptr);
  EXPECT_EQ(Grapher::BreakKeyPressed(nullptr, nullptr, nullptr, nullptr, &context, 0), 0);  // held from before
  MarkKeyReleased(Grapher::SOLVER_BREAK_KEY);
  EXPECT_EQ(Grapher::BreakKeyPressed(nullptr, nullptr, nullptr, nullptr, &context, 1), 0);
  MarkKeyHeld(Grapher::SOLVER_BREAK_KEY);
  EXPECT_EQ(Grapher::BreakKeyPressed(nullptr, nullptr, nullptr, nullptr, &context, 2), 1);
  EXPECT_EQ(Grapher::BreakKeyPressed(nullptr, nullptr, nullptr, nullptr, &context, 3), 0);  // still held
  Grapher::ReleaseSolverContext(&context);
  ClearBreakFlag();
}

TEST_F(PlotSolverTest, AHeldBreakKeyDoesNotStopTheSearchAndAFreshPressDoes) {
  MarkKeyHeld(Grapher::SOLVER_BREAK_KEY);
  ClearBreakFlag();
  EXPECT_EQ(Solve(u"X^2-4", 0, "1").kind, Grapher::SEARCH_ROOT);
  // The key must be up when the second search starts, or the press at trial 3 would pass for one
  // held from before and be ignored.
  ClearKeyMask();
  gPressAt = 3;
  Grapher::SetSolverTrialObserver(PressAtTrial);
  const SearchResult r = Solve(u"X^2-4", 0, "1");
  EXPECT_EQ(r.kind, Grapher::SEARCH_NONE);  // no error: a kind
}

TEST_F(PlotSolverTest, PlotFunctionServices) {
  CalcValue* square = Parse(u"X^2");
  Grapher::PlotFunction f;
  ASSERT_TRUE(Grapher::MakeXFunction(&f, square));
  // The function is evaluated and derived after this release, so MakeXFunction has to keep its own
  // hold on the expression.
  ValueRelease(square);
  BcdReal y;
  Grapher::PlotFunctionEvaluate(&y, &f, bcdtest::Num("3"));
  EXPECT_EQ(bcdtest::ScientificText(y), bcdtest::ScientificText(bcdtest::Num("9")));
  Grapher::PlotFunction d;
  ASSERT_TRUE(Grapher::PlotFunctionDerivative(&d, &f));
  Grapher::PlotFunctionEvaluate(&y, &d, bcdtest::Num("3"));
  EXPECT_EQ(bcdtest::ScientificText(y), bcdtest::ScientificText(bcdtest::Num("6")));
  // Undefined where the expression has no value; the same kinds as the search.
  Grapher::PlotFunctionEvaluate(&y, &f, kBcdUndefined);
  EXPECT_TRUE(BcdIsUndefined(&y));
  SearchResult r;
  Grapher::PlotFunctionSolve(&r, &f, Grapher::SEARCH_MODE_EXTREMUM, bcdtest::Num("1"));
  EXPECT_EQ(r.kind, Grapher::SEARCH_EXTREMUM);
  EXPECT_NEAR(ToDouble(r.value), 0, 1e-9);
  // The derivative of X^2 is 2X, so its root is the same point 0 that the extremum search on f has
  // just found.
  Grapher::PlotFunctionSolve(&r, &d, Grapher::SEARCH_MODE_ROOT, bcdtest::Num("1"));
  EXPECT_EQ(r.kind, Grapher::SEARCH_ROOT);
  Grapher::ReleasePlotFunction(&d);
  Grapher::ReleasePlotFunction(&f);
  Grapher::PlotFunction none;
  EXPECT_FALSE(Grapher::MakeXFunction(&none, nullptr));
}

TEST_F(PlotSolverTest, BoundsKeepRawExtremesAndWidenAsTheDecimalTranscription) {
  PlotRangePair box;
  EmptyInterval(&box);
  auto packed = [](const char* t) {
    const BcdReal x = bcdtest::Num(t);
    return PackedReal{BcdToPacked(&x)};
  };
  BoundsAddPackedPoint(&box, packed("2"), packed("-3"));
  BoundsAddPackedPoint(&box, packed("5"), packed("7"));
  // An empty x drops the whole point: y = 100 must not raise the upper bound, which stays at 7.
  BoundsAddPackedPoint(&box, kPackedEmpty, packed("100"));
  EXPECT_EQ(ToDouble(box.x.min), 2);
  EXPECT_EQ(ToDouble(box.x.max), 5);
  EXPECT_EQ(ToDouble(box.y.min), -3);
  EXPECT_EQ(ToDouble(box.y.max), 7);
  const std::string file = testsupport::TempCaseFile("widen");
  {
    // Closed at the end of the block, so the script finds the complete file.
    std::ofstream out(file);
    struct Case {
      const char *lo, *hi, *p, *q;
    };
    const Case cases[] = {{"2", "5", "10", "10"},      {"-3", "7", "10", "10"},   {"-1", "1", "3", "7"},
                          {"0.1", "0.3", "10", "10"},  {"1E-200", "3E-200", "10", "4"},
                          {"-123456.789", "987654.321", "10", "10"}};
    for (const Case& c : cases) {
      // Both axes start from the same interval, and each case writes two lines, x first. The
      // script gets the inputs as their original text, so it can work out the widened bounds in
      // decimal by itself.
      PlotRangePair r{{bcdtest::Num(c.lo), bcdtest::Num(c.hi)}, {bcdtest::Num(c.lo), bcdtest::Num(c.hi)}};
      Grapher::WidenBounds(&r, bcdtest::Num(c.p), bcdtest::Num(c.q));
      for (const PlotRange* g : {&r.x, &r.y})
        out << c.lo << " " << c.hi << " " << c.p << " " << c.q << " " << bcdtest::ScientificText(g->min) << " "
            << bcdtest::ScientificText(g->max) << "\n";
    }
  }
  const testsupport::OracleResult o = testsupport::RunOracle("tests/framework/oracles/widen_bounds.py", file);
  EXPECT_EQ(o.exitCode, 0) << o.output;
}

}  // namespace
}  // namespace appvarstest
