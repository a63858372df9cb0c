#include "ui/plotviews/sketch.h"

#include "ui/fonts/fontengine.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

namespace {

uint32_t StyleOf(CPlotModel* model) { return model ? model->StyleFlags() : 0; }

}  // namespace

CSketch::CSketch(const BitmapTemplate& placement, CPlotModel* plotModel) : Cwindow(placement, 0), model(plotModel) {}

int32_t SketchLabelHeight(uint32_t styleFlags) {
  return GetLineHeight((styleFlags & PLOT_STYLE_SMALL_LABELS) ? 0 : 2) + 2;
}

ABCFramebufferSketch::ABCFramebufferSketch(const BitmapTemplate& placement, CPlotModel* plotModel)
    : CSketch(placement, plotModel), marker(this), label(SKETCH_LABEL_WIDTH, SketchLabelHeight(StyleOf(plotModel))) {}

}  // namespace Grapher
