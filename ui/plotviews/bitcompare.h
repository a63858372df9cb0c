// The bit-by-bit comparison rows of the interval plotter's report: a double's sign, its 53
// significant bits and its base-2 exponent, under those of a reference.
#pragma once

#include <cstdint>

class Cwindow;

// The three fields of a double as the report shows them.
struct DecomposedDouble {
  char16_t sign[2];   // "+", "-" or "?"
  int32_t exponent;   // base 2
  uint64_t mantissa;  // 53 significant bits, the leading one at bit 52
};

constexpr int32_t BIT_ROW_FIRST_X = 7;
constexpr int32_t BIT_ROW_PITCH = 5;
constexpr int32_t BIT_ROW_EXPONENT_X = 277;
constexpr int32_t BIT_MARKER_NONE = 999;  // equal values: the band lies off the screen
constexpr int32_t BIT_ROW_HEIGHT = 10;

// Sign "+" for value ≥ 0 (−0 too), "-" below, "?" for a NaN. Finite non-zero values: the exponent
// as logb gives it and the significand scaled to 53 bits (subnormals included). ±0: exponent −1023,
// mantissa 0; ±∞: exponent 1024, mantissa 0; NaN: exponent 1024 and its 52 fraction bits.
void SplitDouble(DecomposedDouble* out, double value);

// At line y in the plain text style: the sign at x 0 in colour a; bit n (52 down to 0) as "1" or
// "." at x = 5 (52 − n) + 7, in colour b when n is a multiple of 8, else a; the exponent at x 277.
void DrawBitRow(const DecomposedDouble& value, Cwindow* window, int32_t y, uint16_t colourA, uint16_t colourB);

// The x where a and b first differ: 0 for other signs, the first differing bit's column, 277 when
// only the exponents differ, 999 when nothing does.
int32_t BitCompareMarker(const DecomposedDouble& a, const DecomposedDouble& b);

// What the report window keeps for its rows: the current line and whether differences are banded.
struct BitReportLines {
  int32_t lineY = 0;
  uint8_t highlight = 0;
};

// One comparison at the current line: the band from the marker (when highlighting), the label,
// the value's row and the reference's row; the line moves down 30 pixels.
void DrawBitCompareRows(Cwindow* window, BitReportLines* lines, const char16_t* label, double value,
                        const DecomposedDouble& reference);
