/*
 * Feeds a plot its parameter range and step from the current app's state, and checks that range
 * before the general setup checks run.
 */
#include "apps/framework/plot/parametermodel.h"

#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"

namespace Grapher {

namespace {

// Without a current app the result is undefined, which ValidateSetup turns down.
BcdReal StateWord(uint32_t word) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app ? StateReal(CAppInstance::State(app), word) : kBcdUndefined;
}

}  // namespace

void CParameterPlotModel::SetupXRange(PlotRange* out) {
  out->min = StateWord(firstWord_);
  out->max = StateWord(firstWord_ + 4);
}

void CParameterPlotModel::SetupXStep(BcdReal* out) { *out = StateWord(firstWord_ + 8); }

uint32_t CParameterPlotModel::ValidateSetup(uint32_t startFlags) {
  PlotRange range;
  SetupXRange(&range);
  // Equal ends fail too, since the minimum must lie strictly below the maximum.
  if (BcdIsUndefined(&range.min) || BcdIsUndefined(&range.max) || !BcdLess(&range.min, &range.max))
    return rangeOrderText_;
  return CPlotModel::ValidateSetup(startFlags);
}

}  // namespace Grapher
