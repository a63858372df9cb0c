// The Spreadsheet's views: the Numeric view is the grid; Symbolic Setup is the shared page; the
// app's start opens the grid.
#include "apps/framework/appinstance_records.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/menucallbacks/chooserwindows.h"
#include "ui/display/desktop.h"

namespace spreadsheet {
namespace {

// Connects the Spreadsheet to the app framework through a table of six view rows, of which row 2
// carries hooks that create and delete the grid window. InstallSpreadsheetViews puts the table and
// the start hook into the built-in app record. Starting the app then queues the numeric view,
// whose open hook builds the window. The view kind service reports the sheet's type while that
// window exists and the numeric view is the current action.
constexpr int32_t APP_INDEX = 16;

CSpreadsheet* g_open = nullptr;

constexpr AppViewEntry Row(int32_t view, uint32_t caption, AppViewOpenHook open = nullptr,
                           AppViewLeaveHook leave = nullptr) {
  return {open, leave, DefaultViewSaveHook, APP_INDEX, view, nullptr, caption, VIEW_HELP_NONE, nullptr, 0};
}

const AppViewEntry VIEWS[] = {
    Row(0, 1340), Row(1, 1341), Row(2, 1342, SpreadsheetViewOpen, SpreadsheetViewLeave),
    SymbolicSetupRow(APP_INDEX, 1343), Row(4, 1344), Row(5, 1345),
};

}  // namespace

int32_t SpreadsheetViewOpen(const AppViewEntry*) {
  if (!gDesktop || !gCalcState) return 0;
  // A leftover window goes before the new one is built, so two grids never share the window link.
  if (CSpreadsheet* old = OpenSpreadsheetWindow()) delete old;
  CSpreadsheet* window = new CSpreadsheet();
  g_open = window;
  window->ScrollIntoView();
  window->Changed();
  return 1;
}

void SpreadsheetViewLeave(const AppViewEntry*) {
  if (CSpreadsheet* window = OpenSpreadsheetWindow()) delete window;
  g_open = nullptr;
}

namespace {
void OpenNumericView(DeferredEntry*) { CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr); }
}  // namespace

int32_t SpreadsheetStart(CAppInstance*) {
  // The start may come from an entry being executed (STARTAPP): the grid opens once it is done.
  DeferredEntry entry;
  entry.callback = OpenNumericView;
  // Without a queue to wait in, the view opens at once.
  if (!gCalcState || !CalcState::AppendDeferred(gCalcState, entry)) CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 0;
}

int32_t SpreadsheetViewKind(int32_t* type, int32_t* subtype) {
  if (!OpenSpreadsheetWindow() || !gCalcState || gCalcState->viewAction != &VIEWS[APP_VIEW_NUMERIC]) return 0;
  if (type) *type = SHEET_VIEW_TYPE;
  if (subtype) *subtype = SHEET_VIEW_SUBTYPE;
  return 1;
}

void InstallSpreadsheetViews() {
  auto* record = const_cast<AppRecord*>(BuiltInAppRecord(APP_INDEX));
  if (!record) return;
  // The record keeps a pointer, so the table must have static storage.
  record->views = VIEWS;
  record->viewCount = sizeof VIEWS / sizeof VIEWS[0];
  record->startHook = SpreadsheetStart;
  // The services are read, changed in one slot and written back, which keeps the other slots as
  // they were.
  ChooserWindowServices services = GetChooserWindowServices();
  services.viewKind = SpreadsheetViewKind;
  InstallChooserWindowServices(services);
}

}  // namespace spreadsheet
