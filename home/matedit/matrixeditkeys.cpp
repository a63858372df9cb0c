// The editor's cursor, keys, touch gestures and cell edits.
#include <algorithm>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/homeerrorbox.h"
#include "home/matedit/matrixedit.h"
#include "home/matedit/matrixeditmenus.h"
#include "numbers/errorobject.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/messagebox/messagebox.h"

namespace matedit {
namespace {

constexpr uint8_t K_UP = 2, K_ESC = 4, K_LEFT = 7, K_RIGHT = 8, K_VIEW = 9, K_DOWN = 12, K_BKSP = 19,
                  K_ENTER = 30, K_ON = 46;
// A shifted key's code is the plain one plus 51, an ALPHA one's plus 102, so K_UP (2) also arrives
// as 53 and 104.
constexpr uint8_t SHIFTED = 51, ALPHA = 102;
constexpr uint8_t KS_UP = K_UP + SHIFTED, KS_ESC = K_ESC + SHIFTED, KS_LEFT = K_LEFT + SHIFTED,
                  KS_RIGHT = K_RIGHT + SHIFTED, KS_VIEW = K_VIEW + SHIFTED, KS_DOWN = K_DOWN + SHIFTED,
                  KS_BKSP = K_BKSP + SHIFTED;
constexpr uint8_t KA_UP = K_UP + ALPHA, KA_LEFT = K_LEFT + ALPHA, KA_RIGHT = K_RIGHT + ALPHA, KA_DOWN = K_DOWN + ALPHA;
constexpr uint32_t TEXT_INVALID_INPUT = 491;
constexpr int32_t PINCH_STEP = 20, PINCH_FONT_THRESHOLD = 19;

// Makes one cursor step for RunKeyAction. Only a step that moved redraws through Changed, and the
// result reports it; at the edge, or when the focus is not a matrix editor, it is 0.
uint32_t MoveAction(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  auto* editor = dynamic_cast<CMatrixEdit*>(focus);
  if (!editor) return 0;
  int32_t moved = 0;
  switch (keyCode) {
    case K_UP: moved = editor->RowUp(); break;
    case K_DOWN: moved = editor->RowDown(); break;
    case K_LEFT: moved = editor->ColumnLeft(); break;
    case K_RIGHT: moved = editor->ColumnRight(); break;
    default: break;
  }
  if (moved) editor->Changed();
  return moved ? 1 : 0;
}

CCommandLine* SharedLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

}  // namespace

// ---- Cursor ----

void CMatrixEdit::ClampCursor() {
  // The limits let the cursor stand one place past the last column or row, on the blank place
  // there. With 5 columns, firstColumn 3 and columnIndex 3, cursorColumn stops at min(3, 5 - 3) =
  // 2, which is column 5 counted from 0. Scroll positions must be set before this call, since the
  // limits depend on them.
  cursorColumn = std::min({cursorColumn, columnIndex, columns - firstColumn});
  cursorColumn = std::max(cursorColumn, 0);
  cursorRow = std::min({cursorRow, visibleRows - 1, rows - firstRow});
  cursorRow = std::max(cursorRow, 0);
}

// Moves the cursor inside the window first and scrolls only from the last visible line. It may
// leave the last row for the blank one below it, but goes no further and then returns 0.
int32_t CMatrixEdit::RowDown() {
  if (AbsoluteRow() >= rows) return 0;
  if (cursorRow + 1 < visibleRows)
    ++cursorRow;
  else
    ++firstRow;
  ClampCursor();
  return 1;
}

int32_t CMatrixEdit::RowUp() {
  if (cursorRow > 0)
    --cursorRow;
  else if (firstRow > 0)
    --firstRow;
  else
    return 0;
  ClampCursor();
  return 1;
}

// columnIndex is the last column place on screen, one less than the number shown, so the window
// scrolls once cursorColumn has reached it.
int32_t CMatrixEdit::ColumnRight() {
  if (isVector || AbsoluteColumn() >= columns) return 0;
  if (cursorColumn < columnIndex)
    ++cursorColumn;
  else
    ++firstColumn;
  ClampCursor();
  return 1;
}

int32_t CMatrixEdit::ColumnLeft() {
  if (isVector) return 0;
  if (cursorColumn > 0)
    --cursorColumn;
  else if (firstColumn > 0)
    --firstColumn;
  else
    return 0;
  ClampCursor();
  return 1;
}

// A vector only switches between staying and going down, and any other value than ADVANCE_STAY
// turns into that one first. Installing the soft keys again gets the new label drawn.
void CMatrixEdit::NextAdvance() {
  if (isVector)
    advance = advance == ADVANCE_STAY ? ADVANCE_DOWN : ADVANCE_STAY;
  else
    advance = (advance + 1) % 3;
  InstallSoftKeys();
}

void CMatrixEdit::SetColumnIndex(int32_t index) {
  if (isVector) index = 0;
  columnIndex = std::clamp(index, 0, 3);
  // Leaves room for the blank column: with 6 columns and columnIndex 3 the scroll stops at 3,
  // which shows columns 3 to 5 and the empty place 6.
  firstColumn = std::max(0, std::min(firstColumn, columns - columnIndex));
  ClampCursor();
  Changed();
}

// visibleRows still belongs to the old font here; the next Paint counts it again for the new line
// height.
void CMatrixEdit::SetFontIndex(int32_t index) {
  fontIndex = std::clamp(index, 0, 2);
  ClampCursor();
  Changed();
}

// ---- Keys ----

int32_t CMatrixEdit::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  const uint8_t key = EventKeyCode(*event);
  switch (key) {
    case K_UP:
    case K_DOWN:
    case K_LEFT:
    case K_RIGHT:
      // MoveAction calls Changed itself, so the plain arrows skip the shared end of this method.
      RunKeyAction(event, this, MoveAction, 0);
      return 1;
    case K_BKSP:
      ZeroCell();
      return 1;
    case KS_UP:
      firstRow = cursorRow = 0;
      break;
    case KS_DOWN:
      // Puts the last row on the last line: with 20 rows and paintedRows 5, firstRow becomes 15
      // and cursorRow 4, which is row 19 counted from 0.
      firstRow = std::max(0, rows - paintedRows);
      cursorRow = std::min(paintedRows - 1, rows - firstRow);
      break;
    case KA_UP:
      // The first press goes to the top of the page; only a press made there turns the page.
      if (cursorRow != 0)
        cursorRow = 0;
      else
        firstRow = std::max(0, firstRow - paintedRows);
      break;
    case KA_DOWN: {
      int32_t p = std::min(paintedRows, rows - std::max(0, rows - paintedRows));
      p = std::min(p, rows - firstRow);
      if (cursorRow != p - 1)
        cursorRow = p - 1;
      else
        firstRow = std::min(firstRow + p, std::max(0, rows - paintedRows));
      break;
    }
    case KS_LEFT:
    case KS_RIGHT:
    case KA_LEFT:
    case KA_RIGHT:
      if (isVector) return 1;
      if (key == KS_LEFT) {
        firstColumn = cursorColumn = 0;
      } else if (key == KS_RIGHT) {
        firstColumn = std::max(0, columns - columnIndex);
        cursorColumn = std::max(0, std::min(columnIndex - 1, columns - firstColumn - 1));
      } else if (key == KA_LEFT) {
        // Paging left moves by columnIndex, one less than the columns shown, so the old first
        // column stays in view at the right: from firstColumn 6 with columnIndex 3 it goes to 3.
        if (cursorColumn != 0)
          cursorColumn = 0;
        else
          firstColumn = std::max(0, firstColumn - columnIndex);
      } else {
        // Paging right moves by the full n. With 10 columns and columnIndex 3, n is 4 and
        // firstColumn goes from 0 to 4, then to lastFirst, 6.
        const int32_t n = std::min(columnIndex + 1, columns - firstColumn);
        const int32_t lastFirst = std::max(0, columns - columnIndex - 1);
        if (cursorColumn != n - 1)
          cursorColumn = n - 1;
        else
          firstColumn = std::min(firstColumn + n, lastFirst);
      }
      break;
    case KS_ESC:
    case KS_BKSP:
      DeleteKey();
      return 1;
    case KS_VIEW: {
      if (!CellExists()) {
        FlashRefusal();
        return 1;
      }
      char16_t text[MATRIX_EDIT_COPY_UNITS];
      CellText(AbsoluteRow(), AbsoluteColumn(), text, MATRIX_EDIT_COPY_UNITS);
      ClipboardSetText(gCalcState, text, 0, 0);
      return 1;
    }
    case K_ENTER:
    case K_ESC:
      if (!modal) return Cwindow::OnKey(event);
      // Close destroys the editor, so no member may be used after it.
      Close();
      return 1;
    default:
      if (modal && IsDialogNavKey(event)) return 1;
      return Cwindow::OnKey(event);
  }
  // The cases that break out of the switch set scroll and cursor directly, so they are brought
  // into range here before the redraw.
  ClampCursor();
  Changed();
  return 1;
}

// A vector has only rows to lose and deletes at once. For a matrix the menu asks first, and its
// pick comes back through DeleteAt.
void CMatrixEdit::DeleteKey() {
  if (!isVector) {
    OpenDeleteMenu(this);
    return;
  }
  if (!CellExists()) return;
  if (DeleteRowColumn(AbsoluteRow(), 0)) AfterStructureChange();
}

// choice is the row picked in the Delete menu: 0 row, 1 column, 2 the whole matrix. The cursor and
// scroll go to the origin only if ClearObject succeeded.
void CMatrixEdit::DeleteAt(int32_t choice) {
  int32_t ok = 0;
  if (choice == 0)
    ok = DeleteRowColumn(AbsoluteRow(), 0);
  else if (choice == 1)
    ok = DeleteRowColumn(AbsoluteColumn(), 1);
  else if (choice == 2 && (ok = ClearObject()))
    firstRow = firstColumn = cursorRow = cursorColumn = 0;
  if (ok) AfterStructureChange();
}

void CMatrixEdit::InsertAt(int32_t choice) {
  const int32_t ok = choice == 1 ? InsertRowColumn(AbsoluteColumn(), 1) : InsertRowColumn(AbsoluteRow(), 0);
  if (ok) AfterStructureChange();
}

// ---- Touch ----

int32_t CMatrixEdit::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (!event || !gDesktop || !gDesktop->IsFocused(this)) return 0;
  const int32_t w = ColumnWidth();
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // Drag and pinch are reckoned from these starting values, not from the previous event, so
      // rounding does not add up during a gesture.
      originColumn = firstColumn;
      originRow = firstRow;
      originColumnIndex = columnIndex;
      return 1;
    case EVENT_TAP: {
      // The title strip gets the tap first; what it does not take is turned into a grid place.
      if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
      cursorColumn = (EventX(*event) - (MATRIX_EDIT_ROW_NUMBER_WIDTH + 1)) / w;
      cursorRow = (EventY(*event) - HeaderHeight() - MATRIX_EDIT_TITLE_HEIGHT) / LineHeight();
      ClampCursor();
      Changed();
      return 1;
    }
    case EVENT_DRAG: {
      // The low and high halves of the word are signed 16-bit distances; the casts keep leftward
      // and upward ones negative.
      const int32_t dx = int16_t(event->words[1] & 0xFFFF), dy = int16_t(event->words[1] >> 16);
      const int32_t oldColumn = firstColumn, oldRow = firstRow;
      const int32_t lastColumn = std::max(0, columns - columnIndex);
      const int32_t lastRow = std::max(0, rows - visibleRows + 1);
      firstColumn = std::clamp(originColumn - RoundedQuotient(dx, w), 0, lastColumn);
      firstRow = std::clamp(originRow - RoundedQuotient(dy, GetLineHeight(GetDefaultFontSize())), 0, lastRow);
      // Moves the cursor against the scroll so that it stays on its cell: when firstRow goes from
      // 2 to 4, cursorRow 3 becomes 1, still row 5. ClampCursor holds it at the edge once the cell
      // leaves the window.
      cursorColumn -= firstColumn - oldColumn;
      cursorRow -= firstRow - oldRow;
      ClampCursor();
      Changed();
      return 1;
    }
    case EVENT_PINCH: {
      const int32_t dx = int16_t(event->words[1] & 0xFFFF), dy = int16_t(event->words[1] >> 16);
      // Spreading by a full 20 takes one column away: starting at columnIndex 3, dx 45 gives 3 - 2
      // = 1.
      columnIndex = std::clamp(originColumnIndex - dx / PINCH_STEP, 0, 3);
      if (isVector) columnIndex = 0;
      firstColumn = std::max(0, std::min(firstColumn, columns - columnIndex));
      // From -19 to 19 the font stays as it is. A pinch sets only index 1 or 2, not 0.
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

int32_t CMatrixEdit::OnText(WindowEvent* event) {
  if (!event || event->type != EVENT_TEXT) return Cwindow::OnText(event);
  BeginCellEdit(event);
  return 1;
}

bool CMatrixEdit::Editing() const { return CellEditActive(this); }

void CMatrixEdit::BeginCellEdit(WindowEvent* first) {
  const bool lent = Editing();
  BeginCellEditFor(this, first);
  // Only the start of an edit needs a redraw, because Paint then gives up the line with the cell's
  // full text.
  if (!lent) Changed();
}

void CMatrixEdit::EditExistingCell() {
  if (!CellExists()) {
    FlashRefusal();
    return;
  }
  char16_t text[MATRIX_EDIT_COPY_UNITS];
  CellText(AbsoluteRow(), AbsoluteColumn(), text, MATRIX_EDIT_COPY_UNITS);
  // The cell's text goes in as if typed, so editing an old value takes the same path as entering a
  // new one.
  WindowEvent e = MakeTextEvent(text, INSERT_NO_ANS, 0);
  BeginCellEdit(&e);
}

void CMatrixEdit::EndCellEdit() {
  if (!EndCellEditFor(this)) return;
  InstallSoftKeys();
  Changed();
}

// Stores the typed entry and returns 1, or returns 0 with the cell unchanged. When evaluation
// gives no value, gives an error value or the store is refused, the edit stays open for
// correction; any other value that is not a number ends it with a message. A CAS matrix takes the
// text itself, without evaluation.
int32_t CMatrixEdit::Commit() {
  CalcState* core = gCalcState;
  CCommandLine* line = SharedLine();
  if (!core || !line || line->Owner() != this) return 0;
  if (CasObject()) {
    char16_t* text = line->CopyText();
    const int32_t stored = StoreCasText(text);
    MemFree(text);
    if (!stored) return 0;
    // Advance comes before EndCellEdit, whose InstallSoftKeys looks at the cell under the cursor
    // and so must see the new place.
    Advance();
    EndCellEdit();
    return 1;
  }
  CalcValue* value = EvaluateCellEntry(core, line);
  if (!value) return 0;
  const uint8_t type = ValueTypeOf(value);
  if (type != VALUE_REAL && type != VALUE_INTEGER && type != VALUE_COMPLEX) {
    // Read before the value is released, since it may be gone afterwards.
    const bool error = ValueIsError(value);
    ValueDestroyIfUnused(value);
    if (!error) {
      EndCellEdit();
      ShowMessageBox(TEXT_INVALID_INPUT, nullptr, nullptr, 0);
    }
    return 0;
  }
  const int32_t stored = StoreValue(value);
  ValueDestroyIfUnused(value);
  if (!stored) return 0;
  Advance();
  EndCellEdit();
  return 1;
}

// Steps on after a stored cell. Going right from the last of 3 columns leads to column 0 of the
// next row, and going down from the last row to the top of the next column. With a single column
// or row there is no wrap: the cursor moves on to the blank place. A vector just goes down.
void CMatrixEdit::Advance() {
  if (advance == ADVANCE_RIGHT && !isVector) {
    if (AbsoluteColumn() == columns - 1 && columns > 1) {
      firstColumn = cursorColumn = 0;
      RowDown();
    } else {
      ColumnRight();
    }
  } else if (advance == ADVANCE_DOWN) {
    if (!isVector && AbsoluteRow() == rows - 1 && rows > 1) {
      firstRow = cursorRow = 0;
      ColumnRight();
    } else {
      RowDown();
    }
  }
  ClampCursor();
}

void CMatrixEdit::Changed() {
  flags |= WINDOW_REDRAW;
  // While a value is typed the bar belongs to the typing keys, so the editor's own set must not
  // replace them.
  if (!Editing()) InstallSoftKeys();
}

}  // namespace matedit
