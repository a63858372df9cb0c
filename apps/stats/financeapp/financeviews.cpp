// The Finance app's record as the app fills it at start-up: its views (the amortisation plot, the
// "Time Value of Money" form, the shared Symbolic Setup page), its start in the form, its
// variables, commands and default block.
#include "apps/framework/appinstance_records.h"  // DefaultViewSaveHook
#include "apps/framework/apphooks.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/appvargroups.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/financeapp/financeapp.h"

namespace financeapp {
namespace {

constexpr int32_t APP = int32_t(FINANCE_APP_INDEX);
constexpr uint32_t HELP_FINANCE = 391;
constexpr uint32_t HELP_SYMBOLIC_SETUP = 12;

constexpr AppViewEntry Row(int32_t view, uint32_t caption, AppViewOpenHook open = nullptr,
                           AppViewLeaveHook leave = nullptr, uint32_t help = VIEW_HELP_NONE) {
  return {open, leave, DefaultViewSaveHook, APP, view, nullptr, caption, help, nullptr, 0};
}

const AppViewEntry VIEWS[] = {
    Row(0, 1340),
    Row(1, 1341, OpenFinancePlot, LeaveFinancePlot, HELP_FINANCE),
    Row(2, 1342, OpenTvmForm, LeaveTvmForm, HELP_FINANCE),
    SymbolicSetupRow(APP, 1343, HELP_SYMBOLIC_SETUP),
    Row(4, 1344),
    Row(5, 1345),
};

constexpr AppVarGroup COMMAND_GROUP = {APP_GROUP_COMMANDS, 6, FINANCE_COMMAND_ENTRIES, 0};

}  // namespace

void InstallFinanceApp() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  static const AppVarGroup groups[2] = {{APP_GROUP_NUMERIC, 9, FINANCE_NUMERIC_ENTRIES, 0}, APP_MODES_GROUP};
  AppHooks hooks;
  hooks.startHook = FinanceStart;
  hooks.varGroupCount = 2;
  hooks.varGroups = groups;
  hooks.commandGroup = &COMMAND_GROUP;
  hooks.defaultState = FinanceDefaultBlock();
  if (!InstallAppHooks(FINANCE_APP_INDEX, hooks)) return;
  // The framework keeps the built-in records writable for their apps.
  auto* record = const_cast<AppRecord*>(BUILT_IN_APP_HEADERS[FINANCE_APP_INDEX]->record);
  if (!record) return;
  record->views = VIEWS;
  record->viewCount = sizeof VIEWS / sizeof VIEWS[0];
}

}  // namespace financeapp
