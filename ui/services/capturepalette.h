// Median cut of a picture's colours on 4-bit channels, for the palette captures of the link.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t CAPTURE_PALETTE_MOST = 16;

struct CapturePalette {
  int32_t count = 0;                            // entries used
  uint8_t rgba[CAPTURE_PALETTE_MOST][4] = {};  // red from the low field, blue from the high one
  int32_t bitDepth = 0;                         // 1, 2 or 4
  std::vector<uint8_t> indices;  // one index a pixel, packed high bits first, rows not padded
};

// At most 16 colours for the pixels; colours differ only when their 4-bit bins do. An empty
// picture gives no entries.
CapturePalette QuantizePalette(const uint16_t* pixels, int32_t width, int32_t height);
