/*
 * Tiles a window with a two-bit pattern, looking its four colours up in the desktop theme at each
 * paint, so the window stores only which of the two colour sets it uses.
 */
#include "ui/plotviews/patwindow.h"

#include "ui/display/desktop.h"
#include "ui/gfx/lines.h"

void PatternPalette(int32_t alternateColours, uint32_t* low, uint32_t* high) {
  uint16_t c0 = DesktopThemeColour(305), c1 = DesktopThemeColour(307);
  uint16_t c2, c3;
  if (alternateColours) {
    c2 = DesktopThemeColour(310);
    c3 = DesktopThemeColour(309);
  } else {
    c2 = DesktopThemeColour(311);
    // One part in two of each colour, so this entry lies midway between 311 and 305.
    c3 = MixColours(DesktopThemeColour(311), c0, 1, 1);
  }
  *low = uint32_t(c0) | uint32_t(c1) << 16;
  *high = uint32_t(c2) | uint32_t(c3) << 16;
}

// Only the pointer is kept and each paint reads through it, so the pattern bytes must outlive the
// window.
CPatWindow::CPatWindow(const BitmapTemplate& placement, const uint8_t* p, uint8_t alternate)
    : Cwindow(placement, 0), pattern(p), alternateColours(alternate) {}

CPatWindow::CPatWindow(Cbitmap* parent, int32_t px, int32_t py, int32_t w, int32_t h, const uint8_t* p,
                       uint8_t alternate)
    : Cwindow(parent, px, py, w, h), pattern(p), alternateColours(alternate) {}

void CPatWindow::Paint() {
  uint32_t low = 0, high = 0;
  PatternPalette(alternateColours, &low, &high);
  FillPatternRect(0, 0, width, height, pattern, low, high);
}
