// Conversions of values with units: CONVERT with the temperature scales, the decomposition of a
// dimension into simplification units (USIMPLIFY, UFACTOR) and the coherent units of MKSA.
#pragma once

#include <cstdint>

#include "language/units/unitexpr.h"
#include "language/units/unittable.h"
#include "numbers/values.h"

// x in the units of u (u's number is ignored); a new value, x itself, or an error.
CalcValue* ConvertUnits(const CalcValue* x, const CalcValue* u);
CalcValue* SimplifyUnits(const CalcValue* x);
CalcValue* FactorUnits(const CalcValue* x, const CalcValue* u);
CalcValue* CoherentUnits(const CalcValue* x);

// The simplification units whose product has the dimension vector, appended to factors (room for
// capacity factors; count holds the factors already there, which the search leaves alone); 0, or
// 24 when the room runs out, 3 when an exponent would leave -127 … 127.
int DecomposeDimension(const UnitDimensionVector& vector, UnitFactor* factors, int32_t* count, int32_t capacity);

// A real with angle units as radians; false for anything else.
bool UnitAngleToRadians(const CalcValue* value, BcdReal* radians);
