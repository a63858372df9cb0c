/*
 * Reads points for drawing commands from an argument cursor and turns them into screen pixels.
 * ReadPointArgument picks the two values, ToPixels converts them directly or through the current
 * plot window with MapToPixel, and the cursor moves on only after that conversion succeeds.
 */
#include "ui/plotviews/pointarguments.h"

#include "language/cmds/graphicsargs.h"
#include "numbers/containers.h"
#include "numbers/plotranges.h"
#include "numbers/valueconversions.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"

namespace {

constexpr int32_t SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240;

bool ToPixels(const CalcValue* vx, const CalcValue* vy, int32_t pixel, int32_t* x, int32_t* y) {
  if (!vx || !vy) return false;
  if (pixel) {
    int32_t px, py;
    // Both values are converted into locals first, so a bad second value leaves the caller's x and
    // y untouched.
    if (!ObjectToInt(vx, &px, true) || !ObjectToInt(vy, &py, true)) return false;
    *x = px;
    *y = py;
    return true;
  }
  BcdReal rx, ry;
  if (!ObjectToBcd(vx, &rx) || !ObjectToBcd(vy, &ry)) return false;
  const int32_t width = gDesktop ? gDesktop->Width() : SCREEN_WIDTH;
  const int32_t height = gDesktop ? gDesktop->Height() : SCREEN_HEIGHT;
  // For y the window's maximum is passed as the low end, because pixel rows count downwards: the
  // top of the range maps to row 0.
  PlotRangePair window;
  CurrentPlotWindow(&window);
  *x = MapToPixel(&rx, &window.x.min, &window.x.max, width - 2);
  *y = MapToPixel(&ry, &window.y.max, &window.y.min, height - MENU_BAR_HEIGHT - 1);
  return true;
}

const ListValue* AsListOrNull(const CalcValue* v) {
  return v && ValueTypeOf(v) == VALUE_LIST ? AsList(v) : nullptr;
}

}  // namespace

// With value 5, range 0 to 10 and span 318 this is 5 × 318 / 10 = 159. Values outside the range
// are not clipped.
int32_t MapToPixel(const BcdReal* value, const BcdReal* low, const BcdReal* high, int32_t span) {
  BcdReal offset, width, spanReal, scaled, pixel;
  BcdSubRound(value, low, &offset);
  BcdSubRound(high, low, &width);
  IntToBcd(span, &spanReal);
  BcdMulRound(&offset, &spanReal, &scaled);
  BcdDivRound(&scaled, &width, &pixel);
  return BcdToInt(&pixel);
}

int32_t ReadPointArgument(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel) {
  if (!args || !*args || !count || *count <= 0) return 1;
  CalcValue** cursor = *args;
  const ListValue* list = AsListOrNull(cursor[0]);
  if (*count == 1 && (!list || list->itemCount != 2)) return 1;
  if (list && list->itemCount < 2) return 1;
  const CalcValue* vx = list ? list->items[0] : cursor[0];
  const CalcValue* vy = list ? list->items[1] : cursor[1];
  if (!ToPixels(vx, vy, pixel, x, y)) return 0;
  // A list counts as one argument even when it holds more than two values; the extra ones are
  // ignored.
  const int32_t used = list ? 1 : 2;
  *args += used;
  *count -= used;
  return 1;
}
