// The one-dimensional march of the relation tables: a range walked in intervals whose step
// halves where the relation is undecided and doubles again where it is decided, so that the
// boundary points come out in increasing order, one per call.
#pragma once

#include <climits>
#include <cstdint>

namespace implicitapp {

// The relation's answer over [lower, upper] of the marched variable: 0 it holds nowhere, 1
// undecided, 2 it holds throughout; anything else ends the march.
using MarchEvaluator = int32_t (*)(void* context, double lower, double upper);

constexpr int32_t MARCH_FOUND = 1;
constexpr int32_t MARCH_FINISHED = 0;
constexpr int32_t MARCH_GOING = INT32_MIN;  // the interval narrowed or passed

struct IntervalMarch {
  double start = 0, end = 0, hi = 0;
  double step = 0, restartStep = 0, smallestStep = 0;
  int32_t counter = 0;
  bool finished = true;

  // Over [lo, hi]; a range that is empty, inverted or not a number is finished at once.
  void Begin(double lo, double hi);
  // One evaluation: MARCH_FOUND with the point, MARCH_FINISHED when the range is walked, MARCH_GOING
  // when the interval was only narrowed or passed, or the evaluator's other answer (the march ends).
  int32_t Step(MarchEvaluator evaluate, void* context, double* point);
  // Steps until a point is found or the march ends.
  int32_t Next(MarchEvaluator evaluate, void* context, double* point);

 private:
  void Advance();
};

}  // namespace implicitapp
