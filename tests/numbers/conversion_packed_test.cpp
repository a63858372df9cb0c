// PackedReal and CasFloat encodings.
#include <gtest/gtest.h>

#include <random>

#include "conversion_support.h"
#include "numbers/conversions.h"
#include "numbers/packed.h"

using convtest::Describe;
using convtest::Real;
using convtest::SameNumber;

namespace {

// Checks two compact encodings of BcdReal: the 64-bit PackedReal word and the CasFloat pair of
// 32-bit words. Fixed patterns pin the position of kind, digits and exponent in both directions,
// and seeded random values then go through encode and decode and must come back equal. Both
// formats hold twelve digits, but packing rounds the three guard digits while CasFloat drops them.
// Calls that take a CasFloat as separate words expect the low word first.
struct PackCase {
  const char* name;
  BcdReal x;
  uint64_t word;
};

TEST(ConversionPacked, NibblePatternsOfEveryKind) {
  // The top nibble encodes the kind, the next twelve hold the digits at the same bit positions as
  // in the mantissa, and the low 12 bits hold the exponent in two's complement. For -1.5E-3 that
  // is 9, then 150000000000, then FFD for -3.
  const PackCase cases[] = {
      {"+1.5", Real("15", 0), 0x0150000000000000ull},
      {"-1.5E-3", Real("15", -3, BCD_KIND_NEGATIVE), 0x9150000000000FFDull},
      {"+0", kBcdZero, 0x0000000000000000ull},
      {"1E-499", Real("1", -499), 0x0100000000000E0Dull},
      {"-9.99999999999E499", Real("999999999999", 499, BCD_KIND_NEGATIVE), 0x99999999999991F3ull},
      // Specials keep their digits and the low 12 bits of the exponent (49999 mod 4096 = 847).
      {"+inf", kBcdPlusInfinity, 0x699999999999934Full},
      {"-inf", kBcdMinusInfinity, 0x299999999999934Full},
      {"undefined", kBcdUndefined, 0x4000000000000000ull},
      {"kind 3", MakeBcdReal(BCD_KIND_RESERVED, 2, 0x0250000000000000ull), 0x7250000000000002ull},
      // Packing rounds to 12 digits.
      {"1.234567890129", Real("1234567890129", 0), 0x0123456789013000ull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BcdToPacked(&c.x), c.word) << c.name;
  }
}

struct UnpackCase {
  uint64_t word;
  int8_t kind;
  int32_t exponent;
  uint64_t mantissa;
};

TEST(ConversionPacked, UnpacksKindDigitsAndExponent) {
  // The exponent is sign-extended from 12 bits: 0x7FF reads as 2047 and 0x800 as -2048. The low
  // three nibbles of the mantissa come back as 0 because the exponent took their place.
  const UnpackCase cases[] = {
      {0x0000000000000000ull, BCD_KIND_POSITIVE, 0, 0},  // all-zero bytes are +0
      {0x0150000000000000ull, BCD_KIND_POSITIVE, 0, 0x0150000000000000ull},
      {0x9150000000000FFDull, BCD_KIND_NEGATIVE, -3, 0x0150000000000000ull},
      {0x6999999999999000ull, BCD_KIND_PLUS_INFINITY, 0, 0x0999999999999000ull},
      {0x2999999999999000ull, BCD_KIND_MINUS_INFINITY, 0, 0x0999999999999000ull},
      {0x4000000000000000ull, BCD_KIND_UNDEFINED, 0, 0},  // the empty cell
      {0x7250000000000002ull, BCD_KIND_RESERVED, 2, 0x0250000000000000ull},
      {0x01000000000007FFull, BCD_KIND_POSITIVE, 2047, 0x0100000000000000ull},
      {0x0100000000000800ull, BCD_KIND_POSITIVE, -2048, 0x0100000000000000ull},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    // A recognisable value is planted first, so that a decoder overwriting the whole struct would
    // be caught below.
    out.refCount = 0x1234;
    PackedToBcd(PackedReal{c.word}, &out);
    EXPECT_EQ(out.kind, c.kind) << std::hex << c.word;
    EXPECT_EQ(out.exponent, c.exponent) << std::hex << c.word;
    EXPECT_EQ(out.mantissa, c.mantissa) << std::hex << c.word;
    EXPECT_EQ(out.typeByte, 0x10) << std::hex << c.word;
    EXPECT_EQ(out.refCount, 0x1234) << "reference count is left alone";
  }
  EXPECT_EQ(kPackedEmpty.Low(), 0u);
  EXPECT_EQ(kPackedEmpty.High(), 0x40000000u);
  BcdReal loaded = LoadPackedReal(kPackedEmpty);
  EXPECT_TRUE(BcdIsUndefined(&loaded));
}

TEST(ConversionPacked, ByteImageIsLittleEndian) {
  uint8_t bytes[8];
  PackedRealToBytes(PackedReal{0x9150000000000FFDull}, bytes);
  // The lowest byte comes first, so the exponent's FD leads and the byte with the kind and first
  // digit, 0x91, is last.
  const uint8_t expected[8] = {0xFD, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x50, 0x91};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
  EXPECT_EQ(PackedRealFromBytes(bytes).word, 0x9150000000000FFDull);
}

TEST(ConversionPacked, RandomTwelveDigitValuesSurvivePackAndUnpack) {
  const uint64_t seed = 0x5EED0103;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 100000; ++i) {
    // Twelve digits is what the word can hold; with more, rounding would break the equality.
    BcdReal x = convtest::RandomReal(rng, 12, BCD_USER_EXPONENT_MIN, BCD_USER_EXPONENT_MAX);
    BcdReal back{};
    PackedToBcd(PackedReal{BcdToPacked(&x)}, &back);
    // A fatal assertion stops at the first mismatch instead of printing up to 100000 of them.
    ASSERT_TRUE(SameNumber(x, back)) << "seed " << seed << " case " << i << ": " << Describe(x) << " -> "
                                     << Describe(back);
  }
}

// ---------------------------------------------------------------------------------------------
// CasFloat

TEST(ConversionCasFloat, SpecialEncodings) {
  // Zero and the three specials share the low word 21, so the high word alone tells them apart.
  // Both infinities have an exponent field of all ones, 1023, and differ in the top bit. Zero has
  // the top bit set and nothing else, and undefined has no bit set at all.
  CasFloat f = BcdToCasFloat(&kBcdZero);
  EXPECT_EQ(f.low, 21u);
  EXPECT_EQ(f.high, 0x80000000u);
  EXPECT_EQ(BcdToCasFloat(&kBcdPlusInfinity).high, 0xFFE00000u);
  EXPECT_EQ(BcdToCasFloat(&kBcdMinusInfinity).high, 0x7FE00000u);
  EXPECT_EQ(BcdToCasFloat(&kBcdUndefined).high, 0x00000000u);
  for (const CasFloat& c : {BcdToCasFloat(&kBcdPlusInfinity), BcdToCasFloat(&kBcdMinusInfinity),
                            BcdToCasFloat(&kBcdUndefined)})
    EXPECT_EQ(c.low, 21u);

  BcdReal out{};
  CasFloatToBcd(21, 0xFFE00000u, &out);
  EXPECT_TRUE(BcdIsPlusInfinity(&out));
  CasFloatToBcd(21, 0x7FE00000u, &out);
  EXPECT_TRUE(BcdIsMinusInfinity(&out));
  CasFloatToBcd(21, 0x80000000u, &out);
  EXPECT_TRUE(BcdIsZero(&out));
  // Any high word of 0 reads as undefined, whatever the low word holds.
  for (uint32_t low : {21u, 0u, 0xFFFFFFFFu, 0x12345615u}) {
    CasFloatToBcd(low, 0, &out);
    EXPECT_TRUE(BcdIsUndefined(&out)) << std::hex << low;
  }
}

TEST(ConversionCasFloat, FieldLayout) {
  // 1.23456789012: pairs 12, 34, 56; d8 = 7; d7...d3 = 89012; exponent field 512.
  BcdReal x = Real("123456789012999", 0);  // guard digits are dropped, not rounded
  CasFloat f = BcdToCasFloat(&x);
  // The low word stores its digits in BCD: 89012 from bit 8 and the single 7 in the top nibble.
  EXPECT_EQ(f.low, 21u | (0x89012u << 8) | (7u << 28));
  // The high word stores digit pairs in binary, seven bits each. The exponent field is ten bits
  // wide and biased by 512, so exponent 0 is stored as 512.
  EXPECT_EQ(f.high, 0x80000000u | (512u << 21) | (12u << 14) | (34u << 7) | 56u);
  BcdReal back{};
  CasFloatToBcd(f, &back);
  EXPECT_TRUE(SameNumber(back, Real("123456789012", 0))) << Describe(back);
  EXPECT_EQ(back.typeByte & 0xF0, 0x10);

  // Exponent -3 gives 512 - 3 = 509, and the lone digit 5 fills the first pair as 50.
  BcdReal n = Real("5", -3, BCD_KIND_NEGATIVE);
  f = BcdToCasFloat(&n);
  EXPECT_EQ(f.high, (509u << 21) | (50u << 14));  // no sign bit for kind -1
}

struct ClampCase {
  const char* name;
  BcdReal x;
  BcdReal expected;
};

TEST(ConversionCasFloat, ExponentsBeyondTheUserRangeAreClampedNotWrapped) {
  // Ten bits hold 0 to 1023, so exponent 512 would need 512 + 512 = 1024 and spill into the sign
  // bit. Exponents above 499 become the largest magnitude with the sign kept; those below -499
  // become plain zero, even for negative input.
  const ClampCase cases[] = {
      {"1E600", Real("1", 600), Real("999999999999", 499)},
      {"-2E1000", Real("2", 1000, BCD_KIND_NEGATIVE), Real("999999999999", 499, BCD_KIND_NEGATIVE)},
      {"1E-600", Real("1", -600), kBcdZero},
      {"-1E-530", Real("1", -530, BCD_KIND_NEGATIVE), kBcdZero},
      {"9E512 (wrapped to 0 before)", Real("9", 512), Real("999999999999", 499)},
      {"1E499", Real("1", 499), Real("1", 499)},
      {"1E-499", Real("1", -499), Real("1", -499)},
      // Kind 3 has no sign bit in a CasFloat and reads back as negative.
      {"kind 3, 2E5", MakeBcdReal(BCD_KIND_RESERVED, 5, 0x0200000000000000ull), Real("2", 5, BCD_KIND_NEGATIVE)},
      {"kind 3, 1E700", MakeBcdReal(BCD_KIND_RESERVED, 700, 0x0100000000000000ull),
       Real("999999999999", 499, BCD_KIND_NEGATIVE)},
  };
  for (const auto& c : cases) {
    BcdReal back{};
    CasFloatToBcd(BcdToCasFloat(&c.x), &back);
    EXPECT_TRUE(SameNumber(back, c.expected)) << c.name << ": " << Describe(back);
  }
}

TEST(ConversionCasFloat, RandomValuesRoundTrip) {
  const uint64_t seed = 0xCA5F10A7;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 100000; ++i) {
    // The limit of twelve digits matters here too, since any guard digits would be cut off and the
    // comparison would fail.
    BcdReal x = convtest::RandomReal(rng, 12, BCD_USER_EXPONENT_MIN, BCD_USER_EXPONENT_MAX);
    BcdReal back{};
    CasFloatToBcd(BcdToCasFloat(&x), &back);
    ASSERT_TRUE(SameNumber(x, back)) << "seed " << seed << " case " << i << ": " << Describe(x);
  }
}

TEST(ConversionCasFloat, ArithmeticHelpers) {
  CasFloat a{}, b{};
  IntToCasFloat(&a, 2);
  IntToCasFloat(&b, -7);
  BcdReal r{};
  CasFloatToBcd(CasFloatAdd(a, b), &r);
  EXPECT_TRUE(SameNumber(r, Real("5", 0, BCD_KIND_NEGATIVE))) << Describe(r);

  BcdReal third{};
  BcdReal three = Real("3", 0);
  BcdDiv(&kBcdOne, &three, &third);
  CasFloat t = BcdToCasFloat(&third);
  // The last argument picks the meaning of the count: 1 for significant digits, 0 for decimals.
  // One third to three digits is 0.333, and to two decimals 0.33.
  CasFloatToBcd(CasFloatRoundDigits(t, 3, 1), &r);  // 3 significant digits
  EXPECT_TRUE(SameNumber(r, Real("333", -1))) << Describe(r);
  CasFloatToBcd(CasFloatRoundDigits(t, 2, 0), &r);  // 2 decimals
  EXPECT_TRUE(SameNumber(r, Real("33", -1))) << Describe(r);

  const char* end = nullptr;
  // With 0 as the third argument parsing stops at the first character that does not belong to the
  // number and reports it through end; with 1 the same trailing text makes the result undefined.
  CasFloatToBcd(ParseCasNumber("1.5E3xyz", &end, 0, '.', 0), &r);
  EXPECT_TRUE(SameNumber(r, Real("15", 3))) << Describe(r);
  EXPECT_STREQ(end, "xyz");
  CasFloatToBcd(ParseCasNumber("1.5E3xyz", &end, 1, '.', 0), &r);
  EXPECT_TRUE(BcdIsUndefined(&r));
  // Parsed digits beyond 12 are rounded before packing; beyond 15 they are dropped first, so
  // the tie below rounds to even.
  CasFloatToBcd(ParseCasNumber("1.2345678901251", nullptr, 1, '.', 0), &r);
  // The digits after the twelfth are 51, more than half, so the last 2 goes up to 3.
  EXPECT_TRUE(SameNumber(r, Real("123456789013", 0))) << Describe(r);
  // Sixteen digits are given. Dropping the last leaves 500 after the twelfth, an exact tie, and
  // the even 2 stays.
  CasFloatToBcd(ParseCasNumber("1.234567890125001", nullptr, 1, '.', 0), &r);
  EXPECT_TRUE(SameNumber(r, Real("123456789012", 0))) << Describe(r);
}

}  // namespace
