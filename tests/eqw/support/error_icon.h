// Telling the error icon from the other notices that flash in the middle of the screen (the copy
// icon of the clipboard), for the tests that count refusals.
#pragma once

#include "ui/gfx/bitmap.h"
#include "ui/gfx/imageset.h"

namespace eqwtest {

// 1 when the screen's centre shows the error icon (not the copy icon or another notice).
inline int IsErrorIconShown(Cbitmap* screen) {
  const TBitmap& icon = IMAGE_ERROR_ICON;
  const int32_t x0 = (screen->width - icon.width) / 2, y0 = (screen->height - icon.height) / 2;
  for (int32_t v = 0; v < icon.height; ++v)
    for (int32_t u = 0; u < icon.width; ++u) {
      const uint16_t p = ReadPixel(&icon, u, v);
      if (!(p & COLOUR_NONE) && ReadPixel(screen, x0 + u, y0 + v) != p) return 0;
    }
  return 1;
}

}  // namespace eqwtest
