// The plot function objects the apps hand the plotter: an expression in X with its variable, its
// value at a point, its derivative and the search near a guess.
#pragma once

#include <cstdint>

#include "apps/framework/plot/solvercontext.h"
#include "numbers/dcboperationsc.h"
#include "numbers/plotranges.h"

struct CalcValue;

namespace Grapher {

struct PlotFunction {
  const CalcValue* variable = nullptr;  // the call node naming X (a constant)
  CalcValue* expression = nullptr;      // held
  CalcValue* second = nullptr;          // an optional second part, held
};

// The function of X that expression is → false (nothing held) without an expression.
bool MakeXFunction(PlotFunction* out, CalcValue* expression);
void ReleasePlotFunction(PlotFunction* function);
// Its value at x; undefined where it has none.
void PlotFunctionEvaluate(BcdReal* out, const PlotFunction* function, const BcdReal& x);
// The function of its derivative (released by the caller) → false when there is none.
bool PlotFunctionDerivative(PlotFunction* out, const PlotFunction* function);
// SolveExpressionNear on the function's expression and variable.
void PlotFunctionSolve(SearchResult* out, const PlotFunction* function, int32_t mode, const BcdReal& guess);

// Both ranges of a bounds box widened: min − (max − min) / p and max + (max − min) / q, with the
// width of the range before the widening, each step rounded to 12 digits.
void WidenBounds(PlotRangePair* box, const BcdReal& p, const BcdReal& q);

}  // namespace Grapher
