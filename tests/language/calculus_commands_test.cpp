// Calculus and evaluation-control commands through the language: sums, iteration, substitution,
// the chosen branch of PIECEWISE, numeric integrals and roots (against mpmath), and the variable
// left as it was.
#include <fstream>

#include "interpreter_support.h"
#include "runner/langrunner.h"
#include "numbers/trigcalc.h"
#include "tests/support/oracle.h"

namespace langtest {
namespace {

class CalculusCommands : public InterpreterTest {
 protected:
  std::string Run(const std::u16string& line) { return ToUtf8(RunLanguageLine(line)); }
  void ExpectLines(std::initializer_list<std::pair<const char16_t*, const char*>> cases) {
    for (const auto& [line, want] : cases) EXPECT_EQ(Run(line), want) << ToUtf8(line);
  }
};

TEST_F(CalculusCommands, SumTermByTerm) {
  Run(u"7▶K");
  ExpectLines({
      {u"∑(K^2,K,1,1000)", "333833500"},
      {u"∑(K^2,K,1,1001)", "error 24"},
      {u"∑(K,K,3,1)", "6"},
      {u"∑(K,K,1,2.5)", "error 24"},
      {u"∑(K,K,1,1000)", "500500"},
      {u"∑(K,K,0.5,2.5)", "4.5"},
      {u"∑(K,K,\"a\",3)", "error 47"},
      {u"∑(K,2,1,3)", "error 47"},
      {u"∑(1/(K-2),K,1,3)", "error 4"},
      {u"∑({K,1},K,1,3)", "{6,3}"},
      {u"K", "7"},
  });
}

TEST_F(CalculusCommands, IterateFromTheStartValue) {
  Run(u"2▶X");
  ExpectLines({
      {u"ITERATE(X/2,X,8,3)", "1"},
      {u"ITERATE(X/2,X,8,201)", "error 24"},
      {u"ITERATE(X/2,X,8,0)", "8"},
      {u"ITERATE(X,X,8,2)", "8"},
      {u"ITERATE(X+1,X,0,200)", "200"},
      {u"ITERATE(X/2,X,8,-1)", "error 24"},
      {u"ITERATE(X/2,X,8,1.5)", "error 47"},
      {u"ITERATE(\"a\",X,8,2)", "error 47"},
      {u"ITERATE(X/2,3,8,2)", "error 47"},
      {u"X", "2"},
  });
}

TEST_F(CalculusCommands, WhereSubstitutesUnevaluated) {
  Run(u"5▶X");
  Run(u"9▶Y");
  ExpectLines({
      {u"(X+Y)|{X=1,Y=2}", "3"},
      {u"(X+Y)|(X=1)", "10"},
      {u"X^2|X=Y+1", "100"},
      {u"(X+Y)|{X=Y,Y=2}", "4"},
      {u"(X+Y)|X==1", "error 24"},
      {u"(X+Y)|{X=1,Y==2}", "error 24"},
      {u"X|3", "error 24"},
      {u"X", "5"},
      {u"Y", "9"},
  });
}

TEST_F(CalculusCommands, PiecewiseTakesTheFirstTrueBranch) {
  Run(u"5▶X");
  ExpectLines({
      {u"PIECEWISE(X<0,-X,X)", "5"},
      {u"PIECEWISE(X>0,-X,X)", "\u22125"},
      {u"PIECEWISE(0,1)", "error 24"},
      {u"PIECEWISE(1,7)", "7"},
      {u"PIECEWISE(0,1,0,2,3)", "3"},
      {u"PIECEWISE(0,1,X,2,3)", "2"},
      {u"PIECEWISE(4)", "4"},
      {u"PIECEWISE(\"a\",1)", "error 47"},
      {u"PIECEWISE(0,1/0,2)", "2"},
      {u"IFTE(X>0,1,2)", "1"},
      {u"IFTE(X<0,1,2)", "2"},
  });
}

TEST_F(CalculusCommands, RootsAndWhatTheFinderMeets) {
  Run(u"9▶X");
  ExpectLines({
      {u"FNROOT(X^2-2,X,1)", "1.41421356237"},
      {u"FNROOT(X^2=2,X,1)", "1.41421356237"},
      {u"FNROOT(X^2-2,X,-1,-2)", "\u22121.41421356237"},
      {u"FNROOT(X^2-2,2)", "error 47"},
      {u"FNROOT(X^2-2,X,\"a\")", "error 47"},
      {u"X", "9"},
  });
  // A pole between representable points is reported with its nearer neighbour; one the search
  // lands on (1/0 fails there) with the point itself. A failing region without |f| growing
  // towards it is a gap, with its two sides.
  ExpectLines({
      {u"FNROOT(1/(X^2-2),X,1,2)", "{Error: Pole found,1.41421356238}"},
      {u"FNROOT(X^2+1,X,3)", "{Error: Extremum found,0}"},
      {u"FNROOT(1/(X-0.3),X,0,1)", "{Error: Pole found,.3}"},
      {u"FNROOT(1/X,X,-1,1)", "{Error: Pole found,0}"},
      // X^3 underflows near 0, so 1/X^3 fails on a small region: still a pole, at the point the
      // search landed on.
      {u"FNROOT(1/X^3,X,-1,2)", "{Error: Pole found,0}"},
      {u"FNROOT(IFTE(ABS(X)<1,1/0,SIGN(X)),X,-2,2)", "{Error: Gap found,1,\u22121}"},
      // 1/X underflows to 0 beyond 1E499: no root there.
      {u"FNROOT(1/X,X,0.1)", "error 39"},
  });
}

TEST_F(CalculusCommands, IntegralNumericallyAndUnderExamMode) {
  ExpectLines({
      {u"∫(X^2,X,0,3)", "9"},
      {u"∫(X,X,2,2)", "0"},
      {u"∫(X,X,\"a\",1)", "error 24"},
  });
  DisableFeature(EXAM_FEATURE_CAS);
  EXPECT_EQ(Run(u"∫(X^2,X,0,3)"), "9");
}

class CalculusOracle : public CalculusCommands {};

TEST_F(CalculusOracle, IntegralsAndRootsAgainstMpmath) {
  struct Case {
    const char* kind;
    const char16_t* line;
    const char* oracle;  // the same question for the oracle
  };
  const Case cases[] = {
      {"INT", u"∫(SIN(X),X,0,1)", "0 1 sin(x)"},
      {"INT", u"∫(EXP(-X^2),X,0,2)", "0 2 exp(-x**2)"},
      {"INT", u"∫(√X,X,0,1)", "0 1 sqrt(x)"},
      {"INT", u"∫(1/X,X,1,10)", "1 10 1/x"},
      {"INT", u"∫(1/(1+X^2),X,-5,5)", "-5 5 1/(1+x**2)"},
      {"INT", u"∫(LN(X),X,3,0.5)", "3 0.5 log(x)"},
      {"INT", u"∫(X^3-2*X,X,-1,4)", "-1 4 x**3-2*x"},
      {"ROOT", u"FNROOT(COS(X)-X,X,1)", "cos(x)-x 1"},
      {"ROOT", u"FNROOT(EXP(X)-3,X,0)", "exp(x)-3 0"},
      {"ROOT", u"FNROOT(X^3-X-1,X,1.5)", "x**3-x-1 1.5"},
      {"ROOT", u"FNROOT(LN(X)=1,X,2)", "log(x)-1 2"},
  };
  core_->persistent.homeAngle = ANGLE_RADIANS;
  std::string path = testsupport::TempCaseFile("calculus");
  std::ofstream out(path);
  for (const Case& c : cases) out << c.kind << " " << c.oracle << " => " << Run(c.line) << "\n";
  out.close();
  testsupport::OracleResult res = testsupport::RunOracle("tests/language/oracles/calculus_numeric.py", path);
  EXPECT_EQ(res.exitCode, 0) << res.output;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace langtest
