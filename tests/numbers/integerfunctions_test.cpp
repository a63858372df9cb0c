// Factorial, COMB, PERM, MOD, n-th root, digit rounding, integer parts and the saturating
// conversions: tables of one-line cases.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "bcd_test_util.h"
#include "numbers/conversions.h"
#include "numbers/integerfunctions.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

// Compares word for word, except that for an expected infinity only the kind, and with it the
// sign, has to match. Tests that care about the digits of an infinity must check them themselves.
void ExpectValue(const BcdReal& got, const char* want, const std::string& name) {
  const BcdReal w = Num(want);
  if (BcdIsInfinite(&w)) {
    EXPECT_EQ(got.kind, w.kind) << name << ": " << got;
  } else {
    EXPECT_TRUE(SameWords(got, w)) << name << ": got " << got << ", want " << w;
  }
}

// In the table exact results such as 5! = 120 have status 0, and so do the saturated ones from
// 253.2 upwards; rounded results have status 1.
struct FactorialCase {
  const char* x;
  const char* want;
  int status;
};

// For non-integers x! means Γ(x + 1), so −0.5 gives √π = 1.77245385091 and 0.5 gives half of that.
const FactorialCase kFactorialCases[] = {
    {"0", "1", 0},
    {"1", "1", 0},
    {"5", "120", 0},
    {"69", "1.71122452428E98", 1},
    // The digit-serial product gave ...440E155; the true value is 9.33262154439441E155.
    {"99", "9.33262154439E155", 1},
    {"137", "5.01288874827E234", 1},
    {"167", "1.50361651486E300", 1},
    {"253", "5.17346099264E499", 1},
    {"253.119055437", "9.99999997884E499", 1},  // the last argument below MAXREAL
    {"253.2", "9.99999999999E499", 0},
    {"1E10", "9.99999999999E499", 0},
    {"inf", "9.99999999999E499", 0},
    {"0.5", "0.886226925453", 1},
    {"-0.5", "1.77245385091", 1},
    {"4.5", "52.3427777846", 1},
    {"-1.5", "-3.54490770181", 1},
    {"-99.5", "-3.35360697754E-155", 1},
    {"-252.5", "2.44008474089E-496", 1},
    {"-253.5", "0", 1},  // below -253 a non-integer gives 0
    {"-1000.5", "0", 1},
    {"undef", "undef", 0},
};

TEST(IntegerFunctions, FactorialTable) {
  for (const FactorialCase& c : kFactorialCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    EXPECT_EQ(BcdFactorial(&x, &out), c.status) << c.x;
    ExpectValue(out, c.want, std::string(c.x) + "!");
  }
}

// x! has a pole at each negative integer, and the sign returned is that of the limit from below:
// just under −1 the values are negative, as −1.5 shows in the table above, and just under −2 they
// are positive. Parity must hold for long arguments too, from the 14-digit odd number to −1E15.
TEST(IntegerFunctions, NegativeIntegerFactorialsAreInfinitiesByParity) {
  const char* odd[] = {"-1", "-3", "-253", "-99999999999999"};
  const char* even[] = {"-2", "-4", "-252", "-1E15"};
  for (const char* s : odd) {
    const BcdReal x = Num(s);
    BcdReal out;
    EXPECT_EQ(BcdFactorial(&x, &out), 0) << s;
    // Compared by words and not through ExpectValue, because the exponent 499 and the twelve nines
    // of the infinity are part of what is checked.
    EXPECT_TRUE(SameWords(out, MakeBcdReal(BCD_KIND_MINUS_INFINITY, 499, BCD_NINES_12))) << s << ": " << out;
  }
  for (const char* s : even) {
    const BcdReal x = Num(s);
    BcdReal out;
    EXPECT_EQ(BcdFactorial(&x, &out), 0) << s;
    EXPECT_TRUE(SameWords(out, MakeBcdReal(BCD_KIND_PLUS_INFINITY, 499, BCD_NINES_12))) << s << ": " << out;
  }
}

// The argument is overwritten by its result, which still has digits beyond the twelfth. The
// explicit rounding turns 1871.25430579779 into 1871.2543058 before the words are compared.
TEST(IntegerFunctions, StirlingSeriesInPlace) {
  BcdReal x = Num("6.5");
  EXPECT_EQ(BcdStirlingFactorial(&x), 1);
  EXPECT_EQ(BcdRound12(1, &x, 0), 1);
  EXPECT_TRUE(SameWords(x, Num("1871.2543058"))) << x;  // Γ(7.5) = 1871.25430579779
}

// Rows read n, then k, as in the usual notation, while RealCombPerm takes k first; the test swaps
// them.
struct CombPermCase {
  const char* n;
  const char* k;
  const char* comb;
  const char* perm;
  int status;  // of both
};

// A k above n gives 0, also when k is infinite. Fractions, negative numbers and n = 1E12 give
// undefined with status 24, and 999999999999 is still accepted. For 5 and 4, COMB is 5 and PERM is
// 5!/1! = 120. Overflow saturates with status 1, unlike the factorial, which saturates with 0.
const CombPermCase kCombPermCases[] = {
    {"5", "2", "10", "20", 0},
    {"5", "5", "1", "120", 0},
    {"5", "4", "5", "120", 0},
    {"5", "0", "1", "1", 0},
    {"2", "5", "0", "0", 0},
    {"5", "2.5", "undef", "undef", 24},
    {"5.5", "2", "undef", "undef", 24},
    {"-5", "2", "undef", "undef", 24},
    {"5", "-2", "undef", "undef", 24},
    {"1E12", "1", "undef", "undef", 24},
    {"999999999999", "1", "999999999999", "999999999999", 0},
    {"inf", "3", "inf", "inf", 0},
    {"5", "inf", "0", "0", 0},
    {"inf", "inf", "undef", "undef", 0},
    {"undef", "2", "undef", "undef", 0},
    {"5000", "2500", "9.99999999999E499", "9.99999999999E499", 1},
};

TEST(IntegerFunctions, CombPermTable) {
  for (const CombPermCase& c : kCombPermCases) {
    const BcdReal n = Num(c.n), k = Num(c.k);
    BcdReal out;
    const std::string name = std::string("(") + c.n + ", " + c.k + ")";
    EXPECT_EQ(RealCombPerm(&k, &n, &out, COMB), c.status) << "COMB" << name;
    ExpectValue(out, c.comb, "COMB" + name);
    EXPECT_EQ(RealCombPerm(&k, &n, &out, PERM), c.status) << "PERM" << name;
    ExpectValue(out, c.perm, "PERM" + name);
  }
}

// Shared by the MOD and NTHROOT tables; y is the divisor in one and the degree of the root in the
// other.
struct BinaryCase {
  const char* x;
  const char* y;
  const char* want;
  int status;
};

// MOD is x − y·floor(x/y), so a nonzero result takes the sign of y: −7 MOD 3 is −7 + 9 = 2, and 7
// MOD −3 is 7 − 9 = −2. A zero divisor returns x. The row 1E20 MOD 7 = 2 needs an exact remainder,
// because the quotient has more digits than a value holds.
const BinaryCase kModCases[] = {
    {"7", "3", "1", 0},
    {"-7", "3", "2", 0},
    {"7", "-3", "-2", 0},
    {"-7", "-3", "-1", 0},
    {"7", "0", "7", 0},
    {"0", "5", "0", 0},
    {"1E20", "7", "2", 0},
    {"6", "3", "0", 0},
    {"-6", "3", "0", 0},
    {"5.5", "2.25", "1", 0},
    {"0.5", "3", "0.5", 0},
    {"-0.5", "3", "2.5", 0},
    {"1E-20", "-3", "-3", 1},  // -3 + 1E-20 keeps 15 digits
    {"inf", "3", "undef", 0},
    {"3", "-inf", "undef", 0},
    {"undef", "3", "undef", 0},
};

TEST(IntegerFunctions, ModTable) {
  for (const BinaryCase& c : kModCases) {
    const BcdReal x = Num(c.x), y = Num(c.y);
    BcdReal out;
    const std::string name = std::string(c.x) + " MOD " + c.y;
    EXPECT_EQ(RealMod(&x, &y, &out), c.status) << name;
    ExpectValue(out, c.want, name);
  }
}

// The CasFloat version must follow the same floor rule as RealMod. The result is converted back so
// that it can be compared by words.
TEST(IntegerFunctions, CasFloatMod) {
  const BcdReal a = Num("-7"), b = Num("3");
  const CasFloat r = CasFloatMod(BcdToCasFloat(&a), BcdToCasFloat(&b));
  BcdReal back;
  CasFloatToBcd(r, &back);
  EXPECT_TRUE(SameWords(back, Num("2"))) << back;
}

// The root is treated as x to the power 1/n, so 16 with degree −2 gives 0.25. Degree 0 behaves
// like an infinite power: infinity for |x| above 1, 0 below it and undefined at exactly 1. A
// negative x has a real root for an odd degree such as 3; degrees 2 and 1.5 give undefined with
// status 17.
const BinaryCase kNthRootCases[] = {
    {"-8", "3", "-2", 1},
    {"27", "3", "3", 1},
    {"-4", "2", "undef", 17},
    {"-8", "1.5", "undef", 17},
    {"16", "-2", "0.25", 1},
    {"0", "0", "0", 0},
    {"1", "0", "undef", 0},
    {"-1", "0", "undef", 0},
    {"2", "0", "inf", 0},
    {"-2", "0", "inf", 0},
    {"0.5", "0", "0", 0},
    {"0", "inf", "0", 0},
    {"1", "inf", "1", 0},
    {"2", "inf", "undef", 18},
    {"0", "-inf", "inf", 0},
    {"1", "-inf", "1", 0},
    {"0.5", "-inf", "undef", 18},
    {"inf", "1", "inf", 0},
    {"-inf", "1", "-inf", 0},
    {"inf", "2", "undef", 18},
    {"undef", "2", "undef", 0},
    {"4", "undef", "undef", 0},
};

TEST(IntegerFunctions, NthRootTable) {
  for (const BinaryCase& c : kNthRootCases) {
    const BcdReal x = Num(c.x), n = Num(c.y);
    BcdReal out;
    const std::string name = std::string("NTHROOT(") + c.x + ", " + c.y + ")";
    EXPECT_EQ(RealNthRoot(&x, &n, &out), c.status) << name;
    ExpectValue(out, c.want, name);
  }
}

// `n` counts decimals, or significant digits when `flags` has ROUND_SIGNIFICANT. A negative count
// of decimals rounds to the left of the point, so 123.456 with −1 becomes 120.
struct DigitsCase {
  const char* x;
  int n;
  int flags;
  const char* want;
};

// Display rounding is half up, away from zero in magnitude.
const DigitsCase kDigitsCases[] = {
    {"2.5", 0, 0, "3"},
    {"-2.5", 0, 0, "-3"},
    {"3.5", 0, 0, "4"},
    {"2.45", 1, 0, "2.5"},
    {"9.99999999999", 2, 0, "10"},
    {"1.23456789012", 16, ROUND_SIGNIFICANT, "1.23456789012"},
    {"1.23456789012", 3, ROUND_SIGNIFICANT, "1.23"},
    {"1.235", 3, ROUND_SIGNIFICANT, "1.24"},
    {"123456", 2, ROUND_SIGNIFICANT, "120000"},
    {"0.004", 2, 0, "0"},
    {"0.005", 2, 0, "0.01"},
    {"123.456", -1, 0, "120"},
    {"-1.99", 0, ROUND_TRUNCATE, "-1"},
    {"1.99", 1, ROUND_TRUNCATE, "1.9"},
    {"0.4", 0, 0, "0"},
};

TEST(IntegerFunctions, RoundingTable) {
  for (const DigitsCase& c : kDigitsCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    BcdRoundDigits(&x, c.n, &out, c.flags);
    ExpectValue(out, c.want, std::string("ROUND(") + c.x + ", " + std::to_string(c.n) + ") flags " +
                                 std::to_string(c.flags));
  }
}

// The rows never pass ROUND_TRUNCATE, so the cut must come from BcdTruncateDigits itself, and
// other flags must still count. 2.5 and 9.99999999999 give 2 and 9.99 here, but 3 and 10 in the
// rounding table.
TEST(IntegerFunctions, TruncateAddsTheTruncateBit) {
  const DigitsCase cases[] = {
      {"-1.99", 0, 0, "-1"},
      {"2.5", 0, 0, "2"},
      {"9.99999999999", 2, 0, "9.99"},
      {"1.239", 2, ROUND_SIGNIFICANT, "1.2"},
  };
  for (const DigitsCase& c : cases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    BcdTruncateDigits(&x, c.n, &out, c.flags);
    ExpectValue(out, c.want, std::string("TRUNCATE(") + c.x + ", " + std::to_string(c.n) + ")");
  }
}

// Expected results of the four functions for one x. The integer part cuts towards zero, so it
// equals the floor for positive x and the ceiling for negative x, and the fractional part keeps
// the sign of x.
struct PartsCase {
  const char* x;
  const char* ip;
  const char* fp;
  const char* floor;
  const char* ceiling;
};

// −2.7 splits into −2 and −0.7, with floor −3 and ceiling −2. Very small values still count: the
// floor of −1E-300 is −1. The ceiling of 99999999999999.9 has to carry through all fourteen nines
// to 1E14. Infinities have a fractional part of 0.
const PartsCase kPartsCases[] = {
    {"-2.7", "-2", "-0.7", "-3", "-2"},
    {"2.1", "2", "0.1", "2", "3"},
    {"-3", "-3", "0", "-3", "-3"},
    {"3", "3", "0", "3", "3"},
    {"-0.5", "0", "-0.5", "-1", "0"},
    {"0.5", "0", "0.5", "0", "1"},
    {"0", "0", "0", "0", "0"},
    {"123456.789", "123456", "0.789", "123456", "123457"},
    {"1E20", "1E20", "0", "1E20", "1E20"},
    {"99999999999999.9", "99999999999999", "0.9", "99999999999999", "1E14"},
    {"-1E-300", "0", "-1E-300", "-1", "0"},
    {"inf", "inf", "0", "inf", "inf"},
    {"-inf", "-inf", "0", "-inf", "-inf"},
    {"undef", "undef", "undef", "undef", "undef"},
};

TEST(IntegerFunctions, IntegerAndFractionalParts) {
  for (const PartsCase& c : kPartsCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    BcdIntPart(&x, &out);
    ExpectValue(out, c.ip, std::string("IP(") + c.x + ")");
    BcdFracPart(&x, &out);
    ExpectValue(out, c.fp, std::string("FP(") + c.x + ")");
    BcdFloor(&x, &out);
    ExpectValue(out, c.floor, std::string("FLOOR(") + c.x + ")");
    BcdCeiling(&x, &out);
    ExpectValue(out, c.ceiling, std::string("CEILING(") + c.x + ")");
  }
}

TEST(IntegerFunctions, SaturatingConversions) {
  struct Case {
    const char* x;
    int u16;
    int u16Special;
    int32_t away;
    int32_t floor;
  } cases[] = {
      {"70000", 65535, 65535, 70000, 70000},
      {"65535.9", 65535, 65535, 65536, 65535},
      {"0.5", 0, 0, 1, 0},
      {"-2.5", 0, 0, -3, -3},
      {"-3", 0, 0, -3, -3},
      {"12.3", 12, 12, 13, 12},
      {"2147483647.5", 65535, 65535, INT32_MAX, INT32_MAX},
      {"-2147483648", 0, 0, INT32_MIN, INT32_MIN},
      {"-2147483647.5", 0, 0, INT32_MIN, INT32_MIN},
      {"1E12", 65535, 65535, INT32_MAX, INT32_MAX},
      {"-1E12", 0, 0, INT32_MIN, INT32_MIN},
      {"inf", 65535, 65535, INT32_MAX, INT32_MAX},
      {"-inf", 0, 0, INT32_MIN, INT32_MIN},
      {"undef", 0, 0, 0, INT32_MIN},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x);
    EXPECT_EQ(BcdToUInt16(&x), c.u16) << c.x;
    EXPECT_EQ(BcdToUInt16Special(&x), c.u16Special) << c.x;
    // Rounding away from zero is called only for finite x, so the `away` column of the infinite
    // and undefined rows is not compared.
    if (BcdIsFinite(&x)) {
      EXPECT_EQ(BcdToIntAwayFromZero(&x), c.away) << c.x;
    }
    EXPECT_EQ(BcdToIntFloor(&x), c.floor) << c.x;
  }
}

// The exponent is the low 12 bits read as a two's complement number, and the higher bits are
// ignored. 0x1F3 is 499, while 0xE0D is 3597, which has the sign bit set and so means 3597 − 4096
// = −499.
TEST(IntegerFunctions, PackedExponent) {
  EXPECT_EQ(PackedExponent(0x00000000u), 0);
  EXPECT_EQ(PackedExponent(0x123451F3u), 499);
  EXPECT_EQ(PackedExponent(0x00000E0Du), -499);
  EXPECT_EQ(PackedExponent(0xABCDEFFFu), -1);
  EXPECT_EQ(PackedExponent(0x000007FFu), 2047);
}

}  // namespace
