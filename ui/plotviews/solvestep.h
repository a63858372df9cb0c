// The numeric search step of the solution captions: a root of the caption's definition near a
// guess, and the refinement that keeps the found point only when it moved.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/finder.h"

struct CalcValue;

struct SolveStepContext {
  CalcValue* definition = nullptr;        // the caption's definition, in the variable
  const char16_t* variable = u"X";        // bound by name to every trial value
  RootProgressFn progress = nullptr;      // the break poll, or none
  BcdReal value{};                        // the last solution, undefined before the first
  BcdReal functionValue{};                // the definition's value there
};

// The root finder from the two guesses over the definition; *status its status (0 found).
void SolveNear(SolveStepContext* context, const BcdReal& guess, const BcdReal& secondGuess, BcdReal* value,
               int32_t* status);
// The definition at found in a fresh evaluation; the value and its function value replace the
// context's when either differs from them. true when they were replaced.
bool RefineSolution(SolveStepContext* context, const BcdReal& found);
