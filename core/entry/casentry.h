// The CAS view's entry: the entry line's text parsed by the CAS library.
#pragma once

#include <cstdint>

class CalcState;
struct CalcValue;

// A parsed name as forms test it: byte 0 is the leading byte of the parsed CAS value, whose low 5
// bits are its kind (the CAS library's type code); the value itself is not kept.
struct NameRecord {
  uint8_t kind = 0;
  uint8_t reserved[15] = {};
};
constexpr uint8_t NAME_KIND_MASK = 0x1F;

// −1 with *out the parsed CAS value (type 14, count 0); else the error position in units of the
// text: the offending token, or after the last unit when the CAS names the end of the input; never
// below 0. The CAS's column counts the bytes of the text's UTF-8 form.
int32_t CasParseEntry(CalcState* core, const char16_t* text, CalcValue** out);
// The entry line through CasParseEntry → 1: the text pushed and the line emptied; else the cursor
// at the error, "Error: Syntax Error" shown, 0.
int32_t EnterCasEditLine(CalcState* core, CalcValue** out);
