/*
 * Paints a view's title strip and the contents of the detail area, and turns the clock, date and
 * angle settings into the text shown there. DrawViewTitleBar works from back to front: tiled
 * background, title, then on a wide strip the marks and the status area, and last the view's own
 * icons. Settings come from gCalcState, with fixed defaults while it is null, so drawing does not
 * depend on the core being there. RefreshStatusArea repaints parts of a strip already on screen,
 * as the desktop's refresh flags ask.
 */
#include "ui/titlebar/titlestrip.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/eventloop/eventloop.h"
#include "core/langtext.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/imageset.h"
#include "ui/services/uilinks.h"
#include "ui/titlebar/titlebar.h"
#include "ui/windows/window.h"

namespace {

constexpr int32_t SCREEN_WIDTH = 320;
constexpr int32_t SCREEN_HEIGHT = 240;
constexpr int32_t TITLE_STYLE_SIZE = 3;
constexpr int32_t CLOCK_RIGHT_END = 311;
constexpr uint32_t COLOUR_OUTLINE = 305;
constexpr uint32_t COLOUR_SEPARATOR = 311;
constexpr uint32_t TEXT_AM = 1762;
constexpr uint32_t TEXT_PM = 1763;
constexpr uint32_t DATE_FORMAT_24_HOUR = 0x1;
// Height limit for icons: the 18 tiled rows plus the two lines drawn below them.
constexpr int32_t ICON_ROWS = 20;

// With no core no flag is set, so DrawStatusArea shows the battery gauge but no clock.
uint32_t FlagWord() { return gCalcState ? gCalcState->FlagWord() : 0; }
// One byte serves two settings: bit 0 picks the 24-hour clock, bits 1-2 the date order. The
// fallback 1 thus means a 24-hour clock and year/month/day.
uint32_t DateFormatByte() { return gCalcState ? gCalcState->persistent.homeSettingsBits : 1; }

uint32_t Colours(uint16_t text, uint16_t background) { return uint32_t(text) | uint32_t(background) << 16; }

uint32_t SizeBits(int32_t size) { return uint32_t(size) << TEXT_SIZE_SHIFT; }
uint32_t LimitBits(uint32_t limit) { return std::min<uint32_t>(limit, TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT; }

// A non-zero variant wins over the theme, which is looked up just for variant 0.
const TBitmap* ThemeTile(int32_t variant) {
  if (variant) return &IMAGE_TITLE_TILE_VARIANT;
  uint32_t dark = gCalcState ? BlockTheme(gCalcState->persistent) : 0;
  return dark ? &IMAGE_TITLE_TILE_ALTERNATE : &IMAGE_TITLE_TILE_NORMAL;
}

// The tile repeated from x to x + width, the last one cut, each `height` rows high.
void TileAcross(Cwindow* window, const TBitmap* tile, int32_t x, int32_t y, int32_t width, int32_t height) {
  // A tile of width 0 would keep this loop from advancing, hence the test. With a 50-pixel tile
  // and width 120 the pieces are 50, 50 and 20 pixels wide.
  for (int32_t at = 0; tile->width > 0 && at < width; at += tile->width) {
    const int32_t w = std::min<int32_t>(tile->width, width - at);
    BlitWithSource(window, x + at, y, w, height, tile, COLOUR_NONE, BLIT_COPY);
  }
}

// Writes n with at least `digits` digits; answers the new end.
char16_t* PutNumber(char16_t* out, int32_t n, int32_t digits) {
  // The digits come out lowest first and are copied back in reverse: 5 with two digits is stored
  // as "50" and written as "05". An int32_t needs at most 10 digits, and the digits argument must
  // not exceed the 12 units here. Negative numbers print as 0, and no closing zero is written,
  // which is left to the caller.
  char16_t reversed[12];
  int32_t count = 0;
  uint32_t v = n < 0 ? 0u : uint32_t(n);
  do {
    reversed[count++] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v);
  while (count < digits) reversed[count++] = u'0';
  while (count) *out++ = reversed[--count];
  return out;
}

char16_t* PutText(char16_t* out, const char16_t* text) {
  while (text && *text) *out++ = *text++;
  return out;
}

char16_t g_clockFallback[16];

}  // namespace

// The current app's own angle mode (its header's angle word − 1), −1 when it keeps Home's.
static int32_t AppOwnAngleMode() {
  // An installed link answers alone; the current app's header is read just when there is none.
  if (GetUiLinks().appAngleMode) return GetUiLinks().appAngleMode();
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.angleMode ? CAppInstance::AngleSetting(app) : -1;
}

int32_t AppFixesAngleMode() { return AppOwnAngleMode() >= 0 ? 1 : 0; }

int32_t GetAngleMode() {
  const int32_t own = AppOwnAngleMode();
  // Mode 0 is a valid setting of an app, so the test is for a negative number and not for zero.
  if (own >= 0) return own;
  return gCalcState ? gCalcState->persistent.homeAngle : 0;
}

void FormatClockTextAt(int32_t hour, int32_t minute, int32_t second, int32_t twelveHour, int32_t withSeconds,
                       int32_t withSuffix, char16_t* out) {
  int32_t shown = hour;
  // On the 12-hour clock hour 0 shows as 12, 12 stays 12 and 13 becomes 1.
  if (twelveHour) shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  out = PutNumber(out, shown, twelveHour ? 1 : 2);
  *out++ = u':';
  out = PutNumber(out, minute, 2);
  if (withSeconds) {
    *out++ = u':';
    out = PutNumber(out, second, 2);
  }
  if (twelveHour && withSuffix) {
    *out++ = u' ';
    // The suffix follows the original hour, not the shown one: hours 0 and 12 both show as 12, but
    // the first takes the AM text and the second the PM text.
    out = PutText(out, GetLangString(hour <= 11 ? TEXT_AM : TEXT_PM));
  }
  *out = 0;
}

const char16_t* FormatClockText(int32_t twelveHour, int32_t withSeconds, int32_t withSuffix) {
  int32_t h = 0, m = 0, s = 0, ms = 0;
  GetClockTime(&h, &m, &s, &ms);
  char16_t* out = gCalcState ? gCalcState->textBuffer : g_clockFallback;
  FormatClockTextAt(h, m, s, twelveHour, withSeconds, withSuffix, out);
  return out;
}

void FormatDateText(int32_t year, int32_t month, int32_t day, uint32_t dateFormat, char16_t* out) {
  int32_t parts[3] = {year, month, day};
  // Bit 0 is shifted out because it belongs to the clock. A byte of 3 gives order 1, so 5 March
  // 2024 becomes "5/3/2024"; orders 2 and 3 both put the month first.
  switch ((dateFormat >> 1) & 3) {
    case 0: break;
    case 1: parts[0] = day, parts[2] = year; break;
    default: parts[0] = month, parts[1] = day, parts[2] = year; break;
  }
  for (int32_t i = 0; i < 3; ++i) {
    if (i) *out++ = u'/';
    out = PutNumber(out, parts[i], 1);
  }
  *out = 0;
}

void DrawTitleBackground(Cwindow* window, int32_t x, int32_t y, int32_t width, int32_t variant) {
  if (!window) return;
  TileAcross(window, ThemeTile(variant), x, y, width, TITLE_BACKGROUND_HEIGHT);
  window->DrawHLine(x, x + width - 1, y + TITLE_BACKGROUND_HEIGHT, DesktopThemeColour(COLOUR_OUTLINE));
  window->DrawHLine(x, x + width - 1, y + TITLE_BACKGROUND_HEIGHT + 1, DesktopThemeColour(COLOUR_SEPARATOR));
}

void DrawThemeBar(Cwindow* window, int32_t x, int32_t y, int32_t width) {
  if (!window) return;
  const TBitmap* tile = ThemeTile(0);
  TileAcross(window, tile, x, y + 1, width, std::min<int32_t>(tile->height, TITLE_BACKGROUND_HEIGHT));
}

void DrawStatusArea(Cwindow* window, int32_t x, int32_t y, int32_t width) {
  if (!window) return;
  // Variant 0 is passed on purpose of the theme: this part keeps the theme's tile even where the
  // title beside it uses titleVariant.
  DrawTitleBackground(window, x, y, TITLE_STATUS_WIDTH, 0);
  uint16_t theme = GetThemeColor();
  uint32_t flagWord = FlagWord();
  // This flag hides the clock as well as the battery gauge; the angle mark and "ALG" below are
  // drawn either way.
  if (!(flagWord & FLAGS_NO_BUSY_INDICATOR)) {
    BatteryGauge(window, x + width, 0);
    if (flagWord & FLAGS_CLOCK_IN_TITLE) {
      const char16_t* clock = FormatClockText((DateFormatByte() & DATE_FORMAT_24_HOUR) ? 0 : 1, 0, 0);
      // Anchored at its right end, the text gets the status area's width (the window's edge is
      // only 9 pixels away).
      DrawText(window, clock, CLOCK_RIGHT_END, 1,
               SizeBits(0) | TEXT_ANCHOR | TEXT_RIGHT | uint32_t(TITLE_STATUS_WIDTH) | LimitBits(TEXT_NO_LIMIT),
               Colours(TITLE_TEXT_COLOUR, theme));
      if (gDesktop) gDesktop->StartClockTimer();
    }
  }
  // The marks go on a second line, under the clock's line of font size 0.
  int32_t row = y + GetLineHeight(0) + 2;
  static constexpr char16_t RADIANS[] = u"\u2221\u03C0";
  static constexpr char16_t DEGREES[] = u"\u2221\u00B0";
  DrawText(window, GetAngleMode() == 0 ? RADIANS : DEGREES, x + 19, row,
           SizeBits(0) | TEXT_WIDTH_TO_EDGE | LimitBits(TEXT_NO_LIMIT), Colours(TITLE_ANGLE_COLOUR, theme));
  // Without the link the kind is -1, which leaves "ALG" out.
  int32_t kind = GetUiLinks().algebraicFormulaKind ? GetUiLinks().algebraicFormulaKind() : -1;
  if (kind >= 0 && kind <= 3)
    DrawText(window, u"ALG", x, row, SizeBits(0) | TEXT_WIDTH_TO_EDGE | LimitBits(TEXT_NO_LIMIT),
             Colours(TITLE_ALG_COLOUR, theme));
}

void DrawViewTitleBar(Cwindow* window, int32_t x, int32_t y, int32_t width, const char16_t* text,
                      TitleIconCallback icons, int32_t full) {
  StopBusyIndicator();
  if (!window) return;
  int32_t wide = (full || width == SCREEN_WIDTH) ? 1 : 0;
  if (width > SCREEN_WIDTH) width = 0;
  if (x > SCREEN_WIDTH) x = 0;
  if (y > SCREEN_HEIGHT) y = 0;
  int32_t textWidth = 0;
  MeasureText(window, text, &textWidth, nullptr, TITLE_STYLE_SIZE, width - 4 + (wide ? 7 : 0), TEXT_NO_LIMIT, 0, 0, 0);
  int32_t variant = gCalcState ? gCalcState->persistent.titleVariant : 0;
  if (wide)
    DrawTitleBackground(window, x + TITLE_INDICATOR_WIDTH, y, width < 71 ? 0 : width - 71, variant);
  else
    DrawTitleBackground(window, x, y, width, variant);
  // Centres the title in the band between the marks and the status area. With x 0, width 320 and a
  // text 100 pixels wide this gives (320 - 100 - 71 - 4) / 2 + 32 + 2 = 106, so the text is
  // centred near column 156, the middle of the band from 32 to 280.
  int32_t textX = x + (width - textWidth - (wide ? 71 : 0) - 4) / 2 + (wide ? TITLE_INDICATOR_WIDTH : 0) + 2;
  DrawText(window, text, textX, y + 1,
           SizeBits(TITLE_STYLE_SIZE) | uint32_t(std::max(0, width * 110 / 128) & TEXT_WIDTH_MASK) |
               LimitBits(TEXT_NO_LIMIT),
           Colours(TITLE_TEXT_COLOUR, GetThemeColor()));
  if (wide) {
    // Drawn after the title, so that the status area's background covers the end of a title that
    // runs into it.
    DrawTitleIndicators(window, x, y);
    DrawStatusArea(window, width - TITLE_STATUS_WIDTH, y, TITLE_STATUS_WIDTH);
  }
  if (!icons) return;
  for (int32_t index = 0;; ++index) {
    const TBitmap* image = nullptr;
    int32_t answer = icons(&image, index, width);
    // Only -1 ends the list; an index that leaves image null is skipped and the next one is asked
    // for.
    if (answer == -1) break;
    if (!image) continue;
    // The low half is read as signed, so an icon may start left of x. An answer of 0x00100005
    // means offset 5 and width 16.
    int32_t offset = int16_t(answer & 0xFFFF), iconWidth = int32_t(uint32_t(answer) >> 16);
    int32_t h = image->height;
    int32_t rows = std::min(h, ICON_ROWS);
    // Low icons are centred in the 20 rows and tall ones are cropped evenly: 12 rows start at y +
    // 4, while of 24 rows the 20 from row 2 on are shown.
    BlitScaled(window, x + offset, h <= ICON_ROWS ? y + (ICON_ROWS - h) / 2 : y, iconWidth, rows, image, 0,
               h > ICON_ROWS ? (h - ICON_ROWS) / 2 : 0, iconWidth, rows, 0x8000, 1);
  }
}

void DrawTitleBarById(Cwindow* window, uint32_t textId, TitleIconCallback icons, int32_t full) {
  if (!window) return;
  DrawViewTitleBar(window, 0, 0, window->width, GetLangString(textId), icons, full);
}

void DrawTitleDetails(Cwindow* window, int32_t* firstRow, int32_t* secondRow) {
  // Centres a line of font size 2 in a 22-pixel band that starts at row 2; a line height of 16
  // gives 5. Both rows are answered before the window test, so a null window can be passed just to
  // get them.
  int32_t first = (22 - GetLineHeight(2)) / 2 + 2;
  if (firstRow) *firstRow = first;
  if (secondRow) *secondRow = 1;
  if (!window) return;
  uint16_t back = window->backgroundColour, ink = DesktopThemeColour(COLOUR_OUTLINE);
  FillRect(window, 2, 2, 86, 20, back);
  FillRect(window, 89, 2, 32, 33, back);
  BatteryGauge(window, window->width - 15, 2);
  if (!gCalcState || !gCalcState->criticalBattery) {
    // Room enough for 10 digits, the percent sign and the closing zero.
    char16_t percent[16];
    *PutText(PutNumber(percent, int32_t(GetBatteryLevel(nullptr)), 1), u"%") = 0;
    // The field is the window's width: one to the edge, 20 pixels from the anchor, cuts "100%".
    DrawText(window, percent, window->width - 20, 20,
             SizeBits(1) | TEXT_ANCHOR | TEXT_CENTRE | uint32_t(std::min(window->width, int32_t(TEXT_WIDTH_MASK - 1))) |
                 LimitBits(10),
             Colours(ink, back));
  }
  const char16_t* clock = FormatClockText((DateFormatByte() & DATE_FORMAT_24_HOUR) ? 0 : 1, 1, 1);
  DrawText(window, clock, 47, first, SizeBits(2) | TEXT_ANCHOR | TEXT_CENTRE | TEXT_WIDTH_TO_EDGE | LimitBits(20), Colours(ink, back));
  int32_t year = 0, month = 0, day = 0;
  GetDateParts(&year, &month, &day);
  char16_t date[24];
  FormatDateText(year, month, day, DateFormatByte(), date);
  DrawText(window, date, 47, first + 22, SizeBits(2) | TEXT_ANCHOR | TEXT_CENTRE | TEXT_BACKGROUND | TEXT_WIDTH_TO_EDGE | LimitBits(20),
           Colours(ink, back));
}

void RefreshStatusArea(Cwindow* window) {
  if (!window || !gDesktop) return;
  // The two flags are tested separately, so a key change does not repaint the clock side, nor a
  // clock tick the marks.
  if (gDesktop->HasFlag(DESKTOP_KEYS_REFRESH)) DrawTitleIndicators(window, 0, 0);
  if (gDesktop->HasFlag(DESKTOP_CLOCK_REFRESH))
    DrawStatusArea(window, window->width - TITLE_STATUS_WIDTH, 0, TITLE_STATUS_WIDTH);
}
