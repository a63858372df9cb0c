// The midpoint of two doubles without overflow.
#pragma once

// 0.5·a + 0.5·b, or 0.5·(a + b) when that does not compare as lying between a and b.
double Midpoint(double a, double b);
