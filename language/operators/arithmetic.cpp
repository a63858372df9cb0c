// +, -, *, /, ^, the element-wise forms, NEG, ², the inverse, ! and the percent functions.
#include <cstring>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/evalcontext.h"
#include "language/operators/operators.h"
#include "language/operators/operatorsupport.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "language/units/unitarith.h"
#include "numbers/complex.h"
#include "numbers/integerfunctions.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "numbers/trancendentalcalc.h"

using namespace operators;

namespace {

// Short forms of the type tags, so that a switch label such as Key(M, R) reads as a matrix on the
// left and a real on the right.
constexpr uint32_t R = VALUE_REAL;
constexpr uint32_t I = VALUE_INTEGER;
constexpr uint32_t S = VALUE_STRING;
constexpr uint32_t M = VALUE_MATRIX;
constexpr uint32_t C = VALUE_COMPLEX;
constexpr uint32_t U = VALUE_UNITS;

CalcValue* BadType() { return MakeError(ERROR_BAD_ARGUMENT_TYPE); }

// A matrix operation's outcome: a status of 2 or more is its error (the partial result dropped).
CalcValue* MatrixOutcome(int status, CalcValue* out) {
  if (status >= 2) {
    // An operation can fail before it has made a result, so out may still be null here. A status
    // of 0 or 1 does not come this way, and its result is delivered.
    if (out) ValueDestroyIfUnused(out);
    return MakeError(static_cast<uint8_t>(status));
  }
  return FinishMatrixResult(out);
}

// A real, an integer or a complex value as a working complex number.
BcdComplex ReadComplex(const CalcValue* v) {
  BcdComplex z{};
  ValueToBcdComplex(v, &z);
  // Reference count and type byte belong to a stored value; they are cleared so that nothing of
  // such a header stays in the working number.
  z.re.refCount = 0;
  z.re.typeByte = 0;
  z.im.typeByte = 0;
  return z;
}

// A status of 2 or more is its error; otherwise a complex value with the display form of the
// template (a complex operand), or the plain form.
CalcValue* ComplexResult(int status, const BcdComplex& z, const CalcValue* formOf) {
  if (status >= 2) return MakeError(static_cast<uint8_t>(status));
  // Bits 5 and 6 of the type byte hold the form and move to bits 1 and 2: with bit 6 set and bit 5
  // clear this is 2 << 1 = 4. A real or integer as formOf gives form 0.
  uint32_t form = (formOf && ValueTypeOf(formOf) == C) ? ((formOf->typeByte >> 5) & 3u) << 1 : 0;
  CalcValue* v = NewComplex(&z, form);
  return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY);
}

int AngleMode() { return CurrentPrintSettings().angleMode; }

// Holds when one operand is complex and the other is complex, real or integer. A complex value
// beside a matrix or units is no such pair, so an operator that accepts those needs its own branch
// for them.
bool IsComplexPair(uint32_t key) {
  switch (key) {
    case Key(C, R):
    case Key(C, I):
    case Key(R, C):
    case Key(I, C):
    case Key(C, C):
      return true;
    default:
      return false;
  }
}

// Scaling by a number does not depend on the side it stands on, so callers pass the matrix first
// for both M·C and C·M.
CalcValue* MatrixTimesComplex(const CalcValue* m, const BcdComplex& z) {
  CalcValue* out = nullptr;
  int status = MatrixMulComplexScalar(m, &z, &out);
  return MatrixOutcome(status, out);
}

CalcValue* MatrixTimesReal(const CalcValue* m, const BcdReal& x) {
  CalcValue* out = nullptr;
  int status = MatrixMulScalar(m, &x, &out);
  return MatrixOutcome(status, out);
}

// The printer's text of v with the settings in force.
CalcValue* ConcatWithText(const CalcValue* string, const CalcValue* other, bool stringFirst) {
  // The text is a heap block owned by this function; it has to live until the strings are joined
  // and is then freed whether or not the joining worked.
  char16_t* text = ObjectToText(other, -1, -1, -1);
  if (!text) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  const char16_t* s = AsString(string)->text;
  // Keeps the order of the operands: for 5 + "a" the string comes in as the first parameter with
  // stringFirst false, and the text of 5 is put before it.
  CalcValue* result = stringFirst ? ConcatStrings(s, text) : ConcatStrings(text, s);
  MemFree(text);
  return result ? result : MakeError(ERROR_INSUFFICIENT_MEMORY);
}

// The first call looks the constant up and the static local keeps the outcome for all later calls,
// including a null one, which is why callers test e before comparing.
const BcdReal* ConstantE() {
  static const BcdReal* e = reinterpret_cast<const BcdReal*>(CommandConstantValue(FindCommandEntry(u"e", IdentifierTable())));
  return e;
}

CalcValue* RealPower(const CalcValue* base, const CalcValue* exponent) {
  BcdReal x = ReadReal(base);
  BcdReal y = ReadReal(exponent);
  BcdReal out{};
  const BcdReal* e = ConstantE();
  // A base that equals the stored constant e goes to the exponential function. The stored digits
  // of e are rounded, and a general power would carry that rounding into the result.
  int status = (e && BcdSameValue(&x, e)) ? RealExpCore(&y, &out) : RealPow(&x, &y, &out);
  return RealResult(status, &out, false);
}

// Rules 4 to 6 of the power: a complex base or exponent.
CalcValue* ComplexPower(const CalcValue* base, const CalcValue* exponent) {
  BcdComplex out{};
  int status;
  // One operand is known to be complex, so an exponent of another type means a complex base. This
  // is the one branch that hands the base's display form on; the other two give the plain form.
  if (ValueTypeOf(exponent) != C) {
    BcdReal r = ReadReal(exponent);
    BcdComplex z = ReadComplex(base);
    status = ComplexPowReal(&z, &r, &out, AngleMode());
    return ComplexResult(status, out, base);
  }
  BcdComplex w = ReadComplex(exponent);
  if (ValueTypeOf(base) != C) {
    BcdReal r = ReadReal(base);
    const BcdReal* e = ConstantE();
    // The same shortcut for base e as in RealPower, here with a complex exponent.
    status = (e && BcdSameValue(&r, e)) ? ComplexExp(&w, &out, AngleMode()) : RealPowComplex(&r, &w, &out, AngleMode());
    return ComplexResult(status, out, nullptr);
  }
  BcdComplex z = ReadComplex(base);
  status = ComplexPow(&z, &w, &out, AngleMode());
  return ComplexResult(status, out, nullptr);
}

// Power of two integers, computed modulo 2^64 and returned with the width and number base of the
// base operand. A negative exponent leaves the integers and gives a real power.
CalcValue* IntegerPower(const CalcValue* base, const CalcValue* exponent) {
  uint64_t b = Bits(base);
  uint64_t e = Bits(exponent);
  // Any other base to the power 0 is 1; 0 to the power 0 has no defined value and is an error.
  if (e == 0) return b == 0 ? MakeError(ERROR_UNDEFINED_RESULT) : IntegerLike(1, 0, base);
  if (b == 0) return IntegerLike(0, 0, base);
  if (IntegerIsNegative(exponent)) return RealPower(base, exponent);
  uint64_t result = 1;
  uint64_t square = b;
  // Square and multiply: square holds b^(2^bit), and the exponent's set bits choose the factors.
  // For 3^5 the exponent is binary 101, so result becomes 3, then 3 · 81 = 243. Unsigned
  // arithmetic makes overflow wrap instead of being undefined.
  for (int bit = 0; bit < 64; ++bit) {
    if ((e >> bit) & 1) result *= square;
    square *= square;
  }
  return IntegerLike(static_cast<uint32_t>(result), static_cast<uint32_t>(result >> 32), base);
}

// Integer quotient truncated toward zero; a zero divisor is the error a real division gives.
CalcValue* IntegerQuotient(const CalcValue* left, const CalcValue* right) {
  uint64_t a = Bits(left);
  uint64_t b = Bits(right);
  // Must come before the divisions below, since an integer division by zero is undefined in C++.
  // 0/0 and a/0 report different errors.
  if (b == 0) return MakeError(a == 0 ? BCD_ZERO_BY_ZERO : BCD_DIVIDE_BY_ZERO);
  uint64_t q = 0;
  // The left operand alone decides whether both bit patterns are read as signed; it also gives the
  // result its width. A signed -7 / 2 is -3, not -4.
  if (SignedWidth(left)) {
    auto sa = static_cast<int64_t>(a);
    auto sb = static_cast<int64_t>(b);
    // The one quotient that leaves 64 bits wraps, as every integer result does.
    q = (sa == INT64_MIN && sb == -1) ? a : static_cast<uint64_t>(sa / sb);
  } else {
    q = a / b;
  }
  return IntegerLike(static_cast<uint32_t>(q), static_cast<uint32_t>(q >> 32), left);
}

// Element by element over the larger sizes of a and b (a missing element reads as zero).
CalcValue* ElementWise(const CalcValue* a, const CalcValue* b, int selector) {
  const MatrixValue* ma = AsMatrix(a);
  const MatrixValue* mb = AsMatrix(b);
  // Each size is chosen separately: a 2×3 and a 3×1 operand give a 3×3 result. Positions outside
  // the divisor's own size bring in a zero divisor when the selector is division.
  uint32_t shape = ma->shape > mb->shape ? ma->shape : mb->shape;
  uint32_t rows = ma->rows > mb->rows ? ma->rows : mb->rows;
  uint32_t columns = ma->columns > mb->columns ? ma->columns : mb->columns;
  // One complex operand makes the whole result complex, and the elements of a real operand are
  // then read as complex numbers too.
  bool complex = MatrixIsComplex(a) || MatrixIsComplex(b);
  CalcValue* out = MatrixNewLimited(shape, rows, columns, 1, complex);
  if (!out) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      if (complex) {
        BcdComplex x{}, y{}, z{};
        MatrixGetElement(a, r, c, &x);
        MatrixGetElement(b, r, c, &y);
        int status = 0;
        switch (selector) {
          case 0:
            // As with the real product below, the status is not taken over, so a multiplication
            // cannot end the loop early.
            ComplexMul(&x, &y, &z);
            break;
          case 1:
            status = ComplexDiv(&x, &y, &z);
            break;
          default:
            status = ComplexPow(&x, &y, &z, AngleMode());
            break;
        }
        // The first element that fails ends the whole operation: the partly filled matrix is
        // dropped and the element's status becomes the error.
        if (status >= 2) {
          ValueDestroyIfUnused(out);
          return MakeError(static_cast<uint8_t>(status));
        }
        Matrix::SetComplexAt(out, r, c, &z);
        continue;
      }
      BcdReal x{}, y{}, z{};
      MatrixGetRealElement(a, r, c, &x);
      MatrixGetRealElement(b, r, c, &y);
      int status = 0;
      switch (selector) {
        case 0:
          BcdMul(&x, &y, &z);  // the product keeps no element status
          break;
        case 1:
          status = BcdDiv(&x, &y, &z);
          break;
        default:
          status = RealPow(&x, &y, &z);
          break;
      }
      if (status >= 2) {
        ValueDestroyIfUnused(out);
        return MakeError(static_cast<uint8_t>(status));
      }
      Matrix::SetRealAt(out, r, c, &z);
    }
  }
  return FinishMatrixResult(out);
}

}  // namespace

// Makes an integer from the two halves of a 64-bit pattern, with width and number base taken from
// tmpl. Callers pass the left or sole operand, so that operand settles how a mixed pair comes out.
// The pattern 2^32 + 5 arrives as low 5 and high 1.
CalcValue* IntegerLike(uint32_t low, uint32_t high, const CalcValue* tmpl) {
  return NewInteger(low, high, IntegerWidth(tmpl), IntegerBaseOf(tmpl));
}

// Addition chosen by the pair of operand types. Strings are left until after the switch, because a
// string joins with an operand of whatever type through its printed text.
CalcValue* OperatorPlus(CalcValue* left, CalcValue* right) {
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R): {
      BcdReal a = ReadReal(left), b = ReadReal(right), out{};
      int status = BcdAddRound(&a, &b, &out);
      // The result is tagged as DMS when the left operand is, or when an integer on the left meets
      // a tagged real. An untagged real on the left gives an untagged sum even if the right one is
      // tagged.
      return RealResult(status, &out, HasDmsTag(left) || (ValueTypeOf(left) == I && HasDmsTag(right)));
    }
    case Key(I, I): {
      // The sum is formed unsigned, so passing 64 bits wraps instead of being undefined for signed
      // operands.
      uint64_t sum = Bits(left) + Bits(right);
      return IntegerLike(static_cast<uint32_t>(sum), static_cast<uint32_t>(sum >> 32), left);
    }
    case Key(S, S): {
      CalcValue* s = ConcatStrings(AsString(left)->text, AsString(right)->text);
      return s ? s : MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
    case Key(M, M): {
      CalcValue* out = nullptr;
      int status = MatrixAdd(left, right, &out);
      return MatrixOutcome(status, out);
    }
    case Key(U, U):
      // The last argument chooses the operation: false adds, true subtracts, as OperatorMinus
      // passes it.
      return UnitAddSub(left, right, false);
    default:
      if (IsComplexPair(PairKey(left, right))) {
        BcdComplex a = ReadComplex(left), b = ReadComplex(right), z{};
        // z is taken by reference, so the addition has filled it before ComplexResult reads it, in
        // whatever order the arguments are evaluated. Passing it by value would lose that
        // guarantee.
        return ComplexResult(BcdComplexAdd(&a, &b, &z), z, left);
      }
      break;
  }
  // Two strings were handled in the switch, so exactly one operand can be a string from here on.
  if (ValueTypeOf(left) == S) return ConcatWithText(left, right, true);
  if (ValueTypeOf(right) == S) return ConcatWithText(right, left, false);
  return BadType();
}

// Works like OperatorPlus but without the string cases: a string on either side is a wrong type.
CalcValue* OperatorMinus(CalcValue* left, CalcValue* right) {
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R): {
      BcdReal a = ReadReal(left), b = ReadReal(right), out{};
      int status = BcdSubRound(&a, &b, &out);
      return RealResult(status, &out, HasDmsTag(left) || (ValueTypeOf(left) == I && HasDmsTag(right)));
    }
    case Key(I, I): {
      uint64_t difference = Bits(left) - Bits(right);
      return IntegerLike(static_cast<uint32_t>(difference), static_cast<uint32_t>(difference >> 32), left);
    }
    case Key(M, M): {
      CalcValue* out = nullptr;
      int status = MatrixSubtract(left, right, &out);
      return MatrixOutcome(status, out);
    }
    case Key(U, U):
      return UnitAddSub(left, right, true);
    default:
      if (IsComplexPair(PairKey(left, right))) {
        BcdComplex a = ReadComplex(left), b = ReadComplex(right), z{};
        return ComplexResult(ComplexSub(&a, &b, &z), z, left);
      }
      return BadType();
  }
}

// Multiplication by type pair. Scalar factors may be swapped so that one helper serves both
// orders, while two matrices keep their order because their product depends on it.
CalcValue* OperatorTimes(CalcValue* left, CalcValue* right) {
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R): {
      BcdReal a = ReadReal(left), b = ReadReal(right), out{};
      int status = BcdMulRound(&a, &b, &out);
      return RealResult(status, &out, HasDmsTag(left) || (ValueTypeOf(left) == I && HasDmsTag(right)));
    }
    case Key(I, I): {
      uint64_t product = Bits(left) * Bits(right);
      return IntegerLike(static_cast<uint32_t>(product), static_cast<uint32_t>(product >> 32), left);
    }
    case Key(M, R):
    case Key(M, I):
      return MatrixTimesReal(left, ReadReal(right));
    case Key(R, M):
    case Key(I, M):
      return MatrixTimesReal(right, ReadReal(left));
    case Key(M, M): {
      CalcValue* out = nullptr;
      int status = MatrixMultiply(left, right, &out, 0);
      return MatrixOutcome(status, out);
    }
    case Key(M, C):
      return MatrixTimesComplex(left, ReadComplex(right));
    case Key(C, M):
      return MatrixTimesComplex(right, ReadComplex(left));
    case Key(C, C): {
      BcdComplex a = ReadComplex(left), b = ReadComplex(right), z{};
      return ComplexResult(ComplexMul(&a, &b, &z), z, left);
    }
    case Key(C, R):
    case Key(C, I): {
      BcdComplex a = ReadComplex(left), z{};
      BcdReal r = ReadReal(right);
      return ComplexResult(ComplexMulReal(&a, &r, &z), z, left);
    }
    case Key(R, C):
    case Key(I, C): {
      BcdComplex b = ReadComplex(right), z{};
      BcdReal r = ReadReal(left);
      // The form is still taken from the left operand. That is a real or an integer here, so the
      // product gets the plain form.
      return ComplexResult(ComplexMulReal(&b, &r, &z), z, left);
    }
    case Key(U, U):
      return UnitTimesUnit(left, right, false);
    default:
      // The units operand always goes first. The third argument asks for division, and the fourth
      // tells whether the units stood on the left.
      if (ValueTypeOf(left) == U) return UnitTimesNumber(left, right, false, true);
      if (ValueTypeOf(right) == U) return UnitTimesNumber(right, left, false, false);
      return BadType();
  }
}

CalcValue* OperatorDivide(CalcValue* left, CalcValue* right) {
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R): {
      BcdReal a = ReadReal(left), b = ReadReal(right), out{};
      int status = BcdDivRound(&a, &b, &out);
      // Unlike the sum, difference and product, a quotient does not keep a DMS tag.
      return RealResult(status, &out, false);
    }
    case Key(I, I):
      // Two integers stay integers, so 7 / 2 is 3 here, while a real on either side gives 3.5.
      return IntegerQuotient(left, right);
    case Key(M, R):
    case Key(M, I): {
      BcdReal x = ReadReal(right);
      CalcValue* out = nullptr;
      int status = MatrixDivScalar(left, &x, &out);
      return MatrixOutcome(status, out);
    }
    case Key(R, M):
    case Key(I, M): {
      CalcValue* inverse = nullptr;
      int status = MatrixInverse(right, &inverse, 0);
      // A status of 2 or more becomes the error and any partial inverse is dropped. A status of 0
      // without a matrix is reported as lack of memory.
      if (status >= 2 || !inverse) return MatrixOutcome(status ? status : ERROR_INSUFFICIENT_MEMORY, inverse);
      CalcValue* result = MatrixTimesReal(inverse, ReadReal(left));
      // The inverse is an intermediate owned here; it can go once the scaled matrix, a separate
      // result, exists.
      ValueDestroyIfUnused(inverse);
      return result;
    }
    case Key(M, M): {
      // A/B is B⁻¹·A.
      CalcValue* out = nullptr;
      int status = MatrixDivide(left, right, &out, 0);
      return MatrixOutcome(status, out);
    }
    case Key(M, C): {
      BcdComplex z = ReadComplex(right);
      CalcValue* out = nullptr;
      int status = MatrixDivideComplex(left, &z, &out);
      return MatrixOutcome(status, out);
    }
    case Key(C, M): {
      CalcValue* inverse = nullptr;
      int status = MatrixInverse(right, &inverse, 0);
      if (status >= 2 || !inverse) return MatrixOutcome(status ? status : ERROR_INSUFFICIENT_MEMORY, inverse);
      CalcValue* result = MatrixTimesComplex(inverse, ReadComplex(left));
      ValueDestroyIfUnused(inverse);
      return result;
    }
    case Key(C, R):
    case Key(C, I): {
      BcdComplex a = ReadComplex(left), z{};
      BcdReal r = ReadReal(right);
      return ComplexResult(ComplexDivReal(&a, &r, &z), z, left);
    }
    case Key(R, C):
    case Key(I, C):
    case Key(C, C): {
      BcdComplex a = ReadComplex(left), b = ReadComplex(right), z{};
      // Real and integer operands are widened to complex numbers, so one division covers all three
      // pairs.
      return ComplexResult(ComplexDiv(&a, &b, &z), z, left);
    }
    case Key(U, U):
      return UnitTimesUnit(left, right, true);
    default:
      if (ValueTypeOf(left) == U) return UnitTimesNumber(left, right, true, true);
      if (ValueTypeOf(right) == U) {
        // A divisor with units is multiplied in as its inverse.
        CalcValue* inverse = UnitInverse(right);
        if (ValueIsError(inverse)) return inverse;
        // The inverse carries the units, so it goes first; the flags ask for a product and say
        // that the units stood on the right.
        CalcValue* result = UnitTimesNumber(inverse, left, false, false);
        // The inverse is dropped unless it came back as the result itself, in which case
        // destroying it would leave the caller with a dead value.
        if (result != inverse) ValueDestroyIfUnused(inverse);
        return result;
      }
      return BadType();
  }
}

CalcValue* OperatorPower(CalcValue* left, CalcValue* right) {
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R):
      return RealPower(left, right);
    case Key(I, I):
      return IntegerPower(left, right);
    case Key(M, R):
    case Key(M, I): {
      BcdReal n = ReadReal(right);
      CalcValue* out = nullptr;
      int status = MatrixPower(left, &n, &out, 0);
      return MatrixOutcome(status, out);
    }
    default:
      // Comes after the matrix cases; a matrix with a complex exponent is not a complex pair and
      // ends as a wrong type.
      if (IsComplexPair(PairKey(left, right))) return ComplexPower(left, right);
      // Units are accepted as the base alone; an exponent with units under a plain number is a
      // wrong type.
      if (ValueTypeOf(left) == U) return UnitPower(left, right);
      return BadType();
  }
}

// Selector 0 multiplies, 1 divides and any other value raises to a power. Element-wise work needs
// two matrices; with a scalar on either side the ordinary operator is used, so a matrix .^ 2 is a
// matrix power.
CalcValue* OperatorElementWise(CalcValue* left, CalcValue* right, int selector) {
  if (ValueTypeOf(left) == M && ValueTypeOf(right) == M) return ElementWise(left, right, selector);
  switch (selector) {
    case 0:
      return OperatorTimes(left, right);
    case 1:
      return OperatorDivide(left, right);
    default:
      return OperatorPower(left, right);
  }
}

CalcValue* OperatorSquare(CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case R:
    case I: {
      // An integer is squared as a real here, so the result does not wrap as the product of two
      // integers does in OperatorTimes.
      BcdReal x = ReadReal(v), out{};
      int status = BcdSquare(&x, &out);
      return RealResult(status, &out, HasDmsTag(v));
    }
    case M: {
      CalcValue* out = nullptr;
      // This is the matrix product of v with itself, not the square of each element.
      int status = MatrixMultiply(v, v, &out, 0);
      return MatrixOutcome(status, out);
    }
    case C: {
      BcdComplex z = ReadComplex(v), out{};
      return ComplexResult(ComplexMul(&z, &z, &out), out, v);
    }
    case U:
      return UnitSquare(v);
    default:
      return BadType();
  }
}

CalcValue* OperatorInverse(CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case R:
    case I: {
      // An integer is inverted as a real: 4 gives 0.25, where the integer quotient 1 / 4 would be
      // 0.
      BcdReal x = ReadReal(v), out{};
      int status = RealInverse(&x, &out);
      return RealResult(status, &out, HasDmsTag(v));
    }
    case M: {
      CalcValue* out = nullptr;
      int status = MatrixInverse(v, &out, 0);
      return MatrixOutcome(status, out);
    }
    case C: {
      // Computed as (1 + 0i) / z, so a zero z gets its status from the division, and the result
      // keeps the display form of v.
      BcdComplex one{kBcdOne, kBcdZero}, z = ReadComplex(v), out{};
      return ComplexResult(ComplexDiv(&one, &z, &out), out, v);
    }
    case U:
      return UnitInverse(v);
    default:
      return BadType();
  }
}

CalcValue* OperatorFactorial(CalcValue* v) {
  if (!IsNumber(v)) return BadType();
  // An integer operand is read as a real, so the factorial is a real result and not a wrapped
  // integer.
  BcdReal x = ReadReal(v), out{};
  int status = BcdFactorial(&x, &out);
  return RealResult(status, &out, HasDmsTag(v));
}

CalcValue* OperatorNegate(CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case R: {
      BcdReal x = ReadReal(v);
      BcdNegate(&x);
      return RealResult(0, &x, HasDmsTag(v));
    }
    case I: {
      // Two's complement negation on the unsigned pattern: 5 becomes the pattern of -5, and 0
      // stays 0 because the carry wraps around.
      uint64_t n = ~Bits(v) + 1;
      return IntegerLike(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32), v);
    }
    case M: {
      CalcValue* out = nullptr;
      int status = MatrixNegate(v, &out);
      return MatrixOutcome(status, out);
    }
    case C: {
      BcdComplex z = ReadComplex(v);
      ComplexNegate(&z);
      return ComplexResult(0, z, v);
    }
    default:
      return BadType();
  }
}

// Negation as the interpreter calls it. Values without units are negated at once; a value with
// units takes two passes, with the phase in the frame telling them apart.
CalcValue* NegateHandler(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CalcValue* v = args[0];
  if (ValueTypeOf(v) != VALUE_UNITS) return OperatorNegate(v);
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  const UnitValue* units = AsUnits(v);
  if (FramePhase(frame) == 0) {
    // The number inside is negated by the interpreter, then the units go back around it.
    CalcValue* inner = MakeCallNode(entry, &units->value, 1);
    if (ValueIsError(inner)) return inner;
    // The phase is set once the call node exists and before the request, so that the next entry
    // takes the second pass instead of asking for the part again.
    SetFramePhase(frame, 1);
    return RequestPart(args, count, inner);
  }
  // The requested part's result is found just past the arguments' own slots, at index count + 1.
  // Text and factors are reused from the original, since negation changes the number alone.
  CalcValue* negated = args[count + 1];
  return NewUnitValue(units->text, v->count, UnitFactors(v), units->factorBytes, negated);
}

// Percent functions on two operands readable as reals. With x = 20 and y = 50, selector 0 gives
// 10, selector 1 gives 250 and any other selector gives 150.
CalcValue* OperatorPercent(CalcValue* x, CalcValue* y, int selector) {
  BcdReal a{}, b{};
  if (!ObjectToBcd(x, &a) || !ObjectToBcd(y, &b)) return BadType();
  a.refCount = b.refCount = 0;
  BcdReal out{};
  int status;
  switch (selector) {
    case 0:  // (x / 100) · y
      BcdDiv100(&a);
      status = BcdMulRound(&a, &b, &out);
      break;
    case 1:  // (y · 100) / x
      BcdTimes100(&b);
      status = BcdDivRound(&b, &a, &out);
      break;
    default: {  // ((y − x) · 100) / x
      BcdReal d{};
      status = BcdSub(&b, &a, &d);
      BcdTimes100(&d);
      int s = BcdDivRound(&d, &a, &out);
      // The difference and the quotient each have a status; the higher one is kept, so an error in
      // the subtraction is not lost when the division succeeds.
      if (s > status) status = s;
      break;
    }
  }
  return RealResult(status, &out, false);
}
