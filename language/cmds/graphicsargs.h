// The argument readers of the drawing commands, the colours between the language's 0xRRGGBB
// integers and the screen's 15-bit form, and the conversions from pixels back to plot units.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/plotranges.h"
#include "numbers/values.h"

constexpr uint16_t SCREEN_NO_COLOUR = 0x8000;  // nothing drawn; transparent for BLIT
constexpr uint16_t SCREEN_WHITE = 0x7FFF;

// The digit of a call node of G0-G9, else −1.
int32_t GraphicArgumentDigit(const CalcValue* value);

// 0xRRGGBB (bit 31 no-colour) → 15-bit RGB with bit 15; the low three bits of each byte go.
uint16_t ColourToScreen(uint64_t colour);
// A screen colour → 0xRRGGBB with each component in the top five bits of its byte; a no-colour
// pixel sets bit 31 and the whole high word.
uint32_t ScreenToColour(uint16_t colour);
// A colour setting → three bytes R, G, B: 0, 18 out of range, 24 a value of another kind.
uint8_t ValueToColour(uint8_t out[3], const CalcValue* value);

// The readers take from an argument cursor and its remaining count and consume what they read;
// each answers 0 when a value is there but cannot be read.
// A point: two numbers or a two-item list; pixels with pixel set, else plot coordinates. A missing
// point fails too.
int32_t ReadPoint(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel);
// An optional point: the defaults when nothing is left, when a single argument is not a two-item
// list, or when the next argument is a graphic (G0-G9), which is left for the next reader.
int32_t ReadPointDefault(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t pixel, int32_t defaultX,
                         int32_t defaultY);
int32_t ReadColourArgument(uint16_t* colour, CalcValue*** args, int32_t* count, uint16_t defaultColour);
int32_t ReadIntArgument(int32_t* value, CalcValue*** args, int32_t* count, int32_t defaultValue);
// An angle in the angle mode in force → 4096ths of a turn, truncated.
int32_t ReadAngleArgument(int32_t* angle, CalcValue*** args, int32_t* count, int32_t defaultAngle);

// The plot window of the current app, the wide defaults where it has none.
void CurrentPlotWindow(PlotRangePair* window);
// (Xmax − Xmin)·p ÷ (screen width − 2), plus Xmin with offset; each step rounded.
void PlotXFromPixel(int32_t p, int32_t withOffset, BcdReal* out);
// (Ymax − Ymin)·p ÷ (screen height − the soft-key band − 1), Ymax minus that with offset.
void PlotYFromPixel(int32_t p, int32_t withOffset, BcdReal* out);
