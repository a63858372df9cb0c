// The engine routines behind the binary forms of reals.
#include "numbers/binaryreal.h"

// Takes the operands that the inline BinaryMul, BinaryAdd and BinaryDiv leave: both are turned
// into BcdReal records, the decimal routine works on them, and its result is turned back, with
// BcdDiv's status returned beside the quotient.
BinaryReal BinaryMulSlow(const BinaryReal& a, const BinaryReal& b) {
  const BcdReal x = BcdFromBinary(a), y = BcdFromBinary(b);
  BcdReal r = kBcdZero;
  BcdMul(&x, &y, &r);
  return BinaryFromBcd(r);
}

BinaryReal BinaryAddSlow(const BinaryReal& a, const BinaryReal& b, Subtract subtract) {
  const BcdReal x = BcdFromBinary(a), y = BcdFromBinary(b);
  BcdReal r = kBcdZero;
  BcdAdd(&x, &y, &r, subtract);
  return BinaryFromBcd(r);
}

int BinaryDivSlow(const BinaryReal& a, const BinaryReal& b, BinaryReal* out) {
  const BcdReal x = BcdFromBinary(a), y = BcdFromBinary(b);
  BcdReal r = kBcdZero;
  const int status = BcdDiv(&x, &y, &r);
  *out = BinaryFromBcd(r);
  return status;
}
