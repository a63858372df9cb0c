/*
 * Turns x and y into a polar radius and angle, both rounded to 12 digits. The angle starts as an
 * arctangent or a quarter turn and is shifted by HalfTurn where the quotient y / x cannot tell
 * opposite quadrants apart.
 */
#include "numbers/polarangle.h"

#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

BcdReal Modulus(const BcdReal& x, const BcdReal& y) {
  BcdReal xx, yy, sum, root;
  BcdMulRound(&x, &x, &xx);
  BcdMulRound(&y, &y, &yy);
  BcdAddRound(&xx, &yy, &sum);
  BcdRound12(BcdSqrt(&sum, &root), &root, 0);
  return root;
}

BcdReal HalfTurn(AngleUnit unit) { return unit == AngleUnit::Degrees ? IntToBcdValue(180) : kBcdPi; }

BcdReal Argument(const BcdReal& x, const BcdReal& y, AngleUnit unit) {
  const int mode = unit == AngleUnit::Degrees ? ANGLE_DEGREES : ANGLE_RADIANS;
  BcdReal out{};
  if (BcdIsUndefined(&x) || BcdIsUndefined(&y)) return out;
  const BcdReal zero = IntToBcdValue(0);
  if (BcdIsZero(&x)) {
    if (BcdIsZero(&y)) return out;
    BcdReal quarter = HalfTurn(unit), two = IntToBcdValue(2);
    BcdDivRound(&quarter, &two, &out);
    if (BcdLess(&y, &zero)) BcdNegate(&out);
    return out;
  }
  BcdReal ratio;
  BcdDivRound(&y, &x, &ratio);
  BcdRound12(BcdArcTrig(&ratio, &out, TRIG_TAN, mode), &out, 0);
  if (BcdLess(&x, &zero)) {
    const BcdReal half = HalfTurn(unit);
    // (−1, 1) gives atan(−1) = −45, and adding 180 makes 135; (−1, −1) gives 45 − 180 = −135.
    BcdAdd(&out, &half, &out, BcdLess(&y, &zero) ? Subtract::Yes : Subtract::No);
    BcdRound12(0, &out, 0);
  }
  return out;
}
