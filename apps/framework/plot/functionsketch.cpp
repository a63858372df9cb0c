/*
 * Traces and draws the curves of a function plot. Trace movements of different kinds end in
 * TraceColumn, which turns a pixel column into an x, evaluates the current item there, stores the
 * x in the model and places the cursor. The tangent is computed from that stored x, so the x must
 * be set before ComputeTangent runs. It is drawn by exclusive-or, so the old segment has to be
 * drawn once more before its record changes.
 */
#include "apps/framework/plot/functionsketch.h"

#include <cstdlib>

#include "apps/framework/equationtemplate.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/derivative/derive.h"
#include "language/namedreal.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "numbers/roundedops.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/fineline.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"

namespace Grapher {

namespace {

using rounded::Round12;
using rounded::Undefined;

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

bool Tracing() { return gCalcState && (gCalcState->traceWord & TRACE_ON); }

BcdReal CurrentX() { return gCalcState ? gCalcState->lastTracedX : Undefined(); }

// The y step per pixel of the y axis.
BcdReal YStep(const SketchAxis* axis) {
  PlotRange r;
  EffectiveRange(axis, SketchAxisSkip(axis), &r);
  BcdReal width, step;
  BcdSubRound(&r.max, &r.min, &width);
  const BcdReal span = IntToBcdValue(SketchAxisSpan(axis));
  BcdDivRound(&width, &span, &step);
  return step;
}

using rounded::Add;
using rounded::Div;
using rounded::Mul;
using rounded::Sub;

// Gives the value that turns b into the weighted mix when it is exclusive-ored over b, channel by
// channel. With c = 0, b = 31 and weights 5 and 27 swapped to 27 for c: (0 + 155 + 16) / 32 = 5,
// and 5 ^ 31 = 26; drawing 26 over 31 shows 5, and drawing it again brings 31 back.
uint16_t Mix(uint16_t c, uint16_t b, uint32_t wc, uint32_t wb) {
  uint16_t out = 0;
  for (int shift = 0; shift < 15; shift += 5) {
    const uint32_t cc = (c >> shift) & 0x1F, bb = (b >> shift) & 0x1F;
    const uint32_t m = (wc * cc + wb * bb + 16) / 32;
    out |= uint16_t(((m ^ bb) & 0x1F) << shift);
  }
  return out;
}

}  // namespace

// ---- The x sketch ----

void CXSketch::XRange(PlotRange* out) { EffectiveRange(&xAxis, SketchAxisSkip(&xAxis), out); }

void CXSketch::XStep(BcdReal* out) {
  PlotRange r;
  XRange(&r);
  BcdReal width = Sub(r.max, r.min);
  const BcdReal span = IntToBcdValue(SketchAxisSpan(&xAxis));
  *out = Div(width, span);
}

// ---- Tracing ----

void CFunctionSketch::TraceColumn(int32_t column) {
  const bool overlay = tangent.valid && model->WantsOverlay();
  // The old segment goes while tangent still holds its end points; after ComputeTangent they would
  // be lost and the line would stay on the picture.
  if (overlay) DrawTangent();
  traceColumn = column;
  const BcdReal x = Round12(PixelToValue(&xAxis, column));
  BcdReal y = Undefined();
  if (model->list.count > 0) model->EvaluateItem(&y, model->CurrentItem(), x, nullptr);
  model->SetLastTracedX(x, 0);
  model->SetTracePointValues(x, y, this, 1);
  // Where the curve is undefined the cursor keeps its row and only moves sideways; a value above
  // or below the window puts it on the nearest edge row.
  const int32_t row = BcdIsUndefined(&y) ? cursor.y : Clamp(ValueToPixel(&yAxis, y), 0, height - 1);
  const SketchPoint at{column, row};
  SetCursorPixel(at, column, row, 1);
  if (model->WantsOverlay()) {
    ComputeTangent();
    if (tangent.valid) DrawTangent();
  }
}

void CFunctionSketch::StartTrace(uint32_t cursorFlags) {
  if (!Tracing()) return;
  const BcdReal x = CurrentX();
  const int32_t column = BcdIsUndefined(&x) ? -1 : ValueToPixel(&xAxis, x);
  // The trace starts in the middle column when the caller asks for it by bit 0, or when the last X
  // is undefined or lies outside the window.
  if ((cursorFlags & 1) || column < 0 || column > width - 1) {
    TraceColumn(width / 2);
  } else {
    // The model keeps no pinned X yet: the X of the column.
    TraceColumn(column);
  }
}

void CFunctionSketch::UpdateTrace() {
  if (!gCalcState) return;
  const int32_t items = model->list.count;
  // The unsigned comparison catches a negative curve number as well as one past the end, and with
  // no items it holds for every number.
  if (uint32_t(gCalcState->tracedCurve) >= uint32_t(items)) {
    gCalcState->tracedCurve = 0;
    gCalcState->lastTracedX = Undefined();
    gCalcState->traceWord |= TRACE_ROW_MASK;
    if (items >= 1)
      gCalcState->traceWord |= TRACE_ON;
    else
      gCalcState->traceWord &= ~TRACE_ON;
  }
  PlotRange r;
  XRange(&r);
  const BcdReal x = gCalcState->lastTracedX;
  // An X outside the visible range is replaced by the X of the column the cursor last stood on, so
  // the trace stays in the window after the range has changed.
  if (!(BcdGreaterEqual(&x, &r.min) && BcdLessEqual(&x, &r.max)))
    gCalcState->lastTracedX = Round12(PixelToValue(&xAxis, traceColumn));
}

void CFunctionSketch::TraceToCurrentX() {
  const BcdReal x = CurrentX();
  if (BcdIsUndefined(&x)) return;
  TraceColumn(Clamp(ValueToPixel(&xAxis, x), 0, width - 1));
}

void CFunctionSketch::ClampPoint(SketchPoint* point) {
  point->x = Clamp(point->x, 0, width - 1);
  // With items in the list the row is left alone, since TraceColumn takes it from the curve; an
  // empty plot has only the window to bound it.
  if (model->list.count == 0) point->y = Clamp(point->y, 0, height - 1);
}

void CFunctionSketch::RetraceColumn() { TraceColumn(traceColumn); }

void CFunctionSketch::TraceToX(TapPoint* record) {
  if (!record || BcdIsUndefined(&record->x)) return;
  if (gCalcState) gCalcState->lastTracedX = record->x;
  // TraceColumn then hands the model the X of the nearest column, so the record's X decides only
  // which column is taken.
  TraceToCurrentX();
}

void CFunctionSketch::TracePoint(TapPoint* record) {
  BcdReal y = Undefined();
  if (model->list.count > 0) model->EvaluateItem(&y, model->CurrentItem(), record->x, nullptr);
  record->y = y;
}

int32_t CFunctionSketch::MoveTrace(int32_t n) {
  const int32_t column = traceColumn + n;
  // Past an edge the picture pans, so the cursor stays on the window's last column.
  const int32_t clamped = Clamp(column, 0, width - 1);
  // With width 320, column 318 and n = 5 the target is 323: the picture is scrolled by -4 and the
  // trace is taken at column 319. The scroll comes first, because TraceColumn reads the X from the
  // moved axis.
  if (clamped != column) ScrollBy(SketchPoint{clamped - column, 0}, SketchPoint{clamped, cursor.y});
  TraceColumn(clamped);
  return 1;
}

// ---- Panning locks ----

bool CFunctionSketch::KeepsHorizontalLock(const DragDelta& drag) {
  // Up to 20 pixels of vertical movement the lock holds whatever dx is; at 30 it needs at least 8
  // × 30 − 160 = 80 pixels sideways.
  return std::abs(drag.dx) >= 8 * std::abs(drag.dy) - 160;
}

void CFunctionSketch::ApplyPanLocks(DragDelta* drag) {
  const bool horizontal = (flags & SKETCH_PAN_LOCK_X) != 0, vertical = (flags & SKETCH_PAN_LOCK_Y) != 0;
  // Both lengths are taken before a component is zeroed, as the comparison below needs the drag as
  // it came. With both locks set, (12, 5) becomes (12, 0) and (5, 12) becomes (0, 0).
  const int32_t ax = std::abs(drag->dx), ay = std::abs(drag->dy);
  if (horizontal) {
    drag->dy = 0;
    if (vertical && ax <= ay) drag->dx = 0;
  } else if (vertical) {
    drag->dx = 0;
  }
}

// ---- Curves ----

void CFunctionSketch::DrawCurves(PlotTarget* target) {
  // The last curve first, so that the first ends on top.
  for (int32_t i = model->list.count - 1; i >= 0; --i) {
    if (target->Stopped()) return;
    target->colour = ItemColour15(model->list.Colour(i));
    model->DrawItem(target, i);
  }
}

// ---- The tangent ----

uint32_t CFunctionSketch::TangentColours(uint16_t curve, uint16_t background) {
  return uint32_t(Mix(curve, background, 27, 5)) | uint32_t(Mix(curve, background, 5, 27)) << 16;
}

void CFunctionSketch::ComputeTangent() {
  // Cleared first, so that every early return below leaves no tangent to draw.
  tangent.valid = 0;
  const int32_t index = model->CurrentItem();
  if (index < 0 || index >= model->list.count || !gCalcState || !gCalcState->currentApp) return;
  CalcValue* definition = model->list.definitions[index];
  if (!definition) return;
  const BcdReal x0 = CurrentX();
  if (BcdIsUndefined(&x0)) return;
  BcdReal y0 = Undefined();
  model->EvaluateItem(&y0, index, x0, nullptr);
  // The slope: the model's, else the symbolic derivative's value at x0.
  BcdReal m = Undefined();
  if (!model->TangentSlope(&m)) {
    CalcValue* variable = AppIndependentVariable(gCalcState->currentApp->header.record);
    if (!variable) return;
    // The variable must hold x0 before the derivative is taken, since the result is read as the
    // slope at that point.
    BindIndependentVariable(model->IndependentVariable(), x0);
    CalcValue* slope = Derive(definition, variable, 0);
    if (slope) {
      // The reference keeps the result alive while it is converted; one that does not convert to a
      // number leaves the slope undefined and so gives no tangent.
      ValueAddRef(slope);
      if (!ObjectToBcd(slope, &m)) m = Undefined();
      ValueRelease(slope);
    }
  }
  if (BcdIsUndefined(&m) || BcdIsUndefined(&y0)) return;
  PlotRange xr, yr;
  XRange(&xr);
  EffectiveRange(&yAxis, SketchAxisSkip(&yAxis), &yr);
  BcdReal dx;
  XStep(&dx);
  const BcdReal dy = YStep(&yAxis);
  BcdReal ends[2][2];
  // The ends lie one pixel step outside the window, so the line runs through both edges rather
  // than stopping on them.
  ends[0][0] = Sub(xr.min, dx);
  ends[1][0] = Add(xr.max, dx);
  const BcdReal top = Add(yr.max, dy), bottom = Sub(yr.min, dy);
  for (auto& e : ends) {
    e[1] = Add(y0, Mul(m, Sub(e[0], x0)));
    // An end above or below the window is moved along the line to the limit. With the point (0,
    // 0), slope 10 and top 5, an end at x = 10 has y = 100 and becomes (0.5, 5).
    const BcdReal* limit = BcdGreater(&e[1], &top) ? &top : BcdLess(&e[1], &bottom) ? &bottom : nullptr;
    if (limit) {
      e[1] = *limit;
      e[0] = Add(x0, Div(Sub(*limit, y0), m));
    }
  }
  // A line wholly above or below the window has both ends moved to the same point on one limit, so
  // the first x is no longer less than the second and there is no segment.
  if (!BcdLess(&ends[0][0], &ends[1][0]) || BcdIsUndefined(&ends[0][1]) || BcdIsUndefined(&ends[1][1])) return;
  tangent.x1 = int32_t(ValueToCode(&xAxis, ends[0][0])) - 2048;
  tangent.y1 = int32_t(ValueToCode(&yAxis, ends[0][1])) - 2048;
  tangent.x2 = int32_t(ValueToCode(&xAxis, ends[1][0])) - 2048;
  tangent.y2 = int32_t(ValueToCode(&yAxis, ends[1][1])) - 2048;
  tangent.function = uint8_t(index);
  tangent.steep = (tangent.x2 - tangent.x1) < std::abs(tangent.y2 - tangent.y1) ? 1 : 0;
  tangent.valid = 1;
}

void CFunctionSketch::DrawTangent() {
  if (!tangent.valid) return;
  // The flag chooses which half of the pen word carries the 0x3F: the high one for a segment
  // taller than it is wide.
  const uint32_t pen = tangent.steep ? 0x3Fu << 16 : 0x3Fu;
  const uint16_t curve = ItemColour15(model->list.Colour(tangent.function));
  DrawFineLineTwoTone(this, tangent.x1, tangent.y1, tangent.x2, tangent.y2, pen,
                      TangentColours(curve, GetThemeColor()));
}

void CFunctionSketch::DrawOverlay(int32_t recompute) {
  // Recomputing forgets the old segment without erasing it, so it belongs where the picture under
  // the overlay has been drawn afresh.
  if (recompute) ComputeTangent();
  DrawTangent();
}

}  // namespace Grapher
