// BCD arithmetic on BcdReal: digit primitives, add, subtract, multiply, divide, halving and
// doubling, floor division, comparisons and the thin wrappers the rest of the system calls.
#include "numbers/dcboperationsc.h"
#include "numbers/bcdcheck.h"

#include <algorithm>
#include <cassert>

#include "numbers/bcdbinary.h"

namespace {

constexpr uint64_t kNibbleLows = 0x1111111111111111ull;
constexpr uint64_t kLeadingDigit = 0x0F00000000000000ull;

constexpr BcdReal kZeroWords = {0, 0, BCD_KIND_POSITIVE, 0, 0};
constexpr BcdReal kUndefinedWords = {0, 0, BCD_KIND_UNDEFINED, 0, 0};
// The smallest magnitude that rounds past MAXREAL.
constexpr BcdReal kRoundsPastMaxReal = {0, 0, BCD_KIND_POSITIVE, 499, 0x0999999999999500ull};

inline bool Negative(int8_t kind) { return kind < 0; }
// A normalised nonzero value always has a nonzero high word.
inline bool MantissaZero(const BcdReal& x) { return (x.mantissa >> 32) == 0; }
inline void SetResultTypeFlags(BcdReal* x) { x->typeByte = static_cast<uint8_t>((x->typeByte & 0x0F) | 0x10); }
// The kind of -b for a finite or infinite b; the reserved kind reads as positive.
inline int8_t NegatedKind(int8_t kind) {
  return kind == BCD_KIND_RESERVED ? BCD_KIND_NEGATIVE : static_cast<int8_t>(-kind);
}

// The exponent of a product or quotient. Outside the working range normalisation gives an infinity
// or zero; the clamp keeps operands from outside the engine from overflowing on the way there.
inline int32_t SumOfExponents(int64_t a, int64_t b) {
  constexpr int64_t kLimit = 4 * int64_t{BCD_WORKING_EXPONENT_MAX};
  return static_cast<int32_t>(std::clamp(a + b, -kLimit, kLimit));
}

// Digits that are not decimal come only from outside the engine, which readers must refuse; the
// product or quotient of such operands is the undefined value with status 56.
inline bool OperandsDecimal(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  const bool decimal = BcdDigitsDecimal(a->mantissa) && BcdDigitsDecimal(b->mantissa);
  assert(decimal);
  if (!decimal) *out = kUndefinedWords;
  return decimal;
}

// Writes a computed value into out, leaving out's header bytes to normalisation.
inline void SetValue(BcdReal* out, int8_t kind, int32_t exponent, uint64_t mantissa) {
  out->kind = kind;
  out->exponent = exponent;
  out->mantissa = mantissa;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Digit primitives

uint64_t BcdAddDigits64(uint64_t x, uint64_t y) {
  // Every nibble is biased by 6 so that a decimal carry is a binary one; nibbles that did not
  // carry get their 6 back.
  const uint64_t biased = x + 0x6666666666666666ull;
  const uint64_t sum = biased + y;
  uint64_t carries = ((sum ^ biased ^ y) >> 4) & (kNibbleLows >> 4);  // out of nibbles 0-14
  if (sum < biased) carries |= 1ull << 60;                               // out of the top nibble
  const uint64_t noCarry = ~carries & kNibbleLows;
  return sum - noCarry * 6;
}

uint64_t BcdSubDigits64(uint64_t y, uint64_t x) {
  // A nibble that borrowed holds digit + 16: taking 6 away gives digit + 10, the decimal borrow.
  const uint64_t diff = x - y;
  const uint64_t borrows = ((x ^ y ^ diff) >> 4) & (kNibbleLows >> 4);
  return diff - borrows * 6;
}

uint64_t BcdShiftRightDigits(uint64_t x, int n) {
  if (n <= 0) return x;
  if (n > 16) return 0;
  const uint64_t firstOut = (x >> (4 * (n - 1))) & 0xF;
  const uint64_t kept = n == 16 ? 0 : x >> (4 * n);
  return firstOut >= 5 ? BcdAddDigits64(kept, 1) : kept;
}

uint64_t BcdShiftRightSticky(uint64_t m, int n) {
  if (n <= 0) return m;
  const uint64_t kept = n >= 16 ? 0 : m >> (4 * n);
  const uint64_t out = n >= 16 ? m : m & ((1ull << (4 * n)) - 1);
  return out != 0 ? BcdAddDigits64(kept, 1) : kept;
}

uint64_t BcdMulDigit(uint64_t m, int d) {
  uint64_t result = 0;
  uint64_t multiple = m;  // m, 2m, 4m, 8m
  for (int bit = 1; bit <= 8; bit <<= 1) {
    if (d & bit) result = BcdAddDigits64(result, multiple);
    if (bit < 8) multiple = BcdAddDigits64(multiple, multiple);
  }
  return result;
}

uint64_t BcdDivMantissa(uint64_t* dividend, uint64_t divisor) {
  uint64_t remainder = *dividend;
  uint64_t quotient = 0;
  for (int i = 0; i < 15; ++i) {
    uint64_t digit = 0;
    // Decimal operands never need more than nine subtractions; others end here as well.
    while (digit < 9 && remainder >= divisor) {
      remainder = BcdSubDigits64(divisor, remainder);
      ++digit;
    }
    quotient = (quotient << 4) | digit;
    if (i < 14) remainder <<= 4;
  }
  *dividend = remainder;
  return quotient;
}

// ---------------------------------------------------------------------------------------------
// Addition and subtraction

int BcdAddFinite(const BcdReal* a, const BcdReal* b, BcdReal* out, Subtract subtract) {
  const BcdReal A = *a;
  const BcdReal B = *b;
  const int8_t kindB = subtract == Subtract::Yes ? NegatedKind(B.kind) : B.kind;

  if (A.mantissa == 0) {
    *out = B;
    out->kind = B.mantissa == 0 ? BCD_KIND_POSITIVE : kindB;
    return BCD_EXACT;
  }
  if (B.mantissa == 0) {
    *out = A;
    return BCD_EXACT;
  }

  const bool aLarger = A.exponent >= B.exponent;
  const BcdReal& L = aLarger ? A : B;
  const BcdReal& S = aLarger ? B : A;
  const int64_t d = static_cast<int64_t>(L.exponent) - S.exponent;

  if (Negative(A.kind) == Negative(kindB)) {
    // Effective addition: the smaller operand is aligned with half-up rounding, no sticky.
    if (d > 15) {
      SetValue(out, A.kind, L.exponent, L.mantissa);
      return BcdNormalize(BCD_INEXACT, out);
    }
    const uint64_t sum = BcdAddDigits64(L.mantissa, BcdShiftRightDigits(S.mantissa, static_cast<int>(d)));
    SetValue(out, A.kind, L.exponent, sum);
    return BcdNormalize(BCD_EXACT, out);
  }

  if (d == 0) {
    if (A.mantissa >= B.mantissa)
      SetValue(out, A.kind, A.exponent, BcdSubDigits64(B.mantissa, A.mantissa));
    else
      SetValue(out, kindB, A.exponent, BcdSubDigits64(A.mantissa, B.mantissa));
    return BcdNormalize(BCD_EXACT, out);
  }

  // Different exponents: the larger gains one digit in the carry nibble so that a borrow out of
  // its leading digit loses nothing.
  const int8_t kind = aLarger ? A.kind : kindB;
  const uint64_t larger = L.mantissa << 4;
  const int32_t exponent = L.exponent - 1;
  if (d - 1 > 15) {
    SetValue(out, kind, exponent, larger);
    return BcdNormalize(BCD_INEXACT, out);
  }
  const uint64_t smaller = BcdShiftRightDigits(S.mantissa, static_cast<int>(d - 1));
  SetValue(out, kind, exponent, BcdSubDigits64(smaller, larger));
  return BcdNormalize(BCD_EXACT, out);
}

int BcdSubFinite(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdAddFinite(a, b, out, Subtract::Yes); }

int BcdAdd(const BcdReal* a, const BcdReal* b, BcdReal* out, Subtract subtract) {
  if (BcdIsFinite(a) && BcdIsFinite(b)) return BcdAddFinite(a, b, out, subtract);
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) {
    *out = kUndefinedWords;
    return BCD_EXACT;
  }
  BcdReal bAdjusted = *b;
  if (subtract == Subtract::Yes) bAdjusted.kind = NegatedKind(b->kind);
  if (!BcdIsFinite(a) && BcdIsFinite(b)) {
    *out = *a;
  } else if (BcdIsFinite(a)) {
    *out = bAdjusted;
  } else if (Negative(a->kind) == Negative(bAdjusted.kind)) {
    *out = *a;
  } else {
    *out = kUndefinedWords;  // inf - inf
  }
  return BCD_EXACT;
}

int BcdSub(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdAdd(a, b, out, Subtract::Yes); }

// ---------------------------------------------------------------------------------------------
// Multiplication

int BcdMulFinite(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  if (MantissaZero(*a) || MantissaZero(*b)) {
    *out = kZeroWords;
    return BCD_EXACT;
  }
  if (!OperandsDecimal(a, b, out)) return BCD_UNDEFINED_RESULT;
  const int8_t kind = Negative(a->kind) != Negative(b->kind) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  const int32_t exponent = SumOfExponents(a->exponent, b->exponent);
  const uint64_t digitsA = a->mantissa;
  const uint64_t b1 = b->mantissa;
  // The product's 16 leading digits, truncated: the accumulator of shift-and-add from d0 up.
  bool lost = false;
  const uint64_t acc = BcdMantissaProduct(digitsA, b1, &lost);
  SetValue(out, kind, exponent, acc);
  SetResultTypeFlags(out);
  return lost ? BCD_INEXACT : BCD_EXACT;
}

int BcdMulFiniteNormalized(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  const int status = BcdMulFinite(a, b, out);
  return status == BCD_UNDEFINED_RESULT ? status : BcdNormalize(status, out);
}

int BcdMul(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  if (BcdIsFinite(a) && BcdIsFinite(b)) return BcdMulFiniteNormalized(a, b, out);
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) {
    *out = kUndefinedWords;
    return BCD_EXACT;
  }
  const BcdReal* infinite = BcdIsInfinite(a) ? a : b;
  const BcdReal* other = infinite == a ? b : a;
  if (MantissaZero(*other)) {
    *out = kUndefinedWords;  // inf x 0
    return BCD_INFINITY_TIMES_ZERO;
  }
  const int8_t kind = BcdSameSign(a, b) ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
  *out = *infinite;
  out->kind = kind;
  return BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Division

int BcdDivFinite(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  if (MantissaZero(*b)) {
    if (MantissaZero(*a)) {
      *out = kUndefinedWords;
      return BCD_ZERO_BY_ZERO;
    }
    *out = a->kind > 0 ? kBcdConstants.plusInfinity : kBcdConstants.minusInfinity;
    return BCD_DIVIDE_BY_ZERO;
  }
  if (MantissaZero(*a)) {
    *out = kZeroWords;
    return BCD_EXACT;
  }
  if (!OperandsDecimal(a, b, out)) return BCD_UNDEFINED_RESULT;
  int32_t exponent = SumOfExponents(a->exponent, -static_cast<int64_t>(b->exponent));
  const int8_t kind = Negative(a->kind) != Negative(b->kind) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  uint64_t dividend = a->mantissa;
  const uint64_t divisor = b->mantissa;
  // Keeps the quotient's leading digit nonzero.
  if (dividend < divisor) {
    dividend <<= 4;
    --exponent;
  }
  bool remainderNonzero = false;
  const uint64_t quotient = BcdMantissaQuotient(dividend, divisor, &remainderNonzero);
  SetValue(out, kind, exponent, quotient);
  return BcdNormalize(remainderNonzero ? BCD_INEXACT : BCD_EXACT, out);
}

int BcdDiv(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  if (BcdIsFinite(a) && BcdIsFinite(b)) return BcdDivFinite(a, b, out);
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) {
    *out = kUndefinedWords;
    return BCD_EXACT;
  }
  if (BcdIsFinite(b)) {  // inf / finite, also inf / +0
    // The quotient's sign is the product of the signs: a negative divisor turns the infinity.
    const bool turn = Negative(b->kind);
    *out = *a;
    if (turn) BcdNegate(out);
    return BCD_EXACT;
  }
  if (BcdIsFinite(a)) {  // finite / inf
    *out = kZeroWords;
    return BCD_EXACT;
  }
  *out = kUndefinedWords;  // inf / inf
  return BCD_INFINITY_BY_INFINITY;
}

// ---------------------------------------------------------------------------------------------
// Doubling and halving

namespace {

int DoubleCore(const BcdReal& x, BcdReal* out) {
  if (MantissaZero(x)) {
    *out = x;
    return BCD_EXACT;
  }
  uint64_t m = BcdAddDigits64(x.mantissa, x.mantissa);
  int32_t exponent = x.exponent;
  int8_t kind = x.kind;
  int status = BCD_EXACT;
  if (m & BCD_CARRY_NIBBLE) {
    if (m & 0xF) status = BCD_INEXACT;
    m >>= 4;
    ++exponent;
    if (exponent > BCD_WORKING_EXPONENT_MAX) kind = kind > 0 ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
  }
  SetValue(out, kind, exponent, m);
  SetResultTypeFlags(out);
  return status;
}

int HalfCore(const BcdReal& x, BcdReal* out) {
  if (MantissaZero(x)) {
    *out = x;
    return BCD_EXACT;
  }
  // x / 2 = 5x / 10.
  const uint64_t m2 = BcdAddDigits64(x.mantissa, x.mantissa);
  const uint64_t m4 = BcdAddDigits64(m2, m2);
  uint64_t m = BcdAddDigits64(m4, x.mantissa);
  int32_t exponent = x.exponent;
  int status = BCD_EXACT;
  if (m & BCD_CARRY_NIBBLE) {
    if (m & 0xF) status = BCD_INEXACT;
    m >>= 4;
  } else {
    --exponent;
    if (exponent < BCD_WORKING_EXPONENT_MIN) {
      *out = kZeroWords;
      return BCD_EXACT;
    }
  }
  SetValue(out, x.kind, exponent, m);
  SetResultTypeFlags(out);
  return status;
}

}  // namespace

int BcdDouble(const BcdReal* x, BcdReal* out) {
  if (BcdIsFinite(x)) return DoubleCore(*x, out);
  if (BcdIsInfinite(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  *out = kUndefinedWords;
  return BCD_EXACT;
}

int BcdHalf(const BcdReal* x, BcdReal* out) {
  if (BcdIsFinite(x)) return HalfCore(*x, out);
  if (BcdIsInfinite(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  *out = kUndefinedWords;
  return BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Floor division

int BcdDivMod(const BcdReal* a, const BcdReal* b, BcdReal* quotient, BcdReal* remainder) {
  const BcdReal A = *a;
  const BcdReal B = *b;
  BcdReal q = *quotient;
  BcdReal r = *remainder;
  int status = BCD_EXACT;
  const bool signsDiffer = Negative(A.kind) != Negative(B.kind);

  if (MantissaZero(A)) {
    r = A;
    q = kZeroWords;
  } else if (MantissaZero(B)) {
    // A zero mantissa also covers an undefined divisor, which would never end the division.
    r = A;
    q = kBcdConstants.plusInfinity;
    status = BCD_DIVIDE_BY_ZERO;
  } else {
    int64_t n = static_cast<int64_t>(A.exponent) - B.exponent;
    uint64_t rest = A.mantissa;
    if (A.mantissa < B.mantissa) {
      rest <<= 4;
      --n;
    }
    if (n >= 0 && !BcdCompareMagnitude(&A, &B)) {
      // Long division over the n + 1 integer digit positions. Beyond 15 positions the quotient's
      // unit has moved out and its low digits are dropped, but the remainder stays exact.
      uint64_t digits = 0;
      uint64_t unit = BCD_ONE_MANTISSA;
      int64_t positions = n + 1;
      for (;;) {
        if (rest >= B.mantissa) {
          rest = BcdSubDigits64(B.mantissa, rest);
          digits = BcdAddDigits64(digits, unit);
        } else {
          if (--positions == 0) break;
          unit >>= 4;
          rest <<= 4;
        }
      }
      SetValue(&q, signsDiffer ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, static_cast<int32_t>(n), digits);
      BcdNormalize(BCD_EXACT, &q);
      // The remainder takes b's kind before normalisation, so an exact division gives +0.
      SetValue(&r, B.kind, B.exponent, rest);
      BcdNormalize(BCD_EXACT, &r);
      if (signsDiffer && rest != 0) {
        BcdAddFinite(&q, &kBcdConstants.one, &q, Subtract::Yes);
        BcdAddFinite(&B, &r, &r, Subtract::Yes);
      }
    } else if (!signsDiffer) {
      q = kZeroWords;
      r = A;
    } else {
      q = kBcdConstants.minusOne;
      BcdAddFinite(&A, &B, &r, Subtract::No);
    }
  }
  *quotient = q;
  *remainder = r;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Comparisons

bool BcdCompareMagnitude(const BcdReal* x, const BcdReal* y) {
  if (MantissaZero(*y)) return false;
  if (MantissaZero(*x)) return true;
  if (x->exponent != y->exponent) return x->exponent < y->exponent;
  return x->mantissa < y->mantissa;
}

bool BcdMagnitudeLessEqual(const BcdReal* x, const BcdReal* y) {
  if (MantissaZero(*y)) return MantissaZero(*x);
  if (MantissaZero(*x)) return true;
  if (x->exponent != y->exponent) return x->exponent < y->exponent;
  return x->mantissa <= y->mantissa;
}

bool BcdLess(const BcdReal* a, const BcdReal* b) {
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) return false;
  if (BcdIsPlusInfinity(a) || BcdIsMinusInfinity(b)) return false;
  if (BcdIsMinusInfinity(a) || BcdIsPlusInfinity(b)) return true;
  if (a->kind != b->kind) return a->kind < b->kind;
  // Among negatives the larger magnitude is the smaller value.
  return a->kind > 0 ? BcdCompareMagnitude(a, b) : BcdCompareMagnitude(b, a);
}

bool BcdLessEqual(const BcdReal* a, const BcdReal* b) {
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) return false;
  if (BcdIsInfinite(a) && a->kind == b->kind) return true;
  if (a->kind < b->kind) return true;
  if (a->kind != b->kind) return false;
  return a->kind > 0 ? BcdMagnitudeLessEqual(a, b) : BcdMagnitudeLessEqual(b, a);
}

bool BcdGreater(const BcdReal* a, const BcdReal* b) { return BcdLess(b, a); }
bool BcdGreaterEqual(const BcdReal* a, const BcdReal* b) { return BcdLessEqual(b, a); }

bool BcdNotEqual(const BcdReal* a, const BcdReal* b) {
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) return false;
  // An infinity is its kind alone: its words differ between the forms the engine produces.
  if (BcdIsInfinite(a) && BcdIsInfinite(b)) return a->kind != b->kind;
  return a->kind != b->kind || a->exponent != b->exponent || a->mantissa != b->mantissa;
}

bool BcdSameValue(const BcdReal* a, const BcdReal* b) {
  if (BcdIsUndefined(a)) return false;
  if (BcdIsInfinite(a) && BcdIsInfinite(b)) return a->kind == b->kind;
  return a->kind == b->kind && a->exponent == b->exponent && a->mantissa == b->mantissa;
}

bool BcdSameSign(const BcdReal* a, const BcdReal* b) {
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) return false;
  return Negative(a->kind) == Negative(b->kind);
}

// ---------------------------------------------------------------------------------------------
// Wrappers

int BcdAddRound(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  return BcdRound12(BcdAdd(a, b, out, Subtract::No), out, 0);
}
int BcdSubRound(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  return BcdRound12(BcdAdd(a, b, out, Subtract::Yes), out, 0);
}
int BcdMulRound(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdRound12(BcdMul(a, b, out), out, 0); }
int BcdDivRound(const BcdReal* a, const BcdReal* b, BcdReal* out) { return BcdRound12(BcdDiv(a, b, out), out, 0); }
int BcdSquare(const BcdReal* a, BcdReal* out) { return BcdRound12(BcdMul(a, a, out), out, 0); }
int BcdAddAssign(BcdReal* x, const BcdReal* a) { return BcdRound12(BcdAdd(x, a, x, Subtract::No), x, 0); }
int BcdAddAssignExact(BcdReal* x, const BcdReal* a) { return BcdAdd(x, a, x, Subtract::No); }
int BcdMulAssign(BcdReal* x, const BcdReal* a) { return BcdRound12(BcdMul(x, a, x), x, 0); }
int BcdDivAssign(BcdReal* x, const BcdReal* a) { return BcdRound12(BcdDiv(x, a, x), x, 0); }

BcdReal BcdAddValue(const BcdReal* a, const BcdReal* b) {
  BcdReal r = kZeroWords;
  BcdAdd(a, b, &r, Subtract::No);
  return r;
}
BcdReal BcdSubValue(const BcdReal* a, const BcdReal* b) {
  BcdReal r = kZeroWords;
  BcdAdd(a, b, &r, Subtract::Yes);
  return r;
}
BcdReal BcdMulValue(const BcdReal* a, const BcdReal* b) {
  BcdReal r = kZeroWords;
  BcdMul(a, b, &r);
  return r;
}
BcdReal BcdDivValue(const BcdReal* a, const BcdReal* b) {
  BcdReal r = kZeroWords;
  BcdDiv(a, b, &r);
  return r;
}

int BcdMulInto(BcdReal* out, const BcdReal* a, const BcdReal* b) { return BcdMul(a, b, out); }
int BcdSubInto(BcdReal* out, const BcdReal* a, const BcdReal* b) { return BcdSub(a, b, out); }
int BcdPairWidth(BcdReal* out, const BcdReal* pair) { return BcdSub(&pair[1], &pair[0], out); }

int32_t BcdStepCount(const BcdReal* a, const BcdReal* b, const BcdReal* c) {
  BcdReal t = kZeroWords;
  BcdSub(a, b, &t);
  BcdDiv(&t, c, &t);
  return BcdToInt(&t);
}

void BcdMaxDefined(const BcdReal* x, const BcdReal* y, BcdReal* out) {
  *out = (BcdIsUndefined(y) || BcdLess(y, x)) ? *x : *y;
}

void BcdMin(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  *out = (BcdIsUndefined(b) || BcdLess(a, b)) ? *a : *b;
}

void BcdNegateCopy(const BcdReal* x, BcdReal* out) {
  *out = *x;
  BcdNegate(out);
}

BcdReal BcdRoundOrInfinity(const BcdReal* x) {
  BcdReal r = *x;
  if (BcdIsUndefined(x) || (BcdIsFinite(x) && BcdCompareMagnitude(x, &kRoundsPastMaxReal))) {
    BcdRound12(BCD_EXACT, &r, 0);
    return r;
  }
  r.kind = x->kind > 0 ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
  r.exponent = BCD_USER_EXPONENT_MAX;
  r.mantissa = BCD_NINES_12;
  return r;
}

BcdReal BcdHalfValue(const BcdReal* x) {
  BcdReal r = kZeroWords;
  BcdHalf(x, &r);
  return r;
}

BcdReal BcdNegateValue(const BcdReal* x) {
  BcdReal r = kZeroWords;
  BcdNegateCopy(x, &r);
  return r;
}

bool StatusIsSuccess(int n) { return n < 2; }

bool BcdIsNonNegativeInteger(const BcdReal* x) {
  return BcdIsInteger(x) && (x->kind == BCD_KIND_POSITIVE || x->kind == BCD_KIND_RESERVED);
}

bool BcdIsPositiveFiniteInteger(const BcdReal* x) {
  return BcdIsInteger(x) && BcdLess(&kBcdConstants.zero, x) && !BcdIsPlusInfinity(x);
}

bool BcdIsIntegerAboveOne(const BcdReal* x) {
  return BcdIsInteger(x) && BcdLess(&kBcdConstants.one, x) && !BcdIsPlusInfinity(x);
}
