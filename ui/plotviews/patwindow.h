// A window covered with a 6 × 6 two-bit pattern in four theme colours: the base of the plot
// curtains that cover a plot while a message or a menu is shown on it.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

// The pattern's four colours as two words (entry 0 in the low half of the first): 305, 307, then
// 311 and the mix of 311 and 305, or 310 and 309 with the alternate colours.
void PatternPalette(int32_t alternateColours, uint32_t* low, uint32_t* high);

class CPatWindow : public Cwindow {
 public:
  // pattern: width byte 6, height byte 6, six 16-bit rows; it stays the caller's.
  CPatWindow(const BitmapTemplate& placement, const uint8_t* pattern, uint8_t alternateColours);
  CPatWindow(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pattern,
             uint8_t alternateColours);

  // The whole window tiled; a pattern of another size draws nothing.
  void Paint() override;

  const uint8_t* pattern = nullptr;
  uint8_t alternateColours = 0;
};
