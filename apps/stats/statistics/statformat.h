// The statistics apps' number writer: a real in the display format, digits and marks that the
// options ask for, as the data editor's cells and the fitted equations show it.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

namespace statistics {

// Options: bits 0-1 the display format, bit 3 the digit-group mark, bits 4-7 the format's digits
// (bits 8 and up name the format and are not read here).
constexpr uint32_t STAT_FORMAT_GROUP_MARK = 0x8;

// The number formatter's shape (FormatRealText).
using RealTextFormatter = char16_t* (*)(const BcdReal* x, char16_t* out, uint32_t widthAndFont, uint32_t separators,
                                         uint32_t flags, uint32_t digitsBase);

// x into buffer within length (at most 255) → buffer. The decimal mark is the current one; the
// group mark is "," beside a decimal point and "." beside a decimal comma.
char16_t* FormatRealForDisplay(const BcdReal* value, char16_t* buffer, uint32_t options, int32_t length);
// The same through another formatter.
char16_t* FormatRealForDisplayWith(RealTextFormatter formatter, const BcdReal* value, char16_t* buffer,
                                   uint32_t options, int32_t length);
inline char16_t* StatFormatNumber(const BcdReal* value, char16_t* buffer, uint32_t options, int32_t length) {
  return FormatRealForDisplay(value, buffer, options, length);
}

// True when the settings write numbers with a decimal comma (the number-mark choice is not 0).
bool DecimalCommaChosen();

}  // namespace statistics
