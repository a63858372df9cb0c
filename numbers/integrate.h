// The definite integral of any real function given as a callback: a substitution that never
// evaluates the end points, trapezoid levels with doubling node counts and Richardson
// extrapolation on the 15-digit estimates.
#pragma once

#include "numbers/dcboperationsc.h"

// Writes f(x); a value that is not finite (undefined or infinite) means f fails at x.
using IntegrandFn = void (*)(const BcdReal* x, void* context, BcdReal* out);

// ∫ f from a to b into result (rounded to 12 digits); errorEstimate (may be null) gets
// |b − a|·∫|f|·tolerance, negative when 15 levels did not converge. The tolerance is kept in
// [1E-12, 1]. Status 0 or 1, 31 when f is not finite at a node (result undefined). a = b gives 0
// without evaluating f. At most 65,535 evaluations.
int NumericIntegrate(IntegrandFn f, void* context, const BcdReal* tolerance, const BcdReal* a, const BcdReal* b,
                     BcdReal* result, BcdReal* errorEstimate);
