#include "apps/graphing/function/functionmenu.h"

#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/zoom.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "core/calcstate.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/plotviews/plotmodelmenu.h"

namespace functionapp {

namespace {

constexpr int32_t AUTOSCALE_ITEMS_KIND = 4;

CFunctionPlotModel* Model() {
  return gCalcState ? static_cast<CFunctionPlotModel*>(gCalcState->plotModel) : nullptr;
}

// A pick closes the menu first and is answered here, so that the chooser does not go on to type
// the row's text into the plot; every other event is the chooser's own.
int32_t FunctionMenuPicked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  if (CFunctionPlotModel* model = Model()) RunFunctionMenuRow(model, row);
  return 0;
}

int32_t IntersectionPicked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  CFunctionPlotModel* model = Model();
  if (!model || row < 0 || row >= model->list.count - 1) return 0;
  Grapher::RunAnalysisTool(model, Grapher::TOOL_INTERSECTION + PartnerOfRow(model, row));
  return 0;
}

Cwindow* Opened(Cwindow* window, ChooserOwnerCallback owner) {
  if (auto* chooser = dynamic_cast<CChoose2*>(window)) chooser->owner = owner;
  return window;
}

Cwindow* OpenFunctionMenu(Grapher::CPlotModel* model, int32_t row) {
  return Opened(Grapher::kFcnSubForm.open(model, row), FunctionMenuPicked);
}
Cwindow* OpenIntersectionChooser(Grapher::CPlotModel* model, int32_t row) {
  return Opened(Grapher::kIntersectionSubForm.open(model, row), IntersectionPicked);
}

const Grapher::PlotSubForm kFunctionMenu{FUNCTION_MENU_KIND, nullptr, OpenFunctionMenu};
const Grapher::PlotSubForm kIntersectionChooser{INTERSECTION_CHOOSER_KIND, nullptr, OpenIntersectionChooser};

}  // namespace

const Grapher::PlotSubForm* FunctionSubForm(int32_t kind) {
  switch (kind) {
    case FUNCTION_MENU_KIND: return &kFunctionMenu;
    case INTERSECTION_CHOOSER_KIND: return &kIntersectionChooser;
    case SIGNED_AREA_CHOOSER_KIND: return &Grapher::kPartnerSubForm;
    // The plotter's zoom menu and autoscale item chooser.
    case Grapher::ZOOM_SUBFORM: return &Grapher::kZoomSubForm;
    case AUTOSCALE_ITEMS_KIND: return &Grapher::kAutoscaleItemsSubForm;
    default: return nullptr;
  }
}

void RunFunctionMenuRow(CFunctionPlotModel* model, int32_t row) {
  const int32_t action = Grapher::FcnMenuAction(model, row);
  // "Tangent" is the model's own: with no curve it does nothing.
  if (action == Grapher::FCN_TANGENT)
    ToggleTangent(model);
  else
    Grapher::RunFcnMenuAction(model, action);
}

int32_t PartnerOfRow(Grapher::CPlotModel* model, int32_t row) { return row >= model->CurrentItem() ? row + 1 : row; }

}  // namespace functionapp
