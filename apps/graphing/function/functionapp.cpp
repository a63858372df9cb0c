#include "apps/graphing/function/functionapp.h"

#include "apps/framework/plot/analysiscaptions.h"
#include "apps/graphing/function/functioncommands.h"
#include "apps/graphing/function/functionviews.h"
#include "numbers/dcboperationsc.h"

namespace functionapp {

namespace {

// The plot's signed-area tool computes through the Function app's area.
bool PlotSignedArea(Grapher::CPlotModel*, CalcValue* definition, const BcdReal& a, const BcdReal& b, BcdReal* area) {
  SignedAreaForPlot(area, definition, a, b);
  return !BcdIsUndefined(area);
}

}  // namespace

void InstallFunctionApp() {
  InstallFunctionCommands();
  InstallFunctionViews();
  Grapher::InstallSignedAreaRoutine(PlotSignedArea);
}

}  // namespace functionapp
