/*
 * Expands two character drawings into eight small 16-bit images, one per set and direction, and
 * paints them as masks. The images are built together on the first request and kept from then on.
 * A caller can take the set from ScrollArrowSet, fetch the image with ScrollArrowImage and hand it
 * to DrawArrowMask.
 */
#include "eqw/views/scrollarrows.h"

#include <array>

#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "ui/gfx/bitmap.h"

namespace {

// Right-pointing shapes, 7 columns by 12 rows; the other directions are mirrored and turned.
// Set 0: a filled wedge; set 1: an open chevron.
constexpr const char* SHAPES[2][ARROW_SIDE_LONG] = {
    {"#......", "##.....", "###....", "####...", "#####..", "######.", "######.", "#####..", "####...", "###....",
     "##.....", "#......"},
    {"##.....", ".##....", "..##...", "...##..", "....##.", ".....##", ".....##", "....##.", "...##..", "..##...",
     ".##....", "##....."},
};

// Each image points into the pixels array of the same object, so a copied ArrowImages would still
// refer to the original's pixels.
struct ArrowImages {
  std::array<std::array<uint16_t, ARROW_SIDE_SHORT * ARROW_SIDE_LONG>, 8> pixels{};
  std::array<TBitmap, 8> images{};
  ArrowImages() {
    for (int set = 0; set < 2; ++set)
      for (int arrow = 0; arrow < 4; ++arrow) {
        // ScrollArrowImage uses the same formula; the down arrow of set 1 is image 7.
        const int index = set * 4 + arrow;
        const bool horizontal = arrow == ARROW_LEFT || arrow == ARROW_RIGHT;
        const int w = horizontal ? ARROW_SIDE_SHORT : ARROW_SIDE_LONG;
        const int h = horizontal ? ARROW_SIDE_LONG : ARROW_SIDE_SHORT;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // (column, row) of the right-pointing shape that this pixel shows.
            int c = 0, r = 0;
            // Left mirrors the columns, so x = 0 shows column 6, the tip. Down swaps the axes, and
            // up swaps and mirrors, which puts the tip in its top row.
            switch (arrow) {
              case ARROW_RIGHT: c = x, r = y; break;
              case ARROW_LEFT: c = ARROW_SIDE_SHORT - 1 - x, r = y; break;
              case ARROW_DOWN: c = y, r = x; break;
              default: c = ARROW_SIDE_SHORT - 1 - y, r = x; break;  // up
            }
            pixels[index][y * w + x] = SHAPES[set][r][c] == '#' ? COLOUR_BLACK : COLOUR_NONE;
          }
        TBitmap& image = images[index];
        image.width = w;
        image.height = h;
        // In bytes, two per pixel: 14 for the upright images, 24 for the wide ones.
        image.stride = 2 * w;
        image.pixels = pixels[index].data();
      }
  }
};

const ArrowImages& Images() {
  static const ArrowImages images;
  return images;
}

}  // namespace

const TBitmap* ScrollArrowImage(uint32_t set, ScrollArrow arrow) {
  // The masks keep the index within 0 to 7 whatever is passed, so a theme value above 1 picks its
  // set by bit 0.
  return &Images().images[(set & 1) * 4 + (uint32_t(arrow) & 3)];
}

uint32_t ScrollArrowSet() { return gCalcState ? BlockTheme(gCalcState->persistent) : 0; }

// The image supplies only the shape: pixels with the COLOUR_NONE bit are skipped and leave the
// window as it was.
void DrawArrowMask(Cbitmap* window, int32_t x, int32_t y, const TBitmap* image, uint16_t colour) {
  if (!window || !image) return;
  for (int32_t v = 0; v < image->height; ++v)
    for (int32_t u = 0; u < image->width; ++u)
      if (!(ReadPixel(image, u, v) & COLOUR_NONE)) window->SetPixel(x + u, y + v, colour);
}
