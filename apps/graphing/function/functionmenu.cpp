#include "apps/graphing/function/functionmenu.h"

#include "apps/framework/plot/analysistools.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "ui/plotviews/plotmodelmenu.h"

namespace functionapp {

const Grapher::PlotSubForm* FunctionSubForm(int32_t kind) {
  switch (kind) {
    case FUNCTION_MENU_KIND: return &Grapher::kFcnSubForm;
    case INTERSECTION_CHOOSER_KIND: return &Grapher::kIntersectionSubForm;
    case SIGNED_AREA_CHOOSER_KIND: return &Grapher::kPartnerSubForm;
    default: return nullptr;
  }
}

}  // namespace functionapp
