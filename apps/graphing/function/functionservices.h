// What the Function app's commands and plot model compute with: a definition as a function of X,
// its value at an x, its derivative in X and the root finder run on it. The finder is reached
// through one replaceable entry, so that the answers of the finder can be scripted.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct CalcValue;

namespace functionapp {

// The variable X as a call node (a constant value).
const CalcValue* VariableX();

// expr with the app functions it calls written out, held by the caller (release with
// ValueRelease); an error value when it cannot be made.
CalcValue* FunctionOfX(CalcValue* expr);
// f at X = x, rounded to 12 digits; the undefined real when it has no real value there. X itself
// keeps its value.
BcdReal EvaluateFunctionAt(CalcValue* f, const BcdReal& x);
// df/dX as a tree in X, held by the caller; an error value when there is none.
CalcValue* DerivativeOfX(CalcValue* f);

// The root search on f (a function of X) from one guess: the finder's outcome (0 a zero, 41
// extremum, 42 constant, 43 pole, any other number a failure) and the x it reached.
int32_t FindFunctionRoot(CalcValue* f, const BcdReal& guess, BcdReal* x);

// The three computations above, replaceable together (a test counts or scripts them).
struct FunctionServices {
  CalcValue* (*derivative)(CalcValue* f) = nullptr;
  BcdReal (*evaluate)(CalcValue* f, const BcdReal& x) = nullptr;
  int32_t (*findRoot)(CalcValue* f, const BcdReal& guess, BcdReal* x) = nullptr;
};
const FunctionServices& DefaultFunctionServices();
// null: the defaults again.
void SetFunctionServices(const FunctionServices* services);

}  // namespace functionapp
