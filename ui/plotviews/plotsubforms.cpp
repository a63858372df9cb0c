#include "ui/plotviews/plotsubforms.h"

#include "ui/choosers/chooser.h"
#include "ui/services/uilinks.h"

namespace Grapher {

namespace {

// The rows from 6 on, as the Views chooser lists them; an app with none refuses the key.
Cwindow* OpenViews(CPlotModel*, int32_t) {
  const UiLinks& ui = GetUiLinks();
  if (!ui.openViewsChooser || !ui.openViewsChooser()) {
    FlashUiError();
    return nullptr;
  }
  return GetFocusedChooser();
}

}  // namespace

const PlotSubForm kViewsSubForm{11, nullptr, OpenViews};

}  // namespace Grapher
