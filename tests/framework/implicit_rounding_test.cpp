// Directed rounding of interval arithmetic and of plain ranges against exact fractions: every
// lower end the exact result rounded down, every upper end rounded up, no NaN, and the caller's
// rounding mode as it was after every call.
#include <gtest/gtest.h>

#include <cfloat>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/implicit/range.h"
#include "implicit_test_support.h"
#include "tests/support/oracle.h"

namespace {

using implicittest::Hex;
using implicittest::Iv;
using implicittest::OperandSource;
using implicittest::OwnedStack;

// The order matters: everything from RANGE_ADD on takes the plain range path, and the values index
// kNames. The range operations repeat the interval names, so RANGE_ADD, number 6, is written as
// "add" and the oracle holds both kinds to the same rule.
enum Op { ADD, SUB, MUL, DIV, SQR, SQRT, RANGE_ADD, RANGE_SUB, RANGE_MUL, RANGE_DIV, OP_COUNT };
const char* const kNames[] = {"add", "sub", "mul", "div", "sqr", "sqrt", "add", "sub", "mul", "div"};

// Runs seeded operands through ten operations, 10,000 cases each, and writes operands and results
// as exact hex text. The rounding is judged by the oracle; the mode and NaN checks are counted
// here and reported once, not 100,000 times.
TEST(IntervalRounding, EveryBoundIsTheExactResultRoundedOutward) {
  const std::string file = testsupport::TempCaseFile("interval-rounding");
  // The fixed seed gives the same operands and modes on each run, so a failing case can be
  // repeated.
  OperandSource source(20261217);
  int modeChanges = 0, nans = 0, lines = 0;
  {
    std::ofstream out(file);
    for (int i = 0; i < 100000; ++i) {
      const Op op = Op(i % OP_COUNT);
      Interval a = source.Operand();
      // Divisors keep clear of 0, so a quotient stays in one piece and the check for exactly one
      // record applies to division too.
      const Interval b = op == DIV || op == RANGE_DIV ? source.NonZero() : source.Operand();
      // An operand wholly below 0 has no real root, so it is mirrored: [-4, -1] becomes [1, 4].
      // One that straddles 0 is left as it is.
      if (op == SQRT && a.hi < 0) a = Iv(-a.hi, -a.lo);
      const int mode = source.Mode();
      std::fesetround(mode);
      // A fresh stack for each case, so records[0] is this operation's result and the storage goes
      // back at the end of the round.
      OwnedStack s;
      double lo = 0, hi = 0;
      if (op >= RANGE_ADD) {
        const Range ra{a.lo, a.hi}, rb{b.lo, b.hi};
        const Range r = op == RANGE_ADD ? RangeAdd(ra, rb)
                        : op == RANGE_SUB ? RangeSubtract(ra, rb)
                        : op == RANGE_MUL ? RangeMultiply(ra, rb)
                                          : RangeDivide(ra, rb);
        lo = r.lo;
        hi = r.hi;
      } else {
        switch (op) {
          case ADD: IaAdd(a, b, &s.stack); break;
          case SUB: IaSubtract(a, b, &s.stack); break;
          case MUL: IaMultiply(a, b, &s.stack); break;
          case DIV: IaDivide(a, b, &s.stack, 0); break;
          case SQR: IaSquare(a, &s.stack); break;
          default: IaSqrt(a, &s.stack); break;
        }
        ASSERT_EQ(s.stack.count, 1) << kNames[op] << " " << Hex(a.lo) << " " << Hex(a.hi);
        lo = s.stack.records[0].lo;
        hi = s.stack.records[0].hi;
      }
      // Must be read before the mode is set back to nearest below, or a changed mode would go
      // unseen.
      if (std::fegetround() != mode) ++modeChanges;
      if (std::isnan(lo) || std::isnan(hi)) ++nans;
      std::fesetround(FE_TONEAREST);
      // b is written for sqr and sqrt as well, though they do not use it, so every line has the
      // same seven fields.
      out << kNames[op] << ' ' << Hex(a.lo) << ' ' << Hex(a.hi) << ' ' << Hex(b.lo) << ' ' << Hex(b.hi) << ' ' << Hex(lo)
          << ' ' << Hex(hi) << '\n';
      ++lines;
    }
  }
  EXPECT_EQ(modeChanges, 0);
  EXPECT_EQ(nans, 0);
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/interval_rounding.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The oracle has to report as many cases as were written, so a case file cut short fails as
  // well.
  EXPECT_EQ(r.output, "ok " + std::to_string(lines) + "\n");
}

// Points, integers and midpoints with radius, each made under a seeded rounding mode: integers
// around 2^53 (where doubles start skipping integers) and 2^63 (the ends of int64_t) and of every
// bit length, a point of every kind of double, and midpoints of finite ranges of every width.
TEST(IntervalRounding, PointsIntegersAndMidpointsAreExact) {
  const std::string file = testsupport::TempCaseFile("range-points");
  OperandSource source(20261218);
  std::mt19937_64& random = source.Random();
  // Just below 2^63 doubles are 1024 apart. INT64_MAX, which is 2^63 - 1, therefore lies between
  // 2^63 - 1024 and 2^63 and cannot be a single point, while INT64_MIN + 1024 is a double and
  // INT64_MIN + 1025 is not.
  std::vector<int64_t> integers = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1, INT64_MAX - 1, INT64_MAX - 512,
                                   INT64_MAX - 513, INT64_MIN + 1024, INT64_MIN + 1025};
  // For example 2^53 + 1 falls between the doubles 2^53 and 2^53 + 2, so its range needs two
  // different ends, while 2^53 + 2 is exact.
  for (int64_t k = -3; k <= 3; ++k)
    for (int64_t base : {int64_t(1) << 53, int64_t(1) << 54, int64_t(1) << 62})
      integers.insert(integers.end(), {base + k, -(base + k)});
  for (int bits = 1; bits <= 63; ++bits)
    for (int i = 0; i < 40; ++i) {
      // The shift leaves the given number of low bits and the OR sets the highest of them, so the
      // length is exact: 3 bits give 4 to 7. With at most 63 bits the value fits int64_t and can
      // be negated without overflow.
      const int64_t n = int64_t((random() >> (64 - bits)) | (uint64_t(1) << (bits - 1)));
      integers.push_back(random() % 2 ? n : -n);
    }
  int modeChanges = 0, lines = 0;
  {
    std::ofstream out(file);
    // Runs one case under a drawn mode, notes whether the mode survived, and goes back to nearest.
    // It counts one line per call, so each case must write exactly one. The writing happens under
    // the drawn mode too, which does no harm as %a text is exact.
    auto under = [&](auto call) {
      const int mode = source.Mode();
      std::fesetround(mode);
      call();
      if (std::fegetround() != mode) ++modeChanges;
      std::fesetround(FE_TONEAREST);
      ++lines;
    };
    for (int64_t n : integers)
      under([&] {
        const Range r = RangeFromInteger(n);
        out << "int " << n << ' ' << Hex(r.lo) << ' ' << Hex(r.hi) << '\n';
      });
    // Both zeros, both infinities, the smallest subnormals and the largest double are named here
    // because random values might not meet them.
    for (double x : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, 0x1p-1074, -0x1p-1074, 0x1.fffffffffffffp+1023})
      under([&] {
        const Range r = RangePoint(x);
        out << "point " << Hex(x) << ' ' << Hex(r.lo) << ' ' << Hex(r.hi) << '\n';
      });
    for (int i = 0; i < 2000; ++i)
      under([&] {
        const double x = source.Value();
        const Range r = RangePoint(x);
        out << "point " << Hex(x) << ' ' << Hex(r.lo) << ' ' << Hex(r.hi) << '\n';
      });
    // Ends of one double, adjacent ends, subnormal and largest ends, opposite signs.
    std::vector<Range> ranges = {{1, 1},
                                 {0, 0},
                                 {1, std::nextafter(1.0, 2.0)},
                                 {0x1p-1074, 0x1p-1074},
                                 {0x1p-1074, 0x1p-1073},
                                 {-0x1p-1074, 0x1p-1074},
                                 {-DBL_MAX, DBL_MAX},
                                 {DBL_MAX, DBL_MAX},
                                 {std::nextafter(DBL_MAX, 0.0), DBL_MAX},
                                 {-DBL_MAX, -DBL_MAX},
                                 {-3, 1e-300}};
    for (int i = 0; i < 5000; ++i) {
      double a = source.Value(), b = source.Value();
      // A range needs its lower end first; the two values come in any order.
      if (a > b) std::swap(a, b);
      ranges.push_back({a, b});
    }
    // Scaling by 1, 2 or 2^53 only moves the exponent, while 3 and 7.0e-3 generally force a
    // rounding. The list also holds {-DBL_MAX, DBL_MAX}, whose plain width hi - lo is too large
    // for a double.
    for (const Range& range : ranges)
      for (double scale : {1.0, 2.0, 3.0, 0x1p53, 7.0e-3})
        under([&] {
          double m = 0, r = 0;
          RangeMidpointRadius(range, scale, &m, &r);
          out << "midrad " << Hex(range.lo) << ' ' << Hex(range.hi) << ' ' << Hex(scale) << ' ' << Hex(m) << ' '
              << Hex(r) << '\n';
        });
  }
  EXPECT_EQ(modeChanges, 0);
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/interval_rounding.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "ok " + std::to_string(lines) + "\n");
}

// The bare operations against the unit's own directed modes, bit for bit: signed zeros, sums that
// cancel, subnormal and overflowing results, products and quotients whose error is no double,
// infinities and NaN, each under every caller's mode.
TEST(IntervalRounding, OperationsGiveTheUnitsDirectedResultsBitForBit) {
  OperandSource source(20261219);
  // Chosen to meet at the limits: 0x1p512 times itself is 2^1024 and overflows, while 0x1p512
  // times 0x1.fp511 still just fits.
  std::vector<double> special = {0.0, -0.0, 1.0, -1.0, 3.0, 1.0 / 3, 0.1, -0.7, DBL_MAX, -DBL_MAX,
                                 std::nextafter(DBL_MAX, 0.0), DBL_MIN, -DBL_MIN, 0x1p-1074, -0x1p-1074,
                                 0x1.8p-1060, 0x1p-969, 0x1.5p-968, 0x1p-967, -0x1.3p-500, 0x1.7p-470, 0x1p512,
                                 0x1.fp511, 0x1p-512, 1e308, HUGE_VAL, -HUGE_VAL, std::nan("")};
  std::vector<double> values = special;
  for (int i = 0; i < 3000; ++i) values.push_back(source.Value());
  using Op = double (*)(double, double);
  // Pairs a function under test with the plain operation and the mode in which the unit rounds the
  // same way. Op here is the function pointer type declared just above, which hides the enum of
  // that name.
  struct Case {
    const char* name;
    Op ours;
    int mode;
    Op unit;
  };
  const Case cases[] = {
      {"AddDown", AddDown, FE_DOWNWARD, [](double a, double b) { return a + b; }},
      {"AddUp", AddUp, FE_UPWARD, [](double a, double b) { return a + b; }},
      {"SubDown", SubDown, FE_DOWNWARD, [](double a, double b) { return a - b; }},
      {"SubUp", SubUp, FE_UPWARD, [](double a, double b) { return a - b; }},
      {"MulDown", MulDown, FE_DOWNWARD, [](double a, double b) { return a * b; }},
      {"MulUp", MulUp, FE_UPWARD, [](double a, double b) { return a * b; }},
      {"DivDown", DivDown, FE_DOWNWARD, [](double a, double b) { return a / b; }},
      {"DivUp", DivUp, FE_UPWARD, [](double a, double b) { return a / b; }},
  };
  // Any NaN matches any other, whatever its bits. All else is compared by bytes, because == would
  // take -0.0 and 0.0 as equal.
  const auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0; };
  int wrong = 0, compared = 0;
  std::mt19937_64& random = source.Random();
  const auto check = [&](const Case& c, double a, double b) {
    const bool product = c.ours == MulDown || c.ours == MulUp;
    // The unit itself would give NaN for 0 times infinity and -0 for 0 times -1, so it cannot
    // serve as the measure for these products.
    if (product && (a == 0 || b == 0)) return;  // an exact 0 factor gives +0 by rule
    std::fesetround(c.mode);
    // The operation has to be carried out while c.mode is in force; a result folded at compile
    // time or moved across the mode change would be rounded differently.
    const double expected = Pinned(c.unit(Pinned(a), Pinned(b)));
    // The caller's mode is drawn independently of c.mode, so a function that merely used the mode
    // it found would be caught.
    const int caller = source.Mode();
    std::fesetround(caller);
    const double got = c.ours(a, b);
    std::fesetround(FE_TONEAREST);
    ++compared;
    // The order of the conditions counts every mismatch but prints only the first ten; the total
    // appears in the final check.
    if (!same(got, expected) && ++wrong <= 10)
      ADD_FAILURE() << c.name << "(" << Hex(a) << ", " << Hex(b) << ") = " << Hex(got) << ", the unit gives " << Hex(expected);
  };
  for (const Case& c : cases) {
    // Every ordered pair of special values is tried, as subtraction and division depend on the
    // order.
    for (double a : special)
      for (double b : special) check(c, a, b);
    for (int i = 0; i < 20000; ++i) {
      const double a = values[random() % values.size()];
      // Near neighbours of a as well, where sums cancel and quotients are near 1.
      const double b = random() % 4 ? values[random() % values.size()] : std::nextafter(random() % 2 ? a : -a, 0.0);
      check(c, a, b);
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << compared;
}

// The one-unit steps against the library's nextafter: zeros, subnormals, the largest doubles,
// infinities, NaN and random doubles of every size.
TEST(IntervalRounding, OneUnitStepsAreTheLibrarysNextafter) {
  OperandSource source(20261220);
  std::vector<double> values = {0.0, -0.0, 0x1p-1074, -0x1p-1074, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX,
                                HUGE_VAL, -HUGE_VAL, 1.0, -1.0, std::nan("")};
  for (int i = 0; i < 5000; ++i) values.push_back(source.Value());
  for (double x : values) {
    // At the top the library steps from DBL_MAX to infinity and stays at infinity, and the unit
    // steps must do the same.
    const double up = std::nextafter(x, HUGE_VAL), down = std::nextafter(x, -HUGE_VAL);
    const double ourUp = NextUp(x), ourDown = NextDown(x);
    // NaN is handled first because its bits need not agree; it is enough that both steps stay NaN.
    if (std::isnan(x)) {
      EXPECT_TRUE(std::isnan(ourUp) && std::isnan(ourDown));
      continue;
    }
    // Compared by bytes for the sake of zero: one step up from -0x1p-1074 is -0.0, which == would
    // not tell from 0.0.
    EXPECT_EQ(std::memcmp(&up, &ourUp, sizeof up), 0) << Hex(x) << " up: " << Hex(ourUp) << " for " << Hex(up);
    EXPECT_EQ(std::memcmp(&down, &ourDown, sizeof down), 0) << Hex(x) << " down: " << Hex(ourDown) << " for " << Hex(down);
  }
}

// The early ways out leave the mode as they found it too.
TEST(IntervalRounding, EarlyExitsRestoreTheMode) {
  // Despite its name, empty is the interval [0, 0], which holds the single point 0; it serves
  // below as a zero divisor and a zero base.
  const Interval empty = Iv(0, 0), negative = Iv(-4, -1), whole = Iv(-HUGE_VAL, HUGE_VAL);
  // Nearest is left out on purpose: it is the usual default, so a function that always went back
  // to it would pass unnoticed.
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    OwnedStack s;
    // The operands are picked for their awkward domains: division and remainder by 0, a root of
    // negatives, a logarithm up to 0, the sine of the whole line, 0 to the power -1 and a
    // logarithm with no positive operand in first place. The records pile up on one stack and are
    // not looked at; only the mode counts here.
    IaDivide(Iv(2, 3), empty, &s.stack, 0);
    IaSqrt(negative, &s.stack);
    IaLn(Iv(-2, 0), &s.stack);
    IaSin(whole, &s.stack);
    IaMod(Iv(1, 2), empty, &s.stack, 0);
    IaPower(empty, Iv(-1, -1), &s.stack, IaPowerKind::General);
    IaLogBase(Iv(-1, 0), Iv(1, 2), &s.stack);
    // The plain ranges get the same treatment: a sum that reaches to infinity both ways and a
    // divisor with 0 inside.
    RangeAdd(Range{1, HUGE_VAL}, Range{-HUGE_VAL, 5});
    RangeDivide(Range{1, 2}, Range{-1, 1});
    EXPECT_EQ(std::fegetround(), mode);
    std::fesetround(FE_TONEAREST);
  }
}

}  // namespace
