// Seeded sweeps of the complex arithmetic and elementary functions against mpmath
// (tests/numbers/oracles/complex_functions.py). BCD_ORACLE_CASES scales the number of points,
// BCD_ORACLE_SEED replays a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bcd_test_util.h"
#include "numbers/complex.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Put;

// The fallback for SweepSeed. The seed actually used is printed when the oracle rejects a case, so
// a failing run can be repeated.
constexpr uint64_t kSeed = 0xc0a91e82026ull;

// Draws operands from a single engine, so a seed fixes the whole run only while the sequence of
// draws stays the same. An added or removed Uniform call changes the points after it.
class Inputs {
 public:
  explicit Inputs(uint64_t seed) : rng_(seed) {}

  // Both ends are included, so Uniform(0, 9) gives one chance in ten for each value.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // A 12-digit user value with |x| of 10^lo ... 10^hi, or one of a few short values.
  BcdReal Part(int lo, int hi) {
    // One part in ten is zero, one in ten has one or two digits, and the rest have 12.
    const int pick = Uniform(0, 9);
    if (pick == 0) return kBcdZero;
    const int digits = pick == 1 ? Uniform(1, 2) : 12;
    // The leading digit is drawn from 1 to 9, which keeps the mantissa normalized.
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    // Fourteen shifts move the leading digit to bits 56 to 59 and leave the top nibble zero.
    // Positions past the digit count are filled with 0: the two digits 4 and 7 give
    // 0x0470000000000000.
    for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? Uniform(0, 9) : 0);
    return MakeBcdReal(Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, Uniform(lo, hi), m, 0x10);
  }

  BcdComplex Point(int lo, int hi) {
    BcdComplex z{Part(lo, hi), Part(lo, hi)};
    // Points on the axes, where the branch cuts lie, and next to the unit circle.
    const int pick = Uniform(0, 9);
    // This puts the point on the real axis, and the next line does the same for the imaginary
    // axis. The other part may itself be zero, so the origin occurs too and Skip has to deal with
    // it.
    if (pick == 0) z.im = kBcdZero;
    if (pick == 1) z.re = kBcdZero;
    // Replaces re by sqrt(1 - im^2): im = 0.6 gives 1 - 0.36 = 0.64 and re = 0.8. With |im| above
    // 1 the difference is negative and the point stays as drawn.
    if (pick == 2) {
      BcdReal t = z.im;
      BcdMul(&t, &t, &t);
      BcdSub(&kBcdOne, &t, &t);
      if (t.kind > 0) {
        BcdSqrt(&t, &z.re);
        // The root carries more digits than a user value, so it is cut back to 12. The modulus is
        // then 1 only to within that rounding, which is what places the point beside the circle.
        BcdRound12(1, &z.re, 0);
      }
    }
    return z;
  }

 private:
  std::mt19937_64 rng_;
};

// One row of the sweep. The common signature lets unary functions ignore the second operand and
// functions without an angle mode ignore the last argument. Skip selects by name, so a renamed row
// must be renamed there as well.
struct Function {
  const char* name;
  int lo, hi;    // exponent range of the operands' parts
  bool binary;
  bool angles;   // run in the degree and gradian modes too
  std::function<int(const BcdComplex*, const BcdComplex*, BcdComplex*, int)> fn;
};

// Lets abs and arg, which yield a single real, fill the same two output columns as the other
// functions.
BcdComplex RealOut(const BcdReal& r) { return BcdComplex{r, kBcdZero}; }

// The sweep picks rows by index, so inserting or reordering rows changes which operands a given
// seed hands to which function.
const std::vector<Function>& Functions() {
  static const std::vector<Function> kFunctions = {
      {"add", -20, 20, true, false, [](auto z, auto w, auto o, int) { return BcdComplexAdd(z, w, o); }},
      {"sub", -20, 20, true, false, [](auto z, auto w, auto o, int) { return ComplexSub(z, w, o); }},
      {"mul", -200, 200, true, false, [](auto z, auto w, auto o, int) { return ComplexMul(z, w, o); }},
      {"div", -200, 200, true, false, [](auto z, auto w, auto o, int) { return ComplexDiv(z, w, o); }},
      {"recip", -200, 200, false, false, [](auto z, auto, auto o, int) { return ComplexReciprocal(z, o); }},
      {"abs", -200, 200, false, false, [](auto z, auto, auto o, int) {
         BcdReal r;
         // The call must finish before r is copied into the output, so its status is held in s
         // until then.
         const int s = ComplexAbs(z, &r);
         *o = RealOut(r);
         return s;
       }},
      {"arg", -200, 200, false, true, [](auto z, auto, auto o, int m) {
         BcdReal r;
         const int s = ComplexArg(z, &r, m);
         *o = RealOut(r);
         return s;
       }},
      {"exp", -3, 2, false, true, [](auto z, auto, auto o, int m) { return ComplexExp(z, o, m); }},
      {"ln", -100, 100, false, true, [](auto z, auto, auto o, int m) { return ComplexLn(z, o, m); }},
      {"log10", -100, 100, false, false, [](auto z, auto, auto o, int) { return ComplexLog10(z, o, 0); }},
      {"alog", -3, 1, false, false, [](auto z, auto, auto o, int) { return ComplexAlog(z, o, 0); }},
      {"pow", -2, 1, true, false, [](auto z, auto w, auto o, int) { return ComplexPow(z, w, o, 0); }},
      {"sqrt", -200, 200, false, false, [](auto z, auto, auto o, int) { return ComplexSqrt(z, o); }},
      {"sin", -3, 2, false, true, [](auto z, auto, auto o, int m) { return ComplexSin(z, o, m); }},
      {"cos", -3, 2, false, true, [](auto z, auto, auto o, int m) { return ComplexCos(z, o, m); }},
      {"tan", -3, 1, false, false, [](auto z, auto, auto o, int) { return ComplexTanCot(z, o, 0, 1); }},
      {"cot", -3, 1, false, false, [](auto z, auto, auto o, int) { return ComplexTanCot(z, o, 0, 0); }},
      {"sinh", -3, 2, false, false, [](auto z, auto, auto o, int) { return ComplexSinh(z, o, 0); }},
      {"cosh", -3, 2, false, false, [](auto z, auto, auto o, int) { return ComplexCosh(z, o, 0); }},
      {"tanh", -3, 1, false, false, [](auto z, auto, auto o, int) { return ComplexTanh(z, o, 0); }},
      {"asin", -8, 8, false, true, [](auto z, auto, auto o, int m) { return ComplexAsinAcos(z, nullptr, o, m); }},
      {"acos", -8, 8, false, true, [](auto z, auto, auto o, int m) { return ComplexAsinAcos(z, o, nullptr, m); }},
      {"atan", -8, 8, false, true, [](auto z, auto, auto o, int m) { return ComplexAtan(z, o, m); }},
      {"acot", -8, 8, false, false, [](auto z, auto, auto o, int) { return ComplexAcot(z, o, 0); }},
      {"atanh", -8, 8, false, false, [](auto z, auto, auto o, int) { return ComplexAtanh(z, o, 0); }},
      {"acosh", -8, 8, false, false, [](auto z, auto, auto o, int) { return ComplexAcosh(z, o, 0); }},
      {"asinh", -8, 8, false, false, [](auto z, auto, auto o, int) {
         *o = *z;
         // ComplexAsinh works in place on its one operand, hence the copy of z into o first.
         return ComplexAsinh(o, 0);
       }},
  };
  return kFunctions;
}

// Points where the function has a pole or no value are left to the table tests.
bool Skip(const std::string& name, const BcdComplex& z, const BcdComplex& w) {
  const bool zZero = BcdComplexIsZero(&z);
  if ((name == "div" && BcdComplexIsZero(&w)) || (name == "pow" && zZero)) return true;
  if (zZero && (name == "recip" || name == "arg" || name == "ln" || name == "log10" || name == "cot")) return true;
  // Only exponent and mantissa are compared, not the sign, so this matches both i and -i. Both are
  // poles of atan, and acot meets the same poles through 1/z.
  const bool unitImaginary = BcdIsZero(&z.re) && z.im.exponent == 0 && z.im.mantissa == BCD_ONE_MANTISSA;
  // Matches 1 and -1, the two poles of atanh.
  const bool unitReal = BcdIsZero(&z.im) && z.re.exponent == 0 && z.re.mantissa == BCD_ONE_MANTISSA;
  if (unitImaginary && (name == "atan" || name == "acot")) return true;
  if (unitReal && name == "atanh") return true;
  return false;
}

TEST(ComplexOracle, FunctionsMatchMpmath) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed);
  const long points = bcdtest::SweepCount(4000);
  Inputs gen(seed);
  const std::string file = testsupport::TempCaseFile("complex-functions");
  const std::vector<Function>& fns = Functions();
  {
    // The stream lives in its own block so that it is flushed and closed before the oracle opens
    // the file.
    std::ofstream os(file);
    for (long i = 0; i < points; ++i) {
      // Every point through three of the functions, each function in turn.
      for (int k = 0; k < 3; ++k) {
        // Walks the table cyclically: i = 0 takes rows 0 to 2, and with 27 rows i = 9 is back at
        // row 0. 4000 points make 12000 turns, about 444 for each function before Skip.
        const Function& f = fns[static_cast<size_t>((3 * i + k) % static_cast<long>(fns.size()))];
        // The operands are drawn inside the inner loop because each function has its own exponent
        // range.
        const BcdComplex z = gen.Point(f.lo, f.hi);
        const BcdComplex w = f.binary ? gen.Point(f.lo, f.hi) : BcdComplex{kBcdZero, kBcdZero};
        // Skipping comes after both operands are drawn, and a skipped case leaves no line in the
        // file.
        if (Skip(f.name, z, w)) continue;
        const int mode = f.angles ? gen.Uniform(0, 2) : 0;
        BcdComplex out;
        int status = f.fn(&z, &w, &out, mode);
        // Any nonzero status counts as inexact for the rounding. The function reports one status
        // for the pair, so both parts are rounded with the same flag.
        const int sticky = status == 0 ? 0 : 1;
        BcdRound12(sticky, &out.re, 0);
        BcdRound12(sticky, &out.im, 0);
        os << f.name << ' ' << mode;
        Put(os, z.re);
        Put(os, z.im);
        Put(os, w.re);
        Put(os, w.im);
        Put(os, out.re);
        Put(os, out.im);
        // The status is written as returned, not reduced to the 0 or 1 used for rounding.
        os << ' ' << status << '\n';
      }
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/complex_functions.py", file);
  // An EXPECT rather than an ASSERT, so the lines below still run after a failure: the case file
  // is kept for study and the oracle's report is printed.
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (BCD_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

}  // namespace
