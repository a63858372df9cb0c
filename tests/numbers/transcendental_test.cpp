// Square root, logarithms, exponentials and powers: exact cases, statuses, special values, cases
// that once came out wrong, the inner adder and the digit primitives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bcd_test_util.h"
#include "numbers/trancendentalcalc.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

using Unary = int (*)(const BcdReal*, BcdReal*);

// One row of the table that UnaryTable walks. Both x and want are texts that Num() turns into
// records at run time, so a row tests the record a function makes and not its printed form.
struct UnaryCase {
  const char* name;
  Unary fn;
  const char* x;
  const char* want;  // the expected record, written as Num() reads it
  // The exact return value: 0 for an exact result and 1 for a rounded one, while higher numbers
  // name an error, such as 8 for the root of a negative number, 9 for the logarithm of zero and 10
  // for that of a negative number.
  int status;
};

// Several rows sit on a limit. The range ends at 9.99999999999E499, and 500 ln 10 is about
// 1151.2925, so exp 1151.29 still fits as 9.9745674255E499 while exp 1151.3 clamps. An odd
// exponent is covered by sqrt 1E-399, the root of 10 times 1E-400, hence 3.16227766017E-200. Note
// that exp -1200 reaches zero with status 1, but exp -1E6 with status 0.
const UnaryCase kUnaryCases[] = {
    {"sqrt 4", RealSqrt, "4", "2", 0},
    {"sqrt 9", RealSqrt, "9", "3", 0},
    {"sqrt 0.04", RealSqrt, "0.04", "0.2", 0},
    {"sqrt 1E-400", RealSqrt, "1E-400", "1E-200", 0},
    {"sqrt 1E-399", RealSqrt, "1E-399", "3.16227766017E-200", 1},
    {"sqrt 2", RealSqrt, "2", "1.41421356237", 1},
    {"sqrt 0", RealSqrt, "0", "0", 0},
    {"sqrt 15 digits", RealSqrt, "1.23456789012345", "1.11111110611", 1},
    {"sqrt 9.99999999999E499", RealSqrt, "9.99999999999E499", "9.99999999999E249", 1},
    {"sqrt -1", RealSqrt, "-1", "undef", 8},
    {"sqrt -inf", RealSqrt, "-inf", "undef", 8},
    {"sqrt inf", RealSqrt, "inf", "inf", 0},
    {"sqrt undef", RealSqrt, "undef", "undef", 0},
    {"ln 1", RealLn, "1", "0", 0},
    {"ln 0", RealLn, "0", "-inf", 9},
    {"ln -1", RealLn, "-1", "undef", 10},
    {"ln 10", RealLn, "10", "2.30258509299", 1},
    {"ln 0.1", RealLn, "0.1", "-2.30258509299", 1},
    {"ln 2", RealLn, "2", "0.69314718056", 1},
    {"ln inf", RealLn, "inf", "inf", 0},
    {"ln undef", RealLn, "undef", "undef", 0},
    {"ln -inf", RealLn, "-inf", "undef", 10},
    {"ln 1E-499", RealLn, "1E-499", "-1148.98996140", 1},
    // Just below 1: -1.0000000000005E-12 (cancellation once left only 3 good digits).
    {"ln 0.999999999999", RealLn, "0.999999999999", "-1E-12", 1},
    {"ln 0.999999999999999", RealLn, "0.999999999999999", "-1E-15", 1},
    {"ln 0.95", RealLn, "0.95", "-5.12932943876E-2", 1},
    {"ln 1.00000000001", RealLn, "1.00000000001", "9.999999999950E-12", 1},
    {"log 10", RealLog, "10", "1", 0},
    {"log 1", RealLog, "1", "0", 0},
    {"log 1E-400", RealLog, "1E-400", "-400", 0},
    {"log 1000", RealLog, "1000", "3", 0},
    {"log 0.1", RealLog, "0.1", "-1", 0},
    {"log 2", RealLog, "2", "0.301029995664", 1},
    {"log 0.999999999999", RealLog, "0.999999999999", "-4.34294481903E-13", 1},
    {"log 0", RealLog, "0", "-inf", 9},
    {"log -5", RealLog, "-5", "undef", 10},
    {"log inf", RealLog, "inf", "inf", 0},
    {"exp 0", RealExp, "0", "1", 0},
    {"exp 1", RealExp, "1", "2.71828182846", 1},
    {"exp -1", RealExp, "-1", "0.367879441171", 1},
    {"exp 1151.3", RealExp, "1151.3", "9.99999999999E499", 1},
    {"exp 1151.29", RealExp, "1151.29", "9.9745674255E499", 1},
    {"exp -1200", RealExp, "-1200", "0", 1},
    {"exp 1E6", RealExp, "1E6", "9.99999999999E499", 1},  // the huge value rounds up, then clamps
    {"exp -1E6", RealExp, "-1E6", "0", 0},
    {"exp 1E-20", RealExp, "1E-20", "1", 1},
    {"exp -1E-20", RealExp, "-1E-20", "1", 1},
    {"exp inf", RealExp, "inf", "inf", 0},
    {"exp -inf", RealExp, "-inf", "0", 0},
    {"exp undef", RealExp, "undef", "undef", 0},
    {"lnp1 1E-20", RealLnp1, "1E-20", "1E-20", 1},
    {"lnp1 -1", RealLnp1, "-1", "-inf", 9},
    {"lnp1 -2", RealLnp1, "-2", "undef", 10},
    {"lnp1 0", RealLnp1, "0", "0", 0},
    {"lnp1 1E-10", RealLnp1, "1E-10", "9.9999999995E-11", 1},
    {"lnp1 -0.5", RealLnp1, "-0.5", "-0.69314718056", 1},
    {"lnp1 -0.95", RealLnp1, "-0.95", "-2.99573227355", 1},
    {"lnp1 9.5", RealLnp1, "9.5", "2.35137525716", 1},
    {"lnp1 1E20", RealLnp1, "1E20", "46.0517018599", 1},
    {"lnp1 inf", RealLnp1, "inf", "inf", 0},
    {"alog 3", RealAlog, "3", "1000", 0},
    {"alog -499", RealAlog, "-499", "1E-499", 0},
    {"alog 0.5", RealAlog, "0.5", "3.16227766017", 1},
    {"alog 123.456", RealAlog, "123.456", "2.85759054337E123", 1},
    {"alog -2.5", RealAlog, "-2.5", "3.16227766017E-3", 1},
    // Through x ln 10 truncated to 15 digits this came out several units off in the 12th digit.
    {"alog 456.789012345", RealAlog, "456.789012345", "6.15194359615E456", 1},
    {"alog 600", RealAlog, "600", "9.99999999999E499", 0},
    {"alog -600", RealAlog, "-600", "0", 0},
    {"alog inf", RealAlog, "inf", "inf", 0},
    {"alog -inf", RealAlog, "-inf", "0", 0},
};

// Runs each row through its function pointer and checks status and record separately, so a right
// value with a wrong status still fails.
TEST(Transcendental, UnaryTable) {
  for (const UnaryCase& c : kUnaryCases) {
    const BcdReal x = Num(c.x);
    BcdReal out;
    // Filling the record with a byte pattern first makes a function that leaves part of its output
    // unwritten fail the comparison below, where leftover zeros could have passed.
    std::memset(&out, 0xAB, sizeof out);
    const int status = c.fn(&x, &out);
    EXPECT_EQ(status, c.status) << c.name;
    const BcdReal want = Num(c.want);
    // An infinity is compared by kind alone, so its exponent and mantissa words are not pinned
    // here; LnOfZeroIsTheInfinityPattern does that for minus infinity.
    if (BcdIsInfinite(&want)) {
      EXPECT_EQ(out.kind, want.kind) << c.name << ": " << out;
    } else {
      // An undefined result also lands in this branch, so it has to match word for word and not
      // just by kind.
      EXPECT_TRUE(SameWords(out, want)) << c.name << ": got " << out << ", want " << want;
    }
  }
}

// Calls the unrounded forms and compares the whole output with a zeroed record, which is stricter
// than asking whether the kind is undefined.
TEST(Transcendental, UndefinedResultsAreAllZeroWords) {
  const BcdReal minusOne = Num("-1"), half = Num("0.5"), undef = Num("undef"), two = Num("2");
  const BcdReal zero{};
  BcdReal out;
  // The function under test runs while the arguments of check are evaluated, so out already holds
  // its result when the body starts. The refill at the end keeps the zeros of one case from
  // satisfying the next.
  auto check = [&](int status, int want, const char* what) {
    EXPECT_EQ(status, want) << what;
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0) << what << ": " << out;
    std::memset(&out, 0xAB, sizeof out);
  };
  // The lambda refills only after a comparison, so the first case needs its own fill.
  std::memset(&out, 0xAB, sizeof out);
  check(BcdSqrt(&minusOne, &out), 8, "sqrt -1");
  check(BcdLn(&minusOne, &out), 10, "ln -1");
  check(BcdLog10Special(&minusOne, &out), 10, "log -1");
  const BcdReal minusTwo = Num("-2");
  check(BcdLnp1(&minusTwo, &out), 10, "lnp1 -2");
  check(BcdPow(&minusOne, &half, &out, 3), 17, "(-1)^0.5");
  // An undefined operand is passed on with status 0, whereas the cases above create the undefined
  // value themselves and return an error number.
  check(BcdPow(&undef, &two, &out, 3), 0, "undef^2");
}

// Pins every field of the minus infinity that BcdLn writes. The exponent and the nines are the
// same as in the huge finite value of the next test, so the kind alone tells the two apart.
TEST(Transcendental, LnOfZeroIsTheInfinityPattern) {
  const BcdReal x = Num("0");
  BcdReal out;
  EXPECT_EQ(BcdLn(&x, &out), BCD_LN_ZERO);
  EXPECT_EQ(out.kind, BCD_KIND_MINUS_INFINITY);
  EXPECT_EQ(out.exponent, 49999);
  EXPECT_EQ(out.mantissa, BCD_NINES_15);
}

// e^200000 is about 10^86858, far beyond the largest exponent, 49999. The result saturates there
// but keeps the positive kind, and rounding can later clamp it to 9.99999999999E499, as the exp
// 1E6 row shows.
TEST(Transcendental, ExpBeyondTheWorkingRangeIsHugeNotInfinite) {
  const BcdReal x = Num("200000");
  BcdReal e, m;
  EXPECT_EQ(BcdExpExpm1(&x, &e, &m), BCD_EXACT);
  EXPECT_EQ(e.kind, BCD_KIND_POSITIVE);
  EXPECT_EQ(e.exponent, 49999);
  EXPECT_EQ(e.mantissa, BCD_NINES_15);
  // Taking 1 away from a number of this size changes no digit, so both outputs hold the same
  // record.
  EXPECT_TRUE(SameWords(m, e));
  const BcdReal neg = Num("-200000");
  // On the negative side e^x vanishes, which leaves exactly -1 for e^x-1.
  BcdExpExpm1(&neg, &e, &m);
  EXPECT_TRUE(SameWords(e, Num("0")));
  EXPECT_TRUE(SameWords(m, Num("-1")));
}

// Subtracting 1 from a finished e^x would ruin small arguments: for 1E-10 the 12-digit
// 1.0000000001 leaves 1E-10 and loses the tail of 1.00000000005E-10, and for 1E-300 nothing but
// zero would remain.
TEST(Transcendental, Expm1KeepsSmallArguments) {
  struct Case {
    const char* x;
    const char* exp;
    const char* expm1;
  } cases[] = {
      {"1E-10", "1.0000000001", "1.00000000005E-10"},
      {"-1E-10", "0.9999999999", "-9.9999999995E-11"},
      {"1E-300", "1", "1E-300"},
      {"-0.001", "0.999000499833", "-9.99500166625E-4"},
      {"-5", "6.73794699909E-3", "-0.993262053001"},
      {"-inf", "0", "-1"},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x);
    BcdReal e, m;
    // The finite arguments here all give rounded results, status 1; minus infinity has the exact
    // limits 0 and -1, status 0.
    EXPECT_EQ(RealExpm1(&x, &e, &m), BcdIsFinite(&x) ? 1 : 0) << c.x;
    EXPECT_TRUE(SameWords(e, Num(c.exp))) << c.x << ": e^x " << e;
    EXPECT_TRUE(SameWords(m, Num(c.expm1))) << c.x << ": e^x-1 " << m;
    BcdReal only;
    // The e^x output may be null, and leaving it out must not change a digit of e^x-1.
    RealExpm1(&x, nullptr, &only);
    EXPECT_TRUE(SameWords(only, m)) << c.x;
  }
}

// One power x ^ y with the flags for BcdPow. The order of the rows follows the order of the rules:
// an undefined operand has to win before the shortcuts for y = 2 and y = -1 are tried.
struct PowCase {
  const char* x;
  const char* y;
  // Passed to BcdPow unchanged. The two 0 ^ 0 rows show its effect: with 3 the result is undefined
  // with status 56, with 1 it is 1 with status 0.
  int flags;
  const char* want;
  // The number from BcdPow when that is 2 or more, otherwise the one left after rounding to 12
  // digits.
  int status;
};

// The special-value rules and the finite rules, in order.
const PowCase kPowCases[] = {
    // undefined first, before the y = 2 and y = -1 shortcuts
    {"undef", "2", 3, "undef", 0},
    {"undef", "-1", 3, "undef", 0},
    {"2", "undef", 3, "undef", 0},
    {"undef", "0", 3, "undef", 0},
    // shortcuts
    {"0", "-1", 3, "inf", 4},
    {"3", "2", 3, "9", 0},
    {"-4", "-1", 3, "-0.25", 0},
    {"1.00000000001", "2", 3, "1.00000000002", 1},
    // y = +inf
    {"0", "inf", 3, "0", 0},
    {"1", "inf", 3, "undef", 13},
    {"2", "inf", 3, "inf", 0},
    {"inf", "inf", 3, "inf", 0},
    {"-1", "inf", 3, "undef", 14},
    {"-5", "inf", 3, "undef", 14},
    {"-inf", "inf", 3, "undef", 14},
    {"0.5", "inf", 3, "0", 0},
    {"-0.5", "inf", 3, "0", 0},
    // y = -inf
    {"0", "-inf", 3, "inf", 0},
    {"1", "-inf", 3, "undef", 13},
    {"2", "-inf", 3, "0", 0},
    {"inf", "-inf", 3, "0", 0},
    {"-0.5", "-inf", 3, "undef", 14},
    {"-inf", "-inf", 3, "undef", 14},
    {"0.5", "-inf", 3, "inf", 0},
    // x = +inf, y finite
    {"inf", "0", 3, "undef", 15},
    {"inf", "0.5", 3, "undef", 16},
    {"inf", "3", 3, "inf", 0},
    {"inf", "2", 3, "inf", 0},
    {"inf", "-3", 3, "0", 0},
    {"inf", "-1", 3, "0", 0},
    // x = -inf, y finite
    {"-inf", "0", 3, "undef", 15},
    {"-inf", "1.5", 3, "undef", 16},
    {"-inf", "3", 3, "-inf", 0},
    {"-inf", "4", 3, "inf", 0},
    {"-inf", "2", 3, "inf", 0},
    {"-inf", "-3", 3, "0", 0},
    // finite rules
    {"0", "0", 3, "undef", 56},
    {"0", "0", 1, "1", 0},
    {"5", "0", 3, "1", 0},
    {"0", "-2", 3, "inf", 31},
    {"0", "0.5", 3, "0", 0},
    {"-8", "0.333333333333", 3, "undef", 17},
    {"-2", "0.5", 3, "undef", 17},
    {"-2", "3", 3, "-8", 1},
    {"-2", "4", 3, "16", 1},
    // exact powers of ten
    {"10", "3", 3, "1000", 0},
    {"10", "-499", 3, "1E-499", 0},
    {"100", "2", 3, "10000", 0},
    {"-10", "3", 3, "-1000", 0},
    {"-100", "3", 3, "-1E6", 0},
    {"100", "1E10", 3, "inf", 0},
    {"100", "-1E10", 3, "0", 0},
    {"-10", "1E10", 3, "inf", 0},
    {"10", "49998", 1, "9.99999999999E499", 0},  // exact, then clamped by rounding
    {"10", "49999", 1, "inf", 0},
    {"10", "-49999", 1, "0", 0},
    {"100", "0.5", 3, "10", 0},
    {"1000", "0.333333333333", 3, "9.99999999998", 1},
    // general
    {"2", "0.5", 3, "1.41421356237", 1},
    {"2", "1000", 3, "1.07150860719E301", 1},
    {"1.5", "-2.5", 3, "0.362887369301", 1},
    {"0.999999999999", "1E12", 3, "0.367879441171", 1},
    {"7", "1000", 3, "9.99999999999E499", 1},
    {"7", "-1000", 3, "0", 1},
};

// Computes each power in full precision and then rounds it, so the table covers BcdPow together
// with BcdRound12. That is why 10 ^ 49998 is listed as 9.99999999999E499: the power itself is
// exact and the rounding step clamps it.
TEST(Transcendental, PowTable) {
  for (const PowCase& c : kPowCases) {
    const BcdReal x = Num(c.x), y = Num(c.y);
    BcdReal out;
    const int raw = BcdPow(&x, &y, &out, c.flags);
    const int status = BcdRound12(raw, &out, 0);
    const std::string name = std::string(c.x) + " ^ " + c.y + " flags " + std::to_string(c.flags);
    // Error numbers are taken from the power itself, for example 4 for 0 ^ -1. For 0 and 1 the
    // rounded status counts, because rounding decides whether the 12-digit result is still exact.
    EXPECT_EQ(raw >= 2 ? raw : status, c.status) << name;
    const BcdReal want = Num(c.want);
    // As in UnaryTable, infinities need only the right kind, sign included: -inf ^ 3 must give
    // minus infinity and -inf ^ 4 plus infinity.
    if (BcdIsInfinite(&want)) {
      EXPECT_EQ(out.kind, want.kind) << name << ": " << out;
    } else {
      EXPECT_TRUE(SameWords(out, want)) << name << ": got " << out << ", want " << want;
    }
  }
}

// A zero record with the negative kind, which the engine never makes but a damaged file can hold,
// is zero to integer powers (an odd power once sent it into an endless logarithm).
TEST(Transcendental, ANegativeZeroRecordIsZeroToIntegerPowers) {
  // Built from its fields to get the negative kind together with a zero mantissa.
  const BcdReal negativeZero = MakeBcdReal(BCD_KIND_NEGATIVE, 0, 0);
  const struct {
    const char* y;
    const char* want;
  } cases[] = {{"2", "0"}, {"3", "0"}, {"-1", "inf"}, {"-2", "inf"}, {"0", "1"}, {"17", "0"}};
  // The row for y = 0 wants 1, unlike a zero with the ordinary kind, for which RealPow reports 0 ^
  // 0 as undefined in the next test.
  for (const auto& c : cases) {
    const BcdReal y = Num(c.y), want = Num(c.want);
    BcdReal out;
    RealPow(&negativeZero, &y, &out);
    if (BcdIsInfinite(&want)) {
      // Either sign of infinity is accepted here, unlike in PowTable, so the sign of a reciprocal
      // of this record is left open.
      EXPECT_TRUE(BcdIsInfinite(&out)) << c.y << ": " << out;
    } else {
      // The result must equal the record Num() makes of 0, so the negative kind may not leak
      // through, even for the odd powers 3 and 17.
      EXPECT_TRUE(SameWords(out, want)) << c.y << ": got " << out << ", want " << want;
    }
  }
}

// RealPow takes no flags, so its treatment of 0 ^ 0 is fixed: undefined, like the row of kPowCases
// with flags 3.
TEST(Transcendental, RealPowAndAlogAreTheOperatorForms) {
  const BcdReal zero = Num("0"), ten = Num("10"), half = Num("0.5");
  BcdReal out;
  EXPECT_EQ(RealPow(&zero, &zero, &out), BCD_UNDEFINED_RESULT);
  EXPECT_TRUE(BcdIsUndefined(&out));
  EXPECT_EQ(RealAlog(&zero, &out), BCD_EXACT);
  EXPECT_TRUE(SameWords(out, Num("1")));
  BcdReal viaPow;
  RealAlog(&half, &out);
  RealPow(&ten, &half, &viaPow);
  // 10 ^ 0.5 must come out in the same words through RealAlog and through RealPow, so a change to
  // one path that shifts the last digit shows up here.
  EXPECT_TRUE(SameWords(out, viaPow));
}

// Both functions deliver 12 digits. Twice 1.23456789012345 is 2.4691357802469, and the digits 69
// past the twelfth round it up to 2.46913578025.
TEST(Transcendental, InverseAndRoundedProduct) {
  const BcdReal three = Num("3"), zero = Num("0"), a = Num("1.23456789012345"), b = Num("2");
  BcdReal out;
  EXPECT_EQ(RealInverse(&three, &out), BCD_INEXACT);
  EXPECT_TRUE(SameWords(out, Num("0.333333333333")));
  // The reciprocal of zero sets two things, the divide status and a plus infinity in the output,
  // and callers may rely on either.
  EXPECT_EQ(RealInverse(&zero, &out), BCD_DIVIDE_BY_ZERO);
  EXPECT_EQ(out.kind, BCD_KIND_PLUS_INFINITY);
  RealMulRounded(&a, &b, &out);
  EXPECT_TRUE(SameWords(out, Num("2.46913578025")));
}

// Every function here must finish reading its operands before its first write to the output. The
// expected values are those for the original operands.
TEST(Transcendental, OutputMayAliasInput) {
  BcdReal x = Num("2");
  RealSqrt(&x, &x);
  EXPECT_TRUE(SameWords(x, Num("1.41421356237")));
  x = Num("2");
  RealLn(&x, &x);
  EXPECT_TRUE(SameWords(x, Num("0.69314718056")));
  x = Num("1");
  BcdReal m;
  // The first output overwrites the argument while the second is still wanted. Had e^x been stored
  // too early, e^x-1 would be worked out from 2.718 instead of 1.
  RealExpm1(&x, &x, &m);
  EXPECT_TRUE(SameWords(x, Num("2.71828182846")));
  EXPECT_TRUE(SameWords(m, Num("1.71828182846")));
  x = Num("3");
  // Base, exponent and result are one record, so an early write would spoil both operands at once;
  // 3 ^ 3 has to stay 27.
  RealPow(&x, &x, &x);
  EXPECT_TRUE(SameWords(x, Num("27")));
}

// Checks the mantissa words directly. The top nibble is zero and the 15 digits follow with the
// point after the first, so ln 2 is 6.93147180559945 with exponent -1.
TEST(Transcendental, FullPrecisionKeepsFifteenDigits) {
  // ln 2 = 0.693147180559945309...; e = 2.71828182845904523...; √2 = 1.41421356237309504...
  const BcdReal two = Num("2"), one = Num("1");
  BcdReal out;
  BcdLn(&two, &out);
  EXPECT_EQ(out.exponent, -1);
  EXPECT_NEAR(static_cast<double>(out.mantissa - 0x0693147180559945ull), 0.0, 1.0) << out;
  BcdExp(&one, &out);
  // The digits after the fifteenth are cut off and not rounded: e goes on with 523 after ...904,
  // which rounding would have turned into ...905.
  EXPECT_EQ(out.mantissa, 0x0271828182845904ull) << out;
  BcdSqrt(&two, &out);
  // The same cut applies to the root: the next digits are 504, and rounding would end in 310
  // instead of 309.
  EXPECT_EQ(out.mantissa, 0x0141421356237309ull) << out;
}

// One sum for the working adder, whose operands and result hold 15 digits.
struct AddCase {
  const char* a;
  const char* b;
  const char* want;
  // The expected return of BcdAddSticky: 1 when nonzero digits fell off the end, 0 when the sum is
  // exact.
  int lost;
};

// The last place beside 1 is 1E-14. In 1 - 1.5E-14 the smaller operand becomes 2E-14, giving
// 0.99999999999998 with digits lost. With equal signs the tail is simply dropped: 9.99999999999999
// + 5E-15 stays as it was and returns 1.
TEST(Transcendental, InnerAdder) {
  const AddCase cases[] = {
      {"0", "5", "5", 0},
      {"-5", "0", "-5", 0},
      {"1", "2", "3", 0},
      {"1", "-1", "0", 0},
      {"9.99999999999999", "1E-14", "10", 0},
      {"9.99999999999999", "5E-15", "9.99999999999999", 1},
      {"1", "-1E-14", "0.99999999999999", 0},
      // the smaller magnitude is rounded up when digits go, so the difference is not too large
      {"1", "-1.5E-14", "0.99999999999998", 1},
      {"1", "-1E-15", "0.99999999999999", 1},
      {"1", "-1E-16", "1", 1},
      {"1E20", "1", "1E20", 1},
      {"-2", "0.5", "-1.5", 0},
  };
  for (const AddCase& c : cases) {
    const BcdReal a = Num(c.a), b = Num(c.b);
    BcdReal out;
    EXPECT_EQ(BcdAddSticky(&a, &b, &out, 0), c.lost) << c.a << " + " << c.b;
    EXPECT_TRUE(SameWords(out, Num(c.want))) << c.a << " + " << c.b << ": " << out;
    BcdReal viaSpecial;
    // For finite operands the wrapper that knows the special values must give the same record as
    // the plain adder.
    BcdAddSpecial(&a, &b, &viaSpecial, 2);
    EXPECT_TRUE(SameWords(viaSpecial, out)) << c.a << " + " << c.b;
  }
  // The special values follow a fixed precedence: undefined beats infinity, infinity beats a
  // finite number, and two infinities of opposite sign make undefined, still with status 0.
  const BcdReal inf = Num("inf"), minf = Num("-inf"), undef = Num("undef"), five = Num("5");
  BcdReal out;
  EXPECT_EQ(BcdAddSpecial(&inf, &minf, &out, 0), 0);
  EXPECT_TRUE(BcdIsUndefined(&out));
  BcdAddSpecial(&five, &minf, &out, 0);
  EXPECT_EQ(out.kind, BCD_KIND_MINUS_INFINITY);
  BcdAddSpecial(&inf, &inf, &out, 0);
  EXPECT_EQ(out.kind, BCD_KIND_PLUS_INFINITY);
  BcdAddSpecial(&undef, &inf, &out, 0);
  EXPECT_TRUE(BcdIsUndefined(&out));
}

// Covers the helpers under the functions above: binary to decimal digits, the decimal increment,
// and subtraction and shifts on the four-word mantissa, whose words[3] holds the leading eight
// digits.
TEST(Transcendental, DigitPrimitives) {
  EXPECT_EQ(BinToBcd8(0), 0u);
  EXPECT_EQ(BinToBcd8(49999), 0x49999u);
  EXPECT_EQ(BinToBcd8(99999999), 0x99999999u);
  // Eight nibbles hold at most 99999999; a larger number returns all ones, which cannot be
  // mistaken for decimal digits.
  EXPECT_EQ(BinToBcd8(100000000), 0xFFFFFFFFu);
  // The carry has to skip from 9 to 0 in each nibble; a plain binary increment would end in the
  // invalid digit A.
  EXPECT_EQ(BcdIncrement64(0x0199999999999999ull), 0x0200000000000000ull);
  EXPECT_EQ(BcdIncrement64(0x41ull), 0x42ull);
  WideMantissa v = kWideLn10, c = kWideLn10;
  // The first argument is subtracted from the second when it fits, equality included, and 0 is
  // returned. Here both are ln 10, so the remainder is zero.
  EXPECT_EQ(WideCompareSubtract(&c, &v), 0);
  EXPECT_EQ(v.words[0] | v.words[1] | v.words[2] | v.words[3], 0u);
  v = {{0x1, 0, 0, 0}};
  // With a remainder smaller than the subtrahend the call returns 1 and must leave the remainder
  // untouched, which the next line checks.
  EXPECT_EQ(WideCompareSubtract(&c, &v), 1);
  EXPECT_EQ(v.words[0], 1u);
  v = {{0, 0, 0, 0x10000000u}};
  c = {{1, 0, 0, 0}};
  // Taking 1 from a number whose only digit is the topmost makes the borrow run through all four
  // words, leaving 31 nines.
  EXPECT_EQ(WideCompareSubtract(&c, &v), 0);
  EXPECT_EQ(v.words[3], 0x09999999u);
  EXPECT_EQ(v.words[0], 0x99999999u);
  // Shifting right and then left does not restore the number: the lowest digit is dropped on the
  // way right and a zero comes in on the way left, so words[0] ends in 0.
  WideShiftRightDigit(&v);
  EXPECT_EQ(v.words[3], 0x00999999u);
  WideShiftLeftDigit(&v);
  EXPECT_EQ(v.words[3], 0x09999999u);
  EXPECT_EQ(v.words[0], 0x99999990u);
  EXPECT_EQ(kWideLn10.words[3], 0x23025850u);
}

// Entry k must be ln(1 + 10^-k), so entry 0 is ln 2 and entry 1 is ln 1.1.
TEST(Transcendental, StepTableFollowsItsRule) {
  // ln(1 + 10^-k) to 15 significant digits.
  const char* want[8] = {"0.693147180559945", "0.0953101798043249", "0.00995033085316808",
                         "9.99500333083533E-4", "9.99950003333083E-5", "9.99995000033333E-6",
                         "9.99999500000333E-7", "9.99999950000003E-8"};
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(SameWords(kBcdLnSteps[k], Num(want[k]))) << k;
  // The constant is rounded, not cut: ln 10 goes on as 2.302585092994045..., which gives ...405 at
  // 15 digits.
  EXPECT_TRUE(SameWords(kBcdLn10, Num("2.30258509299405")));
}

}  // namespace

namespace {

// Looks at BcdPow without the rounding step of PowTable. 10 ^ 49998 must be held with its true
// exponent, far above the 499 that survives rounding, and the same holds for the negative
// exponent.
TEST(Transcendental, ExactPowerOfTenBeforeRounding) {
  const BcdReal ten = Num("10"), big = Num("49998"), minusBig = Num("-49998");
  BcdReal out;
  EXPECT_EQ(BcdPow(&ten, &big, &out, POW_SPECIAL_VALUES), BCD_EXACT);
  EXPECT_TRUE(SameWords(out, MakeBcdReal(BCD_KIND_POSITIVE, 49998, BCD_ONE_MANTISSA))) << out;
  EXPECT_EQ(BcdPow(&ten, &minusBig, &out, POW_SPECIAL_VALUES), BCD_EXACT);
  EXPECT_TRUE(SameWords(out, MakeBcdReal(BCD_KIND_POSITIVE, -49998, BCD_ONE_MANTISSA))) << out;
}

}  // namespace
