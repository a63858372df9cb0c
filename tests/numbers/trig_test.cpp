// Circular, inverse circular and hyperbolic functions and the degree-minute-second conversions:
// exact angles, poles, domain errors and special values, at the command level (12 digits).
#include <gtest/gtest.h>

#include <string>

#include "bcd_test_util.h"
#include "numbers/trigcalc.h"

namespace {

using bcdtest::Num;

// Expected values: a number text, "inf", "-inf" or "undef"; infinities compare by kind.
void ExpectValue(const BcdReal& got, const std::string& want, const std::string& what) {
  // Undefined values are compared by kind here, so the remaining words of such a record are not
  // checked.
  const BcdReal w = Num(want);
  if (BcdIsInfinite(&w) || BcdIsUndefined(&w)) {
    EXPECT_EQ(got.kind, w.kind) << what << ": got " << got;
  } else {
    EXPECT_TRUE(bcdtest::SameWords(got, w)) << what << ": got " << got << ", want " << w;
  }
}

// Selects the rounded command for a code from the tables; anything not listed is sine.
int Circular(int code, const BcdReal* x, BcdReal* out, int mode) {
  switch (code) {
    case TRIG_TAN: return RealTan(x, out, mode);
    case TRIG_COT: return RealCot(x, out, mode);
    case TRIG_COS: return RealCos(x, out, mode);
    default: return RealSin(x, out, mode);
  }
}

// The inverse counterpart of Circular, with the same codes: the mode gives the unit of the result
// and not of the argument.
int Inverse(int code, const BcdReal* x, BcdReal* out, int mode) {
  switch (code) {
    case TRIG_TAN: return RealAtan(x, out, mode);
    case TRIG_COT: return RealAcot(x, out, mode);
    case TRIG_COS: return RealAcos(x, out, mode);
    default: return RealAsin(x, out, mode);
  }
}

// Shared by the circular and the inverse table. In the first x is an angle in the unit of mode, in
// the second want is.
struct AngleCase {
  int code;
  int mode;
  const char* x;
  const char* want;
  int status;
};

// Indexed by the function code, so the order has to follow the values of the TRIG_ constants. It
// feeds the failure messages; the checks do not depend on it.
const char* const kNames[] = {"TAN", "COT", "COS", "SIN"};

TEST(Trig, CircularSpecialAngles) {
  static const AngleCase kCases[] = {
      {TRIG_SIN, ANGLE_DEGREES, "30", "0.5", 0},
      {TRIG_SIN, ANGLE_DEGREES, "-30", "-0.5", 0},
      {TRIG_SIN, ANGLE_DEGREES, "150", "0.5", 0},
      {TRIG_SIN, ANGLE_DEGREES, "210", "-0.5", 0},
      {TRIG_SIN, ANGLE_DEGREES, "-330", "0.5", 0},
      {TRIG_COS, ANGLE_DEGREES, "60", "0.5", 0},
      {TRIG_COS, ANGLE_DEGREES, "120", "-0.5", 0},
      {TRIG_COS, ANGLE_DEGREES, "-300", "0.5", 0},
      {TRIG_TAN, ANGLE_DEGREES, "45", "1", 0},
      {TRIG_TAN, ANGLE_DEGREES, "135", "-1", 0},
      {TRIG_TAN, ANGLE_DEGREES, "-45", "-1", 0},
      {TRIG_COT, ANGLE_DEGREES, "45", "1", 0},
      {TRIG_COT, ANGLE_DEGREES, "225", "1", 0},
      {TRIG_TAN, ANGLE_GRADIANS, "50", "1", 0},
      {TRIG_SIN, ANGLE_DMS, "30", "0.5", 0},
      {TRIG_SIN, ANGLE_DMS, "29.6", "0.5", 0},  // 29 degrees 60 minutes
      // Zeros of sine and cosine away from a zero argument are exact values with status 1.
      {TRIG_COS, ANGLE_DEGREES, "90", "0", 1},
      {TRIG_SIN, ANGLE_DEGREES, "180", "0", 1},
      {TRIG_COS, ANGLE_GRADIANS, "100", "0", 1},
      {TRIG_TAN, ANGLE_DEGREES, "180", "0", 1},
      {TRIG_SIN, ANGLE_DEGREES, "90", "1", 1},
      {TRIG_COS, ANGLE_DEGREES, "360", "1", 1},
      // Poles: tan takes the sign of the angle, cot is minus infinity from 0 upwards.
      {TRIG_TAN, ANGLE_DEGREES, "90", "inf", 31},
      {TRIG_TAN, ANGLE_DEGREES, "-90", "-inf", 31},
      {TRIG_TAN, ANGLE_DEGREES, "270", "inf", 31},
      {TRIG_TAN, ANGLE_GRADIANS, "100", "inf", 31},
      {TRIG_COT, ANGLE_DEGREES, "180", "-inf", 31},
      {TRIG_COT, ANGLE_DEGREES, "-180", "inf", 31},
      {TRIG_COT, ANGLE_RADIANS, "0", "-inf", 31},
      // A zero argument is exact.
      {TRIG_SIN, ANGLE_RADIANS, "0", "0", 0},
      {TRIG_COS, ANGLE_RADIANS, "0", "1", 0},
      {TRIG_TAN, ANGLE_DEGREES, "0", "0", 0},
      // Radians.
      {TRIG_SIN, ANGLE_RADIANS, "1E-9", "1E-9", 1},
      {TRIG_COS, ANGLE_RADIANS, "1E-9", "1", 1},
      {TRIG_COT, ANGLE_RADIANS, "1E-9", "1E9", 1},
      {TRIG_SIN, ANGLE_RADIANS, "1", "0.841470984808", 1},
      {TRIG_SIN, ANGLE_RADIANS, "1E20", "-0.645251285266", 1},
      {TRIG_SIN, ANGLE_RADIANS, "3.14159265359", "-2.06761537357E-13", 1},
      {TRIG_TAN, ANGLE_RADIANS, "1.57079632679", "204222536562", 1},
      {TRIG_SIN, ANGLE_DMS, "1.3", "0.0261769483079", 1},
      {TRIG_SIN, ANGLE_RADIANS, "-1E-499", "-1E-499", 1},
      // The top of the user range: the reduction keeps every digit (10^499 = 280 mod 360; for
      // radians the remainder modulo the 31-digit 2π).
      {TRIG_SIN, ANGLE_RADIANS, "9.99999999999E499", "-0.971595271003", 1},
      {TRIG_COS, ANGLE_DEGREES, "1E499", "0.173648177667", 1},
      {TRIG_TAN, ANGLE_GRADIANS, "1E499", "0", 1},  // 9E498 degrees, a whole number of turns
      {TRIG_COT, ANGLE_GRADIANS, "1E499", "-inf", 31},
      // Special values.
      {TRIG_SIN, ANGLE_RADIANS, "inf", "undef", 0},
      {TRIG_TAN, ANGLE_DEGREES, "-inf", "undef", 0},
      {TRIG_COS, ANGLE_GRADIANS, "undef", "undef", 0},
  };
  for (const AngleCase& c : kCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    // Calls the command form, so value and status are those after rounding to 12 digits.
    const int status = Circular(c.code, &x, &out, c.mode);
    const std::string what = std::string(kNames[c.code]) + "(" + c.x + ") mode " + std::to_string(c.mode);
    EXPECT_EQ(status, c.status) << what;
    ExpectValue(out, c.want, what);
  }
}

// The inverse cotangent is odd apart from zero: -1 gives -45 degrees and not 135, while 0 gives
// 90. Exact angles return 0 in the degree modes but 1 in radians, where a multiple of π has to be
// rounded. The arc sine of 0.5 in gradians returns 0 as well, although 33.3333333333 does not end.
TEST(Trig, InverseSpecialValues) {
  static const AngleCase kCases[] = {
      {TRIG_SIN, ANGLE_DEGREES, "0.5", "30", 0},
      {TRIG_SIN, ANGLE_DEGREES, "-0.5", "-30", 0},
      {TRIG_SIN, ANGLE_GRADIANS, "0.5", "33.3333333333", 0},
      {TRIG_SIN, ANGLE_DMS, "0.5", "30", 0},
      {TRIG_SIN, ANGLE_RADIANS, "0.5", "0.523598775598", 1},
      {TRIG_COS, ANGLE_DEGREES, "0.5", "60", 0},
      {TRIG_COS, ANGLE_DEGREES, "-0.5", "120", 0},
      {TRIG_COS, ANGLE_DMS, "-0.5", "120", 0},
      {TRIG_TAN, ANGLE_GRADIANS, "1", "50", 0},
      {TRIG_TAN, ANGLE_DEGREES, "1", "45", 0},
      {TRIG_TAN, ANGLE_RADIANS, "1", "0.785398163397", 1},
      {TRIG_SIN, ANGLE_RADIANS, "1", "1.57079632679", 1},
      {TRIG_SIN, ANGLE_DEGREES, "1", "90", 0},
      {TRIG_SIN, ANGLE_DEGREES, "-1", "-90", 0},
      {TRIG_COS, ANGLE_RADIANS, "-1", "3.14159265359", 1},
      {TRIG_COS, ANGLE_GRADIANS, "-1", "200", 0},
      {TRIG_COS, ANGLE_DEGREES, "1", "0", 0},
      {TRIG_COS, ANGLE_DEGREES, "0", "90", 0},
      {TRIG_COT, ANGLE_DEGREES, "0", "90", 0},
      {TRIG_COT, ANGLE_RADIANS, "0", "1.57079632679", 1},
      {TRIG_COT, ANGLE_DEGREES, "-1", "-45", 0},
      {TRIG_COT, ANGLE_DEGREES, "2", "26.5650511771", 1},
      {TRIG_COT, ANGLE_DEGREES, "-2", "-26.5650511771", 1},
      {TRIG_TAN, ANGLE_RADIANS, "2", "1.10714871779", 1},
      {TRIG_TAN, ANGLE_RADIANS, "1E-300", "1E-300", 1},
      // The limits at the infinities.
      {TRIG_TAN, ANGLE_DEGREES, "inf", "90", 0},
      {TRIG_TAN, ANGLE_GRADIANS, "-inf", "-100", 0},
      {TRIG_TAN, ANGLE_RADIANS, "inf", "1.57079632679", 1},
      {TRIG_COT, ANGLE_DEGREES, "inf", "0", 0},
      {TRIG_COT, ANGLE_RADIANS, "-inf", "0", 0},
      // Domain.
      {TRIG_SIN, ANGLE_RADIANS, "1.0000000001", "undef", 12},
      {TRIG_COS, ANGLE_DEGREES, "-1.0000000001", "undef", 12},
      {TRIG_SIN, ANGLE_RADIANS, "inf", "undef", 12},
      {TRIG_TAN, ANGLE_RADIANS, "undef", "undef", 0},
      {TRIG_SIN, ANGLE_RADIANS, "undef", "undef", 0},
  };
  for (const AngleCase& c : kCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    const int status = Inverse(c.code, &x, &out, c.mode);
    // The prefix turns the names of the circular functions into those of the inverse ones, such as
    // ATAN.
    const std::string what = std::string("A") + kNames[c.code] + "(" + c.x + ") mode " + std::to_string(c.mode);
    EXPECT_EQ(status, c.status) << what;
    ExpectValue(out, c.want, what);
  }
}

// Calls the unrounded forms, whose 15 digits are what other calculations build on.
TEST(Trig, FullPrecisionFormsKeepFifteenDigits) {
  // π/4 from the exact angle table and the 15-digit sine of 1 radian (0.841470984807896507...).
  BcdReal x = Num("1"), out;
  EXPECT_EQ(BcdArcTrig(&x, &out, TRIG_TAN, ANGLE_RADIANS), 1);
  // The angle must match the constant word for word, yet the status is 1, since π/4 has no finite
  // decimal form.
  EXPECT_TRUE(bcdtest::SameWords(out, kBcdQuarterPi)) << out;
  EXPECT_EQ(BcdSin(&x, &out, ANGLE_RADIANS), 1);
  // The fifteenth digit is cut and not rounded: the sine goes on with 507 after ...896, which
  // rounding would have raised to ...897.
  EXPECT_TRUE(bcdtest::SameWords(out, Num("0.841470984807896"))) << out;
  // The output may be the input record.
  BcdReal y = Num("30");
  EXPECT_EQ(BcdCos(&y, &y, ANGLE_DEGREES), 1);
  // The cosine arrives with 15 digits, so it is rounded before being compared with a 12-digit
  // text.
  BcdRound12(1, &y, 0);
  EXPECT_TRUE(bcdtest::SameWords(y, Num("0.866025403784"))) << y;
}

// A row for functions of one argument without an angle mode. The name is kept beside the pointer
// because a pointer cannot be printed usefully in a message.
struct RealCase {
  int (*fn)(const BcdReal*, BcdReal*);
  const char* name;
  const char* x;
  const char* want;
  int status;
};

// Separates a pole from a domain error: ATANH of 1 is infinite with status 31, while 1.5 is
// undefined with 18. Values that only round to a limit are told apart by status, so TANH of -400
// is -1 with 1 but TANH of minus infinity is -1 with 0. Arguments like 1E-300 must come back
// unchanged and not vanish to zero.
TEST(Trig, HyperbolicSpecialValues) {
  static const RealCase kCases[] = {
      {RealAcosh, "ACOSH", "0.5", "undef", 18},
      {RealAcosh, "ACOSH", "-inf", "undef", 18},
      {RealAcosh, "ACOSH", "1", "0", 0},
      {RealAcosh, "ACOSH", "2", "1.31695789692", 1},
      {RealAcosh, "ACOSH", "inf", "inf", 0},
      {RealAtanh, "ATANH", "1", "inf", 31},
      {RealAtanh, "ATANH", "-1", "-inf", 31},
      {RealAtanh, "ATANH", "1.5", "undef", 18},
      {RealAtanh, "ATANH", "inf", "undef", 18},
      {RealAtanh, "ATANH", "0", "0", 0},
      {RealAtanh, "ATANH", "0.5", "0.549306144334", 1},
      {RealAtanh, "ATANH", "-1E-300", "-1E-300", 1},
      {RealAsinh, "ASINH", "1", "0.88137358702", 1},
      {RealAsinh, "ASINH", "-inf", "-inf", 0},
      {RealAsinh, "ASINH", "0", "0", 0},
      {RealAsinh, "ASINH", "1E-300", "1E-300", 1},
      {RealTanh, "TANH", "inf", "1", 0},
      {RealTanh, "TANH", "-inf", "-1", 0},
      {RealTanh, "TANH", "undef", "undef", 0},
      {RealTanh, "TANH", "1E-20", "1E-20", 1},
      {RealTanh, "TANH", "-400", "-1", 1},
  };
  for (const RealCase& c : kCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    const int status = c.fn(&x, &out);
    const std::string what = std::string(c.name) + "(" + c.x + ")";
    EXPECT_EQ(status, c.status) << what;
    ExpectValue(out, c.want, what);
  }
}

// Both functions come from one call. At 1E-20 the sine form must keep the argument while the
// cosine form is 1, so the two cannot simply be built from rounded exponentials.
TEST(Trig, SinhCosh) {
  struct Case {
    const char* x;
    const char* sinh;
    const char* cosh;
    // One status covers the pair. A zero argument therefore has 1 here, even though 0 and 1 are
    // the true values.
    int status;
  };
  static const Case kCases[] = {
      {"1", "1.17520119364", "1.54308063482", 1},
      {"-1", "-1.17520119364", "1.54308063482", 1},
      {"1E-20", "1E-20", "1", 1},
      {"0", "0", "1", 1},
      {"1200", "9.99999999999E499", "9.99999999999E499", 1},
      {"-inf", "-inf", "inf", 0},
      {"inf", "inf", "inf", 0},
      {"undef", "undef", "undef", 0},
  };
  for (const Case& c : kCases) {
    const BcdReal x = Num(c.x);
    BcdReal s, h;
    // At 1200 both results are near 10^521, beyond the range, and clamp to the largest number; the
    // infinite rows stay infinite with status 0.
    EXPECT_EQ(BcdSinhCoshRounded(&x, &s, &h), c.status) << c.x;
    ExpectValue(s, c.sinh, std::string("SINH(") + c.x + ")");
    ExpectValue(h, c.cosh, std::string("COSH(") + c.x + ")");
  }
  // Either output may be left out.
  const BcdReal x = Num("2");
  BcdReal h;
  // Leaves out the sine form by passing null and uses the unrounded function, hence the separate
  // rounding before the comparison.
  EXPECT_EQ(BcdSinhCosh(&x, nullptr, &h), 1);
  BcdRound12(1, &h, 0);
  ExpectValue(h, "3.76219569108", "COSH(2)");
}

// Tests the two directions separately. 12.5125 degrees are 12 degrees, 30 minutes and 45 seconds,
// written 12.3045, and reading that back adds 30/60 and 45/3600 to 12.
TEST(Trig, DegreeMinuteSecond) {
  struct Case {
    const char* degrees;
    const char* dms;
  };
  // degrees -> D.MMSS
  static const Case kToDms[] = {
      {"1.5", "1.3"},
      {"0.999999999999", "1"},  // 3600 rounded seconds carry into the minutes, then the degrees
      {"12.5125", "12.3045"},
      {"-2.25", "-2.15"},
      {"1.99999999999", "2"},
      {"0.01", "0.0036"},
      {"0", "0"},
      {"0.999999999", "0.59599999964"},
      {"9.99999999999", "10"},
      {"1E-20", "0"},  // seconds below 1E-8 vanish
  };
  // The carry has to happen before the digits are put together. 9.99999999999 degrees lie 3.6E-8
  // seconds short of 10; rounding the finished 9.5959999999964 to 12 digits would give 9.596, that
  // is 9 degrees 59 minutes 60 seconds, and not 10.
  for (const Case& c : kToDms) {
    const BcdReal x = Num(c.degrees);
    BcdReal out;
    // The conversion is an argument of the rounding call, so it has filled out before the rounding
    // starts to work on it.
    BcdRound12(BcdDegreesToDms(&x, &out), &out, 0);
    ExpectValue(out, c.dms, std::string("->DMS ") + c.degrees);
  }
  // D.MMSS -> degrees
  static const Case kFromDms[] = {
      {"1.5", "1.3"},
      {"12.5125", "12.3045"},
      {"-2.25", "-2.15"},
      {"0.01", "0.0036"},
      {"30.5", "29.9"},  // 29 degrees 90 minutes
  };
  for (const Case& c : kFromDms) {
    const BcdReal x = Num(c.dms);
    BcdReal out;
    // No rounding step is used in this direction: each row has a short decimal value, so the
    // conversion itself must be exact and return 0. In 29.9 the minutes are 90, which adds 1.5 to
    // 29.
    EXPECT_EQ(BcdDmsToDegrees(&x, &out), 0) << c.dms;
    ExpectValue(out, c.degrees, std::string("DMS-> ") + c.dms);
  }
  // Infinity and undefined pass through the conversions instead of being split into minutes and
  // seconds.
  BcdReal x = Num("inf"), out;
  BcdDegreesToDms(&x, &out);
  EXPECT_TRUE(BcdIsPlusInfinity(&out));
  x = Num("undef");
  BcdDmsToDegrees(&x, &out);
  EXPECT_TRUE(BcdIsUndefined(&out));
}

// The real part is r cos θ and the imaginary part r sin θ: 2 at 30 degrees gives 1.73205080757 and
// exactly 1. The status is 1 because one part is rounded.
TEST(Trig, PolarToRect) {
  BcdComplex z;
  BcdReal r = Num("2"), theta = Num("30");
  EXPECT_EQ(PolarToRect(&r, &theta, &z, ANGLE_DEGREES), 1);
  ExpectValue(z.re, "1.73205080757", "re");
  ExpectValue(z.im, "1", "im");
  // An angle marked for degree-minute-second display is read in degrees whatever the mode.
  r = Num("1");
  theta = Num("90");
  // With this mark the angle 90 gives 0 and 1 although the mode says radians; read as 90 radians
  // the real part would be about -0.448.
  theta.typeByte = 0x20;
  PolarToRect(&r, &theta, &z, ANGLE_RADIANS);
  ExpectValue(z.re, "0", "re");
  ExpectValue(z.im, "1", "im");
  // Assigning a fresh record also replaces the mark, so the mode counts again and the angle is
  // read in radians. The tiny imaginary part is the sine of an angle just above π and must not be
  // flushed to zero.
  theta = Num("3.14159265359");
  PolarToRect(&r, &theta, &z, ANGLE_RADIANS);
  ExpectValue(z.re, "-1", "re");
  ExpectValue(z.im, "-2.06761537357E-13", "im");
}

}  // namespace
