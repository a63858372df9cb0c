// Texts rasterised as coverage maps with a FreeType library of their own, apart from the font
// engine: safe on any thread (the simulator's keypad draws its key legends with it).
#pragma once

#include <cstdint>
#include <vector>

struct CoverageMap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width × height, 0-255
};

// The text in the regular face at pixelSize pixels; an empty map when the face cannot be opened.
CoverageMap RasterizeLegend(const char16_t* text, int32_t pixelSize);
