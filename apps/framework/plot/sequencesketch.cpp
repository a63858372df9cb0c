/*
 * Plots the checked sequences of a SequenceSource and traces them by a whole index N. The traced N
 * lives in the shared gCalcState->lastTracedX: the moving methods write it there and then call
 * RetraceColumn, which fetches the term, gives the point to the model and places the cursor.
 * DrawCurves works independently of the trace, walking N in steps of one for each checked
 * sequence. The caption reads the same trace state, so it needs no copy of its own.
 */
#include "apps/framework/plot/sequencesketch.h"

#include <cstdlib>
#include <string>

#include "core/calcstate.h"
#include "core/textwriter.h"
#include "numbers/integerfunctions.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "numbers/roundedops.h"
#include "numbers/values.h"
#include "ui/gfx/lines.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"
#include "ui/services/uilinks.h"

namespace Grapher {

namespace {

using rounded::Undefined;

// Without calculator state the answer is undefined, which the callers test before using N.
BcdReal Index() { return gCalcState ? gCalcState->lastTracedX : Undefined(); }

// The trace follows an item of the model's list; the source is asked by sequence number.
int32_t TracedSequence(CPlotModel* model) {
  // With no matching list row the number is passed on unchanged as the sequence number.
  const int32_t item = gCalcState ? gCalcState->tracedCurve : 0;
  if (model && item >= 0 && item < model->list.count) return model->list.FunctionNumber(item);
  return item;
}

constexpr uint16_t DOT_BLACK = 0x0000;
constexpr uint16_t DOT_CLEAR = 0x8000;
// Pixels far off the window are kept within this, so the line walk stays short of overflow.
constexpr int32_t FAR_PIXEL = 10000;

int32_t Near(int32_t p) { return p < -FAR_PIXEL ? -FAR_PIXEL : p > FAR_PIXEL ? FAR_PIXEL : p; }

BcdReal Magnitude(BcdReal v) {
  BcdAbs(&v);
  return v;
}

}  // namespace

// A point off the window comes back with three pixels left beyond it: in a width of 320, x = 320
// becomes 316 and x = -1 becomes 3. A point already inside, even at x = 1, is not moved.
void CSequenceSketch::ClampPoint(SketchPoint* point) {
  if (point->x < 0) point->x = 3;
  if (point->y < 0) point->y = 3;
  if (point->x >= width) point->x = width - 4;
  if (point->y >= height) point->y = height - 4;
}

void CSequenceSketch::RetraceColumn() {
  const BcdReal n = Index();
  if (BcdIsUndefined(&n)) return;
  BcdReal u = Undefined();
  source->SequenceTerm(TracedSequence(model), n, &u);
  const BcdReal x = Cobweb() ? u : n;
  // The values go to the model before the undefined test, so an undefined term still replaces the
  // old values while the cursor stays where it was. In a cobweb the point is (u, u), on the
  // diagonal.
  model->SetTracePointValues(x, u, this, 1);
  if (BcdIsUndefined(&u)) return;
  int32_t column, row;
  PointPixels(x, u, &column, &row);
  SetCursorPixel(SketchPoint{column, row}, column, row, 1);
}

void CSequenceSketch::TracePoint(TapPoint* record) {
  // A cobweb's horizontal axis holds terms, so a tap gives no index. The undefined x makes
  // TraceToX leave the trace alone.
  if (Cobweb()) {
    *record = TapPoint{};
    record->x = Undefined();
    record->y = Undefined();
    return;
  }
  // The nearest whole N.
  const BcdReal half = rounded::Div(IntToBcdValue(1), IntToBcdValue(2));
  // Floor of x + 1/2 rounds halves up: 2.4 gives 2, and 2.5 gives 3.
  const BcdReal shifted = rounded::Add(record->x, half);
  BcdFloor(&shifted, &record->x);
}

void CSequenceSketch::TraceToX(TapPoint* record) {
  if (!record) return;
  TracePoint(record);
  if (BcdIsUndefined(&record->x)) return;
  const BcdReal one = IntToBcdValue(1);
  // N starts at 1, so a tap at 0.3, rounded to 0, traces N = 1.
  if (gCalcState) gCalcState->lastTracedX = BcdLess(&record->x, &one) ? one : record->x;
  RetraceColumn();
}

int32_t CSequenceSketch::MoveTrace(int32_t n) {
  const BcdReal one = IntToBcdValue(1);
  BcdReal index = Index();
  if (BcdIsUndefined(&index)) index = one;
  // Only a step left from N = 1 is refused. A longer step that overshoots is cut to 1 below: from
  // N = 3, n = -5 gives -2 and then 1, and counts as a move.
  if (n < 0 && !BcdGreater(&index, &one)) {
    FlashUiError();
    return 0;
  }
  BcdReal next = rounded::Add(index, IntToBcdValue(n));
  if (BcdLess(&next, &one)) next = one;
  if (gCalcState) gCalcState->lastTracedX = next;
  RetraceColumn();
  return 1;
}

void CSequenceSketch::DiagonalPattern(const SketchAxis& x, const SketchAxis& y, uint32_t* word1, uint32_t* word2) {
  // The scales are compared by size, since an axis may run in the negative pixel direction.
  // Alternating along the direction in which the line covers more pixels keeps its dots evenly
  // spaced.
  const BcdReal sx = Magnitude(x.scale), sy = Magnitude(y.scale);
  if (BcdLess(&sx, &sy)) {
    *word1 = uint32_t(DOT_BLACK) | uint32_t(DOT_BLACK) << 16;  // even rows
    *word2 = uint32_t(DOT_CLEAR) | uint32_t(DOT_CLEAR) << 16;
  } else {
    *word1 = uint32_t(DOT_BLACK) | uint32_t(DOT_CLEAR) << 16;  // even columns
    *word2 = *word1;
  }
}

void CSequenceSketch::DrawCurves(PlotTarget* target) {
  const bool cobweb = Cobweb();
  PlotRange xs, ys;
  EffectiveRange(&xAxis, SketchAxisSkip(&xAxis), &xs);
  EffectiveRange(&yAxis, SketchAxisSkip(&yAxis), &ys);
  const int32_t ox = target->originX, oy = target->originY;
  if (cobweb) {
    // The diagonal exists only where both axes share values: x in 0 to 10 and y in -5 to 5 draw it
    // from (0, 0) to (5, 5). Without an overlap nothing is drawn.
    const BcdReal lo = BcdGreater(&xs.min, &ys.min) ? xs.min : ys.min;
    const BcdReal hi = BcdLess(&xs.max, &ys.max) ? xs.max : ys.max;
    if (!BcdGreater(&lo, &hi) && target->window) {
      uint32_t w1, w2;
      DiagonalPattern(xAxis, yAxis, &w1, &w2);
      // The pattern follows the pan, so the dots stay on their plot points; parity counts in the
      // surface's coordinates.
      DrawPatternedLine(target->window, ValueToPixel(&xAxis, lo) - ox, ValueToPixel(&yAxis, lo) - oy,
                        ValueToPixel(&xAxis, hi) - ox, ValueToPixel(&yAxis, hi) - oy, w1, w2,
                        (xAxis.pan + ox) & 1, (yAxis.pan + oy) & 1);
    }
  }
  PlotRange range;
  XRange(&range);
  // Only stairsteps can be narrowed to the window, as a cobweb's N is on neither axis.
  if (!cobweb) {
    // From the step that enters the window on the left.
    BcdReal low, high;
    BcdFloor(&xs.min, &low);
    // One index further left is needed because a window starting exactly at 3 shows the riser at
    // 3, which joins U(2) to U(3). A window from 3.4 to 7.2 gives 2 to 8. When low is already past
    // the last N it is left there, so the range comes out empty below.
    if (!BcdGreater(&low, &range.max)) low = rounded::Sub(low, IntToBcdValue(1));
    BcdCeiling(&xs.max, &high);
    if (BcdGreater(&low, &range.min)) range.min = low;
    if (BcdLess(&high, &range.max)) range.max = high;
  }
  if (BcdGreater(&range.min, &range.max)) return;
  const uint32_t checked = source->CheckedSequences();
  const BcdReal one = IntToBcdValue(1);
  // Counting down puts the lower-numbered sequences on top.
  for (int32_t k = 9; k >= 0; --k) {
    if (!(checked & (1u << k))) continue;
    if (target->Stopped()) return;
    const uint16_t colour = ItemColour15(source->SequenceColour(k));
    target->colour = colour;
    bool havePrevious = false;
    int32_t px = 0, py = 0;
    for (BcdReal n = range.min; !BcdGreater(&n, &range.max); n = rounded::Add(n, one)) {
      BcdReal u = Undefined();
      source->SequenceTerm(k, n, &u);
      if (BcdIsUndefined(&u)) {
        havePrevious = false;  // a gap
      } else {
        // The pixel is limited before the origin is taken off, giving surface coordinates for the
        // lines.
        const int32_t x = Near(ValueToPixel(&xAxis, cobweb ? u : n)) - ox, y = Near(ValueToPixel(&yAxis, u)) - oy;
        if (havePrevious && target->window) {
          // Terms 2 then 5 go (2, 2), (2, 5), (5, 5) in a cobweb: up to the curve, then across to
          // the diagonal. As stairsteps at N = 3 and 4 they go (3, 2), (4, 2), (4, 5).
          if (cobweb) {
            DrawLine(target->window, px, py, px, y, colour);
            DrawLine(target->window, px, y, x, y, colour);
          } else {
            DrawLine(target->window, px, py, x, py, colour);
            DrawLine(target->window, x, py, x, y, colour);
          }
        }
        // The target's SetPixel takes plot coordinates, so the origin is added back. The dots are
        // set even when there is no window to draw lines in.
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) target->SetPixel(x + dx + ox, y + dy + oy);
        havePrevious = true;
        px = x;
        py = y;
      }
      if (IsBreakRequested(&target->abortFlags)) return;
      // A step below the twelfth digit leaves n where it is.
      const BcdReal next = rounded::Add(n, one);
      // Otherwise the loop would never end: 1E12 + 1 needs thirteen digits and rounds back to
      // 1E12.
      if (!BcdGreater(&next, &n)) return;
    }
  }
}

// ---- The caption ----

void CSequenceCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  // N comes from the last traced X because in a cobweb the trace point's x is the term.
  BcdReal n{};
  model->LastTracedX(&n);
  DrawVariableAndCurve(textContext, &n, &model->traceY);
}

void CSequenceCaption::DrawDefinitionReadout(Utf16TextWriter* textContext) {
  int32_t k = TracedSequence(model);
  if (k < 0 || k > 9) k = 0;
  // Sequence 0 shows as U1, 8 as U9 and 9 as U0.
  const char16_t digit = k == 9 ? u'0' : char16_t(u'1' + k);
  const std::u16string label = std::u16string(u"U") + digit + u"(1,2,N): ";
  const int32_t right = width - RightMargin();
  int32_t at = DrawLabel(textContext, label.c_str(), LeftMargin());
  for (int32_t part = 0; part < 3; ++part) {
    if (part > 0) at = DrawLabel(textContext, u", ", at);
    const char16_t* text = source->SequenceText(k, part);
    std::u16string cut;
    // The whole prefix is measured again with each added character, and the text stops before the
    // one that would pass the right margin. A null text draws as empty.
    for (const char16_t* p = text; p && *p; ++p) {
      if (CaptionTextWidth(this, (cut + *p).c_str()) > right - at) break;
      cut += *p;
    }
    at = DrawLabel(textContext, cut.c_str(), at);
  }
}

}  // namespace Grapher
