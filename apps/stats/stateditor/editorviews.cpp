/*
 * Connects the data editor to the app framework: starting either statistics app opens its numeric
 * view, and the editor's position and typing survive leaving that view. Saving and restoring share
 * one function, ExchangeEditorState, so both directions follow the same record order.
 * InstallStatEditorViews registers all of this and also the opener of the two-variable editor.
 */
#include "apps/stats/stateditor/editorviews.h"

#include <algorithm>

#include "apps/framework/apphooks.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/stateditor/stateditor.h"
#include "apps/stats/statistics2var/stat2varstatsview.h"
#include "core/calcstate.h"
#include "ui/forms/formservices.h"
#include "ui/windows/recordstream.h"

namespace statistics {

namespace {

void OpenTwoVarStatistics() { Statistics2Var::OpenStat2VarStatsView(); }

void OpenNumericView(DeferredEntry*) { CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr); }

// The numeric window may belong to some other view, in which case the cast gives null.
CStatEditor* NumericEditor() { return dynamic_cast<CStatEditor*>(gCalcState ? gCalcState->numWindow : nullptr); }

// The locals start with the editor's present values; writing sends them out, and reading replaces
// them. The order of the words is the record's format, so both directions depend on it.
void ExchangeEditorState(void* object, RecordStream* stream) {
  auto* editor = static_cast<CStatEditor*>(object);
  StatEditorCursor& cursor = editor->model->cursor;
  int32_t column = cursor.column, row = cursor.row, rowCount = editor->rowCount, size = editor->TextSize();
  int32_t scrollX = editor->scrollX, scrollY = editor->scrollY;
  uint32_t menu = editor->menuId;
  // A half-typed entry goes with the record and comes back with its cursor, ahead of the words so
  // that they end the record.
  const FormServices& forms = GetFormServices();
  if (forms.exchangeFieldEdit) forms.exchangeFieldEdit(stream, editor);
  for (void* word : {static_cast<void*>(&column), static_cast<void*>(&row), static_cast<void*>(&scrollX),
                     static_cast<void*>(&scrollY), static_cast<void*>(&rowCount), static_cast<void*>(&size),
                     static_cast<void*>(&menu)})
    RecordStream::TransferWord(stream, word);
  // Writing ends here, and a failed read leaves the cursor, scroll position and text size
  // untouched.
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  // The columns may have changed while the view was away (a store at Home): the row count is
  // taken from them, the cursor kept inside, and a record of the other app's editor ignored.
  if (menu != editor->menuId) return;
  // The value -1 stays legal for column and row, as the cursor may stand on the headings; a stored
  // row of -7 becomes -1 and a text size of 5 becomes 2.
  cursor.column = std::clamp(column, -1, STAT_COLUMN_COUNT - 1);
  cursor.row = std::clamp(row, -1, EDITOR_MAX_ROW);
  editor->scrollX = std::max(scrollX, 0);
  editor->scrollY = std::max(scrollY, 0);
  editor->SetTextSize(std::clamp(size, 0, 2));
  editor->UpdateRowCount();
  editor->Refresh();
}

}  // namespace

// Opening the view is queued rather than done inside the start hook; if the queue refuses the
// entry, the view is opened at once.
int32_t StatEditorStart(CAppInstance*) {
  DeferredEntry entry;
  entry.callback = OpenNumericView;
  if (!gCalcState || !CalcState::AppendDeferred(gCalcState, entry))
    CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 0;
}

void SaveStatEditorState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  SaveViewState(row, length, buffer, ExchangeEditorState, NumericEditor());
}

void RestoreStatEditorState(const AppViewEntry* row, const void* buffer, uint32_t length) {
  RestoreViewState(row, buffer, length, ExchangeEditorState, NumericEditor());
}

int32_t OpenStat2VarEditor(const AppViewEntry*) { return OpenStatEditorView(STAT2VAR_APP, OpenTwoVarStatistics); }

void InstallStatEditorViews() {
  AppHooks hooks;
  hooks.startHook = StatEditorStart;
  InstallAppHooks(STAT1VAR_APP, hooks);
  InstallAppHooks(STAT2VAR_APP, hooks);
  SetViewRowHooks(STAT2VAR_APP, APP_VIEW_NUMERIC, OpenStat2VarEditor, LeaveNumView, VIEW_HELP_NONE);
  // Both apps share the state hooks, and the menu id in the record tells their editors apart.
  for (uint32_t app : {STAT1VAR_APP, STAT2VAR_APP})
    SetViewRowStateHooks(app, APP_VIEW_NUMERIC, SaveStatEditorState, RestoreStatEditorState);
}

}  // namespace statistics
