// The samplers that draw a plotted item into a plot target and the autoscale the View menu asks
// for. Until the samplers and the autoscaler are built, these record their calls (RecordedPlotCalls)
// and draw nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/dcboperationsc.h"

struct CalcValue;

namespace Grapher {

class CPlotModel;
struct PlotTarget;

// What a sampler evaluates: one entry of the model's list and its compiled definition.
struct CurveEvaluator {
  CPlotModel* model = nullptr;
  int32_t entry = 0;
  CalcValue* definition = nullptr;
};

void SampleAdaptiveByPixels(PlotTarget* target, CurveEvaluator* evaluator, int32_t multiplier, int32_t depth);
void SampleColumns(PlotTarget* target, CurveEvaluator* evaluator, const BcdReal& step, int32_t join);
// The autoscale of the items in itemMask (−1 all) of the current model.
void RunAutoscale(int32_t itemMask);

struct RecordedPlotCall {
  std::string name;
  int32_t entry = 0, a = 0, b = 0;
};
std::vector<RecordedPlotCall>& RecordedPlotCalls();

}  // namespace Grapher
