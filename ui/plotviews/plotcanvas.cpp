/*
 * Draws plot fills, lines and labels on the target bitmap. Plain colours go to the target's own
 * drawing calls, while half-tone colours lose their marker bit and go to a checkerboard fill.
 * Label, grid and axis colours are worked out from the desktop theme at each call, and the axis
 * names come from the current plot model.
 */
#include "ui/plotviews/plotcanvas.h"

#include "core/calcstate.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/lines.h"
#include "ui/gfx/patterns.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

namespace {

bool IsHalfTone(uint16_t colour) { return (colour & CANVAS_HALF_TONE) != 0; }
// The marker is a request and not part of the colour, so it must be gone before drawing: 0x83E0
// becomes 0x03E0.
uint16_t HalfToneColour(uint16_t colour) { return colour & uint16_t(~CANVAS_HALF_TONE); }

}  // namespace

void CPlotCanvas::Clear() { target->Clear(GetThemeColor()); }

void CPlotCanvas::FillRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t colour) {
  // Both corners are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
  int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (IsHalfTone(colour))
    target->FillStripesColour(x1, y1, w, h, STRIPE_MASK_CHECKERBOARD, HalfToneColour(colour));
  else
    target->DrawRect(x1, y1, w, h, colour, colour);
}

void CPlotCanvas::DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour) {
  // A half-tone line is a checkerboard fill one pixel high, so its inclusive ends have to be
  // turned into a width.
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

uint16_t CPlotCanvas::LabelColour() { return DesktopThemeColour(305); }
// The last argument is a power of two: 3 parts in 2² = 4 come from colour 312 and the remaining
// part from 307.
uint16_t CPlotCanvas::GridColour() { return MixColours(DesktopThemeColour(312), DesktopThemeColour(307), 3, 2); }
uint16_t CPlotCanvas::AxisColour() { return MixColours(DesktopThemeColour(311), DesktopThemeColour(312), 7, 3); }

int32_t CPlotCanvas::TextWidth(const char16_t* text, int32_t font) {
  int32_t w = 0;
  MeasureText(nullptr, text, &w, nullptr, font, INT32_MAX, INT32_MAX, 0, 0, 0);
  return w;
}

void CPlotCanvas::DrawText(int32_t x, int32_t y, const char16_t* text, uint32_t flags) {
  const uint32_t size = flags & 0xF;
  // Only the low four flag bits count, moved to where the style attributes keep the size; size 2
  // becomes 2 << 15 = 0x10000.
  TextStyle style = MakeTextStyle(size << 15, TEXT_WIDTH_TO_EDGE, LabelColour(), GetThemeColor(), TEXT_NO_LIMIT);
  ::DrawText(target, text, x, y, style.attributes, style.colours, nullptr);
}

const char16_t* CanvasHorizontalName() {
  // Both the calculator state and its model may be null, and either case gives the fixed letter.
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  return model ? model->HorizontalName() : u"X";
}

const char16_t* CanvasVerticalName() {
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  return model ? model->VerticalName() : u"Y";
}

}  // namespace Grapher
