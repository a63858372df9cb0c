// What the drawing tests share: a root with one window in it, the set of root pixels of a colour,
// and the drawing oracle run over a list of cases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/gfx/bitmap.h"

struct Scene {
  std::unique_ptr<Cbitmap> root;
  Cbitmap* window = nullptr;  // owned through the root's tree; deleted first
  Scene(int32_t rootW, int32_t rootH, int32_t wx, int32_t wy, int32_t ww, int32_t wh);
  ~Scene();
};

// Every pixel of the root, under its windows too.
void FillRoot(TBitmap* root, uint16_t colour);
// "x,y x,y ..." of the root pixels equal to colour, by row then column (the oracle's form).
std::string PixelsOf(const TBitmap* root, uint16_t colour);
// Runs tests/ui/draw_oracle.py over the cases; one output line per case.
std::vector<std::string> DrawOracle(const std::vector<std::string>& cases);
