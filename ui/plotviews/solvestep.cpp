/*
 * Runs one step of a numeric root search over a definition and keeps the point it finds only when
 * it differs from the last one. Both entry points evaluate through EvaluateAt, which rebinds the
 * context's variable before each evaluation.
 */
#include "ui/plotviews/solvestep.h"

#include "language/interpreter/interpreter.h"
#include "ui/plotviews/curveevaluators.h"

namespace {

void EvaluateAt(SolveStepContext* context, const BcdReal& x, BcdReal* f) {
  // A letter is the built-in letter variable the definitions name, not a user variable.
  Grapher::BindIndependentVariable(context->variable, x);
  EvalHolder holder{};
  EvaluateInNewContext(f, &context->definition, &holder);
  // A holder whose context was never initialised has nothing to destroy.
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
}

bool EvaluateForRoot(const BcdReal* x, void* data, BcdReal* f) {
  EvaluateAt(static_cast<SolveStepContext*>(data), *x, f);
  return !BcdIsUndefined(f);
}

bool SameReal(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

}  // namespace

void SolveNear(SolveStepContext* context, const BcdReal& guess, const BcdReal& secondGuess, BcdReal* value,
               int32_t* status) {
  BcdReal companion{};
  *status = SolveRoot(&guess, &secondGuess, EvaluateForRoot, context->progress, context, value, &companion);
}

bool RefineSolution(SolveStepContext* context, const BcdReal& found) {
  BcdReal f{};
  EvaluateAt(context, found, &f);
  // The comparison is exact, with no tolerance, so a change in the last digit alone still counts.
  if (SameReal(found, context->value) && SameReal(f, context->functionValue)) return false;
  context->value = found;
  context->functionValue = f;
  return true;
}
