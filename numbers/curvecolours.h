// The colours curves get by their number, and 15-bit colours as 8-bit channels.
#pragma once

#include <cstdint>

// 15-bit RGB (red highest) of curve i, by its last digit.
uint16_t DefaultCurveColour(uint32_t i);

struct Rgb8 {
  uint8_t red, green, blue;
};
// Each 5-bit channel shifted left 3 with its top 3 bits repeated below.
void Colour15ToRgb(Rgb8* rgb, uint16_t colour);
