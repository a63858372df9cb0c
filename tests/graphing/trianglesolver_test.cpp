// The Triangle Solver: the five commands in degrees and radians against the oracle, the mended
// side-side-angle case, TriSolveCore over every subset of the parts of random triangles against
// the oracle, its statuses, the right-triangle mode, and DoSolve.
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "apps/graphing/trianglesolver/trianglesolver.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "solverapps_fixture.h"
#include "tests/support/oracle.h"

namespace solvertest {
namespace {

using appvarstest::Narrow;

// Checks the triangle solver at three depths: typed command lines evaluated through Line, direct
// calls of SolveSideSideAngle and TriSolveCore, and DoSolve on the app's own state. Short cases
// carry their expected result in a table. The larger sets write each input with its result to a
// temporary file and run a Python script over it, whose exit code is the verdict. The fixture
// makes the app current before each test, and stores within a test build on each other, so their
// order matters.
constexpr const char* ORACLE = "tests/graphing/oracles/triangles.py";

// Rounds to 12 digits after parsing, the precision in which the tests print. The parser's result
// is not looked at, so pass well-formed numbers.
BcdReal Real(const char* text) {
  BcdReal x{};
  ParseBcdText(text, &x, nullptr, 1, '.', 0);
  BcdRound12(0, &x, 0);
  return x;
}

// Plain text of 12 significant digits with "E" as exponent mark, for the oracle.
std::string Plain(const BcdReal& x) {
  char16_t buffer[BCD_TEXT_UNITS] = {};
  // The third argument packs two marks, '.' in the low 16 bits and 'E' in the high 16. A failed
  // conversion gives "?", which no expected number equals.
  if (!BcdToText(&x, buffer, uint32_t('.') | uint32_t('E') << 16, 12u | 40u << 8 | 12u << 16, 0)) return "?";
  return Narrow(buffer);
}

const BcdReal UNKNOWN = MakeBcdReal(BCD_KIND_NEGATIVE, 0, BCD_ONE_MANTISSA);

class TriangleSolverTest : public SolverAppTest {
 protected:
  void SetUp() override {
    SolverAppTest::SetUp();
    app_ = MakeCurrent(u"Triangle Solver");
  }
  // The app's angle mode: degrees or radians.
  void Degrees(bool on) { app_->header.angleMode = uint32_t(on ? ANGLE_DEGREES : ANGLE_RADIANS) + 1; }
  // A state block with the given parts known (null: unknown).
  static std::array<uint8_t, TRIANGLE_STATE_BYTES> State(const std::array<const char*, 6>& parts, bool rect = false) {
    std::array<uint8_t, TRIANGLE_STATE_BYTES> s{};
    // The default has all six parts unknown, so a null entry simply stays that way.
    std::memcpy(s.data(), TRIANGLE_STATE_DEFAULT, s.size());
    for (uint32_t p = 0; p < 6; ++p)
      if (parts[p]) SetTrianglePart(s.data(), p, Real(parts[p]));
    SetTriangleFlags(s.data(), rect ? TRIANGLE_FLAG_RECT : 0);
    return s;
  }

  CAppInstance* app_ = nullptr;
};

TEST_F(TriangleSolverTest, TheDefaultStateHasSixUnknownPartsAndNoFlags) {
  for (uint32_t p = 0; p < 6; ++p) {
    const BcdReal x = TrianglePartValue(TRIANGLE_STATE_DEFAULT, p);
    EXPECT_TRUE(BcdSameValue(&x, &kBcdMinusOne)) << p;
    EXPECT_FALSE(TrianglePartKnown(x));
  }
  EXPECT_EQ(TriangleFlags(TRIANGLE_STATE_DEFAULT), 0u);
  EXPECT_EQ(Line(u"SideA"), "-1");
  // Plain "Rect" is the drawing command RECT; the app's flag is reached as the app's name.
  const CommandEntry* rect = nullptr;
  ASSERT_TRUE(LookupAppName(app_, u"Rect", &rect, 0, 0));
  // Run without arguments, the entry reads the flag; the value it returns has to be released here.
  CalcValue* flag = rect->run(rect, nullptr, 0);
  EXPECT_EQ(Plain(*reinterpret_cast<const BcdReal*>(flag)), "0");
  ValueDestroyIfUnused(flag);
  EXPECT_EQ(Line(u"SideB:=4"), "4");
  CalcValue* one = BcdToObject(&kBcdOne, 0, 1);
  ValueDestroyIfUnused(rect->store(rect, one, nullptr, 0));
  ValueDestroyIfUnused(one);
  // The lookup can hand out an entry marked CMD_RUNTIME, which the caller frees; other entries are
  // not the caller's to free.
  if (rect->kindFlags & CMD_RUNTIME) Free64(const_cast<CommandEntry*>(rect));
  EXPECT_EQ(TriangleFlags(CAppInstance::State(app_)), TRIANGLE_FLAG_RECT);
  const BcdReal b = TrianglePartValue(CAppInstance::State(app_), SIDE_B);
  EXPECT_EQ(Plain(b), "4");
}

TEST_F(TriangleSolverTest, TheCommandsAgreeWithTheOracleInDegreesAndRadians) {
  struct Case {
    bool degrees;
    const char16_t* name;
    const char16_t* args;
    const char* expected;  // checked here as well when given
  };
  // SSA 3,5,30 gives sin B = 5·0.5/3 = 0.8333, so B is 56.44 and C 93.56. With 2,5,30 the sine
  // would be 1.25, hence error 56. AAS 100,90 already adds up to 190 degrees, hence error 24.
  const Case cases[] = {
      {true, u"SSS", u"3,4,5", "{36.8698976458,53.1301023542,90}"},
      {true, u"SSS", u"1,1,1", "{60,60,60}"},
      {true, u"SSS", u"7,9,12.5", nullptr},
      {true, u"SSA", u"3,5,30", "{5.9884394141,56.4426902381,93.5573097619}"},
      {true, u"SSA", u"5,3,30", nullptr},
      {true, u"SSA", u"2,5,30", "error 56"},
      {true, u"SSA", u"4,5,150", "error 56"},
      {true, u"SSA", u"5,4,120", nullptr},
      {true, u"AAS", u"40,60,10", nullptr},
      {true, u"AAS", u"100,90,1", "error 24"},
      {true, u"ASA", u"35,8,75", nullptr},
      {true, u"ASA", u"120,2,70", "error 24"},
      {true, u"SAS", u"5,30,7", nullptr},
      {true, u"SAS", u"3,90,4", nullptr},
      {true, u"SAS", u"3,200,4", "error 24"},
      {true, u"SSS", u"-3,4,5", "error 24"},
      {false, u"SSS", u"3,4,5", nullptr},
      {false, u"SSS", u"1,1,1", nullptr},
      {false, u"SSA", u"3,5,0.5", nullptr},
      {false, u"SSA", u"2,5,0.5235987756", "error 56"},
      {false, u"AAS", u"0.7,1.1,10", nullptr},
      {false, u"AAS", u"2,1.5,1", "error 24"},
      {false, u"ASA", u"0.6,8,1.3", nullptr},
      {false, u"SAS", u"5,0.5,7", nullptr},
      {false, u"SAS", u"5,-0.5,7", "error 24"},
  };
  const std::string file = testsupport::TempCaseFile("triangle-commands");
  {
    // The enclosing block closes the stream, so the file is complete before the script reads it.
    std::ofstream out(file);
    for (const Case& c : cases) {
      Degrees(c.degrees);
      const std::string shown = Line(std::u16string(c.name) + u"(" + c.args + u")");
      if (c.expected) {
        EXPECT_EQ(shown, c.expected) << Narrow(c.name) << Narrow(c.args);
      }
      std::string args = Narrow(c.args);
      // The script gets the arguments split by spaces: "3,4,5" is written as "3 4 5".
      for (char& ch : args)
        if (ch == ',') ch = ' ';
      out << (c.degrees ? "deg " : "rad ") << Narrow(c.name) << ' ' << args << " => " << shown << '\n';
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle(ORACLE, "commands " + file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The last table row left the app in radians.
  Degrees(true);
  EXPECT_EQ(Line(u"SSS(\"a\",1,1)"), "error 24");
  EXPECT_EQ(Line(u"AAS(30,40,(1,2))"), "error 24");
  // The largest angle would need a cosine of (1 + 1 - 9)/2 = -3.5.
  EXPECT_EQ(Line(u"SSS(1,1,3)"), "error 12");  // no triangle: the cosine's argument is out of range
}

TEST_F(TriangleSolverTest, AnObtuseOrRightAngleNeedsTheLongerSideOpposite) {
  const TriangleUnits deg = TriangleUnitsFor(true);
  BcdReal out[6];
  // Starts as true so that the check after the first call proves the solver clears it.
  bool two = true;
  // The arguments are the angle, the side opposite it and another side. Here sin B = 5·0.5/4 =
  // 0.625 is a valid sine, but B = 38.7 and 150 together exceed 180, so the sine alone cannot
  // reject the case.
  EXPECT_EQ(SolveSideSideAngle(Real("150"), Real("4"), Real("5"), out, &two, deg), 56);
  EXPECT_FALSE(two);
  // Equal sides need equal angles, and 120 twice is already more than 180.
  EXPECT_EQ(SolveSideSideAngle(Real("120"), Real("4"), Real("4"), out, &two, deg), 56);
  EXPECT_EQ(SolveSideSideAngle(Real("90"), Real("4"), Real("4"), out, &two, deg), 56);
  EXPECT_LT(SolveSideSideAngle(Real("120"), Real("5"), Real("4"), out, &two, deg), 2);
  EXPECT_FALSE(two);
  // Two triangles fit: B is 56.44 or its supplement 123.56, as 30 + 123.56 is still below 180.
  ASSERT_LT(SolveSideSideAngle(Real("30"), Real("3"), Real("5"), out, &two, deg), 2);
  ASSERT_TRUE(two);
  // Each triangle takes three slots, the side and then two angles, so the second starts at out[3].
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 3; ++i) EXPECT_GT(out[3 * t + i].kind, 0) << t << " " << i;
    BcdReal sum = Real("30");
    BcdAddRound(&sum, &out[3 * t + 1], &sum);
    BcdAddRound(&sum, &out[3 * t + 2], &sum);
    EXPECT_EQ(Plain(sum), "180") << t;
  }
}

TEST_F(TriangleSolverTest, TheCoreAnswersWhyItCannotSolve) {
  const TriangleUnits deg = TriangleUnitsFor(true);
  struct Case {
    std::array<const char*, 6> parts;
    int32_t status;
  };
  // The rows also fix which status wins: three zero sides with an angle of 200 report the angles,
  // not the infinite case. For 3,4,5 an angle of 37 is 0.13 off and contradicts the sides, while
  // 36.87 is 0.0001 off and passes.
  const Case cases[] = {
      {{nullptr, nullptr, nullptr, "30", "60", "90"}, TRIANGLE_NO_SIDE},
      {{"3", nullptr, nullptr, "30", nullptr, nullptr}, TRIANGLE_NOT_ENOUGH},
      {{"3", "4", nullptr, nullptr, nullptr, nullptr}, TRIANGLE_NOT_ENOUGH},
      {{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, TRIANGLE_NOT_ENOUGH},
      {{"3", nullptr, nullptr, "100", "90", nullptr}, TRIANGLE_ANGLES_TOO_LARGE},
      {{"0", "0", "0", nullptr, nullptr, nullptr}, TRIANGLE_INFINITE},
      {{"0", "0", "0", "200", nullptr, nullptr}, TRIANGLE_ANGLES_TOO_LARGE},
      {{"3", "4", "5", "37", nullptr, nullptr}, TRIANGLE_NO_SOLUTION},  // A is 36.8698976458
      {{"3", "4", "5", "36.87", nullptr, nullptr}, TRIANGLE_SOLVED},
      {{"2", "5", nullptr, "30", nullptr, nullptr}, TRIANGLE_NO_SOLUTION},
      {{"1", "1", "3", nullptr, nullptr, nullptr}, TRIANGLE_NO_SOLUTION},
      {{"3", "0", "5", nullptr, nullptr, nullptr}, TRIANGLE_NO_SOLUTION},  // a zero side counts as known
  };
  for (const Case& c : cases) {
    auto state = State(c.parts);
    TriangleSolution solution;
    EXPECT_EQ(TriSolveCore(state.data(), &solution, deg), c.status)
        << (c.parts[0] ? c.parts[0] : "-") << " " << (c.parts[3] ? c.parts[3] : "-");
  }
}

TEST_F(TriangleSolverTest, InRectModeAngleCIsTheRightAngleAndTheKnownSetIsTheOneBefore) {
  for (bool degrees : {true, false}) {
    const TriangleUnits u = TriangleUnitsFor(degrees);
    TriangleSolution solution;
    // AngleC not given: two parts, not enough, but the state's AngleC is the right angle now.
    auto state = State({"3", "4", nullptr, nullptr, nullptr, nullptr}, true);
    // The core writes the right angle into the block even when it gives up for lack of parts.
    EXPECT_EQ(TriSolveCore(state.data(), &solution, u), TRIANGLE_NOT_ENOUGH);
    const BcdReal c = TrianglePartValue(state.data(), ANGLE_C);
    EXPECT_TRUE(BcdSameValue(&c, &u.right));
    // Given (as the form gives it): the hypotenuse.
    state = State({"3", "4", nullptr, nullptr, nullptr, degrees ? "45" : "0.5"}, true);
    int32_t n = 0;
    // AngleC comes in as 45 or 0.5, yet the result is that of a right angle, √(9 + 16) = 5. With
    // 45 degrees the side would be about 2.83.
    ASSERT_EQ(TriSolveCore(state.data(), &solution, u, &n), TRIANGLE_SOLVED);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(solution.mask, TriangleMaskBit(SIDE_C) | TriangleMaskBit(ANGLE_A) | TriangleMaskBit(ANGLE_B));
    // The right angle of radians is 1.57079632679: its cosine is not quite 0.
    EXPECT_EQ(Plain(solution.slots[0]), degrees ? "5" : "4.99999999999");
  }
}

TEST_F(TriangleSolverTest, DoSolveAnswersListsAndLeavesTheStateAsItWas) {
  Degrees(true);
  appvarstest::RunCases({
      {u"SideA:=3", u"3"}, {u"SideB:=5", u"5"}, {u"AngleA:=30", u"30"},
  });
  std::array<uint8_t, TRIANGLE_STATE_BYTES> before{};
  std::memcpy(before.data(), CAppInstance::State(app_), before.size());
  EXPECT_EQ(Line(u"DoSolve"),
            "{{5.9884394141,56.4426902381,93.5573097619},{2.67181462374,123.557309762,26.4426902381}}");
  EXPECT_EQ(0, std::memcmp(before.data(), CAppInstance::State(app_), before.size()));
  // The rows build on one another. AngleA at -1 is unknown again, so 3,5,4 is solved from its
  // sides. Later 1,1,3 breaks the triangle inequality, and SideA at -1 leaves two sides, which are
  // too few.
  appvarstest::RunCases({
      {u"AngleA:=-1", u"-1"},
      {u"SideC:=4", u"4"},
      {u"DoSolve", u"{36.8698976458,90,53.1301023542}"},
      {u"SideB:=4", u"4"},
      {u"DoSolve", u"{44.0486256741,67.975687163,67.975687163}"},
      {u"SideA:=0", u"0"}, {u"SideB:=0", u"0"}, {u"SideC:=0", u"0"},
      {u"DoSolve", u"error 28"},
      {u"SideA:=1", u"1"}, {u"SideB:=1", u"1"}, {u"SideC:=3", u"3"},
      {u"DoSolve", u"error 26"},
      {u"SideA:=-1", u"-1"},
      {u"DoSolve", u"error 24"},
  });
}

// Every subset of the parts of 200 random triangles from the oracle, in degrees and radians.
TEST_F(TriangleSolverTest, TheCoreSolvesEverySubsetOfRandomTrianglesAsTheOracleDoes) {
  const testsupport::OracleResult gen = testsupport::RunOracle(ORACLE, "gen 200 1217");
  ASSERT_EQ(gen.exitCode, 0) << gen.output;
  const std::string file = testsupport::TempCaseFile("triangle-core");
  std::ofstream out(file);
  std::istringstream lines(gen.output);
  int triangles = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string mode;
    std::array<std::string, 6> text;
    f >> mode;
    for (std::string& t : text) f >> t;
    // A line with fewer than seven fields is no triangle and is passed over.
    if (text[5].empty()) continue;
    ++triangles;
    const TriangleUnits u = TriangleUnitsFor(mode == "deg");
    out << "T " << line << '\n';
    // Bit p of known stands for part p: 7 gives the three sides, 56 the three angles.
    for (uint32_t known = 0; known < 64; ++known) {
      std::array<const char*, 6> parts{};
      for (uint32_t p = 0; p < 6; ++p) parts[p] = (known & (1u << p)) ? text[p].c_str() : nullptr;
      auto state = State(parts);
      TriangleSolution s;
      const int32_t status = TriSolveCore(state.data(), &s, u);
      out << "S " << known << ' ' << status << ' ' << int(s.two) << ' ' << int(s.mask);
      // Unsolved cases write 0 for each slot, which keeps the number of fields the same.
      for (const BcdReal& v : s.slots) out << ' ' << (status == TRIANGLE_SOLVED ? Plain(v) : "0");
      out << '\n';
      if (status != TRIANGLE_SOLVED) continue;
      for (uint32_t added = ANGLE_A; added <= ANGLE_C; ++added) {
        if (known & (1u << added)) continue;
        auto off = state;
        // Starts again from the given parts, since the core can write into the block it solves.
        std::memcpy(off.data(), State(parts).data(), off.size());
        BcdReal x = Real(text[added].c_str());
        const BcdReal step = Real("0.02");
        // Adds one angle that is 0.02 off in the mode's own unit, such as 59.98 for 60; the script
        // judges whether the status fits.
        BcdSubRound(&x, &step, &x);
        SetTrianglePart(off.data(), added, x);
        TriangleSolution t;
        out << "P " << known << ' ' << added << ' ' << TriSolveCore(off.data(), &t, u) << '\n';
      }
    }
  }
  out.close();
  // Guards against a short generator output, which would pass with few triangles checked.
  EXPECT_EQ(triangles, 200);
  const testsupport::OracleResult r = testsupport::RunOracle(ORACLE, "core " + file);
  EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 4000);
}

}  // namespace
}  // namespace solvertest
