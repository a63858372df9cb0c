/*
 * Connects the Solve app to the framework by writing function pointers into its rows of the views
 * table and by installing its command group. InstallSolveApp does both, and until it has run the
 * rows lack these hooks. Symbolic and Plot Setup lean on the Function app's code, while Plot and
 * Numeric use this app's own model and form. The plot and setup hooks return 0 when Solve is not
 * the current app.
 */
#include "apps/graphing/solveapp/solveapp.h"

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/function/functionviews.h"
#include "apps/graphing/solveapp/solvecommands.h"
#include "apps/graphing/solveapp/solveequations.h"
#include "apps/graphing/solveapp/solvenumview.h"
#include "apps/graphing/solveapp/solveplotmodel.h"
#include "core/calcstate.h"
#include "ui/forms/formrecords.h"

namespace solveapp {

namespace {

const functionapp::SymbolicViewKind SOLVE_KIND{SOLVE_APP_INDEX, SOLVE_DEFINITION_ENTRIES, u"E\u25C7:",
                                               SOLVE_SYMBOLIC_HELP};

void Set(AppViewEntry& row, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
         AppViewRestoreHook restore) {
  row.openHook = open;
  row.leaveHook = leave;
  row.saveHook = save;
  row.restoreHook = restore;
}

}  // namespace

int32_t OpenSolveSymbolicView(const AppViewEntry*) { return functionapp::OpenEquationSymbolicView(&SOLVE_KIND); }

// Serves two rows of the table: index 6 starts the plot in detail mode, and another index or a
// null row starts it full.
int32_t OpenSolvePlotView(const AppViewEntry* row) {
  if (!CurrentSolveApp() || !gCalcState) return 0;
  InstallSolvePlotModel(gCalcState, new CSolvePlotModel(), row && row->viewIndex == 6 ? PLOT_START_DETAIL : PLOT_START_FULL);
  return 1;
}

const FormPage* SolvePlotSetupPage() {
  static const FormPage page = [] {
    // Copying the page lets the help topic change without touching the Function app's own page.
    // The copy is made once, on the first call, and its pointers still lead to the same field
    // descriptions.
    FormPage p = *functionapp::FunctionPlotSetupPage();
    p.helpTopic = SOLVE_PLOT_SETUP_HELP;
    return p;
  }();
  return &page;
}

int32_t OpenSolvePlotSetup(const AppViewEntry*) {
  return CurrentSolveApp() && OpenViewForm(SolvePlotSetupPage()) ? 1 : 0;
}

void InstallSolveApp() {
  InstallSolveCommands();
  AppViewEntry* rows = SOLVE_VIEWS;
  Set(rows[APP_VIEW_SYMBOLIC], OpenSolveSymbolicView, functionapp::LeaveFunctionSymbolicView, SaveSymbolicViewState,
      RestoreSymbolicViewState);
  for (int32_t view : {APP_VIEW_PLOT, 6})
    Set(rows[view], OpenSolvePlotView, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  // Only two hooks are set here, because the Numeric view writes its page, row and selected name
  // to the state block when it is left.
  rows[APP_VIEW_NUMERIC].openHook = OpenSolveNumView;
  rows[APP_VIEW_NUMERIC].leaveHook = CloseSolveNumView;
  Set(rows[APP_VIEW_PLOT_SETUP], OpenSolvePlotSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  // The framework's autoscale and window presets.
  rows[7].openHook = Grapher::PlotAutoscaleRow;
  rows[8].openHook = PlotPresetDecimal;
  rows[9].openHook = PlotPresetInteger;
  rows[10].openHook = PlotPresetTrig;
}

}  // namespace solveapp
