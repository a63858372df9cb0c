// The 18-pixel title strip that views draw along their top: the tiled background, the centred
// title and, on a strip as wide as the screen, the status marks at the left and the status area
// (battery, clock, angle mark, "ALG") at the right; also the content of the title detail area.
#pragma once

#include <cstdint>

class Cbitmap;
class Cwindow;
struct TBitmap;

constexpr int32_t TITLE_BACKGROUND_HEIGHT = 18;
constexpr int32_t TITLE_INDICATOR_WIDTH = 32;
constexpr uint16_t TITLE_TEXT_COLOUR = 0x77BD;
constexpr uint16_t TITLE_ANGLE_COLOUR = 0x03E0;
constexpr uint16_t TITLE_ALG_COLOUR = 0x5FF7;

// Extra icons of a view: called for index 0, 1, … until it answers −1; an answer packs the icon's
// x offset (low 16 bits) and width (high 16 bits), the image through *image.
using TitleIconCallback = int32_t (*)(const TBitmap** image, int32_t index, int32_t width);

void DrawViewTitleBar(Cwindow* window, int32_t x, int32_t y, int32_t width, const char16_t* text,
                      TitleIconCallback icons, int32_t full);
void DrawTitleBarById(Cwindow* window, uint32_t textId, TitleIconCallback icons, int32_t full);
void DrawTitleBackground(Cwindow* window, int32_t x, int32_t y, int32_t width, int32_t variant);
void DrawStatusArea(Cwindow* window, int32_t x, int32_t y, int32_t width);
// The theme's bar picture tiled from x to x + width at y + 1, the last tile cut, at most 18 rows.
void DrawThemeBar(Cwindow* window, int32_t x, int32_t y, int32_t width);
// From the clock's time of day; the text lives in the core object's buffer (a static one before
// the core exists) until the next call.
const char16_t* FormatClockText(int32_t twelveHour, int32_t withSeconds, int32_t withSuffix);
// The same from a given time, into the caller's buffer of at least 16 units.
void FormatClockTextAt(int32_t hour, int32_t minute, int32_t second, int32_t twelveHour, int32_t withSeconds,
                       int32_t withSuffix, char16_t* out);
// "y/m/d", "d/m/y" or "m/d/y" by bits 1-2 of the date-format byte, into a buffer of 24 units.
void FormatDateText(int32_t year, int32_t month, int32_t day, uint32_t dateFormat, char16_t* out);
void DrawTitleDetails(Cwindow* window, int32_t* firstRow, int32_t* secondRow);
// The status-area refresh of views that draw their own strip.
void RefreshStatusArea(Cwindow* window);
// The angle mode in force: the current app's own setting when it has one, else the home setting
// (0 radians, 1 degrees, others as the settings hold them).
int32_t GetAngleMode();
// 1 when the current app fixes its angle mode.
int32_t AppFixesAngleMode();
