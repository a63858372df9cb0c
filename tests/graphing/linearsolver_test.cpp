// The Linear Solver through whole language lines: the commands and their errors, LSystem and
// LSolution over the 112-byte state block, which a save and a fresh load give back byte for byte.
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "apps/graphing/linearsolver/linearsolver.h"
#include "numbers/packed.h"
#include "solverapps_fixture.h"
#include "tests/support/oracle.h"

namespace solvertest {
namespace {

using appvarstest::LineCase;
using appvarstest::RunCases;

std::array<uint8_t, LINEAR_SYSTEM_BYTES> Block(CAppInstance* app) {
  std::array<uint8_t, LINEAR_SYSTEM_BYTES> bytes{};
  std::memcpy(bytes.data(), CAppInstance::State(app), bytes.size());
  return bytes;
}

uint32_t Word(const std::array<uint8_t, LINEAR_SYSTEM_BYTES>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The packed image of a small integer, as the engine packs a stored matrix element.
std::array<uint8_t, 8> PackedImage(int32_t n) {
  BcdReal x = IntToBcdValue(n);
  std::array<uint8_t, 8> bytes{};
  PackedRealToBytes(PackedReal{BcdToPacked(&x)}, bytes.data());
  return bytes;
}

void ExpectEntries(const std::array<uint8_t, LINEAR_SYSTEM_BYTES>& b, const std::vector<int32_t>& entries) {
  for (size_t i = 0; i < LINEAR_SYSTEM_MAX_ENTRIES; ++i) {
    const std::array<uint8_t, 8> want = PackedImage(i < entries.size() ? entries[i] : 0);
    EXPECT_EQ(0, std::memcmp(b.data() + 16 + 8 * i, want.data(), 8)) << "entry " << i;
  }
}

TEST_F(SolverAppTest, LinearSolverCommandsSolveOrNameWhyNot) {
  MakeCurrent(u"Linear Solver");
  RunCases({
      {u"Solve2x2(1,1,3,1,-1,1)", u"[2,1]"},
      {u"Solve2x2(1,1,1,2,2,2)", u"error 28"},
      {u"Solve2x2(1,1,1,1,1,2)", u"error 26"},
      {u"Solve2x2(1,\"a\",3,1,-1,1)", u"error 47"},
      {u"LinSolve([[1,2],[3,4]])", u"error 24"},
      {u"LinSolve([[1,2,3],[4,5,6]])", u"[-1,2]"},
      {u"LinSolve(5)", u"error 24"},
      {u"Solve3x3(1,1,1,6,1,-1,0,0,0,0,1,3)", u"[1.5,1.5,3]"},
      {u"Solve3x3(1,1,1,6,2,2,2,12,1,-1,0,0)", u"error 28"},
  });
  // Five arguments never reach the command: the argument count refuses them.
  for (const char16_t* line : {u"Solve2x2(1,1,3,1,-1)", u"Solve3x3(1,1,1,6,1,-1,0,0,0,0,1)", u"LinSolve()"})
    EXPECT_EQ(Line(line).rfind("parse error", 0), 0u) << appvarstest::Narrow(line);
}

TEST_F(SolverAppTest, LSystemReadsAndWritesTheStateBlock) {
  CAppInstance* app = MakeCurrent(u"Linear Solver");
  RunCases({{u"LSystem", u"[[0,0,0,0],[0,0,0,0],[0,0,0,0]]"}});
  std::array<uint8_t, LINEAR_SYSTEM_BYTES> b = Block(app);
  EXPECT_EQ(Word(b, 0), 0x00040000u);  // count 0, type byte 4
  EXPECT_EQ(Word(b, 4), 2u);
  EXPECT_EQ(Word(b, 8), 3u);
  EXPECT_EQ(Word(b, 12), 4u);
  ExpectEntries(b, {});

  RunCases({{u"LSystem:=[[1,1,3],[1,-1,1]]", u"[[1,1,3],[1,-1,1]]"}});
  b = Block(app);
  EXPECT_EQ(Word(b, 0), 0x00040000u);
  EXPECT_EQ(Word(b, 4), 2u);
  EXPECT_EQ(Word(b, 8), 2u);
  EXPECT_EQ(Word(b, 12), 3u);
  ExpectEntries(b, {1, 1, 3, 1, -1, 1});

  const std::array<uint8_t, LINEAR_SYSTEM_BYTES> before = Block(app);
  RunCases({
      {u"LSystem:=[[1,2],[3,4]]", u"error 24"},
      {u"LSystem:=[[1,2,3,4],[5,6,7,8]]", u"error 24"},
      {u"LSystem:=5", u"error 24"},
      {u"LSystem(3,1):=7", u"error 24"},  // the copy would grow to three rows of three
  });
  EXPECT_EQ(Block(app), before);

  RunCases({
      {u"LSolution", u"[2,1]"},
      {u"LSolution(2)", u"1"},
      {u"LSolution(3)", u"error 24"},
      {u"LSolution(0)", u"error 24"},
      {u"LSystem(1,2):=5", u"5"},
      {u"LSystem(1,2)", u"5"},
      {u"LSystem(2)", u"[1,-1,1]"},
      {u"LSystem", u"[[1,5,3],[1,-1,1]]"},
  });
  ExpectEntries(Block(app), {1, 5, 3, 1, -1, 1});

  RunCases({
      {u"LSystem:=[[1,1,1],[2,2,2]]", u"[[1,1,1],[2,2,2]]"},
      {u"LSolution", u"error 28"},
      {u"LSystem:=[[1,1,1],[1,1,2]]", u"[[1,1,1],[1,1,2]]"},
      {u"LSolution(1)", u"error 26"},
      {u"LSystem:=[[1,1,1,6],[1,-1,0,0],[0,0,1,3]]", u"[[1,1,1,6],[1,-1,0,0],[0,0,1,3]]"},
      {u"LSolution", u"[1.5,1.5,3]"},
  });
}

TEST_F(SolverAppTest, TheLinearSystemSurvivesASaveAndAFreshLoadByteForByte) {
  CAppInstance* app = MakeCurrent(u"Linear Solver");
  RunCases({{u"LSystem:=[[2,-3,0.5,1],[1,0,0,-7],[0,0,4,1E-5]]", u"[[2,-3,.5,1],[1,0,0,-7],[0,0,4,.00001]]"}});
  void* state = CAppInstance::StateForWrite(app);
  SetLinearSystemTypeByte(state, LinearSystemTypeByte(state) | LINEAR_SYSTEM_DISPLAY_BIT);
  const std::array<uint8_t, LINEAR_SYSTEM_BYTES> before = Block(app);
  CAppInstance::Flush(app);
  CAppInstance::Unload(app);
  ASSERT_NE(CAppInstance::State(app), nullptr);
  EXPECT_EQ(Block(app), before);
}

TEST_F(SolverAppTest, TheSizeConversionKeepsTheThirdRowAndZeroesTheThirdColumn) {
  CAppInstance* app = MakeCurrent(u"Linear Solver");
  RunCases({{u"LSystem:=[[1,2,3,4],[5,6,7,8],[9,10,11,12]]", u"[[1,2,3,4],[5,6,7,8],[9,10,11,12]]"}});
  ConvertLinearSystem(CAppInstance::StateForWrite(app), 2);
  RunCases({{u"LSystem", u"[[1,2,4],[5,6,8]]"}});
  ConvertLinearSystem(CAppInstance::StateForWrite(app), 2);  // the same size: nothing
  RunCases({{u"LSystem", u"[[1,2,4],[5,6,8]]"}});
  ConvertLinearSystem(CAppInstance::StateForWrite(app), 3);
  RunCases({{u"LSystem", u"[[1,2,0,4],[5,6,0,8],[9,10,11,12]]"}});
}

}  // namespace
}  // namespace solvertest

namespace solvertest {
namespace {

// Systems of the oracle (half 2x2, half 3x3; random, dependent and inconsistent), solved by the
// commands, checked by the oracle's exact elimination; only the systems of n unknowns are kept.
void SolveOracleSystems(int n, const std::string& stem, const std::string& units) {
  const testsupport::OracleResult gen = testsupport::RunOracle("tests/graphing/oracles/linear_systems.py", "gen 300 4217");
  ASSERT_EQ(gen.exitCode, 0) << gen.output;
  const std::string file = testsupport::TempCaseFile(stem);
  std::ofstream out(file);
  std::istringstream lines(gen.output);
  int systems = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    int size = 0;
    f >> size;
    if (size != n) continue;
    std::u16string call = n == 2 ? u"Solve2x2(" : u"Solve3x3(";
    for (int i = 0, v = 0; i < n * (n + 1) && f >> v; ++i) {
      if (i) call += u',';
      for (char c : std::to_string(v)) call += char16_t(c);
    }
    call += u')';
    out << line << " => " << appvarstest::Narrow(RunLanguageLine(call)) << '\n';
    ++systems;
  }
  out.close();
  EXPECT_EQ(systems, 150);
  const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/linear_systems.py", "check " + file + " " + units);
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The answers within one unit of the 12th digit (the rounding of each step's 15 digits adds up),
// "many" and "none" as the exact rank says.
TEST_F(SolverAppTest, RandomTwoByTwoSystemsAgreeWithExactElimination) {
  MakeCurrent(u"Linear Solver");
  SolveOracleSystems(2, "linear-systems-2", "1");
}

TEST_F(SolverAppTest, RandomThreeByThreeSystemsAgreeWithExactElimination) {
  MakeCurrent(u"Linear Solver");
  SolveOracleSystems(3, "linear-systems-3", "1");
}

// The row reduction's clean-up of a run of nines: 5 - 6 x (7/6) is -2, not "many solutions".
TEST_F(SolverAppTest, ARunOfNinesLeftByTheEliminationRoundsToTheNextNumber) {
  MakeCurrent(u"Linear Solver");
  RunCases({
      {u"Solve2x2(-6,6,-3,-7,5,-1)", u"[-.75,-1.25]"},
      {u"LinSolve([[-6,6,-3],[-7,5,-1]])", u"[-.75,-1.25]"},
  });
}

}  // namespace
}  // namespace solvertest
