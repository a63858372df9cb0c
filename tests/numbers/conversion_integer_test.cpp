// Integer conversions, digit rounding, scaling by powers of two and exact fractions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "conversion_support.h"
#include "numbers/conversions.h"

using convtest::Describe;
using convtest::Real;
using convtest::SameNumber;

namespace {

// Checks the conversions between BcdReal and 32- or 64-bit integers, then digit rounding, scaling
// by powers of two and arithmetic on fractions with 32-bit parts. Most tests run a table through
// one function and compare kind, exponent and mantissa, so a result must have the right value and
// also the expected normalised form. Integer results that do not fit saturate, whereas fraction
// results that do not fit become the invalid fraction.
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();

struct ToRealCase {
  int64_t n;
  BcdReal expected;
};

TEST(ConversionInteger, Int64ToBcdKeepsFifteenDigitsRoundingEachDroppedDigit) {
  // Digits are dropped from the right one at a time, each rounding the rest, until fifteen remain.
  // 1234567890123456789 loses 9, 9, 8 and 7 in turn, each after the carry from the one before, and
  // ends as 123456789012346 with exponent 18.
  const ToRealCase cases[] = {
      {0, kBcdZero},
      {1, Real("1", 0)},
      {-1, Real("1", 0, BCD_KIND_NEGATIVE)},
      {999999999999999, Real("999999999999999", 14)},
      {1234567890123456789, Real("123456789012346", 18)},
      // 9999999999999995 -> 1000000000000000 -> 100000000000000: the carry adds a digit.
      {9999999999999995, Real("1", 16)},
      {kI64Max, Real("922337203685478", 18)},
      {kI64Min, Real("922337203685478", 18, BCD_KIND_NEGATIVE)},
      {-2147483648LL, Real("2147483648", 9, BCD_KIND_NEGATIVE)},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    Int64ToBcd(c.n, &out);
    EXPECT_TRUE(SameNumber(out, c.expected)) << c.n << " -> " << Describe(out);
    // The overload taking two words expects the low half first and must agree with the 64-bit one.
    // Going through uint64_t keeps the two's complement pattern of negative numbers.
    uint64_t u = static_cast<uint64_t>(c.n);
    BcdReal words{};
    Int64ToBcd(static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32), &words);
    EXPECT_TRUE(SameNumber(words, c.expected)) << c.n << " (words)";
  }
}

struct UnsignedCase {
  uint64_t n;
  BcdReal expected;
};

TEST(ConversionInteger, UInt64ToBcdKeepsFourteenDigitsThenRoundsToTwelve) {
  // In 1234567890125 the thirteenth digit is an exact tie and the twelfth, 2, is even, so it
  // stays; in 1234567890135 the odd 3 goes up to 4. With 99999999999999 the carry runs through
  // every digit and leaves 1E14.
  const UnsignedCase cases[] = {
      {0, kBcdZero},
      {123, Real("123", 2)},
      {999999999999, Real("999999999999", 11)},
      {1234567890125, Real("123456789012", 12)},  // tie, even
      {1234567890135, Real("123456789014", 12)},  // tie, odd: up
      {99999999999999, Real("1", 14)},
      {18446744073709551615ull, Real("184467440737", 19)},
      {12345678901234567890ull, Real("123456789012", 19)},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    UInt64ToBcd(c.n, &out);
    EXPECT_TRUE(SameNumber(out, c.expected)) << c.n << " -> " << Describe(out);
  }
  BcdReal out{};
  UIntToBcd(0, &out);
  EXPECT_TRUE(SameNumber(out, kBcdZero));
  // The largest 32-bit value has ten digits, so it fits without rounding.
  UIntToBcd(4294967295u, &out);
  EXPECT_TRUE(SameNumber(out, Real("4294967295", 9))) << Describe(out);
  // Only the high nibble of the type byte is checked; the low nibble is left open.
  EXPECT_EQ(out.typeByte & 0xF0, 0x10);
}

struct ToInt32Case {
  const char* name;
  BcdReal x;
  int32_t expected;
};

// BcdToInt belongs to the engine; the table records the conversions callers rely on,
// including the saturation of the special values.
TEST(ConversionInteger, BcdToIntTruncatesAndSaturates) {
  // Fractions are cut towards zero, so -42.7 gives -42 and -0.999 gives 0. 2147483648 is one past
  // the largest int32_t and saturates, while -2147483648 is itself the smallest and converts
  // exactly.
  const ToInt32Case cases[] = {
      {"2147483647.9", Real("21474836479", 9), 2147483647},
      {"-3.7E12", Real("37", 12, BCD_KIND_NEGATIVE), std::numeric_limits<int32_t>::min()},
      {"0.999", Real("999", -1), 0},
      {"-0.999", Real("999", -1, BCD_KIND_NEGATIVE), 0},
      {"-2147483648", Real("2147483648", 9, BCD_KIND_NEGATIVE), std::numeric_limits<int32_t>::min()},
      {"2147483648", Real("2147483648", 9), 2147483647},
      {"-42.7", Real("427", 1, BCD_KIND_NEGATIVE), -42},
      {"+inf", kBcdPlusInfinity, 2147483647},
      {"-inf", kBcdMinusInfinity, std::numeric_limits<int32_t>::min()},
      {"undefined", kBcdUndefined, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BcdToInt(&c.x), c.expected) << c.name;
}

struct ToInt64Case {
  const char* name;
  BcdReal x;
  int64_t expected;
};

TEST(ConversionInteger, BcdToInt64TruncatesAndSaturates) {
  // 9.22337203685475E18 still converts digit for digit, and its next fifteen-digit neighbour,
  // 9.22337203685476E18, returns the limit. Undefined gives 0 just as zero does, so a caller that
  // must tell them apart has to test the operand first.
  const ToInt64Case cases[] = {
      {"0", kBcdZero, 0},
      {"2147483647.9", Real("21474836479", 9), 2147483647},
      {"-0.5", Real("5", -1, BCD_KIND_NEGATIVE), 0},
      {"1E18", Real("1", 18), 1000000000000000000LL},
      {"1.23E17", Real("123", 17), 123000000000000000LL},
      {"9.22337203685475E18", Real("922337203685475", 18), 9223372036854750000LL},
      {"9.22337203685476E18", Real("922337203685476", 18), kI64Max},
      {"-9.22337203685476E18", Real("922337203685476", 18, BCD_KIND_NEGATIVE), kI64Min},
      {"-1E30", Real("1", 30, BCD_KIND_NEGATIVE), kI64Min},
      {"1E19", Real("1", 19), kI64Max},
      {"-123456789.987", Real("123456789987", 8, BCD_KIND_NEGATIVE), -123456789},
      {"+inf", kBcdPlusInfinity, kI64Max},
      {"-inf", kBcdMinusInfinity, kI64Min},
      {"undefined", kBcdUndefined, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BcdToInt64(&c.x), c.expected) << c.name;
}

TEST(ConversionInteger, DigitsToBinary) {
  // The low word comes first, and each word holds eight decimal digits, one per nibble. 0x01234567
  // followed by 0x89012345 reads as 0123456789012345.
  EXPECT_EQ(BcdDigitsToBinary(0x89012345u, 0x01234567u), 123456789012345ull);
  EXPECT_EQ(BcdDigitsToBinary(0, 0), 0ull);
  // All sixteen nibbles count, including the top one that a fifteen-digit mantissa leaves at 0;
  // the result is 10^16 - 1.
  EXPECT_EQ(BcdDigitsToBinary(0x99999999u, 0x99999999u), 9999999999999999ull);
}

// ---------------------------------------------------------------------------------------------

struct RoundCase {
  const char* name;
  BcdReal x;
  // Counts significant digits when flags holds ROUND_SIGNIFICANT, otherwise decimals. A negative
  // number of decimals rounds to the left of the point: -3 rounds to thousands.
  int n;
  int flags;
  BcdReal expected;
};

TEST(ConversionRounding, BcdRoundDigits) {
  // Ties go away from zero here, not to even: 2.5 gives 3, -2.5 gives -3 and 1.25 to two digits
  // gives 1.3. A carry can raise the exponent, as when 999.96 to four digits becomes 1E3. A value
  // that rounds away entirely becomes kBcdZero even if it was negative, as -0.04 does.
  const RoundCase cases[] = {
      {"2.5, 0 decimals", Real("25", 0), 0, 0, Real("3", 0)},
      {"-2.5, 0 decimals", Real("25", 0, BCD_KIND_NEGATIVE), 0, 0, Real("3", 0, BCD_KIND_NEGATIVE)},
      {"9.99999999999, 2 decimals", Real("999999999999", 0), 2, 0, Real("1", 1)},
      {"16 significant digits", Real("123456789012345", 0), 16, ROUND_SIGNIFICANT, Real("123456789012345", 0)},
      {"truncate -1.99", Real("199", 0, BCD_KIND_NEGATIVE), 0, ROUND_TRUNCATE, Real("1", 0, BCD_KIND_NEGATIVE)},
      {"1.25, 2 significant", Real("125", 0), 2, ROUND_SIGNIFICANT, Real("13", 0)},
      {"0.0123, 1 decimal", Real("123", -2), 1, 0, kBcdZero},
      {"0.05, 1 decimal", Real("5", -2), 1, 0, Real("1", -1)},
      {"-0.04, 1 decimal", Real("4", -2, BCD_KIND_NEGATIVE), 1, 0, kBcdZero},
      {"950, -3 decimals", Real("95", 2), -3, 0, Real("1", 3)},
      {"123, -4 decimals", Real("123", 2), -4, 0, kBcdZero},
      {"negative digit count", Real("5", 0), -1, ROUND_SIGNIFICANT, kBcdZero},
      {"14 significant of 15", Real("123456789012345", 0), 14, ROUND_SIGNIFICANT, Real("12345678901235", 0)},
      {"999.96, 4 significant", Real("99996", 2), 4, ROUND_SIGNIFICANT, Real("1", 3)},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    BcdRoundDigits(&c.x, c.n, &out, c.flags);
    EXPECT_TRUE(SameNumber(out, c.expected)) << c.name << " -> " << Describe(out);
    // RoundToDigits must give the same result as BcdRoundDigits for the same count and flags.
    BcdReal viaMode{};
    RoundToDigits(&c.x, c.n, &viaMode, c.flags);
    EXPECT_TRUE(SameNumber(viaMode, c.expected)) << c.name;
  }
  BcdReal out{};
  // Undefined and infinite operands pass through unchanged in kind, checked once with decimals and
  // once with significant digits.
  BcdRoundDigits(&kBcdUndefined, 2, &out, 0);
  EXPECT_TRUE(BcdIsUndefined(&out));
  BcdRoundDigits(&kBcdMinusInfinity, 2, &out, ROUND_SIGNIFICANT);
  EXPECT_TRUE(BcdIsMinusInfinity(&out));
}

struct ScaleCase {
  const char* name;
  BcdReal x;
  int32_t n;
  BcdReal expected;
};

TEST(ConversionRounding, BcdScalePow2) {
  // A shift of 0 copies all fifteen digits, while the computed 2^64 = 18446744073709551616 is
  // expected with twelve. 2^-1074 must not underflow, since decimal exponents reach well below
  // those of a double. 2^2000 is about 1.1E602 and clamps to 9.99999999999E499.
  const ScaleCase cases[] = {
      {"3 * 2^10", Real("3", 0), 10, Real("3072", 3)},
      {"1 * 2^-1", Real("1", 0), -1, Real("5", -1)},
      {"-5 * 2^-3", Real("5", 0, BCD_KIND_NEGATIVE), -3, Real("625", -1, BCD_KIND_NEGATIVE)},
      {"1 * 2^0 copies", Real("123456789012345", 0), 0, Real("123456789012345", 0)},
      {"1 * 2^64", Real("1", 0), 64, Real("184467440737", 19)},
      {"1 * 2^-1074", Real("1", 0), -1074, Real("494065645841", -324)},
      {"1 * 2^1023", Real("1", 0), 1023, Real("898846567431", 307)},
      {"1 * 2^2000 clamps", Real("1", 0), 2000, Real("999999999999", 499)},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    BcdScalePow2(&c.x, c.n, &out);
    EXPECT_TRUE(SameNumber(out, c.expected)) << c.name << " -> " << Describe(out);
  }
}

// ---------------------------------------------------------------------------------------------

struct FractionCase {
  const char* name;
  // Initialisers run sign, numerator, denominator; sign 1 marks zero or positive and 0 marks
  // negative.
  ExactFraction a, b;
  ExactFraction sum, product;
};

// Compares fields, not values: 2/12 does not match 1/6, so the tables also require results in
// lowest terms.
bool SameFraction(const ExactFraction& a, const ExactFraction& b) {
  return a.sign == b.sign && a.numerator == b.numerator && a.denominator == b.denominator;
}

TEST(ConversionFraction, AddAndMultiply) {
  const ExactFraction invalid = kFractionInvalid;
  // Parts must fit 32 bits after reduction. 4294967295 and 4294967294 share no factor, so their
  // common denominator is far too large. 4000000000 + 300000000 passes 4294967295, and 65536
  // squared is 2^32, one too many. Zero times invalid is zero, yet their sum is invalid.
  const FractionCase cases[] = {
      {"1/2, 1/3", {1, 1, 2}, {1, 1, 3}, {1, 5, 6}, {1, 1, 6}},
      {"-1/2, 1/3", {0, 1, 2}, {1, 1, 3}, {0, 1, 6}, {0, 1, 6}},
      {"-2/3, 3/4", {0, 2, 3}, {1, 3, 4}, {1, 1, 12}, {0, 1, 2}},
      {"1/4294967295, 1/4294967294", {1, 1, 4294967295u}, {1, 1, 4294967294u}, invalid, invalid},
      {"carry out of 32 bits", {1, 4000000000u, 1}, {1, 300000000u, 1}, invalid, invalid},
      {"0/1 times invalid", {1, 0, 1}, invalid, invalid, {1, 0, 1}},
      {"invalid times 2", invalid, {1, 2, 1}, invalid, invalid},
      {"x - x", {0, 3, 7}, {1, 3, 7}, {1, 0, 1}, {0, 9, 49}},
      {"65536 squared", {1, 65536, 1}, {1, 65536, 1}, {1, 131072, 1}, invalid},
  };
  for (const auto& c : cases) {
    ExactFraction out{};
    FractionAdd(&out, &c.a, &c.b);
    EXPECT_TRUE(SameFraction(out, c.sum)) << c.name << " sum " << out.sign << " " << out.numerator << "/"
                                          << out.denominator;
    FractionMul(&out, &c.a, &c.b);
    EXPECT_TRUE(SameFraction(out, c.product)) << c.name << " product " << out.sign << " " << out.numerator << "/"
                                              << out.denominator;
  }
}

TEST(ConversionFraction, SquareReciprocalReduceGcd) {
  ExactFraction out{};
  FractionSquare(&out, 3, 4);
  EXPECT_TRUE(SameFraction(out, {1, 9, 16}));
  FractionSquare(&out, 65536, 1);
  EXPECT_TRUE(FractionIsInvalid(&out));
  // A zero numerator yields the canonical zero, dropping the denominator 5.
  FractionSquare(&out, 0, 5);
  EXPECT_TRUE(SameFraction(out, kFractionZero));
  FractionSquare(&out, 1, 0);
  EXPECT_TRUE(FractionIsInvalid(&out));

  // The reciprocal swaps the two parts and keeps the negative sign; for zero it would need a zero
  // denominator, so that case is invalid.
  ExactFraction f{0, 2, 3};
  ExactFractionReciprocal(&out, &f);
  EXPECT_TRUE(SameFraction(out, {0, 3, 2}));
  ExactFraction zero = kFractionZero;
  ExactFractionReciprocal(&out, &zero);
  EXPECT_TRUE(FractionIsInvalid(&out));

  ExactFraction r{1, 6, 8};
  FractionReduce(&r);
  EXPECT_TRUE(SameFraction(r, {1, 3, 4}));
  ExactFraction z{0, 0, 9};
  FractionReduce(&z);
  EXPECT_EQ(z.denominator, 1u);
  // A zero denominator is left as it stands instead of being divided by a common factor.
  ExactFraction bad{1, 5, 0};
  FractionReduce(&bad);
  EXPECT_TRUE(SameFraction(bad, {1, 5, 0}));

  // Both operands are rewritten in place over the least common multiple, 12 and not 24: 1/6
  // becomes 2/12 and 1/4 becomes 3/12.
  ExactFraction a{1, 1, 6}, b{1, 1, 4};
  ASSERT_TRUE(FractionCommonDenominator(&a, &b));
  EXPECT_TRUE(SameFraction(a, {1, 2, 12}));
  EXPECT_TRUE(SameFraction(b, {1, 3, 12}));
  ExactFraction c{1, 1, 4294967295u}, d{1, 1, 4294967294u};
  EXPECT_FALSE(FractionCommonDenominator(&c, &d));
  // On failure the first operand must keep its old denominator, so the caller can still use it.
  EXPECT_EQ(c.denominator, 4294967295u);

  EXPECT_EQ(Gcd32(12, 18), 6u);
  EXPECT_EQ(Gcd32(18, 12), 6u);
  // With one operand zero the other is returned, in either position.
  EXPECT_EQ(Gcd32(0, 5), 5u);
  EXPECT_EQ(Gcd32(7, 0), 7u);
  // 4294967295 is 65535 * 65537, which exercises the full unsigned range.
  EXPECT_EQ(Gcd32(4294967295u, 65535u), 65535u);
}

}  // namespace
