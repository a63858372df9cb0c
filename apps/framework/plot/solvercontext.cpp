/*
 * Finds a root or extremum of an expression near a guess. SolveExpressionNear puts one real object
 * in place of the variable, and SolveRoot then calls EvaluateAtX, which overwrites that object's
 * number, so the tree is built once for all trials. BreakKeyPressed is the finder's way out. The
 * context holds references to the object and the tree from InitSolverContext until
 * ReleaseSolverContext.
 */
#include "apps/framework/plot/solvercontext.h"

#include "core/keyboard/keystate.h"
#include "language/derivative/derive.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/finder.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"
#include "numbers/vars.h"

namespace Grapher {

namespace {

SolverTrialObserver gTrialObserver = nullptr;
// Reset by each search, so the observer counts trials from 0.
int32_t gTrials = 0;

}  // namespace

void SetSolverTrialObserver(SolverTrialObserver observer) { gTrialObserver = observer; }

int32_t SearchKind(int status, int32_t mode) {
  // An extremum search runs on the derivative, so the same status means something else: a root is
  // an extremum, and a constant derivative a straight line. A sign change without a zero still
  // counts as an extremum, as for |x| at 0.
  const bool extremum = mode == SEARCH_MODE_EXTREMUM;
  switch (status) {
    case SOLVE_ROOT_FOUND: return extremum ? SEARCH_EXTREMUM : SEARCH_ROOT;
    case SOLVE_ROOT_EXTREMUM: return extremum ? SEARCH_DERIVATIVE_EXTREMUM : SEARCH_EXTREMUM;
    case SOLVE_ROOT_CONSTANT: return extremum ? SEARCH_LINEAR : SEARCH_CONSTANT;
    case SOLVE_ROOT_POLE: return extremum ? SEARCH_EXTREMUM : SEARCH_POLE;
    default: return SEARCH_NONE;
  }
}

void InitSolverContext(SolverContext* context, CalcValue* xValue, CalcValue* expression) {
  *context = SolverContext{};
  context->xValue = xValue;
  context->expression = expression;
  if (xValue) ValueAddRef(xValue);
  if (expression) ValueAddRef(expression);
  // A key already held when the search starts must not count as a break.
  context->breakDown = IsKeyDown(SOLVER_BREAK_KEY) ? 1 : 0;
}

bool EvaluateAtX(const BcdReal* x, void* data, BcdReal* f) {
  auto* context = static_cast<SolverContext*>(data);
  if (gTrialObserver) gTrialObserver(gTrials++);
  *f = kBcdUndefined;
  if (!context->xValue || !context->expression) return false;
  // The object's header stays: the tree holds it and it is freed with the context.
  RealValueSetNumber(context->xValue, x);
  context->xValue->typeByte &= VALUE_TYPE_MASK | VALUE_HEAP_FLAG;
  EvaluateInNewContext(f, &context->expression, &context->holder);
  return !BcdIsUndefined(f);
}

int BreakKeyPressed(const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*, void* data, int32_t) {
  auto* context = static_cast<SolverContext*>(data);
  const uint8_t down = IsKeyDown(SOLVER_BREAK_KEY) ? 1 : 0;
  // Held at the start, released, then pressed gives 0, 0, 1.
  const bool pressed = down && !context->breakDown;
  context->breakDown = down;
  return pressed ? 1 : 0;
}

void ReleaseSolverContext(SolverContext* context) {
  if (context->holder.initialised) CEvalContext::Destroy(&context->holder.context);
  // Clearing the flag and the pointers makes a second release do nothing.
  context->holder.initialised = 0;
  if (context->expression) ValueRelease(context->expression);
  if (context->xValue) ValueRelease(context->xValue);
  context->expression = nullptr;
  context->xValue = nullptr;
}

void SolveExpressionNear(SearchResult* out, CalcValue* expression, int32_t mode, const CalcValue* variable,
                         const BcdReal& guess) {
  SearchResult result;
  result.value = kBcdUndefined;
  gTrials = 0;
  if (!expression || !variable) {
    *out = result;
    return;
  }
  // Source holds its own reference, so one release at the end serves both the expression and its
  // derivative.
  CalcValue* source = expression;
  ValueAddRef(source);
  if (mode == SEARCH_MODE_EXTREMUM) {
    CalcValue* derivative = Derive(expression, variable, 1);
    if (derivative) ValueAddRef(derivative);
    ValueRelease(source);
    // A null derivative skips the search and leaves the kind at SEARCH_NONE.
    source = derivative;
  }
  BcdReal start = guess;
  start.refCount = 0;
  start.typeByte = 0;
  CalcValue* xValue = BcdToObject(&start, 0, 1);
  CalcValue* prepared = nullptr;
  if (source && !ValueIsError(source) && xValue && !ValueIsError(xValue)) {
    // This reference is separate from the context's own, so xValue outlives ReleaseSolverContext.
    ValueAddRef(xValue);
    prepared = ValueSubstitute(source, variable, xValue, false);
    if (prepared && ValueIsError(prepared)) prepared = nullptr;
    if (prepared) ValueAddRef(prepared);
    if (prepared) {
      SolverContext context;
      InitSolverContext(&context, xValue, prepared);
      BcdReal companion{};
      // Both starting bounds are the guess, so the finder has to widen the interval itself.
      const int status = SolveRoot(&guess, &guess, EvaluateAtX, BreakKeyPressed, &context, &result.value, &companion);
      result.kind = SearchKind(status, mode);
      ReleaseSolverContext(&context);
      ValueRelease(prepared);
    }
    ValueRelease(xValue);
  }
  if (source) ValueRelease(source);
  // The caller gets a plain number, without object header bits left by the finder.
  result.value.refCount = 0;
  result.value.typeByte = 0;
  *out = result;
}

}  // namespace Grapher
