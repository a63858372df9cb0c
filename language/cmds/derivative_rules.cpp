/*
 * Builds the derivative of a call node as a new expression tree. A rule takes the call, the
 * variable x and a keep flag, asks Derive for the derivatives of its operands, and joins these
 * with the operands' own subtrees, which are shared and not rebuilt. Composite results generally
 * pass through DeriveFinish with the caller's keep. Errors travel as ordinary values in place of a
 * tree, so a rule that already holds one derivative disposes of it when the next one fails. The
 * circular rules also depend on the calculator's angle mode, and the one for ABS and SIGN on the
 * operand's current value.
 */
#include "language/cmds/derivative_rules.h"

#include "core/calcstate.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/derivative/derive.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "numbers/containers.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"
#include "numbers/valueconversions.h"

namespace {

const CommandEntry* Named(const char16_t* name) { return FindCommandEntry(name, CommandTable()); }

// Gives null past the last argument, so a rule can test for a missing operand without reading
// beyond args.
CalcValue* Arg(const CallNodeValue* call, uint32_t i) {
  return i < call->head.count ? call->args[i] : nullptr;
}
// Lets a rule put the call itself into its result, as e^u does. The const has to come off because
// tree nodes hold plain CalcValue pointers.
CalcValue* Self(const CallNodeValue* call) { return const_cast<CalcValue*>(&call->head); }

CalcValue* One() { return SharedSmallInteger(1); }
CalcValue* Two() { return SharedSmallInteger(2); }

// Functions without a position used here are looked up by name; the overload below takes a
// built-in's position. A one-argument node passes null as its second operand.
CalcValue* Call1(const char16_t* name, CalcValue* a) { return DeriveNode(Named(name), a, nullptr); }
CalcValue* Call1(uint32_t number, CalcValue* a) { return DeriveNode(BuiltinEntry(number), a, nullptr); }
CalcValue* Call2(uint32_t number, CalcValue* a, CalcValue* b) { return DeriveNode(BuiltinEntry(number), a, b); }
CalcValue* Neg(CalcValue* a) { return Call1(CMD_NEG, a); }
CalcValue* Square(CalcValue* a) { return Call1(CMD_SQUARE, a); }
CalcValue* Div(CalcValue* a, CalcValue* b) { return Call2(CMD_DIVIDE, a, b); }
CalcValue* Sub(CalcValue* a, CalcValue* b) { return Call2(CMD_MINUS, a, b); }
CalcValue* Times(CalcValue* a, CalcValue* b) { return Call2(CMD_TIMES, a, b); }
CalcValue* Plus(CalcValue* a, CalcValue* b) { return Call2(CMD_PLUS, a, b); }
CalcValue* Pow(CalcValue* a, CalcValue* b) { return Call2(CMD_POWER, a, b); }
CalcValue* Sqrt(CalcValue* a) { return Call1(CMD_SQRT, a); }

CalcValue* RealConstant(const BcdReal& x) { return BcdToObject(&x, 0, 1); }

// Computes ln 10 (about 2.302585) as a real, so the result carries a number and not a call to LN.
CalcValue* Ln10() {
  BcdReal x{};
  BcdLn(&kBcdTen, &x);
  return RealConstant(x);
}

// The angle mode in force (degree-minute-second counts as degrees).
int AngleMode() {
  // Without a calculator state the rules work in radians, where no factor is needed.
  int mode = gCalcState ? gCalcState->persistent.homeAngle : ANGLE_RADIANS;
  return mode == ANGLE_DMS ? ANGLE_DEGREES : mode;
}

// d/dx of a circular function of an angle in the mode's unit carries the unit's size in radians;
// the inverse functions carry its inverse. Null in radians.
CalcValue* AngleFactor(bool inverse) {
  int mode = AngleMode();
  if (mode != ANGLE_DEGREES && mode != ANGLE_GRADIANS) return nullptr;
  BcdReal turn{};
  // A half turn is 180 degrees or 200 gradians. In degrees the factor is π/180, about 0.0174533,
  // and 180/π, about 57.29578, for the inverse functions.
  BcdFromInt(&turn, mode == ANGLE_DEGREES ? 180 : 200);
  BcdReal k{};
  if (inverse)
    BcdDiv(&turn, &kBcdPi, &k);
  else
    BcdDiv(&kBcdPi, &turn, &k);
  return RealConstant(k);
}

// u′ with the angle factor applied.
CalcValue* AngleChain(CalcValue* du, bool inverse) {
  CalcValue* k = AngleFactor(inverse);
  // In radians du comes back untouched, so no multiplication by 1 enters the tree.
  return k ? SimplifiedTimes(du, k) : du;
}

// n = p − q with the zero sides dropped.
CalcValue* Difference(CalcValue* p, CalcValue* q) {
  // Takes over both sides: whichever does not end up in the result is disposed of here. Errors are
  // tested before zeros, so a failure is never folded away as a zero side, and callers may pass p
  // and q unchecked.
  if (ValueIsError(p)) {
    DeriveDispose(q);
    return p;
  }
  if (ValueIsError(q)) {
    DeriveDispose(p);
    return q;
  }
  if (IsZeroValue(p)) {
    DeriveDispose(p);
    return Neg(q);
  }
  if (IsZeroValue(q)) {
    DeriveDispose(q);
    return p;
  }
  return Sub(p, q);
}

// (u′·v − u·v′) / v². For SIN(x)/x in radians the parts are u′ = COS(x) and v′ = 1, which gives
// (COS(x)·x − SIN(x)) / x². The operands u and v stay the caller's; only du and dv belong to this
// function.
CalcValue* QuotientRule(CalcValue* u, CalcValue* v, const CalcValue* x, int keep) {
  CalcValue* du = Derive(u, x, keep);
  if (ValueIsError(du)) return du;
  CalcValue* dv = Derive(v, x, keep);
  if (ValueIsError(dv)) {
    DeriveDispose(du);
    return dv;
  }
  CalcValue* p = SimplifiedTimes(du, v);
  CalcValue* q = SimplifiedTimes(u, dv);
  return DeriveFinish(Div(Difference(p, q), Square(v)), keep);
}

// The general rule v·u^(v−1)·u′ + u^v·LN(u)·v′, which holds whether x is in the base, in the
// exponent or in both. For x^3, u′ = 1 and v′ = 0, so the left term is 3·x^2 and the right one has
// a zero factor. For 2^x the left term has the zero factor and 2^x·LN(2) remains.
CalcValue* PowerRule(CalcValue* u, CalcValue* v, const CalcValue* x, int keep) {
  CalcValue* du = Derive(u, x, keep);
  if (ValueIsError(du)) return du;
  CalcValue* dv = Derive(v, x, keep);
  if (ValueIsError(dv)) {
    DeriveDispose(du);
    return dv;
  }
  CalcValue* left = SimplifiedTimes(SimplifiedTimes(v, Pow(u, SimplifiedPlus(v, SharedSmallInteger(-1)))), du);
  CalcValue* right = SimplifiedTimes(SimplifiedTimes(Pow(u, v), Call1(u"LN", u)), dv);
  return DeriveFinish(SimplifiedPlus(left, right), keep);
}

// The rules of one argument: f(u, u′) built into a tree and finished.
template <typename F>
CalcValue* Chain(const CallNodeValue* call, const CalcValue* x, int keep, F build) {
  CalcValue* u = Arg(call, 0);
  if (!u) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* du = Derive(u, x, keep);
  // An error ends the rule here, so a build function never receives one as u′.
  if (ValueIsError(du)) return du;
  return DeriveFinish(build(u, du), keep);
}

// The sign of the argument's current value: −1 or 1; error 47 when it is not real, 24 at 0.
CalcValue* ArgumentSign(CalcValue* u, int* sign) {
  // The extra references keep the operand and its value alive through the evaluation and the
  // tests; both are given back at the single exit below.
  ValueAddRef(u);
  CalcValue* value = EvaluateObject(u);
  ValueAddRef(value);
  CalcValue* failure = nullptr;
  BcdReal r{};
  if (ValueIsError(value)) {
    // Only the code is carried over into a new error, since the evaluated value is released before
    // returning.
    failure = MakeError(ErrorCodeOf(value));
  } else if (ValueTypeOf(value) != VALUE_REAL && ValueTypeOf(value) != VALUE_INTEGER) {
    failure = MakeError(ERROR_BAD_ARGUMENT_TYPE);
  } else if (!ObjectToBcd(value, &r) || BcdIsZero(&r) || !BcdIsFinite(&r)) {
    // An infinite value is refused along with 0. The caller's sign is written only when null is
    // returned.
    failure = MakeError(ERROR_INVALID_INPUT);
  } else {
    *sign = r.kind < 0 ? -1 : 1;
  }
  ValueRelease(value);
  ValueRelease(u);
  return failure;
}

// Accepts a two-argument call to either equality operator. Entries are compared by address, which
// works because each operator is looked up in the same table.
bool IsEquation(const CalcValue* v) {
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 2) return false;
  const CommandEntry* e = AsCall(v)->entry;
  return e && (e == BuiltinEntry(CMD_EQUAL_EQUAL) || e == Named(u"="));
}

}  // namespace

CalcValue* DeriveConstant(const CallNodeValue*, const CalcValue*, int) { return SharedSmallInteger(0); }

CalcValue* DeriveVariable(const CallNodeValue* call, const CalcValue* x, int) {
  // Any variable other than x counts as a constant, so the derivative is partial.
  return SharedSmallInteger(SameVariable(Self(call), x) ? 1 : 0);
}

CalcValue* DeriveParen(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* u = Arg(call, 0);
  // The parentheses are dropped: the result is just the derivative of what they enclose.
  return u ? Derive(u, x, keep) : MakeError(ERROR_INVALID_INPUT);
}

CalcValue* DeriveNegate(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue*, CalcValue* du) { return Neg(du); });
}

CalcValue* DerivePlus(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* du = Derive(Arg(call, 0), x, keep);
  if (ValueIsError(du)) return du;
  CalcValue* dv = Derive(Arg(call, 1), x, keep);
  return DeriveFinish(SimplifiedPlus(du, dv), keep);
}

CalcValue* DeriveMinus(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* du = Derive(Arg(call, 0), x, keep);
  if (ValueIsError(du)) return du;
  CalcValue* dv = Derive(Arg(call, 1), x, keep);
  // Difference checks dv for an error itself and then disposes of du, so no test is needed here.
  return DeriveFinish(Difference(du, dv), keep);
}

CalcValue* DeriveTimes(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* u = Arg(call, 0);
  CalcValue* v = Arg(call, 1);
  CalcValue* du = Derive(u, x, keep);
  if (ValueIsError(du)) return du;
  CalcValue* dv = Derive(v, x, keep);
  if (ValueIsError(dv)) {
    // Only du is disposed of, because u and v still belong to the call.
    DeriveDispose(du);
    return dv;
  }
  return DeriveFinish(SimplifiedPlus(SimplifiedTimes(du, v), SimplifiedTimes(u, dv)), keep);
}

CalcValue* DeriveDivide(const CallNodeValue* call, const CalcValue* x, int keep) {
  return QuotientRule(Arg(call, 0), Arg(call, 1), x, keep);
}

CalcValue* DerivePower(const CallNodeValue* call, const CalcValue* x, int keep) {
  return PowerRule(Arg(call, 0), Arg(call, 1), x, keep);
}

CalcValue* DeriveNthroot(const CallNodeValue* call, const CalcValue* x, int keep) {
  // The first argument is the root's index and the second the radicand, so the root is derived as
  // a power whose exponent is built from the index.
  CalcValue* exponent = Call1(u"\uE004", Arg(call, 0));
  if (ValueIsError(exponent)) return exponent;
  // The exponent is a new node that no tree owns yet, so it is held while PowerRule uses it. The
  // result is held in turn before the exponent is released, since it may share that node, and the
  // extra count comes off just before returning.
  ValueAddRef(exponent);
  CalcValue* result = PowerRule(Arg(call, 1), exponent, x, keep);
  ValueAddRef(result);
  ValueRelease(exponent);
  ValueDecRef(result);
  return result;
}

CalcValue* DeriveInverse(const CallNodeValue* call, const CalcValue* x, int keep) {
  // −(u′/u²): for the inverse of 2x this is −(2/(2x)²).
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Neg(Div(du, Square(u))); });
}

CalcValue* DeriveSquare(const CallNodeValue* call, const CalcValue* x, int keep) {
  // u′·(2·u): for the square of 3x this is 3·(2·3x).
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return SimplifiedTimes(du, SimplifiedTimes(Two(), u)); });
}

CalcValue* DeriveSqrt(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Div(du, Times(Two(), Sqrt(u))); });
}

CalcValue* DeriveExp(const CallNodeValue* call, const CalcValue* x, int keep) {
  // The derivative contains the original exponential, so the call node itself is reused.
  return Chain(call, x, keep, [call](CalcValue*, CalcValue* du) { return SimplifiedTimes(du, Self(call)); });
}

CalcValue* DeriveAlog(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep,
               [call](CalcValue*, CalcValue* du) { return SimplifiedTimes(Ln10(), SimplifiedTimes(du, Self(call))); });
}

CalcValue* DeriveLn(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Div(du, u); });
}

CalcValue* DeriveLog(const CallNodeValue* call, const CalcValue* x, int keep) {
  // With one argument the base is 10, giving u′/(LN(10)·u).
  if (call->head.count == 1)
    return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Div(du, Times(Ln10(), u)); });
  // With two arguments the second is the base, and the call is derived as LN(u)/LN(base). This
  // also covers a base that contains x. For base 2 and u = x the result equals 1/(x·LN(2)).
  CalcValue* top = Call1(u"LN", Arg(call, 0));
  if (ValueIsError(top)) return top;
  CalcValue* bottom = Call1(u"LN", Arg(call, 1));
  if (ValueIsError(bottom)) {
    DeriveDispose(top);
    return bottom;
  }
  // Both logarithms are new nodes without an owner and are held across QuotientRule, which uses
  // each of them more than once. The result gets its own reference before they are released, as it
  // may contain them.
  ValueAddRef(top);
  ValueAddRef(bottom);
  CalcValue* result = QuotientRule(top, bottom, x, keep);
  ValueAddRef(result);
  ValueRelease(top);
  ValueRelease(bottom);
  ValueDecRef(result);
  return result;
}

CalcValue* DeriveSin(const CallNodeValue* call, const CalcValue* x, int keep) {
  // The angle factor goes on u′ and not on the cosine: in degrees SIN(x) gives (π/180)·COS(x).
  return Chain(call, x, keep,
               [](CalcValue* u, CalcValue* du) { return SimplifiedTimes(AngleChain(du, false), Call1(u"COS", u)); });
}

CalcValue* DeriveCos(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep,
               [](CalcValue* u, CalcValue* du) { return SimplifiedTimes(AngleChain(du, false), Neg(Call1(u"SIN", u))); });
}

CalcValue* DeriveTan(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) {
    return SimplifiedTimes(AngleChain(du, false), Square(Call1(u"SEC", u)));
  });
}

CalcValue* DeriveSec(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [call](CalcValue* u, CalcValue* du) {
    // u′·TAN(u)·SEC(u), where the last factor is the call itself.
    return SimplifiedTimes(SimplifiedTimes(AngleChain(du, false), Call1(u"TAN", u)), Self(call));
  });
}

CalcValue* DeriveCsc(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [call](CalcValue* u, CalcValue* du) {
    return Neg(SimplifiedTimes(SimplifiedTimes(AngleChain(du, false), Call1(u"COT", u)), Self(call)));
  });
}

CalcValue* DeriveCot(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) {
    return SimplifiedTimes(AngleChain(du, false), Neg(Square(Call1(u"CSC", u))));
  });
}

CalcValue* DeriveAsin(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) {
    // The inverse factor applies because the result is an angle: in degrees the slope of ASIN(x)
    // at 0 is 180/π, not 1.
    return Div(AngleChain(du, true), Sqrt(Sub(One(), Square(u))));
  });
}

CalcValue* DeriveAcos(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) {
    // The same quotient as for ASIN, negated, because the two functions add up to a constant
    // quarter turn.
    return Neg(Div(AngleChain(du, true), Sqrt(Sub(One(), Square(u)))));
  });
}

CalcValue* DeriveAtan(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep,
               [](CalcValue* u, CalcValue* du) { return Div(AngleChain(du, true), Plus(Square(u), One())); });
}

CalcValue* DeriveAcot(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep,
               [](CalcValue* u, CalcValue* du) { return Neg(Div(AngleChain(du, true), Plus(Square(u), One()))); });
}

namespace {
// u′ / (s·√((s − 1) / s)) with s = u².
CalcValue* ArcSecantCore(CalcValue* u, CalcValue* du) {
  // Using u² keeps the denominator positive for either sign of u: it equals |u|·√(u² − 1). For u =
  // 2 or −2, s is 4 and 4·√(3/4) is about 3.4641, the same as 2·√3.
  CalcValue* s = Square(u);
  if (ValueIsError(s)) {
    DeriveDispose(du);
    return s;
  }
  // s appears three times in the tree, so it is held until the whole quotient stands; otherwise a
  // step that fails midway could free it while it is still needed.
  ValueAddRef(s);
  CalcValue* result = Div(AngleChain(du, true), SimplifiedTimes(s, Sqrt(Div(Sub(s, One()), s))));
  ValueAddRef(result);
  ValueRelease(s);
  ValueDecRef(result);
  return result;
}
}  // namespace

CalcValue* DeriveAsec(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return ArcSecantCore(u, du); });
}

CalcValue* DeriveAcsc(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Neg(ArcSecantCore(u, du)); });
}

CalcValue* DeriveSinh(const CallNodeValue* call, const CalcValue* x, int keep) {
  // The hyperbolic rules take u′ without an angle factor, since their argument is not an angle and
  // the mode has no effect on them.
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return SimplifiedTimes(du, Call1(u"COSH", u)); });
}

CalcValue* DeriveCosh(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return SimplifiedTimes(du, Call1(u"SINH", u)); });
}

CalcValue* DeriveTanh(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) {
    return SimplifiedTimes(du, Square(Call1(u"\uE004", Call1(u"COSH", u))));
  });
}

CalcValue* DeriveAsinh(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Div(du, Sqrt(Plus(Square(u), One()))); });
}

CalcValue* DeriveAcosh(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Div(du, Sqrt(Sub(Square(u), One()))); });
}

CalcValue* DeriveAtanh(const CallNodeValue* call, const CalcValue* x, int keep) {
  return Chain(call, x, keep, [](CalcValue* u, CalcValue* du) { return Div(du, Sub(One(), Square(u))); });
}

// SIGN is constant away from 0; ABS carries the sign of its argument times the chain factor. The
// argument's current value decides the sign, so both refuse 0 (where neither has a derivative).
CalcValue* DeriveAbsSign(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* u = Arg(call, 0);
  if (!u) return MakeError(ERROR_INVALID_INPUT);
  int sign = 0;
  // The sign is settled before the two functions part, so SIGN fails on the same operands as ABS
  // although its derivative does not use the sign.
  if (CalcValue* failure = ArgumentSign(u, &sign)) return failure;
  if (call->entry && call->entry == Named(u"SIGN")) return SharedSmallInteger(0);
  CalcValue* du = Derive(u, x, keep);
  if (ValueIsError(du)) return du;
  // The sign enters the tree as a constant 1 or −1. With x now 1, ABS(x − 4) has the operand −3
  // and gives −1 times u′, so the result holds for the side of 0 on which the operand now lies.
  return DeriveFinish(SimplifiedTimes(SharedSmallInteger(sign), du), keep);
}

CalcValue* DeriveSum(const CallNodeValue* call, const CalcValue* x, int keep) {
  // The arguments are the summand, the index variable and the two bounds.
  if (call->head.count != 4) return MakeError(ERROR_INVALID_INPUT);
  // The index is bound inside the sum, so the sum as a whole does not vary with it.
  if (SameVariable(Arg(call, 1), x)) return SharedSmallInteger(0);
  // Deriving term by term is valid only while the number of terms is fixed, so bounds that contain
  // x are refused.
  if (ContainsVariable(Arg(call, 2), x) || ContainsVariable(Arg(call, 3), x)) return MakeError(ERROR_INVALID_INPUT);
  if (!ContainsVariable(Arg(call, 0), x)) return SharedSmallInteger(0);
  // The summand is derived with keep set to 1; the caller's keep applies only to the rebuilt sum.
  CalcValue* inner = Derive(Arg(call, 0), x, 1);
  if (ValueIsError(inner)) return inner;
  CalcValue* args[4] = {inner, Arg(call, 1), Arg(call, 2), Arg(call, 3)};
  CalcValue* sum = MakeCallNode(call->entry, args, 4);
  // If the new node could not be made, nothing owns the derived summand, so it is disposed of
  // here.
  if (ValueIsError(sum)) DeriveDispose(inner);
  return DeriveFinish(sum, keep);
}

CalcValue* DeriveWhere(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* condition = Arg(call, 1);
  // Only a single equation is accepted as the condition; a list or any other form gives an error.
  if (!IsEquation(condition)) return MakeError(ERROR_INVALID_INPUT);
  const CallNodeValue* eq = AsCall(condition);
  if (SameVariable(eq->args[1], x)) return Derive(Arg(call, 0), eq->args[0], keep);
  CalcValue* inner = Derive(Arg(call, 0), x, 1);
  if (ValueIsError(inner)) return inner;
  // The operand is derived first and the same condition is put back around the result, so the
  // substitution takes place after the derivation. The reverse order would derive an expression in
  // which the value had already replaced the variable.
  return DeriveFinish(Call2(CMD_WHERE, inner, condition), keep);
}

CalcValue* DerivePartial(const CallNodeValue* call, const CalcValue* x, int keep) {
  CalcValue* binding = Arg(call, 1);
  if (!binding) return MakeError(ERROR_INVALID_INPUT);
  bool equation = IsEquation(binding);
  // The second argument is either a plain variable or an equation that also names the point, such
  // as X=2; the variable is then its left side.
  const CalcValue* variable = equation ? AsCall(binding)->args[0] : binding;
  CalcValue* inner = Derive(Arg(call, 0), variable, 1);
  if (ValueIsError(inner)) return inner;
  // The point is attached only after the inner derivation, since replacing X by 2 beforehand would
  // leave nothing to derive.
  if (equation) inner = Call2(CMD_WHERE, inner, binding);
  if (ValueIsError(inner)) return inner;
  ValueAddRef(inner);
  // The second pass derives the inner derivative by x. For the derivative of X^3 by X, itself
  // derived by X, the inner tree stands for 3·X² and the result for 6·X. The inner tree is held
  // meanwhile, because the result may share parts of it.
  CalcValue* result = Derive(inner, x, keep);
  ValueAddRef(result);
  ValueRelease(inner);
  ValueDecRef(result);
  return result;
}
