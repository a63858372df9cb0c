/*
 * Passes an autoscale request to the installed runner, or appends it to a shared list when none is
 * set; installing null returns to recording.
 */
#include "ui/plotviews/curvesamplers.h"

namespace Grapher {

std::vector<RecordedPlotCall>& RecordedPlotCalls() {
  static std::vector<RecordedPlotCall> calls;
  return calls;
}

namespace {
AutoscaleRunner gRunner = nullptr;
}  // namespace

void InstallAutoscaleRunner(AutoscaleRunner runner) { gRunner = runner; }

void RunAutoscale(int32_t itemMask) {
  if (gRunner)
    gRunner(itemMask);
  else
    RecordedPlotCalls().push_back({"RunAutoscale", 0, itemMask, 0});
}

}  // namespace Grapher
