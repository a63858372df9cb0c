// The polar angle of a point for the polar plot's trace: its distance from the origin, its angle
// from the positive x axis, and half a turn in the angle unit.
#pragma once

#include "numbers/dcboperationsc.h"

enum class AngleUnit : int { Radians = 0, Degrees = 1 };

// √(x² + y²), every step rounded to 12 digits.
BcdReal Modulus(const BcdReal& x, const BcdReal& y);
// The angle of (x, y) in (−half turn, half turn]: ±quarter turn on the y axis, undefined at the
// origin, else atan(y / x) moved by a half turn into the left half-plane (up for y ≥ 0).
BcdReal Argument(const BcdReal& x, const BcdReal& y, AngleUnit unit);
// π (3.14159265358979) or 180.
BcdReal HalfTurn(AngleUnit unit);
