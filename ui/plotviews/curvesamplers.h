// The autoscale the View menu asks for. Until the autoscaler is built, it records its calls
// (RecordedPlotCalls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Grapher {

// The autoscale of the items in itemMask (−1 all) of the current model.
void RunAutoscale(int32_t itemMask);

struct RecordedPlotCall {
  std::string name;
  int32_t entry = 0, a = 0, b = 0;
};
std::vector<RecordedPlotCall>& RecordedPlotCalls();

}  // namespace Grapher
