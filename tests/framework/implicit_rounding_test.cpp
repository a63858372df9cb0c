// Directed rounding of interval arithmetic and of plain ranges against exact fractions: every
// lower end the exact result rounded down, every upper end rounded up, no NaN, and the caller's
// rounding mode as it was after every call.
#include <gtest/gtest.h>

#include <cfloat>
#include <cfenv>
#include <fstream>
#include <vector>

#include "apps/framework/implicit/range.h"
#include "implicit_test_support.h"
#include "tests/support/oracle.h"

namespace {

using implicittest::Hex;
using implicittest::Iv;
using implicittest::OperandSource;
using implicittest::OwnedStack;

enum Op { ADD, SUB, MUL, DIV, SQR, SQRT, RANGE_ADD, RANGE_SUB, RANGE_MUL, RANGE_DIV, OP_COUNT };
const char* const kNames[] = {"add", "sub", "mul", "div", "sqr", "sqrt", "add", "sub", "mul", "div"};

TEST(IntervalRounding, EveryBoundIsTheExactResultRoundedOutward) {
  const std::string file = testsupport::TempCaseFile("interval-rounding");
  OperandSource source(20261217);
  int modeChanges = 0, nans = 0, lines = 0;
  {
    std::ofstream out(file);
    for (int i = 0; i < 100000; ++i) {
      const Op op = Op(i % OP_COUNT);
      Interval a = source.Operand();
      const Interval b = op == DIV || op == RANGE_DIV ? source.NonZero() : source.Operand();
      if (op == SQRT && a.hi < 0) a = Iv(-a.hi, -a.lo);
      const int mode = source.Mode();
      std::fesetround(mode);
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
      if (std::fegetround() != mode) ++modeChanges;
      if (std::isnan(lo) || std::isnan(hi)) ++nans;
      std::fesetround(FE_TONEAREST);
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
  EXPECT_EQ(r.output, "ok " + std::to_string(lines) + "\n");
}

// Points, integers and midpoints with radius, each made under a seeded rounding mode: integers
// around 2^53 (where doubles start skipping integers) and 2^63 (the ends of int64_t) and of every
// bit length, a point of every kind of double, and midpoints of finite ranges of every width.
TEST(IntervalRounding, PointsIntegersAndMidpointsAreExact) {
  const std::string file = testsupport::TempCaseFile("range-points");
  OperandSource source(20261218);
  std::mt19937_64& random = source.Random();
  std::vector<int64_t> integers = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1, INT64_MAX - 1, INT64_MAX - 512,
                                   INT64_MAX - 513, INT64_MIN + 1024, INT64_MIN + 1025};
  for (int64_t k = -3; k <= 3; ++k)
    for (int64_t base : {int64_t(1) << 53, int64_t(1) << 54, int64_t(1) << 62})
      integers.insert(integers.end(), {base + k, -(base + k)});
  for (int bits = 1; bits <= 63; ++bits)
    for (int i = 0; i < 40; ++i) {
      const int64_t n = int64_t((random() >> (64 - bits)) | (uint64_t(1) << (bits - 1)));
      integers.push_back(random() % 2 ? n : -n);
    }
  int modeChanges = 0, lines = 0;
  {
    std::ofstream out(file);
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
      if (a > b) std::swap(a, b);
      ranges.push_back({a, b});
    }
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

// The early ways out leave the mode as they found it too.
TEST(IntervalRounding, EarlyExitsRestoreTheMode) {
  const Interval empty = Iv(0, 0), negative = Iv(-4, -1), whole = Iv(-HUGE_VAL, HUGE_VAL);
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    OwnedStack s;
    IaDivide(Iv(2, 3), empty, &s.stack, 0);
    IaSqrt(negative, &s.stack);
    IaLn(Iv(-2, 0), &s.stack);
    IaSin(whole, &s.stack);
    IaMod(Iv(1, 2), empty, &s.stack, 0);
    IaPower(empty, Iv(-1, -1), &s.stack, IaPowerKind::General);
    IaLogBase(Iv(-1, 0), Iv(1, 2), &s.stack);
    RangeAdd(Range{1, HUGE_VAL}, Range{-HUGE_VAL, 5});
    RangeDivide(Range{1, 2}, Range{-1, 1});
    EXPECT_EQ(std::fegetround(), mode);
    std::fesetround(FE_TONEAREST);
  }
}

}  // namespace
