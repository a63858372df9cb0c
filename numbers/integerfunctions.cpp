// Factorial and gamma, combinations and permutations, MOD, n-th root, digit rounding, integer
// parts and the saturating integer conversions.
#include "numbers/integerfunctions.h"

#include <cstring>

#include "numbers/conversions.h"
#include "numbers/trancendentalcalc.h"

using namespace bcdwide;

// 253.119055437: a mantissa holds a zero nibble and then 15 decimal digits, the first standing
// before the decimal point, scaled by ten to the exponent. For larger arguments BcdFactorial
// answers kBcdMaxReal instead of calculating.
const BcdReal kBcdFactorialLimit = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0253119055437000ull);

namespace {

// Non-integers below this bound get 0 without calculation, which also limits the length of the
// shifting loop in BcdFactorial.
const BcdReal kMinus253 = MakeBcdReal(BCD_KIND_NEGATIVE, 2, 0x0253000000000000ull);
// This and the constants down to kDenominator2 serve BcdStirlingFactorial only. The kFraction
// values are stored negative, so the formula there can use additions throughout.
const BcdReal kTwelve = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0120000000000000ull);
const BcdReal kSixty = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0600000000000000ull);
const BcdReal kPoint4 = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0400000000000000ull);
const BcdReal kLnSqrt2Pi = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0918938533204673ull);
const BcdReal kFraction1 = MakeBcdReal(BCD_KIND_NEGATIVE, 2, 0x0495920119017593ull);
const BcdReal kFraction2 = MakeBcdReal(BCD_KIND_NEGATIVE, 1, 0x0765594818140208ull);
const BcdReal kFraction3 = MakeBcdReal(BCD_KIND_NEGATIVE, 0, 0x0121142857142857ull);
const BcdReal kDenominator1 = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0303479606073615ull);
const BcdReal kDenominator2 = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0933584905660377ull);
// 10^12: COMB and PERM take integers of at most 12 digits.
const BcdReal kTenPow12 = MakeBcdReal(BCD_KIND_POSITIVE, 12, BCD_ONE_MANTISSA);

// The undefined value is the record with every byte 0, which differs from the finite number
// kBcdZero.
void SetUndefined(BcdReal* out) { std::memset(out, 0, sizeof *out); }

// Digits below the units position of a finite x (those that IP drops).
uint64_t FractionMask(int32_t exponent) {
  // With exponent e the first e + 1 digits are whole and 14 − e are fraction, four bits each: for
  // 253.119 (e = 2) the low 48 bits are set. The two guards also keep the shift below 64 bits.
  if (exponent < 0) return ~0ull;
  if (exponent >= 14) return 0;
  return (1ull << (4 * (14 - exponent))) - 1;
}

// False for infinities and undefined, so floor and ceiling pass those on without adjusting them.
bool HasFractionDigits(const BcdReal* x) {
  return BcdIsFinite(x) && (x->mantissa & FractionMask(x->exponent)) != 0;
}

// n! for 0 <= n <= 253: the exact product in base 10^9, rounded once to 12 digits.
int IntegerFactorial(int n, BcdReal* out) {
  // Room for 576 digits; 253! has 500 and fills 56 limbs, least significant first. A larger n
  // needs a larger array, so callers must keep the range.
  uint32_t limbs[64];
  int count = 1;
  limbs[0] = 1;
  for (int i = 2; i <= n; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < count; ++j) {
      const uint64_t v = static_cast<uint64_t>(limbs[j]) * static_cast<uint64_t>(i) + carry;
      limbs[j] = static_cast<uint32_t>(v % 1000000000u);
      carry = v / 1000000000u;
    }
    // The carry is at most i − 1, far below 10^9, so one new limb is enough per factor.
    if (carry) limbs[count++] = static_cast<uint32_t>(carry);
  }
  // Leading 15 digits, the rest folded into the sticky flag.
  uint64_t mantissa = 0;
  int taken = 0, total = 0, sticky = 0;
  for (int j = count - 1; j >= 0; --j) {
    int digits[9];
    uint32_t v = limbs[j];
    for (int d = 8; d >= 0; --d) {
      digits[d] = static_cast<int>(v % 10);
      v /= 10;
    }
    for (int d = 0; d < 9; ++d) {
      // Only the top limb can start with zeros that don't count; once a digit has been seen, later
      // zeros are significant and must be counted in total, which supplies the decimal exponent.
      if (total == 0 && digits[d] == 0) continue;  // leading zeros of the top limb
      ++total;
      if (taken < 15) {
        mantissa = (mantissa << 4) | static_cast<uint64_t>(digits[d]);
        ++taken;
      } else if (digits[d] != 0) {
        // One nonzero digit beyond the fifteenth is enough to tell the rounding that the kept
        // digits are not the whole value.
        sticky = 1;
      }
    }
  }
  // Short products are moved up to the leading digit position: 5! = 120 has three digits, is
  // shifted by twelve and gets exponent 2.
  mantissa <<= 4 * (15 - taken);
  *out = kBcdZero;
  SetFinite(out, false, total - 1, mantissa);
  return BcdRound12(sticky, out, 0);
}

// A running product kept as a 31-digit BCD integer times a power of ten.
struct WideProduct {
  // The value is mag · 10^exponent, so the initial state is 1. The magnitude has no sign of its
  // own, hence the separate flag.
  Wide mag = kOne30;
  int32_t exponent = -30;
  bool negative = false;

  void Multiply(const BcdReal* t) {
    // The factor's mantissa counts as d.ddd with 14 decimals, and the scaled multiply takes those
    // off, so adding t's exponent alone keeps the value right.
    mag = WMulWide(mag, t->mantissa, 15);
    exponent += t->exponent;
    const int digits = WDigits(mag);
    // Two leading digits such as 9 · 9 push the product to 32 digits, so it is brought back to 31
    // before the next factor. WDivToBcd in the callers is then given operands of equal length.
    if (digits > 31) {
      mag = WShr(mag, digits - 31);
      exponent += digits - 31;
    } else if (digits < 31) {
      mag = WShl(mag, 31 - digits);
      exponent -= 31 - digits;
    }
    if (t->kind < 0) negative = !negative;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Factorial

int BcdStirlingFactorial(BcdReal* x) {
  // Works in place: x is the argument on entry and the factorial on return. It uses x! = Γ(z) with
  // z = x + 1 and is accurate only for larger arguments; BcdFactorial passes values above 6.
  BcdReal z, s, a, t, correction, zHalf;
  BcdAdd(x, &kBcdOne, &z, Subtract::No);
  BcdMul(&z, &z, &s);
  BcdMul(&s, &kTwelve, &s);
  BcdAdd(&s, &kSixty, &t, Subtract::No);
  // The continued fraction in s = 12z² is evaluated from the innermost term outwards, with a
  // reused at each level. The last division, z/(s + 0.4 + …), gives 1/(12z) as its leading term.
  BcdDiv(&kFraction1, &t, &a);
  BcdAdd(&a, &kDenominator1, &a, Subtract::No);
  BcdAdd(&a, &s, &a, Subtract::No);
  BcdDiv(&kFraction2, &a, &a);
  BcdAdd(&a, &kDenominator2, &a, Subtract::No);
  BcdAdd(&a, &s, &a, Subtract::No);
  BcdDiv(&kFraction3, &a, &a);
  BcdAdd(&a, &kPoint4, &a, Subtract::No);
  BcdAdd(&a, &s, &t, Subtract::No);
  BcdDiv(&z, &t, &correction);  // the Binet correction 1/(12z) - 1/(360z^3) + ...
  // (z - 1/2) ln z - z + ln √(2π) + correction, summed at 24 decimals so that the exponent keeps
  // the digits that e^t needs for a result of 12 good digits.
  BcdSub(&z, &kBcdHalfConstant, &zHalf);
  const Fixed ln = LnFinitePositive(&z, nullptr);
  Wide p = WMulWide(ln.mag, zHalf.mantissa, 15);
  int scale = ln.scale - zHalf.exponent;
  // A product filling all 32 digits gives up its last one, with the scale lowered to match, which
  // leaves headroom for the additions.
  if (WDigits(p) > 31) {
    p = WShr(p, 1);
    scale -= 1;
  }
  // All terms are aligned to 24 decimals before they are added. The sum stays below 10^4, so it
  // needs at most 28 digits.
  Wide sum = WShift(p, 24 - scale);
  sum = WAdd(sum, BcdToWide(&kLnSqrt2Pi, 24));
  sum = WAdd(sum, BcdToWide(&correction, 24));
  // z is subtracted last, so the running sum never drops below 0. For x = 6.5 the total is about
  // 7.534, and its exponential is about 1871.25.
  sum = WSub(sum, BcdToWide(&z, 24));
  ExpOfFixed(Fixed{sum, 24, false, false}, x, nullptr);
  return BCD_INEXACT;
}

int BcdFactorial(const BcdReal* x, BcdReal* out) {
  if (BcdIsUndefined(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  // Overflow is answered by the largest real with an exact status rather than by an error. The
  // test also guarantees that integers reaching IntegerFactorial fit its array.
  if (BcdLess(&kBcdFactorialLimit, x)) {
    *out = kBcdMaxReal;
    return BCD_EXACT;
  }
  if (BcdIsInteger(x)) {
    if (BcdIsZero(x)) {
      *out = kBcdOne;
      return BCD_EXACT;
    }
    // Negative integers are poles of the factorial. The sign of the infinity alternates with
    // parity, where −1 stands for odd: (−1)! gives minus infinity, (−2)! plus infinity.
    if (x->kind < 0) {
      *out = BcdParity(x) == -1 ? kBcdConstants.minusInfinityUser : kBcdConstants.plusInfinityUser;
      return BCD_EXACT;
    }
    return IntegerFactorial(BcdToInt(x), out);
  }
  if (BcdLess(x, &kMinus253)) {
    // The true value is far below the smallest real.
    *out = kBcdZero;
    return BCD_INEXACT;
  }
  BcdReal k;
  // Number of unit steps that lift x above 6, where the Stirling formula is good enough: x = 2.5
  // gives 4 and x = −2.5 gives 9. From x = 6 upwards nothing remains to be shifted.
  BcdSub(&kBcdConstants.seven, x, &k);
  BcdIntPart(&k, &k);
  const int32_t steps = BcdToInt(&k);
  int status = BCD_INEXACT;
  if (steps <= 0) {
    *out = *x;
    BcdStirlingFactorial(out);
  } else {
    // x! = (x + k)! / ((x + 1)(x + 2)...(x + k)), the product kept at 31 digits.
    BcdReal y, s, t;
    BcdAdd(x, &k, &y, Subtract::No);
    s = y;
    BcdStirlingFactorial(&s);
    WideProduct p;
    t = *x;
    // t runs through x + 1 … x + k, and p collects the sign of negative factors. For x = 2.5 the
    // product 3.5·4.5·5.5·6.5 is about 563.06, and 1871.25 divided by it gives about 3.3234.
    for (int32_t i = 1; i <= steps; ++i) {
      BcdAdd(&t, &kBcdOne, &t, Subtract::No);
      p.Multiply(&t);
    }
    // Sixteen added digits turn the 15-digit mantissa into a 31-digit integer like p.mag. The
    // weight of its last digit becomes s.exponent − 30, which the next line accounts for.
    status = WDivToBcd(WShl(s.mantissa, 16), p.mag, p.negative, out) | BCD_INEXACT;
    const int64_t exponent = static_cast<int64_t>(out->exponent) + (s.exponent - 30) - p.exponent;
    // A result below the working range becomes 0 instead of getting an exponent that the rounding
    // could not handle.
    if (exponent < BCD_WORKING_EXPONENT_MIN) {
      *out = kBcdZero;
    } else {
      out->exponent = static_cast<int32_t>(exponent);
    }
  }
  return BcdRound12(status, out, 0);
}

// ---------------------------------------------------------------------------------------------
// Combinations and permutations

int RealCombPerm(const BcdReal* k, const BcdReal* n, BcdReal* out, int isPerm) {
  // The arguments come as k, then n. Undefined input and infinity over infinity are not errors:
  // the result is undefined but the status exact, unlike the domain check that follows.
  if (BcdIsUndefined(k) || BcdIsUndefined(n) || (BcdIsPlusInfinity(k) && BcdIsPlusInfinity(n))) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (k->kind < 0 || n->kind < 0 || (BcdIsFinite(n) && !BcdLess(n, &kTenPow12)) || !BcdIsInteger(k) ||
      !BcdIsInteger(n)) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  if (BcdLess(n, k)) {
    *out = kBcdZero;
    return BCD_EXACT;
  }
  if (BcdIsPlusInfinity(n)) {
    *out = kBcdPlusInfinity;
    return BCD_EXACT;
  }
  BcdReal d, m;
  BcdSub(n, k, &d);
  // With n − k of 0 or 1 the product is n! itself, so the exact integer factorial is used.
  if (isPerm && (BcdIsZero(&d) || BcdSameValue(&d, &kBcdOne))) return BcdFactorial(n, out);
  m = *k;
  // C(n, k) = C(n, n − k), so the smaller of the two becomes the loop count: C(50, 48) takes two
  // factors instead of 48. Permutations have no such symmetry.
  if (!isPerm && BcdLess(&d, &m)) {
    const BcdReal swap = d;
    d = m;
    m = swap;
  }
  // The loop ends on equality of i and m, so stray guard digits left by the subtraction must go,
  // or i could step past m.
  d.mantissa &= ~BCD_GUARD_MASK;
  m.mantissa &= ~BCD_GUARD_MASK;
  // PERM = Π (d + i), COMB = Π (d + i) / i for i = 1 ... m: numerator and denominator are kept
  // at 31 digits and divided once, so that hundreds of factors do not wear the 12th digit.
  WideProduct numerator, denominator;
  BcdReal i = kBcdZero, t;
  // The quotient's decimal exponent, as the loop's stop at 10^500.
  auto quotientExponent = [&] {
    // Both magnitudes have 31 digits, so their quotient lies between 0.1 and 10, and it is below 1
    // exactly when the numerator's is the smaller.
    return numerator.exponent - denominator.exponent - (numerator.mag < denominator.mag ? 1 : 0);
  };
  // Stopping at 10^500 is sound because no step makes the result smaller: d + i and (d + i)/i are
  // at least 1. This also bounds the loop for huge m. C(5, 2) runs with d = 3: 4·5 over 1·2 gives
  // 10.
  while (!BcdSameValue(&i, &m) && quotientExponent() < 500) {
    BcdAdd(&i, &kBcdOne, &i, Subtract::No);
    BcdAdd(&d, &i, &t, Subtract::No);
    numerator.Multiply(&t);
    if (!isPerm) denominator.Multiply(&i);
  }
  int status = WDivToBcd(numerator.mag, denominator.mag, false, out);
  const int64_t exponent = static_cast<int64_t>(out->exponent) + numerator.exponent - denominator.exponent;
  // After an early stop the exponent is held at the working maximum and left to BcdRound12. No
  // lower check is needed, as the quotient is at least 1.
  out->exponent = exponent > BCD_WORKING_EXPONENT_MAX ? BCD_WORKING_EXPONENT_MAX : static_cast<int32_t>(exponent);
  return BcdRound12(status, out, 0);
}

// ---------------------------------------------------------------------------------------------
// MOD

int BcdMod(const BcdReal* x, const BcdReal* y, BcdReal* out) {
  if (!BcdIsFinite(x) || !BcdIsFinite(y)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  // A zero divisor returns x unchanged instead of failing.
  if (BcdIsZero(x) || BcdIsZero(y)) {
    *out = *x;
    return BCD_EXACT;
  }
  const bool signsDiffer = (x->kind < 0) != (y->kind < 0);
  if (!BcdCompareMagnitude(x, y)) {
    // Remainder of the mantissas by long division, in units of y's exponent.
    int64_t n = static_cast<int64_t>(x->exponent) - y->exponent;
    const Wide ym = y->mantissa;
    Wide r = x->mantissa;
    // Since |x| >= |y|, a smaller mantissa means that x has the larger exponent, so n is at least
    // 1 here and cannot fall below 0.
    if (r < ym) {
      r = WShl(r, 1);
      --n;
    }
    // Decimal long division that keeps only the remainder. 17 mod 5 starts as 1.7 against 5 with n
    // = 1, is shifted to 17 with n = 0, and three subtractions leave 2.
    for (;;) {
      while (r >= ym) r = WSub(r, ym);
      if (n == 0) break;
      r = WShl(r, 1);
      --n;
    }
    // The result takes the sign of y, as in floored division: −17 mod 5 turns the 2 into 3, and 17
    // mod −5 gives −3. A zero remainder must stay 0, not become y.
    if (signsDiffer && r != 0) r = WSub(ym, r);
    BcdReal result = *y;
    result.mantissa = static_cast<uint64_t>(r);
    result.kind = y->kind < 0 ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
    const int status = BcdNormalize(BCD_EXACT, &result);
    *out = result;
    return status;
  }
  if (!signsDiffer) {
    *out = *x;
    return BCD_EXACT;
  }
  // |x| is below |y| and the signs differ, so one addition of y reaches the floored remainder: −2
  // mod 5 is 3.
  return BcdAddSpecial(x, y, out, 0);
}

int RealMod(const BcdReal* x, const BcdReal* y, BcdReal* out) {
  // The inner call has written out before BcdRound12 starts, so the nesting only passes the status
  // along. RealNthRoot works the same way.
  return BcdRound12(BcdMod(x, y, out), out, 0);
}

CasFloat CasFloatMod(CasFloat a, CasFloat b) {
  BcdReal x, y, r;
  CasFloatToBcd(a, &x);
  CasFloatToBcd(b, &y);
  RealMod(&x, &y, &r);
  return BcdToCasFloat(&r);
}

// ---------------------------------------------------------------------------------------------
// n-th root

int BcdNthRootSpecial(const BcdReal* x, const BcdReal* n, BcdReal* out) {
  if (BcdIsUndefined(x) || BcdIsUndefined(n)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  const bool xZero = BcdIsZero(x);
  const bool xOne = BcdSameValue(x, &kBcdOne);
  // With n infinite the exponent 1/n tends to 0. Only x = 0 and x = 1 get a value here; the rest
  // is undefined with an out-of-bounds status.
  if (BcdIsInfinite(n)) {
    if (xZero) {
      *out = BcdIsPlusInfinity(n) ? kBcdZero : kBcdPlusInfinity;
    } else if (xOne) {
      *out = kBcdOne;
    } else {
      SetUndefined(out);
      return BCD_OUT_OF_BOUNDS;
    }
    return BCD_EXACT;
  }
  if (BcdIsInfinite(x)) {
    if (BcdSameValue(n, &kBcdOne)) {
      *out = *x;
      return BCD_EXACT;
    }
    SetUndefined(out);
    return BCD_OUT_OF_BOUNDS;
  }
  return BcdNthRoot(x, n, out);
}

int BcdNthRoot(const BcdReal* x, const BcdReal* n, BcdReal* out) {
  // Treated as an infinite exponent 1/n: magnitudes above 1 give plus infinity, those below 1 give
  // 0, and ±1 is undefined.
  if (BcdIsZero(n)) {
    if (BcdIsZero(x)) {
      *out = kBcdZero;
    } else if (BcdSameValue(x, &kBcdOne) || BcdSameValue(x, &kBcdMinusOne)) {
      SetUndefined(out);
    } else if (BcdLess(&kBcdOne, x) || BcdLess(x, &kBcdMinusOne)) {
      *out = kBcdPlusInfinity;
    } else {
      *out = kBcdZero;
    }
    return BCD_EXACT;
  }
  BcdReal r;
  BcdDivFinite(&kBcdOne, n, &r);
  // 1/n is rounded, as 1/3 is, so the power function cannot recognise an odd root of a negative
  // number. The root is taken from the magnitude and negated: the cube root of −8 is −2.
  if (x->kind < 0 && n->kind > 0 && BcdIsInteger(n) && BcdParity(n) == -1) {
    BcdReal magnitude = *x;
    BcdAbs(&magnitude);
    BcdPow(&magnitude, &r, out, POW_SPECIAL_VALUES);
    BcdNegate(out);
    return BCD_INEXACT;
  }
  return BcdPow(x, &r, out, POW_SPECIAL_VALUES);
}

int RealNthRoot(const BcdReal* x, const BcdReal* n, BcdReal* out) {
  return BcdRound12(BcdNthRootSpecial(x, n, out), out, 0);
}

// ---------------------------------------------------------------------------------------------
// Digit rounding and integer parts

int BcdTruncateDigits(const BcdReal* x, int n, BcdReal* out, int flags) {
  return BcdRoundDigits(x, n, out, flags | ROUND_TRUNCATE);
}

void BcdIntPart(const BcdReal* x, BcdReal* out) {
  if (!BcdIsFinite(x)) {
    *out = *x;
    return;
  }
  // A magnitude below 1 becomes the regular zero; masking alone would leave an empty mantissa with
  // a negative exponent and the old sign.
  if (x->exponent < 0) {
    *out = kBcdZero;
    return;
  }
  BcdReal r = *x;
  r.mantissa &= ~FractionMask(x->exponent);
  *out = r;
}

void BcdFracPart(const BcdReal* x, BcdReal* out) {
  if (BcdIsUndefined(x)) {
    SetUndefined(out);
    return;
  }
  if (BcdIsInfinite(x) || x->exponent >= 14) {
    *out = kBcdZero;
    return;
  }
  if (x->exponent < 0) {
    *out = *x;
    return;
  }
  BcdReal r = *x;
  // Shifting by e + 1 digits pushes the whole part out, and the mask clears what landed in the top
  // nibble: 12.5 leaves 5 as the first digit with exponent −1. The guards above keep the shift at
  // 56 bits or less.
  r.mantissa = (x->mantissa << (4 * (x->exponent + 1))) & 0x0FFFFFFFFFFFFFFFull;
  r.exponent = -1;
  // The fraction may begin with zeros, as in 12.05, so the leading digit has to be moved up again.
  BcdNormalize(BCD_EXACT, &r);
  *out = r;
}

void BcdFloor(const BcdReal* x, BcdReal* out) {
  // Decided before BcdIntPart writes, since out may be the same object as x. Truncation raises
  // negative values, so −2.5 becomes −2 and then −3.
  const bool adjust = x->kind < 0 && HasFractionDigits(x);
  BcdIntPart(x, out);
  if (adjust) BcdAddFinite(out, &kBcdMinusOne, out, Subtract::No);
}

void BcdCeiling(const BcdReal* x, BcdReal* out) {
  // The mirror case of BcdFloor: only positive fractions need the extra step, so 2.1 becomes 3
  // while −2.5 stays at −2.
  const bool adjust = x->kind > 0 && HasFractionDigits(x);
  BcdIntPart(x, out);
  if (adjust) BcdAddFinite(out, &kBcdOne, out, Subtract::No);
}

// ---------------------------------------------------------------------------------------------
// Saturating conversions

uint16_t BcdToUInt16(const BcdReal* x) {
  static const BcdReal k65536 = MakeBcdReal(BCD_KIND_POSITIVE, 4, 0x0655360000000000ull);
  if (BcdIsUndefined(x) || BcdLess(x, &kBcdOne)) return 0;
  // Comparing before converting keeps the narrowing cast within 16 bits.
  if (BcdLessEqual(&k65536, x)) return 65535;
  return static_cast<uint16_t>(BcdToInt(x));
}

uint16_t BcdToUInt16Special(const BcdReal* x) {
  // Infinities are settled here, so that BcdToUInt16 sees finite values only.
  if (BcdIsUndefined(x) || BcdIsMinusInfinity(x)) return 0;
  if (BcdIsPlusInfinity(x)) return 65535;
  return BcdToUInt16(x);
}

int32_t BcdToIntAwayFromZero(const BcdReal* x) {
  const bool negative = x->kind < 0;
  const int32_t saturated = negative ? INT32_MIN : INT32_MAX;
  if (x->mantissa == 0) return 0;
  if (x->exponent < 0) return negative ? -1 : 1;
  // An exponent of 10 or more exceeds 32 bits. Up to 9 there are at most ten digits, which the
  // 64-bit accumulator holds, and the exact limit is tested after rounding.
  if (x->exponent > 9) return saturated;
  int64_t magnitude = 0;
  for (int i = 0; i <= x->exponent; ++i) magnitude = magnitude * 10 + static_cast<int64_t>((x->mantissa >> (4 * (14 - i))) & 0xF);
  // Any nonzero fraction digit moves the result one away from zero: 2.1 gives 3 and −2.1 gives −3.
  if ((x->mantissa & FractionMask(x->exponent)) != 0) ++magnitude;
  if (magnitude > INT32_MAX) return saturated;
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t BcdToIntFloor(const BcdReal* x) {
  if (BcdIsUndefined(x) || BcdIsMinusInfinity(x)) return INT32_MIN;
  if (BcdIsPlusInfinity(x)) return INT32_MAX;
  // For negative numbers rounding away from zero is the floor, so −2.1 gives −3; other values take
  // the plain conversion.
  if (x->kind < 0) return BcdToIntAwayFromZero(x);
  return BcdToInt(x);
}

int32_t PackedExponent(uint32_t word) {
  // Sign-extends the low 12 bits and ignores the upper 20: 0x1F3 gives 499 and 0xFFF gives −1.
  return static_cast<int32_t>(word << 20) >> 20;
}
