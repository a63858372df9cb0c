/*
 * Reads and writes the plot setup in an app's state block, tests its ranges and applies the preset
 * windows. The state is addressed in 4-byte words, and the PLOT_ constants used here are such word
 * numbers. A preset takes the current app's block for writing, stores its limits there and then
 * opens the plot view; without a block it answers 0 and opens nothing.
 */
#include "apps/framework/plotsetup.h"

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/printer/printservices.h"
#include "numbers/plotranges.h"

// The word number times 4 is the byte offset, so word 3 starts at byte 12.
BcdReal StateReal(const void* state, uint32_t word) {
  return BcdRealFromBytes(static_cast<const uint8_t*>(state) + 4 * word);
}

void SetStateReal(void* state, uint32_t word, const BcdReal& x) {
  BcdRealToBytes(&x, static_cast<uint8_t*>(state) + 4 * word);
}

// Built byte by byte, lowest byte first, so the address needs no alignment: the bytes 34 12 00 00
// read as 0x1234. The top byte is cast before the shift because a value of 0x80 or more would not
// fit a signed int there.
uint32_t StateWord(const void* state, uint32_t word) {
  const uint8_t* at = static_cast<const uint8_t*>(state) + 4 * word;
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

void SetStateWord(void* state, uint32_t word, uint32_t value) {
  PutStateWordImage(static_cast<uint8_t*>(state) + 4 * word, value);
}

// ---- Range tests ----

namespace {

PlotRange BlockRange(const void* block, uint32_t minWord, uint32_t maxWord) {
  return PlotRange{StateReal(block, minWord), StateReal(block, maxWord)};
}

}  // namespace

uint32_t TestXRange(const void* block, bool split) {
  PlotRange x = BlockRange(block, PLOT_XMIN, PLOT_XMAX);
  return CheckXRange(&x, split ? 1 : 0);
}

uint32_t TestYRange(const void* block, bool split) {
  PlotRange y = BlockRange(block, PLOT_YMIN, PLOT_YMAX);
  return CheckYRange(&y, split ? 1 : 0);
}

// Answers the text id of the first failing test, or 0 when the ranges pass; a bad X range hides a
// bad Y range.
uint32_t TestPlotRanges(const void* block, bool testX, bool testY, bool split) {
  if (testX) {
    if (uint32_t text = TestXRange(block, split)) return text;
  }
  return testY ? TestYRange(block, split) : 0;
}

bool RangeWideEnough(const BcdReal& low, const BcdReal& high) {
  PlotRange pair{low, high};
  return IntervalWiderThanTolerance(&pair);
}

// ---- Presets ----

namespace {

constexpr BcdReal kDecimalX = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0159000000000000ull);  // 15.9
constexpr BcdReal kDecimalY = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0109000000000000ull);  // 10.9
// The same digits as 15.9, with the exponent one higher.
constexpr BcdReal kIntegerX = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0159000000000000ull);  // 159

void SetSymmetric(void* state, uint32_t minWord, uint32_t maxWord, const BcdReal& half) {
  SetStateReal(state, minWord, BcdNegateValue(&half));
  SetStateReal(state, maxWord, half);
}

// The current app's plot setup block for writing; null when there is none.
void* CurrentPlotSetup() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  // Tested before StateForWrite, so that no limits are written into the state of an app without a
  // plot setup.
  if (!app || !AppHasPlotSetup(app->header.appIndex)) return nullptr;
  return CAppInstance::StateForWrite(app);
}

int32_t OpenPlotView() { return CalcState::RunAppAction(gCalcState, APP_VIEW_PLOT, nullptr); }

}  // namespace

int32_t PlotPresetDecimal(const AppViewEntry*) {
  void* state = CurrentPlotSetup();
  if (!state) return 0;
  SetSymmetric(state, PLOT_XMIN, PLOT_XMAX, kDecimalX);
  SetSymmetric(state, PLOT_YMIN, PLOT_YMAX, kDecimalY);
  return OpenPlotView();
}

int32_t PlotPresetInteger(const AppViewEntry*) {
  void* state = CurrentPlotSetup();
  if (!state) return 0;
  // Only X is set; Y keeps its stored limits.
  SetSymmetric(state, PLOT_XMIN, PLOT_XMAX, kIntegerX);
  return OpenPlotView();
}

int32_t PlotPresetTrig(const AppViewEntry*) {
  void* state = CurrentPlotSetup();
  if (!state) return 0;
  // Radians take the radian window; degrees, gradians and degree-minute-second the degree window.
  PlotRangePair window{};
  PlotRangeDefaults(&window, CAppInstance::AngleSetting(gCalcState->currentApp) != ANGLE_RADIANS);
  SetStateReal(state, PLOT_XMIN, window.x.min);
  SetStateReal(state, PLOT_XMAX, window.x.max);
  SetStateReal(state, PLOT_YMIN, window.y.min);
  SetStateReal(state, PLOT_YMAX, window.y.max);
  return OpenPlotView();
}
