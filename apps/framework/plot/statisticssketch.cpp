/*
 * Draws statistical data sets as small marks, with optional joins and fitted curves, and traces
 * either the points or a fit. What is traced is packed into one word in gCalcState->tracedCurve: a
 * fit flag, the set and the point index. The traced X sits beside it in lastTracedX. The moving
 * methods change these two and then go through RetraceColumn, which derives the trace point and
 * cursor from them. UpdateTrace checks that the stored word still fits the data, and the caption
 * decodes the same word.
 */
#include "apps/framework/plot/statisticssketch.h"

#include <string>

#include "core/calcstate.h"
#include "core/textwriter.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "numbers/roundedops.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/gfx/lines.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"
#include "ui/services/uilinks.h"

namespace Grapher {

namespace {

using rounded::Round12;
using rounded::Undefined;

int32_t MarkShape(const StatPlotRecord* r) {
  // The shape is in bits 6 to 9: an attribute of 0xC0 gives 3. Values 7 to 15 fall back to shape
  // 0.
  const int32_t shape = (r->attribute >> 6) & 0xF;
  return shape <= 6 ? shape : 0;
}

StatDataSet DataSet(const StatPlotRecord* r) { return StatDataSet{r->singleValue, r->x, r->y}; }

// Far pixels kept short of overflowing the line walk.
int32_t Near(int32_t p) { return p < -10000 ? -10000 : p > 10000 ? 10000 : p; }

}  // namespace

uint32_t CStatisticsSketch::Word() { return gCalcState ? uint32_t(gCalcState->tracedCurve) : 0; }
void CStatisticsSketch::SetWord(uint32_t word) {
  if (gCalcState) gCalcState->tracedCurve = int32_t(word);
}

// Zero covers a set number out of range, a missing record and a missing column alike, so a count
// above zero is the test that a set can be read.
uint32_t CStatisticsSketch::Count(int32_t set) {
  const StatPlotRecord* r = set >= 0 && set < STAT_SET_COUNT ? source->PlotRecord(set) : nullptr;
  return r && r->x && r->y ? r->count : 0;
}

// The record is used without a test: call this, and PointY, only with i below Count(set).
BcdReal CStatisticsSketch::PointX(int32_t set, uint32_t i) {
  const StatDataSet s = DataSet(source->PlotRecord(set));
  BcdReal v;
  PackedToBcd(DataSetX(&s, 0, i), &v);
  return v;
}

BcdReal CStatisticsSketch::PointY(int32_t set, uint32_t i) {
  const StatDataSet s = DataSet(source->PlotRecord(set));
  BcdReal v;
  PackedToBcd(DataSetY(&s, 0, i), &v);
  return v;
}

void CStatisticsSketch::UpdateTrace() {
  if (!gCalcState) return;
  const uint32_t word = Word();
  const int32_t set = Set(word);
  // The trace survives only if its set is still checked and has points. A fit also needs its X
  // inside the X range, and a data trace an index that still exists, as lists may have become
  // shorter.
  bool keep = set < STAT_SET_COUNT && (source->CheckedSets() & (1u << set)) && Count(set) > 0;
  if (keep && OnFit(word)) {
    PlotRange r;
    XRange(&r);
    const BcdReal x = gCalcState->lastTracedX;
    keep = !BcdIsUndefined(&x) && BcdGreaterEqual(&x, &r.min) && BcdLessEqual(&x, &r.max);
  } else if (keep) {
    keep = Point(word) < Count(set);
  }
  // A trace that is on is also dropped when the source no longer allows it.
  if (keep && (gCalcState->traceWord & TRACE_ON) && !source->TraceTest()) keep = false;
  if (keep) return;
  SetWord(0);
  gCalcState->lastTracedX = BcdReal{};
  const bool on = source->TraceTest();
  // The row bits are all set again, and the on bit follows the source's present answer.
  gCalcState->traceWord = (gCalcState->traceWord & ~TRACE_ON) | TRACE_ROW_MASK | (on ? TRACE_ON : 0);
  if (on) {
    const uint32_t checked = source->CheckedSets();
    // The trace restarts at the first point of the lowest-numbered checked set. If tracing is not
    // allowed the word stays 0.
    for (int32_t k = 0; k < STAT_SET_COUNT; ++k)
      if (checked & (1u << k)) {
        SetWord(Pack(false, k, 0));
        break;
      }
  }
}

void CStatisticsSketch::RetraceColumn() {
  const uint32_t word = Word();
  const int32_t set = Set(word);
  if (set >= STAT_SET_COUNT) return;
  BcdReal x, y;
  if (OnFit(word)) {
    x = gCalcState ? gCalcState->lastTracedX : Undefined();
    // The model's item numbers match the set numbers, so the set selects its own fit.
    model->EvaluateItem(&y, set, x, nullptr);
  } else {
    // A stale index leaves the cursor and the trace values as they were.
    if (Point(word) >= Count(set)) return;
    x = PointX(set, Point(word));
    y = PointY(set, Point(word));
  }
  model->SetTracePointValues(x, y, this, 1);
  if (BcdIsUndefined(&x)) return;
  int32_t column, row;
  PointPixels(x, y, &column, &row);
  // Where the fit has no value the cursor still moves sideways but keeps its old row.
  if (BcdIsUndefined(&y)) row = cursor.y;
  fitColumn = column;
  SetCursorPixel(SketchPoint{column, row}, column, row, 1);
}

// On a fit the tapped X is taken as it is. On data the trace goes to the nearest point of the same
// set, measured in plot values rather than pixels, so the axis scales play no part.
void CStatisticsSketch::TraceToX(TapPoint* record) {
  if (!record || BcdIsUndefined(&record->x)) return;
  const uint32_t word = Word();
  const int32_t set = Set(word);
  if (OnFit(word)) {
    if (gCalcState) gCalcState->lastTracedX = record->x;
  } else {
    const uint32_t count = Count(set);
    if (count == 0) return;
    // From the last point; a later one wins only when strictly nearer.
    uint32_t best = count - 1;
    BcdReal bestDistance = Undefined();
    // The walk runs from the highest index down, so ties go to the higher one: with points (1, 0)
    // and (3, 0), a tap at (2, 0) picks the second.
    for (uint32_t i = count; i-- > 0;) {
      const BcdReal dx = rounded::Sub(PointX(set, i), record->x), dy = rounded::Sub(PointY(set, i), record->y);
      // Squares order as their roots do.
      const BcdReal d = rounded::Add(rounded::Mul(dx, dx), rounded::Mul(dy, dy));
      if (BcdIsUndefined(&bestDistance) || BcdLess(&d, &bestDistance)) {
        bestDistance = d;
        best = i;
      }
    }
    SetWord(Pack(false, set, best));
    if (gCalcState) gCalcState->lastTracedX = PointX(set, best);
  }
  RetraceColumn();
}

// On a fit n counts pixel columns, on data it counts points in list order, which need not be the
// order of X.
int32_t CStatisticsSketch::MoveTrace(int32_t n) {
  const uint32_t word = Word();
  const int32_t set = Set(word);
  if (OnFit(word)) {
    const int32_t column = cursor.x + n;
    if (column < 0 || column >= width) return 0;  // refused without a flash
    if (gCalcState) gCalcState->lastTracedX = Round12(PixelToValue(&xAxis, column));
    RetraceColumn();
    return 1;
  }
  const uint32_t count = Count(set);
  if (count == 0) return 0;
  // The sum is signed and 64 bits wide so that a step left of point 0 goes negative and can be cut
  // to 0.
  int64_t index = int64_t(Point(word)) + n;
  if (index < 0) index = 0;
  if (index > int64_t(count) - 1) index = int64_t(count) - 1;
  // With 5 points, +4 from index 3 is cut to 4 and counts as a move, while +1 from index 4 changes
  // nothing and flashes. A step of 0 is let through because SelectCurve uses it to refresh the
  // trace.
  if (uint32_t(index) == Point(word) && n != 0) {
    FlashUiError();
    return 0;
  }
  SetWord(Pack(false, set, uint32_t(index)));
  if (gCalcState) gCalcState->lastTracedX = PointX(set, uint32_t(index));
  RetraceColumn();
  return 1;
}

int32_t CStatisticsSketch::SelectCurve(int32_t step) {
  const uint32_t word = Word();
  bool fit = OnFit(word);
  int32_t set = Set(word);
  uint32_t index = Point(word);
  const BcdReal previous = gCalcState ? gCalcState->lastTracedX : Undefined();
  // S1 data, S1 fit, S2 data, …: down from data to its fit, from a fit to the next set's data.
  bool changeSet = false;
  if (step > 0) {
    // Each step swaps data and fit; the set changes only on leaving a fit downwards or data
    // upwards. Down from the S1 fit gives S2 data, and up from S2 data gives the S1 fit.
    changeSet = fit;
    fit = !fit;
  } else {
    changeSet = !fit;
    fit = !fit;
  }
  if (changeSet) {
    int32_t next = set;
    for (int32_t i = 0; i < STAT_SET_COUNT; ++i) {
      // Adding the count before the second remainder wraps negative numbers: from set 0, a step up
      // gives -1 and then the last set. Sets without points are passed over, and after a full
      // round the search is back at the starting set.
      next = ((next + (step > 0 ? 1 : -1)) % STAT_SET_COUNT + STAT_SET_COUNT) % STAT_SET_COUNT;
      if (Count(next) > 0) break;
    }
    set = next;
    const uint32_t count = Count(set);
    // Index 9 carried into a set of 4 points becomes 3. This is also kept in the word when the new
    // trace is a fit.
    if (count > 0 && index > count - 1) index = count - 1;
  }
  if (!fit) {
    // The point whose X lies nearest the previous trace X, the first one on ties.
    const uint32_t count = Count(set);
    BcdReal bestDistance = Undefined();
    // Only X is compared here, unlike in TraceToX. With no previous X the loop does not run and
    // the index from above stands.
    for (uint32_t i = 0; i < count && !BcdIsUndefined(&previous); ++i) {
      BcdReal d = rounded::Sub(PointX(set, i), previous);
      BcdAbs(&d);
      if (BcdIsUndefined(&bestDistance) || BcdLess(&d, &bestDistance)) {
        bestDistance = d;
        index = i;
      }
    }
  }
  SetWord(Pack(fit, set, index));
  if (!fit && Count(set) > 0 && gCalcState) gCalcState->lastTracedX = PointX(set, index);
  // On data this retraces the chosen point. On a fit it first sets the traced X to the value of
  // the cursor's present column, so the trace passes to the curve at the same place on screen.
  MoveTrace(0);
  return 1;
}

// On data this goes to the first entry of the list without comparing X values. On a fit the stored
// X is kept and only traced again.
void CStatisticsSketch::JumpToXMin() {
  const uint32_t word = Word();
  if (!OnFit(word) && Count(Set(word)) > 0) {
    SetWord(Pack(false, Set(word), 0));
    if (gCalcState) gCalcState->lastTracedX = PointX(Set(word), 0);
  }
  RetraceColumn();
}

void CStatisticsSketch::JumpToXMax() {
  const uint32_t word = Word();
  const uint32_t count = Count(Set(word));
  if (!OnFit(word) && count > 0) {
    // The last entry in list order, the counterpart of JumpToXMin.
    SetWord(Pack(false, Set(word), count - 1));
    if (gCalcState) gCalcState->lastTracedX = PointX(Set(word), count - 1);
  }
  RetraceColumn();
}

void CStatisticsSketch::DrawCurves(PlotTarget* target) {
  const uint32_t checked = source->CheckedSets();
  // The fits are drawn first so that the joins and marks lie over them. List rows beyond the
  // number of sets are skipped.
  if (CPlotModel::PlotFlags() & STAT_PLOT_FITS) {
    for (int32_t k = model->list.count - 1; k >= 0; --k) {
      if (k >= STAT_SET_COUNT || !(checked & (1u << k))) continue;
      if (target->Stopped()) return;
      target->colour = ItemColour15(model->list.Colour(k));
      model->DrawItem(target, k);
    }
  }
  const bool join = (CPlotModel::PlotFlags() & STAT_PLOT_JOIN) != 0;
  const bool second = gCalcState && BlockTheme(gCalcState->persistent) != 0;
  // The joins in the theme's foreground.
  const uint16_t lineColour = DesktopThemeColour(305);
  const int32_t ox = target->originX, oy = target->originY;
  // Counting down leaves the first set's marks on top.
  for (int32_t k = STAT_SET_COUNT - 1; k >= 0; --k) {
    const uint32_t count = Count(k);
    if (count == 0) continue;
    const uint16_t* mark = StatMark(MarkShape(source->PlotRecord(k)), second);
    int32_t px = 0, py = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // The pixel is limited before the origin is taken off, so x and y are surface coordinates.
      const int32_t x = Near(ValueToPixel(&xAxis, PointX(k, i))) - ox;
      const int32_t y = Near(ValueToPixel(&yAxis, PointY(k, i))) - oy;
      // The join is drawn before this point's mark, so the mark covers the line's end.
      if (join && i > 0 && target->window) DrawLine(target->window, px, py, x, y, lineColour);
      if (target->window)
        for (int32_t r = 0; r < 3; ++r)
          for (int32_t c = 0; c < 3; ++c) target->window->SetPixel(x - 1 + c, y - 1 + r, mark[3 * r + c]);
      px = x;
      py = y;
      // A break ends the whole drawing, including the sets still to come.
      if (IsBreakRequested(&target->abortFlags)) return;
    }
  }
}

// ---- The caption ----

void CStatisticsCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  const uint32_t word = gCalcState ? uint32_t(gCalcState->tracedCurve) : 0;
  if (CStatisticsSketch::OnFit(word)) {
    DrawTwoColumns(textContext, u"X: ", &model->traceX, u"PREDY: ", &model->traceY);
    return;
  }
  // Sets and points are shown counting from 1: set 0, point 4 reads "S1:5 X:".
  const std::u16string label = u"S" + std::u16string(1, char16_t(u'1' + CStatisticsSketch::Set(word))) + u":" +
                               [&] {
                                 std::u16string n;
                                 // The decimal digits are plain ASCII, so widening each char gives
                                 // the right UTF-16 unit.
                                 for (char c : std::to_string(CStatisticsSketch::Point(word) + 1)) n += char16_t(c);
                                 return n;
                               }() +
                               u" X:";
  DrawTwoColumns(textContext, label.c_str(), &model->traceX, u"Y:", &model->traceY);
}

void CStatisticsCaption::DrawDefinitionReadout(Utf16TextWriter* textContext) {
  const uint32_t word = gCalcState ? uint32_t(gCalcState->tracedCurve) : 0;
  const int32_t set = CStatisticsSketch::Set(word);
  const std::u16string label = u"S" + std::u16string(1, char16_t(u'1' + set)) + u": ";
  int32_t at = DrawLabel(textContext, label.c_str(), LeftMargin());
  if (CStatisticsSketch::OnFit(word)) {
    // Part 2 is the text shown for a fit; parts 0 and 1 are the pair shown for the data.
    DrawCutText(this, textContext, source->SetText(set, 2), at, width - RightMargin());
    return;
  }
  at = DrawLabel(textContext, source->SetText(set, 0), at);
  at = DrawLabel(textContext, u",", at);
  // Only the last text is cut to the room left before the right margin; the first is drawn in
  // full.
  DrawCutText(this, textContext, source->SetText(set, 1), at, width - RightMargin());
}

}  // namespace Grapher
