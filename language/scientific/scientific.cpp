/*
 * Evaluates the scientific functions of calculator values: circular, hyperbolic, exponential and
 * logarithmic functions, roots, and the parts of complex numbers. Unary is the centre: it picks
 * the real or the complex engine from the type and range of its argument, and the reciprocal,
 * inverse-reciprocal and any-base logarithm functions are built on it. Engines report a status and
 * write to a local number; a status of 2 or more becomes an error value, and anything lower lets
 * the result through. The angle mode and the complex-results setting are read at the time of each
 * call, so the same argument can give another result after a settings change.
 */
#include "language/scientific/scientific.h"

#include "core/calcstate.h"
#include "core/exammode.h"
#include "language/operators/operators.h"
#include "language/operators/operatorsupport.h"
#include "language/units/unitconvert.h"
#include "numbers/complex.h"
#include "numbers/integerfunctions.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

using namespace operators;

namespace scientific {

namespace {

// Makes a local copy and clears its header fields, so that the reference count and type bits of
// the stored object do not travel into the arithmetic or a new object. Callers check the type
// first, since the outcome of the conversion is not looked at here.
BcdComplex ReadComplex(const CalcValue* v) {
  BcdComplex z{};
  ValueToBcdComplex(v, &z);
  z.re.refCount = 0;
  z.re.typeByte = 0;
  z.im.typeByte = 0;
  return z;
}

BcdComplex RealAsComplex(const BcdReal& x) {
  BcdComplex z{};
  z.re = x;
  z.re.refCount = 0;
  z.re.typeByte = 0;
  z.im = IntToBcdValue(0);
  z.im.typeByte = 0;
  return z;
}

// Status 0 or 1 passes, and from 2 up the status itself becomes the error code. Rounding is done
// on a copy, which leaves the caller's z untouched.
CalcValue* ComplexResult(int status, const BcdComplex& z) {
  if (status >= 2) return MakeError(static_cast<uint8_t>(status));
  BcdComplex r = z;
  BcdRound12(0, &r.re, 0);
  BcdRound12(0, &r.im, 0);
  CalcValue* v = NewComplex(&r, 0);
  return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY);
}

// Functions that take an angle, as opposed to those that return one; only these accept a value
// with a unit or let a degree-minute-second tag override the angle mode.
bool IsAngleInput(Fn fn) { return fn == Fn::Sin || fn == Fn::Cos || fn == Fn::Tan || fn == Fn::Cot; }

// The real domain of fn; reals outside it go to the complex function.
bool InRealDomain(Fn fn, const BcdReal& x, bool integer) {
  static const BcdReal one = IntToBcdValue(1);
  static const BcdReal minusOne = IntToBcdValue(-1);
  static const BcdReal zero = IntToBcdValue(0);
  switch (fn) {
    case Fn::Asin:
    case Fn::Acos:
    case Fn::Atanh:
      // The bounds are inclusive, so 1 and −1 stay with the real engine, while 2 or an infinity
      // leaves the real domain.
      return BcdIsFinite(&x) ? BcdMagnitudeLessEqual(&x, &one) : false;
    case Fn::Acosh:
      return BcdGreaterEqual(&x, &one);
    case Fn::Ln:
    case Fn::Log:
    case Fn::Sqrt:
      return BcdGreaterEqual(&x, &zero);
    case Fn::Lnp1:
      // The lower bound depends on the type: a real −0.5 stays real, but the integer −1 is tested
      // against 0 and leaves the real domain.
      return BcdGreaterEqual(&x, integer ? &zero : &minusOne);
    default:
      return true;
  }
}

int RealFunction(Fn fn, const BcdReal* x, BcdReal* out, int mode) {
  switch (fn) {
    case Fn::Sin: return RealSin(x, out, mode);
    case Fn::Cos: return RealCos(x, out, mode);
    case Fn::Tan: return RealTan(x, out, mode);
    case Fn::Cot: return RealCot(x, out, mode);
    case Fn::Asin: return RealAsin(x, out, mode);
    case Fn::Acos: return RealAcos(x, out, mode);
    case Fn::Atan: return RealAtan(x, out, mode);
    case Fn::Acot: return RealAcot(x, out, mode);
    // One routine yields both functions; null marks the output that is not wanted.
    case Fn::Sinh: return BcdSinhCoshRounded(x, out, nullptr);
    case Fn::Cosh: return BcdSinhCoshRounded(x, nullptr, out);
    case Fn::Tanh: return RealTanh(x, out);
    case Fn::Asinh: return RealAsinh(x, out);
    case Fn::Acosh: return RealAcosh(x, out);
    case Fn::Atanh: return RealAtanh(x, out);
    case Fn::Exp: return RealExp(x, out);
    case Fn::Alog: return RealAlog(x, out);
    case Fn::Expm1: return RealExpm1(x, nullptr, out);
    case Fn::Ln: return RealLn(x, out);
    case Fn::Log: return RealLog(x, out);
    case Fn::Lnp1: return RealLnp1(x, out);
    case Fn::Sqrt: return RealSqrt(x, out);
  }
  return ERROR_BAD_ARGUMENT_TYPE;
}

int ComplexFunction(Fn fn, const BcdComplex* z, BcdComplex* out, int mode) {
  switch (fn) {
    case Fn::Sin: return ComplexSin(z, out, mode);
    case Fn::Cos: return ComplexCos(z, out, mode);
    case Fn::Tan: return ComplexTanCot(z, out, mode, 1);
    case Fn::Cot: return ComplexTanCot(z, out, mode, 0);
    // The two outputs are arccosine first, arcsine second, with null for the one not wanted.
    case Fn::Asin: return ComplexAsinAcos(z, nullptr, out, mode);
    case Fn::Acos: return ComplexAsinAcos(z, out, nullptr, mode);
    case Fn::Atan: return ComplexAtan(z, out, mode);
    case Fn::Acot: return ComplexAcot(z, out, mode);
    case Fn::Sinh: return ComplexSinh(z, out, mode);
    case Fn::Cosh: return ComplexCosh(z, out, mode);
    case Fn::Tanh: return ComplexTanh(z, out, mode);
    // ComplexAsinh works in place, so the argument is copied to out first and z stays as it was.
    case Fn::Asinh: {
      *out = *z;
      return ComplexAsinh(out, mode);
    }
    case Fn::Acosh: return ComplexAcosh(z, out, mode);
    case Fn::Atanh: return ComplexAtanh(z, out, mode);
    case Fn::Exp: return ComplexExp(z, out, mode);
    case Fn::Alog: return ComplexAlog(z, out, mode);
    // Subtracting 1 touches only the real part. The higher of the two statuses is returned, so a
    // failure in either step is not hidden by the other.
    case Fn::Expm1: {
      int status = ComplexExp(z, out, mode);
      BcdReal minusOne = IntToBcdValue(-1);
      int s2 = BcdAdd(&out->re, &minusOne, &out->re, Subtract::No);
      return status > s2 ? status : s2;
    }
    case Fn::Ln: return ComplexLn(z, out, mode);
    case Fn::Log: return ComplexLog10(z, out, mode);
    case Fn::Lnp1: {
      BcdReal one = IntToBcdValue(1);
      BcdComplex w{};
      ComplexAddReal(z, &one, &w);
      return ComplexLn(&w, out, mode);
    }
    case Fn::Sqrt: return ComplexSqrt(z, out);
  }
  return ERROR_BAD_ARGUMENT_TYPE;
}

// Engine statuses the reciprocal functions turn around.
constexpr uint8_t STATUS_DIVIDE_BY_ZERO = 4;  // "X/0"
constexpr uint8_t STATUS_INFINITE_RESULT = 31;  // "∞ result"

}  // namespace

// Exam mode is asked first and overrides the user's setting; without a calculator state the answer
// is no. This governs only real arguments that need a complex result: arguments that are already
// complex are computed regardless.
bool ComplexResultsAllowed() {
  if (IsDisabledByExamMode(EXAM_FEATURE_COMPLEX_GROUP) != 0) return false;
  return gCalcState != nullptr && (gCalcState->persistent.homeComplex & 1) != 0;
}

// The argument is only read and stays with the caller. For example, the square root of −4 fails
// the real domain test, so it is computed from −4+0i when complex results are allowed and is an
// invalid input otherwise.
CalcValue* Unary(Fn fn, const CalcValue* arg) {
  uint8_t type = ValueTypeOf(arg);
  if (type == VALUE_UNITS && IsAngleInput(fn)) {
    // An angle with its unit is taken in radians, whatever the angle mode.
    BcdReal radians{}, out{};
    if (!UnitAngleToRadians(arg, &radians)) return MakeError(ERROR_INVALID_INPUT);
    radians.refCount = 0;
    radians.typeByte = 0;
    return RealResult(RealFunction(fn, &radians, &out, ANGLE_RADIANS), &out, false);
  }
  if (type == VALUE_COMPLEX) {
    BcdComplex z = ReadComplex(arg);
    BcdComplex out{};
    return ComplexResult(ComplexFunction(fn, &z, &out, AngleMode()), out);
  }
  if (type != VALUE_REAL && type != VALUE_INTEGER) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal x = ReadReal(arg);
  if (!InRealDomain(fn, x, type == VALUE_INTEGER)) {
    if (!ComplexResultsAllowed()) return MakeError(ERROR_INVALID_INPUT);
    BcdComplex z = RealAsComplex(x);
    BcdComplex out{};
    return ComplexResult(ComplexFunction(fn, &z, &out, AngleMode()), out);
  }
  int mode = AngleMode();
  // A tagged argument is in degrees by its notation, so the sine of 30°0′0″ is 0.5 even in radian
  // mode.
  if (IsAngleInput(fn) && HasDmsTag(arg)) mode = ANGLE_DEGREES;
  BcdReal out{};
  int status = RealFunction(fn, &x, &out, mode);
  // The square root keeps the degree-minute-second tag of its argument.
  return RealResult(status, &out, fn == Fn::Sqrt && HasDmsTag(arg));
}

// Computes 1/fn(arg). At a zero of fn, such as the cosine of 90 degrees, the inversion reports a
// division by zero, which is replaced by the infinite-result error; an error from fn itself is
// returned unchanged.
CalcValue* Reciprocal(Fn fn, CalcValue* arg) {
  CalcValue* inner = Unary(fn, arg);
  if (ValueIsError(inner)) return inner;
  CalcValue* result = OperatorInverse(inner);
  // The inversion may hand back its own operand, which must then survive as the result.
  if (result != inner) ValueDestroyIfUnused(inner);
  if (ValueIsError(result) && ErrorCodeOf(result) == STATUS_DIVIDE_BY_ZERO) {
    ValueDestroyIfUnused(result);
    return MakeError(STATUS_INFINITE_RESULT);
  }
  return result;
}

// Applies fn to 1/arg: with the arccosine, an argument of 2 becomes 0.5 and gives 60 degrees. An
// argument that cannot be inverted returns that error before fn runs.
CalcValue* ArcOfReciprocal(Fn fn, CalcValue* arg) {
  CalcValue* inverse = OperatorInverse(arg);
  if (ValueIsError(inverse)) return inverse;
  CalcValue* result = Unary(fn, inverse);
  if (inverse != arg) ValueDestroyIfUnused(inverse);
  return result;
}

// Divides the natural logarithms: for value 8 and base 2, 2.0794/0.6931 gives 3. Errors from
// either logarithm go into the division as operands.
CalcValue* LogBase(CalcValue* value, CalcValue* base) {
  CalcValue* a = Unary(Fn::Ln, value);
  CalcValue* b = Unary(Fn::Ln, base);
  CalcValue* result = OperatorDivide(a, b);
  if (a != result) ValueDestroyIfUnused(a);
  // Both operands may be one object, and the quotient may be one of them, so each is released at
  // most once and never when it is the result.
  if (b != result && b != a) ValueDestroyIfUnused(b);
  return result;
}

// Tries the real engine first when neither operand is complex. If that fails, the same operands go
// to the complex engine, or the real engine's status becomes the error when complex results are
// not allowed. The engines take the radicand x before the degree n.
CalcValue* NthRoot(const CalcValue* n, const CalcValue* x) {
  uint8_t tn = ValueTypeOf(n), tx = ValueTypeOf(x);
  auto numeric = [](uint8_t t) { return t == VALUE_REAL || t == VALUE_INTEGER || t == VALUE_COMPLEX; };
  if (!numeric(tn) || !numeric(tx)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (tn != VALUE_COMPLEX && tx != VALUE_COMPLEX) {
    BcdReal rn = ReadReal(n), rx = ReadReal(x), out{};
    int status = RealNthRoot(&rx, &rn, &out);
    if (status < 2) {
      out.refCount = 0;
      out.typeByte = 0;
      // Only the radicand passes its degree-minute-second tag on to the root; a tag on the degree
      // n has no effect.
      uint32_t flags = (tx == VALUE_REAL && HasDmsTag(x)) ? TO_OBJECT_DMS : 0;
      return BcdToObject(&out, flags, 0);
    }
    if (!ComplexResultsAllowed()) return MakeError(static_cast<uint8_t>(status));
  }
  BcdComplex zn = ReadComplex(n), zx = ReadComplex(x), out{};
  return ComplexResult(ComplexNthRoot(&zx, &zn, &out, AngleMode()), out);
}

// A real zero has no direction and is an invalid input; other reals give 0 when positive and half
// a turn when negative.
CalcValue* Arg(const CalcValue* v) {
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_COMPLEX) {
    BcdComplex z = ReadComplex(v);
    BcdReal out{};
    int status = ComplexArg(&z, &out, AngleMode());
    // Rounding is skipped after a failure, so the engine's error code reaches the result
    // unchanged.
    if (status < 2) status = BcdRound12(status, &out, 0);
    return RealResult(status, &out, false);
  }
  if (type != VALUE_REAL && type != VALUE_INTEGER) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal x = ReadReal(v);
  if (BcdIsZero(&x)) return MakeError(ERROR_INVALID_INPUT);
  BcdReal zero = IntToBcdValue(0);
  if (!BcdLess(&x, &zero)) return SharedSmallInteger(0);
  // Half a turn in the angle unit: gradians count 400 to the turn.
  BcdReal out{};
  switch (AngleMode()) {
    // Pi needs rounding like other results; the 200 and 180 of the other modes are whole.
    case ANGLE_RADIANS: out = kBcdPi; BcdRound12(0, &out, 0); break;
    case ANGLE_GRADIANS: out = IntToBcdValue(200); break;
    default: out = IntToBcdValue(180); break;
  }
  return RealResult(0, &out, false);
}

// A real is its own conjugate and comes back as the same object, so a caller must compare pointers
// before releasing the argument.
CalcValue* Conj(CalcValue* v) {
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_REAL || type == VALUE_INTEGER) return v;
  if (type != VALUE_COMPLEX) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdComplex z = ReadComplex(v);
  BcdNegate(&z.im);
  CalcValue* r = NewComplex(&z, 0);
  return r ? r : MakeError(ERROR_INSUFFICIENT_MEMORY);
}

CalcValue* Re(CalcValue* v) {
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_REAL || type == VALUE_INTEGER) return v;
  if (type != VALUE_COMPLEX) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdComplex z = ReadComplex(v);
  return RealResult(0, &z.re, false);
}

CalcValue* Im(const CalcValue* v) {
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_REAL || type == VALUE_INTEGER) return SharedSmallInteger(0);
  if (type != VALUE_COMPLEX) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdComplex z = ReadComplex(v);
  return RealResult(0, &z.im, false);
}

}  // namespace scientific
