/*
 * Averages two doubles, halving each first and checking the range.
 */
#include "numbers/midpoint.h"

double Midpoint(double a, double b) {
  const double m = 0.5 * a + 0.5 * b;
  const double low = a < b ? a : b, high = a < b ? b : a;
  // Two smallest subnormals halve to 0, below both, and fall through.
  if (m >= low && m <= high) return m;
  return 0.5 * (a + b);
}
