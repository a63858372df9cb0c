/*
 * Draws the bar from lines, rectangles and single pixels, with the thumb's length and offset in
 * proportion to the rows shown.
 */
#include "ui/choosers/scrollbar.h"

#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"

namespace {
constexpr uint32_t COLOUR_THUMB = 311;
constexpr int32_t MIN_THUMB = 15;
}  // namespace

int32_t DrawScrollBar(Cbitmap* window, int32_t x, int32_t y, int32_t h, int32_t total, int32_t first,
                      int32_t visible, uint16_t colour) {
  if (visible >= total) return 0;
  if (first < 0 || first >= total) {
    FillRect(window, x, y, 5, h, colour);
    return 1;
  }
  // With h 100 and 10 of 50 rows visible the thumb is 20 long; at first row 20 its offset is 80 *
  // 20 / 40 = 40. The products are 64-bit so that long lists do not overflow.
  int32_t thumb = static_cast<int32_t>(int64_t{visible} * h / total);
  if (thumb < MIN_THUMB) thumb = MIN_THUMB;
  // Uses the thumb after the minimum is applied, so at first = total - visible it ends exactly at
  // the bottom. The divisor is positive because of the first test.
  const int32_t offset = static_cast<int32_t>(int64_t{h - thumb} * first / (total - visible));
  const uint16_t thumbColour = DesktopThemeColour(COLOUR_THUMB);
  window->DrawVLine(x, y, y + h, colour);
  window->DrawVLine(x + 4, y, y + h, colour);
  window->DrawVLine(x + 1, y, y + offset, colour);
  window->DrawVLine(x + 3, y, y + offset, colour);
  if (offset > 0) window->DrawVLine(x + 2, y, y + offset - 1, colour);
  if (first + visible < total) {
    FillRect(window, x + 1, y + offset + 1, 3, thumb - 1, thumbColour);
    window->SetPixel(x + 2, y + offset, thumbColour);
    window->SetPixel(x + 2, y + offset + thumb, thumbColour);
    window->DrawVLine(x + 1, y + offset + thumb, y + h, colour);
    window->DrawVLine(x + 3, y + offset + thumb, y + h, colour);
    window->DrawVLine(x + 2, y + offset + thumb + 1, y + h, colour);
  } else {
    // At the end of the list the thumb is drawn down to the bar's bottom, whatever length was
    // computed.
    FillRect(window, x + 1, y + offset + 1, 3, h - offset - 2, thumbColour);
    window->SetPixel(x + 2, y + offset, thumbColour);
    window->SetPixel(x + 2, y + h - 1, thumbColour);
    window->SetPixel(x + 1, y + h - 1, colour);
    window->SetPixel(x + 3, y + h - 1, colour);
  }
  return 1;
}
