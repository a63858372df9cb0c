// The grid's forms and pop-ups: "Go To", the "Sort" column list, and the edit line's "Name".
#include <algorithm>
#include <string>

#include "apps/stats/spreadsheet/cellrefs.h"
#include "apps/stats/spreadsheet/sheetsort.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/homeerrorbox.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"

namespace spreadsheet {
namespace {

// Moves the cursor, sorts columns and names cells on behalf of the grid's pop-ups, working on the
// current app's cells. The Go To form hands its text to GoToReference, whose result decides
// whether the form closes. The sort list is built on demand by callbacks, and its entries and its
// final pick both count from the selection's first column, so the two must keep the same base.
// List texts pass through one shared string and one shared menu item, which are overwritten for
// each entry.
constexpr uint32_t TEXT_ERROR_INVALID_INPUT = 671;
constexpr uint8_t K_SHIFTED_ENTER = 81;
constexpr uint32_t NAME_UNITS = 8;

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

uint32_t Length(const char16_t* t) {
  // A null pointer counts as length 0, so NamePosition treats a null name like an empty one.
  uint32_t n = 0;
  while (t && t[n]) ++n;
  return n;
}

// ---- Go To ----

int32_t CloseGoTo(Cdialog* form, int32_t accepted) {
  // Cancelling closes the form before the text is read, so the cursor and selection stay as they
  // were.
  if (!accepted) return 1;
  const char16_t* text = form && form->state ? form->state->editTexts[0] : nullptr;
  // The result is 1 for a single cell and 2 for a range; both close the form.
  const int32_t result = GoToReference(CurrentApp(), text ? text : u"");
  if (result == 0) {
    HomeScreen::ShowErrorText(GetLangString(TEXT_ERROR_INVALID_INPUT));
    return 0;  // the form stays
  }
  if (CSpreadsheet* window = OpenSpreadsheetWindow()) {
    window->ScrollIntoView();
    window->Changed();
  }
  return 1;
}

// GO_TO_FORM keeps the address of this field, so it has to live as long as the form description
// does.
const FormEditField GO_TO_FIELD = [] {
  FormEditField f;
  f.x = 60;
  f.y = 100;
  f.width = 240;
  f.label.literal = u"Go To";
  f.helpText = u"Enter a reference to go to";
  return f;
}();

const char16_t* GoToTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u"Go To"; }

const FormPage GO_TO_FORM = [] {
  FormPage p;
  p.title = GoToTitle;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = 1;
  p.editFields = &GO_TO_FIELD;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.close = CloseGoTo;
  return p;
}();

// ---- Sort ----

std::u16string g_sortEntry;

// The returned pointer leads into g_sortEntry and holds only until the next call rebuilds that
// string.
const char16_t* SortEntryText(CChoose2*, int32_t index, int32_t) {
  CSpreadsheetCells* cells = CellsOf(CurrentApp());
  if (!cells) return u"";
  // Entry 0 is the first selected column: with firstColumn 3, index 2 gives column 5.
  const int32_t column = GetSelection(cells).firstColumn + index;
  g_sortEntry = u"Column \u2013 ";
  const CellRecord* record = GetRecord(cells, 0, column, false);
  if (record && record->NameLength() > 0) {
    for (uint32_t i = 0; i < record->NameLength(); ++i) g_sortEntry += record->NameUnit(i);
  } else {
    // The letters are appended by the returned count, so the buffer needs no terminating zero.
    char16_t letters[2];
    const uint32_t n = ColumnLetters(column, letters);
    g_sortEntry.append(letters, n);
  }
  return g_sortEntry.c_str();
}

TChooseItem* SortEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = SortEntryText;
  return &e;
}

// Kept outside OpenSortMenu because the pop-up is given its address and goes on using it after
// that function returns.
TChooseItem g_sortMenu;

// Enter sorts ascending; the shifted Enter sorts descending.
int32_t SortOwner(CChoose2* c, int32_t code, intptr_t argument) {
  bool descending = false;
  if (code == CHOOSE_KEY) {
    const auto* event = reinterpret_cast<const WindowEvent*>(argument);
    // Other keys go back unchanged, leaving their handling to the chooser.
    if (!event || event->type != EVENT_KEY || EventKeyCode(*event) != K_SHIFTED_ENTER) return code;
    descending = true;
  } else if (code != CHOOSE_PICK) {
    return code;
  }
  if (!c) return 0;
  // The index is read while the chooser is still open, since c is not used once CloseChoosers has
  // run.
  const int32_t index = c->Selection();
  CloseChoosers(c);
  CSpreadsheetCells* cells = CellsOf(CurrentApp());
  if (!cells || index < 0) return 0;
  SortSelection(CurrentApp(), GetSelection(cells).firstColumn + index, descending);
  if (CSpreadsheet* window = OpenSpreadsheetWindow()) window->Changed();
  return 0;
}

}  // namespace

int32_t GoToReference(CAppInstance* app, const char16_t* text) {
  CSpreadsheetCells* cells = CellsForChange(app);
  if (!cells || !text) return 0;
  CellRange range{};
  const uint32_t units = ParseCellRange(cells, text, &range);
  // The reference must use up the whole text: if 2 of 4 units were parsed, the rest is stray input
  // and nothing moves.
  if (units == 0 || units != Length(text)) return 0;
  if (range.single) {
    cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
    cells->SetI32(CELLS_CURSOR_ROW, range.firstRow);
    cells->SetI32(CELLS_CURSOR_COLUMN, range.firstColumn);
    return 1;
  }
  cells->SetI32(CELLS_SELECTION_ACTIVE, 0);
  // The anchor takes the range's first corner and the cursor with it; the end then stretches the
  // selection to the last corner.
  SetAnchor(cells, range.firstRow, range.firstColumn, ANCHOR_MOVE_CURSOR);
  SetEnd(cells, range.lastRow, range.lastColumn);
  // Kept whole when the cursor is scrolled into view; the next movement drops it.
  cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) | 2);
  return 2;
}

void OpenGoToForm() { CreateForm(&GO_TO_FORM, 0); }

void OpenSortMenu() {
  CSpreadsheetCells* cells = CellsOf(CurrentApp());
  if (!cells || !gDesktop) return;
  const CellSelection s = GetSelection(cells);
  g_sortMenu = TChooseItem();
  g_sortMenu.item = ITEM_LIST;
  // Both end columns count, so columns 2 to 4 give 3 entries.
  g_sortMenu.count = static_cast<uint32_t>(std::max(1, s.lastColumn - s.firstColumn + 1));
  g_sortMenu.getEntry = SortEntry;
  CChoose2Centered::CreatePopup(gDesktop, &g_sortMenu, SortOwner, 0, nullptr, CH_MANY);
}

int32_t NamePosition(CAppInstance* app, int32_t row, int32_t column, const char16_t* text, int32_t* errorAt) {
  CSpreadsheetCells* cells = CellsForChange(app);
  if (!cells) return 0;
  // Looked up without creating, so a refused name leaves no new record behind.
  CellRecord* record = GetRecord(cells, row, column, false);
  const uint32_t n = Length(text);
  // A cell may keep the name it already has; only a changed, non-empty name is checked.
  const bool unchanged = record && record->NameEquals(text, n);
  if (!unchanged && n > 0 && (n > NAME_UNITS || !IsValidCellName(cells, text, n, record))) {
    // The error position is the text's end, but at most 8: 12 units report 8, an invalid name of 5
    // reports 5.
    if (errorAt) *errorAt = static_cast<int32_t>(std::min(n, NAME_UNITS));
    return 0;
  }
  if (!record) record = GetRecord(cells, row, column, true);
  if (!record) return 0;
  record->SetName(text, n);
  return 1;
}

int32_t NameCursorCell(CAppInstance* app, const char16_t* text, int32_t* errorAt) {
  const CSpreadsheetCells* cells = CellsOf(app);
  if (!cells) return 0;
  return NamePosition(app, cells->I32(CELLS_CURSOR_ROW), cells->I32(CELLS_CURSOR_COLUMN), text, errorAt);
}

}  // namespace spreadsheet
