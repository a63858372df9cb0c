#include "apps/graphing/sequence/sequenceviews.h"

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/sequence/sequenceplotmodel.h"
#include "apps/graphing/sequence/sequencevariables.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/plotviews/numview.h"
#include "ui/plotviews/numviewcreate.h"

namespace sequenceapp {

namespace {

constexpr uint32_t TEXT_INDEPENDENT_N = 1366;

CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == SEQUENCE_APP_INDEX ? app : nullptr;
}

void Cell(BcdReal* out, int32_t column, const BcdReal& n) { SequenceValueAt(out, column, n); }

}  // namespace

void EnableSequenceRows(int32_t, bool, bool) {}

int32_t OpenSequencePlotView(const AppViewEntry* row) {
  if (!App() || !gCalcState) return 0;
  const uint32_t mode = row && row->viewIndex == 6   ? PLOT_START_DETAIL
                        : row && row->viewIndex == 7 ? PLOT_START_TABLE
                                                     : PLOT_START_FULL;
  InstallSequencePlotModel(gCalcState, new CSequencePlotModel(), mode);
  return 1;
}

int32_t OpenSequenceNumericView(const AppViewEntry*) {
  CAppInstance* app = App();
  if (!app) return 0;
  ABCNumView* view = OpenAppNumView(NUM_START_WORD_SEQUENCE, u"N", TEXT_INDEPENDENT_N, SEQUENCE_NUMERIC_HELP);
  auto* table = dynamic_cast<CNumView*>(view);
  if (!table) return view ? 1 : 0;
  // Whole indices only, and the columns are the checked sequences' terms.
  table->flags |= NUMVIEW_INTEGER;
  InitFunctionList(&table->columns, SequenceItemsDescriptor(), nullptr, StateWordAt(CAppInstance::State(app), EQ_CHECK_WORD));
  table->cellValue = Cell;
  table->ClampColumnToVisible();
  return 1;
}

void InstallSequenceViews() {
  // The framework keeps the built-in records writable for their apps.
  const AppRecord* record = BUILT_IN_APP_HEADERS[SEQUENCE_APP_INDEX]->record;
  if (!record || record->viewCount < 9) return;
  AppViewEntry* rows = const_cast<AppViewEntry*>(record->views);
  auto set = [](AppViewEntry& row, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
                AppViewRestoreHook restore) {
    row.openHook = open;
    row.leaveHook = leave;
    row.saveHook = save;
    row.restoreHook = restore;
  };
  for (int32_t view : {APP_VIEW_PLOT, 6, 7})
    set(rows[view], OpenSequencePlotView, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  set(rows[APP_VIEW_NUMERIC], OpenSequenceNumericView, LeaveNumView, SaveNumViewState, RestoreNumViewState);
  rows[8].openHook = Grapher::PlotAutoscaleRow;
}

}  // namespace sequenceapp
