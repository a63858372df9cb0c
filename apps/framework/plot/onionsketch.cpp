/*
 * Runs a plot window whose picture is an onion stack. Cursor, box and crosshair calls turn into
 * layer operations on the stack, while axes, grid and labels are measured and laid out here before
 * the stack renders them. A pan goes through a short-lived scroll object, which shifts the planes,
 * renders the labels again and asks DrawCurves for the uncovered strips alone. Most drawing ends
 * in an invalidation or a redraw mark, so the order in which labels are cleared, ranges changed
 * and planes rendered matters.
 */
#include "apps/framework/plot/onionsketch.h"

#include <algorithm>

#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/services/uilinks.h"
#include "ui/plotviews/axislabels.h"
#include "ui/plotviews/cursorimages.h"
#include "ui/plotviews/plotcanvas.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

namespace {

constexpr uint32_t kRepaintAll = 0x80;  // the window's repaint flag
constexpr uint32_t kPatternRepaintOnly = 0x1000;

// Handed to BuildAxisLabels as its text measurer. The canvas has no target because only the width
// is wanted, and the context pointer goes unused: LabelsInto passes null for it.
int32_t MeasureLabel(const char16_t* text, void*) {
  CPlotCanvas canvas(nullptr, 0, nullptr);
  return canvas.TextWidth(text, 0);
}

// One pan's worth of state: MovePixels leaves the uncovered strips in strips_, and DrawStrips
// reads them to decide what has to be rendered and which curve parts are drawn.
class OnionScroll : public CSketch::ABCScroll {
 public:
  OnionScroll(ABCOnionSketch* sketch, SketchPoint delta, SketchPoint target) : ABCScroll(sketch, delta, target), sketch_(sketch) {}
  void MovePixels(int32_t dx, int32_t dy) override {
    // The labels are taken out before the planes shift. Each branch of DrawStrips renders them
    // again, laid out for the new axis positions.
    sketch_->onion.ClearLabels();
    sketch_->onion.Scroll(dx, dy, &strips_);
  }
  void DrawStrips(CPlotCover* cover) override {
    cover->Hide();
    OnionStack& onion = sketch_->onion;
    if (full) {
      // Placed afresh: every pixel of every curve plane is to be computed again.
      for (int32_t k = 0; k < onion.CurveCount(); ++k) onion.FillCurvePlane(k, 0xFF);
      strips_ = OnionStrips{};
      // A single strip stands for the whole scroll page, so DrawCurves needs no separate path for
      // a full redraw.
      strips_.count = 1;
      strips_.rects[0][2] = onion.scrollPage.Width();
      strips_.rects[0][3] = onion.scrollPage.Height();
      sketch_->RenderDecorations();
    } else if (strips_.windowPageMoved) {
      // Once the window page itself has moved, grid and axes need rendering as well. Otherwise
      // only the labels have to be laid out again.
      sketch_->RenderDecorations();
    } else {
      sketch_->RenderLabelsOnly();
    }
    if (strips_.count) sketch_->DrawCurves(strips_);
    sketch_->MarkForRedraw();
  }

 private:
  ABCOnionSketch* sketch_;
  OnionStrips strips_;
};

}  // namespace

uint16_t ABCOnionSketch::SketchOnion::PlaneColour(int32_t i) {
  CPlotModel* model = sketch_->model;
  return model ? ItemColour15(model->list.Colour(i)) : uint16_t(0x001F);
}

// Bits 4 and 5 of the plot flags form one field, and only its value 1 inverts: 0x10 gives true,
// while 0x30 gives 3 and so false.
bool ABCOnionSketch::SketchOnion::CursorInverts() { return ((CPlotModel::PlotFlags() >> 4) & 0x3) == 1; }

uint32_t ABCOnionSketch::SketchOnion::Flags() { return sketch_->model ? sketch_->model->DecorationFlags() : 0; }

// The planes are counted from the model's list before anything is rendered. Without a model there
// are no curve planes, but the decorations are rendered all the same.
ABCOnionSketch::ABCOnionSketch(const SketchRect& placement, CPlotModel* plotModel)
    : CSketch(placement, plotModel), onion(this) {
  onion.SetCurvePlanes(plotModel ? plotModel->list.count : 0);
  RenderDecorations();
}

ABCOnionSketch::~ABCOnionSketch() = default;

void ABCOnionSketch::ClearPicture() { FlashUiError(); }

// New colours need only a new palette; no curve is computed again here.
void ABCOnionSketch::RefreshColours() {
  onion.RebuildPalette();
  MarkForRedraw();
}

void ABCOnionSketch::PlaceCursor(SketchPoint pixel, int32_t shape) {
  const SketchCursorImage* image = CursorImage(shape);
  // An unknown shape leaves the present cursor and its remembered shape untouched.
  if (!image) return;
  // The images' 0 (outline) and 1 (mark) are the sprite's 1 (second colour) and 0 (first colour).
  const int32_t w = image->image[0], h = image->image[1], rowBytes = (w + 3) / 4;
  // The loop below only ORs bits in, so pixels of the previous shape would show through without
  // this reset.
  std::fill(std::begin(cursorPixels), std::end(cursorPixels), 0);
  for (int32_t r = 0; r < h && r < 9; ++r)
    for (int32_t c = 0; c < w && c < 9; ++c) {
      // Source pixels are two bits wide, lowest bits first, in rows padded to whole bytes after
      // two size bytes. With a width of 9 a row takes 3 bytes, so row 1, column 5 lies in byte 2 +
      // 3 + 1 = 6, shifted by 2.
      int32_t v = (image->image[2 + r * rowBytes + c / 4] >> (2 * (c % 4))) & 3;
      if (v < 2) v ^= 1;
      // Target rows are 3 bytes apart whatever the image's width, and the 9 by 9 cap keeps the
      // write inside cursorPixels.
      cursorPixels[r * 3 + c / 4] = uint8_t(cursorPixels[r * 3 + c / 4] | (v << (2 * (c % 4))));
    }
  cursorSprite = OnionSprite{uint8_t(std::min(w, 9)), uint8_t(std::min(h, 9)), 0, image->hotX, image->hotY, cursorPixels};
  cursorShape = shape;
  onion.PlaceSprite(pixel.x, pixel.y, &cursorSprite);
}

// Asking for the shape also takes the cursor off, so a second call gives −1 until PlaceCursor runs
// again.
int32_t ABCOnionSketch::CursorShape(int32_t kind) {
  (void)kind;
  const int32_t shape = onion.TakeSprite() ? cursorShape : -1;
  cursorShape = -1;
  return shape;
}

void ABCOnionSketch::SetRange(const PlotWindowRecord& record) {
  // The labels go first, while the axes still hold the range they were laid out for.
  onion.ClearLabels();
  CSketch::SetRange(record);
}

void ABCOnionSketch::ShowBox(int32_t on, ZoomBox* box) {
  if (!on) return HideBox(box);
  if (!box) return;
  // The corners may come in any order. Right and bottom are exclusive, hence the + 1: x corners 10
  // and 4 become the edges 4 and 11.
  const int32_t r[4] = {std::min(box->x1, box->x2), std::min(box->y1, box->y2), std::max(box->x1, box->x2) + 1,
                        std::max(box->y1, box->y2) + 1};
  onion.SetBox(r);
}

void ABCOnionSketch::MoveBox(const WindowGeometry& from, const WindowGeometry& to) {
  const int32_t a[4] = {from.x, from.y, from.x + from.width, from.y + from.height};
  const int32_t b[4] = {to.x, to.y, to.x + to.width, to.y + to.height};
  onion.MoveBox(a, b);
}

void ABCOnionSketch::HideBox(ZoomBox* box) {
  (void)box;
  onion.ClearBox();
}

bool ABCOnionSketch::ScrollBy(SketchPoint delta, SketchPoint target) {
  OnionScroll scroll(this, delta, target);
  return scroll.Run();
}

void ABCOnionSketch::FillPattern(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pattern) {
  // With this bit set nothing is hatched; the rectangle is merely composed again. Otherwise the
  // low six bits choose the pattern.
  if (pattern & kPatternRepaintOnly) {
    const int32_t r[4] = {x, y, x + w, y + h};
    onion.Invalidate(r);
    return;
  }
  onion.Hatch(x, y, w, h, pattern & 0x3F);
}

void ABCOnionSketch::ShowCrosshair(int32_t on) {
  // Drawing the crosshair inverts it, so a repeated "on" must stop here or it would erase what is
  // shown.
  if ((on != 0) == crosshairShown) return;
  crosshairShown = on != 0;
  if (on) {
    onion.AddLayer(ONION_CROSSHAIR, 0, true);
    // The pattern is remembered because erasing means drawing the very same one again, as
    // AnimationStep does.
    crosshairPattern = CrosshairPattern(model ? model->phase : 0);
    DrawCrosshair(crosshairPattern);
  } else {
    onion.RemoveLayer(ONION_CROSSHAIR);
    onion.InvalidateAll();
  }
}

void ABCOnionSketch::AnimationStep(int32_t phase) {
  if (model && model->timer) {
    // The cursor's two colours alternate over the 0-5 cycle.
    onion.SetCursorSwap(phase >= 3 && phase <= 5);
  }
  if (!crosshairShown) return;
  DrawCrosshair(crosshairPattern);  // the hatch inverts: drawn twice it is gone
  crosshairPattern = CrosshairPattern(phase);
  DrawCrosshair(crosshairPattern);
}

// The layers paint themselves as they are drawn: once they are all marked nothing waits for a
// repaint, so the plot timer may go on filling them.
void ABCOnionSketch::PaintPlot() {
  if (!(flags & kRepaintAll)) return;
  onion.InvalidateAll();
  flags &= ~kRepaintAll;
}

void ABCOnionSketch::SaveState(RecordStream* stream) {
  onion.ClearLabels();
  CSketch::SaveState(stream);
}

void ABCOnionSketch::LabelsInto(AxisLabels* labels) {
  const uint32_t decorations = model ? model->DecorationFlags() : 0;
  BuildAxisLabels(this, labels, MeasureLabel, nullptr);
  LabelFrame frame;
  frame.width = width;
  frame.height = height;
  // The axes cross over here: the pixel where y is zero gives the row of the horizontal axis, and
  // the pixel where x is zero the column of the vertical one.
  frame.axisRow = ZeroPixel(&yAxis);
  frame.axisColumn = ZeroPixel(&xAxis);
  frame.axes = (decorations & 0x1) != 0;
  frame.compact = (decorations & 0x40) != 0;
  LayoutAxisLabels(labels, frame);
}

void ABCOnionSketch::RenderDecorations() {
  BcdReal xTick, yTick;
  TickSpacings(&xTick, &yTick);
  AxisLabels labels;
  LabelsInto(&labels);
  onion.RenderLabels(&xAxis, &yAxis, &xTick, &yTick, onion.Flags(), &labels);
  // The pending repaint composes the window whole: composing it now as well paints it twice.
  if (!WholeRepaintPending()) onion.InvalidateAll();
}

bool ABCOnionSketch::WholeRepaintPending() {
  if (!(flags & WINDOW_REDRAW) || IsHidden()) return false;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // Having no focus, or a focus that is not a dialog, still counts as a pending repaint.
  return !(focus && focus != this && dynamic_cast<Cdialog*>(focus));
}

void ABCOnionSketch::RenderLabelsOnly() {
  AxisLabels labels;
  LabelsInto(&labels);
  // Null tick spacings and zero flags leave out axes, grid and ticks, so only the label text is
  // rendered.
  onion.RenderLabels(&xAxis, &yAxis, nullptr, nullptr, 0, &labels);
  for (const AxisLabel* set : {labels.x, labels.y})
    for (int32_t i = 0; i < 3; ++i)
      if (set[i].shown) {
        // The area reaches 2 pixels past the text on the right and below: a label at x 10 with
        // width 20 invalidates columns 10 up to, but not including, 32.
        const int32_t r[4] = {set[i].x, set[i].y, set[i].x + set[i].width + 2, set[i].y + LABEL_TEXT_HEIGHT + 2};
        onion.Invalidate(r);
      }
}

}  // namespace Grapher
