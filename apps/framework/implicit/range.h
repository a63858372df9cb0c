// Plain closed intervals of doubles without flags: the pixel coordinate tables and the self-test
// compute with them. Every operation saves the rounding mode and gives it back as it found it;
// sums, differences and quotients round only toward −∞, an upper end being the negation of the
// downward result on negated operands.
#pragma once

#include <cstdint>

struct Range {
  double lo;
  double hi;
};

Range MakeRange(double lo, double hi);
Range RangePoint(double x);
// The integer enclosed in doubles (one double when it has one, else its two neighbours).
Range RangeFromInteger(int64_t n);
Range RangeAdd(Range a, Range b);
Range RangeSubtract(Range a, Range b);
// The sign-case table of interval multiplication.
Range RangeMultiply(Range a, Range b);
// The callers divide by a single point; a divisor that contains 0 gives the whole line.
Range RangeDivide(Range a, Range d);
// Midpoint to nearest; radius the larger distance to an end, rounded up, divided by scale
// (rounded up).
void RangeMidpointRadius(Range a, double scale, double* midpoint, double* radius);
