// Conversions between value objects and the number forms, the shared small integers and the
// small type tests on values.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

// The shared static real value n for −10 … 10 (from the engine's constant table); null outside.
CalcValue* SharedSmallInteger(int32_t n);

// BcdToObject flags bit 1: show the new real in degree-minute-second form.
constexpr uint32_t TO_OBJECT_DMS = 0x2;

// Undefined gives the constant "Undefined result". Unless forceNew, a one-digit integer −9 … 9
// without type flags is the shared constant; otherwise a new real ("Insufficient memory" when no
// memory).
CalcValue* BcdToObject(const BcdReal* x, uint32_t flags, int forceNew);
// A copy rounded to 12 digits, then BcdToObject(copy, 0, forceNew).
CalcValue* BcdToObjectRounded(const BcdReal* x, int forceNew);
CalcValue* IntToObject(int32_t n, int forceNew);
CalcValue* PackedToObject(uint32_t low, uint32_t high);
CalcValue* DoubleToObject(uint64_t bits);

// Values to numbers; false when v has no such number. A null out only tests.
bool ObjectToBcd(const CalcValue* v, BcdReal* out);
bool ValueToBcdComplex(const CalcValue* v, BcdComplex* out);
// An integer must have a magnitude below 2147483647 (its low 32 bits are stored in any case); a
// real or a complex with zero imaginary part must be an integer unless acceptFraction, truncated.
bool ObjectToInt(const CalcValue* v, int32_t* out, bool acceptFraction);
bool ObjectToInt64(const CalcValue* v, int64_t* out, bool acceptFraction);

// Whether type equals the leading byte of one of n 2-byte entries: invert XOR 1 on a match, else
// invert.
int TypeInSet(uint8_t type, uint32_t n, int invert, const uint8_t* table);
bool IsNumberOrCall(const CalcValue* v);    // type 0, 1 or 8
bool IntegerIsNegative(const CalcValue* v); // a signed integer whose value is negative
bool HasCount(const CalcValue* v);          // byte 3 as a signed byte above 0
bool BcdComplexIsFinite(const BcdComplex* z);
