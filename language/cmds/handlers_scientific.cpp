/*
 * Evaluates the scientific commands on calculator values. Many handlers are thin adapters that
 * choose a function code and pass the argument to Unary, Reciprocal or ArcOfReciprocal. The others
 * branch on the value type, convert to decimal working numbers, often through ReadAsReal, compute
 * there and wrap the outcome as a new value. Failures travel as error values made by MakeError or
 * derived from a status code, so a result has to be tested before it is used as a number. Some
 * handlers return an argument, a list item or a shared constant itself, so a result is not
 * necessarily a fresh object.
 */
#include "language/cmds/handlers_scientific.h"

#include "language/cmds/commandtable.h"
#include "language/errors.h"
#include "language/operators/operatorsupport.h"
#include "numbers/complex.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/matrixvalues.h"
#include "numbers/integerfunctions.h"
#include "numbers/matrices.h"
#include "numbers/valueconversions.h"
#include "language/scientific/scientific.h"
#include "language/units/unitarith.h"

using namespace scientific;

namespace {

// Serves as the right-hand side of BcdLess when RunSign and RunAbs test for a negative number.
const BcdReal kZero = IntToBcdValue(0);

// A real, an integer, or a complex number whose imaginary part is zero, as a working real.
bool ReadAsReal(const CalcValue* v, BcdReal* x) {
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_COMPLEX) {
    BcdComplex z{};
    ValueToBcdComplex(v, &z);
    // The test is exact: 3+0i reads as 3, while the smallest nonzero imaginary part makes the read
    // fail. On failure *x is left unwritten, so callers return an error before touching it.
    if (!BcdIsZero(&z.im)) return false;
    *x = z.re;
  } else if (type == VALUE_REAL || type == VALUE_INTEGER) {
    ObjectToBcd(v, x);
  } else {
    return false;
  }
  // Clears the header fields so that a display tag left by the conversion can't follow the working
  // number into a result.
  x->refCount = 0;
  x->typeByte = 0;
  return true;
}

// Shared body of CEILING, FLOOR, FP and IP. The part functions return nothing, so there is no
// status to forward and RealResult gets a constant 0. The result is never tagged for degrees
// display, even if the argument was.
CalcValue* PartOf(const CalcValue* v, void (*part)(const BcdReal*, BcdReal*)) {
  BcdReal x{}, out{};
  if (!ReadAsReal(v, &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  part(&x, &out);
  return operators::RealResult(0, &out, false);
}

// RealCombPerm takes k before n, the reverse of the command's own order, so swapping the two
// pointers here would silently compute a different quantity. Its status goes straight into
// RealResult. Passing &out in the same call is fine, since only the address is evaluated there and
// the number is read after RealCombPerm has filled it.
CalcValue* CombPerm(const CalcValue* n, const CalcValue* k, int isPerm) {
  BcdReal rn{}, rk{}, out{};
  if (!ReadAsReal(n, &rn) || !ReadAsReal(k, &rk)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  return operators::RealResult(RealCombPerm(&rk, &rn, &out, isPerm), &out, false);
}

// The same value; only its display as degrees, minutes and seconds changes.
CalcValue* WithDmsTag(const CalcValue* v, bool tag) {
  // ReadAsReal drops the tag the argument came with, so the tag parameter alone decides the
  // display. Tagging an already tagged value therefore changes nothing.
  BcdReal x{};
  if (!ReadAsReal(v, &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  return operators::RealResult(0, &x, tag);
}

// ROUND (mode 0) and TRUNCATE (ROUND_TRUNCATE): n >= 0 decimal places, n < 0 significant digits.
CalcValue* RoundCommand(CalcValue** args, int32_t count, int mode) {
  // Used only when the command was given no digit count.
  int32_t n = DefaultRoundDigits();
  if (count >= 2) {
    uint8_t tn = ValueTypeOf(args[1]);
    // The type test comes first so that ObjectToInt sees only reals and integers. Unlike the value
    // being rounded, the digit count may not be complex, even with a zero imaginary part. Both -12
    // and 12 are accepted.
    if ((tn != VALUE_REAL && tn != VALUE_INTEGER) || !ObjectToInt(args[1], &n, false) || n < -12 || n > 12)
      return MakeError(ERROR_INVALID_INPUT);
  }
  // The sign of n picks the kind of rounding and its size the number of digits. With n = -3,
  // digits is 3 and ROUND_SIGNIFICANT is set, so 1234.5 rounds to 1230; with n = 1, digits is 1
  // and the flag stays clear. Zero counts as decimal places.
  int flags = mode | (n < 0 ? ROUND_SIGNIFICANT : 0);
  int digits = n < 0 ? -n : n;
  uint8_t type = ValueTypeOf(args[0]);
  if (type == VALUE_REAL || type == VALUE_INTEGER) {
    BcdReal x = operators::ReadReal(args[0]), out{};
    x.typeByte = 0;
    RoundToDigits(&x, digits, &out, flags);
    return operators::RealResult(0, &out, false);
  }
  // Each part is rounded on its own, so significant digits are counted separately: with n = -2,
  // 123.4+0.0567i becomes 120+0.057i.
  if (type == VALUE_COMPLEX) {
    BcdComplex z{}, out{};
    ValueToBcdComplex(args[0], &z);
    z.re.typeByte = z.im.typeByte = 0;
    RoundToDigits(&z.re, digits, &out.re, flags);
    RoundToDigits(&z.im, digits, &out.im, flags);
    CalcValue* v = NewComplex(&out, 0);
    return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  if (type == VALUE_MATRIX) {
    const MatrixValue* m = reinterpret_cast<const MatrixValue*>(args[0]);
    bool complex = MatrixIsComplex(args[0]);
    // The result goes into a new matrix of the same shape and kind, so the argument keeps its
    // unrounded elements.
    CalcValue* out = NewMatrixValue(m->shape, m->rows, m->columns, 0, complex);
    if (!out) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    // This n is the element count and hides the digit count, which by now is already split into
    // digits and flags.
    uint64_t n = MatrixElementCount(m->rows, m->columns);
    for (uint64_t i = 0; i < n; ++i) {
      // Elements are read as complex whatever the matrix holds, so one loop serves both kinds; for
      // a real matrix only the real part is written back.
      BcdComplex z{}, r{};
      Matrix::GetComplex(args[0], static_cast<uint32_t>(i), &z);
      z.re.typeByte = z.im.typeByte = 0;
      RoundToDigits(&z.re, digits, &r.re, flags);
      RoundToDigits(&z.im, digits, &r.im, flags);
      if (complex) Matrix::SetComplex(out, static_cast<uint32_t>(i), &r);
      else MatrixSetElementFromBcd(out, static_cast<uint32_t>(i), &r.re);
    }
    return FinishMatrixResult(out);
  }
  return MakeError(ERROR_BAD_ARGUMENT_TYPE);
}

}  // namespace

// A value with units needs its units rooted along with its number, which Unary isn't asked to do.
CalcValue* RunSqrt(const CommandEntry*, CalcValue** args, int32_t) {
  return HasUnits(args[0]) ? UnitSquareRoot(args[0]) : Unary(Fn::Sqrt, args[0]);
}
CalcValue* RunNthRoot(const CommandEntry*, CalcValue** args, int32_t) { return NthRoot(args[0], args[1]); }
// Same computation as RunNthRoot with the two operands exchanged, for the stack order of RPN
// entry.
CalcValue* RunRpnNthRoot(const CommandEntry*, CalcValue** args, int32_t) { return NthRoot(args[1], args[0]); }
// Two integers are divided exactly in 64-bit binary arithmetic; if either operand is a real, both
// are converted to decimal and go through RealMod. Complex numbers are refused, even with a zero
// imaginary part.
CalcValue* RunMod(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* a = args[0];
  CalcValue* b = args[1];
  uint8_t ta = ValueTypeOf(a), tb = ValueTypeOf(b);
  auto number = [](uint8_t t) { return t == VALUE_REAL || t == VALUE_INTEGER; };
  if (!number(ta) || !number(tb)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (ta == VALUE_INTEGER && tb == VALUE_INTEGER) {
    uint64_t x = AsInteger(a)->bits, y = AsInteger(b)->bits, r = x;
    // A zero divisor leaves the dividend.
    if (y != 0) {
      // A negative width marks a signed integer, and the dividend alone decides which division is
      // used. The signed remainder takes the dividend's sign, so -7 and 3 give -1.
      if (IntegerWidth(a) < 0) {
        int64_t sx = static_cast<int64_t>(x), sy = static_cast<int64_t>(y);
        // Dividing the smallest 64-bit integer by -1 overflows, which is undefined in C++ and can
        // trap. Since the remainder by -1 is 0 for every integer, the division is skipped.
        r = (sy == -1) ? 0 : static_cast<uint64_t>(sx % sy);
      } else {
        r = x % y;
      }
    }
    // The width, signedness and base of the dividend carry over to the result, just as its degrees
    // tag does in the real case below.
    CalcValue* v = NewInteger(static_cast<uint32_t>(r), static_cast<uint32_t>(r >> 32), IntegerWidth(a), IntegerBaseOf(a));
    return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  BcdReal x = operators::ReadReal(a), y = operators::ReadReal(b), out{};
  return operators::RealResult(RealMod(&x, &y, &out), &out, operators::HasDmsTag(a));
}
CalcValue* RunArg(const CommandEntry*, CalcValue** args, int32_t) { return Arg(args[0]); }
CalcValue* RunConj(const CommandEntry*, CalcValue** args, int32_t) { return Conj(args[0]); }
CalcValue* RunIm(const CommandEntry*, CalcValue** args, int32_t) { return Im(args[0]); }
CalcValue* RunRe(const CommandEntry*, CalcValue** args, int32_t) { return Re(args[0]); }
CalcValue* RunSin(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Sin, args[0]); }
CalcValue* RunAsin(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Asin, args[0]); }
CalcValue* RunCsc(const CommandEntry*, CalcValue** args, int32_t) { return Reciprocal(Fn::Sin, args[0]); }
// The arc cosecant of x is the arc sine of 1/x, hence the Asin code: for 2 it is the arc sine of
// 0.5. RunAsec uses Acos in the same way.
CalcValue* RunAcsc(const CommandEntry*, CalcValue** args, int32_t) { return ArcOfReciprocal(Fn::Asin, args[0]); }
CalcValue* RunCos(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Cos, args[0]); }
CalcValue* RunAcos(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Acos, args[0]); }
CalcValue* RunSec(const CommandEntry*, CalcValue** args, int32_t) { return Reciprocal(Fn::Cos, args[0]); }
CalcValue* RunAsec(const CommandEntry*, CalcValue** args, int32_t) { return ArcOfReciprocal(Fn::Acos, args[0]); }
CalcValue* RunTan(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Tan, args[0]); }
CalcValue* RunAtan(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Atan, args[0]); }
// Cotangent has its own function code instead of going through Reciprocal as secant and cosecant
// do. It is 0 where the tangent has its pole, a point the reciprocal of a tangent can't deliver.
CalcValue* RunCot(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Cot, args[0]); }
CalcValue* RunAcot(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Acot, args[0]); }
CalcValue* RunSinh(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Sinh, args[0]); }
CalcValue* RunAsinh(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Asinh, args[0]); }
CalcValue* RunCosh(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Cosh, args[0]); }
CalcValue* RunAcosh(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Acosh, args[0]); }
CalcValue* RunTanh(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Tanh, args[0]); }
CalcValue* RunAtanh(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Atanh, args[0]); }
CalcValue* RunAlog(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Alog, args[0]); }
CalcValue* RunLog(const CommandEntry*, CalcValue** args, int32_t count) {
  // The second argument switches to LogBase; with any other count only the first argument is
  // looked at.
  return count == 2 ? LogBase(args[0], args[1]) : Unary(Fn::Log, args[0]);
}
CalcValue* RunLn(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Ln, args[0]); }
CalcValue* RunExp(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Exp, args[0]); }
// Not interchangeable with RunExp followed by a subtraction: for x near 0, exp(x) is close to 1
// and subtracting 1 cancels the leading digits. Lnp1 avoids the matching loss when forming 1+x.
CalcValue* RunExpm1(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Expm1, args[0]); }
CalcValue* RunLnp1(const CommandEntry*, CalcValue** args, int32_t) { return Unary(Fn::Lnp1, args[0]); }
CalcValue* RunComb(const CommandEntry*, CalcValue** args, int32_t) { return CombPerm(args[0], args[1], 0); }
CalcValue* RunPerm(const CommandEntry*, CalcValue** args, int32_t) { return CombPerm(args[0], args[1], 1); }
CalcValue* RunCeiling(const CommandEntry*, CalcValue** args, int32_t) { return PartOf(args[0], BcdCeiling); }
CalcValue* RunFloor(const CommandEntry*, CalcValue** args, int32_t) { return PartOf(args[0], BcdFloor); }
CalcValue* RunFp(const CommandEntry*, CalcValue** args, int32_t) { return PartOf(args[0], BcdFracPart); }
CalcValue* RunHmsFrom(const CommandEntry*, CalcValue** args, int32_t) { return WithDmsTag(args[0], false); }
CalcValue* RunToHms(const CommandEntry*, CalcValue** args, int32_t) { return WithDmsTag(args[0], true); }
CalcValue* RunIp(const CommandEntry*, CalcValue** args, int32_t) { return PartOf(args[0], BcdIntPart); }
CalcValue* RunMant(const CommandEntry*, CalcValue** args, int32_t) {
  BcdReal x{};
  if (!ReadAsReal(args[0], &x)) return MakeError(ERROR_INVALID_INPUT);
  // Dropping the exponent leaves the mantissa: 1234 is 1.234 times 10^3 and gives 1.234, while
  // RunXpon gives the 3. Zero and non-finite numbers have no useful exponent and pass through
  // unchanged.
  if (BcdIsFinite(&x) && !BcdIsZero(&x)) x.exponent = 0;
  return operators::RealResult(0, &x, false);
}
// Serves both MAX and MIN. Parameter 1 in the entry selects the minimum; any other value, or a
// null entry, selects the maximum.
CalcValue* RunMaxMin(const CommandEntry* entry, CalcValue** args, int32_t count) {
  bool wantMin = entry && entry->parameter == 1;
  // The comparison is strict, so among equal candidates the first one met is kept.
  auto better = [wantMin](const BcdReal& x, const BcdReal& best) {
    return wantMin ? BcdLess(&x, &best) : BcdGreater(&x, &best);
  };
  if (count == 1 && ValueTypeOf(args[0]) == VALUE_LIST) {
    ListValue* list = AsList(args[0]);
    if (list->itemCount == 0) return MakeError(ERROR_INVALID_INPUT);
    // Null until the first item has been read, which makes that item win without being compared
    // with the zeroed best.
    CalcValue* chosen = nullptr;
    BcdReal best{};
    for (uint32_t i = 0; i < list->itemCount; ++i) {
      BcdReal x{};
      if (!ReadAsReal(list->items[i], &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
      if (!chosen || better(x, best)) {
        chosen = list->items[i];
        best = x;
      }
    }
    // Hands back the list's own item and not a number rebuilt from best, so an integer stays an
    // integer and a tagged real keeps its tag.
    return chosen;
  }
  if (count == 1 && ValueTypeOf(args[0]) == VALUE_MATRIX) {
    const MatrixValue* m = reinterpret_cast<const MatrixValue*>(args[0]);
    uint64_t n = MatrixElementCount(m->rows, m->columns);
    BcdReal best{};
    for (uint64_t i = 0; i < n; ++i) {
      BcdReal x{};
      Matrix::GetReal(args[0], static_cast<uint32_t>(i), &x);
      if (i == 0 || better(x, best)) best = x;
    }
    // Matrix elements are read out as plain numbers and not as value objects, so here the winner
    // has to be wrapped in a new real.
    return operators::RealResult(0, &best, false);
  }
  CalcValue* chosen = nullptr;
  BcdReal best{};
  for (int32_t i = 0; i < count; ++i) {
    BcdReal x{};
    // A list or matrix among several arguments fails here, because the container forms above apply
    // only to a single argument.
    if (!ReadAsReal(args[i], &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    if (!chosen || better(x, best)) {
      chosen = args[i];
      best = x;
    }
  }
  // chosen is still null only when there were no arguments.
  return chosen ? chosen : MakeError(ERROR_BAD_ARGUMENT_COUNT);
}
CalcValue* RunRound(const CommandEntry*, CalcValue** args, int32_t count) { return RoundCommand(args, count, 0); }
// Gives -1, 0 or 1 for a number on the real axis and z/|z| otherwise: 3+4i has modulus 5 and gives
// 0.6+0.8i.
CalcValue* RunSign(const CommandEntry*, CalcValue** args, int32_t) {
  uint8_t type = ValueTypeOf(args[0]);
  if (type != VALUE_REAL && type != VALUE_INTEGER && type != VALUE_COMPLEX) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdComplex z{};
  ValueToBcdComplex(args[0], &z);
  z.re.typeByte = z.im.typeByte = 0;
  // A complex number with zero imaginary part takes this path too and yields an integer.
  if (BcdIsZero(&z.im)) {
    if (BcdIsZero(&z.re)) return SharedSmallInteger(0);
    return SharedSmallInteger(BcdLess(&z.re, &kZero) ? -1 : 1);
  }
  BcdReal modulus{};
  BcdComplex out{};
  int status = ComplexAbs(&z, &modulus);
  // A status of 2 or more is an error code, and lower values let the work go on. The division is
  // skipped after a failed modulus, so the first error is the one reported.
  if (status < 2) status = ComplexDivReal(&z, &modulus, &out);
  if (status >= 2) return MakeError(static_cast<uint8_t>(status));
  BcdRound12(0, &out.re, 0);
  BcdRound12(0, &out.im, 0);
  // Moves bits 5 and 6 of the source's type byte to bits 1 and 2 of the flags for the new value; a
  // field of 2 is passed as 4.
  CalcValue* r = NewComplex(&out, type == VALUE_COMPLEX ? ((args[0]->typeByte >> 5) & 3u) << 1 : 0);
  return r ? r : MakeError(ERROR_INSUFFICIENT_MEMORY);
}
CalcValue* RunTruncate(const CommandEntry*, CalcValue** args, int32_t count) { return RoundCommand(args, count, ROUND_TRUNCATE); }
CalcValue* RunXpon(const CommandEntry*, CalcValue** args, int32_t) {
  BcdReal x{};
  if (!ReadAsReal(args[0], &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // Zero and non-finite numbers report 0, matching RunMant, which leaves them alone.
  return IntToObject(BcdIsFinite(&x) && !BcdIsZero(&x) ? x.exponent : 0, 0);
}
CalcValue* RunAbs(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* v = args[0];
  switch (ValueTypeOf(v)) {
    case VALUE_REAL: {
      BcdReal x = operators::ReadReal(v);
      // A number that isn't negative is returned as the same object, with its tag intact. The
      // units case below relies on this.
      if (!BcdLess(&x, &kZero)) return v;
      BcdNegate(&x);
      // The type byte is cleared for the conversion, so the degrees tag is read from the original
      // value and passed as a flag.
      x.typeByte = 0;
      return BcdToObject(&x, operators::HasDmsTag(v) ? TO_OBJECT_DMS : 0, 0);
    }
    case VALUE_INTEGER: {
      if (!IntegerIsNegative(v)) return v;
      // Two's complement negation on unsigned bits, which can't overflow in the C++ sense: for -5
      // the inverted bits are 4, and adding 1 gives 5.
      uint64_t n = ~AsInteger(v)->bits + 1;
      CalcValue* r = NewInteger(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32), IntegerWidth(v), IntegerBaseOf(v));
      return r ? r : MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
    case VALUE_COMPLEX: {
      BcdComplex z{};
      ValueToBcdComplex(v, &z);
      z.re.typeByte = z.im.typeByte = 0;
      BcdReal out{};
      int status = ComplexAbs(&z, &out);
      // Rounds only a successful modulus; an error status goes on to RealResult untouched.
      if (status < 2) status = BcdRound12(status, &out, 0);
      return operators::RealResult(status, &out, false);
    }
    case VALUE_MATRIX: {
      BcdReal out{};
      return operators::RealResult(MatrixNorm(v, &out), &out, false);
    }
    case VALUE_UNITS: {
      // The number's modulus in the same units.
      const UnitValue* u = AsUnits(v);
      CalcValue* inner = u->value;
      // The recursion can pass a null entry because RunAbs ignores it. The error test must come
      // before the result is put into a unit value.
      CalcValue* magnitude = RunAbs(nullptr, &inner, 1);
      if (ValueIsError(magnitude)) return magnitude;
      // Getting the same pointer back means the number needed no change, so the whole unit value
      // is reused without building another.
      if (magnitude == inner) return v;
      return NewUnitValue(u->text, v->count, UnitFactors(v), u->factorBytes, magnitude);
    }
    default:
      return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  }
}
CalcValue* RunConstant(const CommandEntry* entry, CalcValue**, int32_t) {
  const CalcValue* shared = CommandConstantValue(entry);
  // The shared object is returned without a copy and the cast only removes const, so callers must
  // not modify it.
  if (shared) return const_cast<CalcValue*>(shared);
  // An entry without a shared value yields the imaginary unit, real part 0 and imaginary part 1,
  // built anew on each call.
  BcdComplex i{IntToBcdValue(0), IntToBcdValue(1)};
  CalcValue* v = NewComplex(&i, 0);
  return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY);
}
