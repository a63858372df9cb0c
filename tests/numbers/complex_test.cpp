// Complex arithmetic and functions: exact results, branch cuts, the angle modes, poles and the
// zero and undefined cases. Parts are compared after the caller's rounding to 12 digits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bcd_test_util.h"
#include "numbers/complex.h"
#include "numbers/trigcalc.h"

namespace {

using bcdtest::Num;

// Builds an operand from two number texts, which keeps the tables readable and free of binary
// floating-point error.
BcdComplex C(const char* re, const char* im) { return BcdComplex{Num(re), Num(im)}; }

// A part after BcdRound12 against a number text, "inf", "-inf" or "undef" (kinds only).
void ExpectPart(BcdReal got, const std::string& want, const std::string& what) {
  // The argument is passed by value, so the rounding touches a copy and the caller can go on using
  // its unrounded result.
  BcdRound12(1, &got, 0);
  const BcdReal w = Num(want);
  // Infinite and undefined values are judged by kind alone. Finite ones must match word for word
  // after rounding, with no tolerance, so a wrong 12th digit fails.
  if (BcdIsInfinite(&w) || BcdIsUndefined(&w)) {
    EXPECT_EQ(got.kind, w.kind) << what << ": got " << got;
  } else {
    EXPECT_TRUE(bcdtest::SameWords(got, w)) << what << ": got " << got << ", want " << w;
  }
}

// Labels the two parts separately, so a failure message shows which one is off.
void ExpectComplex(const BcdComplex& got, const char* re, const char* im, const std::string& what) {
  ExpectPart(got.re, re, what + " re");
  ExpectPart(got.im, im, what + " im");
}

using Unary = std::function<int(const BcdComplex*, BcdComplex*, int)>;

// One table row: the operand (zre, zim) and the expected result (re, im) as number texts, with the
// angle mode and the expected status. The name serves only the failure message.
struct Case {
  const char* name;
  Unary fn;
  int mode;
  const char* zre;
  const char* zim;
  const char* re;
  const char* im;
  int status;  // -1: not checked (an inexact result, status 0 or 1)
};

// ComplexAsinAcos has one output for the arc cosine and, after it, one for the arc sine. A null
// pointer marks the one that is not wanted, so swapping the two arguments would silently test the
// other function.
Unary Asin() { return [](const BcdComplex* z, BcdComplex* o, int m) { return ComplexAsinAcos(z, nullptr, o, m); }; }
Unary Acos() { return [](const BcdComplex* z, BcdComplex* o, int m) { return ComplexAsinAcos(z, o, nullptr, m); }; }
// The last argument selects the function: 1 for the tangent, 0 for the cotangent.
Unary Tan() { return [](const BcdComplex* z, BcdComplex* o, int m) { return ComplexTanCot(z, o, m, 1); }; }
Unary Cot() { return [](const BcdComplex* z, BcdComplex* o, int m) { return ComplexTanCot(z, o, m, 0); }; }
// ComplexAsinh overwrites its operand, so z is copied to the output and transformed there. The
// table's const operand stays as it was for the message and later use.
Unary Asinh() {
  return [](const BcdComplex* z, BcdComplex* o, int m) {
    *o = *z;
    return ComplexAsinh(o, m);
  };
}
Unary Arg() {
  return [](const BcdComplex* z, BcdComplex* o, int m) {
    const int s = ComplexArg(z, &o->re, m);
    // ComplexArg fills only the real part. The imaginary part is set here because the table
    // compares both, and out starts uninitialized.
    o->im = kBcdZero;
    return s;
  };
}

// Runs each row once through the common Unary signature. For the inverse functions the angle mode
// scales only the real part: ASIN(2) in degrees is 90 with the same imaginary part,
// -1.31695789692, as in radians.
TEST(Complex, FunctionTable) {
  // Two rows worth tracing: the argument of -1 - 0.5i is -153.434948823 degrees, or 153 degrees 26
  // minutes 5.81576 seconds, written -153.260581576. TAN of 1.57079632679 is finite because that
  // 12-digit number lies about 4.9E-12 below π/2, which gives about 2.04E11.
  const Case kCases[] = {
      // The argument: the half turn of each mode, and the degree-minute-second value formed once
      // from decimal degrees.
      {"ARG", Arg(), ANGLE_RADIANS, "-1", "0", "3.14159265359", "0", 0},
      {"ARG", Arg(), ANGLE_DEGREES, "-1", "0", "180", "0", 0},
      {"ARG", Arg(), ANGLE_GRADIANS, "-1", "0", "200", "0", 0},
      {"ARG", Arg(), ANGLE_DMS, "-1", "0", "180", "0", 0},
      {"ARG", Arg(), ANGLE_RADIANS, "0", "-2", "-1.57079632679", "0", 1},
      {"ARG", Arg(), ANGLE_DEGREES, "1", "1", "45", "0", 0},
      {"ARG", Arg(), ANGLE_DEGREES, "-1", "1", "135", "0", 0},
      {"ARG", Arg(), ANGLE_GRADIANS, "-1", "-1", "-150", "0", 0},
      {"ARG", Arg(), ANGLE_DEGREES, "1", "0.5", "26.5650511771", "0", 1},
      {"ARG", Arg(), ANGLE_DMS, "-1", "-0.5", "-153.260581576", "0", 1},
      {"ARG", Arg(), ANGLE_RADIANS, "0", "0", "0", "0", 5},
      {"ARG", Arg(), ANGLE_RADIANS, "undef", "1", "undef", "0", 0},
      // Logarithms.
      {"LN", ComplexLn, ANGLE_RADIANS, "-1", "0", "0", "3.14159265359", 0},
      {"LN", ComplexLn, ANGLE_DEGREES, "-1", "0", "0", "180", 0},
      {"LN", ComplexLn, ANGLE_RADIANS, "0.6", "0.8", "0", "0.927295218002", 0},
      {"LN", ComplexLn, ANGLE_RADIANS, "0", "0", "-inf", "0", 9},
      {"LN", ComplexLn, ANGLE_RADIANS, "0", "-1", "0", "-1.57079632679", 0},
      {"LOG", ComplexLog10, ANGLE_RADIANS, "1", "2", "0.349485002168", "0.480828578784", 1},
      {"LOG", ComplexLog10, ANGLE_RADIANS, "0", "0", "-inf", "0", 9},
      // Exponentials: the imaginary part read in the angle mode.
      {"EXP", ComplexExp, ANGLE_RADIANS, "1", "2", "-1.13120438376", "2.471726672", -1},
      {"EXP", ComplexExp, ANGLE_DEGREES, "0", "90", "0", "1", -1},
      {"EXP", ComplexExp, ANGLE_RADIANS, "1", "0", "2.71828182846", "0", -1},
      {"ALOG", ComplexAlog, ANGLE_RADIANS, "1", "2", "-1.07013483559", "-9.94257569414", -1},
      // Square roots.
      {"SQRT", [](const BcdComplex* z, BcdComplex* o, int) { return ComplexSqrt(z, o); }, 0, "-4", "0", "0", "2", 0},
      {"SQRT", [](const BcdComplex* z, BcdComplex* o, int) { return ComplexSqrt(z, o); }, 0, "3", "4", "2", "1", 0},
      {"SQRT", [](const BcdComplex* z, BcdComplex* o, int) { return ComplexSqrt(z, o); }, 0, "-3", "-4", "1", "-2", 0},
      {"SQRT", [](const BcdComplex* z, BcdComplex* o, int) { return ComplexSqrt(z, o); }, 0, "0", "2", "1", "1", 0},
      {"SQRT", [](const BcdComplex* z, BcdComplex* o, int) { return ComplexSqrt(z, o); }, 0, "0", "0", "0", "0", 0},
      // Circular and hyperbolic functions.
      {"SIN", ComplexSin, ANGLE_RADIANS, "0", "1", "0", "1.17520119364", 1},
      {"COS", ComplexCos, ANGLE_RADIANS, "0", "1", "1.54308063482", "0", 1},
      {"COS", ComplexCos, ANGLE_RADIANS, "0", "0", "1", "0", -1},
      {"TAN", Tan(), ANGLE_RADIANS, "1.57079632679", "0", "204222536562", "0", -1},
      {"COT", Cot(), ANGLE_DEGREES, "90", "0", "0", "0", 0},  // cot is 0 at the tangent's pole
      {"COT", Cot(), ANGLE_RADIANS, "0", "0", "undef", "undef", 5},  // cot's own pole: 1 / (0 + 0i)
      {"SINH", ComplexSinh, ANGLE_RADIANS, "1", "2", "-0.489056259041", "1.40311925062", -1},
      {"COSH", ComplexCosh, ANGLE_RADIANS, "1", "2", "-0.642148124716", "1.06860742138", -1},
      {"TANH", ComplexTanh, ANGLE_RADIANS, "1", "2", "1.16673625724", "-0.243458201186", -1},
      // Inverse functions and their cuts.
      {"ASIN", Asin(), ANGLE_RADIANS, "2", "0", "1.57079632679", "-1.31695789692", 0},
      {"ASIN", Asin(), ANGLE_DEGREES, "2", "0", "90", "-1.31695789692", 0},
      {"ASIN", Asin(), ANGLE_RADIANS, "-2", "0", "-1.57079632679", "1.31695789692", 0},
      {"ASIN", Asin(), ANGLE_RADIANS, "0", "2", "0", "1.44363547518", 0},
      {"ASIN", Asin(), ANGLE_RADIANS, "0.3", "-2", "0.133602140544", "-1.45164902667", 0},
      {"ACOS", Acos(), ANGLE_RADIANS, "2", "0", "0", "1.31695789692", 0},
      {"ACOS", Acos(), ANGLE_RADIANS, "-2", "0", "3.14159265359", "-1.31695789692", 0},
      {"ACOS", Acos(), ANGLE_DEGREES, "-2", "0", "180", "-1.31695789692", 0},
      {"ACOS", Acos(), ANGLE_GRADIANS, "-2", "0", "200", "-1.31695789692", 0},
      {"ACOS", Acos(), ANGLE_DMS, "-2", "0", "180", "-1.31695789692", 0},
      {"ACOS", Acos(), ANGLE_RADIANS, "0.5", "0.5", "1.11851787964", "-0.530637530953", 0},
      {"ACOS", Acos(), ANGLE_RADIANS, "0", "0", "1.57079632679", "0", 0},
      {"ATAN", ComplexAtan, ANGLE_RADIANS, "0", "1", "0", "9.99999999999E499", 0},
      {"ATAN", ComplexAtan, ANGLE_RADIANS, "0", "-1", "0", "-9.99999999999E499", 0},
      {"ATAN", ComplexAtan, ANGLE_RADIANS, "0", "2", "1.57079632679", "0.549306144334", -1},
      {"ATAN", ComplexAtan, ANGLE_RADIANS, "0", "-2", "-1.57079632679", "-0.549306144334", -1},
      {"ATAN", ComplexAtan, ANGLE_RADIANS, "0.5", "0.5", "0.553574358897", "0.402359478109", -1},
      {"ATAN", ComplexAtan, ANGLE_DEGREES, "0", "2", "90", "0.549306144334", -1},
      {"ACOT", ComplexAcot, ANGLE_RADIANS, "0", "0", "1.57079632679", "0", 0},
      {"ACOT", ComplexAcot, ANGLE_DEGREES, "0", "0", "90", "0", 0},
      {"ACOT", ComplexAcot, ANGLE_GRADIANS, "0", "0", "100", "0", 0},
      {"ACOT", ComplexAcot, ANGLE_DMS, "0", "0", "90", "0", 0},
      {"ACOT", ComplexAcot, ANGLE_RADIANS, "0", "0.5", "-1.57079632679", "-0.549306144334", -1},
      {"ATANH", ComplexAtanh, ANGLE_RADIANS, "2", "0", "0.549306144334", "-1.57079632679", -1},
      {"ACOSH", ComplexAcosh, ANGLE_RADIANS, "-2", "0", "1.31695789692", "3.14159265359", 0},
      {"ACOSH", ComplexAcosh, ANGLE_RADIANS, "2", "0", "1.31695789692", "0", 0},
      {"ASINH", Asinh(), ANGLE_RADIANS, "0", "2", "1.31695789692", "1.57079632679", 0},
      {"ASINH", Asinh(), ANGLE_RADIANS, "2", "0", "1.44363547518", "0", 0},
  };
  for (const Case& c : kCases) {
    const BcdComplex z = C(c.zre, c.zim);
    BcdComplex out;
    const int status = c.fn(&z, &out, c.mode);
    // The failure message repeats operand and mode, since many rows share a name.
    const std::string what = std::string(c.name) + "(" + c.zre + ", " + c.zim + ") mode " + std::to_string(c.mode);
    // Status 0 or 1 is pinned down only where the row states it. A row with -1 still fails on an
    // error code such as 5 or 9, because the status must not exceed 1.
    if (c.status >= 0) {
      EXPECT_EQ(status, c.status) << what;
    } else {
      EXPECT_LE(status, 1) << what;
    }
    // The value is compared whatever the status, so rows with an error code also fix what is left
    // in the output, such as -inf for LN(0).
    ExpectComplex(out, c.re, c.im, what);
  }
}

// Operands are chosen so that the results are short and exact, which is why most statuses must be
// 0 and not merely at most 1.
TEST(Complex, Arithmetic) {
  const BcdComplex a = C("1", "2"), b = C("3", "-1"), zero = C("0", "0");
  BcdComplex out;
  // 3 - i + 6i - 2i^2 = 5 + 5i, so both the sign of i^2 and the cross terms are checked.
  EXPECT_EQ(ComplexMul(&a, &b, &out), 0);
  ExpectComplex(out, "5", "5", "(1+2i)(3-i)");
  // Multiplying by the conjugate gives (1 + 2i)(3 + i) / 10 = (1 + 7i) / 10.
  EXPECT_EQ(ComplexDiv(&a, &b, &out), 0);
  ExpectComplex(out, "0.1", "0.7", "(1+2i)/(3-i)");
  EXPECT_EQ(BcdComplexAdd(&a, &b, &out), 0);
  ExpectComplex(out, "4", "1", "sum");
  EXPECT_EQ(ComplexSub(&a, &b, &out), 0);
  ExpectComplex(out, "-2", "3", "difference");
  // A zero divisor: the real divisions' results part by part.
  const BcdComplex one = C("1", "0"), oneI = C("1", "1");
  // Even with a zero imaginary part in the dividend, both parts of the quotient are 0 / 0 and so
  // undefined, with status 5.
  EXPECT_EQ(ComplexDiv(&one, &zero, &out), 5);
  EXPECT_TRUE(BcdIsUndefined(&out.re) && BcdIsUndefined(&out.im));
  EXPECT_EQ(ComplexReciprocal(&zero, &out), 5);
  EXPECT_EQ(ComplexDiv(&oneI, &zero, &out), 5);  // (1 * 0 + 1 * 0) / 0 in both parts
  const BcdReal two = Num("2"), minusTwo = Num("-2");
  const BcdComplex i = C("0", "1");
  // 2 / i = -2i: the real part must come out as a plain zero.
  RealDivComplex(&two, &i, &out);
  ExpectComplex(out, "0", "-2", "2/i");
  ComplexReciprocal(&b, &out);
  ExpectComplex(out, "0.3", "0.1", "1/(3-i)");
  EXPECT_EQ(ComplexMulReal(&a, &minusTwo, &out), 0);
  ExpectComplex(out, "-2", "-4", "-2(1+2i)");
  EXPECT_EQ(ComplexDivReal(&a, &two, &out), 0);
  ExpectComplex(out, "0.5", "1", "(1+2i)/2");
  // The real addend changes only the real part; the imaginary 2 is carried over.
  EXPECT_EQ(ComplexAddReal(&a, &two, &out), 0);
  ExpectComplex(out, "3", "2", "(1+2i)+2");
  // Multiplying by i swaps the parts and negates the new real one: (1, 2) becomes (-2, 1). By -i,
  // below, the new imaginary part is negated instead, giving (2, -1).
  ComplexMulI(&a, &out);
  ExpectComplex(out, "-2", "1", "i(1+2i)");
  ComplexMulMinusI(&a, &out);
  ExpectComplex(out, "2", "-1", "-i(1+2i)");
  // ComplexNegate works in place, so it gets a copy and a stays usable for the checks below.
  out = a;
  ComplexNegate(&out);
  ExpectComplex(out, "-1", "-2", "-(1+2i)");
  out = zero;
  ComplexNegate(&out);
  EXPECT_EQ(out.re.kind, BCD_KIND_POSITIVE);  // no negative zero
  BcdReal m;
  const BcdComplex z34 = C("3", "-4");
  EXPECT_EQ(ComplexAbs(&z34, &m), 0);
  ExpectPart(m, "5", "|3-4i|");
  // The output may be an input.
  BcdComplex x = a;
  // Both operands and the output are one object. If the real part -3 were stored before the
  // imaginary part was formed, the latter would come out as -3 * 2 + 2 * -3 = -12 instead of 4.
  ComplexMul(&x, &x, &x);
  ExpectComplex(x, "-3", "4", "(1+2i)^2 in place");
  x = a;
  // Here the divisor is overwritten: (3 - i)(1 - 2i) / 5 = (1 - 7i) / 5. The squared modulus 5 has
  // to be taken before x changes.
  ComplexDiv(&b, &x, &x);
  ExpectComplex(x, "0.2", "-1.4", "(3-i)/(1+2i) in place");
}

// Covers the exact shortcuts, the principal values and a zero base. For the root-like cases the
// expected value is the one with the principal argument, so a cube root of -8 is 1 + 1.732i and
// not -2.
TEST(Complex, Powers) {
  struct PowCase {
    const char *zre, *zim, *wre, *wim, *re, *im;
    int status;  // -1: 0 or 1
  };
  // With a zero base the real part of the exponent decides: above zero the power is 0, below zero
  // it is the largest real with status 4, and at zero it is undefined with status 56, even for the
  // exponent i.
  static const PowCase kCases[] = {
      {"0", "1", "2", "0", "-1", "0", 0},  // i^2 exactly through the square
      {"-8", "0", "0.333333333333333", "0", "1", "1.73205080757", -1},
      {"0", "1", "0", "1", "0.207879576351", "0", -1},  // i^i
      {"2", "0", "0.5", "0", "1.41421356237", "0", 1},
      {"-2", "0", "3", "0", "-8", "0", -1},
      {"0", "0", "0.5", "0", "0", "0", 0},
      {"0", "0", "-2", "0", "9.99999999999E499", "0", 4},
      {"0", "0", "0", "0", "undef", "undef", 56},
      {"0", "0", "0", "1", "undef", "undef", 56},
      {"0", "0", "1", "1", "0", "0", 0},
      {"1", "1", "-1", "0", "0.5", "-0.5", 0},  // the reciprocal shortcut
  };
  for (const PowCase& c : kCases) {
    const BcdComplex z = C(c.zre, c.zim), w = C(c.wre, c.wim);
    const std::string what = std::string("(") + c.zre + ", " + c.zim + ")^(" + c.wre + ", " + c.wim + ")";
    // The same result is expected in modes 0, 1 and 2: the angle used inside the power must not
    // follow the user's angle mode.
    for (int mode = 0; mode < 3; ++mode) {
      BcdComplex out;
      const int status = ComplexPow(&z, &w, &out, mode);
      if (c.status >= 0) {
        EXPECT_EQ(status, c.status) << what << " mode " << mode;
      } else {
        EXPECT_LE(status, 1) << what << " mode " << mode;
      }
      ExpectComplex(out, c.re, c.im, what + " mode " + std::to_string(mode));
    }
  }
  const BcdComplex m8 = C("-8", "0"), three = C("3", "0");
  BcdComplex out;
  // The operand comes first and the degree second. The result must agree with the power 1/3 in the
  // table above.
  ComplexNthRoot(&m8, &three, &out, ANGLE_RADIANS);
  ExpectComplex(out, "1", "1.73205080757", "3 NTHROOT -8");
  const BcdReal half = Num("0.5");
  // The principal roots through the logarithm: the other part is left with the digits of the
  // 15-digit π, far below the 12th digit of the modulus.
  const BcdReal tiny = Num("1E-13");
  ComplexPowReal(&m8, &half, &out, ANGLE_RADIANS);
  // The modulus is sqrt(8) = 2.82842712475, and half the argument π turns it onto the imaginary
  // axis.
  ExpectPart(out.im, "2.82842712475", "(-8)^0.5 im");
  // ExpectPart cannot be used against 0 here: rounding keeps 12 significant digits, so a tiny
  // leftover stays nonzero. A bound on the magnitude is tested instead.
  EXPECT_TRUE(BcdCompareMagnitude(&out.re, &tiny)) << out.re;
  // Both e and π are given to the full 15 digits, so the error in the vanishing imaginary part
  // stays below the same bound.
  const BcdReal e = Num("2.71828182845905");
  const BcdComplex iPi = C("0", "3.14159265358979");
  RealPowComplex(&e, &iPi, &out, ANGLE_RADIANS);
  ExpectPart(out.re, "-1", "e^(i pi) re");
  EXPECT_TRUE(BcdCompareMagnitude(&out.im, &tiny)) << out.im;
}

// Covers the comparisons and the copy of a magnitude, with attention to undefined, infinite and
// reserved kinds.
TEST(Complex, Predicates) {
  const BcdComplex a = C("1", "2"), zero = C("0", "0"), undefinedIm = C("1", "undef");
  EXPECT_TRUE(ComplexEqual(&a, &a));
  // Differs from a in the 12th digit only, the last one a user value holds, so equality must not
  // allow a tolerance.
  const BcdComplex b = C("1", "2.00000000001");
  EXPECT_FALSE(ComplexEqual(&a, &b));
  // An undefined part makes a number unequal even to itself, so equality cannot serve as an
  // identity test.
  EXPECT_FALSE(ComplexEqual(&undefinedIm, &undefinedIm));
  EXPECT_TRUE(BcdComplexIsZero(&zero));
  EXPECT_FALSE(BcdComplexIsZero(&a));
  EXPECT_TRUE(BcdComplexHasUndefinedPart(&undefinedIm));
  EXPECT_FALSE(BcdComplexHasUndefinedPart(&a));
  const BcdReal p = Num("-3"), q = Num("2");
  // Signs are ignored: -3 has the larger magnitude although it is the smaller number. The last of
  // the three checks shows that equal magnitudes count as true.
  EXPECT_TRUE(BcdMagnitudeAtLeast(&p, &q));
  EXPECT_FALSE(BcdMagnitudeAtLeast(&q, &p));
  EXPECT_TRUE(BcdMagnitudeAtLeast(&q, &q));
  BcdReal out;
  BcdReal reserved = Num("4");
  // The kind is set by hand on an ordinary 4 to show that the magnitude copy turns a reserved kind
  // into a positive one.
  reserved.kind = BCD_KIND_RESERVED;
  BcdAbsCopy(&reserved, &out);
  EXPECT_EQ(out.kind, BCD_KIND_POSITIVE);
  // An infinity keeps being infinite and only loses its sign.
  BcdAbsCopy(&kBcdMinusInfinity, &out);
  EXPECT_EQ(out.kind, BCD_KIND_PLUS_INFINITY);
  BcdAbsCopy(&p, &out);
  EXPECT_TRUE(bcdtest::SameWords(out, Num("3")));
}

TEST(Complex, AcotAtThePoles) {
  // 1 / i = -i, a pole of the inverse tangent: the huge value, MAXREAL after rounding.
  const BcdComplex i = C("0", "1"), minusI = C("0", "-1");
  BcdComplex out;
  // The sign flips because the reciprocal is taken first: ACOT(i) is the arc tangent of -i, which
  // matches the table's large negative value. The status is 0 even though this is a pole.
  EXPECT_EQ(ComplexAcot(&i, &out, ANGLE_RADIANS), 0);
  ExpectComplex(out, "0", "-9.99999999999E499", "ACOT(i)");
  EXPECT_EQ(ComplexAcot(&minusI, &out, ANGLE_RADIANS), 0);
  ExpectComplex(out, "0", "9.99999999999E499", "ACOT(-i)");
}

}  // namespace
