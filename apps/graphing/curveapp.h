// The views of the equation apps whose curves run over a parameter of their own (Parametric over
// T, Polar over θ): their Symbolic view, the Plot view and the split views over the app's model,
// the Numeric view over the parameter and the two setup forms, all made from one description.
#pragma once

#include <cstdint>
#include <string>

#include "apps/framework/equationviews.h"
#include "ui/forms/formrecords.h"

namespace Grapher {
class CPlotModel;
}

struct CurveAppViews {
  uint32_t appIndex;
  const SymbolicViewKind* symbolic;
  const PlotSetupKind* plotSetup;
  const NumSetupKind* numSetup;
  uint32_t numStartWord;
  const char16_t* letter;    // the Numeric view's parameter
  uint32_t independentText;  // its pop-up title ("Independent variable T")
  Grapher::CPlotModel* (*makeModel)();
  uint32_t helpTopics[6];  // views 0 to 5
};

// The Plot Setup form's fields of such an app: the parameter's range and step ("T Rng", "T Step"),
// then the window's range pairs and ticks; the parameter's three reals lie at firstWord onwards.
struct CurvePlotSetupFields {
  CurvePlotSetupFields(char16_t letter, uint32_t firstWord);
  static constexpr uint32_t COUNT = 9;
  std::u16string texts[5];
  FormEditField fields[COUNT];
  uint32_t words[COUNT];
};

// The views table's rows of views.appIndex get the hooks (views outlives them).
void InstallCurveAppViews(const CurveAppViews* views);
