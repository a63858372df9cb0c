/*
 * Shows the statistics data as a scrolled grid with a cell cursor, and turns keys, taps, drags and
 * typed text into cursor moves and column changes. The data stays in the app's state block; the
 * window keeps only borrowed pointers and counts, which must be read again after a column changes.
 * An edit takes the state for writing, changes the column, marks the results no longer current and
 * recounts the rows, in that order. The callbacks given to the entry line, clear menu and window
 * layer reach the window through one shared pointer and test it first. Painting, scrolling and hit
 * testing share one layout, derived from text size and scroll offsets.
 */
#include "apps/stats/stateditor/stateditor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "apps/framework/equationtemplate.h"
#include "apps/stats/stateditor/editorforms.h"
#include "apps/stats/stateditor/editorkeys.h"
#include "apps/stats/stateditor/editortexts.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics/statformat.h"
#include "core/calcstate.h"
#include "core/entry/typetext.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/formservices.h"
#include "ui/forms/formvalues.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/services/focusactions.h"
#include "ui/services/uilinks.h"

namespace statistics {

namespace {

constexpr uint8_t KEY_UP = 2, KEY_LEFT = 7, KEY_RIGHT = 8, KEY_DOWN = 12, KEY_DELETE = 19;
constexpr uint8_t KEY_SHIFT_DELETE = 70, KEY_TOP = 53, KEY_BOTTOM = 63, KEY_FIRST = 58, KEY_LAST = 59;
constexpr uint8_t KEY_CLEAR = 55, KEY_COPY = 60;
constexpr uint32_t TEXT_SIZE_LIMIT = 1397;       // "Size limit reached"
constexpr uint32_t TEXT_INVALID_INPUT = 647 + 24;
// Indexed by TextSize(), 0 to 2. The constructor compares the stored font size with the same
// numbers: 4 selects large, 3 medium and anything else small.
constexpr int32_t FONT_SIZES[3] = {2, 3, 4};
constexpr int32_t GRID_BASE_HEIGHT = 197;
constexpr int32_t DATA_AREA_WIDTH = 318;

// Does not own the window. The constructor sets it and the destructor clears it, so it is null
// whenever no editor is open.
CStatEditor* gEditor = nullptr;


uint16_t TextColour() { return DesktopThemeColour(305); }
uint16_t Background() { return DesktopThemeColour(307); }
uint16_t GridColour() { return 0x4210; }

// The digits come out lowest first and are then reversed: 305 is collected as 5, 0, 3 and written
// as "305". The do loop makes 0 give "0". n must not be negative, and out needs room for up to 11
// digits and the terminator.
void NumberText(int32_t n, char16_t* out) {
  char16_t digits[12];
  int32_t k = 0;
  do {
    digits[k++] = char16_t(u'0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 11);
  for (int32_t i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
  out[k] = 0;
}

// ---- The services the window layer reaches ----

Cwindow* EditorWindow() { return gEditor; }
// The columns are read again first, so a caller gets counts and pointers that match the state
// block. The cursor lives in the model and is gone once the editor closes.
StatEditorCursor* EditorCursor() {
  if (!gEditor) return nullptr;
  gEditor->SyncColumns();
  return &gEditor->model->cursor;
}
int32_t EditorPastEnd() { return gEditor && gEditor->IsPastEnd() ? 1 : 0; }

// Must agree with ClearCount and ClearStatColumns. When the cursor is on the row-number column or
// an empty column, the menu has one entry, and its index 0 has to show text 1 because choosing it
// clears all columns.
const char16_t* ClearEntryText(CChoose2*, int32_t index, int32_t) {
  if (!gEditor) return u"";
  // One entry on an empty column: the whole set.
  if (gEditor->EndRow() == 0 || gEditor->model->cursor.column < 0) index = 1;
  return index >= 0 && index < 2 ? CLEAR_ENTRY_TEXTS[index] : u"";
}
// Reuses the single menu item in the calculator state, so InitText resets it first and the next
// use overwrites it.
TChooseItem* ClearEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = ClearEntryText;
  return &e;
}
int32_t ClearCount(CChoose2*, const TChooseItem*) {
  if (!gEditor) return 0;
  return gEditor->model->cursor.column >= 0 && gEditor->EndRow() > 0 ? 2 : 1;
}
// A code other than a pick goes back unchanged. The selection is read before the choosers are
// closed, and only then is the data cleared.
int32_t ClearChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !chooser) return code;
  const int32_t index = chooser->Selection();
  CloseChoosers(chooser);
  if (gEditor) gEditor->ClearStatColumns(index);
  return 0;
}

// ---- The entry line's field edit ----

int32_t ReadEntryReal(BcdReal* out) {
  const FormServices& forms = GetFormServices();
  // With no evaluation service or no result the function returns 0 without a message, and the cell
  // is left alone.
  CalcValue* result = forms.evaluateEditLine ? forms.evaluateEditLine(0) : nullptr;
  if (!result) return 0;
  bool ok = false;
  // An error value is dropped here without a box; the box appears only for a proper result that
  // cannot be converted to a real.
  if (!ValueIsError(result)) {
    ok = ObjectToBcd(result, out);
    if (!ok) ShowTextMessageBox(GetLangString(TEXT_INVALID_INPUT));
  }
  // Released on the success and failure paths alike, after the conversion has written out.
  ValueDestroyIfUnused(result);
  return ok && gEditor ? 1 : 0;
}
int32_t CurrentColumn() { return gEditor ? gEditor->model->cursor.column : 0; }
int32_t RowCount() { return gEditor ? gEditor->rowCount : 0; }
// Puts no limit on the row. ClampScroll afterwards only moves the view and leaves the cursor's row
// as it is, so the caller has to pass a row that fits.
void SetCurrentRow(int32_t row) {
  if (gEditor) gEditor->model->cursor.row = row;
}
int32_t StoreInto(int32_t column, const BcdReal& value) { return gEditor ? gEditor->StoreCell(value, column) : 0; }
void ClampEditor() {
  if (gEditor) gEditor->ClampScroll();
}
void EndEdit() {
  const FormServices& forms = GetFormServices();
  // The editor is tested again after this call, so the redraw flag is not written to a window that
  // went away while the edit was ending.
  if (gEditor && forms.endFieldEdit) forms.endFieldEdit(gEditor);
  if (gEditor) gEditor->flags |= WINDOW_REDRAW;
}
int32_t EntryEmpty() {
  const FormServices& forms = GetFormServices();
  // Without the service the entry line counts as empty.
  return forms.entryTextEmpty ? forms.entryTextEmpty() : 1;
}

// A MAKELIST form's list becomes the current column (the buffer is the column's from now on).
int32_t ReplaceSelectedColumn(uint64_t* packed, uint32_t count, uint32_t) {
  // On a 0 return the buffer has not been taken over and still belongs to the caller.
  if (!gEditor || !packed || count == 0 || count > COLUMN_MAX_ENTRIES) return 0;
  return gEditor->ReplaceColumn(reinterpret_cast<PackedReal*>(packed), count) ? 1 : 0;
}

const char16_t* DefaultStatsLabel() { return u"Stats"; }

// The cells mark digit groups as the fitted equations do: when the number-mark choice is not 0.
int32_t GroupMarkChosen() { return DecimalCommaChosen() ? 1 : 0; }

}  // namespace

// The tables mostly hold functions that look up the open editor at each call. The column access is
// handed the current pointer itself, so the editor must be set before this runs.
void InstallStatEditorServices() {
  StatCellServices cells;
  cells.editor = EditorWindow;
  cells.cursor = EditorCursor;
  cells.isPastEnd = EditorPastEnd;
  cells.clearMenuEntry = ClearEntry;
  cells.clearMenuCount = ClearCount;
  cells.clearMenuOwner = ClearChosen;
  cells.formatRealForDisplay = FormatRealForDisplay;
  cells.displayFlag = GroupMarkChosen;
  InstallStatCellServices(cells);
  StatEditorOps ops;
  ops.readEntryReal = ReadEntryReal;
  ops.currentColumn = CurrentColumn;
  ops.rowCount = RowCount;
  ops.setCurrentRow = SetCurrentRow;
  ops.storeCell = StoreInto;
  ops.clampScroll = ClampEditor;
  ops.endFieldEdit = EndEdit;
  ops.entryTextEmpty = EntryEmpty;
  SetStatEditorOps(ops);
  StatColumnTarget target;
  target.replaceSelectedColumn = ReplaceSelectedColumn;
  InstallStatColumnTarget(target);
  InstallEditorColumnAccess(gEditor);
}

CStatEditor* OpenStatEditor() { return gEditor; }

CStatEditor::CStatEditor(StatEditorModel* editorModel, uint32_t menu)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->Width() : 320, Grapher::PLOT_FULL_RECT.height),
      model(editorModel),
      menuId(menu) {
  flags &= ~WINDOW_NO_TEXT;
  backgroundColour = Background();
  // Read once at opening; later zooming changes only this window's flags.
  const int32_t stored = gCalcState ? gCalcState->persistent.fontSize : 2;
  if (stored == 4) flags |= EDITOR_SIZE_LARGE;
  if (stored == 3) flags |= EDITOR_SIZE_MEDIUM;
  // Has to come before InstallStatEditorServices, which passes this pointer on.
  gEditor = this;
  // The cursor points at this window's own array, so code that holds only the cursor sees the
  // columns as last synced.
  model->cursor.columns = columns;
  SyncColumns();
  UpdateRowCount();
  if (gCalcState) gCalcState->numWindow = this;
  InstallStatEditorServices();
  ClampScroll();
}

// The field edit is ended first, while the model and the shared pointer are still valid, and only
// if this window owns it. The shared pointers are cleared only if they still name this window, so
// another editor's registration survives.
CStatEditor::~CStatEditor() {
  const FormServices& forms = GetFormServices();
  if (forms.fieldEditOwner && forms.fieldEditOwner() == this && forms.endFieldEdit) forms.endFieldEdit(this);
  if (gEditor == this) gEditor = nullptr;
  if (gCalcState && gCalcState->numWindow == this) gCalcState->numWindow = nullptr;
  delete model;
}

// Null when the current app is not the one the editor was opened for. SyncColumns then shows empty
// columns, and the editing methods refuse to write.
CAppInstance* CStatEditor::App() const {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == model->appIndex ? app : nullptr;
}

const StatLayout* CStatEditor::ColumnLayout() const { return StatLayoutOf(model->appIndex); }

// The pointers are borrowed from the state block and go stale when a column's buffer is moved or
// freed, so this runs again after each change. A column without values gets count 0, so a loop
// bounded by the count never reads through null.
void CStatEditor::SyncColumns() {
  CAppInstance* app = App();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  const StatLayout* l = ColumnLayout();
  for (int32_t k = 0; k < STAT_COLUMN_COUNT; ++k) {
    columns[k].count = state && l ? ColumnCount(state, *l, k) : 0;
    columns[k].values = state && l ? ColumnEntries(state, *l, k) : nullptr;
    if (!columns[k].values) columns[k].count = 0;
  }
  model->cursor.columns = columns;
}

void CStatEditor::UpdateRowCount() {
  SyncColumns();
  // Starting at 1 keeps one row even when every column is empty: counts 3, 12 and 0 give 12, all
  // zeros give 1.
  int32_t n = 1;
  for (const StatDataColumn& c : columns) n = std::max(n, int32_t(c.count));
  rowCount = std::min(n, EDITOR_MAX_ROW);
}

// The index of the first free row, where a new value is appended: 5 entries fill rows 0 to 4 and
// the result is 5. It relies on the last SyncColumns.
int32_t CStatEditor::EndRow() {
  const int32_t c = model->cursor.column;
  if (c < 0 || c >= STAT_COLUMN_COUNT) return rowCount;
  return int32_t(columns[c].count);
}

// With 5 entries, row 4 gives 5 > 5, false, and row 5 gives 6 > 5, true.
bool CStatEditor::IsPastEnd() { return model->cursor.row + 1 > EndRow(); }

void CStatEditor::Refresh() {
  SyncColumns();
  StatEditorCursor& c = model->cursor;
  // Going from row 11 of a long column to one with 5 entries puts the cursor on row 5, the free
  // cell below the data. The row-number column is left out.
  if (c.column >= 0 && c.row > EndRow()) c.row = std::min(EndRow(), EDITOR_MAX_ROW);
  ClampScroll();
  flags |= WINDOW_REDRAW;
}

int32_t CStatEditor::TextSize() const {
  if (flags & EDITOR_SIZE_LARGE) return 2;
  return flags & EDITOR_SIZE_MEDIUM ? 1 : 0;
}

void CStatEditor::SetTextSize(int32_t size) {
  flags &= ~(EDITOR_SIZE_LARGE | EDITOR_SIZE_MEDIUM);
  if (size == 1) flags |= EDITOR_SIZE_MEDIUM;
  if (size == 2) flags |= EDITOR_SIZE_LARGE;
  ClampScroll();
  flags |= WINDOW_REDRAW;
}

// Moves one size per event: 20 or more enlarges and 19 or less shrinks. The size is read once
// beforehand, and at either end of the range nothing happens.
void CStatEditor::Pinch(int32_t scale) {
  const int32_t size = TextSize();
  if (scale >= 20 && size < 2) SetTextSize(size + 1);
  if (scale <= 19 && size > 0) SetTextSize(size - 1);
}

// Computes from the current scroll offsets and returns the result without storing it. The
// row-number column is as wide as the last visible row's number, so the column width can change
// with vertical scrolling.
StatEditorLayout CStatEditor::Layout() {
  StatEditorLayout l;
  const int32_t font = FONT_SIZES[TextSize()];
  l.lineHeight = GetLineHeight(font);
  l.rowHeight = l.lineHeight + 1;
  // Larger text leaves a shorter grid: a line height of 14 gives rows of 15 and a grid of 197 - 28
  // = 169.
  l.gridHeight = GRID_BASE_HEIGHT - 2 * l.lineHeight;
  l.firstRow = std::clamp(scrollY / l.rowHeight, 0, EDITOR_ROWS - 1);
  // The last visible pixel decides. With rows of 15, a grid of 169 and scrollY 40, the rows run
  // from 40 / 15 = 2 to 208 / 15 = 13.
  l.lastRow = std::clamp((scrollY + l.gridHeight - 1) / l.rowHeight, 0, EDITOR_ROWS - 1);
  char16_t number[12];
  NumberText(l.lastRow + 1, number);
  int32_t w = 0;
  MeasureText(this, number, &w, nullptr, font, 1000, 12, 0, 0, 0);
  l.rowNumberWidth = w + 2;
  l.columnWidth = (DATA_AREA_WIDTH - l.rowNumberWidth) / EDITOR_VISIBLE_COLUMNS;
  l.firstColumn = std::clamp(scrollX / std::max(l.columnWidth, 1), 0, STAT_COLUMN_COUNT - 1);
  // Without the - 1 a column just outside the view would count: with columns 73 wide and no
  // scroll, 291 / 73 gives column 3, while 292 / 73 would give 4.
  l.lastColumn = std::clamp((scrollX + EDITOR_VISIBLE_COLUMNS * l.columnWidth - 1) / std::max(l.columnWidth, 1), 0,
                            STAT_COLUMN_COUNT - 1);
  return l;
}

// Vertical scrolling is settled first and the layout computed again, because the new last row may
// change the row-number width and with it the column width that the horizontal part uses.
void CStatEditor::ClampScroll() {
  layout = Layout();
  const StatEditorCursor& c = model->cursor;
  const int32_t row = std::max(c.row, 0);
  const int32_t top = row * layout.rowHeight, bottom = top + layout.rowHeight;
  if (top < scrollY) scrollY = top;
  // Scrolls just far enough: row 20 with rows of 15 ends at 315, so a grid of 169 needs scrollY
  // 146.
  if (bottom > scrollY + layout.gridHeight) scrollY = bottom - layout.gridHeight;
  scrollY = std::clamp(scrollY, 0, std::max(EDITOR_ROWS * layout.rowHeight - layout.gridHeight, 0));
  layout = Layout();
  // On the row-number column the horizontal position stays, since that column does not scroll
  // sideways.
  if (c.column >= 0) {
    const int32_t left = c.column * layout.columnWidth, right = left + layout.columnWidth;
    const int32_t shown = EDITOR_VISIBLE_COLUMNS * layout.columnWidth;
    if (left < scrollX) scrollX = left;
    if (right > scrollX + shown) scrollX = right - shown;
    scrollX = std::clamp(scrollX, 0, (STAT_COLUMN_COUNT - EDITOR_VISIBLE_COLUMNS) * layout.columnWidth);
  }
  layout = Layout();
  flags |= WINDOW_REDRAW;
  // The keys' labels follow the cell under the cursor.
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

// The row comes from the cursor, but the column is the caller's and may differ from the cursor's.
// A row within the data is overwritten; any other row appends at the end, so a column never has
// gaps: with 5 entries and the cursor on row 9, the value becomes entry 5.
int32_t CStatEditor::StoreCell(const BcdReal& value, int32_t column) {
  CAppInstance* app = App();
  const StatLayout* l = ColumnLayout();
  void* state = app && l ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state || column < 0 || column >= STAT_COLUMN_COUNT) return 0;
  StatEditorCursor& c = model->cursor;
  const uint32_t n = ColumnCount(state, *l, column);
  PackedReal* entries = ColumnEntries(state, *l, column);
  const PackedReal packed{BcdToPacked(&value)};
  if (c.row >= 0 && uint32_t(c.row) < n && entries) {
    entries[c.row] = packed;
  } else {
    if (n >= COLUMN_MAX_ENTRIES) {
      ShowTextMessageBox(GetLangString(TEXT_SIZE_LIMIT));
      return 0;
    }
    PackedReal* buffer = entries;
    // Buffers grow by whole blocks, so a count that is a multiple of COLUMN_BLOCK means the buffer
    // is full. In between, the value goes into spare room, which relies on the buffer reaching up
    // to the next multiple.
    if (!buffer || n % COLUMN_BLOCK == 0) {
      buffer = static_cast<PackedReal*>(MemRealloc(entries, sizeof(PackedReal) * (n + COLUMN_BLOCK)));
      // Returns before the cursor, the count or the results are touched.
      if (!buffer) {
        ShowTextMessageBox(GetLangString(TEXT_SIZE_LIMIT));
        return 0;
      }
      for (uint32_t k = n; k < n + COLUMN_BLOCK; ++k) buffer[k] = PackedReal{0};
    }
    buffer[n] = packed;
    if (!SetColumnData(state, *l, column, buffer, n + 1)) MemFree(buffer);
  }
  // Steps down so that the next number typed goes below this one, and stops at the last row.
  c.row = std::min(c.row + 1, EDITOR_MAX_ROW);
  ClearResultsCurrent(app);
  // Also picks up the buffer's new address if the reallocation moved it.
  UpdateRowCount();
  flags |= WINDOW_REDRAW;
  return 1;
}

bool CStatEditor::DeleteCell() {
  CAppInstance* app = App();
  const StatLayout* l = ColumnLayout();
  StatEditorCursor& c = model->cursor;
  void* state = app && l && c.column >= 0 ? CAppInstance::StateForWrite(app) : nullptr;
  const uint32_t n = state ? ColumnCount(state, *l, c.column) : 0;
  PackedReal* entries = state ? ColumnEntries(state, *l, c.column) : nullptr;
  // Covers the row-number column, an empty column, the free cell below the data and an app that is
  // not current.
  if (!state || !entries || c.row < 0 || uint32_t(c.row) >= n) {
    FlashUiError();
    return false;
  }
  // The only entry is removed by clearing the column, which avoids reallocating to a size of zero.
  if (n == 1) {
    ClearColumnData(state, *l, c.column);
  } else {
    // The ranges overlap, so memmove is required. With 5 entries and row 1, the 3 entries from 2
    // to 4 move to 1 to 3.
    std::memmove(entries + c.row, entries + c.row + 1, sizeof(PackedReal) * (n - 1 - uint32_t(c.row)));
    const uint32_t count = n - 1;
    PackedReal* buffer = entries;
    // Gives back a block once it is empty. This matches StoreCell, which grows the buffer again
    // when the count is a multiple of the block.
    if (count % COLUMN_BLOCK == 0) {
      // Shrinking never fails to keep the old block, so the data stays where it was on failure.
      if (auto* smaller = static_cast<PackedReal*>(MemRealloc(entries, sizeof(PackedReal) * count))) buffer = smaller;
    }
    if (!SetColumnData(state, *l, c.column, buffer, count)) MemFree(buffer);
    // IsPastEnd compares against the copied counts, so they must be fresh. Deleting the last of 5
    // entries at row 4 leaves 4, and the cursor goes back to row 3.
    SyncColumns();
    if (IsPastEnd() && c.row > 0) --c.row;
  }
  ClearResultsCurrent(app);
  UpdateRowCount();
  Refresh();
  return true;
}

bool CStatEditor::ReplaceColumn(PackedReal* buffer, uint32_t count) {
  CAppInstance* app = App();
  const StatLayout* l = ColumnLayout();
  const int32_t column = model->cursor.column;
  void* state = app && l && column >= 0 ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return false;
  // The old buffer and count are noted before the column is changed, because they are needed
  // either to put the column back or to free the old data.
  PackedReal* old = ColumnEntries(state, *l, column);
  const uint32_t oldCount = ColumnCount(state, *l, column);
  if (!SetColumnData(state, *l, column, buffer, count)) {
    // The column could not name the new buffer; it keeps its old data.
    SetColumnData(state, *l, column, old, oldCount);
    return false;
  }
  // Freed only once the column names the new buffer, and not at all when both are the same block.
  if (old != buffer) MemFree(old);
  ClearResultsCurrent(app);
  UpdateRowCount();
  Refresh();
  return true;
}

void CStatEditor::ClearStatColumns(int32_t mode) {
  CAppInstance* app = App();
  const StatLayout* l = ColumnLayout();
  void* state = app && l ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  StatEditorCursor& c = model->cursor;
  // The column is tested first, so no count is asked for column -1. This is the same condition
  // that makes the clear menu offer a single entry.
  const bool currentEmpty = c.column < 0 || ColumnCount(state, *l, c.column) == 0;
  const bool all = mode == 1 || (mode == 0 && currentEmpty);
  for (int32_t k = 0; k < STAT_COLUMN_COUNT; ++k)
    if (all || k == c.column) ClearColumnData(state, *l, k);
  ClearResultsCurrent(app);
  UpdateRowCount();
  c.row = 0;
  Refresh();
}

// Returns false with the cursor unmoved when the key has nowhere to go; OnKey then flashes.
bool CStatEditor::MoveKey(uint8_t key) {
  StatEditorCursor& c = model->cursor;
  switch (key) {
    case KEY_UP:
      if (c.row <= 0) return false;
      --c.row;
      break;
    case KEY_DOWN:
      // The cursor may stand one row below the data, so that a value can be appended: 5 entries
      // allow rows 0 to 5. A negative row skips the limit and steps towards the first row.
      if (c.row >= 0 && (c.row >= EndRow() || c.row >= EDITOR_MAX_ROW)) return false;
      ++c.row;
      break;
    case KEY_LEFT:
      if (c.column < 0) return false;
      // Going left from column 0 reaches -1, the row-number column, where a negative row is raised
      // to 0.
      if (--c.column < 0 && c.row < 0) c.row = 0;
      break;
    case KEY_RIGHT:
      if (c.column >= STAT_COLUMN_COUNT - 1) return false;
      ++c.column;
      break;
    case KEY_TOP: c.row = 0; break;
    case KEY_BOTTOM: c.row = std::min(EndRow(), EDITOR_MAX_ROW); break;
    case KEY_FIRST: c.column = 0; break;
    case KEY_LAST: c.column = STAT_COLUMN_COUNT - 1; break;
    default: return false;
  }
  // The new column may be shorter, so the row is pulled back to its end and the cell scrolled into
  // view.
  Refresh();
  return true;
}

int32_t CStatEditor::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  // The moves below are limited by the copied counts, which may be out of date since the last
  // event.
  SyncColumns();
  const uint8_t key = EventKeyCode(*event);
  switch (key) {
    case KEY_UP: case KEY_DOWN: case KEY_LEFT: case KEY_RIGHT:
    case KEY_TOP: case KEY_BOTTOM: case KEY_FIRST: case KEY_LAST:
      // The key counts as handled even when the move is refused, so it does not go on to the base
      // window.
      if (!MoveKey(key)) FlashUiError();
      return 1;
    case KEY_DELETE: case KEY_SHIFT_DELETE:
      DeleteCell();
      return 1;
    case KEY_CLEAR:
      OpenStatClearMenu();
      return 1;
    case KEY_COPY: {
      char16_t text[STAT_CELL_TEXT_UNITS];
      // Takes at most 99 characters and the terminator, so the text array must hold at least 100
      // units.
      GetTitle(text, EDITOR_COPY_UNITS + 1);
      const FormServices& forms = GetFormServices();
      // An empty cell flashes and leaves the clipboard as it was.
      if (forms.clipboardSetText && text[0])
        forms.clipboardSetText(text);
      else
        FlashUiError();
      return 1;
    }
    default:
      return Cwindow::OnKey(event);
  }
}

int32_t CStatEditor::OnText(WindowEvent* event) {
  const FormServices& forms = GetFormServices();
  if (!event || event->type != EVENT_TEXT || !forms.beginFieldEdit) return Cwindow::OnText(event);
  // While this window's edit is already running, 0 is returned and no second edit is started.
  if (forms.fieldEditOwner && forms.fieldEditOwner() == this) return 0;
  forms.beginFieldEdit(this, &StatEditorEditKeys(), StatEditorFieldKeyHook, event, 0, width / 3, 1, 0);
  flags |= WINDOW_REDRAW;
  return 1;
}

int32_t CStatEditor::BeginEdit(void* record) {
  // The record is read as a window event, so a caller must pass one or null.
  auto* event = static_cast<WindowEvent*>(record);
  return event && event->type == EVENT_TEXT ? OnText(event) : 0;
}

bool CStatEditor::EditCurrentCell() {
  if (model->cursor.column < 0) return false;
  char16_t text[STAT_CELL_TEXT_UNITS];
  GetTitle(text, STAT_CELL_TEXT_UNITS);
  // Editing a cell takes the same path as typing, with the cell's text as the event. On the free
  // cell below the data that text is empty.
  WindowEvent event = MakeTextEvent(text, TEXT_INSERT_NO_ANS, 0);
  return OnText(&event) != 0;
}

// The title is the text of the current cell: the row number on the row-number column, the value on
// a data column, and nothing past the end. It is cut to capacity - 1 units, always terminated, and
// its length returned.
int32_t CStatEditor::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  SyncColumns();
  const StatEditorCursor& c = model->cursor;
  char16_t text[STAT_CELL_TEXT_UNITS] = {};
  if (c.column < 0) {
    if (!IsPastEnd()) NumberText(c.row + 1, text);
  } else if (!IsPastEnd()) {
    StatCellText(text, c.column, c.row, 255, 0, 1, 0);
  }
  int32_t n = 0;
  for (; text[n] && n < capacity - 1; ++n) buffer[n] = text[n];
  buffer[n] = 0;
  return n;
}

// Takes window coordinates and adds the scroll offsets before dividing. With a row-number width of
// 26, columns of 73 and scrollX 73, x = 120 gives 167 / 73, column 2.
void CStatEditor::Select(int32_t x, int32_t y) {
  StatEditorCursor& c = model->cursor;
  layout = Layout();
  if (x < layout.rowNumberWidth)
    c.column = -1;
  else
    c.column = std::clamp((x - layout.rowNumberWidth + scrollX) / std::max(layout.columnWidth, 1), 0,
                          STAT_COLUMN_COUNT - 1);
  // The header's band belongs to the first row.
  const int32_t gridY = std::max(y - EDITOR_HEADER_HEIGHT, 0);
  // With rows of 15 and scrollY 40, y = 70 gives (50 + 40) / 15 = row 6. Refresh then pulls a tap
  // far below the data back to the column's end row.
  c.row = std::clamp((gridY + scrollY) / layout.rowHeight, 0, EDITOR_MAX_ROW);
  Refresh();
}

int32_t CStatEditor::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (!event) return 0;
  int32_t px = EventX(*event), py = EventY(*event);
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // The drag case subtracts its distance from these saved offsets, not from the current ones,
      // so successive drag events do not add up.
      dragStartX_ = scrollX;
      dragStartY_ = scrollY;
      return 1;
    case EVENT_TAP:
      ScreenToWindow(&px, &py);
      Select(px, py);
      return 1;
    case EVENT_DRAG: {
      // Two signed 16-bit distances share one word: 0xFFF60005 gives dx = 5 and dy = -10, which
      // scrolls 10 pixels further down. The cursor stays where it is and may leave the view until
      // ClampScroll next runs.
      const int32_t dx = int16_t(event->words[1] & 0xFFFF), dy = int16_t(event->words[1] >> 16);
      layout = Layout();
      scrollY = std::clamp(dragStartY_ - dy, 0, std::max(EDITOR_ROWS * layout.rowHeight - layout.gridHeight, 0));
      scrollX = std::clamp(dragStartX_ - dx, 0, (STAT_COLUMN_COUNT - EDITOR_VISIBLE_COLUMNS) * layout.columnWidth);
      layout = Layout();
      flags |= WINDOW_REDRAW;
      return 1;
    }
    case EVENT_PINCH:
      Pinch(int16_t(event->words[1] & 0xFFFF));
      return 1;
    default:
      return Cwindow::OnPointer(event, grabbed);
  }
}

// The order of drawing matters: rows may stick out above and below the grid, so the strip under it
// and the header are painted over them afterwards. The cursor's frame comes last so that no grid
// line cuts through it.
void CStatEditor::Paint() {
  SyncColumns();
  layout = Layout();
  const StatEditorLayout& l = layout;
  const int32_t font = FONT_SIZES[TextSize()];
  const uint16_t ink = TextColour(), paper = Background(), grid = GridColour();
  Clear(paper);
  const StatEditorCursor& c = model->cursor;
  const int32_t textTop = (l.rowHeight - l.lineHeight) / 2;
  auto cellText = [&](const char16_t* text, int32_t x, int32_t y, int32_t w, bool right) {
    // The low bits carry the text width, limited to 1 to 511 so that it stays positive and does
    // not run into the font bits above it.
    const uint32_t a = uint32_t(std::clamp(w - 2, 1, 511)) | uint32_t(font) << TEXT_SIZE_SHIFT | TEXT_ELLIPSIS |
                       uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | (right ? TEXT_RIGHT : TEXT_CENTRE);
    DrawText(this, text, x + 1, y, a, ink);
  };
  auto frame = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    DrawRect(x, y, w, h, ink, 0x8000);
    DrawRect(x + 1, y + 1, w - 2, h - 2, ink, 0x8000);
  };
  const int32_t bottom = EDITOR_HEADER_HEIGHT + l.gridHeight;
  for (int32_t r = l.firstRow; r <= l.lastRow; ++r) {
    const int32_t y = EDITOR_HEADER_HEIGHT + r * l.rowHeight - scrollY;
    char16_t number[12];
    NumberText(r + 1, number);
    cellText(number, 0, y + textTop, l.rowNumberWidth, true);
    for (int32_t k = l.firstColumn; k <= l.lastColumn; ++k) {
      const int32_t x = l.rowNumberWidth + k * l.columnWidth - scrollX;
      const uint32_t count = columns[k].count;
      if (uint32_t(r) < count) {
        char16_t text[STAT_CELL_TEXT_UNITS];
        StatCellText(text, k, r, l.columnWidth, 0, 0, 1);
        cellText(text, x, y + textTop, l.columnWidth - 2, true);
      } else if (uint32_t(r) == count && r <= EDITOR_MAX_ROW) {
        DrawRect(x + 4, y + 4, l.columnWidth - 8, l.rowHeight - 8, ink, ink);
      }
    }
    DrawHLine(0, DATA_AREA_WIDTH, y + l.rowHeight - 1, grid);
  }
  // The bottom of the grid stays clear of the rows scrolled under it.
  FillRect(this, 0, bottom, width, height - bottom, paper);
  DrawHLine(0, DATA_AREA_WIDTH, bottom, grid);
  // The header over the rows.
  FillRect(this, 0, 0, width, EDITOR_HEADER_HEIGHT, paper);
  DrawHLine(0, DATA_AREA_WIDTH, EDITOR_HEADER_HEIGHT - 1, ink);
  for (int32_t k = l.firstColumn; k <= l.lastColumn; ++k) {
    const int32_t x = l.rowNumberWidth + k * l.columnWidth - scrollX;
    // The tenth column is numbered 0: k = 0 gives 1, and k = 9 gives 10 % 10 = 0.
    const char16_t name[3] = {c.dataSet ? u'D' : u'C', char16_t(u'0' + (k + 1) % 10), 0};
    cellText(name, x, (EDITOR_HEADER_HEIGHT - l.lineHeight) / 2, l.columnWidth, false);
  }
  // One more line than there are columns, for the last one's right edge. Lines scrolled left of
  // the data area are skipped so that they do not cross the row numbers.
  for (int32_t k = l.firstColumn; k <= l.lastColumn + 1; ++k) {
    const int32_t x = l.rowNumberWidth + k * l.columnWidth - scrollX;
    if (x >= l.rowNumberWidth) DrawVLine(x, 0, bottom, grid);
  }
  DrawVLine(l.rowNumberWidth - 1, 0, bottom, ink);
  // The current cell's double frame.
  if (c.row >= l.firstRow && c.row <= l.lastRow) {
    const int32_t y = EDITOR_HEADER_HEIGHT + c.row * l.rowHeight - scrollY;
    if (c.column < 0)
      frame(0, y, l.rowNumberWidth - 1, l.rowHeight);
    else
      frame(l.rowNumberWidth + c.column * l.columnWidth - scrollX, y, l.columnWidth + 1, l.rowHeight);
  }
}

void CStatEditor::InstallSoftKeys() {
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(&StatEditorKeys(), 0);
}

int32_t OpenStatEditorView(uint32_t appIndex, void (*openStatistics)()) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  // All checks come before the old editor is closed, so a refused call leaves it open.
  if (!gDesktop || !app || app->header.appIndex != appIndex || !StatLayoutOf(appIndex)) return 0;
  if (CStatEditor* old = OpenStatEditor()) delete old;
  auto* model = new (std::nothrow) StatEditorModel;
  if (!model) return 0;
  model->appIndex = appIndex;
  model->cursor.dataSet = appIndex == STAT1VAR_APP ? 1 : 0;
  model->label = DefaultStatsLabel;
  model->openStatistics = openStatistics;
  auto* editor = new (std::nothrow)
      CStatEditor(model, appIndex == STAT1VAR_APP ? EDITOR_MENU_ONE_VAR : EDITOR_MENU_TWO_VAR);
  if (!editor) {
    // The editor's destructor frees the model, but here no editor was built, so it is freed by
    // hand.
    delete model;
    return 0;
  }
  editor->Raise();
  editor->Show();
  gDesktop->SetFocus(editor);
  editor->InstallSoftKeys();
  // Opening the editor is enough to make the results no longer current, even if no cell is
  // changed.
  ClearResultsCurrent(app);
  return 1;
}

}  // namespace statistics
