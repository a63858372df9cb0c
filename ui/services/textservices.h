// Small services that windows, forms and menus share: sizes as kilobytes, the separator text,
// blanks skipped, the operator test of the entry line, integer masks, the fixed rows of the file
// menus and a temporary text hook on the entry line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stringutil.h"
#include "ui/windows/window.h"

struct CalcValue;

constexpr size_t KILOBYTES_TEXT_UNITS = 16;
// "<1KB" for 129 to 511 bytes, else (bytes + 512) / 1024 followed by "KB"; buffer of 16 units.
char16_t* FormatKilobytes(uint32_t bytes, char16_t* buffer);

// The argument separator that goes with the decimal mark.
inline const char16_t* GetSeparatorText(uint32_t n) { return ListSeparatorText(n); }

// The first character above 32, or the terminator.
const char16_t* SkipBlanks(const char16_t* text);

// A record of three characters: 1 for a single operator character or "^" "2", else 0.
int32_t IsOperatorText(const char16_t* record);

// The low |width| bits of an integer value set (all for 64 or more).
uint64_t IntegerMask(const CalcValue* value);

// The fixed rows above the files of a file menu: 3 without settings bindings, else 4, but 3 in
// the system's view 14.
int32_t FileMenuFixedCount();

// The entry line's text hook replaced (the one before kept) and put back.
void SetEntryTimerHook(WindowEventHook hook);
void RestoreEntryTimerHook();
