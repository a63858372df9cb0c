// The root and extremum search near a guess: the number engine's root finder run on an expression
// in one variable, the variable standing for each trial value, the break key stopping it, and the
// finder's outcome turned into the small result kind the plot tools and commands switch on.
#pragma once

#include <cstdint>

#include "language/interpreter/interpreter.h"
#include "numbers/dcboperationsc.h"

struct CalcValue;

namespace Grapher {

// Result kinds of a search.
constexpr int32_t SEARCH_ROOT = 0;
constexpr int32_t SEARCH_EXTREMUM = 1;
constexpr int32_t SEARCH_DERIVATIVE_EXTREMUM = 2;  // the extremum search met an extremum of the derivative
constexpr int32_t SEARCH_POLE = 3;                 // a sign change without a zero
constexpr int32_t SEARCH_LINEAR = 4;               // the extremum search met a constant derivative
constexpr int32_t SEARCH_CONSTANT = 5;             // the root search met a constant function
constexpr int32_t SEARCH_NONE = 6;

constexpr int32_t SEARCH_MODE_ROOT = 0;
constexpr int32_t SEARCH_MODE_EXTREMUM = 1;  // a root of the derivative

constexpr int32_t SOLVER_BREAK_KEY = 46;

// One search's context, on the caller's stack.
struct SolverContext {
  CalcValue* xValue = nullptr;      // the real the trials are written into (held)
  CalcValue* expression = nullptr;  // the expression with the variable taken by xValue (held)
  EvalHolder holder{};              // its initialised byte: whether there is a frame to release
  uint8_t reserved[2] = {};
  uint8_t breakDown = 0;  // the break key was down at the last look
};

struct SearchResult {
  int32_t kind = SEARCH_NONE;
  int32_t reserved = 0;
  BcdReal value{};
};
static_assert(sizeof(SearchResult) == 24);

// The kind for the root finder's status in mode (SEARCH_MODE_EXTREMUM or any other for a root).
int32_t SearchKind(int status, int32_t mode);

// References to both taken; the break key's state now recorded.
void InitSolverContext(SolverContext* context, CalcValue* xValue, CalcValue* expression);
// x written into the context's real, the expression evaluated → whether f is defined.
bool EvaluateAtX(const BcdReal* x, void* context, BcdReal* f);
// 1 exactly when the break key went from up to down since the last look.
int BreakKeyPressed(const BcdReal* lower, const BcdReal* upper, const BcdReal* fLower, const BcdReal* fUpper,
                    void* context, int32_t iteration);
void ReleaseSolverContext(SolverContext* context);

// The search of expression in variable (a call node naming it) from guess. Mode 1 searches a root
// of the derivative. Every failure, a break included, is kind 6; the value is what the finder left.
void SolveExpressionNear(SearchResult* out, CalcValue* expression, int32_t mode, const CalcValue* variable,
                         const BcdReal& guess);

// Called before each trial evaluation with the trial's number (tests drive the key mask by it).
using SolverTrialObserver = void (*)(int32_t trial);
void SetSolverTrialObserver(SolverTrialObserver observer);

}  // namespace Grapher
