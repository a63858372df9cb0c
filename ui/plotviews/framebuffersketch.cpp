// The frame-buffer sketch's picture operations: cursor sprite, zoom box, crosshair, rendering and
// the incremental re-rendering after a pan.
#include <cstring>
#include <memory>
#include <vector>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/plotranges.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/plotviews/axislabels.h"
#include "ui/plotviews/cursorimages.h"
#include "ui/plotviews/gridpainter.h"
#include "ui/plotviews/plotcanvas.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"
#include "ui/plotviews/sketch.h"
#include "ui/windows/windowflags.h"

namespace Grapher {

namespace {

constexpr uint32_t HATCH_MASK = 0x07;  // (x + y) mod 6 < 3
constexpr uint32_t LABEL_BITS = 0x2 | 0x20000;
constexpr size_t XTICK_BYTE = 96, YTICK_BYTE = 112;

// The apps whose state block starts with the plot setup (as the plot window is read).
bool AppHasPlotSetupBlock(CAppInstance* app) { return app->header.appIndex <= 7 && app->header.appIndex != 4; }

}  // namespace

void TickSpacings(BcdReal* x, BcdReal* y) {
  *x = *y = IntToBcdValue(1);
  if (!gCalcState || !gCalcState->currentApp) return;
  CAppInstance* app = gCalcState->currentApp;
  if (!AppHasPlotSetupBlock(app)) return;
  const auto* block = static_cast<const uint8_t*>(CAppInstance::State(app));
  if (!block) return;
  std::memcpy(x, block + XTICK_BYTE, sizeof *x);
  std::memcpy(y, block + YTICK_BYTE, sizeof *y);
}

namespace {

// A canvas over a strip of the window: it answers the window's size and draws in window pixels.
class CStripCanvas : public CPlotCanvas {
 public:
  CStripCanvas(Cwindow* surface, uint32_t style, int32_t originX, int32_t originY, int32_t w, int32_t h)
      : CPlotCanvas(nullptr, style, surface), ox_(originX), oy_(originY), w_(w), h_(h) {}
  int32_t Width() override { return w_; }
  int32_t Height() override { return h_; }
  void Bounds(CanvasBounds* out) override { *out = {0, 0, w_, h_}; }
  void FillRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t colour) override {
    CPlotCanvas::FillRect(x1 - ox_, x2 - ox_, y1 - oy_, y2 - oy_, colour);
  }
  void DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour) override {
    CPlotCanvas::DrawHLine(x1 - ox_, x2 - ox_, y - oy_, colour);
  }
  void DrawVLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour) override {
    CPlotCanvas::DrawVLine(x - ox_, y1 - oy_, y2 - oy_, colour);
  }
  void SetPixel(int32_t x, int32_t y, uint16_t colour) override { CPlotCanvas::SetPixel(x - ox_, y - oy_, colour); }
  // The window's own row walk: one clipping walk for the row's dots.
  void SetPixelsInRow(int32_t y, const int32_t* columns, int32_t n, uint16_t colour) override {
    target->SetPixelsInRow(y - oy_, Shifted(columns, n), n, colour);
  }
  void SetPixelsAt(const int32_t* rows, int32_t rowCount, const int32_t* columns, int32_t n, uint16_t colour) override {
    shiftedRows_.assign(rows, rows + rowCount);
    for (int32_t& y : shiftedRows_) y -= oy_;
    target->SetPixelsAt(shiftedRows_.data(), rowCount, Shifted(columns, n), n, colour);
  }
  // Short lines in one colour (the tick marks) as the crossings of their rows and columns, through
  // one clipping walk.
  void DrawVLines(const int32_t* columns, int32_t n, int32_t y1, int32_t y2, uint16_t colour) override {
    if (!Crossable(y1, y2, colour)) return CPlotCanvas::DrawVLines(columns, n, y1, y2, colour);
    const int32_t* rows = Span(y1, y2);
    target->SetPixelsAt(rows, y2 - y1 + 1, Shifted(columns, n), n, colour);
  }
  void DrawHLines(const int32_t* rows, int32_t n, int32_t x1, int32_t x2, uint16_t colour) override {
    if (!Crossable(x1, x2, colour)) return CPlotCanvas::DrawHLines(rows, n, x1, x2, colour);
    shiftedRows_.assign(rows, rows + n);
    for (int32_t& y : shiftedRows_) y -= oy_;
    for (int32_t x = x1; x <= x2; ++x) span_[size_t(x - x1)] = x - ox_;
    target->SetPixelsAt(shiftedRows_.data(), n, span_, x2 - x1 + 1, colour);
  }
  // Lines in one colour over all the strip's rows go with its clear.
  bool ClearWithVLines(const int32_t* columns, int32_t n, int32_t y1, int32_t y2, uint16_t colour) override {
    if ((colour & CANVAS_HALF_TONE) || y1 - oy_ > 0 || int64_t(y2) - oy_ < int64_t(target->height) - 1) return false;
    target->ClearWithColumns(GetThemeColor(), Shifted(columns, n), n, colour);
    return true;
  }

 private:
  static constexpr int32_t kCrossed = 16;
  // A short line in a plain colour (the no-colour value is drawn as it stands by a line), its ends
  // in order and far from the limits.
  static bool Crossable(int32_t a, int32_t b, uint16_t colour) {
    return !(colour & CANVAS_HALF_TONE) && a <= b && int64_t(b) - a < kCrossed && a > INT32_MIN / 2 && b < INT32_MAX / 2;
  }
  // The rows a to b of the canvas, in the strip.
  const int32_t* Span(int32_t a, int32_t b) {
    for (int32_t y = a; y <= b; ++y) span_[size_t(y - a)] = y - oy_;
    return span_;
  }
  const int32_t* Shifted(const int32_t* columns, int32_t n) {
    if (ox_ == 0) return columns;
    shifted_.assign(columns, columns + n);
    for (int32_t& x : shifted_) x -= ox_;
    return shifted_.data();
  }

  int32_t ox_, oy_, w_, h_;
  std::vector<int32_t> shifted_, shiftedRows_;
  int32_t span_[kCrossed];
};

bool SameAxisRange(const SketchAxis& a, const SketchAxis& b) {
  PlotRange ra, rb;
  CurrentWindow(&a, &ra);
  CurrentWindow(&b, &rb);
  return BcdSameValue(&ra.min, &rb.min) && BcdSameValue(&ra.max, &rb.max);
}

// The frame-buffer scroll: the bitmap shifted, the uncovered strips rendered.
class FramebufferScroll : public CSketch::ABCScroll {
 public:
  FramebufferScroll(ABCFramebufferSketch* sketch, SketchPoint delta, SketchPoint target)
      : ABCScroll(sketch, delta, target), sketch_(sketch) {}
  void MovePixels(int32_t dx, int32_t dy) override {
    sketch_->FillClipped(0, 0, sketch_->width - 1, sketch_->height - 1, PackScrollMove(dx, dy), ScrollSpan);
  }
  void DrawStrips(CPlotCover* cover) override {
    cover->Hide();  // the strips are drawn into the sketch itself
    sketch_->strips = 0;
    sketch_->stripRects.clear();
    bool broken = false;
    const int32_t w = sketch_->width, h = sketch_->height;
    if (full) {
      sketch_->RenderArea(0, 0, w, h, &broken);
    } else {
      const int32_t dx = delta.x, dy = delta.y;
      // The rows the vertical move uncovered span the whole width; the columns exclude them.
      int32_t rowTop = 0, rowBottom = h;
      if (dy > 0) {
        sketch_->RenderArea(0, 0, w, dy, &broken);
        rowTop = dy;
      } else if (dy < 0) {
        sketch_->RenderArea(0, h + dy, w, -dy, &broken);
        rowBottom = h + dy;
      }
      if (dx != 0 && rowBottom > rowTop) {
        // The uncovered columns with the old column beside them, and the column at the far edge:
        // the half segments that the old picture had towards its neighbours outside go, and those
        // of the new neighbours come, as a fresh picture of the window has them.
        const int32_t n = (dx > 0 ? dx : -dx) + 1;
        const int32_t x = dx > 0 ? 0 : w - n, far = dx > 0 ? w - 1 : 0;
        sketch_->RenderArea(x, rowTop, n, rowBottom - rowTop, &broken);
        sketch_->RenderArea(far, rowTop, 1, rowBottom - rowTop, &broken);
      }
    }
    sketch_->SetFlags(SKETCH_DRAWING_BROKEN, broken);
  }

 private:
  ABCFramebufferSketch* sketch_;
};

}  // namespace

// ---- Drawing scopes ----

ABCFramebufferSketch::DrawingScope::DrawingScope(ABCFramebufferSketch* sketch, int32_t level, bool wholePicture)
    : sketch_(sketch) {
  shape_ = sketch->CursorShape(wholePicture ? 0 : 1);
  if (sketch->scopeDepth++ != 0 || !sketch->IsPictureValid()) return;
  if (level <= 1 && sketch->crosshairShown) {
    sketch->ShowCrosshair(0);
    crosshair_ = true;
  }
  if (level == 0 && sketch->model && sketch->model->WantsOverlay()) {
    sketch->DrawOverlay(0);
    overlay_ = true;
  }
}

ABCFramebufferSketch::DrawingScope::~DrawingScope() {
  --sketch_->scopeDepth;
  if (overlay_ || (sketch_->scopeDepth == 0 && sketch_->overlayPending)) {
    sketch_->overlayPending = false;
    sketch_->DrawOverlay(0);
  }
  if (crosshair_) sketch_->ShowCrosshair(1);
  sketch_->PlaceCursor(sketch_->cursorPoint, shape_);
}

// ---- Life ----

ABCFramebufferSketch::~ABCFramebufferSketch() { CursorShape(1); }

// ---- Cursor ----

void ABCFramebufferSketch::SaveUnder() {
  const SketchCursorImage* image = CursorImage(cursorImage);
  if (!image) return;
  for (int32_t j = 0; j < image->image[1]; ++j)
    for (int32_t i = 0; i < image->image[0]; ++i)
      marker.bitmap.SetPixel(i, j, GetPixel(cursorPosition.x + i, cursorPosition.y + j));
}

void ABCFramebufferSketch::RestoreUnder() {
  const SketchCursorImage* image = CursorImage(cursorImage);
  if (!image) return;
  for (int32_t j = 0; j < image->image[1]; ++j)
    for (int32_t i = 0; i < image->image[0]; ++i) {
      SetPixel(cursorPosition.x + i, cursorPosition.y + j, marker.bitmap.GetPixel(i, j));
      ++cursorWrites;
    }
}

void ABCFramebufferSketch::DrawImage() {
  const SketchCursorImage* image = CursorImage(cursorImage);
  if (!image) return;
  DrawTwoBitImage(cursorPosition.x, cursorPosition.y, image->image,
                  uint32_t(cursorColours[0]) | uint32_t(cursorColours[1]) << 16,
                  uint32_t(COLOUR_NONE) | uint32_t(COLOUR_NONE) << 16);
  cursorWrites += uint32_t(image->image[0] * image->image[1]);
}

void ABCFramebufferSketch::HideCursor() {
  if (!cursorShown) return;
  RestoreUnder();
  cursorShown = false;
}

void ABCFramebufferSketch::ShowCursor() {
  if (cursorShown) return;
  cursorShown = true;
  SaveUnder();
  DrawImage();
}

void ABCFramebufferSketch::PlaceCursor(SketchPoint point, int32_t shape) {
  const SketchCursorImage* image = CursorImage(shape);
  const int32_t newShape = image ? shape : -1;
  SketchPoint position = point;
  if (image) position = {point.x - image->hotX, point.y - image->hotY};
  uint16_t colours[2] = {0, 0};
  uint32_t flagWord = 0;
  if (model) model->CursorColours(&colours[0], &colours[1], &flagWord);
  cursorPoint = point;
  if (newShape == cursorImage && position.x == cursorPosition.x && position.y == cursorPosition.y &&
      colours[0] == cursorColours[0] && colours[1] == cursorColours[1])
    return;
  if (cursorShown) RestoreUnder();
  cursorImage = newShape;
  cursorPosition = position;
  cursorColours[0] = colours[0];
  cursorColours[1] = colours[1];
  if (cursorShown) {
    SaveUnder();
    DrawImage();
  }
}

int32_t ABCFramebufferSketch::CursorShape(int32_t restore) {
  if (restore && cursorShown) RestoreUnder();
  const int32_t shape = cursorImage;
  cursorImage = -1;
  return shape;
}

// ---- Box, patterns, crosshair ----

void ABCFramebufferSketch::ShowBox(int32_t on, ZoomBox* box) {
  (void)on;  // an exclusive-or: a second call takes the box off again
  if (!box || box->phase != 1) return;
  DrawingScope scope(this, 2);
  const int32_t x1 = std::min(box->x1, box->x2), x2 = std::max(box->x1, box->x2);
  const int32_t y1 = std::min(box->y1, box->y2), y2 = std::max(box->y1, box->y2);
  XorRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, ZOOM_BOX_XOR);
}

void ABCFramebufferSketch::MoveBox(const WindowGeometry& from, const WindowGeometry& to) {
  DrawingScope scope(this, 2);
  // Pixels inside both rectangles change twice and keep their colour.
  XorRect(from.x, from.y, from.width, from.height, ZOOM_BOX_XOR);
  XorRect(to.x, to.y, to.width, to.height, ZOOM_BOX_XOR);
}

void ABCFramebufferSketch::FillPattern(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pattern) {
  FillStripes(x, y, w, h, pattern);
}

void ABCFramebufferSketch::Hatch() {
  CPlotCanvas canvas(nullptr, model ? model->StyleFlags() : 0, this);
  Clear(GetThemeColor());
  FillStripesColour(0, 0, width, height, HATCH_MASK, canvas.GridColour());
}

void ABCFramebufferSketch::ShowCrosshair(int32_t on) {
  if ((on != 0) == crosshairShown) return;
  if (on) crosshairPattern = CrosshairPattern(model ? model->phase : 0);
  DrawCrosshair(crosshairPattern);
  crosshairShown = on != 0;
}

void ABCFramebufferSketch::SetBlink(int32_t on) {
  DrawingScope scope(this, 2);
  ShowCrosshair(on);
}

void ABCFramebufferSketch::AnimationStep(int32_t phase) {
  DrawingScope scope(this, 2);
  if (!crosshairShown) return;
  DrawCrosshair(crosshairPattern);
  crosshairPattern = CrosshairPattern(phase);
  DrawCrosshair(crosshairPattern);
}

// ---- Rendering ----

void ABCFramebufferSketch::ClearPicture() {
  CursorShape(0);  // the picture goes: the cursor's pixels with it
  pictureValid = false;
  if (flags & SKETCH_CLEAR_BEFORE_PAINT) return;
  flags |= SKETCH_CLEAR_BEFORE_PAINT;
  Clear(GetThemeColor());
}

void ABCFramebufferSketch::RenderArea(int32_t x, int32_t y, int32_t w, int32_t h, bool* broken) {
  const bool whole = x == 0 && y == 0 && w == width && h == height;
  std::unique_ptr<Cwindow> strip;
  Cwindow* surface = this;
  if (!whole) {
    strip = std::make_unique<Cwindow>(this, x, y, w, h);
    surface = strip.get();
    ++strips;
    stripRects.push_back({x, y, w, h});
  }
  const uint32_t decorations = model ? model->DecorationFlags() : 0;
  CStripCanvas canvas(surface, model ? model->StyleFlags() : 0, x, y, width, height);
  BcdReal xTick, yTick;
  TickSpacings(&xTick, &yTick);
  GridPainter(&canvas, decorations, &xAxis, &yAxis).PaintCleared(xTick, yTick);
  const SketchAxis axes[2] = {xAxis, yAxis};
  BreakScope scope;
  PlotTarget target(axes, surface, 0, this);
  target.abortFlags = scope.flags;
  target.originX = x;
  target.originY = y;
  // One column more on each side: the segments that end there reach into the strip.
  target.firstPixel = whole || x == 0 ? 0 : x - 1;
  target.lastPixel = whole || x + w >= width ? width - 1 : x + w;
  ++curveDrawings;
  DrawCurves(&target);
  *broken = *broken || target.Stopped();
  scope.flags = uint8_t(target.abortFlags & ~ABORT_STOP);
}

void ABCFramebufferSketch::Render() {
  DrawingScope scope(this, 0, true);
  bool broken = false;
  RenderArea(0, 0, width, height, &broken);
  if (model && (model->DecorationFlags() & LABEL_BITS)) DrawLabelsInto(this);
  // The active tool draws its marks again on the fresh picture.
  if (model) {
    const PlotModeHandler* handler = model->CurrentModeHandler();
    if (handler && handler->repainted) handler->repainted(this);
  }
  SetFlags(SKETCH_DRAWING_BROKEN, broken);
  flags &= ~SKETCH_CLEAR_BEFORE_PAINT;
  pictureValid = true;
  if (model && model->WantsOverlay()) overlayPending = true;
}

void ABCFramebufferSketch::PaintPlot() {
  auto* primary = model ? dynamic_cast<ABCFramebufferSketch*>(model->mainSketch) : nullptr;
  auto* second = model ? dynamic_cast<ABCFramebufferSketch*>(model->secondSketch) : nullptr;
  if (flags & WINDOW_REDRAW) {
    flags &= ~WINDOW_REDRAW;
    bool render = true;
    if (second && this == second && primary) {
      if (SameAxisRange(xAxis, primary->xAxis) && SameAxisRange(yAxis, primary->yAxis)) {
        // Its picture will be the primary's: wait for it under the hatch.
        DrawingScope scope(this, 2);
        Hatch();
        pictureValid = false;
        flags |= SKETCH_WAITING_FOR_PRIMARY;
        render = false;
      } else if (primary->flags & WINDOW_REDRAW) {
        DrawingScope scope(primary, 2);
        primary->Hatch();
      }
    }
    if (render) {
      const PlotDrawingNotice& notice = PlotDrawingNotices();
      if (model && notice.begin) notice.begin(model);
      Render();
      if (model && notice.end) notice.end(model);
    }
  }
  if (second && this == primary && (second->flags & SKETCH_WAITING_FOR_PRIMARY) && pictureValid) {
    DrawingScope mine(this, 2), theirs(second, 0);
    for (int32_t j = 0; j < second->height && j < height; ++j)
      for (int32_t i = 0; i < second->width && i < width; ++i) second->SetPixel(i, j, GetPixel(i, j));
    if (model->DecorationFlags() & LABEL_BITS) {
      DrawLabelsInto(second);
      DrawLabelsInto(this);
    }
    second->flags &= ~(SKETCH_WAITING_FOR_PRIMARY | WINDOW_REDRAW);
    second->pictureValid = true;
  }
}

// ---- Panning ----

bool ABCFramebufferSketch::ScrollBy(SketchPoint delta, SketchPoint target) {
  DrawingScope scope(this, 0);
  FramebufferScroll scroll(this, delta, target);
  if (!scroll.valid) return false;
  const bool labels = model && (scroll.decorationFlags & LABEL_BITS);
  // The active tool takes its marks off before and puts them back, moved, after.
  const PlotModeHandler* handler = model ? model->CurrentModeHandler() : nullptr;
  if (handler && handler->beforeScroll) handler->beforeScroll(this, delta, scroll.full);
  if (labels && !scroll.full) {
    // The labels come off first: the picture under them is drawn again.
    AxisLabels laid;
    int32_t size = 0;
    bool compact = false;
    WindowAxisLabels(this, &laid, &size, &compact);
    bool broken = false;
    for (const AxisLabel* l : {&laid.x[0], &laid.x[1], &laid.x[2], &laid.y[0], &laid.y[1], &laid.y[2]}) {
      if (!l->shown || l->width <= 0) continue;
      const int32_t x1 = std::max(0, int32_t(l->x)), y1 = std::max(0, int32_t(l->y));
      const int32_t x2 = std::min(width, l->x + l->width + 2), y2 = std::min(height, l->y + LabelTextHeight(compact) + 2);
      if (x2 > x1 && y2 > y1) RenderArea(x1, y1, x2 - x1, y2 - y1, &broken);
    }
  }
  const bool moved = scroll.Run();
  if (labels) DrawLabelsInto(this);
  if (handler && handler->afterScroll) handler->afterScroll(this, delta, scroll.full);
  return moved;
}

}  // namespace Grapher
