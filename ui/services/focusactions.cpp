/*
 * Actions that work on whichever window has the focus, and the glue between several views and
 * their owners. Views hand in function tables through the setters, and these are kept in one
 * static state. Most entries may be null and are tested before use, so an action without its link
 * does little or nothing. Key hooks answer 1 for a key they have consumed and 0 to let it go on.
 * View queries return newly allocated records through their output pointers.
 */
#include "ui/services/focusactions.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "numbers/dcboperationsc.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/popups.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/viewwords.h"

namespace {

constexpr uint32_t TEXT_NONE = 483;
constexpr char16_t STORE_ARROW[] = u"\u25B6";
constexpr uint8_t KEY_ENTER_CODE = 30;
constexpr uint32_t UNDEFINED_WORD = 0x1000000, WORD_11 = 0x4000000;
constexpr uint32_t UNDEFINED_WORDS[] = {0, 4, 7, 8, 12, 15, 16, 19};
constexpr size_t CLIPBOARD_FORM_WORD = 4;  // the head's second word selects the form pasted

struct FocusActionsState {
  ColumnLabelSource columns;
  InferenceViewLinks inference;
  StatEditorOps stats;
};
FocusActionsState g;

// Null when there is no desktop yet, so callers test one pointer for both cases.
Cwindow* Focus(int32_t forOwner) { return gDesktop ? gDesktop->GetFocus(forOwner) : nullptr; }

// The two scroll axes share one walk: step 1, then the fit from the cursor back to the first cell.
void ScrollAxis(int32_t cursor, int32_t* first, int32_t* offset, int32_t room, int32_t (*size)(int32_t)) {
  if (cursor == *first) *offset = 0;
  if (cursor < *first) {
    *first = std::max(cursor, 1);
    *offset = 0;
  }
  if (cursor < 2) {
    *first = 1;
    *offset = 0;
    return;
  }
  // Walks back from the cursor, taking each size plus 1 from the room. With room 50, sizes of 19,
  // cursor 5 and first 1, cells 5 and 4 leave 10 and cell 3 gives -10, so cell 3 becomes first
  // with offset -10 and cell 5 ends exactly at the edge.
  for (int32_t at = cursor; at >= 1; --at) {
    const int32_t h = size ? size(at) : 0;
    // Cells of size 0 take no room and can never become the first cell. Without a size function
    // all count as 0 and the position stays.
    if (h == 0) continue;
    if (room - (h + 1) < 0) {
      const int32_t remainder = room - (h + 1);
      // Only ever scrolls forward. If the cell that no longer fits lies before the current first
      // one, the cursor is already visible.
      if (at > *first || (at == *first && remainder < *offset)) {
        *first = at;
        *offset = remainder;
      }
      return;
    }
    room -= h + 1;
  }
}

}  // namespace

int32_t CloseFocusedWindow() {
  Cwindow* w = Focus(1);
  // The desktop itself can hold the focus and must not be deleted.
  if (w && w != static_cast<Cwindow*>(gDesktop)) delete w;
  return 1;
}

int32_t RunFocusedCancelHook() {
  Cwindow* w = Focus(0);
  return w && w->cancelHook ? w->cancelHook(w) : 0;
}

void TypeStoreArrow() {
  if (Cwindow* w = Focus(0)) SendTextEvent(w, STORE_ARROW);
}

int32_t PasteAsChosen(CChoose2* chooser, int32_t code) {
  if (code != CHOOSE_PICK || !chooser) return code;
  // Read before CloseChoosers, after which the chooser may no longer exist. The target is looked
  // up after closing, so that it is the window below and not the chooser.
  const int32_t picked = chooser->Selection();
  CalcState* core = gCalcState;
  CloseChoosers(chooser);
  auto* block = static_cast<uint8_t*>(core ? core->clipboard : nullptr);
  Cwindow* target = Focus(0);
  if (!block || !target) return 0;
  // Writes the picked row into the clipboard block itself, so the choice remains for later pastes.
  // It is the word clipboardtext.cpp reads as sub-kind: row 1 on a cells entry makes GetText
  // produce the list text.
  WriteU32Le(uint32_t(picked), block + CLIPBOARD_FORM_WORD);
  // The window may take the block as an object. Only if it declines is the text form typed into
  // it.
  if (target->InsertObject(block)) return 0;
  bool made = false;
  const char16_t* text = ClipboardTextForm(block, &made);
  if (text) SendTextEvent(target, text);
  if (made) MemFree(const_cast<char16_t*>(text));
  return 0;
}

int32_t FormViewQuery(const uint32_t* request, int32_t* size, uint8_t** record) {
  return FormPositionQuery(Focus(1), request, size, record);
}

// Fills a record of two zero words followed by the view's three words at bytes 8, 12 and 16.
// Returns 0 and leaves the outputs alone when the window does not supply view words.
int32_t PlotViewQuery(Cwindow* window, int32_t* size, uint8_t** record) {
  const auto* source = dynamic_cast<const ViewWordsSource*>(window);
  if (!source) return 0;
  auto* out = static_cast<uint8_t*>(MemAlloc(PLOT_VIEW_RECORD_BYTES));
  if (!out) return 0;
  uint32_t words[3] = {};
  source->ViewWords(words);
  WriteU32Le(0, out);
  WriteU32Le(0, out + 4);
  for (int32_t k = 0; k < 3; ++k) WriteU32Le(words[k], out + 8 + 4 * k);
  *size = PLOT_VIEW_RECORD_BYTES;
  *record = out;
  return 1;
}

int32_t ViewDataQuery(const uint32_t* request, int32_t* size, uint8_t** record) {
  const uint32_t caller[2] = {request ? request[0] : 0, request ? request[1] : 0};
  if (!PlotViewQuery(FormQueryWindow(), size, record)) {
    // Nothing of the view's own to report: the caller's words alone.
    *record = static_cast<uint8_t*>(MemAlloc(8));
    if (!*record) return 0;
    *size = 8;
  }
  // Both kinds of record have room for two words at the front, which PlotViewQuery left at zero
  // for this purpose.
  WriteU32Le(caller[0], *record);
  WriteU32Le(caller[1], *record + 4);
  return 1;
}

void SetColumnLabelSource(const ColumnLabelSource& source) { g.columns = source; }

// The label is built in the core's shared text buffer, so it is valid only until that buffer is
// next written. Copy it to keep it.
const char16_t* ColumnKeyLabel(int32_t index) {
  if (index == 0) return GetLangString(TEXT_NONE);
  CalcState* core = gCalcState;
  if (!core || !g.columns.column) return nullptr;
  const int32_t column = g.columns.column(index);
  core->textBuffer[0] = g.columns.twoVariable && g.columns.twoVariable() ? u'C' : u'D';
  // Column 0 gives '1' and column 9 gives '0'. The second modulo keeps the digit in range for
  // negative columns too: -3 gives -2, then 8.
  core->textBuffer[1] = char16_t(u'0' + ((column + 1) % 10 + 10) % 10);
  core->textBuffer[2] = 0;
  return core->textBuffer;
}

// ---- Inference ----

int32_t InferenceNumViewKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  // Phase 0 lets the key pass. In any other phase the view consumes every key, closing on On or
  // Escape and flashing the error icon for the rest.
  if (phase == 0) return 0;
  const uint8_t key = event ? EventKeyCode(*event) : 0;
  if (key == KEY_ON || key == KEY_ESCAPE) {
    if (g.inference.closeNumView) g.inference.closeNumView();
  } else {
    FlashErrorIcon();
  }
  return 1;
}

uint32_t* NewInferenceResultTable() {
  auto* table = static_cast<uint32_t*>(MemAlloc(INFERENCE_RESULT_TABLE_BYTES));
  if (!table) return nullptr;
  // Words not set below stay 0. The table must hold at least 23 words, since index 22 is written.
  std::memset(table, 0, INFERENCE_RESULT_TABLE_BYTES);
  for (uint32_t w : UNDEFINED_WORDS) table[w] = UNDEFINED_WORD;
  table[11] = WORD_11;
  table[22] = 1;
  return table;
}

void SetInferenceViewLinks(const InferenceViewLinks& links) { g.inference = links; }

Cwindow* OpenInferenceNumView() {
  CalcState* core = gCalcState;
  if (!core || !g.inference.createView) return nullptr;
  uint32_t* table = NewInferenceResultTable();
  if (!table) return nullptr;
  Cwindow* view = g.inference.createView(table);
  if (!view) {
    // The table is still ours when no view was made. After success it is also reachable through
    // the core's view data.
    MemFree(table);
    return nullptr;
  }
  // Resets all fields first, so that nothing from the previous view remains beside the new table.
  core->viewData = CurrentViewData{};
  core->viewData.entry = table;
  view->keyHook = InferenceNumViewKeyHook;
  if (Cmenu* bar = MenuBar()) {
    bar->SetKey(0, nullptr);
    bar->SetKey(4, nullptr);
  }
  // Must be read before SetFocus, or the view would record itself as the window to return to.
  view->previousFocus = Focus(0);
  view->Raise();
  if (gDesktop) gDesktop->SetFocus(view);
  return view;
}

// ---- The statistics editor ----

void SetStatEditorOps(const StatEditorOps& ops) { g.stats = ops; }

// Either jumps to a row or stores the typed number in a cell. An unreadable number or a refused
// cell returns early, which leaves the field open for correction.
void StatEditorStore() {
  const StatEditorOps& s = g.stats;
  BcdReal value{};
  if (!s.readEntryReal || !s.readEntryReal(&value)) return;
  const int32_t column = s.currentColumn ? s.currentColumn() : 0;
  if (column == -1) {
    // A row to go to: never before the first row, never past the last one there is.
    const int32_t rows = s.rowCount ? s.rowCount() : 0;
    // Typed rows count from 1: 5 becomes index 4, and 0 becomes 0. With 3 rows, 4 is then cut to
    // 2, and with no rows the result is 0.
    int32_t row = std::max(BcdToInt(&value) - 1, 0);
    if (row > rows - 1) row = std::max(rows - 1, 0);
    if (s.setCurrentRow) s.setCurrentRow(row);
  } else if (!s.storeCell || !s.storeCell(column, value)) {
    return;
  }
  // The scroll is adjusted after the row or cell has changed, so that it fits the new state.
  if (s.clampScroll) s.clampScroll();
  if (s.endFieldEdit) s.endFieldEdit();
}

int32_t StatEditorFieldKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || !event) return 0;
  const uint8_t key = EventKeyCode(*event);
  const UiLinks& ui = GetUiLinks();
  const bool mine = key == KEY_ENTER_CODE || key == KEY_ON || key == KEY_ESCAPE;
  // While temporary soft keys are showing, Enter, On and Escape only dismiss them. The typed value
  // is neither stored nor dropped until the key is pressed again.
  if (mine && ui.softKeysTemporary && ui.softKeysTemporary()) {
    if (ui.popSoftKeySet) ui.popSoftKeySet(1);
    if (ui.resetEntryEditState) ui.resetEntryEditState();
    return 1;
  }
  if (key == KEY_ENTER_CODE) {
    StatEditorStore();
    return 1;
  }
  const bool empty = g.stats.entryTextEmpty && g.stats.entryTextEmpty();
  // Escape on a typed text is the line's own (it clears the text); on an empty line it ends.
  if (key == KEY_ON || (key == KEY_ESCAPE && empty)) {
    if (g.stats.endFieldEdit) g.stats.endFieldEdit();
    return 1;
  }
  // Navigation keys are refused while the field is open, so the cursor cannot leave a cell with an
  // unfinished entry.
  if (IsDialogNavKey(event)) {
    FlashErrorIcon();
    return 1;
  }
  return 0;
}

// ---- The spreadsheet ----

void SpreadsheetScrollToCursor(SpreadsheetView* v, const SpreadsheetGeometry& geo) {
  // The entry line and the column header take their share of the height first: 200 - 20 - 15
  // leaves 165 for rows.
  const int32_t rowRoom = geo.height - geo.entryLineHeight - geo.headerHeight;
  ScrollAxis(v->cursorRow, &v->firstRow, &v->rowOffset, rowRoom, geo.rowHeight);
  ScrollAxis(v->cursorColumn, &v->firstColumn, &v->columnOffset, geo.width - geo.rowNumberWidth, geo.columnWidth);
  if (!v->selecting) return;
  // During a selection the corner follows the cursor, limited to the last row or column. A corner
  // of 0 is left unchanged on its axis.
  if (v->cornerRow != 0) v->cornerRow = std::min(v->cursorRow, SPREADSHEET_ROWS);
  if (v->cornerColumn != 0) v->cornerColumn = std::min(v->cursorColumn, SPREADSHEET_COLUMNS);
}
