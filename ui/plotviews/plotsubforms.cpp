#include "ui/plotviews/plotsubforms.h"

#include "core/calcstate.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/plottable.h"
#include "ui/services/uilinks.h"

namespace Grapher {

namespace {

constexpr uint32_t TEXT_SIZE = 308;
constexpr int32_t SPLIT_MENU_SIZE_KEY = 4;
constexpr int32_t FONT_SIZE_MENU = 2;  // the numeric views' "Font Size" menu

bool HasTable(CPlotModel* model) { return model->table && model->table->view; }

// The menus of the split views put "Size" on different keys: the menu opens above the one shown.
int32_t SizeKey() {
  if (Cmenu* bar = MenuBar())
    for (int32_t k = 0; k < SOFT_KEY_COUNT; ++k)
      if (const SoftKey* key = bar->KeySet().keys[k]; key && key->labelTextId == TEXT_SIZE) return k;
  return SPLIT_MENU_SIZE_KEY;
}

// A pick closes the menu before the table takes the size.
int32_t FontSizeChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  if (model && row >= 0) SetSplitTableFontSize(model->table, row);
  return 0;
}

// On the table's current size; a restored menu takes its saved selection from its own state.
Cwindow* OpenFontSizes(CPlotModel* model, int32_t) {
  ABCNumView* view = model->table->view;
  const int32_t current = (view->flags & NUMVIEW_FONT_LARGE) ? 2 : (view->flags & NUMVIEW_FONT_MEDIUM) ? 1 : 0;
  return CreateMenuChooser(view->GetMenuDescriptor(FONT_SIZE_MENU), SizeKey(), FontSizeChosen, current, nullptr, 0);
}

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

const PlotSubForm kFontSizeSubForm{FONT_SIZE_SUBFORM, HasTable, OpenFontSizes};
const PlotSubForm kViewsSubForm{11, nullptr, OpenViews};

}  // namespace Grapher
