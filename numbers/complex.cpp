// Complex arithmetic and elementary functions on BcdComplex. Every function reads its inputs
// into copies first, so an output may be the same record as an input.
#include "numbers/complex.h"

#include <algorithm>
#include <cstring>

#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

namespace {

// Builds complex arithmetic and functions from the real BcdReal routines, one real part at a time.
// The logarithm and angle feed the powers and roots, the hyperbolic functions turn their argument
// by i and use the circular ones, and the inverse functions share ComplexAsinAcos and ComplexAtan.
// Steps often merge their statuses with std::max, so the largest code wins, and callers take a
// status above BCD_INEXACT as a failure. Angles follow the mode argument; those that are halved or
// subtracted stay in decimal degrees until FinishAngle.
void SetUndefined(BcdReal* out) { std::memset(out, 0, sizeof *out); }

bool IsNegative(const BcdReal& x) { return x.kind < 0; }

// Compares the stored form, not a numeric difference, so it serves for values with exponent 0: 2
// is kind 1, exponent 0, mantissa 0x0200000000000000.
bool IsExactly(const BcdReal& x, int8_t kind, uint64_t mantissa) {
  return x.kind == kind && x.exponent == 0 && x.mantissa == mantissa;
}

// The leading digit sits in the second nibble, below the carry nibble, and the exponent places it:
// 7 with exponent -1 is 0.7, and 1.8 with exponent 2 is 180.
const BcdReal kSeventenths = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0700000000000000ull);
const BcdReal kNinety = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0900000000000000ull);
const BcdReal kHundred = MakeBcdReal(BCD_KIND_POSITIVE, 2, BCD_ONE_MANTISSA);
const BcdReal kOneEighty = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0180000000000000ull);
const BcdReal kTwoHundred = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0200000000000000ull);

// The half turn of a mode that works in decimal degrees for the degree-minute-second mode.
const BcdReal& HalfTurn(int mode) {
  return mode == ANGLE_RADIANS ? kBcdPi : mode == ANGLE_GRADIANS ? kTwoHundred : kOneEighty;
}

// Angles that are added to, halved or supplemented are formed in decimal degrees in the
// degree-minute-second mode and converted once at the end.
int WorkingMode(int mode) { return mode == ANGLE_DMS ? ANGLE_DEGREES : mode; }

// The angle must have been formed in WorkingMode(mode): in the degree-minute-second mode it is
// converted here, in the other modes it is already final. Call it once per angle, since a second
// call would convert a converted value.
void FinishAngle(BcdReal* angle, int mode) {
  if (mode == ANGLE_DMS) BcdDegreesToDms(angle, angle);
}

// |a|^2 for the divisions.
int SquaredModulus(const BcdComplex& a, BcdReal* out) {
  BcdReal r2, i2;
  int status = BcdMul(&a.re, &a.re, &r2);
  status = std::max(status, BcdMul(&a.im, &a.im, &i2));
  return std::max(status, BcdAdd(&r2, &i2, out, Subtract::No));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Arithmetic

int BcdComplexAdd(const BcdComplex* a, const BcdComplex* b, BcdComplex* out) {
  const BcdComplex A = *a, B = *b;
  int status = BcdAdd(&A.re, &B.re, &out->re, Subtract::No);
  return std::max(status, BcdAdd(&A.im, &B.im, &out->im, Subtract::No));
}

int ComplexSub(const BcdComplex* a, const BcdComplex* b, BcdComplex* out) {
  const BcdComplex A = *a, B = *b;
  int status = BcdSub(&A.re, &B.re, &out->re);
  return std::max(status, BcdSub(&A.im, &B.im, &out->im));
}

// (a + bi)(c + di) = (ac - bd) + (bc + ad)i. For (1 + 2i)(3 + 4i) the products are 3, 8, 6 and 4,
// giving -5 + 10i.
int ComplexMul(const BcdComplex* a, const BcdComplex* b, BcdComplex* out) {
  const BcdComplex A = *a, B = *b;
  BcdReal ac, bd, bc, ad;
  int status = BcdMul(&A.re, &B.re, &ac);
  status = std::max(status, BcdMul(&A.im, &B.im, &bd));
  status = std::max(status, BcdMul(&A.im, &B.re, &bc));
  status = std::max(status, BcdMul(&A.re, &B.im, &ad));
  status = std::max(status, BcdSub(&ac, &bd, &out->re));
  return std::max(status, BcdAdd(&bc, &ad, &out->im, Subtract::No));
}

// Multiplies by the divisor's conjugate and divides both parts by its squared modulus. For (1 +
// 2i) / (3 + 4i), d is 25, re is 3 + 8 = 11 and im is 6 - 4 = 2, giving 0.44 + 0.08i. A zero
// divisor makes d zero and is left to BcdDiv to report.
int ComplexDiv(const BcdComplex* a, const BcdComplex* b, BcdComplex* out) {
  const BcdComplex A = *a, B = *b;
  BcdReal d, ac, be, bc, ae, re, im;
  int status = SquaredModulus(B, &d);
  status = std::max(status, BcdMul(&A.re, &B.re, &ac));
  status = std::max(status, BcdMul(&A.im, &B.im, &be));
  status = std::max(status, BcdMul(&A.im, &B.re, &bc));
  status = std::max(status, BcdMul(&A.re, &B.im, &ae));
  status = std::max(status, BcdAdd(&ac, &be, &re, Subtract::No));
  status = std::max(status, BcdSub(&bc, &ae, &im));
  status = std::max(status, BcdDiv(&re, &d, &out->re));
  return std::max(status, BcdDiv(&im, &d, &out->im));
}

int ComplexReciprocal(const BcdComplex* a, BcdComplex* out) {
  return RealDivComplex(&kBcdOne, a, out);
}

// r / a is r times the conjugate of a over |a|^2. The conjugate's minus sign is applied last: 2 /
// (1 + i) has d = 2 and quotients 1 and 1, and the negation gives 1 - i.
int RealDivComplex(const BcdReal* r, const BcdComplex* a, BcdComplex* out) {
  const BcdReal R = *r;
  const BcdComplex A = *a;
  BcdReal d, re, im;
  int status = SquaredModulus(A, &d);
  status = std::max(status, BcdMul(&R, &A.re, &re));
  status = std::max(status, BcdMul(&R, &A.im, &im));
  status = std::max(status, BcdDiv(&re, &d, &out->re));
  status = std::max(status, BcdDiv(&im, &d, &out->im));
  BcdNegate(&out->im);
  return status;
}

int ComplexMulReal(const BcdComplex* a, const BcdReal* r, BcdComplex* out) {
  const BcdReal R = *r;
  const BcdComplex A = *a;
  BcdMul(&A.re, &R, &out->re);
  return BcdMul(&A.im, &R, &out->im);
}

int ComplexDivReal(const BcdComplex* a, const BcdReal* r, BcdComplex* out) {
  const BcdReal R = *r;
  const BcdComplex A = *a;
  const int status = BcdDiv(&A.re, &R, &out->re);
  return std::max(status, BcdDiv(&A.im, &R, &out->im));
}

// A real addend leaves the imaginary part as it is, so the status is that of the one real
// addition.
int ComplexAddReal(const BcdComplex* a, const BcdReal* r, BcdComplex* out) {
  const BcdReal R = *r;
  const BcdComplex A = *a;
  out->im = A.im;
  return BcdAdd(&A.re, &R, &out->re, Subtract::No);
}

void ComplexNegate(BcdComplex* a) {
  BcdNegate(&a->re);
  BcdNegate(&a->im);
}

// i(a + bi) = -b + ai: a swap and a sign change, with no rounding. ComplexMulMinusI undoes it.
void ComplexMulI(const BcdComplex* a, BcdComplex* out) {
  const BcdComplex A = *a;
  out->re = A.im;
  BcdNegate(&out->re);
  out->im = A.re;
}

void ComplexMulMinusI(const BcdComplex* a, BcdComplex* out) {
  const BcdComplex A = *a;
  out->re = A.im;
  out->im = A.re;
  BcdNegate(&out->im);
}

int ComplexAbs(const BcdComplex* a, BcdReal* out) {
  BcdReal s;
  const int status = SquaredModulus(*a, &s);
  return std::max(status, BcdSqrt(&s, out));
}

// Finds the first-quadrant angle from the magnitudes, then places it by the signs of the parts.
// For -1 - i in degrees the ratio is 1 and the angle 45; the negative real part makes it 180 - 45
// = 135, and the negative imaginary part makes it -135.
int ComplexArg(const BcdComplex* a, BcdReal* out, int mode) {
  const BcdComplex A = *a;
  if (BcdComplexHasUndefinedPart(&A)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (BcdComplexIsZero(&A)) {
    *out = kBcdZero;
    return BCD_ZERO_BY_ZERO;
  }
  // The smaller part over the larger: ATAN of im/re or ACOT of re/im.
  BcdReal ratio;
  int code;
  int status;
  // Dividing the smaller part by the larger keeps the ratio at 1 or below, and the divisor cannot
  // be zero because the zero number has already returned.
  if (BcdMagnitudeLessEqual(&A.im, &A.re)) {
    status = BcdDiv(&A.im, &A.re, &ratio);
    code = TRIG_TAN;
  } else {
    status = BcdDiv(&A.re, &A.im, &ratio);
    code = TRIG_COT;
  }
  if (status > BCD_INEXACT) {
    *out = ratio;
    return status;
  }
  // The supplement below needs decimal degrees, so the angle is converted to the mode's own form
  // after the signs are settled.
  const int working = WorkingMode(mode);
  BcdAbs(&ratio);
  BcdReal r;
  const int arcStatus = BcdArcTrig(&ratio, &r, code, working);
  if (IsNegative(A.re)) BcdSub(&HalfTurn(working), &r, &r);
  // The sign must come after the supplement: negating first would turn 45 into 180 + 45 = 225
  // instead of -135.
  if (arcStatus <= BCD_INEXACT && IsNegative(A.im)) BcdNegate(&r);
  FinishAngle(&r, mode);
  *out = r;
  return arcStatus;
}

bool ComplexEqual(const BcdComplex* a, const BcdComplex* b) {
  return BcdSameValue(&a->re, &b->re) && BcdSameValue(&a->im, &b->im);
}

bool BcdComplexIsZero(const BcdComplex* a) { return BcdIsZero(&a->re) && BcdIsZero(&a->im); }

bool BcdComplexHasUndefinedPart(const BcdComplex* a) {
  return BcdIsUndefined(&a->re) || BcdIsUndefined(&a->im);
}

bool BcdMagnitudeAtLeast(const BcdReal* p, const BcdReal* q) { return BcdMagnitudeLessEqual(q, p); }

void BcdAbsCopy(const BcdReal* x, BcdReal* out) {
  *out = *x;
  BcdAbs(out);
}

// ---------------------------------------------------------------------------------------------
// Exponential, logarithms, powers, square root

int ComplexExp(const BcdComplex* z, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  BcdReal e, c, s;
  int status = BcdExpExpm1(&Z.re, &e, nullptr);
  status = std::max(status, BcdCos(&Z.im, &c, mode));
  status = std::max(status, BcdSin(&Z.im, &s, mode));
  status = std::max(status, BcdMul(&e, &c, &out->re));
  return std::max(status, BcdMul(&e, &s, &out->im));
}

// The real part is ln|z| and the imaginary part is the angle from ComplexArg in the given mode.
// Zero has no logarithm: it gives minus infinity with a zero angle and the status BCD_LN_ZERO.
int ComplexLn(const BcdComplex* z, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  if (BcdComplexIsZero(&Z)) {
    out->re = kBcdMinusInfinity;
    out->im = kBcdZero;
    return BCD_LN_ZERO;
  }
  // ln|z| = ln(|z|^2) / 2; next to the unit circle as ln(1 + ((q - 1)(q + 1) + p^2)) with q the
  // part of at least 0.7, which keeps the digits that 1 + ... would lose.
  BcdReal sq;
  const BcdReal* q = nullptr;
  const BcdReal* p = nullptr;
  // The real part is tried first. If neither part reaches 0.7, |z|^2 is below 0.49 + 0.49 = 0.98,
  // and the plain logarithm further down is used.
  if (BcdMagnitudeLessEqual(&kSeventenths, &Z.re)) {
    q = &Z.re;
    p = &Z.im;
  } else if (BcdMagnitudeLessEqual(&kSeventenths, &Z.im)) {
    q = &Z.im;
    p = &Z.re;
  }
  BcdReal lnSquare;
  if (q) {
    BcdReal qm, qp, p2;
    // q^2 - 1 is taken as a product so that nothing cancels inside a rounded square. For 0.8 +
    // 0.6i it is -0.2 x 1.8 = -0.36, adding 0.36 gives 0, and the logarithm is exactly 0. A
    // negative q gives the same product.
    BcdSub(q, &kBcdOne, &qm);
    BcdAdd(q, &kBcdOne, &qp, Subtract::No);
    BcdMul(&qm, &qp, &sq);
    BcdMul(p, p, &p2);
    BcdAdd(&sq, &p2, &sq, Subtract::No);
    BcdLnp1(&sq, &lnSquare);
  } else {
    SquaredModulus(Z, &sq);
    BcdLn(&sq, &lnSquare);
  }
  ComplexArg(&Z, &out->im, mode);
  // The logarithm was taken of |z|^2, so half of it is ln|z|.
  return BcdHalf(&lnSquare, &out->re);
}

// Divides both parts of ComplexLn by ln 10, the angle included. On a failure such as zero, the
// parts ComplexLn stored are left undivided.
int ComplexLog10(const BcdComplex* z, BcdComplex* out, int mode) {
  const int status = ComplexLn(z, out, mode);
  if (status > BCD_INEXACT) return status;
  return ComplexDivReal(out, &kBcdLn10, out);
}

// 10^z = e^(z ln 10). The imaginary part is scaled too before ComplexExp reads it as an angle,
// which matches the division in ComplexLog10.
int ComplexAlog(const BcdComplex* z, BcdComplex* out, int mode) {
  BcdComplex w;
  const int status = ComplexMulReal(z, &kBcdLn10, &w);
  return std::max(status, ComplexExp(&w, out, mode));
}

// Tries exact shortcuts first, then a zero base, then a real power of a real base, and last the
// general form e^(w ln z).
int ComplexPow(const BcdComplex* z, const BcdComplex* w, BcdComplex* out, int mode) {
  const BcdComplex Z = *z, W = *w;
  const bool wReal = BcdIsZero(&W.im);
  // Powers 2 and -1 go to one multiplication or one reciprocal instead of a logarithm and an
  // exponential. They are tested before the zero base, so 0^-1 is reported by the division in
  // ComplexReciprocal.
  if (wReal && IsExactly(W.re, BCD_KIND_POSITIVE, 0x0200000000000000ull)) return ComplexMul(&Z, &Z, out);
  if (wReal && IsExactly(W.re, BCD_KIND_NEGATIVE, BCD_ONE_MANTISSA)) return ComplexReciprocal(&Z, out);
  if (BcdComplexIsZero(&Z)) {
    // A zero base with a positive real part in the power gives 0, even if the power has an
    // imaginary part.
    if (BcdLess(&kBcdZero, &W.re)) {
      out->re = kBcdZero;
      out->im = kBcdZero;
      return BCD_EXACT;
    }
    // The real part of the power is not positive here, so nonzero means negative: 0^-3 gives the
    // largest working value and a division by zero. What remains, such as 0^0, is undefined.
    if (wReal && !BcdIsZero(&W.re)) {
      out->re = kBcdConstants.largestWorking;
      out->im = kBcdZero;
      return BCD_DIVIDE_BY_ZERO;
    }
    SetUndefined(&out->re);
    SetUndefined(&out->im);
    return BCD_UNDEFINED_RESULT;
  }
  BcdComplex l;
  int status;
  if (wReal) {
    if (BcdIsZero(&Z.im)) {
      BcdReal r;
      // The result goes into a local record, so a failed real power leaves the output untouched
      // for the complex route below.
      const int s = BcdPow(&Z.re, &W.re, &r, 0);
      if (s <= BCD_INEXACT) {
        out->re = r;
        out->im = kBcdZero;
        return s;
      }
      // A negative base with a non-integer power: the principal complex value.
    }
    status = ComplexLn(&Z, &l, mode);
    status = std::max(status, ComplexMulReal(&l, &W.re, &l));
  } else {
    // A complex power mixes the logarithm's angle into the real part: radians throughout.
    mode = ANGLE_RADIANS;
    status = ComplexLn(&Z, &l, mode);
    status = std::max(status, ComplexMul(&l, &W, &l));
  }
  return std::max(status, ComplexExp(&l, out, mode));
}

// A real power becomes a complex one with a zero imaginary part, which lets ComplexPow recognise
// it and use its real-power branches.
int ComplexPowReal(const BcdComplex* z, const BcdReal* r, BcdComplex* out, int mode) {
  const BcdComplex w{*r, kBcdZero};
  return ComplexPow(z, &w, out, mode);
}

int RealPowComplex(const BcdReal* r, const BcdComplex* w, BcdComplex* out, int mode) {
  const BcdComplex z{*r, kBcdZero};
  return ComplexPow(&z, w, out, mode);
}

// Raises z to 1/n. If the reciprocal fails, as it may for n = 0, its status is returned before the
// output is written.
int ComplexNthRoot(const BcdComplex* z, const BcdComplex* n, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  BcdComplex inverse;
  const int status = RealDivComplex(&kBcdOne, n, &inverse);
  if (status > BCD_INEXACT) return status;
  return ComplexPow(&Z, &inverse, out, mode);
}

// The principal root, whose real part is not negative. For -3 + 4i the modulus is 5, s = sqrt((5 +
// 3) / 2) = 2 and t = 4 / 4 = 1; the negative real part swaps them, giving 1 + 2i.
int ComplexSqrt(const BcdComplex* z, BcdComplex* out) {
  const BcdComplex Z = *z;
  // Without this return s would be zero and im / (2 s) would be 0 / 0.
  if (BcdComplexIsZero(&Z)) {
    *out = Z;
    return BCD_EXACT;
  }
  // s = sqrt((|z| + |re|) / 2) and t = im / (2 s): both parts without cancellation.
  BcdReal m, s, t, absRe;
  int status = ComplexAbs(&Z, &m);
  BcdAbsCopy(&Z.re, &absRe);
  status = std::max(status, BcdAdd(&m, &absRe, &s, Subtract::No));
  status = std::max(status, BcdHalf(&s, &s));
  const int rootStatus = BcdSqrt(&s, &s);
  BcdReal twoS;
  // The divisor is formed from s before s is rounded, so t is found from the full digits.
  BcdDouble(&s, &twoS);
  const int divStatus = BcdDiv(&Z.im, &twoS, &t);
  status = std::max(status, std::max(rootStatus, divStatus));
  // Each part is rounded with the status of the step that produced it, because that status tells
  // whether digits were lost below the last one held, which matters for a tie.
  BcdRound12(divStatus, &t, 0);
  BcdRound12(rootStatus, &s, 0);
  if (!IsNegative(Z.re)) {
    out->re = s;
    out->im = t;
  } else {
    // For a negative real part |t| is the real part and s takes the sign of im, so -3 - 4i gives 1
    // - 2i.
    BcdAbs(&t);
    out->re = t;
    out->im = s;
    if (IsNegative(Z.im)) BcdNegate(&out->im);
  }
  return status;
}

// ---------------------------------------------------------------------------------------------
// Circular and hyperbolic functions, with (Sh, Ch) = (sinh y, cosh y)

int ComplexCos(const BcdComplex* z, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  BcdReal sh, ch, c, s;
  int status = BcdSinhCosh(&Z.im, &sh, &ch);
  status = std::max(status, BcdCos(&Z.re, &c, mode));
  status = std::max(status, BcdSin(&Z.re, &s, mode));
  status = std::max(status, BcdMul(&ch, &c, &out->re));
  status = std::max(status, BcdMul(&sh, &s, &out->im));
  BcdNegate(&out->im);
  return status;
}

// sin(x + iy) = sin x cosh y + i cos x sinh y, with the mode applying to x as in ComplexCos.
int ComplexSin(const BcdComplex* z, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  BcdReal sh, ch, c, s;
  int status = BcdSinhCosh(&Z.im, &sh, &ch);
  status = std::max(status, BcdCos(&Z.re, &c, mode));
  status = std::max(status, BcdSin(&Z.re, &s, mode));
  status = std::max(status, BcdMul(&ch, &s, &out->re));
  return std::max(status, BcdMul(&sh, &c, &out->im));
}

// Forms the tangent first and, when isTan is zero, returns its reciprocal as the cotangent.
int ComplexTanCot(const BcdComplex* z, BcdComplex* out, int mode, int isTan) {
  const BcdComplex Z = *z;
  // tan z = (sin x cos x + i Sh Ch) / (Sh^2 + cos^2 x).
  BcdReal sh, ch, c, s, d, c2;
  BcdSinhCosh(&Z.im, &sh, &ch);
  BcdCos(&Z.re, &c, mode);
  BcdSin(&Z.re, &s, mode);
  BcdMul(&sh, &sh, &d);
  BcdMul(&c, &c, &c2);
  BcdAdd(&d, &c2, &d, Subtract::No);
  // The denominator is zero where both sinh y and cos x are, which is a pole of the tangent. The
  // cotangent is 0 there, so it is returned without dividing.
  if (!isTan && BcdIsZero(&d)) {
    out->re = kBcdZero;
    out->im = kBcdZero;
    return BCD_EXACT;
  }
  BcdComplex t;
  BcdMul(&s, &c, &t.re);
  BcdMul(&sh, &ch, &t.im);
  const int status = BcdDiv(&t.re, &d, &t.re);
  BcdDiv(&t.im, &d, &t.im);
  if (isTan) {
    *out = t;
    return status;
  }
  return RealDivComplex(&kBcdOne, &t, out);
}

// cosh z = cos(iz). The turn by i moves z's imaginary part into the real part, where ComplexCos
// reads it as an angle in the mode.
int ComplexCosh(const BcdComplex* z, BcdComplex* out, int mode) {
  BcdComplex iz;
  ComplexMulI(z, &iz);
  return ComplexCos(&iz, out, mode);
}

// sinh z = -i sin(iz): turned by i on the way in and back by -i on the way out.
int ComplexSinh(const BcdComplex* z, BcdComplex* out, int mode) {
  BcdComplex iz;
  ComplexMulI(z, &iz);
  const int status = ComplexSin(&iz, &iz, mode);
  ComplexMulMinusI(&iz, out);
  return status;
}

// tanh z = -i tan(iz), by the same two turns as ComplexSinh.
int ComplexTanh(const BcdComplex* z, BcdComplex* out, int mode) {
  BcdComplex iz;
  ComplexMulI(z, &iz);
  const int status = ComplexTanCot(&iz, &iz, mode, 1);
  ComplexMulMinusI(&iz, out);
  return status;
}

// ---------------------------------------------------------------------------------------------
// Inverse functions

int ComplexAsinAcos(const BcdComplex* z, BcdComplex* outAcos, BcdComplex* outAsin, int mode) {
  const BcdComplex Z = *z;
  const BcdReal& x = Z.re;
  const BcdReal& y = Z.im;
  const int working = WorkingMode(mode);
  BcdReal a, ap1, am1, y2, t;
  BcdAbsCopy(&x, &a);
  BcdAdd(&a, &kBcdOne, &ap1, Subtract::No);
  BcdSub(&a, &kBcdOne, &am1);
  BcdMul(&y, &y, &y2);
  // R = sqrt((a + 1)^2 + y^2), Q = sqrt((a - 1)^2 + y^2).
  BcdReal r, q;
  BcdMul(&ap1, &ap1, &t);
  BcdAdd(&t, &y2, &r, Subtract::No);
  BcdSqrt(&r, &r);
  BcdMul(&am1, &am1, &t);
  BcdAdd(&t, &y2, &q, Subtract::No);
  BcdSqrt(&q, &q);
  // R - (a + 1) and Q - |a - 1| without cancellation.
  BcdReal dr, dq, absAm1;
  // R^2 - (a + 1)^2 = y^2, so R - (a + 1) = y^2 / (R + a + 1). Subtracting directly would lose the
  // digits when y is small.
  BcdAdd(&r, &ap1, &t, Subtract::No);
  BcdDiv(&y2, &t, &dr);
  BcdAbsCopy(&am1, &absAm1);
  BcdAdd(&q, &absAm1, &t, Subtract::No);
  // The sum is zero when z is 1 or -1, where Q and |a - 1| both vanish; the difference is then 0
  // and the division would be 0 / 0.
  if (BcdIsZero(&t)) {
    dq = kBcdZero;
  } else {
    BcdDiv(&y2, &t, &dq);
  }
  BcdReal sumD, rqMinus2, rqMinus2a, twice;
  BcdAdd(&dr, &dq, &sumD, Subtract::No);
  // With a at least 1, |a - 1| is a - 1, so R + Q - 2 is the two differences plus 2(a - 1), and R
  // + Q - 2a is the differences alone. Below 1 the roles change over. For z = 2, R = 3, Q = 1, the
  // differences are 0 and R + Q - 2 = 2.
  if (!BcdLess(&a, &kBcdOne)) {
    BcdDouble(&am1, &twice);
    BcdAdd(&sumD, &twice, &rqMinus2, Subtract::No);
    rqMinus2a = sumD;
  } else {
    rqMinus2 = sumD;
    BcdSub(&kBcdOne, &a, &twice);
    BcdDouble(&twice, &twice);
    BcdAdd(&sumD, &twice, &rqMinus2a, Subtract::No);
  }
  // A = (R + Q) / 2, B = 2x / (R + Q), 1 - |B| = (R + Q - 2a) / (R + Q).
  BcdReal s, bigA, aMinus1, b, oneMinusB, absB, rootOneMinusB2;
  BcdAdd(&r, &q, &s, Subtract::No);
  BcdHalf(&s, &bigA);
  BcdHalf(&rqMinus2, &aMinus1);
  BcdDouble(&x, &t);
  BcdDiv(&t, &s, &b);
  BcdDiv(&rqMinus2a, &s, &oneMinusB);
  BcdAbsCopy(&b, &absB);
  // sqrt(1 - B^2) is taken as sqrt((1 + |B|)(1 - |B|)), using the difference already formed
  // without cancellation.
  BcdAdd(&kBcdOne, &absB, &t, Subtract::No);
  BcdMul(&t, &oneMinusB, &t);
  BcdSqrt(&t, &rootOneMinusB2);
  // acosh A = ln(1 + ((A - 1) + sqrt((A - 1)(A + 1)))).
  BcdReal acoshA;
  BcdAdd(&bigA, &kBcdOne, &t, Subtract::No);
  BcdMul(&aMinus1, &t, &t);
  BcdSqrt(&t, &t);
  BcdAdd(&aMinus1, &t, &t, Subtract::No);
  BcdLnp1(&t, &acoshA);
  // Sets the sign for the arcsine: that of y, and on the real axis negative for positive x. So z =
  // 2, with A = 2, gives the arcsine an imaginary part of about -1.317 and the arccosine +1.317.
  if (IsNegative(y) || (BcdIsZero(&y) && BcdLess(&kBcdZero, &x))) BcdNegate(&acoshA);

  // Near |B| = 1 the arcsine and arccosine are too sensitive to B's last digits, so above 0.7 they
  // are taken from sqrt(1 - B^2), which is then below about 0.72.
  const bool smallB = BcdMagnitudeLessEqual(&absB, &kSeventenths);
  if (outAcos) {
    BcdReal re;
    if (smallB) {
      BcdArcTrig(&b, &re, TRIG_COS, working);
    } else {
      BcdArcTrig(&rootOneMinusB2, &re, TRIG_SIN, working);
      // The root has lost B's sign. For B = -0.8 it is 0.6, whose arcsine is about 36.87 degrees,
      // and 180 - 36.87 = 143.13 is the arccosine.
      if (IsNegative(b)) BcdSub(&HalfTurn(working), &re, &re);
    }
    FinishAngle(&re, mode);
    outAcos->re = re;
    outAcos->im = acoshA;
    // The arccosine is a quarter turn less the arcsine, so its imaginary part has the opposite
    // sign.
    BcdNegate(&outAcos->im);
  }
  if (outAsin) {
    BcdReal re;
    if (smallB) {
      BcdArcTrig(&b, &re, TRIG_SIN, working);
    } else {
      BcdArcTrig(&rootOneMinusB2, &re, TRIG_COS, working);
      BcdAbs(&re);
      // The arccosine of the root is the arcsine of |B|, so the sign of B is put back: B = -0.8
      // gives about -53.13 degrees.
      if (IsNegative(b)) BcdNegate(&re);
    }
    FinishAngle(&re, mode);
    outAsin->re = re;
    outAsin->im = acoshA;
  }
  return BCD_EXACT;
}

// The real part is half the angle of a helper number w and the imaginary part a quarter of a
// logarithm. For z = 1, w is 0 + 2i with an angle of 90 degrees, and half of that is 45.
int ComplexAtan(const BcdComplex* z, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  const BcdReal& x = Z.re;
  const BcdReal& y = Z.im;
  BcdReal absY;
  BcdAbsCopy(&y, &absY);
  if (BcdIsZero(&x) && IsExactly(absY, BCD_KIND_POSITIVE, BCD_ONE_MANTISSA)) {
    // The poles +-i: the huge value, which the caller's rounding clamps to MAXREAL.
    out->re = kBcdZero;
    out->im = IsNegative(y) ? kBcdConstants.minusLargestWorking : kBcdConstants.largestWorking;
    return BCD_EXACT;
  }
  const int working = WorkingMode(mode);
  // Real part: arg((1 + y)(1 - y) - x^2 + 2xi) / 2.
  BcdComplex w;
  BcdReal t, u, x2;
  int status = BcdAdd(&kBcdOne, &y, &t, Subtract::No);
  status = std::max(status, BcdSub(&kBcdOne, &y, &u));
  status = std::max(status, BcdMul(&t, &u, &t));
  status = std::max(status, BcdMul(&x, &x, &x2));
  status = std::max(status, BcdSub(&t, &x2, &w.re));
  status = std::max(status, BcdDouble(&x, &w.im));
  BcdReal re;
  status = std::max(status, ComplexArg(&w, &re, working));
  status = std::max(status, BcdHalf(&re, &re));
  // On the imaginary axis w is real, so its angle does not carry the sign of y. For z = -2i, w is
  // -3, half its angle is 90 degrees, and this makes it -90.
  if (BcdIsZero(&x) && IsNegative(re) != IsNegative(y)) BcdNegate(&re);
  // Imaginary part: ln(1 + 4|y| / ((|y| - 1)^2 + x^2)) / 4.
  BcdReal im, d;
  status = std::max(status, BcdSub(&absY, &kBcdOne, &d));
  status = std::max(status, BcdMul(&d, &d, &d));
  status = std::max(status, BcdAdd(&d, &x2, &d, Subtract::No));
  // Two doublings give 4|y|, and the two halvings below divide the logarithm by 4. For z = 0.5i
  // the quotient is 2 / 0.25 = 8, and ln 9 / 4 is about 0.549.
  BcdDouble(&absY, &t);
  BcdDouble(&t, &t);
  status = std::max(status, BcdDiv(&t, &d, &t));
  status = std::max(status, BcdLnp1(&t, &im));
  BcdHalf(&im, &im);
  BcdHalf(&im, &im);
  // The logarithm was worked out from |y|; the imaginary part is odd in y, so the sign returns
  // here.
  if (IsNegative(y)) BcdNegate(&im);
  FinishAngle(&re, mode);
  out->re = re;
  out->im = im;
  return status;
}

// atanh z = -i atan(iz). The angle in the given mode ends up in the imaginary part.
int ComplexAtanh(const BcdComplex* z, BcdComplex* out, int mode) {
  BcdComplex iz;
  ComplexMulI(z, &iz);
  const int status = ComplexAtan(&iz, &iz, mode);
  ComplexMulMinusI(&iz, out);
  return status;
}

int ComplexAcot(const BcdComplex* z, BcdComplex* out, int mode) {
  const BcdComplex Z = *z;
  if (BcdComplexIsZero(&Z)) {
    // acot 0 is a quarter turn in the units of the mode; 90 reads the same in decimal degrees and
    // in degrees, minutes and seconds.
    out->re = mode == ANGLE_RADIANS ? kBcdHalfPi : mode == ANGLE_GRADIANS ? kHundred : kNinety;
    out->im = kBcdZero;
    return BCD_EXACT;
  }
  BcdComplex w, r;
  // Elsewhere acot z = atan(1 / z). If the reciprocal or the arctangent fails, the result is 0
  // with minus infinity as the imaginary part and BCD_INFINITE_RESULT.
  const int status = RealDivComplex(&kBcdOne, &Z, &w);
  if (status <= BCD_INEXACT) {
    const int atanStatus = ComplexAtan(&w, &r, mode);
    if (atanStatus <= BCD_INEXACT) {
      *out = r;
      return atanStatus;
    }
  }
  out->re = kBcdZero;
  out->im = kBcdConstants.minusInfinityUser;
  return BCD_INFINITE_RESULT;
}

int ComplexAcosh(const BcdComplex* z, BcdComplex* out, int mode) {
  BcdComplex t;
  const int status = ComplexAsinAcos(z, &t, nullptr, mode);
  // acosh z is i or -i times acos z, chosen so that the real part is not negative. For z = 2 the
  // arccosine is about 1.317i, so -i is used and the result is 1.317.
  if (BcdLessEqual(&t.im, &kBcdZero)) {
    ComplexMulI(&t, out);
  } else {
    ComplexMulMinusI(&t, out);
  }
  return status;
}

// asinh z = -i asin(iz), worked in place: z is argument, intermediate and result, which the called
// functions allow because they copy their input first.
int ComplexAsinh(BcdComplex* z, int mode) {
  ComplexMulI(z, z);
  const int status = ComplexAsinAcos(z, nullptr, z, mode);
  ComplexMulMinusI(z, z);
  return status;
}
