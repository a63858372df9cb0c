/*
 * Wraps an expression in X so that it can be evaluated, differentiated and searched, and widens
 * plot bounds. A function filled by MakeXFunction or PlotFunctionDerivative holds a reference to
 * its expression until ReleasePlotFunction; the variable is borrowed and not released.
 */
#include "apps/framework/plot/plotfunction.h"

#include "apps/framework/equationtemplate.h"
#include "language/derivative/derive.h"
#include "numbers/errorobject.h"
#include "numbers/roundedops.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"

namespace Grapher {

// Overwrites out without releasing what it held, so a function in use has to go through
// ReleasePlotFunction first.
bool MakeXFunction(PlotFunction* out, CalcValue* expression) {
  *out = PlotFunction{};
  if (!expression || ValueIsError(expression)) return false;
  out->variable = AppIndependentVariable(nullptr);
  out->expression = expression;
  ValueAddRef(expression);
  return true;
}

void ReleasePlotFunction(PlotFunction* function) {
  if (function->expression) ValueRelease(function->expression);
  if (function->second) ValueRelease(function->second);
  *function = PlotFunction{};
}

void PlotFunctionEvaluate(BcdReal* out, const PlotFunction* function, const BcdReal& x) {
  *out = kBcdUndefined;
  if (!function->expression || !function->variable) return;
  BcdReal start = x;
  // The header fields are cleared on a copy, leaving the caller's number as it was.
  start.refCount = 0;
  start.typeByte = 0;
  CalcValue* xValue = BcdToObject(&start, 0, 1);
  if (!xValue || ValueIsError(xValue)) return;
  ValueAddRef(xValue);
  CalcValue* prepared = ValueSubstitute(function->expression, function->variable, xValue, false);
  if (prepared && !ValueIsError(prepared)) {
    // Both the X value and the substituted expression stay held until the solver context that uses
    // them has been released.
    ValueAddRef(prepared);
    SolverContext context;
    InitSolverContext(&context, xValue, prepared);
    EvaluateAtX(&x, &context, out);
    ReleaseSolverContext(&context);
    ValueRelease(prepared);
  }
  ValueRelease(xValue);
}

bool PlotFunctionDerivative(PlotFunction* out, const PlotFunction* function) {
  *out = PlotFunction{};
  if (!function->expression || !function->variable) return false;
  CalcValue* derivative = Derive(function->expression, function->variable, 1);
  if (!derivative) return false;
  // Taken before the error test, so that an error value is given back by the release below.
  ValueAddRef(derivative);
  if (ValueIsError(derivative)) {
    ValueRelease(derivative);
    return false;
  }
  out->variable = function->variable;
  out->expression = derivative;
  return true;
}

void PlotFunctionSolve(SearchResult* out, const PlotFunction* function, int32_t mode, const BcdReal& guess) {
  SolveExpressionNear(out, function->expression, mode, function->variable, guess);
}

void WidenBounds(PlotRangePair* box, const BcdReal& p, const BcdReal& q) {
  for (PlotRange* r : {&box->x, &box->y}) {
    // Both ends use this one width. For 0 to 10 with p = 5 and q = 2 it is 10, giving −2 and 15.
    const BcdReal width = rounded::Sub(r->max, r->min);
    r->min = rounded::Sub(r->min, rounded::Div(width, p));
    r->max = rounded::Add(r->max, rounded::Div(width, q));
  }
}

}  // namespace Grapher
