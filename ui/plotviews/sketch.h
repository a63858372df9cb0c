// The plot windows: the sketch base over a plot model, and the frame-buffer sketch with its
// 9 × 9 marker bitmap and its label bitmap.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

namespace Grapher {

class CPlotModel;

constexpr int32_t SKETCH_MARKER_SIDE = 9;
constexpr int32_t SKETCH_LABEL_WIDTH = 100;

// The plot window base; the app framework's sketches build on it.
class CSketch : public Cwindow {
 public:
  CSketch(const BitmapTemplate& placement, CPlotModel* model);
  ~CSketch() override = default;
  CPlotModel* model;
};

// A root bitmap of 9 × 9 own pixels between a pointer to its sketch and a null word.
struct SketchMarker {
  explicit SketchMarker(CSketch* sketch) : owner(sketch) {}
  ~SketchMarker() { owner = nullptr; }
  CSketch* owner;
  Cbitmap bitmap{SKETCH_MARKER_SIDE, SKETCH_MARKER_SIDE};
  void* reserved = nullptr;
};

class ABCFramebufferSketch : public CSketch {
 public:
  // The label bitmap is 100 pixels wide and two pixels taller than a line of text size 0 when the
  // model's style asks for small labels (0x40), else of text size 2.
  ABCFramebufferSketch(const BitmapTemplate& placement, CPlotModel* model);
  // The label bitmap goes first, then the marker, then the sketch base (member order).
  ~ABCFramebufferSketch() override = default;

  SketchMarker marker;
  Cbitmap label;
};

class CStat1VarSketch : public ABCFramebufferSketch {
 public:
  using ABCFramebufferSketch::ABCFramebufferSketch;
};

// Line height of the label text plus 2.
int32_t SketchLabelHeight(uint32_t styleFlags);

}  // namespace Grapher
