// The plot window of the function plots: CXSketch traces by pixel column over the visible x range;
// CFunctionSketch draws every checked function y = f(x), traces a curve column by column and
// draws the tangent at the trace point while the tangent option is on.
#pragma once

#include <cstdint>

#include "ui/plotviews/sketch.h"

namespace Grapher {

class CXSketch : public ABCFramebufferSketch {
 public:
  using ABCFramebufferSketch::ABCFramebufferSketch;
  // The x axis's effective range, moved by the pan.
  void XRange(PlotRange* out) override;
  // Its width over the axis's pixel span, rounded.
  void XStep(BcdReal* out) override;
};

// The tangent's segment in 1/128 pixel (codes − 2048).
struct TangentRecord {
  uint8_t valid = 0;
  uint8_t steep = 0;
  uint8_t function = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CFunctionSketch : public CXSketch {
 public:
  using CXSketch::CXSketch;

  void StartTrace(uint32_t cursorFlags) override;
  void UpdateTrace() override;
  void TraceToCurrentX() override;
  void ClampPoint(SketchPoint* point) override;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  void TracePoint(TapPoint* record) override;
  void DrawOverlay(int32_t recompute) override;
  bool TracesByColumn() override { return true; }
  int32_t MoveTrace(int32_t n) override;
  bool KeepsHorizontalLock(const DragDelta& drag) override;
  void ApplyPanLocks(DragDelta* drag) override;
  void DrawCurves(PlotTarget* target) override;

  // The cursor on column (the x there becomes the current X), on the traced curve's row.
  void TraceColumn(int32_t column);
  // The tangent at the trace point; valid = 0 when it has no segment in the window.
  void ComputeTangent();
  // Exclusive-or: a second call removes it.
  void DrawTangent();
  // The two exclusive-or colours of the tangent over the background: inner low, outer high.
  static uint32_t TangentColours(uint16_t curve, uint16_t background);

  int32_t traceColumn = 0;
  TangentRecord tangent{};
};

}  // namespace Grapher
