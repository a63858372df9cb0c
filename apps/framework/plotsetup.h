// The plot setup block: the first 33 words of the state block of every graphing and statistics app
// (the window, zoom factors, tick spacing and the plot flags), its defaults, the range checks the
// plot model runs before plotting, and the Decimal, Integer and Trig presets of the view menu.
// Reals in a state block are 16-byte images (BcdRealToBytes, little-endian) at byte 4 × word;
// other words are 32-bit little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "apps/framework/apprecord.h"
#include "numbers/dcboperationsc.h"

// Words of the block.
constexpr uint32_t PLOT_XMIN = 0;
constexpr uint32_t PLOT_XMAX = 4;
constexpr uint32_t PLOT_YMIN = 8;
constexpr uint32_t PLOT_YMAX = 12;
constexpr uint32_t PLOT_XZOOM = 16;
constexpr uint32_t PLOT_YZOOM = 20;
constexpr uint32_t PLOT_XTICK = 24;
constexpr uint32_t PLOT_YTICK = 28;
constexpr uint32_t PLOT_FLAGS = 32;
constexpr uint32_t PLOT_SETUP_WORDS = 33;
constexpr uint32_t PLOT_SETUP_BYTES = PLOT_SETUP_WORDS * 4;

// Bits of the plot flags; bits 9 and up belong to the app.
constexpr uint32_t PLOT_FLAG_AXES = 0x001;
constexpr uint32_t PLOT_FLAG_LABELS = 0x002;
constexpr uint32_t PLOT_FLAG_GRID_DOTS = 0x004;
constexpr uint32_t PLOT_FLAG_GRID_LINES = 0x008;
constexpr uint32_t PLOT_CURSOR_SHIFT = 4;  // 2 bits, 0 to 2
constexpr uint32_t PLOT_METHOD_SHIFT = 6;  // 2 bits, 0 to 2
constexpr uint32_t PLOT_FLAG_RECENTER = 0x100;
constexpr uint32_t PLOT_FLAGS_DEFAULT = 0x10D;
constexpr uint32_t PLOT_FLAGS_SEQUENCE = 0x109;
constexpr uint32_t PLOT_FLAGS_TWO_VAR = 0x2010D;  // the app's bit 17 set

// App indices whose state begins with the block.
constexpr uint32_t APP_INDEX_FUNCTION = 0;
constexpr uint32_t APP_INDEX_SOLVE = 1;
constexpr uint32_t APP_INDEX_ONE_VAR = 2;
constexpr uint32_t APP_INDEX_TWO_VAR = 3;
constexpr uint32_t APP_INDEX_PARAMETRIC = 5;
constexpr uint32_t APP_INDEX_POLAR = 6;
constexpr uint32_t APP_INDEX_SEQUENCE = 7;
constexpr uint32_t APP_INDEX_RAZEDEVI = 17;

constexpr bool AppHasPlotSetup(uint32_t appIndex) {
  return appIndex == APP_INDEX_FUNCTION || appIndex == APP_INDEX_SOLVE || appIndex == APP_INDEX_ONE_VAR ||
         appIndex == APP_INDEX_TWO_VAR || appIndex == APP_INDEX_PARAMETRIC || appIndex == APP_INDEX_POLAR ||
         appIndex == APP_INDEX_SEQUENCE || appIndex == APP_INDEX_RAZEDEVI;
}

// ---- Byte images ----
constexpr void PutStateWordImage(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
constexpr void PutRealImage(uint8_t* at, const BcdReal& x) {
  at[0] = static_cast<uint8_t>(x.refCount);
  at[1] = static_cast<uint8_t>(x.refCount >> 8);
  at[2] = x.typeByte;
  at[3] = static_cast<uint8_t>(x.kind);
  PutStateWordImage(at + 4, static_cast<uint32_t>(x.exponent));
  for (int i = 0; i < 8; ++i) at[8 + i] = static_cast<uint8_t>(x.mantissa >> (8 * i));
}

// The default head of an app's state block (zero bytes for an app without one): the wide window
// for Function, Solve, Parametric, Polar and Razedevi Vivoduzo, the first-quadrant window for the
// two statistics apps and Sequence.
constexpr std::array<uint8_t, PLOT_SETUP_BYTES> PlotSetupDefaultImage(uint32_t appIndex) {
  std::array<uint8_t, PLOT_SETUP_BYTES> image{};
  if (!AppHasPlotSetup(appIndex)) return image;
  bool quadrant = appIndex == APP_INDEX_ONE_VAR || appIndex == APP_INDEX_TWO_VAR || appIndex == APP_INDEX_SEQUENCE;
  // -15.9, 15.9, -10.9, 10.9 or -1.8, 30, -1.8, 20
  const BcdReal window[4] = {
      quadrant ? MakeBcdReal(BCD_KIND_NEGATIVE, 0, 0x0180000000000000ull)
               : MakeBcdReal(BCD_KIND_NEGATIVE, 1, 0x0159000000000000ull),
      quadrant ? MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0300000000000000ull)
               : MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0159000000000000ull),
      quadrant ? MakeBcdReal(BCD_KIND_NEGATIVE, 0, 0x0180000000000000ull)
               : MakeBcdReal(BCD_KIND_NEGATIVE, 1, 0x0109000000000000ull),
      quadrant ? MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0200000000000000ull)
               : MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0109000000000000ull),
  };
  const BcdReal two = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0200000000000000ull);
  const BcdReal one = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0100000000000000ull);
  for (uint32_t i = 0; i < 4; ++i) PutRealImage(image.data() + 16 * i, window[i]);
  PutRealImage(image.data() + 4 * PLOT_XZOOM, two);
  PutRealImage(image.data() + 4 * PLOT_YZOOM, two);
  PutRealImage(image.data() + 4 * PLOT_XTICK, one);
  PutRealImage(image.data() + 4 * PLOT_YTICK, one);
  uint32_t flags = appIndex == APP_INDEX_SEQUENCE  ? PLOT_FLAGS_SEQUENCE
                   : appIndex == APP_INDEX_TWO_VAR ? PLOT_FLAGS_TWO_VAR
                                                   : PLOT_FLAGS_DEFAULT;
  PutStateWordImage(image.data() + 4 * PLOT_FLAGS, flags);
  return image;
}

// ---- State block access ----
BcdReal StateReal(const void* state, uint32_t word);
void SetStateReal(void* state, uint32_t word, const BcdReal& x);
uint32_t StateWord(const void* state, uint32_t word);
void SetStateWord(void* state, uint32_t word, uint32_t value);

// ---- Range tests ----
// The X range (the full window's range has its minimum lowered by one pixel step), then the Y
// range (widened for a split-screen window), each when asked for → the first failed check's UI
// text, or 0.
uint32_t TestPlotRanges(const void* block, bool testX, bool testY, bool split);
uint32_t TestXRange(const void* block, bool split);
uint32_t TestYRange(const void* block, bool split);
bool RangeWideEnough(const BcdReal& low, const BcdReal& high);

// ---- Presets ----
// The view-menu rows "Decimal", "Integer" and "Trig": the current app's window set (Decimal
// -15.9 to 15.9 by -10.9 to 10.9; Integer X -159 to 159, Y kept; Trig X ±10.406525665 in radians
// or ±596.25 in degrees, Y -10.9 to 10.9), then its Plot view opened → that opening's result (0
// when there is no current app or it refuses).
int32_t PlotPresetDecimal(const AppViewEntry* row);
int32_t PlotPresetInteger(const AppViewEntry* row);
int32_t PlotPresetTrig(const AppViewEntry* row);
