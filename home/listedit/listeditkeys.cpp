// The editor's cursor, keys, touch gestures and cell edits.
#include <algorithm>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/listedit/listedit.h"
#include "home/listedit/listeditmenus.h"
#include "numbers/errorobject.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "home/hometexts.h"

namespace listview {
namespace {

constexpr uint8_t K_UP = 2, K_ESC = 4, K_LEFT = 7, K_RIGHT = 8, K_VIEW = 9, K_DOWN = 12, K_BKSP = 19,
                  K_ENTER = 30;
// A modified key arrives as its plain code plus a fixed offset: shifted Up is 2 + 51 = 53 and
// alpha Down is 12 + 102 = 114.
constexpr uint8_t SHIFTED = 51, ALPHA = 102;
constexpr uint8_t KS_UP = K_UP + SHIFTED, KS_ESC = K_ESC + SHIFTED, KS_LEFT = K_LEFT + SHIFTED,
                  KS_RIGHT = K_RIGHT + SHIFTED, KS_VIEW = K_VIEW + SHIFTED, KS_DOWN = K_DOWN + SHIFTED,
                  KS_BKSP = K_BKSP + SHIFTED;
constexpr uint8_t KA_UP = K_UP + ALPHA, KA_DOWN = K_DOWN + ALPHA;
constexpr int32_t PINCH_STEP = 20, PINCH_FONT_THRESHOLD = 19;

// Runs as the callback of RunKeyAction for the four arrow keys. The result is 1 only when the
// cursor or the view really moved, and only then is a redraw asked for.
uint32_t MoveAction(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  auto* editor = dynamic_cast<CListEdit*>(focus);
  if (!editor) return 0;
  int32_t moved = 0;
  switch (keyCode) {
    case K_UP: moved = editor->RowUp(); break;
    case K_DOWN: moved = editor->RowDown(); break;
    case K_LEFT: moved = editor->ListLeft(); break;
    case K_RIGHT: moved = editor->ListRight(); break;
    default: break;
  }
  if (moved) editor->Changed();
  return moved ? 1 : 0;
}

CCommandLine* SharedLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

// The editor is looked up again when the answer comes instead of being kept from the question, so
// an answer without a current editor does nothing.
int32_t ClearAnswered(Cwindow*, int32_t result, void*) {
  CListEdit* editor = CurrentListEditor();
  if (result == 1 && editor && editor->ClearList()) editor->Changed();
  return 1;
}

}  // namespace

// ---- Cursor ----

void CListEdit::ClampCursor() {
  // listsIndex is the number of shown columns less one, so it is also the last column. The row may
  // reach Length - firstRow, the place just after the last element, where a new value is typed.
  // With 5 elements and firstRow 3 the cursor row is at most 2.
  cursorColumn = std::min({cursorColumn, listsIndex, ListCount() - 1 - firstList});
  cursorColumn = std::max(cursorColumn, 0);
  cursorRow = std::min({cursorRow, visibleRows - 1, Length(CurrentList()) - firstRow});
  // The lower bound comes second because the minimum above turns negative when firstRow lies
  // beyond the end of the list.
  cursorRow = std::max(cursorRow, 0);
}

// The cursor can go one place past the last element but no further. Inside the page the cursor
// moves; on the bottom row the page scrolls instead.
int32_t CListEdit::RowDown() {
  if (CurrentElement() >= Length(CurrentList())) return 0;
  if (cursorRow + 1 < visibleRows)
    ++cursorRow;
  else
    ++firstRow;
  return 1;
}

int32_t CListEdit::RowUp() {
  if (cursorRow > 0)
    --cursorRow;
  else if (firstRow > 0)
    --firstRow;
  else
    return 0;
  return 1;
}

// Called after a sideways move, because the new list may be shorter. From firstRow 4 and cursorRow
// 3, a list of 5 elements puts the cursor on row 1, its end place; a list of 2 ends above the
// page, so both go back to 0.
void CListEdit::RowFollowsList() {
  const int32_t length = Length(CurrentList());
  if (length >= CurrentElement()) return;
  if (length < firstRow) {
    firstRow = cursorRow = 0;
  } else {
    cursorRow = length - firstRow;
  }
}

int32_t CListEdit::ListRight() {
  if (CurrentList() >= ListCount() - 1) return 0;
  if (cursorColumn < listsIndex)
    ++cursorColumn;
  else
    ++firstList;
  RowFollowsList();
  return 1;
}

int32_t CListEdit::ListLeft() {
  if (CurrentList() <= 0) return 0;
  if (cursorColumn > 0)
    --cursorColumn;
  else
    --firstList;
  RowFollowsList();
  return 1;
}

// Takes the column count less one. With 10 lists, firstList 8 and the cursor on list 9, index 3
// pulls firstList back to 6 to fill four columns, and the cursor goes to column 3.
void CListEdit::SetListsIndex(int32_t index) {
  const int32_t current = CurrentList();
  listsIndex = std::clamp(index, 0, 3);
  // The current list stays among the shown ones.
  firstList = std::min(firstList, std::max(0, ListCount() - 1 - listsIndex));
  if (current < firstList) firstList = current;
  // Matters when columns are taken away: with firstList 2 and list 5 current, index 0 makes
  // firstList 5.
  if (current > firstList + listsIndex) firstList = current - listsIndex;
  firstList = std::max(0, firstList);
  cursorColumn = current - firstList;
  ClampCursor();
  Changed();
}

void CListEdit::SetFontIndex(int32_t index) {
  fontIndex = std::clamp(index, 0, 2);
  ClampCursor();
  Changed();
}

// ---- Keys ----

int32_t CListEdit::OnKey(WindowEvent* event) {
  // Cases that only set positions break out to the shared clamp and redraw at the end. Cases that
  // return have dealt with any redraw themselves, or have destroyed the editor.
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  const uint8_t key = EventKeyCode(*event);
  const int32_t length = Length(CurrentList());
  switch (key) {
    case K_LEFT:
    case K_RIGHT:
      // In a modal run the plain Left and Right keys are consumed without moving.
      if (modal) return 1;
      [[fallthrough]];
    case K_UP:
    case K_DOWN:
      RunKeyAction(event, this, MoveAction, 0);
      return 1;
    case KS_UP:
      firstRow = cursorRow = 0;
      break;
    case KS_LEFT:
      firstList = cursorColumn = 0;
      break;
    case KS_RIGHT:
      // Puts the last list in the rightmost column: 10 lists with listsIndex 2 give firstList 7
      // and column 2.
      firstList = std::max(0, ListCount() - listsIndex - 1);
      cursorColumn = std::max(0, ListCount() - 1 - firstList);
      break;
    case KS_DOWN: {
      // Goes to the last element and keeps up to three elements above it: 10 elements give
      // cursorRow 3 and firstRow 6.
      const int32_t n = std::max(0, length - 1);
      cursorRow = std::min(n, 3);
      firstRow = n - cursorRow;
      break;
    }
    case KA_UP:
      // The first press goes to the top of the page; only a press made there turns the page.
      if (cursorRow != 0)
        cursorRow = 0;
      else
        firstRow = std::max(0, firstRow - PageRows());
      break;
    case KA_DOWN: {
      // limit is the first row of the last full page and q the number of rows the page can use.
      // With 20 elements and pages of 6, limit is 14: the first press puts the cursor on row 5,
      // the next ones make firstRow 6, 12 and then 14.
      const int32_t p = PageRows();
      const int32_t limit = std::max(0, length - p);
      int32_t q = std::min(p, length - limit);
      if (firstRow + q > length) q = length - firstRow;
      // Nothing of the list on this page (an empty list, or it ends at the first row): the cursor
      // stays where it is rather than going before the list.
      if (q <= 0) return 1;
      if (cursorRow != q - 1)
        cursorRow = q - 1;
      else
        firstRow = std::min(firstRow + q, limit);
      break;
    }
    case K_BKSP:
    case KS_BKSP:
      if (DeleteElement()) Changed();
      return 1;
    case KS_ESC:
      matedit::AskQuestion(HomeScreen::HomeText(HomeScreen::HomeTextId::DeleteListQuestion), ClearAnswered);
      return 1;
    case KS_VIEW: {
      if (!ElementExists()) {
        FlashListRefusal();
        return 1;
      }
      auto* text = static_cast<char16_t*>(MemAlloc(LIST_EDIT_CELL_UNITS * sizeof(char16_t)));
      if (!text) return 1;
      ElementText(CurrentList(), CurrentElement(), text, LIST_EDIT_CELL_UNITS);
      ClipboardSetText(gCalcState, text, 1, 0);  // the clipboard takes the text over
      return 1;
    }
    case K_ENTER:
    case K_ESC:
      if (!modal) return Cwindow::OnKey(event);
      // Close destroys this object, so nothing may touch a member after it.
      Close();
      return 1;
    default:
      if (modal && IsDialogNavKey(event)) return 1;
      return Cwindow::OnKey(event);
  }
  ClampCursor();
  Changed();
  return 1;
}

// ---- Touch ----

int32_t CListEdit::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (!event || !gDesktop || !gDesktop->IsFocused(this)) return 0;
  const int32_t w = ColumnWidth();
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // Drag and pinch are worked out from these starting values, not from the previous event, so
      // rounding does not add up during a gesture.
      originList = firstList;
      originRow = firstRow;
      originListsIndex = listsIndex;
      return 1;
    case EVENT_TAP:
      if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
      // Taps on the row numbers, the header or past the last element give positions out of range,
      // which ClampCursor brings to the nearest valid cell.
      cursorColumn = (EventX(*event) - (LIST_EDIT_ROW_NUMBER_WIDTH + 1)) / w;
      cursorRow = (EventY(*event) - HeaderHeight() - LIST_EDIT_TITLE_HEIGHT) / std::max(1, LineHeight());
      ClampCursor();
      Changed();
      return 1;
    case EVENT_DRAG: {
      // The two movements are packed as signed 16-bit halves, x in the low one and y in the high
      // one.
      const int32_t dx = int16_t(event->words[1] & 0xFFFF), dy = int16_t(event->words[1] >> 16);
      const int32_t oldList = firstList, oldRow = firstRow;
      const int32_t lastList = std::max(0, ListCount() - listsIndex - 1);
      // The extra row leaves room for the end place: 10 elements with 6 visible rows scroll to row
      // 5 at most.
      const int32_t lastRow = std::max(0, Length(CurrentList()) - visibleRows + 1);
      firstList = std::clamp(originList - matedit::RoundedQuotient(dx, w), 0, lastList);
      firstRow = std::clamp(originRow - matedit::RoundedQuotient(dy, std::max(1, GetLineHeight(GetDefaultFontSize()))),
                            0, lastRow);
      // The cursor shifts against the scroll to stay on its element, until the clamp holds it at
      // the edge of the page.
      cursorColumn -= firstList - oldList;
      cursorRow -= firstRow - oldRow;
      ClampCursor();
      Changed();
      return 1;
    }
    case EVENT_PINCH: {
      const int32_t dx = int16_t(event->words[1] & 0xFFFF), dy = int16_t(event->words[1] >> 16);
      // Each full 20 units of pinch change the count by one column: from index 1, a dx of -45
      // gives 1 + 2 = 3.
      listsIndex = std::clamp(originListsIndex - dx / PINCH_STEP, 0, 3);
      firstList = std::max(0, std::min(firstList, ListCount() - listsIndex - 1));
      if (dy < -PINCH_FONT_THRESHOLD) fontIndex = 1;
      if (dy > PINCH_FONT_THRESHOLD) fontIndex = 2;
      ClampCursor();
      Changed();
      return 1;
    }
    default: return Cwindow::OnPointer(event, grabbed);
  }
}

// ---- Cell edits ----

int32_t CListEdit::OnText(WindowEvent* event) {
  if (!event || event->type != EVENT_TEXT) return Cwindow::OnText(event);
  BeginCellEdit(event);
  return 1;
}

bool CListEdit::Editing() const { return matedit::CellEditActive(this); }

void CListEdit::BeginCellEdit(WindowEvent* first) {
  const bool lent = Editing();
  matedit::BeginCellEditFor(this, first);
  // Only the start of an edit changes the layout; later text goes straight to the line.
  if (!lent) Changed();
}

void CListEdit::EditExistingElement() {
  if (!ElementExists()) {
    FlashListRefusal();
    return;
  }
  char16_t text[LIST_EDIT_CELL_UNITS];
  ElementText(CurrentList(), CurrentElement(), text, LIST_EDIT_CELL_UNITS);
  WindowEvent e = MakeTextEvent(text, INSERT_NO_ANS, 0);
  BeginCellEdit(&e);
}

void CListEdit::EndCellEdit() {
  // Does nothing when the line is not lent to this editor, so Close can call it at any time.
  if (!matedit::EndCellEditFor(this)) return;
  InstallSoftKeys();
  Changed();
}

int32_t CListEdit::Commit() {
  CalcState* core = gCalcState;
  CCommandLine* line = SharedLine();
  // Each return of 0 leaves the line lent with its text, so the entry can be corrected and
  // committed again.
  if (!core || !line || line->Owner() != this) return 0;
  int32_t stored = 0;
  if (CasList(CurrentList())) {
    char16_t* text = line->CopyText();
    stored = StoreCasText(text);
    MemFree(text);
  } else {
    CalcValue* value = matedit::EvaluateCellEntry(core, line);
    if (!value) return 0;
    if (ValueIsError(value)) {
      ValueDestroyIfUnused(value);
      return 0;
    }
    stored = StoreValue(value);
    ValueDestroyIfUnused(value);
  }
  if (!stored) return 0;
  // The cursor moves before the edit ends, because EndCellEdit picks the soft keys and redraws for
  // the place the cursor is then on.
  RowDown();
  ClampCursor();
  EndCellEdit();
  return 1;
}

void CListEdit::Changed() {
  flags |= WINDOW_REDRAW;
  // The keys depend on whether the cursor is on an element, so they are set anew after each
  // change. During an edit that would replace the typing keys.
  if (!Editing()) InstallSoftKeys();
}

}  // namespace listview
