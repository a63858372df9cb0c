/*
 * Draws and traces the one-variable statistics plots and writes their captions. The traced plot
 * and item are packed into one word of the calculator state, which the sketches and the captions
 * share. A tap or a move first stores the new item with SetStat1VarTrace, then calls
 * RetraceColumn, which reads the word back, works out the point and passes it to the model and the
 * cursor. The captions then combine that word with the model's trace values. Plot data is read
 * through the Stat1VarSource side of the model, which may be absent.
 */
#include "ui/plotviews/stat1varplots.h"

#include <algorithm>
#include <string>

#include "core/calcstate.h"
#include "core/textwriter.h"
#include "numbers/conversions.h"
#include "numbers/plotpixels.h"
#include "numbers/roundedops.h"
#include "ui/gfx/bitmap.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"
#include "ui/plotviews/statmarks.h"
#include "ui/gfx/lines.h"
#include "ui/services/uilinks.h"

namespace Grapher {

namespace {

using rounded::Add;
using rounded::Div;
using rounded::Mul;
using rounded::Sub;

constexpr uint16_t BLACK = 0x0000;
// Margin in pixels beyond either end of an axis. For a 320 pixel width, Clamp keeps columns within
// -9999 to 10318, so shapes may still start or end well outside the window without carrying
// extreme coordinates into the drawing loops.
constexpr int32_t FAR_PIXEL = 9999;

// Gives null when the model does not implement Stat1VarSource, which is why the sketches and
// captions test source before they use it.
Stat1VarSource* SourceOf(CPlotModel* model) { return dynamic_cast<Stat1VarSource*>(model); }

BcdReal Int(int32_t n) { return IntToBcdValue(n); }

const BcdReal ZERO = IntToBcdValue(0);
// An undefined value equals nothing, not even another undefined one. Defined values are equal when
// neither is less than the other.
bool Equal(const BcdReal& a, const BcdReal& b) { return !BcdIsUndefined(&a) && !BcdIsUndefined(&b) && !BcdLess(&a, &b) && !BcdLess(&b, &a); }

BcdReal Half() { return Div(Int(1), Int(2)); }

// The pixel kept within reach of the drawing walks.
int32_t Clamp(int32_t p, int32_t limit) { return std::clamp(p, -FAR_PIXEL, limit + FAR_PIXEL - 1); }

// A filled rectangle between two pixel columns and two pixel rows, in target's pixels.
void FillBetween(PlotTarget* target, int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t colour) {
  if (!target->window) return;
  // The corners may come in either order, since a bar's value can lie above or below the zero
  // line. The right column and bottom row are left out, but width and height are at least 1, so a
  // bar of height zero still shows as a line.
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  FillRect(target->window, left - target->originX, top - target->originY, std::max(right - left, 1),
           std::max(bottom - top, 1), colour);
}

// Floor of a / b for b > 0, saturated to the 32-bit range.
int64_t FloorQuotient(const BcdReal& a, const BcdReal& b) {
  BcdReal q{}, r{};
  BcdDivMod(&a, &b, &q, &r);
  return BcdToInt(&q);
}

// The integer part of (Hmax − Hmin) / W, less one when there is no fraction: the last bin.
uint32_t LastBinOf(const BcdReal& width, const BcdReal& minimum, const BcdReal& maximum) {
  // A width that is not positive, or limits that are not in rising order, leave just bin 0 and
  // avoid a division by zero.
  if (!BcdGreater(&width, &ZERO) || !BcdLess(&minimum, &maximum)) return 0;
  BcdReal q{}, r{};
  const BcdReal span = Sub(maximum, minimum);
  BcdDivMod(&span, &width, &q, &r);
  int32_t n = BcdToInt(&q);
  // An exact division would otherwise count one bin too many. A span of 10 with width 2 gives
  // quotient 5 and no remainder, so the last bin is 4; a span of 9 gives quotient 4 with a
  // remainder, and the last bin is 4 as well.
  if (BcdIsZero(&r)) --n;
  return uint32_t(std::max(n, 0));
}

// Sets the model's trace point and the sketch's cursor from the same pair of values, so the two
// stay in step. The RetraceColumn methods end here.
void RetraceTo(CSketch* sketch, CPlotModel* model, const BcdReal& x, const BcdReal& y) {
  model->SetTracePointValues(x, y, sketch, 1);
  int32_t column = 0, row = 0;
  sketch->PointPixels(x, y, &column, &row);
  sketch->SetCursorPixel(SketchPoint{column, row}, column, row, 1);
}

void SetTraceValue(const BcdReal& v) {
  if (gCalcState) gCalcState->lastTracedX = v;
}

// Index i + n kept within 0 … last: a move past an end flashes and stops there.
uint32_t Step(uint32_t i, int32_t n, uint32_t last) {
  // The sum is formed in 64 bits so that a step below zero shows up as negative instead of
  // wrapping. With item 4, step 1 and last 4, k is 5, so the call flashes and returns 4. A step of
  // 0 also pulls back an item that lies past the end.
  int64_t k = int64_t(i) + n;
  if (k < 0 || k > int64_t(last)) {
    FlashUiError();
    k = std::clamp<int64_t>(k, 0, last);
  }
  return uint32_t(k);
}

// The next checked plot of the same type: it becomes current with its item clamped.
int32_t SelectNextPlot(CSketch* sketch, Stat1VarSource* source, int32_t step, uint32_t (*lastItem)(Stat1VarSource*, int32_t)) {
  const int32_t next = NextCheckedPlot(source, Stat1VarTracedPlot(), step);
  if (next < 0) return 0;
  // The trace word is stored before MoveTrace(0), because MoveTrace takes the plot and item from
  // it. Limiting the item to the new plot's last one first keeps that call from flashing when the
  // new plot is shorter.
  SetStat1VarTrace(next, std::min(Stat1VarTracedItem(), lastItem(source, next)));
  sketch->MoveTrace(0);
  return 1;
}

uint32_t LastDataItem(Stat1VarSource* source, int32_t plot) {
  const uint32_t n = source->DataCount(plot);
  // An empty list gives 0, as n - 1 would wrap to the largest unsigned value. Callers still
  // compare the item with DataCount before they read data.
  return n ? n - 1 : 0;
}
uint32_t LastBoxItem(Stat1VarSource*, int32_t) { return BOX_VALUE_COUNT - 1; }

// Mark shape 0 of the first table centred on the pixel; hollow leaves its white pixels out.
void DrawMark(PlotTarget* target, int32_t px, int32_t py, bool hollow) {
  if (!target->window) return;
  const uint16_t* mark = StatMark(0, false);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      const uint16_t pixel = mark[3 * r + c];
      // Skipped pixels keep what was drawn before, so a line under the mark shows through its
      // centre.
      if (hollow && pixel == STAT_MARK_WHITE) continue;
      target->window->SetPixel(px - target->originX - 1 + c, py - target->originY - 1 + r, pixel);
    }
}

// i = x truncated, kept within the items.
uint32_t TruncatedItem(const BcdReal& x, uint32_t count) {
  // An empty list gives item 0. With 3 items, an x of 3.7 lies past the end and gives item 2.
  return uint32_t(std::clamp<int64_t>(BcdToInt(&x), 0, count ? int64_t(count) - 1 : 0));
}

}  // namespace

uint16_t StatShade(uint16_t colour, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    // Each round takes every 5-bit channel to nine tenths and drops the fraction, so the result
    // depends on the number of rounds: 31 becomes 27, then 24, then 21. With n at 0 the colour
    // comes back as it was.
    const uint32_t r = (colour >> 10 & 0x1F) * 9 / 10, g = (colour >> 5 & 0x1F) * 9 / 10, b = (colour & 0x1F) * 9 / 10;
    colour = uint16_t(r << 10 | g << 5 | b);
  }
  return colour;
}

int32_t Stat1VarTracedPlot() {
  // The low four bits hold the plot and the bits above them the item. A negative word, or no
  // calculator state, reads as plot 0 and item 0, and a plot number that is too large is cut to
  // the last plot.
  const int32_t word = gCalcState ? gCalcState->tracedCurve : 0;
  return word < 0 ? 0 : std::min(word & 0xF, STAT1VAR_PLOT_COUNT - 1);
}
uint32_t Stat1VarTracedItem() {
  const int32_t word = gCalcState ? gCalcState->tracedCurve : 0;
  return word < 0 ? 0 : uint32_t(word) >> 4;
}
void SetStat1VarTrace(int32_t plot, uint32_t item) {
  // Plot 2 with item 5 is stored as 5 * 16 + 2 = 82, and the two readers get 2 and 5 back. The
  // item has to stay below 2^27, or the word no longer reads back as the same pair.
  if (gCalcState) gCalcState->tracedCurve = int32_t(uint32_t(plot & 0xF) | item << 4);
}

int32_t NextCheckedPlot(Stat1VarSource* source, int32_t plot, int32_t step) {
  const uint16_t type = source->PlotType(plot);
  int32_t k = plot;
  for (int32_t i = 1; i < STAT1VAR_PLOT_COUNT; ++i) {
    // Only the sign of step counts, and 0 goes forward. Adding the count after the first remainder
    // keeps the index in range when moving back from plot 0, where -1 becomes the last plot. The
    // loop visits the other plots once each and not the starting one, so -1 means that no other
    // plot qualifies.
    k = ((k + (step < 0 ? -1 : 1)) % STAT1VAR_PLOT_COUNT + STAT1VAR_PLOT_COUNT) % STAT1VAR_PLOT_COUNT;
    if (source->PlotChecked(k) && source->PlotType(k) == type) return k;
  }
  return -1;
}

CStat1VarSourceSketch::CStat1VarSourceSketch(const SketchRect& placement, CPlotModel* model)
    : CStat1VarSketch(placement, model), source(SourceOf(model)) {}

// ---- Histogram ----

uint32_t CStat1VarHistSketch::LastBin() {
  BcdReal w, lo, hi;
  source->HistogramSettings(&w, &lo, &hi);
  return LastBinOf(w, lo, hi);
}

BcdReal CStat1VarHistSketch::BinSum(uint32_t i) {
  BcdReal w, lo, hi;
  source->HistogramSettings(&w, &lo, &hi);
  // A bin is looked up by its upper edge, not by its position in the array. With minimum 0 and
  // width 5, bin 2 has the edge 15. A bin without a matching record has the sum 0, so gaps between
  // records can be traced too.
  const BcdReal edge = Add(lo, Mul(Int(int32_t(i) + 1), w));
  uint32_t count = 0;
  const StatBin* bins = source->Bins(&count);
  for (uint32_t b = 0; b < count; ++b) {
    const BcdReal e = LoadPackedReal(bins[b].upperEdge);
    if (Equal(e, edge)) return LoadPackedReal(bins[b].sum);
  }
  return Int(0);
}

void CStat1VarHistSketch::RetraceColumn() {
  if (!source) return;
  BcdReal w, lo, hi;
  source->HistogramSettings(&w, &lo, &hi);
  const uint32_t i = Stat1VarTracedItem();
  // The cursor stands over the middle of the bin: with minimum 0 and width 5, bin 2 is traced at
  // 2.5 * 5 = 12.5.
  const BcdReal centre = Add(lo, Mul(Add(Int(int32_t(i)), Half()), w));
  RetraceTo(this, model, centre, BinSum(i));
}

void CStat1VarHistSketch::TraceToX(TapPoint* record) {
  if (!source || !record || BcdIsUndefined(&record->x)) return;
  BcdReal w, lo, hi;
  source->HistogramSettings(&w, &lo, &hi);
  uint32_t bin = 0;
  if (BcdGreater(&record->x, &lo) && BcdGreater(&w, &ZERO)) {
    BcdReal x = record->x;
    // A tap at or beyond the maximum is taken as the maximum itself, which lands in the last bin.
    // The flag makes the caption close that bin's interval with a square bracket.
    if (BcdGreaterEqual(&x, &hi)) {
      x = hi;
      if (uint8_t* flag = source->LastBinFlag()) *flag = 1;
    }
    BcdReal q{}, r{};
    const BcdReal offset = Sub(x, lo);
    BcdDivMod(&offset, &w, &q, &r);
    int32_t k = BcdToInt(&q);
    // A value exactly on an edge goes to the bin below, in line with bins being known by their
    // upper edge. With minimum 0 and width 5, x = 10 gives quotient 2 and no remainder, hence bin
    // 1, while x = 12 gives bin 2.
    if (BcdIsZero(&r)) --k;
    bin = uint32_t(std::max(k, 0));
  }
  SetStat1VarTrace(Stat1VarTracedPlot(), bin);
  RetraceColumn();
}

int32_t CStat1VarHistSketch::MoveTrace(int32_t n) {
  if (!source) return 0;
  const int32_t plot = Stat1VarTracedPlot();
  int64_t i = Stat1VarTracedItem();
  // A move left from the first bin is refused here: it flashes and returns 0 without touching the
  // trace word or the cursor.
  if (i == 0 && n < 0) {
    FlashUiError();
    return 0;
  }
  i += n;
  const uint32_t last = LastBin();
  // Set before i is limited, so reaching the last bin and running past it both raise the flag, and
  // moving to an earlier bin clears it.
  if (uint8_t* flag = source->LastBinFlag()) *flag = i >= int64_t(last) ? 1 : 0;
  if (i > int64_t(last)) {
    i = last;
    FlashUiError();
  }
  SetStat1VarTrace(plot, uint32_t(i));
  // The trace value is the data value at the bin's index.
  if (uint32_t(i) < source->DataCount(plot)) SetTraceValue(source->DataValue(plot, uint32_t(i)));
  RetraceColumn();
  return 1;
}

// The histogram offers no change of curve, so the request only flashes and the trace stays as it
// is.
int32_t CStat1VarHistSketch::SelectCurve(int32_t) {
  FlashUiError();
  return 0;
}

void CStat1VarHistSketch::DrawCurves(PlotTarget* target) {
  if (!source) return;
  BcdReal w, lo, hi;
  source->HistogramSettings(&w, &lo, &hi);
  const uint16_t colour = source->PlotColour(Stat1VarTracedPlot());
  const int32_t y0 = Clamp(ValueToPixel(&yAxis, Int(0)), height);
  uint32_t count = 0;
  const StatBin* bins = source->Bins(&count);
  for (uint32_t b = 0; b < count && !target->Stopped(); ++b) {
    const BcdReal edge = LoadPackedReal(bins[b].upperEdge);
    // Records hold just the upper edge, so the left side is found by going back one bin width.
    const int32_t left = Clamp(ValueToPixel(&xAxis, Sub(edge, w)), width);
    const int32_t right = Clamp(ValueToPixel(&xAxis, edge), width);
    const int32_t top = Clamp(ValueToPixel(&yAxis, LoadPackedReal(bins[b].sum)), height);
    // Shades repeat every four bars, from the plain colour to three rounds of darkening, so that
    // neighbouring bars can be told apart without outlines.
    FillBetween(target, left, right, top, y0, StatShade(colour, int32_t(b % 4)));
  }
}

// ---- Box and whisker ----

BcdReal CStat1VarBoxWhiskSketch::BoxValue(int32_t plot, uint32_t i) {
  const StatBoxRecord* box = source ? source->Box(plot) : nullptr;
  if (!box) return rounded::Undefined();
  // The order matters: DrawCurves uses elements 1 to 3 as the box and 0 and 4 as the whisker ends,
  // and the caption's names are listed in the same sequence. An index past the end reads the
  // maximum.
  const PackedReal values[BOX_VALUE_COUNT] = {box->minimum, box->firstQuartile, box->median, box->thirdQuartile,
                                              box->maximum};
  return LoadPackedReal(values[std::min<uint32_t>(i, BOX_VALUE_COUNT - 1)]);
}

void CStat1VarBoxWhiskSketch::RetraceColumn() {
  const int32_t plot = Stat1VarTracedPlot();
  // The y value is the top edge of the plot's own box, as DrawCurves lays it out: 2 for plot 0, 4
  // for plot 1.
  RetraceTo(this, model, BoxValue(plot, Stat1VarTracedItem()), Int(2 * (plot + 1)));
}

void CStat1VarBoxWhiskSketch::TraceToX(TapPoint* record) {
  if (!record || BcdIsUndefined(&record->x)) return;
  const int32_t plot = Stat1VarTracedPlot();
  uint32_t best = 0;
  BcdReal bestDistance = rounded::Undefined();
  for (uint32_t i = 0; i < BOX_VALUE_COUNT; ++i) {
    BcdReal d = Sub(BoxValue(plot, i), record->x);
    BcdAbs(&d);
    // The undefined start value lets the first candidate in. The strict comparison then keeps the
    // lower index on a tie, so a tap at 3 between a minimum of 2 and a first quartile of 4 selects
    // the minimum.
    if (BcdIsUndefined(&bestDistance) || BcdLess(&d, &bestDistance)) {
      bestDistance = d;
      best = i;
    }
  }
  SetStat1VarTrace(plot, best);
  RetraceColumn();
}

int32_t CStat1VarBoxWhiskSketch::MoveTrace(int32_t n) {
  const int32_t plot = Stat1VarTracedPlot();
  const uint32_t i = Step(Stat1VarTracedItem(), n, BOX_VALUE_COUNT - 1);
  SetStat1VarTrace(plot, i);
  // For this plot the stored trace value is the box figure itself, which is also the x of the
  // traced point.
  SetTraceValue(BoxValue(plot, i));
  RetraceColumn();
  return 1;
}

int32_t CStat1VarBoxWhiskSketch::SelectCurve(int32_t step) {
  return source ? SelectNextPlot(this, source, step, LastBoxItem) : 0;
}

void CStat1VarBoxWhiskSketch::DrawCurves(PlotTarget* target) {
  if (!source) return;
  for (int32_t k = 0; k < STAT1VAR_PLOT_COUNT && !target->Stopped(); ++k) {
    // Every checked plot of type 1 is drawn, not only the traced one. A plot without a box record
    // is passed over.
    if (!source->PlotChecked(k) || source->PlotType(k) != 1 || !source->Box(k)) continue;
    const uint16_t colour = source->PlotColour(k);
    int32_t x[BOX_VALUE_COUNT];
    for (uint32_t i = 0; i < BOX_VALUE_COUNT; ++i) x[i] = Clamp(ValueToPixel(&xAxis, BoxValue(k, i)), width);
    // Each plot has its own band one unit high with a gap of one unit to the next. Plot 0 fills y
    // from 1 to 2 with its whiskers at 1.5, and plot 1 fills 3 to 4 with whiskers at 3.5.
    const int32_t bottom = Clamp(ValueToPixel(&yAxis, Int(2 * k + 1)), height);
    const int32_t top = Clamp(ValueToPixel(&yAxis, Int(2 * k + 2)), height);
    const int32_t middle = Clamp(ValueToPixel(&yAxis, Add(Int(2 * k + 1), Half())), height);
    // The median gets no line of its own; it shows as the border between the plain half and the
    // darker half of the box.
    FillBetween(target, x[1], x[2], top, bottom, colour);
    FillBetween(target, x[2], x[3], top, bottom, StatShade(colour, 2));
    FillBetween(target, x[0], x[0] + 1, top, bottom, BLACK);
    FillBetween(target, x[4], x[4] + 1, top, bottom, BLACK);
    FillBetween(target, x[0], x[1], middle, middle + 1, BLACK);
    FillBetween(target, x[3], x[4], middle, middle + 1, BLACK);
  }
}

// ---- Normal probability ----

void CStat1VarNPPSketch::RetraceColumn() {
  uint32_t count = 0;
  const StatNormalPoint* points = source ? source->NormalPoints(&count) : nullptr;
  const uint32_t i = Stat1VarTracedItem();
  // Without points, or with an item left over from a longer list, the previous trace point and
  // cursor stay in place.
  if (!points || i >= count) return;
  RetraceTo(this, model, LoadPackedReal(points[i].x), LoadPackedReal(points[i].z));
}

void CStat1VarNPPSketch::TraceToX(TapPoint* record) {
  uint32_t count = 0;
  const StatNormalPoint* points = source ? source->NormalPoints(&count) : nullptr;
  if (!points || !record || BcdIsUndefined(&record->x)) return;
  uint32_t best = 0;
  BcdReal bestDistance = rounded::Undefined();
  for (uint32_t i = 0; i < count; ++i) {
    // Nearness is measured in both coordinates and in axis values, not pixels, so it does not
    // depend on the scale of the window. On a tie the earlier point wins.
    const BcdReal dx = Sub(record->x, LoadPackedReal(points[i].x)), dy = Sub(record->y, LoadPackedReal(points[i].z));
    // Squares order as their roots do.
    const BcdReal d = Add(Mul(dx, dx), Mul(dy, dy));
    if (BcdIsUndefined(&bestDistance) || BcdLess(&d, &bestDistance)) {
      bestDistance = d;
      best = i;
    }
  }
  SetStat1VarTrace(Stat1VarTracedPlot(), best);
  RetraceColumn();
}

int32_t CStat1VarNPPSketch::MoveTrace(int32_t n) {
  if (!source) return 0;
  const int32_t plot = Stat1VarTracedPlot();
  uint32_t count = 0;
  // Only the count is wanted here; RetraceColumn fetches the points again for the item that is
  // stored.
  source->NormalPoints(&count);
  const uint32_t i = Step(Stat1VarTracedItem(), n, count ? count - 1 : 0);
  SetStat1VarTrace(plot, i);
  if (i < source->DataCount(plot)) SetTraceValue(source->DataValue(plot, i));
  RetraceColumn();
  return 1;
}

int32_t CStat1VarNPPSketch::SelectCurve(int32_t) {
  FlashUiError();
  return 0;
}

void CStat1VarNPPSketch::DrawCurves(PlotTarget* target) {
  uint32_t count = 0;
  const StatNormalPoint* points = source ? source->NormalPoints(&count) : nullptr;
  for (uint32_t i = 0; points && i < count && !target->Stopped(); ++i)
    DrawMark(target, Clamp(ValueToPixel(&xAxis, LoadPackedReal(points[i].x)), width),
             Clamp(ValueToPixel(&yAxis, LoadPackedReal(points[i].z)), height), false);
}

// ---- Line ----

void CStat1VarLineSketch::RetraceColumn() {
  if (!source) return;
  const int32_t plot = Stat1VarTracedPlot();
  const uint32_t i = Stat1VarTracedItem();
  if (i >= source->DataCount(plot)) return;
  // Data items are placed at x = 1, 2, 3 and so on, so item i stands at i + 1.
  RetraceTo(this, model, Int(int32_t(i) + 1), source->DataValue(plot, i));
}

void CStat1VarLineSketch::TraceToX(TapPoint* record) {
  if (!source || !record || BcdIsUndefined(&record->x)) return;
  const int32_t plot = Stat1VarTracedPlot();
  BcdReal rounded{};
  BcdRoundDigits(&record->x, 0, &rounded, 0);
  // The tap goes to the nearest position, then back to an index from 0. An x of 3.4 rounds to 3
  // and gives item 2; an x of 0.2 rounds to 0, gives -1 and is brought up to item 0.
  const int64_t i = int64_t(BcdToInt(&rounded)) - 1;
  SetStat1VarTrace(plot, uint32_t(std::clamp<int64_t>(i, 0, int64_t(LastDataItem(source, plot)))));
  RetraceColumn();
}

int32_t CStat1VarLineSketch::MoveTrace(int32_t n) {
  if (!source) return 0;
  const int32_t plot = Stat1VarTracedPlot();
  const uint32_t i = Step(Stat1VarTracedItem(), n, LastDataItem(source, plot));
  SetStat1VarTrace(plot, i);
  // With an empty list i is 0 and equals the count, so this test keeps the code from reading a
  // value that is not there.
  if (i < source->DataCount(plot)) SetTraceValue(source->DataValue(plot, i));
  RetraceColumn();
  return 1;
}

int32_t CStat1VarLineSketch::SelectCurve(int32_t step) {
  return source ? SelectNextPlot(this, source, step, LastDataItem) : 0;
}

void CStat1VarLineSketch::DrawCurves(PlotTarget* target) {
  // The window is tested here because DrawLine is handed it directly, while DrawMark and
  // FillBetween make their own test.
  if (!source || !target->window) return;
  for (int32_t k = 0; k < STAT1VAR_PLOT_COUNT; ++k) {
    const uint32_t n = source->DataCount(k);
    if (!source->PlotChecked(k) || source->PlotType(k) != 3 || n == 0) continue;
    const uint16_t colour = source->PlotColour(k);
    int32_t px = 0, py = 0;
    for (uint32_t j = 0; j < n && !target->Stopped(); ++j) {
      const int32_t x = Clamp(ValueToPixel(&xAxis, Int(int32_t(j) + 1)), width);
      const int32_t y = Clamp(ValueToPixel(&yAxis, source->DataValue(k, j)), height);
      // The first point has no predecessor and only sets px and py, so n points are joined by n -
      // 1 segments and a single point shows as a mark alone.
      if (j > 0) DrawLine(target->window, px - target->originX, py - target->originY, x - target->originX,
                          y - target->originY, colour);
      px = x;
      py = y;
    }
    // The marks over the joins.
    for (uint32_t j = 0; j < n; ++j)
      DrawMark(target, Clamp(ValueToPixel(&xAxis, Int(int32_t(j) + 1)), width),
               Clamp(ValueToPixel(&yAxis, source->DataValue(k, j)), height), true);
  }
}

// ---- Pareto ----

BcdReal CStat1VarParetoSketch::ShownValue(uint32_t i) {
  uint32_t count = 0;
  const StatParetoItem* items = source ? source->ParetoItems(&count) : nullptr;
  if (!items || i >= count) return rounded::Undefined();
  const uint8_t* cumulative = source->CumulativeFlag();
  // The cumulative flag decides which of the two figures is traced. An item past the end gives an
  // undefined value, which RetraceColumn takes as a sign to leave the trace alone.
  return LoadPackedReal(cumulative && *cumulative ? items[i].runningSum : items[i].value);
}

void CStat1VarParetoSketch::RetraceColumn() {
  const uint32_t i = Stat1VarTracedItem();
  const BcdReal y = ShownValue(i);
  if (BcdIsUndefined(&y)) return;
  // Item i is traced at i + 0.5, so item 2 stands at 2.5. TraceToX drops the fraction of a tap,
  // which brings any x from 2 up to 3 back to that item.
  RetraceTo(this, model, Add(Int(int32_t(i)), Half()), y);
}

void CStat1VarParetoSketch::TraceToX(TapPoint* record) {
  uint32_t count = 0;
  if (!source || !record || BcdIsUndefined(&record->x)) return;
  source->ParetoItems(&count);
  SetStat1VarTrace(Stat1VarTracedPlot(), TruncatedItem(record->x, count));
  RetraceColumn();
}

int32_t CStat1VarParetoSketch::MoveTrace(int32_t n) {
  uint32_t count = 0;
  if (!source) return 0;
  source->ParetoItems(&count);
  const uint32_t i = Step(Stat1VarTracedItem(), n, count ? count - 1 : 0);
  SetStat1VarTrace(Stat1VarTracedPlot(), i);
  SetTraceValue(ShownValue(i));
  RetraceColumn();
  return 1;
}

int32_t CStat1VarParetoSketch::SelectCurve(int32_t) {
  // Here the request to change curve switches between single values and running sums instead of
  // changing the plot.
  if (uint8_t* cumulative = source ? source->CumulativeFlag() : nullptr) *cumulative ^= 1;
  // A move of 0 keeps the item but recomputes its y, since the traced value depends on the flag
  // just switched.
  MoveTrace(0);
  return 1;
}

void CStat1VarParetoSketch::DrawCurves(PlotTarget* target) {
  uint32_t count = 0;
  const StatParetoItem* items = source ? source->ParetoItems(&count) : nullptr;
  if (!items || !target->window) return;
  BcdReal w, lo, hi, xTick, yTick;
  source->HistogramSettings(&w, &lo, &hi);
  TickSpacings(&xTick, &yTick);
  const uint16_t colour = source->PlotColour(Stat1VarTracedPlot());
  const int32_t y0 = Clamp(ValueToPixel(&yAxis, Int(0)), height);
  // The bars are painted first, then the running-sum line, then its marks, so that each pass lies
  // over the one before.
  for (uint32_t j = 0; j < count && !target->Stopped(); ++j) {
    const int32_t x1 = Clamp(ValueToPixel(&xAxis, Mul(Int(int32_t(j)), w)), width);
    // The right side is worked out just as the next bar's left side is, so both reach the same
    // pixel column and no gap opens between them.
    const int32_t x2 = Clamp(ValueToPixel(&xAxis, Mul(Int(int32_t(j) + 1), w)), width);
    const int32_t top = Clamp(ValueToPixel(&yAxis, Mul(LoadPackedReal(items[j].value), yTick)), height);
    FillBetween(target, x1, x2, top, y0, StatShade(colour, int32_t(j % 4)));
  }
  // Holds the previous point of the running-sum line in sketch pixels; the target's origin is
  // taken off only when a segment is drawn.
  int32_t px = 0, py = 0;
  for (uint32_t j = 0; j < count; ++j) {
    const int32_t x = Clamp(ValueToPixel(&xAxis, Add(Half(), Mul(Int(int32_t(j)), w))), width);
    const int32_t y = Clamp(ValueToPixel(&yAxis, LoadPackedReal(items[j].runningSum)), height);
    if (j > 0) DrawLine(target->window, px - target->originX, py - target->originY, x - target->originX,
                        y - target->originY, colour);
    px = x;
    py = y;
  }
  for (uint32_t j = 0; j < count; ++j)
    DrawMark(target, Clamp(ValueToPixel(&xAxis, Add(Half(), Mul(Int(int32_t(j)), w))), width),
             Clamp(ValueToPixel(&yAxis, LoadPackedReal(items[j].runningSum)), height), false);
}

// ---- Bar ----

void CStat1VarBarSketch::RetraceColumn() {
  if (!source) return;
  const int32_t plot = Stat1VarTracedPlot();
  const uint32_t i = Stat1VarTracedItem();
  BcdReal start{}, w{};
  // The trace stays where it was if the plot has no placement or the item lies past its data.
  if (!source->BarPlacement(plot, &start, &w) || i >= source->DataCount(plot)) return;
  // The middle of the bar: with start 0.25 and width 0.5, item 2 runs from 2.25 to 2.75 and is
  // traced at 2.5.
  RetraceTo(this, model, Add(Add(Int(int32_t(i)), start), Div(w, Int(2))), source->DataValue(plot, i));
}

void CStat1VarBarSketch::TraceToX(TapPoint* record) {
  if (!source || !record || BcdIsUndefined(&record->x)) return;
  const int32_t plot = Stat1VarTracedPlot();
  // Each item owns one unit of x, so the whole part of the tap is its index, even when the tap
  // falls in the space beside the bar. The result is kept within the list, and an empty list gives
  // 0.
  const int64_t i = std::clamp<int64_t>(BcdToInt(&record->x), 0, int64_t(LastDataItem(source, plot)));
  SetStat1VarTrace(plot, uint32_t(i));
  RetraceColumn();
}

int32_t CStat1VarBarSketch::MoveTrace(int32_t n) {
  if (!source) return 0;
  const int32_t plot = Stat1VarTracedPlot();
  SetStat1VarTrace(plot, Step(Stat1VarTracedItem(), n, LastDataItem(source, plot)));
  RetraceColumn();
  return 1;
}

int32_t CStat1VarBarSketch::SelectCurve(int32_t step) {
  return source ? SelectNextPlot(this, source, step, LastDataItem) : 0;
}

void CStat1VarBarSketch::DrawCurves(PlotTarget* target) {
  if (!source) return;
  const int32_t y0 = Clamp(ValueToPixel(&yAxis, Int(0)), height);
  for (int32_t k = 0; k < STAT1VAR_PLOT_COUNT; ++k) {
    BcdReal start{}, w{};
    // BarPlacement also fills in start and w, so the checks that come before it spare the call for
    // plots that are not drawn.
    if (!source->PlotChecked(k) || source->PlotType(k) != 4 || !source->BarPlacement(k, &start, &w)) continue;
    const uint16_t colour = source->PlotColour(k);
    const uint32_t n = source->DataCount(k);
    for (uint32_t j = 0; j < n && !target->Stopped(); ++j) {
      // Bars of one plot are one unit apart whatever their width, which leaves room for other
      // plots' bars when start differs between them.
      const BcdReal left = Add(start, Int(int32_t(j)));
      const int32_t x1 = Clamp(ValueToPixel(&xAxis, left), width), x2 = Clamp(ValueToPixel(&xAxis, Add(left, w)), width);
      const int32_t top = Clamp(ValueToPixel(&yAxis, source->DataValue(k, j)), height);
      FillBetween(target, x1, x2, top, y0, StatShade(colour, int32_t(j % 4)));
    }
  }
}

// ---- Captions ----

CStat1VarCaption::CStat1VarCaption(const BitmapTemplate& placement, CPlotModel* model)
    : CCaption(placement, model), source(SourceOf(model)) {}

CStat1VarBarCaption::CStat1VarBarCaption(const BitmapTemplate& placement, CPlotModel* model)
    : CStat1VarCaption(placement, model) {
  // This caption names the data list alone, so DrawDefinitionReadout leaves out the frequency
  // entry.
  withFrequency = false;
}

void CStat1VarCaption::DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t px, int32_t right) {
  // A null value draws nothing instead of being passed on to the base class.
  if (value) CCaption::DrawValue(textContext, value, px, right);
}

// The text is built in the caption's own label buffer, so the next call overwrites it and the
// result must be used or copied before then. Plots count from 0 but are shown from 1: plot 0 with
// ": " gives "H1: ".
const char16_t* CStat1VarCaption::PlotLabel(const char16_t* after) {
  Utf16TextWriter sink;
  sink.Init(label, sizeof label / sizeof label[0]);
  sink.AppendChar(u'H');
  sink.AppendChar(char16_t(u'1' + Stat1VarTracedPlot()));
  sink.AppendString(after);
  return label;
}

void CStat1VarCaption::DrawTracedReadout(Utf16TextWriter* textContext) { CCaption::DrawTracedReadout(textContext); }
void CStat1VarCaption::DrawPointReadout(Utf16TextWriter* textContext) { CCaption::DrawPointReadout(textContext); }

void CStat1VarCaption::DrawDefinitionReadout(Utf16TextWriter* textContext) {
  if (!source) return;
  const int32_t plot = Stat1VarTracedPlot();
  std::u16string text = PlotLabel(u": ");
  if (const char16_t* data = source->PlotEntryText(plot, 0, 0)) text += data;
  // The frequency text follows after a comma only when the caption wants it and the entry is not
  // empty, so no comma is left hanging.
  if (const char16_t* freq = withFrequency ? source->PlotEntryText(plot, 1, 0) : nullptr; freq && *freq) {
    text += u",";
    text += freq;
  }
  DrawCutText(this, textContext, text.c_str(), LeftMargin(), width - RightMargin());
}

namespace {

// "label" and the value as one text.
void DrawOneText(CStat1VarCaption* caption, Utf16TextWriter* textContext, const char16_t* label, const BcdReal& value) {
  char16_t number[40];
  FormatCaptionValue(number, &value, 255);
  const std::u16string text = std::u16string(label) + number;
  DrawCutText(caption, textContext, text.c_str(), caption->LeftMargin(), caption->width - caption->RightMargin());
}

std::u16string Decimal(uint32_t n) {
  std::u16string s;
  // std::to_string yields plain ASCII digits, so each char widens to one UTF-16 unit unchanged.
  for (char c : std::to_string(n)) s += char16_t(c);
  return s;
}

}  // namespace

void CStat1VarHistCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  if (!source) return;
  BcdReal w, lo, hi;
  source->HistogramSettings(&w, &lo, &hi);
  const uint32_t i = Stat1VarTracedItem();
  // With minimum 0 and width 5, item 2 of plot 0 reads "H1[10…15)". The round bracket turns square
  // when the last-bin flag is set, as the maximum itself belongs to that bin.
  const BcdReal lower = Add(lo, Mul(Int(int32_t(i)), w)), upper = Add(lower, w);
  char16_t a[40], b[40];
  FormatCaptionValue(a, &lower, 255);
  FormatCaptionValue(b, &upper, 255);
  const uint8_t* last = source->LastBinFlag();
  const std::u16string first = std::u16string(PlotLabel(u"[")) + a + u"\u2026" + b + (last && *last ? u"]" : u")");
  DrawTwoColumns(textContext, first.c_str(), nullptr, u"F:", &model->traceY);
}

void CStat1VarBoxWhiskCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  static const char16_t* const NAMES[BOX_VALUE_COUNT] = {u"Min", u"Q1", u"Med", u"Q3", u"Max"};
  // The item comes from the shared trace word, so it is limited before it is used as an index into
  // the five names.
  const uint32_t i = std::min<uint32_t>(Stat1VarTracedItem(), BOX_VALUE_COUNT - 1);
  const std::u16string label = std::u16string(PlotLabel(u"[")) + NAMES[i] + u"]: ";
  // The figure is taken from traceX because a box plot lays its values along x; y only tells which
  // plot it is.
  DrawOneText(this, textContext, label.c_str(), model->traceX);
}

void CStat1VarNPPCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  DrawTwoColumns(textContext, PlotLabel(u":  X:"), &model->traceX, u"Y:", &model->traceY);
}

void CStat1VarLineCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  // Items are stored from 0 and shown from 1, matching the x position at which the line plot draws
  // them.
  const std::u16string label = std::u16string(PlotLabel(u"[")) + Decimal(Stat1VarTracedItem() + 1) + u"]: ";
  DrawOneText(this, textContext, label.c_str(), model->traceY);
}

CStat1VarParetoCaption::CStat1VarParetoCaption(const BitmapTemplate& placement, CPlotModel* model)
    : CStat1VarCaption(placement, model) {
  withFrequency = false;
}

BcdReal CStat1VarParetoCaption::Percentage(const BcdReal& value, const BcdReal& total) {
  BcdReal share = Mul(Div(value, total), Int(100)), out{};
  // Rounded to two decimals: 1 out of 3 gives 33.33.
  BcdRoundDigits(&share, 2, &out, 0);
  return out;
}

void CStat1VarParetoCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  if (!source) return;
  uint32_t count = 0;
  const StatParetoItem* items = source->ParetoItems(&count);
  const uint8_t* cumulative = source->CumulativeFlag();
  // The last running sum is the total of all items. It is used in both modes, so the share is
  // always measured against the whole.
  const BcdReal total = items && count ? LoadPackedReal(items[count - 1].runningSum) : Int(0);
  const BcdReal shown = model->traceY;
  // The traced y is a single value or a running sum, depending on the flag, and the label chosen
  // below has to follow the same flag. For values 5, 3 and 2, the second item gives 30 alone and
  // 80 cumulatively.
  const BcdReal share = Percentage(shown, total);
  const std::u16string label = PlotLabel(u": ");
  DrawTwoColumns(textContext, label.c_str(), &shown,
                 cumulative && *cumulative ? u"Cumulative % of Total: " : u"% of Total ", &share);
}

void CStat1VarBarCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  const std::u16string label = std::u16string(PlotLabel(u"[")) + Decimal(Stat1VarTracedItem() + 1) + u"]: ";
  // Shows the bar's height from the model's trace point, since x is only the bar's position.
  DrawOneText(this, textContext, label.c_str(), model->traceY);
}

}  // namespace Grapher
