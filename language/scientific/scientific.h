// The one- and two-argument numeric functions behind the scientific command handlers.
#pragma once

#include "numbers/values.h"

namespace scientific {

// The angle mode in force (0 radians, 1 degrees, 2 gradians, 3 D.MMSS).
int AngleMode();
// The places ROUND and TRUNCATE keep by default: 12 in Standard format, else the digits setting.
int DefaultRoundDigits();
// False when exam mode locks complex numbers; otherwise the Home complex setting.
bool ComplexResultsAllowed();

// Function numbers of Unary.
enum class Fn {
  Sin, Cos, Tan, Cot, Asin, Acos, Atan, Acot,
  Sinh, Cosh, Tanh, Asinh, Acosh, Atanh,
  Exp, Alog, Expm1, Ln, Log, Lnp1, Sqrt,
};

// fn of a real, integer or complex argument; a real outside the real domain gives the complex
// result or error 24 by ComplexResultsAllowed; any other type error 47.
CalcValue* Unary(Fn fn, const CalcValue* arg);
// 1 / SIN or 1 / COS (sec 0); the inverse's "X/0" becomes "∞ result".
CalcValue* Reciprocal(Fn fn, CalcValue* arg);
// ACOS or ASIN of 1 / arg.
CalcValue* ArcOfReciprocal(Fn fn, CalcValue* arg);
// LN(value) / LN(base).
CalcValue* LogBase(CalcValue* value, CalcValue* base);
// The n-th root of x.
CalcValue* NthRoot(const CalcValue* n, const CalcValue* x);
CalcValue* Arg(const CalcValue* v);
CalcValue* Conj(CalcValue* v);
CalcValue* Re(CalcValue* v);
CalcValue* Im(const CalcValue* v);

}  // namespace scientific
