// The Function app's analysis commands through whole language lines: ROOT, EXTREMUM, ISECT, SLOPE
// and AREA against an mpmath oracle, their refusals, the later passes that evaluate bounds and
// guesses, and the outcome rules of the root search with a scripted finder.
#include <fstream>
#include <string>
#include <vector>

#include "apps/framework/plot/solvercontext.h"
#include "apps/graphing/function/functioncommands.h"
#include "apps/graphing/function/functionservices.h"
#include "apps/framework/equationtemplate.h"
#include "appvars_fixture.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "tests/support/oracle.h"

namespace appvarstest {
namespace {

class FunctionCommands : public AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    functionapp::InstallFunctionCommands();
    app_ = MakeCurrent(u"Function");
  }
  void TearDown() override {
    functionapp::SetFunctionServices(nullptr);
    functionapp::SetAreaIntegralEntry(nullptr);
    AppVarsTest::TearDown();
  }
  CAppInstance* app_ = nullptr;
};

struct OracleCase {
  const char* id;
  std::u16string line;
};

TEST_F(FunctionCommands, AnswersAgreeWithTheOracle) {
  ASSERT_EQ(Narrow(Run(u"F1:=\"X^2-4\"")), "X^2-4");
  const std::vector<OracleCase> cases = {
      {"root+", u"ROOT(X^2-4,1)"},
      {"root-", u"ROOT(X^2-4,-1)"},
      {"rootF1", u"ROOT(F1,3)"},  // the bare name: F1's definition
      {"extremum", u"EXTREMUM(X^2-2*X,5)"},
      {"isect+", u"ISECT(X^2,2*X+3,2)"},
      {"isect-", u"ISECT(X^2,2*X+3,-2)"},
      {"slope", u"SLOPE(SIN(X),0)"},
      {"area", u"AREA(X,0,2)"},
      {"area2", u"AREA(X,X^2,0,1)"},
      {"arearev", u"AREA(X,2,0)"},
      // From 1.1 the search jumps past -√2 and closes in on the sign change there: a pole, which
      // ROOT answers with the x reached.
      {"pole", u"ROOT(1/(X^2-2),1.1)"},
  };
  const std::string file = testsupport::TempCaseFile("function-commands");
  std::ofstream out(file);
  for (const OracleCase& c : cases) out << c.id << " " << Narrow(Run(c.line)) << "\n";
  // Bounds and guess from variables: evaluated in the handler's later passes.
  ASSERT_EQ(Narrow(Run(u"B:=2")), "2");
  ASSERT_EQ(Narrow(Run(u"G:=2")), "2");
  out << "areaB " << Narrow(Run(u"AREA(X,0,B)")) << "\n";
  out << "isectG " << Narrow(Run(u"ISECT(X^2,2*X+3,G)")) << "\n";
  ASSERT_EQ(Narrow(Run(u"AAngle:=2")), "2");  // degrees
  out << "slopedeg " << Narrow(Run(u"SLOPE(SIN(X),0)")) << "\n";
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/function_commands.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
}

TEST_F(FunctionCommands, RefusalsAndErrors) {
  const std::vector<LineCase> cases = {
      {u"ISECT(X^2+1,0)", u"error 39"},  // no true zero
      {u"AREA(X,\"a\",1)", u"error 47"},
      {u"ROOT(X^2-4,\"a\")", u"error 47"},
      {u"AREA(X,0,1/0)", u"error 4"},  // the bound's own error
      // The argument count is refused before the handler runs, as for any command.
      {u"ISECT(X^2)", u"parse error 22"},
      {u"ISECT(X^2,1,2,3)", u"parse error 22"},
  };
  RunCases(cases);
}

TEST_F(FunctionCommands, AnErrorAmongTheArgumentsComesBackUnchanged) {
  using functionapp::FUNCTION_COMMANDS;
  CalcValue* error = ErrorConstant(ERROR_UNDEFINED_RESULT);
  CalcValue* x = IntToObject(1, 0);
  for (const CommandEntry& e : FUNCTION_COMMANDS) {
    if (e.run == RunCheck || e.run == RunUncheck || e.run == RunIsCheck) continue;
    CalcValue* args[6] = {x, error, x, x, nullptr, nullptr};
    EXPECT_EQ(e.run(&e, args, e.minArgs), error) << Narrow(e.name);
    CalcValue* first[6] = {error, x, x, x, nullptr, nullptr};
    EXPECT_EQ(e.run(&e, first, e.minArgs), error) << Narrow(e.name);
  }
  // The rows in order before CHECK, UNCHECK, ISCHECK, with their argument limits and evaluation masks.
  const char* names[] = {"EXTREMUM", "ISECT", "ROOT", "AREA", "SLOPE", "CHECK", "UNCHECK", "ISCHECK"};
  const int limits[8][3] = {{2, 2, 2}, {2, 3, 0}, {2, 2, 2}, {3, 4, 0}, {2, 2, 2}, {1, 1, 0xFFFF}, {1, 1, 0xFFFF}, {1, 1, 0xFFFF}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Narrow(FUNCTION_COMMANDS[i].name), names[i]);
    EXPECT_EQ(FUNCTION_COMMANDS[i].minArgs, limits[i][0]);
    EXPECT_EQ(FUNCTION_COMMANDS[i].maxArgs, limits[i][1]);
    EXPECT_EQ(FUNCTION_COMMANDS[i].evaluateMask, limits[i][2]);
  }
  // The Results group: each variable stored and read back through its word offset, the others left
  // as they were.
  EXPECT_EQ(Narrow(Run(u"SignedArea")), "0");
  struct Result {
    const char16_t* name;
    uint32_t word;
  };
  const Result results[] = {{u"Extremum", 70}, {u"Isect", 74}, {u"Root", 78}, {u"SignedArea", 66}, {u"Slope", 82}};
  const uint8_t* block = static_cast<const uint8_t*>(CAppInstance::State(app_));
  for (int i = 0; i < 5; ++i) {
    const std::string value = std::to_string(i + 5);
    EXPECT_EQ(Narrow(Run(std::u16string(results[i].name) + u":=" + std::u16string(value.begin(), value.end()))), value);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(Narrow(results[i].name));
    EXPECT_EQ(Narrow(Run(results[i].name)), std::to_string(i + 5));
    BcdReal stored = StateReal(block, results[i].word), want = IntToBcdValue(i + 5);
    EXPECT_TRUE(BcdLessEqual(&stored, &want) && BcdLessEqual(&want, &stored));
  }
  EXPECT_EQ(Narrow(Run(u"Isect:=\"a\"")), "error 47");
  EXPECT_EQ(Narrow(Run(u"Isect")), "6");
}

// The scripted finder: each search answers the next outcome with x = 7.
std::vector<int32_t> gOutcomes;
size_t gNext = 0;
// The search as it turns the finder's outcome into a kind; the finder answers the script.
int32_t ScriptedSearch(CalcValue*, int32_t mode, const BcdReal&, BcdReal* x) {
  *x = IntToBcdValue(7);
  return Grapher::SearchKind(gOutcomes[gNext++ % gOutcomes.size()], mode);
}

TEST_F(FunctionCommands, TheFindersOutcomesAreAcceptedByTheStatusTable) {
  functionapp::FunctionServices scripted = functionapp::DefaultFunctionServices();
  scripted.search = ScriptedSearch;
  functionapp::SetFunctionServices(&scripted);
  struct Row {
    int32_t outcome;
    const char* root;      // mode 0, exact 0
    const char* extremum;  // mode 1, exact 0
    const char* isect;     // mode 0, exact 1
  };
  const Row rows[] = {
      {0, "7", "7", "7"},                       // a zero (of the derivative for EXTREMUM)
      {41, "7", "error 39", "error 39"},        // an extremum; for EXTREMUM an inflection
      {42, "error 39", "error 39", "error 39"},  // constant
      {43, "7", "7", "error 39"},               // a sign change at a pole
      {44, "error 39", "error 39", "error 39"},
      {40, "error 39", "error 39", "error 39"},
      {30, "error 39", "error 39", "error 39"},
  };
  CalcValue* cube = ParseText(u"X^3", nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(cube, nullptr);
  ValueAddRef(cube);
  const BcdReal one = IntToBcdValue(1);
  for (const Row& r : rows) {
    gOutcomes = {r.outcome};
    gNext = 0;
    // Mode 1 with exact: only its own kind, 1 (a zero of the derivative or a sign change at a pole).
    CalcValue* exact = functionapp::FunctionSolve(1, 1, cube, one);
    EXPECT_EQ(ValueIsError(exact) ? 39 : 7, r.outcome == 0 || r.outcome == 43 ? 7 : 39) << r.outcome;
    if (!ValueIsError(exact)) ValueDestroyIfUnused(exact);
    EXPECT_EQ(Narrow(Run(u"ROOT(X^2-4,1)")), r.root) << r.outcome;
    EXPECT_EQ(Narrow(Run(u"EXTREMUM(X^3,1)")), r.extremum) << r.outcome;
    EXPECT_EQ(Narrow(Run(u"ISECT(X^2,X,1)")), r.isect) << r.outcome;
  }
  ValueRelease(cube);
  // The kinds themselves, as the status table gives them.
  const int32_t outcomes[] = {0, 41, 42, 43, 44, 40, 30};
  const int32_t mode0[] = {0, 1, 5, 3, 6, 6, 6}, mode1[] = {1, 2, 4, 1, 6, 6, 6};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Grapher::SearchKind(outcomes[i], 0), mode0[i]);
    EXPECT_EQ(Grapher::SearchKind(outcomes[i], 1), mode1[i]);
  }
}

TEST_F(FunctionCommands, WithTheRealFinderRootKeepsExtremaAndPolesAndIsectDoesNot) {
  // The x of the minimum, where the finder stopped (0 within its last step).
  EXPECT_EQ(Narrow(Run(u"ABS(ROOT(X^2+1,1))<1E-100")), "1");
  EXPECT_EQ(Narrow(Run(u"ISECT(X^2+1,1)")), "error 39");
  // From 1 the single-guess search climbs to the maximum at 0 (extremum found): ROOT answers
  // where it stopped, ISECT refuses.
  EXPECT_EQ(Narrow(Run(u"ABS(ROOT(1/(X^2-2),1))<1E-6")), "1");
  EXPECT_EQ(Narrow(Run(u"ISECT(1/(X^2-2),1)")), "error 39");
  // From 1.1 it crosses the pole at -√2 (its value is in the oracle table): ISECT refuses it too.
  EXPECT_EQ(Narrow(Run(u"ABS(ROOT(1/(X^2-2),1.1)+1.41421356237)<2E-11")), "1");
  EXPECT_EQ(Narrow(Run(u"ISECT(1/(X^2-2),1.1)")), "error 39");
}

}  // namespace
}  // namespace appvarstest
