#include "apps/stats/stateditor/editorviews.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/stateditor/stateditor.h"
#include "apps/stats/statistics2var/stat2varstatsview.h"
#include "core/calcstate.h"

namespace statistics {

namespace {

void OpenTwoVarStatistics() { Statistics2Var::OpenStat2VarStatsView(); }

void OpenNumericView(DeferredEntry*) { CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr); }

}  // namespace

int32_t StatEditorStart(CAppInstance*) {
  DeferredEntry entry;
  entry.callback = OpenNumericView;
  if (!gCalcState || !CalcState::AppendDeferred(gCalcState, entry))
    CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 0;
}

int32_t OpenStat2VarEditor(const AppViewEntry*) { return OpenStatEditorView(STAT2VAR_APP, OpenTwoVarStatistics); }

void InstallStatEditorViews() {
  AppHooks hooks;
  hooks.startHook = StatEditorStart;
  InstallAppHooks(STAT1VAR_APP, hooks);
  InstallAppHooks(STAT2VAR_APP, hooks);
  SetViewRowHooks(STAT2VAR_APP, APP_VIEW_NUMERIC, OpenStat2VarEditor, LeaveNumView, VIEW_HELP_NONE);
}

}  // namespace statistics
