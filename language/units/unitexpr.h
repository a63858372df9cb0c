// Unit expressions: the text after "_" read into unit factors, and computed factors written back.
#pragma once

#include <cstdint>

#include "numbers/values.h"

constexpr int32_t UNIT_MAX_FACTORS = 85;
constexpr int32_t UNIT_FACTOR_BYTES_MAX = 3 * UNIT_MAX_FACTORS;  // 255
constexpr int32_t UNIT_MAX_GROUPS = 16;
constexpr char16_t UNIT_INVERSE_MARK = 0xE004;
// The longest text of 85 computed factors: "(", "1/", then each a separator, a prefix, a name of
// at most 7 units and "^127"; ")".
constexpr int32_t UNIT_TEXT_MAX_UNITS = 4 + UNIT_MAX_FACTORS * 13;

// One factor: prefix index (-1 none), unit index (the byte read as 0 … 255; 167 and above name
// no unit), exponent (never 0 when stored).
struct UnitFactor {
  int8_t prefix;
  uint8_t unit;
  int8_t exponent;
};
static_assert(sizeof(UnitFactor) == 3);

// Reads the unit expression at text: its length in units, 0 for a syntax error (code 22). The
// factors go to factors (3 bytes each, at most capacity bytes), their byte count to byteCount.
uint32_t ScanUnitExpression(const char16_t* text, int8_t* factors, int32_t* byteCount, int32_t capacity);
// The unit expression at text over value: a value with units that keeps the text as typed (or the
// plain value when every factor cancels), or error 22. length gets the units read. value is
// destroyed when nothing holds it and the expression is refused.
CalcValue* ParseUnitExpression(const char16_t* text, CalcValue* value, uint32_t* length);

// The linear text of n bytes of encoded factors (n / 3 whole factors; the bytes after them are
// ignored): its units, the terminator not counted; 0 when n < 3. A unit number of 167 or more, or a
// prefix outside -1 … 19, writes "?".
uint32_t UnitTextLength(const int8_t* factors, int32_t n);
// Writes that text and its terminator into out (capacity units, the terminator included) and
// answers the terminator's position; null when a piece does not fit (what was written stays,
// unterminated). With n < 3 only the terminator, at out.
char16_t* UnitText(const int8_t* factors, int32_t n, char16_t* out, uint32_t capacity);
