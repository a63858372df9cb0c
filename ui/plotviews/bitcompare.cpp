/*
 * Draws a double bit by bit above a reference so that even a difference in the last bit can be
 * seen. SplitDouble breaks a value into sign, exponent and significand, and BitCompareMarker finds
 * the first column where two such splits differ. DrawBitCompareRows uses both, then moves the
 * current line on so that the next call draws below; the reference reaches it already split.
 */
#include "ui/plotviews/bitcompare.h"

#include <cmath>
#include <cstring>

#include "core/stringutil.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/windows/window.h"

namespace {

// Subnormals can have this exponent too, since logb goes down to -1074 for them; what marks a zero
// is its mantissa of 0.
constexpr int32_t ZERO_EXPONENT = -1023;
constexpr int32_t SPECIAL_EXPONENT = 1024;
constexpr uint64_t FRACTION_MASK = (uint64_t(1) << 52) - 1;
constexpr uint16_t BAND_COLOUR = 0x4000;
constexpr int32_t BAND_WIDTH = 999, BAND_HEIGHT = 28;
constexpr uint16_t LABEL_COLOUR = 0x7FFF;
constexpr uint16_t VALUE_COLOUR = 0x7FFF, VALUE_BYTE_COLOUR = 0x7E1F, REFERENCE_COLOUR = 0x03E0;

void DrawPlain(Cwindow* window, const char16_t* text, int32_t x, int32_t y, uint16_t colour) {
  const TextStyle style = PlainTextStyle(colour);
  DrawText(window, text, x, y, style.attributes, style.colours);
}

}  // namespace

void SplitDouble(DecomposedDouble* out, double value) {
  out->sign[0] = std::isnan(value) ? u'?' : value >= 0 ? u'+' : u'-';
  out->sign[1] = 0;
  if (std::isnan(value)) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out->exponent = SPECIAL_EXPONENT;
    // Bit 52 stays clear for a NaN, so its row begins with a dot, unlike that of a finite non-zero
    // value.
    out->mantissa = bits & FRACTION_MASK;
  } else if (std::isinf(value)) {
    out->exponent = SPECIAL_EXPONENT;
    out->mantissa = 0;
  } else if (value == 0) {
    out->exponent = ZERO_EXPONENT;
    out->mantissa = 0;
  } else {
    // ldexp scales subnormals too, where a separate power of two would overflow.
    const int32_t e = int32_t(std::logb(value));
    out->exponent = e;
    // For example, 6.0 has e = 2 and becomes 6 * 2^50, which sets bits 52 and 51.
    out->mantissa = uint64_t(std::ldexp(std::fabs(value), 52 - e));
  }
}

void DrawBitRow(const DecomposedDouble& value, Cwindow* window, int32_t y, uint16_t colourA, uint16_t colourB) {
  DrawPlain(window, value.sign, 0, y, colourA);
  for (int32_t n = 52; n >= 0; --n) {
    const char16_t bit[2] = {(value.mantissa >> n) & 1 ? u'1' : u'.', 0};
    DrawPlain(window, bit, BIT_ROW_PITCH * (52 - n) + BIT_ROW_FIRST_X, y, n % 8 == 0 ? colourB : colourA);
  }
  char16_t exponent[12];
  IntToWide(value.exponent, exponent, 10);
  DrawPlain(window, exponent, BIT_ROW_EXPONENT_X, y, colourA);
}

int32_t BitCompareMarker(const DecomposedDouble& a, const DecomposedDouble& b) {
  if (a.sign[0] != b.sign[0]) return 0;
  // Bits are compared before exponents, so an exponent difference counts only when all 53 bits
  // agree. 1.0 against 1.5 first differs at bit 51 and gives x 12; 1.0 against 2.0 has equal bits
  // and gives 277.
  for (int32_t i = 0; i <= 52; ++i) {
    const int32_t n = 52 - i;
    if (((a.mantissa ^ b.mantissa) >> n) & 1) return BIT_ROW_PITCH * i + BIT_ROW_FIRST_X;
  }
  return a.exponent != b.exponent ? BIT_ROW_EXPONENT_X : BIT_MARKER_NONE;
}

void DrawBitCompareRows(Cwindow* window, BitReportLines* lines, const char16_t* label, double value,
                        const DecomposedDouble& reference) {
  DecomposedDouble own;
  SplitDouble(&own, value);
  int32_t y = lines->lineY;
  // The band goes down before the texts so that they are drawn over it.
  if (lines->highlight)
    window->DrawRect(BitCompareMarker(own, reference), y + 4, BAND_WIDTH, BAND_HEIGHT, BAND_COLOUR, BAND_COLOUR);
  DrawPlain(window, label, 0, y, LABEL_COLOUR);
  y += BIT_ROW_HEIGHT;
  DrawBitRow(own, window, y, VALUE_COLOUR, VALUE_BYTE_COLOUR);
  y += BIT_ROW_HEIGHT;
  DrawBitRow(reference, window, y, REFERENCE_COLOUR, REFERENCE_COLOUR);
  lines->lineY = y + BIT_ROW_HEIGHT;
}
