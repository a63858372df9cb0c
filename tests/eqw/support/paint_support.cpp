/*
 * Paints one tree on a fresh screen and hands the whole screen, border included, to the golden
 * comparison.
 */
#include "tests/eqw/support/paint_support.h"

#include "core/uishared/bitmaprecord.h"
#include "eqw/formula/formula.h"
#include "tests/eqw/support/golden_image.h"
#include "ui/windows/window.h"

namespace eqwtest {

::testing::AssertionResult TreeMatchesGolden(CEqw5Node* row, const LayoutContext& context, const std::string& name,
                                             int32_t width, int32_t height) {
  CFormula formula(context, u"");
  formula.ReplaceRoot(row);
  Cbitmap screen(width + 4, height + 4);
  // The screen is filled before drawing, so the 2-pixel border has a defined colour.
  for (int32_t y = 0; y < screen.height; ++y)
    for (int32_t x = 0; x < screen.width; ++x) WritePixel(&screen, x, y, GetThemeColor());
  Cwindow window(&screen, 2, 2, width, height);
  // Layout comes first, as Draw needs the positions it sets.
  formula.Relayout(&window);
  formula.Draw(&window, 2, 2, 0, 0, width, height, GetThemeTextColour());
  return MatchesGolden(&screen, name);
}

}  // namespace eqwtest
