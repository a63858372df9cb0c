/*
 * Turns the arguments of drawing commands into pixels, colours, integers and angles, and turns
 * pixels back into plot units. The readers share the caller's cursor and count: each takes the
 * next argument and moves both on, so they must be called in argument order. Optional readers
 * store the default first and succeed when nothing is left. Screen size, soft-key band and point
 * reading come through the installed graphics links, with fixed sizes where a size hook is absent.
 * The pixel conversions combine those sizes with the current app's plot window.
 */
#include "language/cmds/graphicsargs.h"

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/cmds/commandentry.h"
#include "language/cmds/graphicslinks.h"
#include "language/scientific/scientific.h"
#include "numbers/containers.h"
#include "numbers/integerfunctions.h"
#include "numbers/trigcalc.h"
#include "numbers/valueconversions.h"

namespace {

// Used when the matching hook is absent; the size also falls back when there is no screen yet.
constexpr int32_t SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240, SOFT_KEY_BAND = 21;
// 4096ths of a turn per radian, per degree and per gradian.
constexpr BcdReal PER_RADIAN = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0651898646904403ull);
// 4096 ÷ 360 with its last digit rounded up, so 90 degrees gives 1024.000000000002 and truncation
// still yields 1024, a quarter turn.
constexpr BcdReal PER_DEGREE = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0113777777777778ull);
constexpr BcdReal PER_GRADIAN = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0102400000000000ull);
// Marks a value of the right kind but outside its range; a wrong kind gives ERROR_INVALID_INPUT
// instead.
constexpr uint8_t STATUS_OUT_OF_BOUNDS = 18;

bool Present(CalcValue*** args, int32_t* count) { return args && *args && count && *count > 0; }

// Call only after Present, and after the conversion has succeeded: a reader that fails then leaves
// the argument in place.
void Consume(CalcValue*** args, int32_t* count) {
  ++*args;
  --*count;
}

// Width and height fall back separately, so one missing hook does not discard the other's answer.
void ScreenSize(int32_t* width, int32_t* height) {
  const GraphicsLinks& links = GetGraphicsLinks();
  Cbitmap* screen = links.screen ? links.screen() : nullptr;
  *width = screen && links.width ? links.width(screen) : SCREEN_WIDTH;
  *height = screen && links.height ? links.height(screen) : SCREEN_HEIGHT;
}

// (high − low)·p ÷ span, each step rounded.
void PixelsToUnits(const PlotRange& range, int32_t p, int32_t span, BcdReal* out) {
  // Multiplying before dividing keeps the quotient's rounding to the last step: a range of 20 with
  // p 159 and span 318 gives 3180 ÷ 318 = 10 exactly. The span must not be zero.
  BcdReal width, pixels, spanReal, scaled;
  BcdSubRound(&range.max, &range.min, &width);
  IntToBcd(p, &pixels);
  IntToBcd(span, &spanReal);
  BcdMulRound(&width, &pixels, &scaled);
  BcdDivRound(&scaled, &spanReal, out);
}

}  // namespace

int32_t GraphicArgumentDigit(const CalcValue* value) {
  if (!value || ValueTypeOf(value) != VALUE_CALL) return -1;
  const CommandEntry* entry = reinterpret_cast<const CallNodeValue*>(value)->entry;
  if (!entry || !entry->name) return -1;
  const char16_t* name = entry->name;
  // The tests run left to right and stop at the first mismatch, so a name that ends after G is
  // rejected before name[2] is read.
  if (name[0] != u'G' || name[1] < u'0' || name[1] > u'9' || name[2] != 0) return -1;
  // The answer is the table entry's parameter, not a number worked out from the name, so the two
  // must agree in the command table.
  return entry->parameter;
}

// Keeps the top five bits of each byte: 0xFF8040 becomes 31, 16, 8, packed as 0x7E08. Bits 24 to
// 30 and those above 31 are ignored.
uint16_t ColourToScreen(uint64_t colour) {
  const uint32_t red = uint32_t(colour >> 19) & 0x1F, green = uint32_t(colour >> 11) & 0x1F,
                 blue = uint32_t(colour >> 3) & 0x1F;
  return uint16_t(red << 10 | green << 5 | blue | ((colour >> 31 & 1) ? SCREEN_NO_COLOUR : 0));
}

// The dropped low bits come back as zeros, so 0x7E08 gives 0xF88040 and white gives 0xF8F8F8.
uint32_t ScreenToColour(uint16_t colour) {
  const uint32_t red = colour >> 10 & 0x1F, green = colour >> 5 & 0x1F, blue = colour & 0x1F;
  uint32_t rgb = red << 19 | green << 11 | blue << 3;
  // This also sets the whole red byte. Passed back through ColourToScreen, such a pixel keeps bit
  // 15, green and blue, but its red reads 31.
  if (colour & SCREEN_NO_COLOUR) rgb |= 0xFFFF0000u;
  return rgb;
}

// Accepts a list of three reals from 0 to 1, or one whole number 0xRRGGBB. Within the list an
// integer item is refused, even 0 or 1.
uint8_t ValueToColour(uint8_t out[3], const CalcValue* value) {
  if (!value) return ERROR_INVALID_INPUT;
  const uint8_t type = ValueTypeOf(value);
  if (type == VALUE_LIST) {
    const ListValue* list = AsList(value);
    if (list->itemCount != 3) return ERROR_INVALID_INPUT;
    const BcdReal zero = IntToBcdValue(0), one = IntToBcdValue(1), full = IntToBcdValue(255);
    const BcdReal half = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0500000000000000ull);
    // Collected here first, so a bad second or third item leaves out untouched.
    uint8_t bytes[3];
    for (uint32_t k = 0; k < 3; ++k) {
      const CalcValue* item = list->items[k];
      BcdReal c;
      if (!item || ValueTypeOf(item) != VALUE_REAL || !ObjectToBcd(item, &c)) return ERROR_INVALID_INPUT;
      if (!BcdGreaterEqual(&c, &zero) || !BcdLessEqual(&c, &one)) return STATUS_OUT_OF_BOUNDS;
      BcdReal scaled, byte;
      BcdMulRound(&c, &full, &scaled);
      // Adding a half rounds to the nearest byte value: 0.5 scales to 127.5 and becomes 128.
      BcdAddRound(&scaled, &half, &byte);
      bytes[k] = uint8_t(BcdToUInt16Special(&byte));
    }
    out[0] = bytes[0], out[1] = bytes[1], out[2] = bytes[2];
    return 0;
  }
  int64_t n = 0;
  if ((type != VALUE_INTEGER && type != VALUE_REAL) || !ObjectToInt64(value, &n, false)) return ERROR_INVALID_INPUT;
  // Only 24 bits are allowed, so the no-colour bit 31 is out of range here, unlike in
  // ReadColourArgument.
  if (n < 0 || n > 0xFFFFFF) return STATUS_OUT_OF_BOUNDS;
  out[0] = uint8_t(n >> 16), out[1] = uint8_t(n >> 8), out[2] = uint8_t(n);
  return 0;
}

int32_t ReadPoint(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel) {
  const GraphicsLinks& links = GetGraphicsLinks();
  if (!links.readPoint || !Present(args, count)) return 0;
  const int32_t before = *count;
  // The hook can succeed without reading a point; the drop in the count is what proves one was
  // taken.
  return links.readPoint(x, y, args, count, pixel) && *count < before ? 1 : 0;
}

int32_t ReadPointDefault(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel, int32_t defaultX,
                         int32_t defaultY) {
  *x = defaultX;
  *y = defaultY;
  // A graphic argument is not consumed, and this path works even when no readPoint hook is
  // installed.
  if (!Present(args, count) || GraphicArgumentDigit((*args)[0]) >= 0) return 1;
  const GraphicsLinks& links = GetGraphicsLinks();
  // Unlike ReadPoint, the count is not compared: success without a point read is accepted, since
  // the defaults are already stored.
  return links.readPoint && links.readPoint(x, y, args, count, pixel) ? 1 : 0;
}

// The integer's bits are taken as they are, so −1 has every bit set and becomes 0xFFFF, which
// includes no-colour. On failure the default stays in place.
int32_t ReadColourArgument(uint16_t* colour, CalcValue*** args, int32_t* count, uint16_t defaultColour) {
  *colour = defaultColour;
  if (!Present(args, count)) return 1;
  int64_t value = 0;
  if (!ObjectToInt64((*args)[0], &value, true)) return 0;
  *colour = ColourToScreen(uint64_t(value));
  Consume(args, count);
  return 1;
}

int32_t ReadIntArgument(int32_t* value, CalcValue*** args, int32_t* count, int32_t defaultValue) {
  *value = defaultValue;
  if (!Present(args, count)) return 1;
  // The conversion writes straight into the caller's variable, so check the return value before
  // using it.
  if (!ObjectToInt((*args)[0], value, true)) return 0;
  Consume(args, count);
  return 1;
}

int32_t ReadAngleArgument(int32_t* angle, CalcValue*** args, int32_t* count, int32_t defaultAngle) {
  *angle = defaultAngle;
  if (!Present(args, count)) return 1;
  BcdReal value, turns;
  if (!ObjectToBcd((*args)[0], &value)) return 0;
  const int mode = scientific::AngleMode();
  // Any mode other than radians or gradians counts as degrees. The product is not reduced to one
  // turn: 720 degrees gives 8192.
  const BcdReal* factor = mode == ANGLE_RADIANS ? &PER_RADIAN : mode == ANGLE_GRADIANS ? &PER_GRADIAN : &PER_DEGREE;
  BcdMulRound(&value, factor, &turns);
  *angle = BcdToInt(&turns);
  Consume(args, count);
  return 1;
}

void CurrentPlotWindow(PlotRangePair* window) {
  // The defaults must come first, because the app's own range then overwrites them where there is
  // an app.
  PlotRangeDefaultsWide(window);
  if (gCalcState && gCalcState->currentApp)
    CAppInstance::GetPlotRange(gCalcState->currentApp, &window->x.min, &window->x.max, &window->y.min, &window->y.max);
}

void PlotXFromPixel(int32_t p, int32_t withOffset, BcdReal* out) {
  PlotRangePair window;
  CurrentPlotWindow(&window);
  int32_t width, height;
  ScreenSize(&width, &height);
  BcdReal units;
  // On a 320-pixel screen the span is 318, so pixel 0 maps to Xmin and pixel 318 to Xmax.
  PixelsToUnits(window.x, p, width - 2, &units);
  // Without the offset the result is a distance in plot units, not a position.
  if (withOffset)
    BcdAddRound(&units, &window.x.min, out);
  else
    *out = units;
}

void PlotYFromPixel(int32_t p, int32_t withOffset, BcdReal* out) {
  PlotRangePair window;
  CurrentPlotWindow(&window);
  int32_t width, height;
  ScreenSize(&width, &height);
  const GraphicsLinks& links = GetGraphicsLinks();
  const int32_t band = links.reservedBandHeight ? links.reservedBandHeight() : SOFT_KEY_BAND;
  BcdReal units;
  // With 240 rows and a band of 21 the span is 218: row 0 is Ymax and row 218 is Ymin.
  PixelsToUnits(window.y, p, height - band - 1, &units);
  // Rows count downwards while Y grows upwards, hence the subtraction from the maximum.
  if (withOffset)
    BcdSubRound(&window.y.max, &units, out);
  else
    *out = units;
}
