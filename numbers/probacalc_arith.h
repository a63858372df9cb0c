// A thin value wrapper over the 15-digit engine operations, so that the distribution and
// inference formulas read as formulas. Every operator is the unrounded engine operation; statuses
// are dropped (special values carry the failures). Not for use outside numbers/.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/trancendentalcalc.h"

namespace proba {

struct Real {
  BcdReal v;
};

inline Real R(const BcdReal& b) { return Real{b}; }
inline Real R(const BcdReal* b) { return Real{*b}; }
inline Real Int(int32_t n) {
  Real r;
  IntToBcd(n, &r.v);
  return r;
}

inline Real operator+(Real a, Real b) {
  Real o;
  BcdAdd(&a.v, &b.v, &o.v, Subtract::No);
  return o;
}
inline Real operator-(Real a, Real b) {
  Real o;
  BcdAdd(&a.v, &b.v, &o.v, Subtract::Yes);
  return o;
}
inline Real operator*(Real a, Real b) {
  Real o;
  BcdMul(&a.v, &b.v, &o.v);
  return o;
}
inline Real operator/(Real a, Real b) {
  Real o;
  BcdDiv(&a.v, &b.v, &o.v);
  return o;
}
inline Real operator-(Real a) {
  BcdNegate(&a.v);
  return a;
}
inline Real& operator+=(Real& a, Real b) { return a = a + b; }
inline Real& operator-=(Real& a, Real b) { return a = a - b; }
inline Real& operator*=(Real& a, Real b) { return a = a * b; }
inline Real& operator/=(Real& a, Real b) { return a = a / b; }

inline bool operator<(Real a, Real b) { return BcdLess(&a.v, &b.v); }
inline bool operator<=(Real a, Real b) { return BcdLessEqual(&a.v, &b.v); }
inline bool operator>(Real a, Real b) { return BcdLess(&b.v, &a.v); }
inline bool operator>=(Real a, Real b) { return BcdLessEqual(&b.v, &a.v); }
// Same value (two zeros are equal; undefined equals nothing).
inline bool operator==(Real a, Real b) {
  if (BcdIsZero(&a.v) && BcdIsZero(&b.v)) return true;
  return BcdSameValue(&a.v, &b.v);
}
inline bool operator!=(Real a, Real b) { return !(a == b); }

inline bool IsFinite(Real a) { return BcdIsFinite(&a.v); }
inline bool IsUndefined(Real a) { return BcdIsUndefined(&a.v); }
inline bool IsZero(Real a) { return BcdIsZero(&a.v); }
inline bool IsNegative(Real a) { return a.v.kind < 0; }

inline Real Abs(Real a) {
  BcdAbs(&a.v);
  return a;
}
inline Real Sqrt(Real a) {
  Real o;
  BcdSqrt(&a.v, &o.v);
  return o;
}
inline Real Ln(Real a) {
  Real o;
  BcdLn(&a.v, &o.v);
  return o;
}
inline Real Exp(Real a) {
  Real o;
  BcdExpExpm1(&a.v, &o.v, nullptr);
  return o;
}
inline Real Pow(Real a, Real b) {
  Real o;
  BcdPow(&a.v, &b.v, &o.v, POW_SPECIAL_VALUES);
  return o;
}
// Rounded to 12 digits.
inline Real Round12(Real a) {
  BcdRound12(0, &a.v, 0);
  return a;
}

}  // namespace proba
