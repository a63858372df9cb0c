/*
 * Wraps a curve number into a fixed ten-colour table and spreads packed channels over full bytes.
 */
#include "numbers/curvecolours.h"

namespace {

constexpr uint16_t CURVE_COLOURS[10] = {0x001F, 0x7C00, 0x0200, 0x7E80, 0x4010,
                                        0x7C1F, 0x03E0, 0x0010, 0x4000, 0x7F40};

// Repeating the top bits makes 31 reach 255 while 0 stays 0.
uint8_t Widen(uint32_t channel) { return uint8_t((channel << 3) | (channel >> 2)); }

}  // namespace

uint16_t DefaultCurveColour(uint32_t i) { return CURVE_COLOURS[i % 10]; }

void Colour15ToRgb(Rgb8* rgb, uint16_t colour) {
  rgb->red = Widen((colour >> 10) & 31);
  rgb->green = Widen((colour >> 5) & 31);
  rgb->blue = Widen(colour & 31);
}
