/*
 * Averages two doubles, adding before halving only when halving first rounds out of their range,
 * as for two smallest subnormals.
 */
#include "apps/framework/plot/midpoint.h"

#include <algorithm>

double Midpoint(double a, double b) {
  const double m = 0.5 * a + 0.5 * b;
  if (m >= std::min(a, b) && m <= std::max(a, b)) return m;
  return 0.5 * (a + b);
}
