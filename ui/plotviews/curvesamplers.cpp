#include "ui/plotviews/curvesamplers.h"

namespace Grapher {

std::vector<RecordedPlotCall>& RecordedPlotCalls() {
  static std::vector<RecordedPlotCall> calls;
  return calls;
}

void RunAutoscale(int32_t itemMask) { RecordedPlotCalls().push_back({"RunAutoscale", 0, itemMask, 0}); }

}  // namespace Grapher
