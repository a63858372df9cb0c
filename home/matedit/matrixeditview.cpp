// The editor as view 6 of the system view table and as a modal run, and its saved state.
#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/eventloop.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/matedit/matrixedit.h"
#include "home/terminal.h"
#include "language/cas/casbridge.h"
#include "language/cmds/handlers_matrix.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/windows/windowgone.h"

namespace matedit {
namespace {

// The view's editor; null again when anything closes it.
WindowLink<CMatrixEdit> g_viewEditor;

// First word of a saved state; DecodeMatrixEditState refuses data that starts otherwise.
constexpr int32_t RESTORE_MARKER = -1;

}  // namespace

// Null when there is no desktop or the focus is on another kind of window, so callers must test
// it.
CMatrixEdit* FocusedMatrixEditor() {
  return gDesktop ? dynamic_cast<CMatrixEdit*>(gDesktop->GetFocus(1)) : nullptr;
}

CMatrixEdit* ViewMatrixEditor() { return g_viewEditor; }
// Only drops the link; the editor itself is not destroyed.
void ForgetViewMatrixEditor() { g_viewEditor = nullptr; }

// ---- Saved state ----

uint32_t EncodeMatrixEditState(const MatrixEditState& s, const char16_t* text, uint8_t* out, uint32_t capacity) {
  const uint32_t length = StateTextLength(text);
  // Size in bytes: 14 words of 4 make a head of 56, then 2 for each text unit and the closing
  // zero, so a text of 2 units needs 62. With no buffer, or too small a one, only this size is
  // returned and nothing is written.
  const uint32_t size = MATRIX_EDIT_STATE_HEAD + 2 * (length + 1);
  if (!out || capacity < size) return size;
  // The order is the saved format: DecodeMatrixEditState reads each field at 4 times its place
  // here, the record at byte 8. The last word is 0 and is not read back.
  const int32_t words[14] = {RESTORE_MARKER, MATRIX_EDIT_VIEW, s.record,     s.firstRow,  s.firstColumn,
                             s.cursorRow,    s.cursorColumn,   s.visibleRows, s.columnIndex, s.advance,
                             s.fontIndex,    s.editing,        s.caret,      0};
  static_assert(sizeof words == MATRIX_EDIT_STATE_HEAD);
  for (uint32_t i = 0; i < 14; ++i) PutStateWord(out, 4 * i, words[i]);
  PutStateText(out, MATRIX_EDIT_STATE_HEAD, text, length);
  return size;
}

bool DecodeMatrixEditState(const uint8_t* in, uint32_t length, MatrixEditState* s, char16_t* text,
                           uint32_t textCapacity) {
  // Checked before anything is written, so a refused buffer leaves s and text as they were.
  if (!in || !s || length < MATRIX_EDIT_STATE_HEAD || GetStateWord(in, 0) != RESTORE_MARKER ||
      GetStateWord(in, 4) != MATRIX_EDIT_VIEW)
    return false;
  s->record = GetStateWord(in, 8);
  s->firstRow = GetStateWord(in, 12);
  s->firstColumn = GetStateWord(in, 16);
  s->cursorRow = GetStateWord(in, 20);
  s->cursorColumn = GetStateWord(in, 24);
  s->visibleRows = GetStateWord(in, 28);
  s->columnIndex = GetStateWord(in, 32);
  s->advance = GetStateWord(in, 36);
  s->fontIndex = GetStateWord(in, 40);
  s->editing = GetStateWord(in, 44);
  s->caret = GetStateWord(in, 48);
  GetStateText(in, MATRIX_EDIT_STATE_HEAD, length, text, textCapacity);
  return true;
}

// Applies a saved state to a matrix that may differ from the one it was saved with. Settings out
// of range get a default, scroll and cursor are pulled back, and only then is a cell edit
// reopened, so that it starts with the cursor in place.
void CMatrixEdit::RestoreState(const MatrixEditState& s, const char16_t* text) {
  auto inRange = [](int32_t v, int32_t lo, int32_t hi, int32_t fallback) { return v >= lo && v <= hi ? v : fallback; };
  columnIndex = isVector ? 0 : inRange(s.columnIndex, 0, 3, MATRIX_EDIT_DEFAULT_COLUMNS);
  advance = inRange(s.advance, ADVANCE_STAY, ADVANCE_DOWN, ADVANCE_RIGHT);
  // A vector has no step to the right, so down takes its place.
  if (isVector && advance == ADVANCE_RIGHT) advance = ADVANCE_DOWN;
  fontIndex = inRange(s.fontIndex, 0, 2, fontIndex);
  // ClampCursor needs a line count before the first Paint has made one.
  visibleRows = std::max(1, s.visibleRows);
  // The matrix may have shrunk since: scroll and cursor come back onto it.
  firstRow = std::clamp(s.firstRow, 0, rows);
  // The upper limit includes the blank place. A saved firstRow of 30 on 12 rows becomes 12, and
  // ClampCursor then sets cursorRow to 0.
  firstColumn = std::clamp(s.firstColumn, 0, columns);
  cursorRow = s.cursorRow;
  cursorColumn = s.cursorColumn;
  ClampCursor();
  if (s.editing) ReopenCellEdit(this, text, s.caret);
  Changed();
}

// ---- View 6 ----

int32_t MatrixEditViewOpen(const AppViewEntry*) {
  if (!gDesktop || !gCalcState) return 0;
  // An editor still open in the view is destroyed before its successor is made; deleting null does
  // nothing.
  delete g_viewEditor;
  g_viewEditor = new CMatrixEdit(gCalcState->editorTarget, nullptr, MATRIX_EDIT_HELP_TOPIC);
  return 1;
}

void MatrixEditViewLeave(const AppViewEntry*) {
  // Passes false so that closing does not move the focus back to the earlier window.
  if (g_viewEditor) g_viewEditor->Close(false);
}

void MatrixEditViewSave(const AppViewEntry*, uint32_t* length, const void** buffer) {
  *length = 0;
  *buffer = nullptr;
  CMatrixEdit* e = g_viewEditor;
  // With no editor, or if the allocation below fails, the caller gets length 0 and a null buffer.
  if (!e) return;
  MatrixEditState s = e->SaveState();
  char16_t* text = nullptr;
  s.editing = SaveCellEdit(e, &s.caret, &text);
  // The first call only measures, the second fills the block. The block is handed to the caller
  // and not freed here, unlike the text copy.
  const uint32_t size = EncodeMatrixEditState(s, text, nullptr, 0);
  auto* out = static_cast<uint8_t*>(MemAlloc(size));
  if (out) {
    EncodeMatrixEditState(s, text, out, size);
    *length = size;
    *buffer = out;
  }
  MemFree(text);
}

void MatrixEditViewRestore(const AppViewEntry*, const void* buffer, uint32_t length) {
  MatrixEditState s;
  // Half the byte length plus one is more units than the state can hold, so its text fits with the
  // closing zero.
  std::vector<char16_t> text(length / 2 + 1, 0);
  if (!DecodeMatrixEditState(static_cast<const uint8_t*>(buffer), length, &s, text.data(), uint32_t(text.size())))
    return;
  if (!gCalcState || !gDesktop) return;
  // The view opened on another matrix since: what was kept belongs to the one left.
  if (g_viewEditor && s.record != gCalcState->editorTarget) return;
  // Must be set before the view is opened, because MatrixEditViewOpen makes its editor from this
  // record.
  gCalcState->editorTarget = s.record;
  if (!g_viewEditor) MatrixEditViewOpen(nullptr);
  if (g_viewEditor) g_viewEditor->RestoreState(s, text.data());
}

// ---- Running and closing ----

void CMatrixEdit::RunModal() {
  // Lives on this stack frame. Close sets it to 1 through doneByte, which ends the loop, so this
  // method must not return earlier.
  uint8_t done = 0;
  doneByte = &done;
  // Set before the soft keys are installed, so that they include the OK key that closes the
  // editor.
  modal = 1;
  InstallSoftKeys();
  RunEventLoop(gCalcState, &done);  // the editor is destroyed when the loop ends
}

// Ends any cell edit while the editor still exists, signals a modal loop, gives back the focus if
// asked and then destroys the editor. Callers must not use it afterwards.
void CMatrixEdit::Close(bool restoreFocus) {
  EndCellEdit();
  if (doneByte) *doneByte = 1;
  if (restoreFocus && gDesktop && previousFocus_) gDesktop->SetFocus(previousFocus_);
  delete this;
}

void RunMatrixEditorModal(int32_t record, VariableList* list) {
  ModalEditorRun run;
  if (!BeginModalEditor(&run)) {
    // The list is freed here only when no editor is made; otherwise it goes to the editor.
    FreeVariableList(list);
    return;
  }
  // Not deleted here, since Close destroys the editor during RunModal.
  auto* editor = new CMatrixEdit(record, list, MATRIX_EDIT_HELP_TOPIC);
  editor->RunModal();
  EndModalEditor(&run);
}

void RunMatrixEditorOnSlot(int32_t slot) {
  if (slot < 0 || slot >= MATRIX_EDIT_HOME_RECORDS) return;
  RunMatrixEditorModal(slot, nullptr);
}

void InstallMatrixEditor() { InstallMatrixEditorOpener(RunMatrixEditorOnSlot); }

}  // namespace matedit
