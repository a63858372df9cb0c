#include "ui/plotviews/plotcanvas.h"

#include "ui/gfx/patterns.h"

namespace Grapher {

namespace {

bool IsHalfTone(uint16_t colour) { return (colour & CANVAS_HALF_TONE) != 0; }
uint16_t HalfToneColour(uint16_t colour) { return colour & uint16_t(~CANVAS_HALF_TONE); }

}  // namespace

void CPlotCanvas::Clear() { target->Clear(GetThemeColor()); }

void CPlotCanvas::FillRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t colour) {
  int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (IsHalfTone(colour))
    target->FillStripesColour(x1, y1, w, h, STRIPE_MASK_CHECKERBOARD, HalfToneColour(colour));
  else
    target->DrawRect(x1, y1, w, h, colour, colour);
}

void CPlotCanvas::DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour) {
  if (IsHalfTone(colour))
    target->FillStripesColour(x1, y, x2 - x1 + 1, 1, STRIPE_MASK_CHECKERBOARD, HalfToneColour(colour));
  else
    target->DrawHLine(x1, x2, y, colour);
}

void CPlotCanvas::DrawVLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour) {
  if (IsHalfTone(colour))
    target->FillStripesColour(x, y1, 1, y2 - y1 + 1, STRIPE_MASK_CHECKERBOARD, HalfToneColour(colour));
  else
    target->DrawVLine(x, y1, y2, colour);
}

}  // namespace Grapher
