// Reading and writing number texts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "conversion_support.h"
#include "numbers/conversions.h"
#include "numbers/numbertext.h"

using convtest::Describe;
using convtest::Real;
using convtest::SameNumber;

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

struct ParseCase {
  const char* text;
  int status;
  BcdReal expected;  // ignored unless status is 0
  const char* rest;  // what endOut points at
  // The separators differ per case: the same "1,5" reads as 1.5 when the comma is the decimal
  // separator, and as 1 with ",5" left over when it is not.
  char decimal = '.';
  char group = 0;
};

TEST(NumberTextParse, Table) {
  const BcdReal undef = kBcdUndefined;
  // Real takes the digits with the point after the first one, then the exponent: Real("15", 3) is
  // 1500. The largest exponent read is 49999; for "1E50000" the digit that would pass it is
  // refused, so the rest is the last "0". A leading plus is taken before Inf but not before
  // digits.
  const ParseCase cases[] = {
      {"1.5E3", 0, Real("15", 3), ""},
      {"1.5E+3", 0, Real("15", 3), ""},
      {"2.5E-3", 0, Real("25", -3), ""},
      {"-42", 0, Real("42", 1, BCD_KIND_NEGATIVE), ""},
      {"0.00123", 0, Real("123", -3), ""},
      {"000123.4500", 0, Real("12345", 2), ""},
      {".5", 0, Real("5", -1), ""},
      {"0.000", 0, kBcdZero, ""},
      {"-0", 0, kBcdZero, ""},
      {"12345678901234567890", 0, Real("123456789012345", 19), ""},  // 15 digits kept, truncated
      {"0.99999999999999999", 0, Real("999999999999999", -1), ""},
      {"1E49999", 0, Real("1", 49999), ""},
      {"1.5E", TEXT_BAD_EXPONENT, undef, ""},
      {"1.5E+", TEXT_BAD_EXPONENT, undef, ""},
      {"1E50000", TEXT_BAD_EXPONENT, undef, "0"},
      {"1..5", TEXT_TWO_SEPARATORS, undef, ".5"},
      {".", TEXT_NO_DIGITS, undef, ""},
      {"", TEXT_NO_DIGITS, undef, ""},
      {"-", TEXT_NO_DIGITS, undef, ""},
      {"+5", TEXT_NO_DIGITS, undef, "+5"},
      {"12abc", 0, Real("12", 1), "abc"},
      {"1.5\xC2\xB0", TEXT_SYNTAX_ERROR, undef, "\xC2\xB0"},
      {"NaN", 0, undef, ""},
      {"Inf", 0, kBcdPlusInfinity, ""},
      {"+Inf", 0, kBcdPlusInfinity, ""},
      {"-Inf", 0, kBcdMinusInfinity, ""},
      {"Info", 0, kBcdPlusInfinity, "o"},
      {"1,234,567.5", 0, Real("12345675", 6), "", '.', ','},
      {"1,5", 0, Real("15", 0), "", ',', 0},
      {"1.234,5", 0, Real("12345", 3), "", ',', '.'},
      {"1,5", 0, Real("1", 0), ",5"},  // ',' is no separator here
  };
  for (const auto& c : cases) {
    // Starts at 7 so that a parse which forgets to write its result cannot pass for one that set
    // it to undefined.
    BcdReal out = Real("7", 0);
    const char* end = nullptr;
    // The fourth argument is 0, so text after the number is no error; "12abc" gives 12 and end
    // points at "abc".
    int status = ParseBcdText(c.text, &out, &end, 0, c.decimal, c.group);
    EXPECT_EQ(status, c.status) << "\"" << c.text << "\"";
    EXPECT_STREQ(end, c.rest) << "\"" << c.text << "\"";
    // NaN parses with status 0 yet expects an undefined real, so it is checked in the same branch
    // as the failures.
    if (c.status == 0 && !BcdIsUndefined(&c.expected))
      EXPECT_TRUE(SameNumber(out, c.expected)) << "\"" << c.text << "\" -> " << Describe(out);
    else
      EXPECT_TRUE(BcdIsUndefined(&out)) << "\"" << c.text << "\" -> " << Describe(out);
    // Holds for failures as well: bit 0x10 is set and the degree flag 0x20 is clear.
    EXPECT_EQ(out.typeByte & 0x30, 0x10) << c.text;
  }
}

struct DmsParseCase {
  const char* text;
  BcdReal expected;
};

// Angles come back as decimal degrees: 12°30′45″ is 12 + 30/60 + 45/3600 = 12.5125. The last unit
// mark may be left off, and the minus in "-0°30" must survive the zero degrees, giving −0.5.
TEST(NumberTextParse, DegreesMinutesSeconds) {
  // The literals are split after each UTF-8 sign because a hex escape takes every hex digit that
  // follows it; "\xB030" would be read as one escape.
  const DmsParseCase cases[] = {
      {"12\xC2\xB0" "30\xE2\x80\xB2", Real("125", 1)},
      {"12\xC2\xB0" "30", Real("125", 1)},
      {"12\xC2\xB0", Real("12", 1)},
      {"12\xC2\xB0" "30\xE2\x80\xB2" "45\xE2\x80\xB3", Real("125125", 1)},
      {"-12\xC2\xB0" "30\xE2\x80\xB2", Real("125", 1, BCD_KIND_NEGATIVE)},
      {"-0\xC2\xB0" "30", Real("5", -1, BCD_KIND_NEGATIVE)},
      // 0.5 s = 0.5 / 3600 degrees
      {"0\xC2\xB0" "0\xE2\x80\xB2" "0.5\xE2\x80\xB3", Real("138888888888889", -4)},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    const char* end = nullptr;
    ASSERT_EQ(ParseBcdText(c.text, &out, &end, 1, '.', 0), 0) << c.text;
    // Dividing by 60 and 3600 can leave residues in the last places, so both sides are rounded to
    // 12 digits before they are compared.
    BcdRound12(0, &out, 1);
    BcdReal expected = c.expected;
    BcdRound12(0, &expected, 1);
    EXPECT_TRUE(SameNumber(out, expected)) << c.text << " -> " << Describe(out);
    EXPECT_EQ(out.typeByte & 0x20, 0x20) << "degree flag for " << c.text;
    EXPECT_EQ(*end, 0);
  }
  BcdReal out = Real("7", 0);
  // A minutes part of 1000001 is refused. Unlike the failures in the table, which set the result
  // to undefined, this one leaves it untouched.
  EXPECT_EQ(ParseBcdText("12\xC2\xB0" "1000001", &out, nullptr, 0, '.', 0), TEXT_SYNTAX_ERROR);
  EXPECT_TRUE(SameNumber(out, Real("7", 0))) << "left as it is";
}

// With the fourth argument 1 the whole text must be used up. "12abc", which reads as 12 in the
// table, is now a syntax error with an undefined result, though end still points at the first
// unread character. The same holds for text after a word such as NaN.
TEST(NumberTextParse, RequireEnd) {
  BcdReal out{};
  const char* end = nullptr;
  EXPECT_EQ(ParseBcdText("12abc", &out, &end, 1, '.', 0), TEXT_SYNTAX_ERROR);
  EXPECT_STREQ(end, "abc");
  EXPECT_TRUE(BcdIsUndefined(&out));
  EXPECT_EQ(ParseBcdText("NaNx", &out, &end, 1, '.', 0), TEXT_SYNTAX_ERROR);
  EXPECT_EQ(ParseBcdText("-Inf", &out, &end, 1, '.', 0), 0);
  EXPECT_TRUE(BcdIsMinusInfinity(&out));
  // The text may run on past the prefix, but a text shorter than the prefix does not match.
  EXPECT_TRUE(TextStartsWith("Infinity", "Inf"));
  EXPECT_FALSE(TextStartsWith("In", "Inf"));
}

// ---------------------------------------------------------------------------------------------
// Writing

constexpr uint32_t kSeparators = '.' | (0x1D07u << 16);

// Packs the three budgets into one word, a byte each: significant digits for Standard, characters,
// then the digit count of the chosen format. Digits(12, 20, 4) is 0x4140C. An argument above 255
// would spill into the next field.
uint32_t Digits(uint32_t standard, uint32_t chars, uint32_t format) { return standard | (chars << 8) | (format << 16); }

// Returns the written text, or "<null>" when BcdToText reports that nothing fits, so a table row
// can expect that outcome like any other text.
std::u16string Text(const BcdReal& x, uint32_t separators, uint32_t digits, uint32_t flags) {
  char16_t buf[BCD_TEXT_UNITS];
  char16_t* end = BcdToText(&x, buf, separators, digits, flags);
  if (!end) return u"<null>";
  // The returned end points at the terminating zero, not past it, so end minus buf is the text
  // length.
  EXPECT_EQ(*end, 0);
  return std::u16string(buf, end);
}

// Makes the minus, degree and exponent signs visible in failure messages as code points, such as
// <U+2212>. A char16_t needs at most four hex digits, so the result fits the 12-byte buffer.
std::string Show(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) {
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(c));
      r += buf;
    }
  }
  return r;
}

struct FormatCase {
  const char* name;
  BcdReal x;
  uint32_t digits;
  uint32_t flags;
  std::u16string expected;
  uint32_t separators = kSeparators;
};

// Divides and rounds to 12 digits, so 2/3 gives 0.666666666667. b must not be 0.
BcdReal Quotient(int a, int b) {
  BcdReal x{}, y{}, q{};
  IntToBcd(a, &x);
  IntToBcd(b, &y);
  BcdDiv(&x, &y, &q);
  BcdRound12(0, &q, 0);
  return q;
}

TEST(NumberTextFormat, Table) {
  const uint32_t std12 = Digits(12, 20, 4);
  // The group separator goes into the second byte; in kSeparators that byte is 0, which means no
  // grouping.
  const uint32_t comma = '.' | (',' << 8) | (0x1D07u << 16);
  // For a two-character mark the high byte is written first: 'E' above 'e' prints as "Ee", as in
  // 1.5Ee20.
  const uint32_t twoChar = '.' | ('e' << 16) | ('E' << 24);
  // Rounding can change the exponent: 9.996 with two decimals becomes 10.00 and is shown as 1.00
  // with exponent 1, and 999999.99 in Engineering moves from exponent 3 to 6. Where the minus
  // counts, a negative 12-digit integer no longer fits and falls back to 11 digits with an
  // exponent. A format too wide for its characters loses decimals: 1.23456E100 in 8 characters
  // shows 1.23. Infinity keeps an ASCII '-', while numbers use U+2212.
  const FormatCase cases[] = {
      {"1/3", Quotient(1, 3), std12, 0, u"0.333333333333"},
      {"2/3", Quotient(2, 3), std12, 0, u"0.666666666667"},
      {"-1.5", Real("15", 0, BCD_KIND_NEGATIVE), std12, 0, u"\u22121.5"},
      {"0", kBcdZero, std12, 0, u"0"},
      {"123456789012", Real("123456789012", 11), std12, 0, u"123456789012"},
      {"1.23456789012E12", Real("123456789012", 12), std12, 0, u"1.23456789012\u1D0712"},
      {"1E15, 15 characters", Real("1", 15), Digits(12, 15, 4), 0, u"1\u1D0715"},
      {"1E-5", Real("1", -5), std12, 0, u"0.00001"},
      {"-1.5E-300", Real("15", -300, BCD_KIND_NEGATIVE), std12, 0, u"\u22121.5\u1D07\u2212300"},
      {"0.0123456789012", Real("123456789012", -2), std12, 0, u"0.0123456789012"},
      {"grouping", Real("1234567", 6), Digits(12, 20, 0), NUMBER_COUNT_SEPARATORS, u"1,234,567", comma},
      {"grouping 123", Real("123", 2), Digits(12, 20, 0), NUMBER_COUNT_SEPARATORS, u"123", comma},
      {"no leading zero", Real("5", -1), std12, NUMBER_NO_LEADING_ZERO, u".5"},
      {"standard rounds to the digit budget", Real("123456789012345", 2), std12, 0, u"123.456789012"},
      {"minus counts", Real("123456789012", 11, BCD_KIND_NEGATIVE), std12, NUMBER_COUNT_MINUS,
       u"\u22121.2345678901\u1D0711"},
      {"Fixed 2 half up", Real("1005", 0), Digits(12, 20, 2), NUMBER_FIXED, u"1.01"},
      {"Fixed 0 of 2.5", Real("25", 0), Digits(12, 20, 0), NUMBER_FIXED, u"3"},
      {"Fixed 2 of 1234.5", Real("12345", 3), Digits(12, 20, 2), NUMBER_FIXED, u"1234.50"},
      {"Fixed 2 of 0.05", Real("5", -2), Digits(12, 20, 2), NUMBER_FIXED, u"0.050"},
      {"Fixed 2 of -0.125", Real("125", -1, BCD_KIND_NEGATIVE), Digits(12, 20, 2), NUMBER_FIXED, u"\u22120.13"},
      {"Fixed 2 of 1E20", Real("1", 20), Digits(12, 20, 2), NUMBER_FIXED, u"1.00\u1D0720"},
      {"Sci 4 of 12345", Real("12345", 4), Digits(12, 20, 4), NUMBER_SCIENTIFIC, u"1.2345\u1D074"},
      {"Sci of 1.5", Real("15", 0), Digits(12, 20, 4), NUMBER_SCIENTIFIC, u"1.5000"},
      {"Sci 4 of -0.00012345", Real("12345", -4, BCD_KIND_NEGATIVE), Digits(12, 20, 4), NUMBER_SCIENTIFIC,
       u"\u22121.2345\u1D07\u22124"},
      {"Sci 2 rounds up into a new digit", Real("9996", 0), Digits(12, 20, 2), NUMBER_SCIENTIFIC, u"1.00\u1D071"},
      {"Eng 4 of 12345", Real("12345", 4), Digits(12, 20, 4), NUMBER_ENGINEERING, u"12.3450\u1D073"},
      {"Eng 4 of 0.0123", Real("123", -2), Digits(12, 20, 4), NUMBER_ENGINEERING, u"12.3000\u1D07\u22123"},
      {"Eng 2 of 0.1", Real("1", -1), Digits(12, 20, 2), NUMBER_ENGINEERING, u"100.00\u1D07\u22123"},
      {"Eng 2 of 999999.99", Real("99999999", 5), Digits(12, 20, 2), NUMBER_ENGINEERING, u"1.00\u1D076"},
      {"Eng of 1.5E-300", Real("15", -300), Digits(12, 20, 1), NUMBER_ENGINEERING, u"1.5\u1D07\u2212300"},
      {"two-character mark", Real("15", 20), Digits(12, 20, 1), NUMBER_SCIENTIFIC | NUMBER_TWO_CHAR_MARK,
       u"1.5Ee20", twoChar},
      {"mark counts: n reduced", Real("123456", 100), Digits(12, 8, 5),
       NUMBER_SCIENTIFIC | NUMBER_COUNT_MARK | NUMBER_COUNT_SEPARATORS, u"1.23\u1D07100"},
      {"nothing fits", Real("15", 100), Digits(12, 2, 4), NUMBER_SCIENTIFIC, u"<null>"},
      {"fraction 0.75", Real("75", -1), Digits(12, 20, 12), NUMBER_FRACTION, u"3/4"},
      {"fraction 1.75", Real("175", 0), Digits(12, 20, 12), NUMBER_FRACTION, u"1+3/4"},
      {"fraction -1.75", Real("175", 0, BCD_KIND_NEGATIVE), Digits(12, 20, 12), NUMBER_FRACTION,
       u"\u22121\u22123/4"},
      {"improper 1.75", Real("175", 0), Digits(12, 20, 12), NUMBER_FRACTION | NUMBER_FIXED, u"7/4"},
      {"improper in parentheses", Real("175", 0, BCD_KIND_NEGATIVE), Digits(12, 20, 12),
       NUMBER_FRACTION | NUMBER_FIXED | NUMBER_FRACTION_PARENS, u"(\u22127/4)"},
      {"fraction of an integer", Real("5", 0), Digits(12, 20, 12), NUMBER_FRACTION | NUMBER_FIXED, u"5"},
      {"degrees 12.5", Real("125", 1), std12, NUMBER_DMS, u"12\u00B030"},
      {"degrees 12.5125", Real("125125", 1), std12, NUMBER_DMS, u"12\u00B030\u203245"},
      {"degrees -0.5", Real("5", -1, BCD_KIND_NEGATIVE), std12, NUMBER_DMS, u"\u22120\u00B030"},
      {"degrees -12.5", Real("125", 1, BCD_KIND_NEGATIVE), std12, NUMBER_DMS, u"\u221212\u00B030"},
      {"degrees 12.999999999", Real("12999999999", 1), std12, NUMBER_DMS, u"13\u00B0"},
      {"degrees 12", Real("12", 1), std12, NUMBER_DMS, u"12\u00B0"},
      {"degrees 12 0 5", Real("120013888888889", 1), std12, NUMBER_DMS, u"12\u00B00\u20325"},
      {"seconds fraction", Real("125000138889", 1), std12, NUMBER_DMS, u"12\u00B030\u20320.05\u2033"},
      {"undefined", kBcdUndefined, std12, 0, u"NaN"},
      {"+inf", kBcdPlusInfinity, std12, 0, u"Inf"},
      {"-inf", kBcdMinusInfinity, std12, NUMBER_DMS, u"-Inf"},
  };
  for (const auto& c : cases) {
    std::u16string got = Text(c.x, c.separators, c.digits, c.flags);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << Show(got) << ", expected " << Show(c.expected);
  }
}

TEST(NumberTextFormat, TheRealsOwnDegreeFlag) {
  BcdReal x = Real("125", 1);
  // Sets the degree flag in the value itself, so it is written as degrees although the format
  // flags are 0.
  x.typeByte |= 0x20;
  EXPECT_EQ(Text(x, kSeparators, Digits(12, 20, 4), 0), u"12\u00B030");
  // Too small for degrees: an exponent below -11 is shown as a number.
  BcdReal tiny = Real("5", -12);
  tiny.typeByte |= 0x20;
  EXPECT_EQ(Text(tiny, kSeparators, Digits(12, 20, 4), 0), u"0.000000000005");
  // Written out, 0.000000000005 takes 14 characters. A budget of 20 holds it, but 12 does not, so
  // the exponent form is used.
  EXPECT_EQ(Text(tiny, kSeparators, Digits(12, 12, 4), 0), u"5\u1D07\u221212");
}

// Standard 12 shows every digit of a 12-digit value: reading the text back gives the value.
TEST(OracleNumberText, StandardTextReadsBack) {
  const uint64_t seed = 0x7E47;
  std::mt19937_64 rng(seed);
  // Runs the same round trip once for Standard and once for Scientific.
  for (uint32_t flags : {0u, NUMBER_SCIENTIFIC}) {
    // Both settings show 12 significant digits. Scientific asks for 11 because its count covers
    // the decimals only and one digit stands before the point.
    uint32_t digits = flags ? Digits(12, 20, 11) : Digits(12, 20, 0);
    for (int i = 0; i < 100000; ++i) {
      BcdReal x = convtest::RandomReal(rng, 1 + static_cast<int>(rng() % 12), BCD_USER_EXPONENT_MIN,
                                       BCD_USER_EXPONENT_MAX);
      std::u16string text = Text(x, kSeparators, digits, flags);
      std::string utf8;
      // The parser is given ASCII, so the typographic minus and exponent mark are replaced first.
      for (char16_t c : text) {
        if (c == u'\u2212')
          utf8 += '-';
        else if (c == u'\u1D07')
          utf8 += 'E';
        else
          utf8 += static_cast<char>(c);
      }
      BcdReal back{};
      ASSERT_EQ(ParseBcdText(utf8.c_str(), &back, nullptr, 1, '.', 0), 0)
          << "seed " << seed << " case " << i << ": " << utf8;
      // Compared without rounding: a value of at most 12 digits must come back exactly.
      ASSERT_TRUE(SameNumber(back, x)) << "seed " << seed << " case " << i << ": " << Describe(x) << " -> "
                                       << utf8 << " -> " << Describe(back);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fractions and degrees

struct FractionCase {
  const char* name;
  BcdReal x;
  BcdReal precision;
  BcdReal numerator, denominator;
};

// A precision of 12 stands for digits, while one below 1 is a tolerance. For pi, 22/7 is off by
// about 0.0013 and fits 0.01; 19/6 is off by about 0.025, so it fits 0.03 and wins there by its
// smaller denominator. The sign stays on the numerator, and a value as small as 5E-12 comes back
// unchanged over 1.
TEST(NumberTextFraction, BestFractions) {
  const FractionCase cases[] = {
      {"3.14159265359, 12 digits", Real("314159265359", 0), Real("12", 1), Real("833719", 5), Real("265381", 5)},
      {"pi, tolerance 0.01", Real("314159265359", 0), Real("1", -2), Real("22", 1), Real("7", 0)},
      // A semiconvergent between 3/1 and 22/7 is the least denominator within 0.03.
      {"pi, tolerance 0.03", Real("314159265359", 0), Real("3", -2), Real("19", 1), Real("6", 0)},
      {"0.1", Real("1", -1), Real("12", 1), Real("1", 0), Real("1", 1)},
      {"-0.75", Real("75", -1, BCD_KIND_NEGATIVE), Real("12", 1), Real("3", 0, BCD_KIND_NEGATIVE), Real("4", 0)},
      {"1/3", Quotient(1, 3), Real("12", 1), Real("1", 0), Real("3", 0)},
      {"tiny", Real("5", -12), Real("12", 1), Real("5", -12), Real("1", 0)},
      {"integer", Real("42", 1), Real("12", 1), Real("42", 1), Real("1", 0)},
  };
  for (const auto& c : cases) {
    BcdReal num{}, den{};
    // Without a slot for the whole part the numerator carries it, which gives an improper
    // fraction.
    BcdToFraction(&c.x, &c.precision, nullptr, &num, &den);
    EXPECT_TRUE(SameNumber(num, c.numerator)) << c.name << ": " << Describe(num);
    EXPECT_TRUE(SameNumber(den, c.denominator)) << c.name << ": " << Describe(den);
  }
  BcdReal whole{}, num{}, den{};
  BcdReal pi = Real("314159265359", 0), twelve = Real("12", 1);
  // With the slot the 3 is split off: 833719 − 3 × 265381 = 37576, over the same denominator.
  BcdToFraction(&pi, &twelve, &whole, &num, &den);
  EXPECT_TRUE(SameNumber(whole, Real("3", 0))) << Describe(whole);
  EXPECT_TRUE(SameNumber(num, Real("37576", 4))) << Describe(num);
  EXPECT_TRUE(SameNumber(den, Real("265381", 5))) << Describe(den);

  // An undefined value, or an infinite precision, makes numerator and denominator undefined.
  BcdToFraction(&kBcdUndefined, &twelve, &whole, &num, &den);
  EXPECT_TRUE(BcdIsUndefined(&num) && BcdIsUndefined(&den));
  BcdToFraction(&pi, &kBcdPlusInfinity, nullptr, &num, &den);
  EXPECT_TRUE(BcdIsUndefined(&num) && BcdIsUndefined(&den));
  // An infinite value goes to the whole part with a zero numerator. When there is no slot for a
  // whole part it goes to the numerator, over 1.
  BcdToFraction(&kBcdMinusInfinity, &twelve, &whole, &num, &den);
  EXPECT_TRUE(BcdIsMinusInfinity(&whole));
  EXPECT_TRUE(BcdIsZero(&num));
  BcdToFraction(&kBcdMinusInfinity, &twelve, nullptr, &num, &den);
  EXPECT_TRUE(BcdIsMinusInfinity(&num));
  EXPECT_TRUE(SameNumber(den, kBcdOne));
}

struct DmsCase {
  const char* name;
  BcdReal x;
  BcdReal degrees;
  int32_t minutes, seconds;
  BcdReal fraction;
};

TEST(NumberTextFraction, DmsSplit) {
  const DmsCase cases[] = {
      {"12.5125", Real("125125", 1), Real("12", 1), 30, 45, kBcdZero},
      {"-0.5", Real("5", -1, BCD_KIND_NEGATIVE), kBcdZero, 30, 0, kBcdZero},
      {"-12.5", Real("125", 1, BCD_KIND_NEGATIVE), Real("12", 1, BCD_KIND_NEGATIVE), 30, 0, kBcdZero},
      {"12.999999999", Real("12999999999", 1), Real("13", 1), 0, 0, kBcdZero},
      {"-0.99999999999", Real("99999999999", -1, BCD_KIND_NEGATIVE), Real("1", 0, BCD_KIND_NEGATIVE), 0, 0,
       kBcdZero},
      {"0.05 s", Real("125000138889", 1), Real("12", 1), 30, 0, Real("5", -2)},
      {"0.001 s", Real("277777777778", -7), kBcdZero, 0, 0, Real("1", -3)},
      {"0.00001 s is dropped", Real("277777777778", -9), kBcdZero, 0, 0, kBcdZero},
  };
  for (const auto& c : cases) {
    BcdReal deg{}, frac{};
    // Starts at −1, which no case expects, so a count that is never written cannot pass as 0.
    int32_t m = -1, s = -1;
    DmsSplit(&c.x, &deg, &m, &s, &frac);
    EXPECT_TRUE(SameNumber(deg, c.degrees)) << c.name << ": " << Describe(deg);
    EXPECT_EQ(m, c.minutes) << c.name;
    EXPECT_EQ(s, c.seconds) << c.name;
    EXPECT_TRUE(SameNumber(frac, c.fraction)) << c.name << ": " << Describe(frac);
  }
}

// The direct Standard path against the general search of the budgets, on values that carry when
// rounded (runs of nines), short and long mantissas, exponents from tiny to past the budgets, and
// every budget, separator and flag the direct path takes or passes on.
TEST(NumberTextFormat, DirectStandardMatchesTheSearch) {
  const uint64_t seed = 0x5eed0034;
  std::mt19937_64 rng(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  char16_t got[BCD_TEXT_UNITS], want[BCD_TEXT_UNITS];
  for (int i = 0; i < 400000; ++i) {
    uint64_t m = static_cast<uint64_t>(uniform(1, 9));
    const int nines = uniform(0, 3) == 0 ? uniform(1, 15) : 0;
    // Each digit takes 4 bits, and the 14 added here push the first one up to bits 56 to 59.
    for (int d = 1; d < 15; ++d) m = (m << 4) | static_cast<uint64_t>(d < nines ? 9 : uniform(0, 9));
    if (nines) m |= 0x0900000000000000ull;
    // One case in three loses its lowest 1 to 14 digits, giving short mantissas. At most 56 bits
    // are cleared, so the leading digit stays.
    if (uniform(0, 2) == 0) m &= ~((1ull << (4 * uniform(1, 14))) - 1);
    const int pick = uniform(0, 9);
    // Seven in ten exponents lie between −12 and 16, near the switch between plain and exponent
    // notation; two in ten reach ±40 and one in ten ±499.
    const int exponent = pick == 0 ? uniform(-499, 499) : pick < 3 ? uniform(-40, 40) : uniform(-12, 16);
    BcdReal x = MakeBcdReal(uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exponent, m, 0x10);
    if (uniform(0, 50) == 0) x = kBcdZero;
    // Either one character or two, with the first to be written in the high byte. A mark above
    // 0xFF needs NUMBER_TWO_CHAR_MARK, which is set below from the same value.
    const uint32_t mark = uniform(0, 1) ? 'E' : (static_cast<uint32_t>('E') << 8) | '*';
    const uint32_t separators = (uniform(0, 1) ? '.' : ',') |
                                (uniform(0, 2) == 0 ? (static_cast<uint32_t>(uniform(0, 1) ? ',' : ' ') << 8) : 0) |
                                (mark << 16);
    // The ranges include budgets of 0 and, for Standard, more digits than the 15 a real holds, so
    // texts that do not fit are compared too.
    const uint32_t digits = static_cast<uint32_t>(uniform(0, 18)) | (static_cast<uint32_t>(uniform(0, 40)) << 8) |
                            (static_cast<uint32_t>(uniform(0, 14)) << 16);
    uint32_t flags = NUMBER_STANDARD;
    // A quarter of the cases get a random mix of the four flag bits 3 to 6.
    if (uniform(0, 3) == 0) flags |= static_cast<uint32_t>(uniform(0, 15)) << 3;
    if (mark > 0xFF) flags |= NUMBER_TWO_CHAR_MARK;
    if (uniform(0, 3) == 0) flags |= NUMBER_NO_LEADING_ZERO;
    char16_t* a = BcdToText(&x, got, separators, digits, flags);
    char16_t* b = BcdToTextSearched(&x, want, separators, digits, flags);
    // Both writers must first agree on whether the value fits at all; the texts are compared only
    // when they exist.
    ASSERT_EQ(a == nullptr, b == nullptr) << "seed 0x" << std::hex << seed << " case " << std::dec << i << ": "
                                          << Describe(x);
    if (a) {
      ASSERT_EQ(std::u16string(got, a), std::u16string(want, b))
          << "seed 0x" << std::hex << seed << " case " << std::dec << i << ": " << Describe(x) << " digits 0x"
          << std::hex << digits << " flags 0x" << flags << " separators 0x" << separators;
    }
  }
}

// The decimal separator depends on the current setting, so a point and a comma are both accepted.
// The exponent mark and the absence of a group separator are fixed.
TEST(NumberTextFormat, CurrentSeparatorsAndFormatReal) {
  uint32_t s = CurrentNumberSeparators();
  EXPECT_EQ(s >> 16, 0x1D07u);
  EXPECT_EQ((s >> 8) & 0xFF, 0u);
  EXPECT_TRUE((s & 0xFF) == '.' || (s & 0xFF) == ',');
  char16_t buf[BCD_TEXT_UNITS];
  BcdReal x = Real("12345", 4);
  // The word for FormatReal is laid out differently from that of Digits: 12 significant digits in
  // the low byte, the format flags in the second and the format's digit count in the third. Two
  // decimals turn 12345 into 1.23 with exponent 4.
  char16_t* end = FormatReal(buf, &x, 12 | (NUMBER_SCIENTIFIC << 8) | (2u << 16), 0);
  ASSERT_NE(end, nullptr);
  std::u16string expected = u"1.23\u1D074";
  // Puts the separator in use into the expected text, so the comparison holds with either one.
  expected[1] = static_cast<char16_t>(s & 0xFF);
  EXPECT_EQ(std::u16string(buf, end), expected);
}

}  // namespace
