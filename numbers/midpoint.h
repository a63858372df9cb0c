// The midpoint of two doubles for the implicit plotter's cell splits.
#pragma once

// 0.5 a + 0.5 b, which cannot overflow; 0.5 (a + b) when that value does not lie between a and b.
double Midpoint(double a, double b);
