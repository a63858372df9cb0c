// Enclosures of the elementary functions, the powers, roots, step functions, MOD and GCD: the exact
// image of a dense set of points of each operand (mpmath) lies in the union of the result records;
// the pieces of a split carry the side tags of their slot.
#include <gtest/gtest.h>

#include <cfenv>
#include <fstream>
#include <functional>
#include <sstream>

#include "apps/framework/implicit/iarounding.h"
#include "implicit_test_support.h"
#include "tests/support/oracle.h"

namespace {

using implicittest::Hex;
using implicittest::Iv;
using implicittest::OwnedStack;

// Draws random operands, runs each operation on them and judges the results in two ways. The side
// tags are checked at once, while operands, sample points and result records are kept as one text
// line per call. After the last call the lines go to a file, and an external script compares them
// with the exact images. The operations run with rounding set upward, and the test ends by
// checking that this mode is still in force.
constexpr uint16_t SLOT = 5;
// The tags are eight bits wide, so the slot must stay below 8; slot 5 has bit 32.
constexpr uint8_t SLOT_BIT = 1u << SLOT;

// Owns the random generator and the collected lines. All draws come from one sequence, so a call
// added in the middle changes the operands of those after it.
class Cases {
 public:
  // A fixed seed repeats the operands only with the same compiler and library: C++ leaves open the
  // order in which arguments are evaluated and how the distributions compute their values.
  explicit Cases(uint64_t seed) : random_(seed) {}
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }
  // Both ends are drawn separately and then ordered, so the interval may be up to twice the width
  // long and need not contain the centre. A width of 0 gives a single point.
  Interval Around(double centre, double width) {
    const double a = centre + Uniform(-width, width), b = centre + Uniform(-width, width);
    return Iv(std::min(a, b), std::max(a, b));
  }
  // The upper end may pass hi by up to maxWidth, since hi limits the lower end only.
  Interval IntegerInterval(int lo, int hi, int maxWidth) {
    const int a = Int(lo, hi);
    return Iv(a, a + Int(0, maxWidth));
  }

  // Ends and evenly spread inner points (finite ones only).
  static std::vector<double> Points(const Interval& x, int inner) {
    std::vector<double> p;
    if (std::isfinite(x.lo)) p.push_back(x.lo);
    if (std::isfinite(x.hi)) p.push_back(x.hi);
    // For [0,4] with three inner points this adds 1, 2 and 3 after the ends. A point interval
    // repeats its one value, and an interval with an infinite end gets no inner points.
    if (std::isfinite(x.lo) && std::isfinite(x.hi))
      for (int i = 1; i <= inner; ++i) p.push_back(x.lo + (x.hi - x.lo) * i / (inner + 1));
    return p;
  }

  // Writes one line of four parts parted by bars: the head, the bounds of the operands, the sample
  // points and the result records. The script reads this layout, so both must change together.
  void Record(const std::string& head, const std::vector<Interval>& operands, const std::vector<std::vector<double>>& points,
              const IntervalStack& out) {
    std::ostringstream line;
    line << head << " |";
    for (const Interval& x : operands) line << ' ' << Hex(x.lo) << ' ' << Hex(x.hi);
    line << " |";
    for (const auto& p : points) {
      for (double v : p) line << ' ' << Hex(v);
      // The semicolon closes a point, so that points of one and of two coordinates share one
      // format.
      line << " ;";
    }
    line << " |";
    for (uint16_t i = 0; i < out.count; ++i) {
      const Interval& r = out.records[i];
      line << ' ' << Hex(r.lo) << ' ' << Hex(r.hi) << ' ' << int(r.branchValues) << ' ' << int(r.branchMask) << " ;";
      // Only counted here; the test checks the total once, after all calls.
      if (std::isnan(r.lo) || std::isnan(r.hi)) ++nans;
    }
    lines_.push_back(line.str());
  }

  // Runs the operation on a fresh stack, then samples the operand at up to nine points, the two
  // ends and seven between.
  void Unary(const std::string& name, const Interval& x, const std::function<void(const Interval&, IntervalStack*)>& f) {
    OwnedStack s;
    f(x, &s.stack);
    std::vector<std::vector<double>> pts;
    for (double v : Points(x, 7)) pts.push_back({v});
    Record(name, {x}, pts, s.stack);
    CheckSides(name, s.stack);
  }

  void Binary(const std::string& name, const Interval& a, const Interval& b,
              const std::function<void(const Interval&, const Interval&, IntervalStack*)>& f) {
    OwnedStack s;
    f(a, b, &s.stack);
    std::vector<std::vector<double>> pts;
    // Every point of a meets every point of b, up to 5 times 5 pairs.
    for (double u : Points(a, 3))
      for (double v : Points(b, 3)) pts.push_back({u, v});
    Record(name, {a, b}, pts, s.stack);
    CheckSides(name, s.stack);
  }

  // A record either stays off the slot or takes a side of it; a split is partial and has both.
  void CheckSides(const std::string& name, const IntervalStack& out) {
    int side0 = 0, side1 = 0;
    for (uint16_t i = 0; i < out.count; ++i) {
      const Interval& r = out.records[i];
      // No operation may tag a slot other than the one it was given.
      EXPECT_EQ(r.branchMask & ~SLOT_BIT, 0) << name;
      // A side without its mask bit would have no meaning, so values must be a subset of the mask.
      EXPECT_EQ(r.branchValues & ~r.branchMask, 0) << name;
      if (r.branchMask & SLOT_BIT) {
        (r.branchValues & SLOT_BIT ? side1 : side0)++;
        EXPECT_TRUE(r.flags & IV_PARTIAL) << name;
      }
    }
    // MOD by a divisor around 0 answers the divisor on side 0 alone.
    if ((side0 || side1) && name != "mod") {
      // A split that shows one side only would have lost the results of the other.
      EXPECT_GE(side0, 1) << name;
      EXPECT_GE(side1, 1) << name;
    }
  }

  // The stream is closed when this function returns, so the caller can pass the file on at once;
  // the caller also has to remove it.
  std::string Write() {
    const std::string file = testsupport::TempCaseFile("interval-enclosure");
    std::ofstream out(file);
    for (const std::string& l : lines_) out << l << '\n';
    return file;
  }
  size_t Count() const { return lines_.size(); }
  int nans = 0;

 private:
  std::mt19937_64 random_;
  std::vector<std::string> lines_;
};

TEST(IntervalEnclosure, EveryPointsImageLiesInTheRecords) {
  Cases c(20261218);
  const int n = 60;
  std::fesetround(FE_UPWARD);  // the caller's mode must not matter
  for (int i = 0; i < n; ++i) {
    // The operand stays within 705 of zero, where the exponential neither overflows nor drops
    // below the normal doubles.
    c.Unary("exp", c.Around(c.Uniform(-700, 700), c.Uniform(0, 5)), IaExp);
    c.Unary("ln", c.Around(c.Uniform(-2, 1e6), c.Uniform(0, 1e3)), IaLn);
    c.Unary("ln", c.Around(c.Uniform(0, 2), c.Uniform(0, 1)), IaLn);
    // The centre runs over the powers of two from 2^-1000 to 2^1000. For small ones the width
    // outweighs the centre, and the interval may reach below zero.
    c.Unary("log10", c.Around(std::ldexp(1.0, c.Int(-1000, 1000)), c.Uniform(0, 1)), IaLog10);
    c.Unary("log10", c.Around(c.Uniform(-1, 3), c.Uniform(0, 2)), IaLog10);
    c.Unary("atan", c.Around(c.Uniform(-1e3, 1e3), c.Uniform(0, 30)), IaAtan);
    for (double scale : {1.0, 10.0, 1e6, 1e15, 1e300}) {
      const double centre = c.Uniform(-scale, scale);
      // One draw in four is a single point. From 1e6 on the width is relative, 2^-50 of the centre
      // or a few neighbouring doubles: under 1 near 1e15, but many periods near 1e300.
      const double width = c.Int(0, 3) == 0 ? 0 : scale < 1e6 ? c.Uniform(0, 4) : std::ldexp(std::fabs(centre), -50);
      c.Unary("sin", c.Around(centre, width), IaSin);
      c.Unary("cos", c.Around(centre, width), IaCos);
    }
    c.Unary("floor", c.Around(c.Uniform(-10, 10), c.Uniform(0, 2)), [](const Interval& x, IntervalStack* s) { IaFloor(x, s, SLOT); });
    c.Unary("ceil", c.Around(c.Uniform(-10, 10), c.Uniform(0, 2)), [](const Interval& x, IntervalStack* s) { IaCeiling(x, s, SLOT); });
    c.Unary("ip", c.Around(c.Uniform(-3, 3), c.Uniform(0, 2)), [](const Interval& x, IntervalStack* s) { IaIntegerPart(x, s, SLOT); });
    c.Unary("sign", c.Around(c.Uniform(-1, 1), c.Uniform(0, 1.5)), [](const Interval& x, IntervalStack* s) { IaSign(x, s, SLOT); });
    // The lower end is exactly 0, an edge that the random interval of the line above would hardly
    // hit.
    c.Unary("sign", Iv(0, c.Uniform(0, 2)), [](const Interval& x, IntervalStack* s) { IaSign(x, s, SLOT); });
    c.Binary("min", c.Around(c.Uniform(-5, 5), 3), c.Around(c.Uniform(-5, 5), 3), IaMin);
    c.Binary("max", c.Around(c.Uniform(-5, 5), 3), c.Around(c.Uniform(-5, 5), 3), IaMax);
    const auto mod = [](const Interval& a, const Interval& b, IntervalStack* s) { IaMod(a, b, s, SLOT); };
    // The divisor may contain 0 here; on the next line it stays near 2 to 3, with a narrow
    // dividend.
    c.Binary("mod", c.Around(c.Uniform(-50, 50), c.Uniform(0, 10)), c.Around(c.Uniform(-8, 8), c.Uniform(0, 1)), mod);
    c.Binary("mod", c.Around(c.Uniform(-5, 5), c.Uniform(0, 0.3)), c.Around(c.Uniform(2, 3), 0.01), mod);
    const auto gcd = [](const Interval& a, const Interval& b, IntervalStack* s) { IaGcd(a, b, s, SLOT); };
    c.Binary("gcd", c.IntegerInterval(1, 60, 1), c.IntegerInterval(1, 60, 1), gcd);         // narrow
    c.Binary("gcd", c.IntegerInterval(-60, 60, 1), c.IntegerInterval(-60, 60, 1), gcd);
    c.Binary("gcd", c.IntegerInterval(1, 200, 40), c.IntegerInterval(1, 200, 40), gcd);      // wide
    c.Binary("gcd", c.IntegerInterval(0, 0, 5), c.IntegerInterval(0, 30, 3), gcd);           // zero
    c.Binary("gcd", c.Around(c.Uniform(-3, 30), 3), c.Around(c.Uniform(0, 1e6), 1e5), gcd);
    c.Binary("logb", c.Around(c.Uniform(0, 10), c.Uniform(0, 2)), c.Around(c.Uniform(-1, 100), c.Uniform(0, 10)), IaLogBase);
    const auto general = [](const Interval& a, const Interval& b, IntervalStack* s) {
      IaPower(a, b, s, IaPowerKind::General);
    };
    c.Binary("pow", c.Around(c.Uniform(-3, 3), c.Uniform(0, 2)), c.Around(c.Uniform(-4, 4), c.Uniform(0, 2)), general);
    const double x1 = c.Uniform(-3, 3);
    const double e1 = c.Int(-63, 63);
    c.Binary("pow", Iv(x1, x1), Iv(e1, e1), general);      // repeated squaring
    // The range passes both ends of the doubles: 2^1024 overflows, and 2^-1075 is below the
    // smallest positive one.
    const double e2 = c.Int(-1100, 1100);
    c.Binary("pow", Iv(2, 2), Iv(e2, e2), general);        // exact powers of two
    c.Binary("pow", Iv(-2, -2), Iv(e1, e1), general);
    c.Binary("nthroot", i % 2 ? Iv(2, 2) : Iv(3, 3), c.Around(c.Uniform(-10, 10), c.Uniform(0, 5)), IaNthRoot);
    const double idx = c.Int(-5, 5);
    // An index of 0 is left out, so the number of lines differs from run to run of the loop and
    // has to be counted.
    if (idx != 0) c.Binary("nthroot", Iv(idx, idx), c.Around(c.Uniform(-10, 10), c.Uniform(0, 5)), IaNthRoot);
    c.Binary("nthroot", c.Around(c.Uniform(1, 4), 0.5), c.Around(c.Uniform(0, 10), c.Uniform(0, 5)), IaNthRoot);
  }
  // The three specialised powers with their sign variants: p/q as the compiler gives it.
  struct Kind {
    const char* name;
    IaPowerKind kind;
    int p, q;
  };
  const Kind kinds[] = {{"oddodd", IaPowerKind::OddOverOdd, 1, 3},   {"oddodd", IaPowerKind::OddOverOdd, 3, 1},
                        {"oddodd", IaPowerKind::OddOverOdd, -5, 3},  {"evenodd", IaPowerKind::EvenOverOdd, 2, 1},
                        {"evenodd", IaPowerKind::EvenOverOdd, 2, 3}, {"evenodd", IaPowerKind::EvenOverOdd, -4, 5},
                        {"evenodd", IaPowerKind::EvenOverOdd, 0, 1}, {"oddeven", IaPowerKind::OddOverEven, 1, 2},
                        {"oddeven", IaPowerKind::OddOverEven, -3, 4}, {"oddodd", IaPowerKind::OddOverOdd, 101, 1}};
  for (int i = 0; i < n; ++i)
    for (const Kind& k : kinds) {
      // A quotient such as 1/3 is no double, so the exponent becomes the two doubles around it;
      // 3/1 gives a single point.
      double lo = DivDown(k.p, k.q), hi = DivUp(k.p, k.q);
      std::fesetround(FE_UPWARD);  // the bare divisions leave their own mode
      const Interval e = Iv(lo, hi);
      // In turn the base lies around 0, mostly below 0, and from exactly 0 upward, because the
      // sign of the base matters to each kind of power.
      const Interval x = i % 3 == 0 ? c.Around(0, c.Uniform(0, 3)) : i % 3 == 1 ? c.Around(c.Uniform(-5, 0), 1) : Iv(0, c.Uniform(0, 4));
      // The head carries p and q, since the bounds of the exponent alone do not tell the script
      // the exact fraction.
      c.Binary(std::string(k.name) + " " + std::to_string(k.p) + " " + std::to_string(k.q), x, e,
               [&](const Interval& a, const Interval& b, IntervalStack* s) { IaPower(a, b, s, k.kind); });
    }
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The mode belongs to the thread and would otherwise carry over into the tests that run later.
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(c.nans, 0);
  const std::string file = c.Write();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/interval_enclosure.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The number is that of the recorded calls, so a script that stopped early or skipped a line
  // fails here.
  EXPECT_EQ(r.output, "ok " + std::to_string(c.Count()) + " points\n");
}

}  // namespace
