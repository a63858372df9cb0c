// Complex operands of the operators, one case a row: the result as real and imaginary parts
// printed to 12 digits, or the error.
#include "interpreter_support.h"
#include "language/operators/operators.h"
#include "language/printer/printer.h"
#include "core/memory.h"
#include "language/errors.h"
#include "numbers/matrixvalues.h"

namespace langtest {
namespace {

// Parts in tenths, so that halves can be written.
struct Operand {
  // The kind decides how re and im are read. They are tenths for 'r', 'c' and 'M'; 'i' divides re
  // by ten as a C++ integer, so give it multiples of ten; 'e' takes re unscaled; 'm' ignores both.
  char kind;  // 'r' real, 'c' complex, 'i' integer, 'm' the real matrix [[1,2]], 'M' the complex
              // matrix [[z, 2z]] of z = re + im·i, 'e' the error of code re
  int32_t re = 0;
  int32_t im = 0;
};

// Dividing in BCD keeps tenths exact: -5 becomes -0.5 with no binary rounding.
BcdReal Tenths(int32_t n) {
  BcdReal x = IntToBcdValue(n), ten = IntToBcdValue(10), out{};
  BcdDivRound(&x, &ten, &out);
  return out;
}

// Builds operands and expected results alike, a new value on each call. A test hands operands to
// the call tree, while Gives releases the expected value itself.
CalcValue* Make(const Operand& o) {
  switch (o.kind) {
    case 'r': {
      BcdReal x = Tenths(o.re);
      return BcdToObject(&x, 0, 1);
    }
    case 'i':
      // The two words form one signed 64-bit number, so a negative value needs its upper word
      // filled with ones. For re = -30 the low word is 0xFFFFFFFD and the upper 0xFFFFFFFF, which
      // is -3.
      return NewInteger(static_cast<uint32_t>(o.re / 10), o.re < 0 ? 0xFFFFFFFFu : 0, -32, 0);
    case 'e':
      return MakeError(static_cast<uint8_t>(o.re));
    // The cells are z and 2z because 'm' holds 1 and 2, so this is what 'm' times z must give. For
    // {'M', 0, 10} they are i and 2i.
    case 'M': {
      CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 2, 1, true);
      BcdComplex z{Tenths(o.re), Tenths(o.im)}, z2{Tenths(2 * o.re), Tenths(2 * o.im)};
      Matrix::SetComplexAt(m, 0, 0, &z);
      Matrix::SetComplexAt(m, 0, 1, &z2);
      return m;
    }
    case 'm': {
      CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 2, 1, false);
      BcdReal one = IntToBcdValue(1), two = IntToBcdValue(2);
      Matrix::SetRealAt(m, 0, 0, &one);
      Matrix::SetRealAt(m, 0, 1, &two);
      return m;
    }
    // 'c' lands here and stays complex storage even when im is 0, which lets rows such as {'c',
    // 10, 0} test a complex operand that equals a real one.
    default: {
      BcdComplex z{Tenths(o.re), Tenths(o.im)};
      return NewComplex(&z, 0);
    }
  }
}

struct ComplexCase {
  const char16_t* op;
  Operand left;
  Operand right;
  Operand expected;
};

// Parts are in tenths: (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i, written {'c', -50, 100}.
// Comparisons yield 1 or 0, hence {'r', 10} and {'r', 0}. The operators "<" and "%" accept a
// complex operand whose imaginary part is zero, as in 50 % 20 = 10, and give error 47 otherwise.
// Dividing by 0+0i gives error 5.
const ComplexCase kCases[] = {
    {u"+", {'c', 10, 20}, {'r', 10}, {'c', 20, 20}},
    {u"+", {'r', 10}, {'c', 10, 20}, {'c', 20, 20}},
    {u"+", {'i', 30}, {'c', 10, 20}, {'c', 40, 20}},
    {u"-", {'c', 10, 20}, {'c', 10, 20}, {'r', 0}},
    {u"-", {'c', 10, 20}, {'c', 0, 50}, {'c', 10, -30}},
    {u"*", {'c', 10, 20}, {'c', 30, 40}, {'c', -50, 100}},
    {u"*", {'c', 10, 20}, {'r', 20}, {'c', 20, 40}},
    {u"*", {'r', 20}, {'c', 10, 20}, {'c', 20, 40}},
    {u"/", {'r', 10}, {'c', 0, 10}, {'c', 0, -10}},
    {u"/", {'c', 20, 40}, {'r', 20}, {'c', 10, 20}},
    {u"/", {'c', -50, 100}, {'c', 10, 20}, {'c', 30, 40}},
    {u"/", {'c', 10, 20}, {'c', 0, 0}, {'e', 5}},
    {u"^", {'c', 0, 10}, {'r', 20}, {'r', -10}},
    {u"*", {'m'}, {'c', 0, 10}, {'M', 0, 10}},
    {u"*", {'c', 0, 10}, {'m'}, {'M', 0, 10}},
    {u"/", {'m'}, {'c', 0, 10}, {'M', 0, -10}},
    {u"==", {'c', 10, 20}, {'c', 10, 20}, {'r', 10}},
    {u"==", {'c', 10, 0}, {'r', 10}, {'r', 10}},
    {u"==", {'c', 10, 20}, {'r', 10}, {'r', 0}},
    {u"<>", {'c', 10, 20}, {'c', 10, 20}, {'r', 0}},
    {u"<>", {'c', 10, 20}, {'i', 10}, {'r', 10}},
    {u"<", {'c', 10, 20}, {'r', 10}, {'e', 47}},
    {u"<", {'c', 10, 0}, {'r', 20}, {'r', 10}},
    {u"AND", {'c', 10, 20}, {'r', 10}, {'e', 47}},
    {u"%", {'c', 500, 0}, {'r', 200}, {'r', 100}},
    {u"%", {'c', 500, 10}, {'r', 200}, {'e', 47}},
};

struct UnaryCase {
  const char16_t* op;
  Operand arg;
  Operand expected;
};

const UnaryCase kUnary[] = {
    {u"NEG", {'c', 10, -20}, {'c', -10, 20}},
    {u"²", {'c', 10, 20}, {'c', -30, 40}},
    {u"\uE004", {'c', 0, 20}, {'c', 0, -5}},
    {u"!", {'c', 30, 10}, {'e', 47}},
    {u"NOT", {'c', 0, 10}, {'e', 47}},
};

// Equal by the language's comparison; an error by its code.
::testing::AssertionResult Gives(CalcValue* r, const Operand& expected) {
  CalcValue* e = Make(expected);
  // Errors are matched by code alone and never reach ValueCompare. When a plain value is expected,
  // an error result fails at once.
  bool same = ValueIsError(e) ? (ValueIsError(r) && ErrorCodeOf(r) == ErrorCodeOf(e))
                              : (!ValueIsError(r) && ValueCompare(r, e) == 0);
  char16_t* text = ValueIsError(r) ? nullptr : ObjectToText(r, -1, -1, -1);
  // The text is copied into a std::string before its buffer is freed, so the failure message can
  // still use it. A null text is shown as "?".
  std::string shown = ValueIsError(r) ? "error " + std::to_string(ErrorCodeOf(r)) : ToUtf8(text ? text : u"?");
  MemFree(text);
  ValueDestroyIfUnused(e);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << shown;
}

class ComplexOperators : public InterpreterTest {};

TEST_F(ComplexOperators, EveryPairGivesItsResult) {
  for (const ComplexCase& c : kCases) {
    // Counted before the operands exist and again once the result and the tree are released, so
    // each row must leave both counts where it found them. Releasing either one after the second
    // count would look like a leak.
    ValuePoolCounts before = GetValuePoolCounts();
    CalcValue* tree = Call(Op(c.op), {Make(c.left), Make(c.right)});
    CalcValue* r = EvalTree(tree);
    EXPECT_TRUE(Gives(r, c.expected)) << ToUtf8(c.op) << " " << c.left.kind << c.left.re << "," << c.left.im << " "
                                      << c.right.kind << c.right.re << "," << c.right.im;
    Drop(r);
    ValueDestroyIfUnused(tree);
    ValuePoolCounts after = GetValuePoolCounts();
    EXPECT_EQ(after.pool16InUse, before.pool16InUse);
    EXPECT_EQ(after.heapValues, before.heapValues);
  }
}

TEST_F(ComplexOperators, EveryUnaryOperatorGivesItsResult) {
  for (const UnaryCase& c : kUnary) {
    ValuePoolCounts before = GetValuePoolCounts();
    CalcValue* tree = Call(Op(c.op), {Make(c.arg)});
    CalcValue* r = EvalTree(tree);
    // Gives only reads the result, so it must run before Drop, and the release stays with the
    // test.
    EXPECT_TRUE(Gives(r, c.expected)) << ToUtf8(c.op);
    Drop(r);
    ValueDestroyIfUnused(tree);
    ValuePoolCounts after = GetValuePoolCounts();
    EXPECT_EQ(after.heapValues, before.heapValues);
  }
}

}  // namespace
}  // namespace langtest
