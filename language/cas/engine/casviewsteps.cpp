// The CAS view's steps on type-14 values: evaluation into the Terminal, the approximation, the
// exact form, the two simplification steps and the calls the view stores as their inputs.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include "language/errors.h"
#include "numbers/errorobject.h"

using namespace casbridge;

namespace {

constexpr int VIEW_EVAL_LEVEL = 25;

// The library's function of the step's name.
const char* StepName(CasStep step) {
  switch (step) {
    case CasStep::Approximate: return "approx";
    case CasStep::Exact: return "exact";
    case CasStep::MinimumSimplify: return "ratnormal";
    case CasStep::FullSimplify: return "simplify";
  }
  return "simplify";
}

// The call of the step's function on g, unevaluated; false when the library has no such function.
bool StepCall(CasStep step, const giac::gen& g, giac::gen* out) {
  giac::gen f(StepName(step), Context());
  if (f.type != giac::_FUNC) return false;
  *out = giac::symbolic(*f._FUNCptr, g);
  return true;
}

// The expression of a type-14 value, or the value converted.
bool ExpressionOf(const CalcValue* value, giac::gen* out) {
  if (!value) return false;
  if (ValueTypeOf(value) == VALUE_CAS) {
    *out = CasValueGen(reinterpret_cast<const CasValue*>(value));
    return true;
  }
  return ObjectToGen(out, value);
}

uint8_t Wrapped(const giac::gen& g, CalcValue** out) {
  CalcValue* v = WrapCasValue(g);
  if (ValueIsError(v)) return ErrorCodeOf(v);
  *out = v;
  return 0;
}

}  // namespace

uint8_t CasEvaluateToTerminal(const CalcValue* expression, CalcValue** out) {
  *out = nullptr;
  giac::gen g, result;
  if (!OnCasThread() || !ExpressionOf(expression, &g)) return ERROR_INVALID_INPUT;
  if (uint8_t code = casbridge::CasEvalToTerminal(&result, g, VIEW_EVAL_LEVEL, Context())) return code;
  return Wrapped(result, out);
}

uint8_t CasApplyStep(const CalcValue* expression, CasStep step, CalcValue** out) {
  *out = nullptr;
  giac::gen g, result;
  if (!OnCasThread() || !ExpressionOf(expression, &g)) return ERROR_INVALID_INPUT;
  giac::gen call;
  try {
    if (!StepCall(step, g, &call)) return ERROR_INVALID_INPUT;
  } catch (...) {
    return ERROR_INVALID_INPUT;
  }
  if (uint8_t code = ProtectedEval(call, &result)) return code;
  return Wrapped(result, out);
}

CalcValue* CasStepCall(const CalcValue* expression, CasStep step) {
  giac::gen g;
  if (!OnCasThread() || !ExpressionOf(expression, &g)) return nullptr;
  CalcValue* out = nullptr;
  try {
    giac::gen call;
    if (!StepCall(step, g, &call) || Wrapped(call, &out)) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return out;
}

bool CasHoldsApproximate(const CalcValue* expression) {
  giac::gen g;
  if (!OnCasThread() || !ExpressionOf(expression, &g)) return false;
  try {
    return giac::has_num_coeff(g);
  } catch (...) {
    return false;
  }
}
