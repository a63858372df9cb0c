/*
 * Works out the exact value of a constant subtree from the leaves up, as a sign and two 32-bit
 * parts. ExactFractionOf fetches each operand's fraction by recursion and combines them through
 * small by-value wrappers around the number engine's pointer-style routines, so that calls can
 * nest. A null node, a variable or a wrong operand count gives kFractionInvalid instead of a
 * rounded value. The tree is only read, and no state is kept between calls.
 */
#include "eqw/build/exactfraction.h"

#include <cmath>

#include "eqw/build/intervalcodes.h"

namespace {

constexpr double kTwoTo32 = 4294967296.0;

ExactFraction FractionOfConstant(double value) {
  if (!(value > -kTwoTo32 && value < kTwoTo32)) return kFractionInvalid;  // NaN too
  // Zero must leave here: its mantissa has no set bit, so the loop that strips trailing zero bits
  // would never end.
  if (value == 0) return kFractionZero;
  int exponent = 0;
  double fraction = std::frexp(std::fabs(value), &exponent);
  // |value| = mantissa * 2^exponent with a 53-bit integer mantissa.
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  // Stripping factors of two leaves an odd mantissa, which puts the fraction in lowest terms. For
  // 0.75 the mantissa 3 * 2^51 with exponent -53 becomes 3 with exponent -2, hence 3/4.
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  // The denominator is 2^-exponent, so 2^31 is the largest that fits. A decimal such as 0.1 is
  // refused, because the double nearest to it needs far more than 32 mantissa bits.
  if (exponent <= -32 || mantissa > UINT32_MAX) return kFractionInvalid;
  // |value| < 2^32, so a positive exponent keeps the product within 32 bits.
  if (exponent > 0) {
    mantissa <<= exponent;
    exponent = 0;
  }
  return ExactFraction{value < 0 ? 0u : 1u, static_cast<uint32_t>(mantissa), uint32_t{1} << -exponent};
}

ExactFraction Negated(ExactFraction f) {
  // Zero keeps its positive sign and the invalid fraction its canonical form.
  if (!FractionIsInvalid(&f) && f.numerator != 0) f.sign ^= 1;
  return f;
}

ExactFraction Reciprocal(const ExactFraction& f) {
  ExactFraction r;
  ExactFractionReciprocal(&r, &f);
  return r;
}

ExactFraction Sum(const ExactFraction& a, const ExactFraction& b) {
  ExactFraction r;
  FractionAdd(&r, &a, &b);
  return r;
}

ExactFraction Product(const ExactFraction& a, const ExactFraction& b) {
  ExactFraction r;
  FractionMul(&r, &a, &b);
  return r;
}

ExactFraction Square(const ExactFraction& f) {
  ExactFraction r;
  // The sign is not passed on, as a square is never negative.
  FractionSquare(&r, f.numerator, f.denominator);
  return r;
}

// Square and multiply: base^5 is base * (base^2)^2, so the recursion depth grows with the bits of
// n, not with n. An exponent of 0 gives one without looking at the base, so the caller refuses an
// invalid base beforehand.
ExactFraction Power(const ExactFraction& base, uint32_t n) {
  if (n == 0) return kFractionOne;
  if (n & 1) return Product(base, Power(base, n - 1));
  return Square(Power(base, n / 2));
}

ExactFraction FractionOfPower(const IntervalNode* node) {
  ExactFraction exponent = ExactFractionOf(node->operands[1]);
  // Also refuses an invalid exponent, whose denominator is 0.
  if (exponent.denominator != 1) return kFractionInvalid;
  // Within the signed 32-bit range: up to 2^31 - 1, down to -2^31.
  bool negative = exponent.sign == 0;
  if (exponent.numerator > (negative ? 0x80000000u : 0x7FFFFFFFu)) return kFractionInvalid;
  ExactFraction base = ExactFractionOf(node->operands[0]);
  if (FractionIsInvalid(&base)) return kFractionInvalid;
  // Inverting the base first leaves Power an unsigned count: 2^-3 is computed as (1/2)^3 = 1/8.
  return Power(negative ? Reciprocal(base) : base, exponent.numerator);
}

}  // namespace

ExactFraction ExactFractionOf(const IntervalNode* node) {
  if (!node) return kFractionInvalid;
  if (node->kind == INTERVAL_NODE_CONSTANT) return FractionOfConstant(node->value);
  if (node->kind != INTERVAL_NODE_OPERATION || node->count == 0) return kFractionInvalid;
  const uint16_t n = node->count;
  IntervalNode* const* operand = node->operands;
  switch (node->code) {
    case INTERVAL_OP_DIFFERENCE:
      if (n != 2) return kFractionInvalid;
      return Sum(ExactFractionOf(operand[0]), Negated(ExactFractionOf(operand[1])));
    case INTERVAL_OP_QUOTIENT:
      if (n != 2) return kFractionInvalid;
      return Product(ExactFractionOf(operand[0]), Reciprocal(ExactFractionOf(operand[1])));
    case INTERVAL_OP_NEGATION: return n == 1 ? Negated(ExactFractionOf(operand[0])) : kFractionInvalid;
    case INTERVAL_OP_SQUARE: return n == 1 ? Square(ExactFractionOf(operand[0])) : kFractionInvalid;
    // Every specialised power keeps the exact exponent, the even one included.
    case INTERVAL_OP_POWER:
    case INTERVAL_OP_POW_ODD_ODD:
    case INTERVAL_OP_POW_EVEN_ODD:
    case INTERVAL_OP_POW_ODD_EVEN: return n == 2 ? FractionOfPower(node) : kFractionInvalid;
    default: break;
  }
  if (!IntervalOpIsNary(node->code)) return kFractionInvalid;
  ExactFraction result = ExactFractionOf(operand[n - 1]);
  if (node->code != INTERVAL_OP_SUM && node->code != INTERVAL_OP_PRODUCT) return result;
  // Folds from the last operand to the first, so a sum of a, b and c is a + (b + c). With a single
  // operand i starts at -1 and the loop is skipped.
  for (int i = n - 2; i >= 0; --i) {
    ExactFraction f = ExactFractionOf(operand[i]);
    result = node->code == INTERVAL_OP_SUM ? Sum(f, result) : Product(f, result);
  }
  return result;
}
