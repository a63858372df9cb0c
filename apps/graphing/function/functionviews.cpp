/*
 * Supplies the hooks that open the Function app's views and the descriptions of its symbolic list
 * and setup pages. InstallFunctionViews writes the hooks into FUNCTION_VIEWS, so it has to run
 * before a view is opened through that table. The plot, numeric and setup hooks first ask App()
 * whether the Function app is current and return 0 if it is not; the symbolic hook hands
 * FUNCTION_KIND to the shared equation view. Opening a plot creates a new CFunctionPlotModel and
 * passes it to InstallFunctionPlotModel.
 */
#include "apps/graphing/function/functionviews.h"

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/equationviews.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/forms/dialog.h"
#include "ui/plotviews/plotforms.h"

namespace functionapp {

namespace {

constexpr uint32_t FUNCTION_APP_INDEX = 0;
constexpr uint32_t TEXT_INDEPENDENT_X = 310;
constexpr uint32_t FUNCTION_NUMERIC_HELP = 59;
constexpr uint32_t WORD_XTICK = 24, WORD_YTICK = 28;
constexpr uint32_t WORD_NUM_START = 86, WORD_NUM_STEP = 90, WORD_NUM_ZOOM = 94;

// Null also when another app is current, so the hooks cannot open Function pages over that app's
// state.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == FUNCTION_APP_INDEX ? app : nullptr;
}

const SymbolicViewKind FUNCTION_KIND{FUNCTION_APP_INDEX, FUNCTION_DEFINITION_ENTRIES, u"F\u25C7(X)=",
                                     FUNCTION_SYMBOLIC_HELP};

// The position in this array is the field number. PLOT_SETUP_WORDS runs parallel to it and
// PlotSetupRefusal tests numbers 4 and 5 for the ticks, so moving a field means changing all
// three.
const FormEditField PLOT_SETUP_FIELDS[6] = {
    SetupNumberField(110, 30, 100, u"X Rng", u"Enter minimum horizontal value"),
    SetupNumberField(215, 30, 100, nullptr, u"Enter maximum horizontal value"),
    SetupNumberField(110, 60, 100, u"Y Rng", u"Enter minimum vertical value"),
    SetupNumberField(215, 60, 100, nullptr, u"Enter maximum vertical value"),
    SetupNumberField(110, 90, 100, u"X Tick", u"Enter horizontal tick spacing"),
    SetupNumberField(110, 120, 100, u"Y Tick", u"Enter vertical tick spacing"),
};
const uint32_t PLOT_SETUP_WORDS[6] = {0, 0, 0, 0, WORD_XTICK, WORD_YTICK};
const PlotSetupKind PLOT_SETUP_KIND{PLOT_SETUP_FIELDS, 6, PLOT_SETUP_WORDS, PlotSetupRefusal, FUNCTION_PLOT_SETUP_HELP};

// The words stand in the order start, step, zoom to match the three fields of
// NUM_SETUP_START_STEP_ZOOM.
const uint32_t NUM_SETUP_WORDS[3] = {WORD_NUM_START, WORD_NUM_STEP, WORD_NUM_ZOOM};
const NumSetupKind NUM_SETUP_KIND{FUNCTION_APP_INDEX,      NUM_SETUP_START_STEP_ZOOM, 3, NUM_SETUP_WORDS,
                                  NumStartStepZoomRefusal, FUNCTION_NUM_SETUP_HELP};

// The app test comes first, so OpenViewForm is not called at all for another app.
int32_t OpenForm(const FormPage* page) { return App() && OpenViewForm(page) ? 1 : 0; }

}  // namespace

const EquationListDesc* FunctionSymbolicList() { return EquationSymbolicList(&FUNCTION_KIND); }

const FormPage* FunctionPlotSetupPage() { return PlotSetupPageOf(&PLOT_SETUP_KIND); }

const FormPage* FunctionNumSetupPage() { return NumSetupPageOf(&NUM_SETUP_KIND); }

// Null means no objection. Only the tick fields are tested; the four range fields, 0 to 3, pass
// whatever their value, and no minimum is compared with its maximum here.
const char16_t* PlotSetupRefusal(uint32_t field, const BcdReal* value) {
  if (field == 4 && !IsPositiveReal(*value)) return u"X tick must be positive";
  if (field == 5 && !IsPositiveReal(*value)) return u"Y tick must be positive";
  return nullptr;
}

int32_t OpenFunctionSymbolicView(const AppViewEntry*) { return OpenEquationSymbolicView(&FUNCTION_KIND); }

void LeaveFunctionSymbolicView(const AppViewEntry* next) { LeaveEquationSymbolicView(next); }

int32_t OpenFunctionPlotView(const AppViewEntry* row) {
  if (!App() || !gCalcState) return 0;
  // Three table rows share this hook and are told apart by viewIndex: 6 opens the split with plot
  // detail, 7 the split with the table. Another index, or a null row, opens the full plot.
  const uint32_t mode = row && row->viewIndex == 6   ? PLOT_START_DETAIL
                        : row && row->viewIndex == 7 ? PLOT_START_TABLE
                                                     : PLOT_START_FULL;
  // The model is made anew at each opening, so the cached derivative and the tangent option start
  // from their defaults.
  InstallFunctionPlotModel(gCalcState, new CFunctionPlotModel(), mode);
  return 1;
}

int32_t OpenFunctionNumericView(const AppViewEntry*) {
  if (!App()) return 0;
  return OpenAppNumView(NUM_START_WORD_FUNCTION, u"X", TEXT_INDEPENDENT_X, FUNCTION_NUMERIC_HELP) ? 1 : 0;
}

int32_t OpenFunctionPlotSetup(const AppViewEntry*) { return OpenForm(FunctionPlotSetupPage()); }
int32_t OpenFunctionNumSetup(const AppViewEntry*) { return OpenForm(FunctionNumSetupPage()); }

void InstallFunctionViews() {
  AppViewEntry* rows = FUNCTION_VIEWS;
  // Assigns all four hooks of a row together, so a row set this way keeps none of its earlier
  // ones.
  auto set = [](AppViewEntry& row, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
                AppViewRestoreHook restore) {
    row.openHook = open;
    row.leaveHook = leave;
    row.saveHook = save;
    row.restoreHook = restore;
  };
  set(rows[APP_VIEW_SYMBOLIC], OpenFunctionSymbolicView, LeaveFunctionSymbolicView, SaveSymbolicViewState,
      RestoreSymbolicViewState);
  // Views 6 and 7 are the split plots. They must share the leave, save and restore hooks of the
  // full plot because they install the same kind of model.
  for (int32_t view : {APP_VIEW_PLOT, 6, 7})
    set(rows[view], OpenFunctionPlotView, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  set(rows[APP_VIEW_NUMERIC], OpenFunctionNumericView, LeaveNumView, SaveNumViewState, RestoreNumViewState);
  set(rows[APP_VIEW_PLOT_SETUP], OpenFunctionPlotSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  set(rows[APP_VIEW_NUM_SETUP], OpenFunctionNumSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  // The framework's autoscale and window presets.
  rows[8].openHook = Grapher::PlotAutoscaleRow;
  // Rows 8 to 11 receive an open hook alone; their other hooks stay as the table has them. The row
  // numbers are positions in FUNCTION_VIEWS, so reordering that table would attach a preset to the
  // wrong entry.
  rows[9].openHook = PlotPresetDecimal;
  rows[10].openHook = PlotPresetInteger;
  rows[11].openHook = PlotPresetTrig;
}

}  // namespace functionapp
