// A seeded sweep of random arguments through the language, every result checked against mpmath
// at 50 digits rounded to 12: equal or one unit off in the 12th digit, at least 99 % equal.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "interpreter_support.h"
#include "runner/langrunner.h"
#include "numbers/trigcalc.h"
#include "tests/support/oracle.h"

namespace langtest {
namespace {

// One function to sweep: Argument draws from the range, the test runs the command on it and writes
// a line to a temporary file, and the Python oracle judges the whole file at the end. One
// generator serves all rows, so adding or moving a row changes the arguments of those after it.
struct Range {
  const char* name;  // the oracle's name
  const char16_t* command;
  bool angle;        // run in radians and in degrees
  double low, high;  // of the argument (degrees: times 72 for the circular functions)
  // Draws evenly over the powers of ten, so that small arguments get their share; low must be
  // above 0 because its logarithm is taken.
  bool logScale;
};

// The limits stay inside each function's real domain, such as -1 to 1 for ASIN and 1 upwards for
// ACOSH.
const Range kRanges[] = {
    {"SIN", u"SIN", true, -10, 10, false},       {"COS", u"COS", true, -10, 10, false},
    {"TAN", u"TAN", true, -10, 10, false},       {"COT", u"COT", true, -10, 10, false},
    {"ASIN", u"ASIN", true, -1, 1, false},       {"ACOS", u"ACOS", true, -1, 1, false},
    {"ATAN", u"ATAN", true, -100, 100, false},   {"ACOT", u"ACOT", true, -100, 100, false},
    {"SINH", u"SINH", false, -10, 10, false},    {"COSH", u"COSH", false, -10, 10, false},
    {"TANH", u"TANH", false, -5, 5, false},      {"ASINH", u"ASINH", false, -1000, 1000, false},
    {"ACOSH", u"ACOSH", false, 1, 1000, false},  {"ATANH", u"ATANH", false, -0.999, 0.999, false},
    {"EXP", u"EXP", false, -100, 100, false},    {"ALOG", u"ALOG", false, -50, 50, false},
    {"EXPM1", u"EXPM1", false, -10, 10, false},  {"LN", u"LN", false, 1e-10, 1e10, true},
    {"LOG", u"LOG", false, 1e-10, 1e10, true},   {"LNP1", u"LNP1", false, -0.99, 10, false},
    {"SQRT", u"√", false, 1e-6, 1e6, true},      {"NTHROOT", u"NTHROOT", false, 1e-6, 1e6, true},
};

// Counted per angle mode: 8 functions run in two modes and 14 in one, so 30 × 2000 = 60000 lines
// reach the oracle.
constexpr int kPerFunction = 2000;

// A random argument written with 12 significant digits.
std::string Argument(std::mt19937_64& rng, const Range& r, bool degrees) {
  std::uniform_real_distribution<double> u(0, 1);
  double x;
  // With LN's range and a draw of .5 the logarithm is 0 and x is 1, where the even draw below
  // would give about 5e9.
  if (r.logScale) x = std::exp(std::log(r.low) + u(rng) * (std::log(r.high) - std::log(r.low)));
  else x = r.low + u(rng) * (r.high - r.low);
  // Of the rows with an angle only SIN, COS, TAN and COT have three letters; the arc functions
  // have four and take no angle to scale.
  bool circular = r.angle && std::string(r.name).size() == 3;
  if (degrees && circular) x *= 72;  // -720 ... 720 degrees
  char buf[40];
  // Both the language and the oracle read this text and not x, so the digits cut off here cause no
  // difference between them.
  std::snprintf(buf, sizeof buf, "%.11E", x);
  return buf;
}

class ScientificOracle : public InterpreterTest {};

TEST_F(ScientificOracle, RandomArgumentsAgainstMpmath) {
  const uint32_t seed = 5141;
  std::mt19937_64 rng(seed);
  std::string path = testsupport::TempCaseFile("scientific");
  std::ofstream out(path);
  for (const Range& r : kRanges) {
    for (int mode = 0; mode < (r.angle ? 2 : 1); ++mode) {
      core_->persistent.homeAngle = mode == 0 ? ANGLE_RADIANS : ANGLE_DEGREES;
      for (int k = 0; k < kPerFunction; ++k) {
        std::string a = Argument(rng, r, mode == 1);
        std::string line;
        std::string args;
        if (std::string(r.name) == "NTHROOT") {
          // Root degrees from 2 to 9. The operator stands between its arguments, unlike the calls
          // in the other branch.
          int n = 2 + static_cast<int>(rng() % 8);
          line = std::to_string(n) + " NTHROOT " + a;
          args = std::to_string(n) + " " + a;
        } else {
          line = ToUtf8(r.command) + "(" + a + ")";
          args = a;
        }
        std::u16string result = RunLanguageLine(FromUtf8(line));
        out << r.name << " " << mode << " " << args << " => " << ToUtf8(result) << "\n";
      }
    }
  }
  // Flushes the last lines to the file before the oracle reads it.
  out.close();
  testsupport::OracleResult res = testsupport::RunOracle("tests/language/oracles/scientific_functions.py", path);
  EXPECT_EQ(res.exitCode, 0) << "seed " << seed << "\n" << res.output;
  std::printf("%s", res.output.c_str());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace langtest
