// The four operations rounded to 12 digits, by value: what plot mappings chain step by step.
#pragma once

#include "numbers/dcboperationsc.h"

namespace rounded {

inline BcdReal Add(const BcdReal& a, const BcdReal& b) {
  BcdReal r;
  BcdAddRound(&a, &b, &r);
  return r;
}
inline BcdReal Sub(const BcdReal& a, const BcdReal& b) {
  BcdReal r;
  BcdSubRound(&a, &b, &r);
  return r;
}
inline BcdReal Mul(const BcdReal& a, const BcdReal& b) {
  BcdReal r;
  BcdMulRound(&a, &b, &r);
  return r;
}
inline BcdReal Div(const BcdReal& a, const BcdReal& b) {
  BcdReal r;
  BcdDivRound(&a, &b, &r);
  return r;
}

// v rounded to 12 digits.
inline BcdReal Round12(BcdReal v) {
  BcdRound12(0, &v, 0);
  return v;
}
inline BcdReal Undefined() {
  BcdReal v{};
  v.kind = BCD_KIND_UNDEFINED;
  return v;
}

}  // namespace rounded
