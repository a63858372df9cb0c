// The layered plot window: a sketch whose picture is an onion stack. The cursor, the zoom box and
// the crosshair live in named layers, so they come and go by a palette rebuild; a pan moves the
// planes by whole tiles and hands the uncovered strips to the curves.
#pragma once

#include "apps/framework/plot/onion.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

class ABCOnionSketch : public CSketch {
 public:
  ABCOnionSketch(const SketchRect& placement, CPlotModel* model);
  ~ABCOnionSketch() override;

  void ClearPicture() override;
  void RefreshColours() override;
  bool IsPictureValid() override { return onion.InPalette(ONION_CURSOR_MAIN); }
  void HideCursor() override { onion.HideCursor(); }
  void ShowCursor() override { onion.ShowCursor(); }
  void PlaceCursor(SketchPoint pixel, int32_t shape) override;
  // The sprite erased from layers 0 and 1; the shape it showed, −1 for none.
  int32_t CursorShape(int32_t kind) override;
  void SetRange(const PlotWindowRecord& record) override;
  void ShowBox(int32_t on, ZoomBox* box) override;
  void MoveBox(const WindowGeometry& from, const WindowGeometry& to) override;
  void HideBox(ZoomBox* box) override;
  bool ScrollBy(SketchPoint delta, SketchPoint target) override;
  void RetraceColumn() override {}
  void FillPattern(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pattern) override;
  void ShowCrosshair(int32_t on) override;
  void SetBlink(int32_t on) override { ShowCrosshair(on); }
  void AnimationStep(int32_t phase) override;
  void PaintPlot() override;
  int32_t MoveTrace(int32_t n) override { (void)n; return 0; }
  void SaveState(RecordStream* stream) override;

  // What the subclass draws into its curve planes: the scroll-page rectangles a pan uncovered (all
  // of the page after a full scroll) with the move in tiles.
  virtual void DrawCurves(const OnionStrips& strips) { (void)strips; }
  // Axes, grid and ticks into the shade planes and the labels into LABELS, then composed (at the
  // window's whole repaint when one is pending).
  void RenderDecorations();
  // The window is marked for its whole repaint and that repaint will reach it: not hidden, and no
  // form in focus over it (the sketch's paint gives way to one).
  bool WholeRepaintPending();
  void RenderLabelsOnly();

  class SketchOnion : public OnionStack {
   public:
    SketchOnion(ABCOnionSketch* sketch) : OnionStack(sketch, true), sketch_(sketch) {}
    uint16_t PlaneColour(int32_t i) override;
    bool CursorInverts() override;
    uint32_t Flags() override;

   private:
    ABCOnionSketch* sketch_;
  };

  SketchOnion onion;
  OnionSprite cursorSprite{};
  uint8_t cursorPixels[9 * 3] = {};
  int32_t cursorShape = -1;
  bool crosshairShown = false;
  uint32_t crosshairPattern = 0;

 private:
  void LabelsInto(AxisLabels* labels);
};

}  // namespace Grapher
