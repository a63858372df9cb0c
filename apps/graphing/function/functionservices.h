// What the Function app's commands and plot model compute with, over the plotter's function
// objects of X: a definition written out as a function of X, its value at an x, its derivative in
// X and the search near a guess. The three computations are reached through one replaceable
// table, so that a test can count or script them.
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
// f at X = x; the undefined real where it has no real value. X itself keeps its value.
BcdReal EvaluateFunctionAt(CalcValue* f, const BcdReal& x);
// df/dX (the plotter's derivative of a function), held by the caller; an error value when there
// is none.
CalcValue* DerivativeOfX(CalcValue* f);
// The search near guess on f (mode 1: on its derivative): the result kind (0 root, 1 extremum, 2
// extremum of the derivative, 3 pole, 4 and 5 constant, 6 failure) and the x the finder reached.
int32_t SearchNear(CalcValue* f, int32_t mode, const BcdReal& guess, BcdReal* x);

struct FunctionServices {
  CalcValue* (*derivative)(CalcValue* f) = nullptr;
  BcdReal (*evaluate)(CalcValue* f, const BcdReal& x) = nullptr;
  int32_t (*search)(CalcValue* f, int32_t mode, const BcdReal& guess, BcdReal* x) = nullptr;
};
const FunctionServices& DefaultFunctionServices();
// null: the defaults again.
void SetFunctionServices(const FunctionServices* services);

}  // namespace functionapp
