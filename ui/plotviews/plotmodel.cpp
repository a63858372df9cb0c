#include "ui/plotviews/plotmodel.h"

#include "core/calcstate.h"
#include "core/timers/timerlist.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/forms/formrecords.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/plottable.h"

namespace Grapher {

int32_t ClearPlotFlag(uint32_t* stateFlags) {
  if (!stateFlags) return 0;
  int32_t old = (*stateFlags & PLOT_STATE_FLAG) ? 1 : 0;
  *stateFlags &= ~PLOT_STATE_FLAG;
  return old;
}

CPlotModel::~CPlotModel() {
  if (viewDescription && viewDescription->leave) viewDescription->leave(this);
  if (Cmenu* bar = MenuBar()) {
    bar->accentCallback = nullptr;
    bar->PopKeySet(0);
  }
  if (gDesktop) gDesktop->paintHook = nullptr;
  for (Cwindow*& window : ownedWindows) {
    delete window;
    window = nullptr;
  }
  delete table;
  table = nullptr;
  if (gCalcState) gCalcState->plotModel = nullptr;
  ClearPlotFlag(stateFlags);
  if (gCalcState) gCalcState->word &= ~PLOT_STATE_FLAG;
  if (gTimerList && timer) TimerList::KillAndClear(gTimerList, &timer);
  for (CalcValue*& slot : valueSlots) ValueSlotRelease(&slot);
  ValueSlotRelease(&firstValue);
  ValueSlotRelease(&secondValue);
}

int32_t CPlotModel::OpenFormKind(const FormPage* page) {
  const FormPage* first = FormFirstPage(page);
  if (!first) return 0;
  for (int32_t kind = PLOT_FORM_FIRST_KIND; kind <= PLOT_FORM_LAST_KIND; ++kind) {
    const FormPage* own = FormDescription(kind);
    if (own && FormPageMatch(first, own)) return kind;
  }
  return 0;
}

}  // namespace Grapher

const FormPage* FormFirstPage(const FormPage* page) {
  while (page && page->previousPage) page = page->previousPage;
  return page;
}

int32_t FormPageMatch(const FormPage* a, const FormPage* b) {
  return a->close == b->close && a->event == b->event ? 1 : 0;
}
