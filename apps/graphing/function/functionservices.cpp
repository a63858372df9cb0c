/*
 * Carries out evaluation, differentiation and search for the Function app by wrapping an
 * expression in a temporary plotter function of X. The public calls go through Current(), which
 * picks the installed table or the default one at each call. Each default computation releases the
 * plotter function it made before returning, so only a derivative's expression leaves with a
 * reference for the caller.
 */
#include "apps/graphing/function/functionservices.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/plotfunction.h"
#include "language/derivative/deriveapp.h"
#include "language/errors.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace functionapp {

namespace {

// Only the pointer is kept, so a replacement table must outlive its use. Its three entries are
// called without a null test and must all be filled.
const FunctionServices* gServices = nullptr;

BcdReal PlotEvaluate(CalcValue* f, const BcdReal& x) {
  // The result starts undefined and is returned so when no function of X can be made from f.
  BcdReal y = kBcdUndefined;
  Grapher::PlotFunction function;
  if (!Grapher::MakeXFunction(&function, f)) return y;
  Grapher::PlotFunctionEvaluate(&y, &function, x);
  Grapher::ReleasePlotFunction(&function);
  return y;
}

CalcValue* PlotDerivative(CalcValue* f) {
  Grapher::PlotFunction function, derivative;
  if (!Grapher::MakeXFunction(&function, f)) return MakeError(ERROR_INVALID_INPUT);
  const bool made = Grapher::PlotFunctionDerivative(&derivative, &function);
  Grapher::ReleasePlotFunction(&function);
  if (!made) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* d = derivative.expression;  // its reference becomes the caller's
  // Clearing the field keeps the release below from dropping the reference that d now carries.
  derivative.expression = nullptr;
  Grapher::ReleasePlotFunction(&derivative);
  return d;
}

int32_t PlotSearch(CalcValue* f, int32_t mode, const BcdReal& guess, BcdReal* x) {
  Grapher::PlotFunction function;
  *x = guess;
  // On this exit x already holds the guess, so the caller gets a set value even with SEARCH_NONE.
  if (!Grapher::MakeXFunction(&function, f)) return Grapher::SEARCH_NONE;
  Grapher::SearchResult result;
  Grapher::PlotFunctionSolve(&result, &function, mode, guess);
  Grapher::ReleasePlotFunction(&function);
  *x = result.value;
  return result.kind;
}

const FunctionServices& Current() { return gServices ? *gServices : DefaultFunctionServices(); }

}  // namespace

const CalcValue* VariableX() { return AppIndependentVariable(nullptr); }

CalcValue* FunctionOfX(CalcValue* expr) {
  if (!expr) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* expanded = ExpandAppFunctions(expr, VariableX(), APP_FUNCTION_EXPANSION_DEPTH);
  // The caller gets its own reference, except on an error value. Callers therefore test for an
  // error first and release only a good result.
  if (!ValueIsError(expanded)) ValueAddRef(expanded);
  return expanded;
}

const FunctionServices& DefaultFunctionServices() {
  static const FunctionServices services{PlotDerivative, PlotEvaluate, PlotSearch};
  return services;
}

void SetFunctionServices(const FunctionServices* services) { gServices = services; }

BcdReal EvaluateFunctionAt(CalcValue* f, const BcdReal& x) { return Current().evaluate(f, x); }
CalcValue* DerivativeOfX(CalcValue* f) { return Current().derivative(f); }
int32_t SearchNear(CalcValue* f, int32_t mode, const BcdReal& guess, BcdReal* x) {
  return Current().search(f, mode, guess, x);
}

}  // namespace functionapp
