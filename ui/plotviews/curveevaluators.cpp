/*
 * Turns a parameter t into curve points by evaluating stored definitions or a sequence term. The
 * function, parametric and polar evaluators go through DefinitionValue::At, which binds t to the
 * variable and then evaluates in its kept context. The binding writes a calculator variable, so it
 * has to come before each evaluation.
 */
#include "ui/plotviews/curveevaluators.h"

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/namedreal.h"
#include "numbers/trigcalc.h"
#include "numbers/values.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace Grapher {

DefinitionValue::DefinitionValue(CalcValue* value, const char16_t* name) : definition(value), variable(name) {
  // This reference keeps the definition alive for the evaluator's lifetime; the destructor gives
  // it back after the context is destroyed.
  if (definition) ValueAddRef(definition);
}

DefinitionValue::~DefinitionValue() {
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  if (definition) ValueRelease(definition);
}

uint64_t DefinitionValue::total = 0;

BcdReal DefinitionValue::At(const BcdReal& t) {
  BcdReal out{};
  // Undefined is set beforehand, so a null definition gives an undefined value.
  out.kind = BCD_KIND_UNDEFINED;
  ++evaluations;
  ++total;
  if (!definition) return out;
  if (variable) BindIndependentVariable(variable, t);
  EvaluateInNewContext(&out, &definition, &holder);
  return out;
}

void FunctionEvaluator::Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) {
  *x = t;
  *y = f.At(t);
}

void ParametricEvaluator::Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) {
  *x = xOfT.At(t);
  *y = yOfT.At(t);
}

void PolarEvaluator::Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) {
  const BcdReal radius = r.At(t);
  BcdReal c, s;
  RealCos(&t, &c, angleMode);
  RealSin(&t, &s, angleMode);
  BcdMulRound(&radius, &c, x);
  BcdMulRound(&radius, &s, y);
}

void StairstepsEvaluator::Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) {
  *x = t;
  y->kind = BCD_KIND_UNDEFINED;
  if (term) term(sequence, t, y);
}

void CobwebEvaluator::Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) {
  y->kind = BCD_KIND_UNDEFINED;
  // The point is (U(t), U(t)), on the diagonal; without a term both coordinates are undefined.
  if (term) term(sequence, t, y);
  *x = *y;
}

void BindIndependentVariable(const char16_t* name, const BcdReal& t) {
  if (!gCalcState || !name) return;
  // "A" gives 0, "Z" 25 and θ 26; a longer name or a lowercase letter stays at -1 and is stored by
  // name.
  int32_t letter = -1;
  if (name[0] != 0 && name[1] == 0) {
    if (name[0] >= u'A' && name[0] <= u'Z') letter = name[0] - u'A';
    if (name[0] == u'\u03B8') letter = 26;
  }
  if (letter < 0) {
    StoreNamedReal(name, t);
    return;
  }
  CalcValue* value = BcdToObject(&t, 0, 1);
  if (!value) return;
  // Held across the store and released after it, so the value outlives the call whatever the store
  // does with its own references.
  ValueAddRef(value);
  StoreLetterValue(gCalcState, letter, value);
  ValueRelease(value);
}

int32_t CurrentAngleMode() {
  int32_t angle = gCalcState ? gCalcState->persistent.homeAngle : ANGLE_RADIANS;
  if (gCalcState && gCalcState->currentApp) angle = CAppInstance::AngleSetting(gCalcState->currentApp);
  return angle;
}

}  // namespace Grapher
