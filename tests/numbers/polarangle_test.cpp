// The polar angle operations of the polar trace against mpmath, their quarter-turn and half-turn
// cases, and the overflow-free midpoint of two doubles.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "numbers/midpoint.h"
#include "numbers/polarangle.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"

namespace polarangle_test {

using bcdtest::Num;
using bcdtest::SameWords;

// Points on the axes, on diagonals and at the origin pin the polar angle in both units to known
// values, and a few more pin the half turn and the modulus. Random points are then written with
// their modulus and angle to a case file, which an mpmath oracle accepts or rejects by its exit
// code. The midpoint of two doubles is tested by its properties: finite, and never outside its two
// ends.
TEST(PolarAngle, AxesAndTheOrigin) {
  struct {
    const char *x, *y;
    AngleUnit unit;
    const char* expected;  // null: undefined
  } cases[] = {
      {"-1", "0", AngleUnit::Degrees, "180"},  {"0", "-2", AngleUnit::Degrees, "-90"},
      {"0", "5", AngleUnit::Degrees, "90"},    {"1", "0", AngleUnit::Degrees, "0"},
      {"-1", "-1", AngleUnit::Degrees, "-135"}, {"-1", "1", AngleUnit::Degrees, "135"},
      {"0", "3", AngleUnit::Radians, "1.57079632679"}, {"-1", "0", AngleUnit::Radians, "3.14159265359"},
      {"0", "0", AngleUnit::Degrees, nullptr},  {"0", "0", AngleUnit::Radians, nullptr},
  };
  for (const auto& c : cases) {
    const BcdReal a = Argument(Num(c.x), Num(c.y), c.unit);
    if (!c.expected)
      EXPECT_TRUE(BcdIsUndefined(&a)) << c.x << "," << c.y;
    else
      EXPECT_TRUE(SameWords(Num(c.expected), a)) << c.x << "," << c.y << " " << a;
  }
  EXPECT_TRUE(SameWords(Num("180"), HalfTurn(AngleUnit::Degrees)));
  // The half turn carries 15 digits, while Argument for (-1, 0) above gives the same angle at 12
  // digits, 3.14159265359.
  EXPECT_TRUE(SameWords(Num("3.14159265358979"), HalfTurn(AngleUnit::Radians)));
  EXPECT_TRUE(SameWords(Num("5"), Modulus(Num("-3"), Num("4"))));
  // The origin has a modulus of 0 even though its angle is undefined.
  EXPECT_TRUE(SameWords(Num("0"), Modulus(Num("0"), Num("0"))));
}

TEST(PolarAngle, SeededPointsAgainstMpmathOracle) {
  const uint64_t seed = bcdtest::SweepSeed(20261217);
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> digits(-999999, 999999), scale(0, 8), pick(0, 9);
  // Yields a whole number of up to six digits times a power of ten from 1 down to 1E-8. One draw
  // in ten is forced to zero, so points on the axes turn up regularly.
  auto text = [&](std::string* out) {
    std::ostringstream os;
    int n = pick(rng) == 0 ? 0 : digits(rng);
    os << n << "E-" << scale(rng);
    *out = os.str();
  };
  const std::string file = testsupport::TempCaseFile("polar-angle");
  {
    std::ofstream f(file);
    for (int i = 0; i < 400; ++i) {
      std::string xs, ys;
      text(&xs);
      text(&ys);
      const BcdReal x = Num(xs), y = Num(ys);
      const AngleUnit unit = i % 2 ? AngleUnit::Degrees : AngleUnit::Radians;
      bcdtest::Put(f, x);
      bcdtest::Put(f, y);
      f << ' ' << (unit == AngleUnit::Degrees ? 1 : 0);
      bcdtest::Put(f, Modulus(x, y));
      bcdtest::Put(f, Argument(x, y, unit));
      f << "\n";
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/polar_angle.py", file);
  std::remove(file.c_str());
  // The seed is printed so that the sweep can be repeated, and the oracle's output is cut to 3000
  // characters.
  EXPECT_EQ(0, r.exitCode) << "seed " << seed << "\n" << r.output.substr(0, 3000);
}

TEST(Midpoint, StaysBetweenItsEnds) {
  // At this size both simple formulas overflow: big + big and big - (-big) are 3.4E308, above the
  // largest double of about 1.8E308.
  const double big = 1.7E308;
  EXPECT_EQ(0.0, Midpoint(-big, big));
  EXPECT_TRUE(std::isfinite(Midpoint(big, big)));
  EXPECT_EQ(big, Midpoint(big, big));
  // Neighbouring doubles have nothing between them, so the result must be one of the ends. The
  // last pair is in descending order, which is why the bounds below use min and max.
  const double pairs[][2] = {{1.0, std::nextafter(1.0, 2.0)}, {-0.0, 0.0}, {DBL_TRUE_MIN, 2 * DBL_TRUE_MIN},
                             {-big, -std::nextafter(big, 0.0)}, {DBL_MAX, std::nextafter(DBL_MAX, 0.0)}};
  for (const auto& p : pairs) {
    const double m = Midpoint(p[0], p[1]);
    EXPECT_GE(m, std::min(p[0], p[1])) << p[0] << " " << p[1];
    EXPECT_LE(m, std::max(p[0], p[1])) << p[0] << " " << p[1];
  }
}

}  // namespace polarangle_test
