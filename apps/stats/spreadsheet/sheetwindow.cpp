// The grid window: geometry, scrolling, keys, pointer gestures and the edit line.
#include "apps/stats/spreadsheet/sheetwindow.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellrefs.h"
#include "apps/stats/spreadsheet/sheetclipboard.h"
#include "apps/stats/spreadsheet/sheetentry.h"
#include "apps/stats/spreadsheet/sheetformat.h"
#include "core/entry/clipboard.h"
#include "core/timers/timerlist.h"
#include "eqw/views/eqw5.h"
#include "ui/display/desktop.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/homeerrorbox.h"
#include "language/printer/printer.h"
#include "platform/mirel/mirel.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/windows/windowgone.h"

namespace spreadsheet {
namespace {

// Runs the spreadsheet grid on screen: it turns keys, taps, drags and pinches into changes of the
// cell store and asks for a redraw. Cursor, scroll position and selection live in the current
// app's cells, not in the window, so methods read a snapshot with View and write it back with
// SetView. Most changes end in ScrollIntoView, then Changed, which also refreshes the soft keys.
// Typing borrows the shared command line; while it is lent, its own soft keys act on the sheet
// until Commit, a naming or a cancel gives it back.
constexpr uint8_t K_UP = 2, K_LEFT = 7, K_RIGHT = 8, K_DOWN = 12, K_DELETE = 19;
constexpr uint8_t KS_UP = 53, KS_LEFT = 58, KS_RIGHT = 59, KS_DOWN = 63, K_RESET = 55, K_COPY = 60,
                  K_CLEAR = 70;
constexpr uint8_t K_PAGE_UP = 104, K_PAGE_LEFT = 109, K_PAGE_RIGHT = 110, K_PAGE_DOWN = 114;
constexpr uint32_t TEXT_APP_NAME = 1436, TEXT_SYNTAX_ERROR = 669, TEXT_INVALID_INPUT = 491;
constexpr uint32_t TEXT_ERROR_INVALID_INPUT = 671;
// An entry's error code is added to the base to find its message, so code 3 shows text 650.
constexpr uint32_t ERROR_TEXT_BASE = 647, TEXT_MALFORMED_BLOCK = 679;
// Byte offset in a clipboard block of the word that brings the chooser's pick to InsertObject.
constexpr size_t CHOICE_WORD = 4;
constexpr int32_t HELP_TOPIC = 196;

WindowLink<CSpreadsheet> g_window;

// The scroll routine's size callbacks take no context: they read the window being scrolled.
const CSpreadsheet* g_measured = nullptr;
// Zero without a measured window, which reads the same as a hidden row.
int32_t MeasuredRowHeight(int32_t row) { return g_measured ? g_measured->RowHeightOf(row) : 0; }
int32_t MeasuredColumnWidth(int32_t column) { return g_measured ? g_measured->ColumnWidthOf(column) : 0; }

CCommandLine* SharedLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

// Handles one arrow step for OnKey. It does its own scrolling and redraw, even when the cursor
// could not move, and returns 1 only when it did.
uint32_t MoveAction(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  auto* sheet = dynamic_cast<CSpreadsheet*>(focus);
  CSpreadsheetCells* cells = sheet ? sheet->Cells() : nullptr;
  if (!cells) return 0;
  // A selection made by a command goes with the first movement.
  if (cells->I32(CELLS_FLAGS) & FLAG_COMMAND_SELECTION) {
    // Both go: the flag, so that later movements leave a user's selection alone, and the selection
    // itself.
    cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) & ~FLAG_COMMAND_SELECTION);
    cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
  }
  bool moved = false;
  switch (keyCode) {
    case K_UP: moved = StepCursor(cells, -1, 0); break;
    case K_DOWN: moved = StepCursor(cells, 1, 0); break;
    case K_LEFT: moved = StepCursor(cells, 0, -1); break;
    case K_RIGHT: moved = StepCursor(cells, 0, 1); break;
    default: break;
  }
  sheet->ScrollIntoView();
  sheet->Changed();
  return moved ? 1 : 0;
}

// ---- Soft keys ----
CSpreadsheet* Focused() { return gDesktop ? dynamic_cast<CSpreadsheet*>(gDesktop->GetFocus(1)) : nullptr; }

// The sheet that has borrowed the shared line, found through the line's owner and not through the
// focus. It is null when no field edit is open or when another kind of window owns the line.
CSpreadsheet* Lending() {
  CCommandLine* line = SharedLine();
  return line && line->FieldEditDepth() > 0 ? dynamic_cast<CSpreadsheet*>(line->Owner()) : nullptr;
}

bool SelectionOn(const CSpreadsheet* s) {
  const CSpreadsheetCells* cells = s ? s->Cells() : nullptr;
  return cells && cells->I32(CELLS_SELECTION_ACTIVE) != 0;
}

// The dot marks an active selection; InstallSoftKeys asks for the redraw that brings the label up
// to date.
const char16_t* SelectLabel(const SoftKey*) { return SelectionOn(g_window) ? u"Sel\u2022" : u"Select"; }
const char16_t* GoLabel(const SoftKey*) {
  const CSpreadsheetCells* cells = g_window ? g_window->Cells() : nullptr;
  return cells && (cells->I32(CELLS_FLAGS) & FLAG_GO_DOWN) ? u"Go \u2193" : u"Go \u2192";
}
const char16_t* CasLabel(const SoftKey*) {
  CSpreadsheet* s = Lending();
  return s && s->casEntry ? u"CAS\u2022" : u"CAS";
}
const char16_t* EditLabel(const SoftKey*) { return u"Edit"; }
const char16_t* GoToLabel(const SoftKey*) { return u"Go To"; }
const char16_t* FormatLabel(const SoftKey*) { return u"Format"; }
const char16_t* SortLabel(const SoftKey*) { return u"Sort"; }
const char16_t* NameLabel(const SoftKey*) { return u"Name"; }
const char16_t* ShowLabel(const SoftKey*) { return u"Show"; }

// The value of the cursor cell, or null when it is empty (the caller releases it).
CalcValue* CursorValue(const CSpreadsheetCells* cells) {
  CalcValue* v = cells ? EvaluateCell(CurrentApp(), cells->I32(CELLS_CURSOR_ROW), cells->I32(CELLS_CURSOR_COLUMN))
                       : nullptr;
  if (!v) return nullptr;
  // An empty result is disposed of here and reported as null, so callers need a single test.
  if (IsEmptyCellValue(v)) {
    ValueDestroyIfUnused(v);
    return nullptr;
  }
  // The reference taken here is the one the caller gives back with ValueRelease.
  ValueAddRef(v);
  return v;
}

// The view keys would leave the read-only writer behind; it closes with Esc or OK.
int32_t RefuseViewKeys(Cwindow*, WindowEvent* event, int32_t phase) {
  return phase == 1 && event->type == EVENT_KEY && IsDialogNavKey(event) ? 1 : 0;
}
const char16_t* OkLabel(const SoftKey*) { return u"OK"; }

void EditAction(const SoftKey*, int32_t) {
  if (CSpreadsheet* s = Focused()) s->EditCurrentCell();
}
void SelectAction(const SoftKey*, int32_t) {
  if (CSpreadsheet* s = Focused()) s->ToggleSelect();
}
void GoAction(const SoftKey*, int32_t) {
  if (CSpreadsheet* s = Focused()) s->ToggleDirection();
}
void FormatAction(const SoftKey*, int32_t) {
  if (Focused()) OpenFormatForm();
}
void GoToAction(const SoftKey*, int32_t) {
  if (Focused()) OpenGoToForm();
}
void SortAction(const SoftKey*, int32_t) {
  if (Focused()) OpenSortMenu();
}
// Gives the cursor cell the name typed in the edit line. On failure the line stays open with its
// text, so the user can correct it; on success the edit ends without a commit.
void NameAction(const SoftKey*, int32_t) {
  CSpreadsheet* s = Lending();
  CCommandLine* line = SharedLine();
  if (!s || !line) return;
  char16_t* text = line->CopyText();
  int32_t errorAt = -1;
  const int32_t named = NameCursorCell(CurrentApp(), text ? text : u"", &errorAt);
  MemFree(text);
  if (!named) {
    // A negative position means the error has no known place, and the cursor stays where it was.
    if (errorAt >= 0) line->SetEditLineCursor(errorAt);
    HomeScreen::ShowErrorText(GetLangString(TEXT_ERROR_INVALID_INPUT));
    return;
  }
  s->EndCellEdit();
}
// The cell's value full screen, laid out by the equation writer.
void ShowAction(const SoftKey*, int32_t) {
  CSpreadsheet* s = Focused();
  CalcValue* value = s ? CursorValue(s->Cells()) : nullptr;
  if (!value || !gDesktop) return;
  // The text is made before the value is released, because the release may free the value.
  char16_t* text = ObjectToText(value, -1, -1, -1);
  ValueRelease(value);
  // The viewer leaves the menu bar's strip free, or takes the full height when there is no bar.
  const int32_t height = gDesktop->Height() - (MenuBar() ? MenuBar()->height : 0);
  if (CEqw5* viewer = CEqw5::CreateWithText(nullptr, gDesktop, 0, 0, gDesktop->Width(), height, 1, text ? text : u"")) {
    viewer->cancelHook = CloseEditorOnCancel;
    viewer->keyHook = RefuseViewKeys;
  }
  MemFree(text);
}
void OkAction(const SoftKey*, int32_t) {
  if (CSpreadsheet* s = Lending()) s->Commit();
}
void CasAction(const SoftKey*, int32_t) {
  if (CSpreadsheet* s = Lending()) {
    // Flips between 0 and 1. Commit reads the flag, so the choice counts at OK and not while
    // typing; the redraw updates the dot in the label.
    s->casEntry ^= 1;
    if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  }
}

SoftKey LabelKey(const char16_t* (*label)(const SoftKey*), void (*action)(const SoftKey*, int32_t)) {
  SoftKey k;
  k.label = label;
  k.action = action;
  return k;
}

const SoftKey KEY_EDIT = LabelKey(EditLabel, EditAction);
const SoftKey KEY_SELECT = LabelKey(SelectLabel, SelectAction);
const SoftKey KEY_GO = LabelKey(GoLabel, GoAction);
const SoftKey KEY_OK = LabelKey(OkLabel, OkAction);
const SoftKey KEY_GO_TO = LabelKey(GoToLabel, GoToAction);
const SoftKey KEY_FORMAT = LabelKey(FormatLabel, FormatAction);
const SoftKey KEY_SORT = LabelKey(SortLabel, SortAction);
const SoftKey KEY_NAME = LabelKey(NameLabel, NameAction);
const SoftKey KEY_SHOW = LabelKey(ShowLabel, ShowAction);
const SoftKey KEY_CAS = LabelKey(CasLabel, CasAction);

// Replaces the grid's keys while the line is lent. These three actions look for the sheet with
// Lending, whereas the grid's own keys use Focused.
const SoftKeySet EDIT_LINE_KEYS = [] {
  SoftKeySet s;
  s.keys[0] = &KEY_OK;
  s.keys[1] = &KEY_NAME;
  s.keys[2] = &KEY_CAS;
  return s;
}();

// Runs when the reset question closes. Any result but 1 leaves the sheet untouched.
int32_t ResetAnswer(Cwindow*, int32_t result, void*) {
  if (result != 1) return 0;
  if (CSpreadsheetCells* cells = CellsForChange(CurrentApp())) {
    ClearSheet(cells);
    // Minus one means no default of the sheet's own, so widths fall back to a share of the window
    // and heights to the font.
    cells->SetI32(CELLS_DEFAULT_WIDTH, -1);
    cells->SetI32(CELLS_DEFAULT_HEIGHT, -1);
    EmptyCache(cells);
  }
  // The sheet is cleared even if the window has gone in the meantime; only the redraw needs it.
  if (g_window) g_window->Changed();
  return 0;
}

}  // namespace

// Null while no grid is open, so callers test the result before use.
CSpreadsheet* OpenSpreadsheetWindow() { return g_window; }

namespace {

constexpr uint32_t AUTO_SCROLL_MS = 200;

// While a selecting drag rests near an edge: the cursor, and the selection's end with it, one step on.
uint32_t AutoScrollTick(int32_t, uintptr_t) {
  CSpreadsheet* s = g_window;
  CSpreadsheetCells* cells = s ? CellsForChange(CurrentApp()) : nullptr;
  // The drag is over or the finger has left the edge zones. The handle is reset before the tick
  // returns 0, so that AutoScrollAt can arm a new timer.
  if (!cells || !s->selectionDrag || (s->autoRowStep == 0 && s->autoColumnStep == 0)) {
    if (s) s->autoScrollTimer = -1;
    return 0;
  }
  if (StepCursor(cells, s->autoRowStep, s->autoColumnStep)) {
    // The selection's end stays at 1 or more, even when the cursor steps onto a header, because
    // index 0 stands for a whole row or column.
    SetEnd(cells, std::max(1, cells->I32(CELLS_CURSOR_ROW)), std::max(1, cells->I32(CELLS_CURSOR_COLUMN)));
    s->ScrollIntoView();
    s->Changed();
  }
  return 1;
}

}  // namespace

// May be called when no timer runs. Minus one is the idle mark that AutoScrollAt tests before
// arming.
void CSpreadsheet::StopAutoScroll() {
  if (autoScrollTimer > 0 && gTimerList) TimerList::Kill(gTimerList, autoScrollTimer);
  autoScrollTimer = -1;
}

// Chooses the scroll direction from a point relative to the window. The right zone is the last
// tenth, so at width 320 it starts at 288; the left and top zones are the headers, and the bottom
// one is a text line high. In a corner both axes step together.
void CSpreadsheet::AutoScrollAt(int32_t px, int32_t py) {
  const int32_t lineH = GetLineHeight(GetDefaultFontSize()) + 2;
  autoRowStep = autoColumnStep = 0;
  if (px >= width - width / 10) autoColumnStep = 1;
  else if (px < RowHeaderWidth()) autoColumnStep = -1;
  if (py >= height - lineH) autoRowStep = 1;
  else if (py < SHEET_TITLE_HEIGHT + HeaderHeight()) autoRowStep = -1;
  if (autoRowStep == 0 && autoColumnStep == 0) {
    StopAutoScroll();
    return;
  }
  // A running timer is kept and picks up the new steps at its next tick. Arming again on each drag
  // event would keep putting the tick off.
  if (autoScrollTimer < 0 && gTimerList) {
    autoScrollTimer = TimerList::Arm(gTimerList, AUTO_SCROLL_MS, AutoScrollTick, 0);
    // Zero means that arming failed. Kept as it is, it would be neither idle nor running, and no
    // later drag could arm a timer.
    if (autoScrollTimer == 0) autoScrollTimer = -1;
  }
}

// The window link is set before the window is shown and the keys are installed, since the Select
// and Go labels read the sheet through it.
CSpreadsheet::CSpreadsheet()
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->Width() : 320, matedit::EditorWindowHeight()) {
  flags &= ~WINDOW_NO_TEXT;
  backgroundColour = DesktopThemeColour(307);
  g_window = this;
  Raise();
  Show();
  if (gDesktop) gDesktop->SetFocus(this);
  InstallSoftKeys();
}

// The timer stops first, so no tick is left behind for a deleted window. The shared line is given
// back only if this window holds it, and the globals are cleared only if they still point here.
CSpreadsheet::~CSpreadsheet() {
  StopAutoScroll();
  if (CCommandLine* line = SharedLine(); line && line->FieldEditDepth() > 0 && line->Owner() == this)
    line->EndFieldEdit(this);
  if (g_window == this) g_window = nullptr;
  if (g_measured == this) g_measured = nullptr;
}

int32_t CSpreadsheet::GetHelpTopic() { return HELP_TOPIC; }

// Looked up anew at each call, because the current app can change; null when that app has no
// cells.
CSpreadsheetCells* CSpreadsheet::Cells() const { return CellsOf(CurrentApp()); }

// Copies the scroll state out of the cells. Without cells the defaults of the struct are returned,
// and a first row or column below 1 is raised to 1.
SpreadsheetView CSpreadsheet::View() const {
  SpreadsheetView v;
  const CSpreadsheetCells* c = Cells();
  if (!c) return v;
  v.firstRow = std::max(1, c->I32(CELLS_TOP_ROW));
  v.firstColumn = std::max(1, c->I32(CELLS_LEFT_COLUMN));
  v.cursorRow = c->I32(CELLS_CURSOR_ROW);
  v.cursorColumn = c->I32(CELLS_CURSOR_COLUMN);
  v.rowOffset = c->I32(CELLS_VERTICAL_OFFSET);
  v.columnOffset = c->I32(CELLS_HORIZONTAL_OFFSET);
  v.selecting = c->I32(CELLS_SELECTION_ACTIVE) != 0;
  v.cornerRow = c->I32(CELLS_END_ROW);
  v.cornerColumn = c->I32(CELLS_END_COLUMN);
  return v;
}

// Counterpart of View, with one difference: the selection's end is written only while selecting,
// and the active flag is not written at all. A caller that clears selecting therefore keeps the
// stored corners.
void CSpreadsheet::SetView(const SpreadsheetView& v) {
  CSpreadsheetCells* c = Cells();
  if (!c) return;
  c->SetI32(CELLS_TOP_ROW, v.firstRow);
  c->SetI32(CELLS_LEFT_COLUMN, v.firstColumn);
  c->SetI32(CELLS_CURSOR_ROW, v.cursorRow);
  c->SetI32(CELLS_CURSOR_COLUMN, v.cursorColumn);
  c->SetI32(CELLS_VERTICAL_OFFSET, v.rowOffset);
  c->SetI32(CELLS_HORIZONTAL_OFFSET, v.columnOffset);
  if (v.selecting) {
    c->SetI32(CELLS_END_ROW, v.cornerRow);
    c->SetI32(CELLS_END_COLUMN, v.cornerColumn);
  }
}

// A sheet with a font size of its own gets a header measured one size larger; a negative size
// means the default font, measured as it is. The extra pixel is added in both cases.
int32_t CSpreadsheet::HeaderHeight() const {
  const CSpreadsheetCells* c = Cells();
  const int8_t size = c ? c->Sheet()->I8(RECORD_FONT_SIZE) : -1;
  return GetLineHeight(size >= 0 ? size + 1 : GetDefaultFontSize()) + 1;
}

// Rows outside 1 to MAX_ROWS report 0, the same as hidden ones, so loops over rows need no
// separate range test.
int32_t CSpreadsheet::RowHeightOf(int32_t row) const {
  CSpreadsheetCells* c = Cells();
  if (!c || row < 1 || row > MAX_ROWS) return 0;
  return RowHeight(c, row, GetLineHeight, GetDefaultFontSize());
}

int32_t CSpreadsheet::ColumnWidthOf(int32_t column) const {
  CSpreadsheetCells* c = Cells();
  if (!c || column < 1 || column > MAX_COLUMNS) return 0;
  return ColumnWidth(c, column, width);
}

// The title strip is taken off the height, so vertical positions here start below it. The two size
// callbacks answer 0 until g_measured names a window, so set that before using them.
SpreadsheetGeometry CSpreadsheet::Geometry() const {
  SpreadsheetGeometry g;
  g.width = width;
  g.height = height - SHEET_TITLE_HEIGHT;
  g.entryLineHeight = 0;
  g.headerHeight = HeaderHeight();
  g.rowNumberWidth = RowHeaderWidth();
  g.rowHeight = MeasuredRowHeight;
  g.columnWidth = MeasuredColumnWidth;
  return g;
}

void CSpreadsheet::ScrollIntoView() {
  SpreadsheetView v = View();
  // A selection made by a command keeps its corners until the next movement drops it.
  const CSpreadsheetCells* cells = Cells();
  if (cells && (cells->I32(CELLS_FLAGS) & FLAG_COMMAND_SELECTION)) v.selecting = false;
  const CSpreadsheet* was = g_measured;
  // The previous window is put back afterwards, so a nested call leaves the outer measurement
  // intact.
  g_measured = this;
  SpreadsheetScrollToCursor(&v, Geometry());
  g_measured = was;
  SetView(v);
}

// Call after any change to the cells or the cursor. The soft keys are left alone during an edit,
// because the line has put up its own set.
void CSpreadsheet::Changed() {
  flags |= WINDOW_REDRAW;
  // A form or pop-up over the grid keeps its own keys.
  if (!Editing() && gDesktop && gDesktop->IsFocused(this)) InstallSoftKeys();
}

void CSpreadsheet::InstallSoftKeys() {
  Cmenu* bar = MenuBar();
  if (!bar) return;
  CSpreadsheetCells* c = Cells();
  // Looks the record up without creating one, so moving the cursor over empty cells adds nothing
  // to the sheet.
  const CellRecord* record =
      c ? GetRecord(c, c->I32(CELLS_CURSOR_ROW), c->I32(CELLS_CURSOR_COLUMN), false) : nullptr;
  SoftKeySet s;
  s.keys[0] = record && record->Content() ? &KEY_EDIT : nullptr;
  s.keys[1] = &KEY_FORMAT;
  s.keys[2] = &KEY_GO_TO;
  s.keys[3] = &KEY_SELECT;
  s.keys[4] = &KEY_GO;
  // "Sort" while a selection with all four corners is active.
  const CellSelection sel = c ? GetSelection(c) : CellSelection{};
  // Index 0 marks a whole row, column or sheet, so those selections get no Sort key and may offer
  // Show instead.
  if (c && c->I32(CELLS_SELECTION_ACTIVE) && sel.firstRow > 0 && sel.firstColumn > 0) {
    s.keys[5] = &KEY_SORT;
  } else if (CalcValue* value = CursorValue(c)) {
    s.keys[5] = &KEY_SHOW;  // only for a non-empty value
    ValueRelease(value);
  }
  bar->SetKeySet(&s, 0);
  bar->MarkForRedraw();
}

// Turns a point relative to the window into a cell. Row 0 is the column header, column 0 the row
// header, and 0, 0 the corner. On false the outputs are left untouched: the point is outside the
// window or past the last row or column.
bool CSpreadsheet::CellAt(int32_t px, int32_t py, int32_t* row, int32_t* column) const {
  const SpreadsheetView v = View();
  const int32_t hh = HeaderHeight(), rw = RowHeaderWidth();
  py -= SHEET_TITLE_HEIGHT;
  if (px < 0 || py < 0 || px >= width || py >= height - SHEET_TITLE_HEIGHT) return false;
  int32_t r = 0, c = 0;
  if (py >= hh) {
    // The offset is zero or negative when the first row is partly scrolled off. With a header of
    // 20, an offset of -5 and rows 15 high, the first row starts at 15 and ends before 31, so a
    // point at 31 is in the second row.
    int32_t top = hh + v.rowOffset;
    for (r = v.firstRow; r <= MAX_ROWS; ++r) {
      const int32_t h = RowHeightOf(r);
      // A hidden row takes no room at all, not even the one pixel of its grid line.
      if (h == 0) continue;
      if (py < top + h + 1) break;
      top += h + 1;
    }
    if (r > MAX_ROWS) return false;
  }
  if (px >= rw) {
    int32_t left = rw + v.columnOffset;
    for (c = v.firstColumn; c <= MAX_COLUMNS; ++c) {
      const int32_t w = ColumnWidthOf(c);
      if (w == 0) continue;
      if (px < left + w + 1) break;
      left += w + 1;
    }
    if (c > MAX_COLUMNS) return false;
  }
  *row = r;
  *column = c;
  return true;
}

// ---- Keys ----

int32_t CSpreadsheet::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return Cwindow::OnKey(event);
  const uint8_t key = EventKeyCode(*event);
  // The snapshot is taken before the key acts. The helpers below read from it while setCursor
  // writes to the cells, so v still holds the old cursor afterwards.
  const SpreadsheetView v = View();
  const SpreadsheetGeometry g = Geometry();
  auto setCursor = [&](int32_t row, int32_t column) {
    cells->SetI32(CELLS_CURSOR_ROW, row);
    cells->SetI32(CELLS_CURSOR_COLUMN, column);
  };
  // Falls back to 1 when every row or column is hidden.
  auto firstShown = [&](bool rows) {
    for (int32_t i = 1; i <= (rows ? MAX_ROWS : MAX_COLUMNS); ++i)
      if ((rows ? RowHeightOf(i) : ColumnWidthOf(i)) > 0) return i;
    return 1;
  };
  // Searches back from the last used line. On an empty sheet, with a limit of 0, the loop does not
  // run and the first shown line is taken.
  auto lastShownUpTo = [&](bool rows, int32_t limit) {
    for (int32_t i = limit; i >= 1; --i)
      if ((rows ? RowHeightOf(i) : ColumnWidthOf(i)) > 0) return i;
    return firstShown(rows);
  };
  // The last fully visible row (column) of the window as it is scrolled now.
  auto lastFullyVisible = [&](bool rows) {
    // With a room of 100, an offset of -5 and rows 30 high, the ends fall at 26, 57 and 88, and a
    // fourth would reach 119, so the third row is the last. If not even the first fits, the first
    // is returned.
    const int32_t room = rows ? g.height - g.headerHeight : g.width - g.rowNumberWidth;
    int32_t at = rows ? v.rowOffset : v.columnOffset, last = rows ? v.firstRow : v.firstColumn;
    const int32_t limit = rows ? MAX_ROWS : MAX_COLUMNS;
    for (int32_t i = rows ? v.firstRow : v.firstColumn; i <= limit; ++i) {
      const int32_t size = rows ? RowHeightOf(i) : ColumnWidthOf(i);
      if (size == 0) continue;
      if (at + size + 1 > room) break;
      at += size + 1;
      last = i;
    }
    return last;
  };
  auto firstFullyVisible = [&](bool rows) {
    const int32_t first = rows ? v.firstRow : v.firstColumn;
    const int32_t offset = rows ? v.rowOffset : v.columnOffset;
    // A negative offset means that the first line is cut off, so the next one is the first to show
    // whole.
    return offset < 0 ? std::min(first + 1, rows ? MAX_ROWS : MAX_COLUMNS) : first;
  };
  auto page = [&](bool rows, bool forward) {
    const int32_t cursor = rows ? v.cursorRow : v.cursorColumn;
    const int32_t first = firstFullyVisible(rows), last = lastFullyVisible(rows);
    const int32_t span = std::max(1, last - first + 1), limit = rows ? MAX_ROWS : MAX_COLUMNS;
    int32_t to = forward ? last : first;
    // The first press goes to the edge of the window, the next one a window further. With rows 5
    // to 14 in full view and the cursor on 8, page down goes to 14 and then to 24. The span of at
    // least 1 keeps the cursor moving when one line fills the window.
    if (cursor == to) to = forward ? std::min(limit, cursor + span) : std::max(1, cursor - span);
    if (rows)
      setCursor(to, v.cursorColumn);
    else
      setCursor(v.cursorRow, to);
  };
  switch (key) {
    case K_UP:
    case K_DOWN:
    case K_LEFT:
    // Returns at once, since MoveAction has already scrolled and asked for the redraw.
    case K_RIGHT: RunKeyAction(event, this, MoveAction, 0); return 1;
    case KS_UP: setCursor(firstShown(true), v.cursorColumn); break;
    case KS_DOWN: setCursor(lastShownUpTo(true, cells->LastRow()), v.cursorColumn); break;
    case KS_LEFT: setCursor(v.cursorRow, firstShown(false)); break;
    case KS_RIGHT: setCursor(v.cursorRow, lastShownUpTo(false, cells->LastColumn())); break;
    case K_PAGE_UP: page(true, false); break;
    case K_PAGE_DOWN: page(true, true); break;
    case K_PAGE_LEFT: page(false, false); break;
    case K_PAGE_RIGHT: page(false, true); break;
    case K_DELETE: DeleteSelection(false); return 1;
    case K_CLEAR: DeleteSelection(true); return 1;
    // Nothing is cleared yet; ResetAnswer does that once the user has agreed.
    case K_RESET: matedit::AskQuestion(u"Are you sure you want to reset this app?", ResetAnswer); return 1;
    case K_COPY: CopySelection(); return 1;
    default: return Cwindow::OnKey(event);
  }
  ScrollIntoView();
  Changed();
  return 1;
}

// Serves two keys: without keepFormats whole records are removed, with it just their contents, so
// that sizes and formats stay.
void CSpreadsheet::DeleteSelection(bool keepFormats) {
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return;
  const CellSelection s = GetSelection(cells);
  // Four zeros stand for the whole sheet.
  if (s.firstRow == 0 && s.firstColumn == 0 && s.lastRow == 0 && s.lastColumn == 0 && !keepFormats) {
    InitSheetRecord(cells->Sheet());
    EmptyCache(cells);
  } else {
    for (int32_t r = s.firstRow; r <= s.lastRow; ++r)
      for (int32_t c = s.firstColumn; c <= s.lastColumn; ++c) {
        if (keepFormats) {
          if (CellRecord* record = GetRecord(cells, r, c, true)) record->SetContent(nullptr);
          continue;
        }
        // The index that is 0 picks the table: row 0 with column 3 is the record of column 3, and
        // row 3 with column 0 that of row 3.
        const TableKind kind = r == 0 ? TableKind::Columns : c == 0 ? TableKind::Rows : TableKind::Cells;
        if (r == 0 && c == 0) continue;
        if (CellRecord* record = FindRecord(cells, kind, r, c, false)) RemoveRecord(cells, kind, record);
      }
    // Computed values may still depend on what has been removed, so they are dropped and worked
    // out anew.
    EmptyCache(cells);
  }
  // Marks the selection as left over from a command: it stays visible after the deletion, and the
  // next arrow key drops it.
  cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) | FLAG_COMMAND_SELECTION);
  Changed();
}

void CSpreadsheet::ToggleSelect() {
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return;
  if (cells->I32(CELLS_SELECTION_ACTIVE)) {
    cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
  } else {
    // Selecting starts at the cursor cell. The flag is cleared below, or the first arrow key would
    // drop the new selection instead of extending it.
    SetAnchor(cells, cells->I32(CELLS_CURSOR_ROW), cells->I32(CELLS_CURSOR_COLUMN), 0);
    cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) & ~FLAG_COMMAND_SELECTION);
  }
  Changed();
}

void CSpreadsheet::ToggleDirection() {
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return;
  cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) ^ FLAG_GO_DOWN);
  Changed();
}

// ---- Pointer ----

int32_t CSpreadsheet::OnPointer(WindowEvent* event, int32_t grabbed) {
  // Without the focus, as under a form, the gesture goes to the base class and the grid stays put.
  if (!event || !gDesktop || !gDesktop->IsFocused(this)) return Cwindow::OnPointer(event, grabbed);
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return Cwindow::OnPointer(event, grabbed);
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // Each press starts a new gesture: the pinch axis is open again, and a drag scrolls until a
      // long press turns it into a selection.
      gestureAxis = 0;
      selectionDrag = 0;
      // The press position is kept because drag events carry movements and not positions.
      lastX = EventX(*event);
      lastY = EventY(*event);
      return 1;
    case EVENT_POINTER_UP: StopAutoScroll(); return 1;
    case EVENT_TAP: {
      int32_t row = 0, column = 0;
      const uint32_t now = mirel::TickMs();
      // The tapped flag keeps the very first tap from being compared with a time that was never
      // set.
      const bool quick = tapped && now - lastTap <= SHEET_DOUBLE_TAP_MS;
      lastTap = now;
      tapped = 1;
      if (!CellAt(EventX(*event) - x, EventY(*event) - y, &row, &column)) return 1;
      // Compared before the cursor moves, so a double tap counts only when both taps hit the same
      // place.
      const bool sameHeader = row == cells->I32(CELLS_CURSOR_ROW) && column == cells->I32(CELLS_CURSOR_COLUMN);
      cells->SetI32(CELLS_CURSOR_ROW, row);
      cells->SetI32(CELLS_CURSOR_COLUMN, column);
      // Just one index may be 0: this accepts a row or column header and leaves out the corner and
      // ordinary cells.
      if (quick && sameHeader && (row == 0) != (column == 0)) FitHeader(row, column);
      ScrollIntoView();
      Changed();
      return 1;
    }
    case EVENT_LONG_PRESS: {
      int32_t row = 0, column = 0;
      if (!CellAt(EventX(*event) - x, EventY(*event) - y, &row, &column)) return 1;
      selectionDrag = 1;
      cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
      // Without this the next arrow key would treat the new selection as a command's and drop it.
      cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) & ~FLAG_COMMAND_SELECTION);
      SetAnchor(cells, row, column, ANCHOR_MOVE_CURSOR);
      Changed();
      return 1;
    }
    case EVENT_PINCH: {
      // Two signed halves share one word, the horizontal movement in the low one. The casts
      // restore the sign: 0x0005FFFE gives -2 across and 5 down.
      const int32_t dx = int16_t(event->words[1] & 0xFFFF), dy = int16_t(event->words[1] >> 16);
      ResizeByGesture(dx, dy);
      return 1;
    }
    case EVENT_DRAG: {
      // Word 0 is the step, word 1 the movement since the press (lastX, lastY).
      const int32_t dx = EventX(*event), dy = EventY(*event);
      const int32_t px = lastX + int16_t(event->words[1] & 0xFFFF), py = lastY + int16_t(event->words[1] >> 16);
      if (selectionDrag) {
        int32_t row = 0, column = 0;
        if (CellAt(px - x, py - y, &row, &column)) {
          // Over a header the index is 0, which would select a whole line, so the drag stops at
          // the first row and column.
          cells->SetI32(CELLS_CURSOR_ROW, std::max(row, 1));
          cells->SetI32(CELLS_CURSOR_COLUMN, std::max(column, 1));
          SetEnd(cells, std::max(row, 1), std::max(column, 1));
          ScrollIntoView();
          Changed();
        }
        // Called even when the point hits no cell, so a finger beyond the window's edge still
        // scrolls.
        AutoScrollAt(px - x, py - y);
        return 1;
      }
      SpreadsheetView v = View();
      // The offsets take the movement; whole rows and columns pass to the first row and column.
      v.rowOffset += dy;
      // Dragging down uncovers rows above. From first row 5 at offset -4, a movement of 10 gives
      // 6; row 4, 15 high, then becomes the first row and the offset 6 - 16 = -10.
      while (v.rowOffset > 0 && v.firstRow > 1) {
        --v.firstRow;
        v.rowOffset -= RowHeightOf(v.firstRow) ? RowHeightOf(v.firstRow) + 1 : 0;
      }
      // The reverse: a first row scrolled off entirely is passed over. At offset -20 a row 15 high
      // takes up 16, so the next row becomes the first at -4. Hidden rows take 0 and are skipped
      // without changing the offset.
      while (v.firstRow < MAX_ROWS && v.rowOffset < -(RowHeightOf(v.firstRow) ? RowHeightOf(v.firstRow) + 1 : 0)) {
        v.rowOffset += RowHeightOf(v.firstRow) ? RowHeightOf(v.firstRow) + 1 : 0;
        ++v.firstRow;
      }
      // Nothing lies above row 1 or past row 10,000.
      if ((v.firstRow == 1 && v.rowOffset > 0) || (v.firstRow == MAX_ROWS && v.rowOffset < 0)) v.rowOffset = 0;
      v.columnOffset += dx;
      // Columns follow the same steps as the rows above, with widths in place of heights.
      while (v.columnOffset > 0 && v.firstColumn > 1) {
        --v.firstColumn;
        v.columnOffset -= ColumnWidthOf(v.firstColumn) ? ColumnWidthOf(v.firstColumn) + 1 : 0;
      }
      while (v.firstColumn < MAX_COLUMNS &&
             v.columnOffset < -(ColumnWidthOf(v.firstColumn) ? ColumnWidthOf(v.firstColumn) + 1 : 0)) {
        v.columnOffset += ColumnWidthOf(v.firstColumn) ? ColumnWidthOf(v.firstColumn) + 1 : 0;
        ++v.firstColumn;
      }
      if ((v.firstColumn == 1 && v.columnOffset > 0) || (v.firstColumn == MAX_COLUMNS && v.columnOffset < 0))
        v.columnOffset = 0;
      // Stored directly and without ScrollIntoView, which would pull the view straight back to the
      // cursor.
      SetView(v);
      Changed();
      return 1;
    }
    default: return Cwindow::OnPointer(event, grabbed);
  }
}

// Resizes the selected rows or columns. The axis and starting size are fixed by the first event
// and hold until the next press, so a finger that wavers does not switch from rows to columns.
void CSpreadsheet::ResizeByGesture(int32_t dx, int32_t dy) {
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return;
  const CellSelection s = GetSelection(cells);
  if (gestureAxis == 0) {
    // The larger movement decides, and a tie goes to the columns.
    gestureAxis = std::abs(dy) > std::abs(dx) ? 1 : 2;
    gestureSize = gestureAxis == 1 ? RowHeightOf(std::max(1, s.firstRow)) : ColumnWidthOf(std::max(1, s.firstColumn));
  }
  const bool rows = gestureAxis == 1;
  // Worked out from the starting size each time, not from the last result. From a height of 15, a
  // movement of -40 is held at 0, which hides the row.
  const int32_t size = std::clamp(gestureSize + (rows ? dy : dx), 0, rows ? MAX_ROW_HEIGHT : MAX_COLUMN_WIDTH);
  // The size a line has without a size of its own.
  const CellRecord* sheet = cells->Sheet();
  // For columns without a default this is a fifth of the window, so 64 at width 320.
  const int32_t fallback =
      rows ? (cells->I32(CELLS_DEFAULT_HEIGHT) != -1
                  ? cells->I32(CELLS_DEFAULT_HEIGHT)
                  : GetLineHeight(sheet->I8(RECORD_FONT_SIZE) >= 0 ? sheet->I8(RECORD_FONT_SIZE) : GetDefaultFontSize()))
           : (cells->I32(CELLS_DEFAULT_WIDTH) != -1 ? cells->I32(CELLS_DEFAULT_WIDTH) : width / 5);
  const int32_t first = rows ? std::max(1, s.firstRow) : std::max(1, s.firstColumn);
  // A first index of 0 means that whole lines of the other kind are selected, so the change runs
  // from 1 to the last used line.
  const int32_t last = rows ? (s.firstRow == 0 ? cells->LastRow() : s.lastRow)
                            : (s.firstColumn == 0 ? cells->LastColumn() : s.lastColumn);
  for (int32_t i = first; i <= last; ++i) {
    // A record is created only for a size that differs from the fallback. An existing one that
    // returns to the fallback stores -1, and so follows later changes of the default.
    CellRecord* record = rows ? GetRecord(cells, i, 0, size != fallback) : GetRecord(cells, 0, i, size != fallback);
    if (record) record->SetSize(static_cast<int16_t>(size == fallback ? -1 : size));
  }
  Changed();
}

// Sizes a column to its widest value or a row to its tallest, looking at used cells only. One of
// the two indices must be 0, which OnPointer checks before the call.
void CSpreadsheet::FitHeader(int32_t row, int32_t column) {
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells) return;
  const bool forColumn = row == 0;
  int32_t best = 0;
  const int32_t last = forColumn ? cells->LastRow() : cells->LastColumn();
  for (int32_t i = 1; i <= last; ++i) {
    const int32_t r = forColumn ? i : row, c = forColumn ? column : i;
    CalcValue* value = EvaluateCell(CurrentApp(), r, c);
    if (!value || IsEmptyCellValue(value)) continue;
    int32_t w = 0, h = 0;
    MeasureCellValue(this, value, ResolvedCellFormat(cells, r, c), &w, &h);
    ValueDestroyIfUnused(value);
    best = std::max(best, forColumn ? w : h);
  }
  // The limits keep the line usable: a column without values becomes 20 wide, not hidden, and
  // neither kind can outgrow the window.
  const int32_t size = forColumn ? std::clamp(best, 20, width) : std::clamp(best, 10, height - SHEET_TITLE_HEIGHT);
  if (CellRecord* record = GetRecord(cells, row, column, true)) record->SetSize(static_cast<int16_t>(size));
}

// ---- The edit line ----

bool CSpreadsheet::Editing() const {
  CCommandLine* line = SharedLine();
  return line && line->FieldEditDepth() > 0 && line->Owner() == this;
}

int32_t CSpreadsheet::OnText(WindowEvent* event) {
  if (!event || event->type != EVENT_TEXT) return Cwindow::OnText(event);
  BeginEntry(event);
  return 1;
}

// Opens the edit line with an optional first event. If this sheet is already editing, the event is
// passed on to the open line, so a second borrowing cannot start.
void CSpreadsheet::BeginEntry(WindowEvent* first) {
  CCommandLine* line = SharedLine();
  if (!line) return;
  if (Editing()) {
    if (first) line->OnText(first);
    return;
  }
  line->BeginFieldEdit(this, &EDIT_LINE_KEYS, matedit::CellKeyHook, first, 0, height / 3, nullptr, 0, 1);
  flags |= WINDOW_REDRAW;
}

void CSpreadsheet::EditCurrentCell() {
  CSpreadsheetCells* cells = Cells();
  if (!cells) return;
  const CellRecord* record = GetRecord(cells, cells->I32(CELLS_CURSOR_ROW), cells->I32(CELLS_CURSOR_COLUMN), false);
  bool isCas = false;
  char16_t* text = CellEntryText(record, &isCas);
  // No text means there is nothing to edit, and the line stays closed.
  if (!text) return;
  // A CAS cell switches the flag on; for other cells it keeps its present state.
  casEntry = isCas ? 1 : casEntry;
  WindowEvent e = MakeTextEvent(text, INSERT_NO_ANS, 0);
  BeginEntry(&e);
  // Freed only after BeginEntry has passed the event on, since the event was made from this text.
  MemFree(text);
}

void CSpreadsheet::EndCellEdit() {
  CCommandLine* line = SharedLine();
  // The line is given back before Changed runs. While Editing is still true, Changed would not put
  // the grid's own soft keys back.
  if (line && Editing()) line->EndFieldEdit(this);
  Changed();
}

// Enters the typed text and returns 1 on success. After an error it returns 0 and leaves the line
// open with the text, the cursor on the error if its position is known.
int32_t CSpreadsheet::Commit() {
  CCommandLine* line = SharedLine();
  if (!line || !Editing()) return 0;
  char16_t* text = line->CopyText();
  EntryOptions options;
  options.cas = casEntry != 0;
  options.rpn = CalcState::IsRpnEntryActive(gCalcState) != 0;
  const EntryOutcome outcome = CommitEntry(CurrentApp(), text, options);
  MemFree(text);
  if (outcome.result == EntryResult::Error) {
    if (outcome.errorPosition >= 0) line->SetEditLineCursor(outcome.errorPosition);
    // A syntax error has a message of its own; other errors find theirs by code.
    HomeScreen::ShowErrorText(GetLangString(outcome.syntaxError ? TEXT_SYNTAX_ERROR
                                                                 : ERROR_TEXT_BASE + outcome.errorCode));
    return 0;
  }
  EndCellEdit();
  // The entry may have changed the cursor or the size of cells, so the scroll position is worked
  // out after it.
  ScrollIntoView();
  Changed();
  return 1;
}

}  // namespace spreadsheet

namespace spreadsheet {

// Puts the selection on the clipboard, then ends selecting, even if no block could be built. The
// cells themselves stay as they are.
void CSpreadsheet::CopySelection() {
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!cells || !gCalcState) return;
  if (void* block = BuildClipboardBlock(CurrentApp(), nullptr)) ClipboardSetBlock(gCalcState, block, 1, 0);
  cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
  Changed();
}

// Takes an object from the clipboard. A block of cells is pasted in the chosen mode, and anything
// else with a text form is entered as if typed. It returns 0 when nothing could be done with the
// object, and 1 once it was handled, even if an error was shown.
int32_t CSpreadsheet::InsertObject(void* record) {
  auto* block = static_cast<uint8_t*>(record);
  CSpreadsheetCells* cells = CellsForChange(CurrentApp());
  if (!block || !cells) return 0;
  // Put together byte by byte, lowest first, so the block needs no alignment.
  const uint32_t kind = block[0] | block[1] << 8 | block[2] << 16 | uint32_t{block[3]} << 24;
  if (kind == CLIPBOARD_KIND_CELLS) {
    // The pick must be read before the lines below overwrite it with the block's own sub-kind.
    const int32_t choice = block[CHOICE_WORD] | block[CHOICE_WORD + 1] << 8;
    // The chooser's pick is in the sub-kind word; the block keeps its own.
    block[CHOICE_WORD] = CLIP_SUB_KIND;
    block[CHOICE_WORD + 1] = block[CHOICE_WORD + 2] = block[CHOICE_WORD + 3] = 0;
    const uint32_t length = block[8] | block[9] << 8 | block[10] << 16 | uint32_t{block[11]} << 24;
    if (!PasteClipboardBlock(CurrentApp(), block, size_t{CLIP_HEAD_BYTES} + length, PasteModeOfChoice(choice)))
      HomeScreen::ShowErrorText(GetLangString(TEXT_MALFORMED_BLOCK));
    Changed();
    return 1;
  }
  // Any other clipboard object is entered as typed text, without CAS.
  bool made = false;
  const char16_t* text = ClipboardTextForm(block, &made);
  if (!text) return 0;
  const EntryOutcome outcome = CommitEntry(CurrentApp(), text, EntryOptions{});
  // The flag tells whether the text was made for this call; otherwise it is not ours to free.
  if (made) MemFree(const_cast<char16_t*>(text));
  if (outcome.result == EntryResult::Error)
    HomeScreen::ShowErrorText(GetLangString(ERROR_TEXT_BASE + outcome.errorCode));
  ScrollIntoView();
  Changed();
  return 1;
}

}  // namespace spreadsheet
