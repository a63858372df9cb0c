// Values with units in arithmetic and comparison: dimensions and factors of unit factors, the
// conversion factor between two values, and the operations the operators hand over.
#pragma once

#include <cstdint>

#include "language/compiledform.h"
#include "language/units/unitexpr.h"
#include "language/units/unittable.h"
#include "numbers/values.h"

constexpr uint8_t ERROR_UNIT_OVERFLOW = 3;         // a dimension or exponent leaves -127 … 127
constexpr uint8_t ERROR_INCONSISTENT_UNITS = 64;

inline bool HasUnits(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_UNITS; }
inline int32_t UnitFactorCount(const CalcValue* v) { return HasUnits(v) ? AsUnits(v)->factorBytes / 3 : 0; }

// 0, or the code of the failure: 3 when a component leaves -127 … 127, 24 for a factor that names
// no unit or prefix. factor (may be null) gets the product of (10^prefix × unit factor)^exponent,
// to 15 digits.
int UnitFactorsDimension(const int8_t* factors, int32_t count, UnitDimensionVector* dimension, BcdReal* factor);
// The same for a value: a plain value has dimension zero and factor 1.
int UnitDimensionAndFactor(const CalcValue* value, UnitDimensionVector* dimension, BcdReal* factor);
// 0 and factor(b) / factor(a); 3 when either dimension overflows, 64 when they differ, 24 for an
// invalid factor.
int UnitConversionFactor(const CalcValue* a, const CalcValue* b, BcdReal* factor);
// A value with units that has a factor in °C or °F.
bool IsRelativeTemperature(const CalcValue* value);

bool DimensionIsZero(const UnitDimensionVector& v);
bool SameDimension(const UnitDimensionVector& a, const UnitDimensionVector& b);

// The operations (each refuses a relative temperature with error 24; number parts must be real,
// integer or complex, else error 47).
// a ± f·b with a's units; both operands have units.
CalcValue* UnitAddSub(const CalcValue* a, const CalcValue* b, bool subtract);
// The value with units times (or divided by) a plain number, units on either side of a product.
CalcValue* UnitTimesNumber(const CalcValue* units, const CalcValue* number, bool divide, bool unitsLeft);
// Both with units: the factors merged, a prefix difference moved into the number.
CalcValue* UnitTimesUnit(const CalcValue* a, const CalcValue* b, bool divide);
CalcValue* UnitInverse(const CalcValue* a);
// a², √a and a^n (n a real or an integer, else error 47; every exponent × n must be an integer,
// else error 24).
CalcValue* UnitSquare(const CalcValue* a);
CalcValue* UnitSquareRoot(const CalcValue* a);
CalcValue* UnitPower(const CalcValue* a, const CalcValue* n);
// For the relations: -2 when a < f·b, -1 when equal, 0 when greater, else the error code.
int32_t UnitCompare(const CalcValue* a, const CalcValue* b);

// The number of a value with units as a new plain value scaled by (multiplied with, or divided
// by) f; error 47 for a number part that is not real, integer or complex.
CalcValue* ScaleNumber(const CalcValue* number, const BcdReal* f, bool divide);
