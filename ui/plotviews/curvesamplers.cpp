#include "ui/plotviews/curvesamplers.h"

namespace Grapher {

std::vector<RecordedPlotCall>& RecordedPlotCalls() {
  static std::vector<RecordedPlotCall> calls;
  return calls;
}

void SampleAdaptiveByPixels(PlotTarget*, CurveEvaluator* evaluator, int32_t multiplier, int32_t depth) {
  RecordedPlotCalls().push_back({"SampleAdaptiveByPixels", evaluator ? evaluator->entry : -1, multiplier, depth});
}

void SampleColumns(PlotTarget*, CurveEvaluator* evaluator, const BcdReal&, int32_t join) {
  RecordedPlotCalls().push_back({"SampleColumns", evaluator ? evaluator->entry : -1, join, 0});
}

void RunAutoscale(int32_t itemMask) { RecordedPlotCalls().push_back({"RunAutoscale", 0, itemMask, 0}); }

}  // namespace Grapher
