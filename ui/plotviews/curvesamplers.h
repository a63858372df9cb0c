// The autoscale the Zoom and View menus ask for: the installed autoscaler's, else the call is
// recorded (RecordedPlotCalls, for tests without the app framework).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Grapher {

// The autoscale of the items in itemMask (−1 all) of the current model.
void RunAutoscale(int32_t itemMask);
using AutoscaleRunner = void (*)(int32_t itemMask);
void InstallAutoscaleRunner(AutoscaleRunner runner);

struct RecordedPlotCall {
  std::string name;
  int32_t entry = 0, a = 0, b = 0;
};
std::vector<RecordedPlotCall>& RecordedPlotCalls();

}  // namespace Grapher
