/*
 * Walks a range in intervals and reports the spots where an evaluator stays undecided down to the
 * smallest step. Begin sets the range, then Next repeats Step, which halves an undecided interval
 * in place or lets Advance move past a decided one. The fields keep the position between calls, so
 * the next call resumes behind the last point found.
 */
#include "apps/graphing/implicit/intervalmarch.h"

#include <algorithm>
#include <cmath>

namespace implicitapp {

namespace {
constexpr double kLargest = 1.7976931348623157e308;
}

void IntervalMarch::Begin(double lo, double top) {
  counter = 0;
  // The window's ranges are not validated: an inverted one would march away from its end.
  finished = !(top > lo);
  lo = std::max(lo, -kLargest);
  hi = std::min(top, kLargest);
  const double width = std::min(hi - lo, kLargest);
  step = width;
  restartStep = width * 0.0001;
  smallestStep = width * 1e-30;
  start = lo;
  end = std::min(lo + step, hi);
  if (finished) start = end = hi;
}

void IntervalMarch::Advance() {
  start = end;
  end = std::min(start + step, hi);
  ++counter;
  // Two passes in a row double the step; the loop repeats only while the step is too small to move
  // start.
  while ((counter > 1 || end == start) && end < hi) {
    step = std::min(2 * step, kLargest);
    end = std::min(start + step, hi);
    counter = 0;
  }
}

int32_t IntervalMarch::Step(MarchEvaluator evaluate, void* context, double* point) {
  if (finished || !(start < hi)) {
    finished = true;
    return MARCH_FINISHED;
  }
  const int32_t answer = evaluate(context, start, end);
  if (answer == 0 || answer == 2) {
    Advance();
    return MARCH_GOING;
  }
  if (answer != 1) {
    finished = true;
    return answer;
  }
  const double h = step / 2;
  if (h <= smallestStep || std::min(start + h, hi) == start) {
    *point = start + (end - start) / 2;
    // The march resumes one restart step past start: 0.002 for a range 20 wide, so a second
    // boundary within that gap is not reported.
    end = std::min(start + restartStep, hi);
    step = restartStep;
    counter = 0;
    Advance();
    return MARCH_FOUND;
  }
  step = h;
  end = std::min(start + h, hi);
  counter = 0;
  return MARCH_GOING;
}

int32_t IntervalMarch::Next(MarchEvaluator evaluate, void* context, double* point) {
  for (;;) {
    const int32_t r = Step(evaluate, context, point);
    if (r != MARCH_GOING) return r;
  }
}

}  // namespace implicitapp
