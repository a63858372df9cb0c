// The key table: what each key code types and the name a user program gives it. One entry per
// physical key (0 to 50) and plane (plain, shifted, alpha, alpha in the other case), at place
// (code mod 51) × 4 + code div 51.
#pragma once

#include <cstdint>

constexpr int KEY_TABLE_PLANES = 4;
constexpr int KEY_TABLE_SIZE = 51 * KEY_TABLE_PLANES;  // codes 0 to 203
constexpr int32_t KEY_CODE_LAST_TABLED = 203;

// Entry flags.
constexpr uint32_t KEY_FUNCTION = 0x1;      // types its name + "()", the cursor inside
constexpr uint32_t KEY_SPACE_BEFORE = 0x2;  // an operator: a space first in algebraic and CAS entry

struct KeyLegend {
  const char16_t* text;      // what the code types, or null
  const char16_t* userName;  // "K_Up", "KS_Up", ... or null when the key has no name
  uint32_t flags;
};

// The entry of the code, or null for a code above 203 (or negative).
const KeyLegend* KeyTableEntry(int32_t code);
// What the code types: the decimal mark for 48, 150 and 201, the list separator for 29, else the
// entry's text; null when it types nothing.
const char16_t* KeyLabelText(const KeyLegend* entry, int32_t code);
