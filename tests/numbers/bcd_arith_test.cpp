// BCD arithmetic: special values and statuses, the 15-digit results the algorithms fix, floor
// division, comparisons, digit primitives, aliasing and the wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bcd_test_util.h"
#include "numbers/bcdcheck.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

// Compares all sixteen bytes of the value, so the header with its reference count and type byte
// must be zero too, not just kind, exponent and mantissa. The length is fixed at 16: if BcdReal
// grew, the bytes past that would go unchecked.
bool AllWordsZero(const BcdReal& x) {
  static const uint8_t zero[16] = {};
  return std::memcmp(&x, zero, 16) == 0;
}

// ---------------------------------------------------------------------------------------------
// The four operations: special values, statuses and unrounded results

enum class Op { Add, Sub, Mul, Div };

// Runs one table row's operation and returns its status. BcdAdd takes a Subtract flag, held at No
// here, so a row marked Sub goes through BcdSub and not through a flagged addition.
int Apply(Op op, const BcdReal* a, const BcdReal* b, BcdReal* out) {
  switch (op) {
    case Op::Add: return BcdAdd(a, b, out, Subtract::No);
    case Op::Sub: return BcdSub(a, b, out);
    case Op::Mul: return BcdMul(a, b, out);
    case Op::Div: return BcdDiv(a, b, out);
  }
  // Reached only by a value outside the enumeration. No table row expects −1, so such a call fails
  // the status check.
  return -1;
}

// Used in failure messages alone; the spaces are part of the text because the operands are
// streamed directly on either side.
const char* Name(Op op) {
  switch (op) {
    case Op::Add: return " + ";
    case Op::Sub: return " - ";
    case Op::Mul: return " x ";
    case Op::Div: return " / ";
  }
  return "?";
}

// One row: operands and expected result are decimal text that Num turns into values, so a row
// reads like the sum it checks.
struct OpCase {
  Op op;
  const char* a;
  const char* b;
  const char* result;
  // 0 does not promise an exact result: it also goes with undefined sums and with digits rounded
  // away while aligning. 1 means a nonzero digit was lost, and 4 to 7 mark the zero and infinity
  // cases of the tables.
  int status;
};

// The rows fix which check wins. An undefined operand comes first, so undef / 0 is undefined with
// status 0 and not 4. An infinite dividend comes before the zero divisor, so inf / 0 stays inf
// with status 0. A sum of opposite infinities is undefined with status 0, while inf x 0 reports 6,
// 0 / 0 reports 5 and inf / inf reports 7. Zero results carry no sign: −3 / inf is plain 0.
const OpCase kSpecialCases[] = {
    // Infinities and undefined in sums.
    {Op::Sub, "inf", "inf", "undef", 0},
    {Op::Add, "inf", "-inf", "undef", 0},
    {Op::Add, "-inf", "inf", "undef", 0},
    {Op::Sub, "inf", "-inf", "inf", 0},
    {Op::Add, "-inf", "-inf", "-inf", 0},
    {Op::Sub, "7", "-inf", "inf", 0},
    {Op::Sub, "5", "inf", "-inf", 0},
    {Op::Add, "5", "-inf", "-inf", 0},
    {Op::Sub, "-inf", "3", "-inf", 0},
    {Op::Add, "undef", "1", "undef", 0},
    {Op::Sub, "1", "undef", "undef", 0},
    {Op::Add, "undef", "inf", "undef", 0},
    // Products.
    {Op::Mul, "inf", "0", "undef", 6},
    {Op::Mul, "0", "-inf", "undef", 6},
    {Op::Mul, "-inf", "-2", "inf", 0},
    {Op::Mul, "inf", "-3", "-inf", 0},
    {Op::Mul, "-4", "inf", "-inf", 0},
    {Op::Mul, "inf", "inf", "inf", 0},
    {Op::Mul, "-inf", "inf", "-inf", 0},
    {Op::Mul, "5", "0", "0", 0},
    {Op::Mul, "-5", "0", "0", 0},
    {Op::Mul, "0", "-5", "0", 0},
    {Op::Mul, "undef", "0", "undef", 0},
    {Op::Mul, "inf", "undef", "undef", 0},
    // Quotients.
    {Op::Div, "1", "0", "inf", 4},
    {Op::Div, "-1", "0", "-inf", 4},
    {Op::Div, "0", "0", "undef", 5},
    {Op::Div, "inf", "0", "inf", 0},
    {Op::Div, "-inf", "0", "-inf", 0},
    {Op::Div, "inf", "-2", "-inf", 0},
    {Op::Div, "-inf", "-2", "inf", 0},
    {Op::Div, "-inf", "3", "-inf", 0},
    {Op::Div, "inf", "3", "inf", 0},
    {Op::Div, "3", "-inf", "0", 0},
    {Op::Div, "-3", "inf", "0", 0},
    {Op::Div, "inf", "inf", "undef", 7},
    {Op::Div, "-inf", "inf", "undef", 7},
    {Op::Div, "undef", "0", "undef", 0},
    {Op::Div, "0", "undef", "undef", 0},
    {Op::Div, "0", "5", "0", 0},
    {Op::Div, "0", "-5", "0", 0},
};

// Results are cut at 15 digits, not rounded: 2 / 3 ends in 6 and not 7. The rounding that does
// happen is in aligning a sum. For 1 + 1.5E-14 the smaller operand is moved 14 digits, its lost 5
// rounds it up to 2E-14, and the sum is 1.00000000000002 with status 0. With 1.49999999999999E-14
// the first lost digit is 4, so only 1E-14 is added.
const OpCase kFiniteCases[] = {
    {Op::Add, "1", "-1", "0", 0},
    {Op::Sub, "-5", "-5", "0", 0},
    {Op::Sub, "0", "5", "-5", 0},
    {Op::Add, "0", "0", "0", 0},
    {Op::Sub, "0", "0", "0", 0},
    {Op::Add, "-3", "0", "-3", 0},
    {Op::Add, "1.5", "2.25", "3.75", 0},
    {Op::Add, "9.99999999999999", "1E-14", "10", 0},
    {Op::Add, "9.99999999999999", "9.99999999999999", "19.9999999999999", 1},  // carry drops an 8
    {Op::Add, "9.99999999999999", "2E-14", "10", 1},
    // More than 15 digits apart: the smaller is lost, status 1.
    {Op::Add, "1E20", "1", "1E20", 1},
    {Op::Sub, "1", "1E-20", "1", 1},
    {Op::Sub, "1E-20", "1", "-1", 1},
    // 15 apart: the larger gains a digit, the smaller moves 14.
    {Op::Sub, "1", "0.000000000000001", "0.999999999999999", 0},
    // Aligning rounds the smaller half up on its first lost digit only, without a status.
    {Op::Add, "1E15", "5", "1.00000000000001E15", 0},
    {Op::Add, "1E15", "4.99999999999999", "1E15", 0},
    {Op::Add, "1", "1.49999999999999E-14", "1.00000000000001", 0},
    {Op::Add, "1", "1.5E-14", "1.00000000000002", 0},
    {Op::Sub, "1", "4.5E-15", "0.999999999999995", 0},  // 4.5E-15 aligned up to 5E-15
    {Op::Sub, "10", "9.99999999999999", "1E-14", 0},
    {Op::Sub, "123456789012345", "123456789012344", "1", 0},
    // Products keep 15 digits; a lost nonzero digit gives status 1.
    {Op::Mul, "1.5", "1.5", "2.25", 0},
    {Op::Mul, "-2", "3", "-6", 0},
    {Op::Mul, "9.99999999999999", "9.99999999999999", "99.9999999999998", 1},
    {Op::Mul, "1.00000000000001", "1.00000000000001", "1.00000000000002", 1},
    {Op::Mul, "3E400", "4E-350", "1.2E51", 0},
    // Quotients: 15 digits, sticky from the remainder.
    {Op::Div, "1", "3", "0.333333333333333", 1},
    {Op::Div, "2", "3", "0.666666666666666", 1},
    {Op::Div, "2", "4", "0.5", 0},
    {Op::Div, "-9", "3", "-3", 0},
    {Op::Div, "9", "-3", "-3", 0},
    {Op::Div, "-1", "-8", "0.125", 0},
    {Op::Div, "1", "9.99999999999999", "0.100000000000000", 1},
};

// Runs each row with operands and output in separate objects; writing over an operand is tested on
// its own further down.
void RunOpCases(const OpCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const OpCase& c = cases[i];
    const BcdReal a = Num(c.a), b = Num(c.b);
    // The output starts as a plausible finite number, 5E77 with type byte 0x10, so an operation
    // that returns a status but forgets to write its result cannot pass by accident.
    BcdReal out = MakeBcdReal(1, 77, 0x0500000000000000ull, 0x10);
    const int status = Apply(c.op, &a, &b, &out);
    const BcdReal want = Num(c.result);
    EXPECT_TRUE(SameWords(out, want)) << c.a << Name(c.op) << c.b << " = " << out << ", want " << want;
    EXPECT_EQ(status, c.status) << c.a << Name(c.op) << c.b;
    // An undefined result has a stricter form than the others: the 0x10 placed in the type byte
    // beforehand must be gone as well.
    if (want.kind == BCD_KIND_UNDEFINED) {
      EXPECT_TRUE(AllWordsZero(out)) << c.a << Name(c.op) << c.b;
    }
  }
}

TEST(BcdArith, SpecialValuesAndStatuses) { RunOpCases(kSpecialCases, std::size(kSpecialCases)); }

TEST(BcdArith, FifteenDigitResults) { RunOpCases(kFiniteCases, std::size(kFiniteCases)); }

// Calls the finite cores directly, below the handling of infinities and undefined operands. The
// same output object is reused throughout, so each check must follow its own call.
TEST(BcdArith, FiniteCores) {
  const BcdReal five = Num("5"), three = Num("3"), zero = Num("0"), one = Num("1");
  BcdReal out = MakeBcdReal(0, 0, 0);
  // The finite product is left with its carry digit: 25 is 2|5 at exponent 0 until normalised.
  EXPECT_EQ(BcdMulFinite(&five, &five, &out), 0);
  EXPECT_TRUE(SameWords(out, MakeBcdReal(1, 0, 0x2500000000000000ull))) << out;
  // Normalising moves the carry digit down one place and raises the exponent: 0x2500000000000000
  // at exponent 0 becomes 0x0250000000000000 at exponent 1, which is 25.
  EXPECT_EQ(BcdMulFiniteNormalized(&five, &five, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("25"))) << out;
  EXPECT_EQ(BcdMulFinite(&five, &zero, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("0")));
  EXPECT_EQ(BcdSubFinite(&three, &five, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("-2")));
  EXPECT_EQ(BcdAddFinite(&three, &five, &out, Subtract::No), 0);
  EXPECT_TRUE(SameWords(out, Num("8")));
  EXPECT_EQ(BcdDivFinite(&one, &three, &out), 1);
  EXPECT_TRUE(SameWords(out, Num("0.333333333333333")));
  // The finite division does its own zero check, so a caller that skips the general entry still
  // gets infinity with 4, or undefined with 5 for 0 / 0.
  EXPECT_EQ(BcdDivFinite(&five, &zero, &out), 4);
  EXPECT_TRUE(SameWords(out, Num("inf")));
  EXPECT_EQ(BcdDivFinite(&zero, &zero, &out), 5);
  EXPECT_TRUE(AllWordsZero(out));
  // A copy takes all sixteen bytes, header included.
  BcdReal src = Num("-1.5E-3");
  // The output's header is all zero at this point, from the undefined result just checked, so a
  // count of 9 and type byte 0x30 can get there only through the copy.
  src.refCount = 9;
  src.typeByte = 0x30;
  BcdCopy(&out, &src);
  EXPECT_EQ(0, std::memcmp(&out, &src, 16));
}

TEST(BcdArith, OverflowAndUnderflowOfTheWorkingRange) {
  BcdReal big = Num("9.99999999999999E49999"), out = MakeBcdReal(0, 0, 0);
  // The doubled value is 1.99999999999999|8E50000. The dropped 8 accounts for status 1, and the
  // exponent passing 49999 turns the kind into infinity while the exponent field itself stays at
  // 50000.
  EXPECT_EQ(BcdAdd(&big, &big, &out, Subtract::No), 1);
  EXPECT_EQ(out.kind, BCD_KIND_PLUS_INFINITY) << out;
  EXPECT_EQ(out.exponent, 50000);
  const BcdReal tiny = Num("1E-30000");
  // The product would be 1E-60000, below the working range. It becomes a proper zero and reports
  // 0, so a caller cannot learn of an underflow from the status.
  EXPECT_EQ(BcdMul(&tiny, &tiny, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("0"))) << out;
  // Rounding then clamps what the working range still holds.
  const BcdReal a = Num("1E300"), b = Num("-1E300");
  // −1E600 is an ordinary number in the working range, but rounding brings it down to the largest
  // 12-digit real with exponent 499. The clamp keeps the sign and leaves the status at 0, so
  // overflow here is silent.
  EXPECT_EQ(BcdMulRound(&a, &b, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("-9.99999999999E499"))) << out;
  EXPECT_EQ(BcdDivRound(&a, &b, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("-1"))) << out;
  const BcdReal c = Num("1E-300");
  EXPECT_EQ(BcdMulRound(&c, &c, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("0"))) << out;
}

// Arithmetic keeps the identity of the object it writes to: 0x23 becomes 0x13, since the low digit
// 3 stays, 0x20 is cleared and 0x10 is set. This differs from BcdCopy, which replaces count and
// type byte with those of the source.
TEST(BcdArith, ResultTypeByteAndHeader) {
  BcdReal a = Num("1.5"), b = Num("2");
  BcdReal out = MakeBcdReal(0, 0, 0, 0x23);
  out.refCount = 5;
  BcdMul(&a, &b, &out);
  EXPECT_EQ(out.typeByte, 0x13) << "heap flag on, type flags off, type code kept";
  EXPECT_EQ(out.refCount, 5) << "a computed result leaves the count alone";
}

// ---------------------------------------------------------------------------------------------
// Aliasing: every result may be written over an operand

TEST(BcdArith, OutputMayAliasAnOperand) {
  // The pairs take different paths through the operations: mixed signs, operands far apart, equal
  // values that cancel, an infinity and a zero.
  const char* pairs[][2] = {{"7", "-2"}, {"1.5", "1E-14"}, {"-3", "-3"}, {"inf", "2"}, {"0", "4"}};
  for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div}) {
    for (auto& p : pairs) {
      const BcdReal a = Num(p[0]), b = Num(p[1]);
      BcdReal want = MakeBcdReal(0, 0, 0);
      // The call with a separate output gives the reference, so this test asks only that aliasing
      // changes nothing; whether the values are right is left to the tables.
      const int status = Apply(op, &a, &b, &want);
      BcdReal x = a, y = b;
      EXPECT_EQ(Apply(op, &x, &y, &x), status);
      EXPECT_TRUE(SameWords(x, want)) << p[0] << Name(op) << p[1] << " into a";
      // The first call overwrote x with its result, so both operands are restored before the
      // output goes over the second one.
      x = a, y = b;
      EXPECT_EQ(Apply(op, &x, &y, &y), status);
      EXPECT_TRUE(SameWords(y, want)) << p[0] << Name(op) << p[1] << " into b";
      // Here both operands and the output are one object, the hardest case: a core that writes any
      // field before it has read both operands would see its own partial result. It also reaches 0
      // / 0 and inf − inf in place.
      BcdReal self = a, selfWant = MakeBcdReal(0, 0, 0);
      Apply(op, &a, &a, &selfWant);
      Apply(op, &self, &self, &self);
      EXPECT_TRUE(SameWords(self, selfWant)) << p[0] << Name(op) << p[0] << " in place";
    }
  }
  BcdReal a = Num("-7"), b = Num("2");
  // Two outputs cover both inputs. −7 div 2 is −4 and the remainder is −7 + 8 = 1, so neither
  // input may be lost before both results are worked out.
  BcdDivMod(&a, &b, &a, &b);
  EXPECT_TRUE(SameWords(a, Num("-4")));
  EXPECT_TRUE(SameWords(b, Num("1")));
}

// ---------------------------------------------------------------------------------------------
// Doubling and halving

TEST(BcdArith, DoubleAndHalf) {
  struct Case {
    bool doubling;
    const char* x;
    BcdReal result;
    int status;
  };
  // Doubling and halving cut like the other operations: 3.00000000000001 halves to
  // 1.500000000000005, which loses its 5 and gives status 1. 1.00000000000001 halves exactly,
  // because the result starts one place lower and so has room for the extra digit. Doubling past
  // the range gives kind 2 with the digits still in place, and halving 1E-49999 drops below the
  // range to zero with status 0.
  const Case cases[] = {
      {true, "5", Num("10"), 0},
      {true, "0.75", Num("1.5"), 0},
      {true, "-6", Num("-12"), 0},
      {true, "5.00000000000001", Num("10"), 1},
      {true, "0", Num("0"), 0},
      {true, "9.99999999999999E49999", MakeBcdReal(2, 50000, 0x0199999999999999ull), 1},
      {true, "-inf", Num("-inf"), 0},
      {true, "undef", Num("undef"), 0},
      {false, "3", Num("1.5"), 0},
      {false, "1", Num("0.5"), 0},
      {false, "-7", Num("-3.5"), 0},
      {false, "1.00000000000001", Num("0.500000000000005"), 0},
      {false, "3.00000000000001", Num("1.50000000000000"), 1},
      {false, "1E-49999", Num("0"), 0},
      {false, "9.99999999999999E49999", Num("4.99999999999999E49999"), 1},
      {false, "inf", Num("inf"), 0},
      {false, "undef", Num("undef"), 0},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x);
    BcdReal out = MakeBcdReal(1, 3, BCD_ONE_MANTISSA);
    const int status = c.doubling ? BcdDouble(&x, &out) : BcdHalf(&x, &out);
    EXPECT_TRUE(SameWords(out, c.result)) << (c.doubling ? "2 x " : "half of ") << c.x << " = " << out;
    EXPECT_EQ(status, c.status) << c.x;
  }
  const BcdReal three = Num("3");
  EXPECT_TRUE(SameWords(BcdHalfValue(&three), Num("1.5")));
}

// ---------------------------------------------------------------------------------------------
// Floor division

TEST(BcdDivMod, SignsAndRemainders) {
  // Each row satisfies a = q x b + r before the quotient is shortened, with r zero or of the
  // divisor's sign.
  struct Case {
    const char* a;
    const char* b;
    const char* q;
    const char* r;
    int status;
  };
  // The quotient goes towards minus infinity: −7 / 2 cut towards zero would be −3 with −1 left, so
  // one more step gives −4 and 1. A zero divisor returns +inf whatever the sign of the dividend,
  // unlike BcdDiv, and hands the dividend back as remainder. For −1E20 / 3 the true quotient ends
  // in ...334 and the remainder 2 belongs to it; the 15 digits kept do not reproduce it, and the
  // status is still 0.
  const Case cases[] = {
      {"-7", "2", "-4", "1", 0},
      {"7", "-2", "-4", "-1", 0},
      {"-1", "5", "-1", "4", 0},
      {"7", "2", "3", "1", 0},
      {"-7", "-2", "3", "-1", 0},
      {"6", "3", "2", "0", 0},
      {"-6", "3", "-2", "0", 0},  // exact: +0, never a negative zero
      {"6", "-3", "-2", "0", 0},
      {"7.5", "2", "3", "1.5", 0},
      {"-7.5", "2", "-4", "0.5", 0},
      {"1", "0.3", "3", "0.1", 0},
      {"2", "7", "0", "2", 0},
      {"-2", "-7", "0", "-2", 0},
      {"-2", "7", "-1", "5", 0},
      {"1E-20", "3", "0", "1E-20", 0},
      {"0", "5", "0", "0", 0},
      {"-5", "0", "inf", "-5", 4},
      {"5", "0", "inf", "5", 4},
      // More than 15 quotient digits: the quotient keeps its leading 15, the remainder is exact.
      {"1E20", "3", "3.33333333333333E19", "1", 0},
      {"-1E20", "3", "-3.33333333333333E19", "2", 0},
      {"123456789012345E10", "7", "1.76366841446207E23", "6", 0},
      {"999999999999999", "1", "999999999999999", "0", 0},
      {"-99999999999999.5", "1", "-1E14", "0.5", 0},
  };
  for (const Case& c : cases) {
    const BcdReal a = Num(c.a), b = Num(c.b);
    BcdReal q = MakeBcdReal(0, 0, 0), r = MakeBcdReal(0, 0, 0);
    const int status = BcdDivMod(&a, &b, &q, &r);
    EXPECT_TRUE(SameWords(q, Num(c.q))) << c.a << " div " << c.b << ": quotient " << q;
    EXPECT_TRUE(SameWords(r, Num(c.r))) << c.a << " mod " << c.b << ": remainder " << r;
    EXPECT_EQ(status, c.status) << c.a << " divmod " << c.b;
  }
}

// Floor division does not pass undefined on: the divisor is handled like zero, giving +inf, status
// 4 and the dividend as remainder. A caller that needs undefined to spread has to test the divisor
// first.
TEST(BcdDivMod, UndefinedDivisorEndsAsDivisionByZero) {
  const BcdReal a = Num("5"), b = Num("undef");
  BcdReal q = MakeBcdReal(0, 0, 0), r = MakeBcdReal(0, 0, 0);
  EXPECT_EQ(BcdDivMod(&a, &b, &q, &r), 4);
  EXPECT_TRUE(BcdIsPlusInfinity(&q));
  EXPECT_TRUE(SameWords(r, a));
}

// ---------------------------------------------------------------------------------------------
// Comparisons

TEST(BcdCompare, Table) {
  struct Case {
    BcdReal a, b;
    // The six answers are listed separately because they are not each other's negations once
    // undefined is involved: there BcdNotEqual and BcdSameValue are both false, so equality cannot
    // be had by negating BcdNotEqual.
    bool less, lessEqual, greater, greaterEqual, notEqual, sameValue;
  };
  // For two negatives the magnitude order is reversed: −1E5 has the larger exponent and is
  // therefore below −9E4, although 9 is the larger leading digit. Zero needs its own treatment,
  // since it must sit above −1E-499 and below 1E-499 whatever exponent it stores.
  const Case cases[] = {
      {Num("1"), Num("2"), 1, 1, 0, 0, 1, 0},
      {Num("2"), Num("1"), 0, 0, 1, 1, 1, 0},
      {Num("-1"), Num("1"), 1, 1, 0, 0, 1, 0},
      {Num("-2"), Num("-1"), 1, 1, 0, 0, 1, 0},
      {Num("-1E5"), Num("-9E4"), 1, 1, 0, 0, 1, 0},
      {Num("1E5"), Num("9E4"), 0, 0, 1, 1, 1, 0},
      {Num("0"), Num("0"), 0, 1, 0, 1, 0, 1},
      {Num("0"), Num("-1E-499"), 0, 0, 1, 1, 1, 0},
      {Num("0"), Num("1E-499"), 1, 1, 0, 0, 1, 0},
      {Num("1.5"), Num("1.5"), 0, 1, 0, 1, 0, 1},
      {Num("-1.5"), Num("-1.5"), 0, 1, 0, 1, 0, 1},
      {Num("inf"), Num("inf"), 0, 1, 0, 1, 0, 1},
      {Num("-inf"), Num("-inf"), 0, 1, 0, 1, 0, 1},
      {Num("-inf"), Num("inf"), 1, 1, 0, 0, 1, 0},
      {Num("inf"), Num("9.99999999999E499"), 0, 0, 1, 1, 1, 0},
      {Num("-inf"), Num("-9.99999999999E499"), 1, 1, 0, 0, 1, 0},
      // An infinity is its kind: both forms the engine makes are the same value.
      {Num("inf"), kBcdConstants.plusInfinityUser, 0, 1, 0, 1, 0, 1},
      // Undefined is neither below nor above anything, not even unequal.
      {Num("undef"), Num("1"), 0, 0, 0, 0, 0, 0},
      {Num("1"), Num("undef"), 0, 0, 0, 0, 0, 0},
      {Num("undef"), Num("undef"), 0, 0, 0, 0, 0, 0},
      {Num("undef"), Num("inf"), 0, 0, 0, 0, 0, 0},
      {Num("-inf"), Num("undef"), 0, 0, 0, 0, 0, 0},
      // The reserved kind orders above every kind-1 value, and by magnitude among its own.
      {MakeBcdReal(3, 0, BCD_ONE_MANTISSA), Num("5"), 0, 0, 1, 1, 1, 0},
      {MakeBcdReal(3, 0, BCD_ONE_MANTISSA), MakeBcdReal(3, 0, 0x0500000000000000ull), 1, 1, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BcdLess(&c.a, &c.b), c.less) << c.a << " < " << c.b;
    EXPECT_EQ(BcdLessEqual(&c.a, &c.b), c.lessEqual) << c.a << " <= " << c.b;
    EXPECT_EQ(BcdGreater(&c.a, &c.b), c.greater) << c.a << " > " << c.b;
    EXPECT_EQ(BcdGreaterEqual(&c.a, &c.b), c.greaterEqual) << c.a << " >= " << c.b;
    EXPECT_EQ(BcdNotEqual(&c.a, &c.b), c.notEqual) << c.a << " != " << c.b;
    EXPECT_EQ(BcdSameValue(&c.a, &c.b), c.sameValue) << c.a << " same " << c.b;
  }
}

// BcdCompareMagnitude is a strict "smaller than", not a three-way result: it gives 0 for |5|
// against |0| just as for two equal values. For signs, zero goes with the positive numbers, and an
// undefined value shares no sign with 1.
TEST(BcdCompare, MagnitudesAndSigns) {
  struct Case {
    const char* x;
    const char* y;
    bool less, lessEqual, sameSign;
  };
  const Case cases[] = {
      {"0", "0", 0, 1, 1},     {"0", "5", 1, 1, 1},      {"5", "0", 0, 0, 1},
      {"-5", "3", 0, 0, 0},    {"3", "-5", 1, 1, 0},     {"-5", "-5", 0, 1, 1},
      {"1E3", "9E2", 0, 0, 1}, {"1.5", "1.6", 1, 1, 1},  {"inf", "-2", 0, 0, 0},
      {"-inf", "-2", 0, 0, 1}, {"undef", "1", 1, 1, 0},  {"1", "undef", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x), y = Num(c.y);
    // Magnitudes are compared only for finite, defined operands. In the other rows just the sign
    // column is checked, so their first two flags say nothing about what the magnitude functions
    // return.
    if (!BcdIsUndefined(&x) && !BcdIsUndefined(&y) && BcdIsFinite(&x) && BcdIsFinite(&y)) {
      EXPECT_EQ(BcdCompareMagnitude(&x, &y), c.less) << "|" << c.x << "| < |" << c.y << "|";
      EXPECT_EQ(BcdMagnitudeLessEqual(&x, &y), c.lessEqual) << "|" << c.x << "| <= |" << c.y << "|";
    }
    EXPECT_EQ(BcdSameSign(&x, &y), c.sameSign) << c.x << " ~ " << c.y;
  }
}

// ---------------------------------------------------------------------------------------------
// Digit primitives, against binary arithmetic on the same digits

uint64_t ToBcd(uint64_t v) {
  uint64_t r = 0;
  // Puts decimal digit i into bits 4i to 4i + 3, so 123 becomes 0x123. Sixteen digits fill the
  // word; anything from 1E16 up would lose its leading digits.
  for (int i = 0; i < 16; ++i, v /= 10) r |= (v % 10) << (4 * i);
  return r;
}

TEST(BcdDigits, AddSubAndMulDigitAgreeWithBinary) {
  // The seed is fixed and printed with each failure, so a failing pair can be found again.
  const uint64_t seed = 0xd161750ull;
  std::mt19937_64 rng(seed);
  // Each operand stays below 5E15, so a sum is at most 9999999999999998 and fits the sixteen
  // digits of a word without a carry out of the top.
  std::uniform_int_distribution<uint64_t> below(0, 4999999999999999ull);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t x = below(rng), y = below(rng);
    ASSERT_EQ(BcdAddDigits64(ToBcd(x), ToBcd(y)), ToBcd(x + y)) << x << " + " << y << " seed " << seed;
    // The subtraction takes the smaller number first and returns second minus first, so the
    // operands are ordered to keep the difference from going negative.
    const uint64_t hi = x > y ? x : y, lo = x > y ? y : x;
    ASSERT_EQ(BcdSubDigits64(ToBcd(lo), ToBcd(hi)), ToBcd(hi - lo)) << hi << " - " << lo << " seed " << seed;
    // The factor is held to 15 digits because the product may need one more: 999999999999999 x 9
    // is 8999999999999991, which just fills the word.
    const uint64_t m = x % 1000000000000000ull;
    const int d = static_cast<int>(y % 10);
    ASSERT_EQ(BcdMulDigit(ToBcd(m), d), ToBcd(m * d)) << m << " x " << d << " seed " << seed;
  }
  // Random pairs seldom make a carry run through all fifteen digits, so the longest ripple is
  // checked by hand; the matching longest borrow follows below.
  EXPECT_EQ(BcdAddDigits64(0x0999999999999999ull, 1), 0x1000000000000000ull);
  // Each digit pair adds up to exactly 9, the largest sum without a carry, so a correction applied
  // one too early would show here.
  EXPECT_EQ(BcdAddDigits64(0x5000000000000000ull, 0x4999999999999999ull), 0x9999999999999999ull);
  EXPECT_EQ(BcdSubDigits64(1, 0x1000000000000000ull), 0x0999999999999999ull);
  EXPECT_EQ(BcdSubDigits64(0x0123, 0x0123), 0u);
}

TEST(BcdDigits, Shifts) {
  struct Case {
    uint64_t x;
    int n;
    // Both shifts may add one to what remains. The half-up form looks at the first digit shifted
    // out alone; the sticky form adds one if any digit shifted out is nonzero. 0x49 moved by two
    // digits is therefore 0 in the first and 1 in the second.
    uint64_t halfUp, sticky;
  };
  // From 16 digits on nothing of the word remains, and a plain 64-bit shift by 64 or more is
  // undefined in C++, so those counts need a path of their own. At 16 the first digit out is the
  // top one, so 0x5000000000000000 gives 1; at 17 it is a zero above the word, so half-up gives 0
  // while sticky still sees the 9.
  const Case cases[] = {
      {0x0123456789012345ull, 0, 0x0123456789012345ull, 0x0123456789012345ull},
      {0x0123456789012345ull, 1, 0x0012345678901235ull, 0x0012345678901235ull},
      {0x0123456789012344ull, 1, 0x0012345678901234ull, 0x0012345678901235ull},
      {0x0123456789012340ull, 1, 0x0012345678901234ull, 0x0012345678901234ull},
      {0x0100000000000001ull, 1, 0x0010000000000000ull, 0x0010000000000001ull},
      // Only the first digit out rounds: 0.49 is not rounded up.
      {0x0000000000000049ull, 2, 0, 1},
      {0x0000000000000050ull, 2, 1, 1},
      {0x0999999999999999ull, 1, 0x0100000000000000ull, 0x0100000000000000ull},
      // Nine digits and more: the result comes from the high word alone.
      {0x0123456789012345ull, 9, 0x0000000000123457ull, 0x0000000000123457ull},
      {0x0123456500000000ull, 9, 0x0000000000123457ull, 0x0000000000123457ull},
      {0x0123456430000000ull, 9, 0x0000000000123456ull, 0x0000000000123457ull},
      {0x0123456000000000ull, 9, 0x0000000000123456ull, 0x0000000000123456ull},
      {0x0123456789012345ull, 12, 0x0000000000000123ull, 0x0000000000000124ull},
      {0x0500000000000000ull, 15, 1, 1},
      {0x0400000000000000ull, 15, 0, 1},
      {0x0900000000000000ull, 16, 0, 1},
      {0x5000000000000000ull, 16, 1, 1},
      {0x0900000000000000ull, 17, 0, 1},
      {0, 20, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BcdShiftRightDigits(c.x, c.n), c.halfUp) << std::hex << c.x << " >> " << std::dec << c.n;
    EXPECT_EQ(BcdShiftRightSticky(c.x, c.n), c.sticky) << std::hex << c.x << " >> " << std::dec << c.n;
  }
}

TEST(BcdDigits, DivMantissa) {
  // The quotient is in mantissa form, with its units digit in the second place from the top: 6 / 4
  // gives 0x0150000000000000, read as 1.5. The first row's dividend is already one digit up, 10 /
  // 3, so that the quotient 3.33333333333333 uses all 15 digits.
  struct Case {
    uint64_t dividend, divisor, quotient;
    bool remainderZero;
  };
  const Case cases[] = {
      {0x1000000000000000ull, 0x0300000000000000ull, 0x0333333333333333ull, false},
      {0x0100000000000000ull, 0x0100000000000000ull, 0x0100000000000000ull, true},
      {0x0600000000000000ull, 0x0400000000000000ull, 0x0150000000000000ull, true},
      {0x0999999999999999ull, 0x0300000000000000ull, 0x0333333333333333ull, true},
      {0x0999999999999999ull, 0x0999999999999999ull, 0x0100000000000000ull, true},
  };
  for (const Case& c : cases) {
    // The division works on the dividend in place and leaves the remainder there, hence the copy.
    // Zero left over means an exact quotient.
    uint64_t rest = c.dividend;
    EXPECT_EQ(BcdDivMantissa(&rest, c.divisor), c.quotient) << std::hex << c.dividend << " / " << c.divisor;
    EXPECT_EQ(rest == 0, c.remainderZero) << std::hex << c.dividend << " / " << c.divisor;
  }
}

TEST(BcdDigits, AnUnnormalisedDivisorEndsDefined) {
  // Leading zero digits in a stored divisor: the quotient no longer fits 15 digits, and the long
  // hand gives its capped digits instead of the machine's division faulting.
  const BcdReal one = MakeBcdReal(BCD_KIND_POSITIVE, 0, BCD_ONE_MANTISSA);
  for (uint64_t m : {0x0000000000000001ull, 0x0000000000000300ull, 0x0010000000000000ull}) {
    const BcdReal divisor = MakeBcdReal(BCD_KIND_POSITIVE, 0, m);
    BcdReal q;
    BcdDivFinite(&one, &divisor, &q);
    // The same dividend digits are divided again by a direct call, so the check is that the finite
    // division passes these digits on unchanged. The variable is set anew in each round because
    // the call overwrites it.
    uint64_t rest = BCD_ONE_MANTISSA;
    EXPECT_EQ(q.mantissa, BcdDivMantissa(&rest, m)) << std::hex << m;
  }
}

TEST(BcdDigits, OperandsFromOutsideTheEngineEndDefined) {
  // Exponents far outside the working range overflow nothing: rounded, the result is the largest
  // real or zero.
  const BcdReal huge = MakeBcdReal(BCD_KIND_POSITIVE, INT32_MAX, BCD_ONE_MANTISSA);
  const BcdReal tiny = MakeBcdReal(BCD_KIND_NEGATIVE, INT32_MIN, BCD_ONE_MANTISSA);
  BcdReal out = MakeBcdReal(0, 0, 0);
  // The exponents add up to 4294967294. Wrapped to 32 bits that would be −2 and the product a
  // harmless-looking 0.01, so the sum has to be formed or limited without wrapping.
  BcdMulRound(&huge, &huge, &out);
  EXPECT_TRUE(SameWords(out, kBcdConstants.maxReal));
  BcdDivRound(&huge, &tiny, &out);
  // The quotient is negative, so its sign is turned to compare it with the one positive limit.
  BcdNegate(&out);
  EXPECT_TRUE(SameWords(out, kBcdConstants.maxReal));
  // Two negatives make a positive with exponent −4294967296, which wrapped to 32 bits would be 0
  // and give 1 instead of zero.
  BcdMulRound(&tiny, &tiny, &out);
  EXPECT_TRUE(BcdIsZero(&out));
  // Digits above 9 are refused (a debug build stops at once): no endless division.
  const BcdReal bad = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0FFFFFFFFFFFFFFFull);
  const BcdReal one = Num("1");
  // In a debug build the block runs in a child process that must die with "decimal" in its
  // message, which the first division already brings about. In a release build the block runs
  // normally and its expectations count.
  EXPECT_DEBUG_DEATH(
      {
        EXPECT_EQ(BcdDiv(&one, &bad, &out), BCD_UNDEFINED_RESULT);
        EXPECT_TRUE(BcdIsUndefined(&out));
        EXPECT_EQ(BcdMul(&bad, &one, &out), BCD_UNDEFINED_RESULT);
        EXPECT_TRUE(BcdIsUndefined(&out));
      },
      "decimal");
  EXPECT_FALSE(BcdIsWellFormed(&bad));
  // A value is also malformed by its exponent alone; the digits of this one are fine.
  EXPECT_FALSE(BcdIsWellFormed(&huge));
  EXPECT_TRUE(BcdIsWellFormed(&one));
}

// ---------------------------------------------------------------------------------------------
// Wrappers

TEST(BcdWrappers, RoundedOperations) {
  // The rounded forms compute with 15 digits and then round to 12. The cut 0.666666666666666
  // therefore becomes 0.666666666667, and a product exact at 15 digits can still report 1 because
  // the second step dropped digits.
  const BcdReal a = Num("2"), b = Num("3"), third = Num("0.333333333333333");
  BcdReal out = MakeBcdReal(0, 0, 0);
  EXPECT_EQ(BcdDivRound(&a, &b, &out), 1);
  EXPECT_TRUE(SameWords(out, Num("0.666666666667")));
  EXPECT_EQ(BcdAddRound(&third, &third, &out), 1);
  EXPECT_TRUE(SameWords(out, Num("0.666666666667")));
  EXPECT_EQ(BcdSubRound(&a, &third, &out), 1);
  EXPECT_TRUE(SameWords(out, Num("1.66666666667")));
  EXPECT_EQ(BcdMulRound(&third, &b, &out), 1);  // 0.999999999999999 exactly, rounded up
  EXPECT_TRUE(SameWords(out, Num("1")));
  const BcdReal half = Num("1.5");
  EXPECT_EQ(BcdSquare(&half, &out), 0);
  EXPECT_TRUE(SameWords(out, Num("2.25")));
}

// One variable runs through the whole chain, so each expected value depends on the steps before it
// and their order matters.
TEST(BcdWrappers, Assignments) {
  BcdReal x = Num("1");
  const BcdReal third = Num("0.333333333333333"), two = Num("2");
  // "Exact" here means without rounding to 12 digits. Aligning 0.333333333333333 to 1 still drops
  // its last 3, which is why the sum has fourteen 3s and the status is nevertheless 0.
  EXPECT_EQ(BcdAddAssignExact(&x, &third), 0);
  EXPECT_TRUE(SameWords(x, Num("1.33333333333333")));
  EXPECT_EQ(BcdAddAssign(&x, &third), 1);
  EXPECT_TRUE(SameWords(x, Num("1.66666666667")));
  EXPECT_EQ(BcdMulAssign(&x, &two), 0);
  EXPECT_TRUE(SameWords(x, Num("3.33333333334")));
  EXPECT_EQ(BcdDivAssign(&x, &two), 0);
  EXPECT_TRUE(SameWords(x, Num("1.66666666667")));
  const BcdReal zero = Num("0");
  EXPECT_EQ(BcdDivAssign(&x, &zero), 4);
  EXPECT_TRUE(BcdIsPlusInfinity(&x));
}

TEST(BcdWrappers, ByValueAndThroughPointers) {
  const BcdReal a = Num("7"), b = Num("-2");
  EXPECT_TRUE(SameWords(BcdAddValue(&a, &b), Num("5")));
  EXPECT_TRUE(SameWords(BcdSubValue(&a, &b), Num("9")));
  EXPECT_TRUE(SameWords(BcdMulValue(&a, &b), Num("-14")));
  EXPECT_TRUE(SameWords(BcdDivValue(&a, &b), Num("-3.5")));
  BcdReal out = MakeBcdReal(0, 0, 0);
  // The Into forms take the output first, the reverse of BcdMul and BcdSub. All parameters are
  // values of the same type, so a mix-up compiles.
  EXPECT_EQ(BcdMulInto(&out, &a, &b), 0);
  EXPECT_TRUE(SameWords(out, Num("-14")));
  EXPECT_EQ(BcdSubInto(&out, &a, &b), 0);
  EXPECT_TRUE(SameWords(out, Num("9")));
  const BcdReal pair[2] = {Num("-1.5"), Num("4")};
  // The width is the second element minus the first, 4 − (−1.5) = 5.5, so the pair is expected
  // with its lower bound in front.
  EXPECT_EQ(BcdPairWidth(&out, pair), 0);
  EXPECT_TRUE(SameWords(out, Num("5.5")));
}

TEST(BcdWrappers, StepCount) {
  struct Case {
    const char* a;
    const char* b;
    const char* c;
    int32_t steps;
  };
  // Counts whole steps from b to a. −10 / 3 gives −3, where the floor division above would give
  // −4. A zero step and a count too large for 32 bits both return INT32_MAX, so a caller cannot
  // tell the two apart.
  const Case cases[] = {
      {"10", "0", "2.5", 4},  {"10", "0", "3", 3},   {"0", "10", "3", -3},
      {"1", "0", "0.1", 10},  {"5", "5", "1", 0},    {"1", "0", "0", INT32_MAX},
      {"1E20", "0", "1", INT32_MAX},
  };
  for (const Case& c : cases) {
    const BcdReal a = Num(c.a), b = Num(c.b), s = Num(c.c);
    EXPECT_EQ(BcdStepCount(&a, &b, &s), c.steps) << "(" << c.a << " - " << c.b << ") / " << c.c;
  }
}

// An undefined operand gives way to the other one in both functions, although only one of them has
// this in its name; the result is undefined only if both are.
TEST(BcdWrappers, MaxDefinedAndMin) {
  struct Case {
    const char* x;
    const char* y;
    const char* max;
    const char* min;
  };
  const Case cases[] = {
      {"2", "3", "3", "2"},         {"3", "2", "3", "2"},         {"-1", "-1", "-1", "-1"},
      {"undef", "1", "1", "1"},     {"1", "undef", "1", "1"},     {"undef", "undef", "undef", "undef"},
      {"-inf", "5", "5", "-inf"},   {"inf", "-2", "inf", "-2"},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x), y = Num(c.y);
    // The output starts as 1E9, which is in no row, so two undefined operands must be written out
    // as undefined and not merely skipped.
    BcdReal out = MakeBcdReal(1, 9, BCD_ONE_MANTISSA);
    BcdMaxDefined(&x, &y, &out);
    EXPECT_TRUE(SameWords(out, Num(c.max))) << "max(" << c.x << ", " << c.y << ") = " << out;
    BcdMin(&x, &y, &out);
    EXPECT_TRUE(SameWords(out, Num(c.min))) << "min(" << c.x << ", " << c.y << ") = " << out;
  }
}

TEST(BcdWrappers, RoundOrInfinity) {
  struct Case {
    BcdReal x;
    BcdReal result;
  };
  // Here overflow ends in infinity, where BcdMulRound clamps to the largest real. Rounding comes
  // before the range check: 9.99999999999|5E499 goes up to 1E500 and becomes infinite, while
  // ...99|499E499 stays finite. In the first row the tie 1.23456789012|50 leaves the even last
  // digit 2 as it is, so not every 5 rounds up.
  const Case cases[] = {
      {Num("1.2345678901250"), Num("1.23456789012")},
      {Num("9.99999999999499E499"), Num("9.99999999999E499")},
      {Num("9.999999999995E499"), kBcdConstants.plusInfinityUser},
      {Num("-9.999999999995E499"), kBcdConstants.minusInfinityUser},
      {Num("-1E600"), kBcdConstants.minusInfinityUser},
      {Num("inf"), kBcdConstants.plusInfinityUser},
      {Num("-inf"), kBcdConstants.minusInfinityUser},
      {Num("1E-600"), Num("0")},
      {Num("undef"), Num("undef")},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameWords(BcdRoundOrInfinity(&c.x), c.result)) << c.x << " -> " << BcdRoundOrInfinity(&c.x);
}

// A result with lost digits still counts as success, so this test cannot be used to ask whether a
// value is exact.
TEST(BcdWrappers, StatusIsSuccess) {
  EXPECT_TRUE(StatusIsSuccess(BCD_EXACT));
  EXPECT_TRUE(StatusIsSuccess(BCD_INEXACT));
  EXPECT_FALSE(StatusIsSuccess(2));
  EXPECT_FALSE(StatusIsSuccess(BCD_DIVIDE_BY_ZERO));
  EXPECT_FALSE(StatusIsSuccess(BCD_UNDEFINED_RESULT));
}

}  // namespace
