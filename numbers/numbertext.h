// Reals to and from text: reading decimal numbers (with infinities, "NaN" and degree-minute-
// second input) and writing them in the display formats Standard, Fixed, Scientific and
// Engineering, as fractions or in degree-minute-second form, within digit and character budgets.
// Numbers shown to the user use U+2212 as minus sign; the exponent mark comes from the
// separators word (the system passes U+1D07).
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct CalcValue;

// Reading statuses.
inline constexpr int TEXT_BAD_EXPONENT = 19;    // "Invalid exponent in number"
inline constexpr int TEXT_TWO_SEPARATORS = 20;  // "Two decimal separators in input"
inline constexpr int TEXT_NO_DIGITS = 21;       // "No significant digits in number"
inline constexpr int TEXT_SYNTAX_ERROR = 22;    // "Syntax Error"

// Reads a UTF-8 number into out (15 digits kept, the rest dropped). Returns 0, 19, 20, 21 or
// 22; on error out is undefined. endOut (optional) gets the position after the number, or where
// reading stopped. With requireEnd, characters after the number give 22. A zero separator
// character is not recognised.
int ParseBcdText(const char* text, BcdReal* out, const char** endOut, int requireEnd,
                 char decimalSeparator, char groupSeparator);
// True when text begins with the whole of keyword.
bool TextStartsWith(const char* text, const char* keyword);

// Separators word: bits 0-7 decimal separator, 8-15 group separator (0 none), 16-31 exponent
// mark (one unit, or with NUMBER_TWO_CHAR_MARK two 8-bit characters, bits 24-31 first).
// Digits word: bits 0-7 Standard's significant digits and the digit budget, 8-15 the character
// budget, 16-23 the digits of Fixed, Scientific and Engineering (and the fraction precision).
// Flags word: bits 0-1 the display format.
inline constexpr uint32_t NUMBER_STANDARD = 0;
inline constexpr uint32_t NUMBER_FIXED = 1;
inline constexpr uint32_t NUMBER_SCIENTIFIC = 2;
inline constexpr uint32_t NUMBER_ENGINEERING = 3;
inline constexpr uint32_t NUMBER_FORMAT_MASK = 3;
inline constexpr uint32_t NUMBER_COUNT_SEPARATORS = 0x8;  // decimal and group separators count toward the budgets
inline constexpr uint32_t NUMBER_COUNT_MINUS = 0x10;      // the minus sign counts toward the budgets
inline constexpr uint32_t NUMBER_COUNT_MARK = 0x20;       // the exponent mark counts toward the character budget
inline constexpr uint32_t NUMBER_COUNT_EXPONENT_MINUS = 0x40;
inline constexpr uint32_t NUMBER_TWO_CHAR_MARK = 0x80;
inline constexpr uint32_t NUMBER_NO_LEADING_ZERO = 0x100;  // ".5" rather than "0.5"
inline constexpr uint32_t NUMBER_FRACTION = 0x800;         // non-integers as fractions; format 1 improper, else mixed
inline constexpr uint32_t NUMBER_DMS = 0x1000;             // degree-minute-second form
inline constexpr uint32_t NUMBER_FRACTION_PARENS = 0x2000;

// Room a caller gives BcdToText: the budgets hold at most 255 digits, and uncounted separators,
// signs, the exponent and the fraction parts come on top.
inline constexpr int BCD_TEXT_UNITS = 512;

// Writes x as zero-terminated UTF-16 into out; returns the position of the terminator, or null
// when no number of digits fits the budgets. Specials are "NaN", "Inf" and "-Inf".
char16_t* BcdToText(const BcdReal* x, char16_t* out, uint32_t separators, uint32_t digits, uint32_t flags);
// BcdToText without its direct Standard path, only the general search of the budgets: what the
// tests hold that path to.
char16_t* BcdToTextSearched(const BcdReal* x, char16_t* out, uint32_t separators, uint32_t digits, uint32_t flags);

// Best fraction num/den (with whole part when wholeOut is given) of x by continued fractions.
// precision: below 0 tolerance log10(2) - p, below 1 the tolerance itself, else a digit count.
void BcdToFraction(const BcdReal* x, const BcdReal* precision, BcdReal* wholeOut, BcdReal* numeratorOut,
                   BcdReal* denominatorOut);

// Degrees (integer part of x), minutes, seconds and the fraction of a second of |x|'s
// fractional part; seconds rounded to 8 significant digits, carries propagated into degrees.
void DmsSplit(const BcdReal* x, BcdReal* degreesOut, int32_t* minutesOut, int32_t* secondsOut,
              BcdReal* fractionOut);

// Screen formatting: x in the widest text that fits widthAndFont bits 0-7 pixels in the regular
// font of size bits 8-11. Undefined is "undefined" or, when that is too wide, "undef"; the infinities
// are "+∞" and "−∞". Other values try digit counts d = 0-31 by halving (digits word digitsBase +
// min(d, 15) + min(d, 15) × 256, flags without 0x8 and 0x10) and keep the largest that fits (a try
// that gives no text counts as fitting). Returns the end of the text, empty when none fits.
char16_t* FormatRealText(const BcdReal* x, char16_t* out, uint32_t widthAndFont, uint32_t separators, uint32_t flags,
                         uint32_t digitsBase);

// The settings' decimal mark, no group separator, U+1D07 as exponent mark.
uint32_t CurrentNumberSeparators();

// Any value as the language printer writes it in the current format, with the current separators
// and the digits word 0xC1010, cut at 256 units: a new text (free with MemFree), null when no
// memory could be had.
char16_t* ValueToShortText(const CalcValue* v);

// BcdToText with the current separators: widthAndFormat bits 0-7 the width (digit and character
// budget), bits 8-9 the display format, bits 16-23 that format's digits.
char16_t* FormatReal(char16_t* buffer, const BcdReal* x, uint32_t widthAndFormat, uint32_t flags);
