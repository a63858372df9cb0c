#include "ui/plotviews/curveevaluators.h"

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/namedreal.h"
#include "numbers/trigcalc.h"
#include "numbers/values.h"

namespace Grapher {

DefinitionValue::DefinitionValue(CalcValue* value, const char16_t* name) : definition(value), variable(name) {
  if (definition) ValueAddRef(definition);
}

DefinitionValue::~DefinitionValue() {
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  if (definition) ValueRelease(definition);
}

BcdReal DefinitionValue::At(const BcdReal& t) {
  BcdReal out{};
  out.kind = BCD_KIND_UNDEFINED;
  ++evaluations;
  if (!definition) return out;
  if (variable) StoreNamedReal(variable, t);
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
  if (term) term(sequence, t, y);
  *x = *y;
}

int32_t CurrentAngleMode() {
  int32_t angle = gCalcState ? gCalcState->persistent.homeAngle : ANGLE_RADIANS;
  if (gCalcState && gCalcState->currentApp) angle = CAppInstance::AngleSetting(gCalcState->currentApp);
  return angle;
}

}  // namespace Grapher
