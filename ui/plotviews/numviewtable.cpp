// The numeric view's own behaviour: construction from a setup, rows of the automatic and the own
// table, selection and scrolling, keys, touch, the default texts and painter, and its state.
#include <algorithm>
#include <cstring>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/langtext.h"
#include "core/textwriter.h"
#include "numbers/numbertext.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/numview.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"
#include "ui/windows/windowflags.h"

namespace {

// Holds the numeric view's state and turns keys, drags and taps into changes of it. The selected
// row is kept as a screen position, so its absolute index is firstVisibleRow + selectedRow. An
// automatic table computes each row as viewStart plus step times that index, while an own table
// reads stored values that SyncPaintState hands to the painter. Changes set the redraw flag, and
// Paint later clears it and runs PaintCells, which calls back into the text methods and the
// painter at the end. Top row, columns and step are mirrored in the setup, columnDescription, when
// there is one.
constexpr uint8_t KEY_BACKSPACE = 19, KEY_MINUS = 45, KEY_PLUS = 50, KEY_SHIFT_BACKSPACE = 70,
                  KEY_SHIFT_ESCAPE = 55, KEY_SHIFT_LEFT = 58, KEY_SHIFT_RIGHT = 59, KEY_SHIFT_VIEW = 60,
                  KEY_VIEW = 9;
constexpr int32_t COPY_LIMIT = 99;
constexpr uint32_t COLOUR_TEXT = 305, COLOUR_CELL = 307, COLOUR_INDEPENDENT = 308, COLOUR_SELECTED = 309,
                   COLOUR_GRID_INDEPENDENT = 308, COLOUR_GRID_DATA = 311;

// Indexed by the number of fixed columns less one, and the data widths also by the visible count
// less one. The widths add up to nearly the same total: 65 + 3 * 85 = 320, and 2 * 59 + 4 * 51 =
// 322.
constexpr int32_t INDEPENDENT_WIDTHS[2] = {65, 59};
constexpr int32_t DATA_WIDTHS[2][4] = {{256, 128, 85, 64}, {204, 102, 68, 51}};

// Half away from zero.
int32_t RoundedQuotient(int32_t a, int32_t b) {
  if (b <= 0) return 0;
  // Adding half the divisor before dividing rounds: for a = -30 and b = 20, (60 + 20) / 40 = 2,
  // and the sign gives -2.
  const int32_t q = (2 * std::abs(a) + b) / (2 * b);
  return a < 0 ? -q : q;
}

// Number format and digits come from the calculator's home settings. Without a calculator state
// the standard format is used, and a digit count outside 0 to 11 counts as 0. The width is limited
// to 255 because it shares one word with the font size bits.
char16_t* FormatCell(const BcdReal& value, char16_t* out, int32_t width, uint32_t textStyle) {
  out[0] = 0;
  const uint32_t size = StyleSizeToFontBits(textStyle);
  const PersistentBlock* b = gCalcState ? &gCalcState->persistent : nullptr;
  const uint32_t format = b ? uint32_t(b->homeFormat) & NUMBER_FORMAT_MASK : NUMBER_STANDARD;
  const uint32_t digits = b && b->homeDigits >= 0 && b->homeDigits <= 11 ? uint32_t(b->homeDigits) : 0;
  FormatRealText(&value, out, uint32_t(std::clamp(width, 0, 255)) | size, CurrentNumberSeparators(), format,
                 digits << 16);
  return out;
}

// A real travels as four words: kind, exponent, then the low and high halves of the mantissa. The
// kind is sign-extended, so -1 is written as 0xFFFFFFFF and comes back as -1. A failed read leaves
// the value as it was.
void TransferReal(RecordStream* stream, BcdReal* value) {
  uint32_t kind = uint32_t(int32_t(value->kind)), exponent = uint32_t(value->exponent);
  uint32_t low = uint32_t(value->mantissa), high = uint32_t(value->mantissa >> 32);
  RecordStream::TransferWord(stream, &kind);
  RecordStream::TransferWord(stream, &exponent);
  RecordStream::TransferWord(stream, &low);
  RecordStream::TransferWord(stream, &high);
  if (stream->mode == STREAM_READ && !RecordStreamFailed(*stream)) {
    value->kind = int8_t(int32_t(kind));
    value->exponent = int32_t(exponent);
    value->mantissa = uint64_t(high) << 32 | low;
  }
}

NumViewLinks g_links;

// Answer to the question asked by the delete-all key. The cast leaves the table alone if the
// earlier focus was not a numeric view.
int32_t ConfirmClear(Cwindow* previousFocus, int32_t result, void*) {
  auto* view = dynamic_cast<ABCNumView*>(previousFocus);
  if (view && result == MESSAGE_OK) view->ClearOwnTable();
  return 1;
}

}  // namespace

// The text lives in the view's one cellText buffer, which the cell and echo texts use too, so it
// holds until the next of them is formatted.
const char16_t* FormatNumCell(ABCNumView* view, const BcdReal& value, int32_t width) {
  return FormatCell(value, view->cellText, width, NumViewTextStyle(view));
}

const NumViewLinks& GetNumViewLinks() { return g_links; }
void InstallNumViewLinks(const NumViewLinks& links) { g_links = links; }

// ---- Construction ----

ABCNumView::ABCNumView(const BitmapTemplate& placement, NumSetup* setup, const char16_t* letterText,
                       uint32_t descriptionId, uint32_t options)
    : ABCNumView(placement, setup, static_cast<NumDataSource*>(nullptr), setup ? uint32_t(std::max(setup->firstColumn, 0)) : 0u, 0) {
  // Font bits in the options are ignored; the calculator's setting decides. 4 is large, 2 is
  // small, and anything else, including the 3 assumed without a calculator state, is medium.
  uint32_t bits = options & ~NUMVIEW_FONT_BITS;
  const int32_t fontSize = gCalcState ? gCalcState->persistent.fontSize : 3;
  if (fontSize == 4)
    bits |= NUMVIEW_FONT_LARGE;
  else if (fontSize != 2)
    bits |= NUMVIEW_FONT_MEDIUM;
  flags = (flags & ~NUMVIEW_FONT_BITS) | bits | WINDOW_REDRAW;
  if (letterText && letterText[0]) letter[0] = letterText[0];
  const char16_t* text = descriptionId ? GetLangString(descriptionId) : nullptr;
  description = text ? text : u"";
  // The setup's count is brought into 1 to 4, the range the width table covers.
  if (setup) paintState.visibleDataColumns = std::clamp(setup->visibleColumns, 1, 4);
  backgroundColour = gCalcState ? DesktopThemeColour(COLOUR_CELL) : 0x7FFF;
  SyncPaintState();
}

// Also accepts a focused window whose direct parent is a numeric view.
ABCNumView* GetFocusedNumView() {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (auto* view = dynamic_cast<ABCNumView*>(focus)) return view;
  return focus ? dynamic_cast<ABCNumView*>(focus->parent) : nullptr;
}

// ---- Geometry and rows ----

NumColumnWidths ABCNumView::ColumnWidths() {
  const int32_t n = std::clamp(FixedColumnCount(), 1, 2) - 1;
  const int32_t c = std::clamp(paintState.visibleDataColumns, 1, 4) - 1;
  return {INDEPENDENT_WIDTHS[n], DATA_WIDTHS[n][c]};
}

int32_t ABCNumView::VisibleRows() {
  const NumLayout layout = NumViewLayout(this);
  // At least one row, so that visible - 1 is a usable selection even in a very low view.
  return std::max(1, (layout.bodyBottom - layout.bodyTop) / std::max(layout.rowHeight, 1));
}

int32_t ABCNumView::OwnRowCount() {
  const int32_t count = columnDescription ? columnDescription->ownCount : 0;
  // ownCount counts values, not rows: with two per row, five values make two rows.
  return ValuesPerRow() < 2 ? count : count / 2;
}

// The row is reached by one multiplication, not by repeated adding, so rounding does not build up
// over many rows. Start 2 and step 0.5 give 3.5 for row 3 and 1.5 for row -1; negative indices are
// the rows above the start.
BcdReal ABCNumView::IndependentValueAt(int32_t rowIndex) {
  if (!columnDescription) return NumEmptyValue();
  BcdReal index{}, product{}, sum{};
  IntToBcd(rowIndex, &index);
  BcdMulInto(&product, &columnDescription->step, &index);
  BcdAdd(&viewStart, &product, &sum, Subtract(0));
  BcdRound12(0, &sum, 0);
  return sum;
}

// Both bounds are themselves allowed, and an undefined bound sets no limit. The view's validator,
// if set, has the last word.
bool ABCNumView::IsValidIndependent(const BcdReal& value) {
  if (BcdIsUndefined(&value)) return false;
  if ((flags & NUMVIEW_NONNEGATIVE) && value.kind < 0) return false;
  if ((flags & NUMVIEW_INTEGER) && !BcdIsInteger(&value)) return false;
  if (!BcdIsUndefined(&lowerBound) && BcdLess(&value, &lowerBound)) return false;
  if (!BcdIsUndefined(&upperBound) && BcdGreater(&value, &upperBound)) return false;
  return !validator || validator(this, value);
}

// Own rows are painted from paintState.values, not from the setup, so this must run after a change
// of the own table. Paint runs it before drawing.
void ABCNumView::SyncPaintState() {
  if (!columnDescription) return;
  const bool own = IsOwnTable();
  paintState.sourceKind = own ? NUM_SOURCE_VALUE_LIST : 0;
  if (own)
    NumValueListAssign(&paintState.values, columnDescription->ownValues, columnDescription->ownCount);
  else
    NumValueListClear(&paintState.values);
}

int32_t ABCNumView::RowTest(int32_t relativeRow) { return IsRowValid(relativeRow) ? 1 : 0; }

void ABCNumView::Value(int32_t row, int32_t column, BcdReal* out) {
  (void)column;
  *out = IndependentValueAt(row);
}

void ABCNumView::SetBounds(const BcdReal& lower, const BcdReal& upper) {
  lowerBound = lower;
  upperBound = upper;
}

// Records the top row's value in the setup but leaves viewStart alone, since row indices still
// count from there. With viewStart 0, step 1 and top row 5, the setup's start becomes 5.
void ABCNumView::SyncStartToTop() {
  if (columnDescription && !IsOwnTable()) columnDescription->start = IndependentValueAt(firstVisibleRow);
}

void ABCNumView::Refresh() {
  SyncStartToTop();
  SyncPaintState();
  flags |= WINDOW_REDRAW;
}

void ABCNumView::SetStart(const BcdReal& value) {
  if (!IsValidIndependent(value)) {
    ShowTextMessageBox(GetLangString(NUM_TEXT_INVALID_INPUT));
    return;
  }
  // The value becomes row 0 at the top. The row fields must be reset before Refresh, which writes
  // the top row's value back to the setup.
  viewStart = value;
  if (columnDescription) columnDescription->start = value;
  selectedRow = 0;
  firstVisibleRow = 0;
  Refresh();
}

// Places the start on the selected row, either the first on the screen or the last. With ten
// visible rows and atBottom, selectedRow is 9 and firstVisibleRow -9, so the selected index is 0.
// Refresh then stores the top row's value as the setup's start.
void ABCNumView::SetStartAndStep(const BcdReal& start, const BcdReal& step, bool atBottom) {
  if (!columnDescription || IsOwnTable()) return;
  columnDescription->start = start;
  columnDescription->step = step;
  viewStart = start;
  selectedRow = atBottom ? VisibleRows() - 1 : 0;
  firstVisibleRow = -selectedRow;
  Refresh();
}

void ABCNumView::CenterOn(const BcdReal& value, const BcdReal& step) {
  if (!columnDescription || IsOwnTable()) return;
  columnDescription->step = step;
  viewStart = value;
  selectedRow = (VisibleRows() - 1) / 2;
  firstVisibleRow = -selectedRow;
  // Moves the value up while the top row lies under the lower bound; the two row fields change in
  // opposite directions, so index 0 stays selected. Centring 2 with step 1, bound 0 and ten rows
  // starts at selectedRow 4 with top -2 and stops at selectedRow 2 with top 0.
  while (selectedRow > 0 && !BcdIsUndefined(&lowerBound)) {
    const BcdReal top = IndependentValueAt(firstVisibleRow);
    if (!BcdLess(&top, &lowerBound)) break;
    --selectedRow;
    ++firstVisibleRow;
  }
  Refresh();
}

// The two font bits are replaced together; passing 0 clears both.
void SetEntryLineFont(uint32_t fontFlags) {
  const UiLinks& links = GetUiLinks();
  Cwindow* line = links.entryLine ? links.entryLine() : nullptr;
  if (!line) return;
  line->flags = (line->flags & ~(ENTRY_FONT_SMALL | ENTRY_FONT_LARGE)) | fontFlags | WINDOW_REDRAW;
}

void ABCNumView::SetFontSize(uint32_t fontBits) {
  // The absolute index is taken before the font changes, so the same row can stay selected. Top
  // row 3 and selectedRow 9 give 12; if just seven rows now fit, selectedRow becomes 6 and the top
  // row 6.
  const int32_t index = firstVisibleRow + selectedRow;
  flags = (flags & ~NUMVIEW_FONT_BITS) | (fontBits & NUMVIEW_FONT_BITS) | WINDOW_REDRAW;
  // The entry line takes the view's size: medium and large by its flags, small by none.
  SetEntryLineFont((fontBits & NUMVIEW_FONT_LARGE) ? ENTRY_FONT_LARGE : (fontBits & NUMVIEW_FONT_MEDIUM) ? ENTRY_FONT_SMALL : 0);
  const int32_t visible = VisibleRows();
  if (selectedRow > visible - 1) {
    selectedRow = visible - 1;
    firstVisibleRow = index - selectedRow;
    SyncStartToTop();
  }
}

// ---- Selection ----

bool ABCNumView::MoveRow(int32_t n) {
  // An own table also allows the index one past its last row. A refused move returns false before
  // anything has changed.
  const int32_t row = selectedRow + n;
  if (IsOwnTable()) {
    const int32_t index = row + firstVisibleRow;
    if (index < 0 || index > OwnRowCount()) return false;
  } else if (!IsRowValid(row)) {
    return false;
  }
  const int32_t visible = VisibleRows();
  if (row < 0) {
    firstVisibleRow += row;
    selectedRow = 0;
    SyncStartToTop();
  } else if (row >= visible) {
    // Scrolls by just as much as the target lies past the last row: position 10 of ten visible
    // rows moves the top by 1 and selects position 9.
    firstVisibleRow += row - (visible - 1);
    selectedRow = visible - 1;
    SyncStartToTop();
  } else {
    selectedRow = row;
  }
  flags |= WINDOW_REDRAW;
  return true;
}

bool ABCNumView::MoveColumn(int32_t n) {
  if (flags & NUMVIEW_ROW_SELECT) return false;
  int32_t step = n;
  // Among paired columns a step covers two. Going right this applies from column 1, going left
  // from column 3, so that column 1 still leads to fixed column 0.
  if ((flags & NUMVIEW_PAIRED_COLUMNS) && selectedColumn >= 2 - n) step = 2 * n;
  const int32_t column = selectedColumn + step;
  if (column < 1 - FixedColumnCount() || column > DataColumnCount()) return false;
  SelectColumn(column);
  return true;
}

void ABCNumView::SetFirstColumn(int32_t column) {
  paintState.firstDataColumn = uint32_t(std::max(column, 0));
  if (columnDescription) columnDescription->firstColumn = int32_t(paintState.firstDataColumn);
  flags |= WINDOW_REDRAW;
}

void ABCNumView::SetVisibleColumns(int32_t count) {
  paintState.visibleDataColumns = std::clamp(count, 1, 4);
  if (columnDescription) columnDescription->visibleColumns = paintState.visibleDataColumns;
  flags |= WINDOW_REDRAW;
}

void ABCNumView::SelectColumn(int32_t column) {
  const bool paired = flags & NUMVIEW_PAIRED_COLUMNS;
  // Maps both columns of a pair to its first: 3 and 4 become 3.
  if (paired && column >= 1) column = (column - 1) | 1;
  selectedColumn = column;
  const int32_t visible = paintState.visibleDataColumns;
  const int32_t first = int32_t(paintState.firstDataColumn);
  if (column > first + visible) {
    // The first data column is an index from 0, the selected column counts from 1. With three
    // visible from 0, selecting 4 gives 1, which shows columns 2 to 4. For pairs, selecting 3 with
    // two visible gives 2, so 3 and 4 appear together.
    int32_t next = column - visible + (paired && visible > 1 ? 1 : 0);
    if (paired) next = (next + 1) & ~1;
    SetFirstColumn(next);
  } else if (column <= first + 1) {
    // Selecting a fixed column also lands here and scrolls the data back to its first column.
    SetFirstColumn(std::max(column - 1, 0));
  }
  flags |= WINDOW_REDRAW;
}

// Brings the selection back among the data columns on the screen; fixed columns are left as they
// are. First index 2, three visible and four data columns allow 3 to 4, so a selected 1 becomes 3.
void ABCNumView::ClampColumnToVisible() {
  if (selectedColumn < 1) return;
  const int32_t first = int32_t(paintState.firstDataColumn) + 1;
  const int32_t last = std::min(first + paintState.visibleDataColumns - 1, std::max(DataColumnCount(), 1));
  selectedColumn = std::clamp(selectedColumn, first, std::max(first, last));
  if (flags & NUMVIEW_PAIRED_COLUMNS) selectedColumn = (selectedColumn - 1) | 1;
}

// ---- Keys ----

int32_t ABCNumView::OnKey(WindowEvent* event) {
  const uint8_t code = EventKeyCode(*event);
  // A refused key still counts as handled, so it is not passed on after the flash.
  const auto refuse = [] {
    FlashUiError();
    return 1;
  };
  switch (code) {
    case KEY_UP:
      return MoveRow(-1) ? 1 : refuse();
    case KEY_DOWN:
      return MoveRow(1) ? 1 : refuse();
    case KEY_LEFT:
      return MoveColumn(-1) ? 1 : refuse();
    case KEY_RIGHT:
      return MoveColumn(1) ? 1 : refuse();
    case KEY_BACKSPACE:
    case KEY_SHIFT_BACKSPACE:
      return DeleteOwnRow() ? 1 : refuse();
    case KEY_MINUS:
    case KEY_PLUS:
      if (flags & NUMVIEW_ZOOM_KEYS) Zoom(code == KEY_PLUS ? NUM_ZOOM_IN : NUM_ZOOM_OUT);
      return 1;
    case KEY_SHIFT_UP:
      // In an own table this goes to the very first row; in an automatic table, which has no first
      // row, to the top of the screen without scrolling.
      if (IsOwnTable()) {
        if (firstVisibleRow == 0 && selectedRow == 0) return refuse();
        firstVisibleRow = 0;
      } else if (selectedRow == 0) {
        return refuse();
      }
      selectedRow = 0;
      flags |= WINDOW_REDRAW;
      return 1;
    case KEY_SHIFT_DOWN: {
      const int32_t visible = VisibleRows();
      if (!IsOwnTable()) {
        if (selectedRow == visible - 1) return refuse();
        selectedRow = visible - 1;
      } else {
        // The last filled row, not the empty position after it. With 25 rows, ten visible and the
        // top at 0, the top becomes 15 and selectedRow 9.
        const int32_t last = std::max(OwnRowCount() - 1, 0);
        if (firstVisibleRow + selectedRow == last) return refuse();
        if (last - firstVisibleRow >= visible) firstVisibleRow = last - (visible - 1);
        selectedRow = last - firstVisibleRow;
      }
      flags |= WINDOW_REDRAW;
      return 1;
    }
    case KEY_SHIFT_ESCAPE:
      if (IsOwnTable() && columnDescription->ownCount > 0) {
        CMessageBox::ShowText(NUM_TEXT_DELETE_ALL_ROWS, nullptr, ConfirmClear, 1);
        return 1;
      }
      return refuse();
    case KEY_SHIFT_LEFT: {
      const int32_t first = 1 - FixedColumnCount();
      if (selectedColumn == first && paintState.firstDataColumn == 0) return refuse();
      selectedColumn = first;
      SetFirstColumn(0);
      return 1;
    }
    case KEY_SHIFT_RIGHT:
      if (selectedColumn >= DataColumnCount()) return refuse();
      SelectColumn(DataColumnCount());
      return 1;
    case KEY_SHIFT_VIEW: {
      char16_t text[COPY_LIMIT + 1];
      // The copied text is the echo line's, cut to 99 characters plus the terminator.
      if (SelectedText(text, COPY_LIMIT + 1) == 0) return refuse();
      ClipboardSetText(gCalcState, text, 0, 0);
      return 1;
    }
    default:
      break;
  }
  if (Cwindow::OnKey(event)) return 1;
  // On a data column a key left unhandled is refused, apart from the view key and the dialog
  // navigation keys. Otherwise 0 passes it on.
  if (selectedColumn >= 1 && code != KEY_VIEW && !IsDialogNavKey(event)) return refuse();
  return 0;
}

// ---- Touch ----

void ABCNumView::OnDrag(int32_t dx, int32_t dy) {
  const NumColumnWidths widths = ColumnWidths();
  const int32_t lineHeight = std::max(NumViewLayout(this).rowHeight - 1, 1);
  const int32_t lastFirst = std::max(DataColumnCount() - paintState.visibleDataColumns, 0);
  // Positions are worked out from those saved at pointer down, so rounding does not add up between
  // drag events. A dx of -128 at width 128 moves the first column from 0 to 1.
  const int32_t first = std::clamp(dragFirstColumn - RoundedQuotient(dx, widths.data), 0, lastFirst);
  int32_t offset = dragRowOffset - RoundedQuotient(dy, lineHeight);
  if (IsOwnTable()) {
    offset = std::clamp(offset, 0, OwnRowCount());
  } else {
    // Walks back from the wanted row toward the present top until a valid value is found; at worst
    // the top stays where it is.
    while (offset != firstVisibleRow && !IsValidIndependent(IndependentValueAt(offset)))
      offset += offset < firstVisibleRow ? 1 : -1;
  }
  if (offset != firstVisibleRow) {
    // The selection moves against the scroll so that the same row stays selected: top 4 to 6 turns
    // position 3 into 1. The clamp then applies if that row has left the screen.
    selectedRow -= offset - firstVisibleRow;
    firstVisibleRow = offset;
    SyncStartToTop();
    selectedRow = std::clamp(selectedRow, 0, VisibleRows() - 1);
  }
  SetFirstColumn(first);
  ClampColumnToVisible();
  flags |= WINDOW_REDRAW;
}

void ABCNumView::OnPinch(int32_t dx, int32_t dy) {
  // Each full 20 pixels of dx changes the count by one: from 3, a dx of 40 leaves 1 column.
  // Vertically, 20 pixels or more switch the large font on or off, and less changes nothing.
  SetVisibleColumns(std::clamp(dragVisibleColumns - dx / 20, 1, 4));
  if (dy < -19) flags &= ~NUMVIEW_FONT_LARGE;
  if (dy > 19) flags |= NUMVIEW_FONT_LARGE;
  selectedRow = std::clamp(selectedRow, 0, VisibleRows() - 1);
  ClampColumnToVisible();
  flags |= WINDOW_REDRAW;
}

void ABCNumView::OnTap(int32_t x, int32_t y) {
  const NumLayout layout = NumViewLayout(this);
  if (y >= layout.bodyBottom && !(flags & NUMVIEW_NO_BOTTOM_LINE)) return;
  const NumColumnWidths widths = ColumnWidths();
  const int32_t n = FixedColumnCount();
  int32_t column;
  if (x < n * widths.fixed) {
    // With two fixed columns of 59, x = 70 gives 1 - 2 + 1 = 0, the second one.
    column = x / std::max(widths.fixed, 1) - n + 1;
  } else {
    column = int32_t(paintState.firstDataColumn) + (x - n * widths.fixed) / std::max(widths.data, 1) + 1;
    // A tap right of the data selects the last data column, or column 0 if there are none.
    column = std::min(column, std::max(DataColumnCount(), 1 - n));
  }
  int32_t row = y < layout.bodyTop ? 0 : (y - layout.bodyTop) / std::max(layout.rowHeight, 1);
  row = std::min(row, VisibleRows() - 1);
  // In an own table the empty position after the last row can be selected too.
  if (IsOwnTable()) row = std::max(std::min(row, OwnRowCount() - firstVisibleRow), 0);
  selectedRow = row;
  if (!(flags & NUMVIEW_ROW_SELECT)) {
    selectedColumn = column;
    if (column >= 1) SelectColumn(column);
  }
  ClampColumnToVisible();
  flags |= WINDOW_REDRAW;
}

int32_t ABCNumView::OnPointer(WindowEvent* event, int32_t grabbed) {
  (void)grabbed;
  WindowEvent totals;
  totals.words[0] = event->words[1];
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // The starting point for the drag and pinch events that follow; they read these three
      // fields.
      dragFirstColumn = int32_t(paintState.firstDataColumn);
      dragRowOffset = firstVisibleRow;
      dragVisibleColumns = paintState.visibleDataColumns;
      return 1;
    case EVENT_DRAG:
      OnDrag(EventX(totals), EventY(totals));
      return 1;
    case EVENT_PINCH:
      OnPinch(EventX(totals), EventY(totals));
      return 1;
    case EVENT_TAP: {
      // Here x and y are still the view's own position; the locals declared further down hide them
      // from there on.
      if (HasTitle() && TitleStripTap(event, x, y, 0, 0, width)) return 1;
      const FormServices& forms = GetFormServices();
      // An open edit of this view is ended before the tap is acted on, so the selection does not
      // move while its line is open.
      if (forms.endFieldEdit && forms.fieldEditOwner && forms.fieldEditOwner() == this) forms.endFieldEdit(this);
      int32_t x = EventX(*event), y = EventY(*event);
      ScreenToWindow(&x, &y);
      const NumLayout layout = NumViewLayout(this);
      if (y >= layout.bodyBottom && !(flags & NUMVIEW_NO_BOTTOM_LINE)) {
        // The bottom line opens the selected value for editing, except while definitions are
        // shown.
        if ((flags & NUMVIEW_DEFINITIONS) || !EditFromBottomLine(event)) FlashUiError();
        return 1;
      }
      OnTap(x, y);
      return 1;
    }
    default:
      return Cwindow::OnPointer(event, grabbed);
  }
}

// ---- Texts and painting ----

const char16_t* ABCNumView::FixedColumnHeader(int32_t index) {
  (void)index;
  return letter;
}

const char16_t* ABCNumView::FixedCellText(NumCellPainter* painter, int32_t index) {
  // Four pixels less than the cell, as SetText starts the text two pixels in and allows it the
  // same reduced width.
  return FormatCell(painter->values[index < 1 ? 0 : 1], cellText, painter->cellWidth - 4, NumViewTextStyle(this));
}

const char16_t* ABCNumView::DataCellText(NumCellPainter* painter, int32_t column) {
  (void)column;
  return FormatCell(painter->cellValue, cellText, painter->cellWidth - 4, NumViewTextStyle(this));
}

const char16_t* ABCNumView::FixedColumnEchoText(int32_t index) {
  (void)index;
  return description;
}

const char16_t* ABCNumView::SelectedCellEchoText(NumCellPainter* painter) {
  // A data cell is computed again and formatted to the view's width, so it can show more digits
  // than the narrow cell.
  if (selectedColumn >= 1) {
    BcdReal x = painter->selectedRowValue, value = NumEmptyValue();
    if (IsNumEmptyValue(x)) return u"";
    NumEvalContext context;
    const int32_t status = NumCellValue(&value, this, selectedColumn - 1, &x, &context);
    if (status != 0 || context.failed) return NUM_FAILED_CELL_TEXT;
    if (IsNumEmptyValue(value)) return u"";
    return FormatCell(value, cellText, width - 4, NumViewTextStyle(this));
  }
  BcdReal v = painter->selectedRowValue;
  if (selectedColumn + FixedColumnCount() - 1 >= 1 && !IsNumEmptyValue(v)) {
    const int32_t rowIndex = firstVisibleRow + selectedRow;
    if (paintState.sourceKind == NUM_SOURCE_VALUE_LIST) {
      // The second value of a row follows its first in the list: row 3 at two per row is item 7.
      const int64_t item = int64_t(rowIndex) * ValuesPerRow() + 1;
      v = rowIndex >= 0 && item < paintState.values.count ? paintState.values.items[item] : NumEmptyValue();
    } else {
      Value(rowIndex, 1, &v);
    }
  }
  if (IsNumEmptyValue(v)) return u"";
  return FormatCell(v, cellText, width - 4, NumViewTextStyle(this));
}

const char16_t* ABCNumView::TitleText() {
  const AppViewEntry* row = gCalcState ? gCalcState->viewAction : nullptr;
  if (!row || !row->captionTextId) return u"";
  Utf16TextWriter writer;
  writer.Init(titleText, int32_t(sizeof titleText / sizeof titleText[0]));
  return BuildViewTitle(this, row->captionTextId, &writer);
}

int32_t ABCNumView::SelectedText(char16_t* buffer, int32_t capacity) {
  if (capacity <= 0) return 0;
  buffer[0] = 0;
  if (flags & NUMVIEW_NO_BOTTOM_LINE) {
    // Without a bottom line the painter says nothing: the selected row's value stands for it.
    const BcdReal x = IsOwnTable() ? NumEmptyValue() : IndependentValueAt(firstVisibleRow + selectedRow);
    if (!IsNumEmptyValue(x) && IsValidIndependent(x)) FormatCell(x, cellText, width - 4, NumViewTextStyle(this));
    else cellText[0] = 0;
    const int32_t n = int32_t(std::min<size_t>(WideLengthSafe(cellText), size_t(capacity - 1)));
    std::copy(cellText, cellText + n, buffer);
    buffer[n] = 0;
    return n;
  }
  Utf16TextWriter writer;
  writer.Init(buffer, capacity);
  // The definitions flag is off during the run and only put back if it was set. The run draws
  // nothing, but PaintCells still sets the page size and adjusts the column state of a paired
  // view.
  const uint32_t saved = flags & NUMVIEW_DEFINITIONS;
  flags &= ~NUMVIEW_DEFINITIONS;
  PaintCells(this, &writer, NumRepaintRange{});
  flags |= saved;
  return int32_t(writer.cursor - writer.begin);
}

int32_t ABCNumView::GetTitle(char16_t* buffer, int32_t capacity) { return SelectedText(buffer, capacity); }

void ABCNumView::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  // Cleared before painting, so that a redraw asked for while cells are being computed stays
  // pending.
  flags &= ~WINDOW_REDRAW;
  SyncPaintState();
  Clear(DesktopThemeColour(COLOUR_CELL));
  PaintCells(this, nullptr, NumRepaintRange{});
}

// Rows are absolute indices. Columns use the selection's numbering, with fixed columns up to 0 and
// data from 1. Unlike Paint it does not clear the view first; each cell fills its own background.
void ABCNumView::PaintCellRange(int32_t firstRow, int32_t firstColumn, int32_t rows, int32_t columns) {
  NumRepaintRange range;
  range.firstRow = firstRow;
  range.endRow = firstRow + rows;
  range.firstColumn = int16_t(firstColumn);
  range.endColumn = int16_t(firstColumn + columns);
  PaintCells(this, nullptr, range);
}

// ---- The default painter ----

void NumViewCellPainter::Prepare(ABCNumView* v, uint32_t textStyle, Utf16TextWriter* textContext) {
  view = v;
  style = textStyle;
  writer = textContext;
}

void NumViewCellPainter::StartRow(int32_t r, int32_t t, int32_t b) {
  row = r;
  top = t;
  bottom = b;
  x = 0;
  rowSelected = r == view->selectedRow;
  echo = false;
}

int32_t NumViewCellPainter::StartCell(int32_t c) {
  column = c;
  // Reset for each cell, so a style set between StartCell and SetText applies to that cell alone.
  cellStyle = 0;
  independent = c <= 0;
  const bool paired = view->flags & NUMVIEW_PAIRED_COLUMNS;
  // Both cells of a pair are highlighted, but the return value reports just the selected column
  // itself, as the echo line needs one column.
  cellSelected = rowSelected && ((view->flags & NUMVIEW_ROW_SELECT) || c == view->selectedColumn ||
                                 (paired && c == view->selectedColumn + 1));
  if (!writer) {
    const uint16_t fill =
        DesktopThemeColour(cellSelected ? COLOUR_SELECTED : independent ? COLOUR_INDEPENDENT : COLOUR_CELL);
    // The fill stops one pixel short on the right and at the bottom, where the grid lines run.
    FillRect(view, x, top, cellWidth - 1, bottom - top - 1, fill);
    view->DrawHLine(x, x + cellWidth - 1, bottom - 1,
                    DesktopThemeColour(independent ? COLOUR_GRID_INDEPENDENT : COLOUR_GRID_DATA));
  }
  return rowSelected && c == view->selectedColumn ? 1 : 0;
}

void NumViewCellPainter::SetText(const char16_t* text) {
  // Only a cell text made up of the one failure character counts as failed, not the echo line.
  failed = text && text[0] == NUM_FAILED_CELL_TEXT[0] && text[1] == 0 && !echo;
  if (!text) return;
  int32_t area = echo ? view->width - 4 : cellWidth - 4;
  if (!echo && x + cellWidth >= view->width) area -= 3;
  // The width has to fit the style word's width field.
  area = std::clamp(area, 0, 255);
  uint32_t attributes = (style & ~TEXT_WIDTH_MASK) | TEXT_BACKGROUND | TEXT_NO_MARGIN | TEXT_FULL_BACKGROUND;
  attributes |= uint32_t(area) & TEXT_WIDTH_MASK;
  attributes |= uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
  if (!echo) attributes |= cellStyle;
  if (!echo && text[0] == NUM_FAILED_CELL_TEXT[0] && text[1] == 0) attributes |= TEXT_CENTRE;
  const uint16_t background =
      DesktopThemeColour(echo ? COLOUR_CELL : cellSelected ? COLOUR_SELECTED : independent ? COLOUR_INDEPENDENT : COLOUR_CELL);
  const uint32_t colours = uint32_t(DesktopThemeColour(COLOUR_TEXT)) | uint32_t(background) << 16;
  DrawText(view, text, x + 2, top, attributes, colours, writer);
}

void NumViewCellPainter::NextCell() { x += cellWidth; }

void NumViewCellPainter::StartEchoLine(int32_t y) {
  // Switches SetText to the full view width and the plain cell background; StartRow switches it
  // back.
  echo = true;
  x = 0;
  top = y;
  bottom = view->height;
  if (!writer) FillRect(view, 0, y, view->width, view->height - y, DesktopThemeColour(COLOUR_CELL));
}

// ---- State ----

void ABCNumView::SaveOrLoadState(RecordStream* stream, const uint32_t* optionList, int32_t optionCount) {
  // Saving and loading share this one sequence, so a change in its order makes states saved
  // earlier unreadable.
  RecordStream::TransferWord(stream, &selectedRow);
  RecordStream::TransferWord(stream, &selectedColumn);
  RecordStream::TransferWord(stream, &firstVisibleRow);
  TransferReal(stream, &viewStart);
  uint32_t mask = 0;
  for (int32_t i = 0; i < optionCount && stream->mode != STREAM_READ; ++i)
    if (flags & optionList[i]) mask |= 1u << i;
  RecordStream::TransferWord(stream, &mask);
  if (stream->mode == STREAM_READ && !RecordStreamFailed(*stream))
    for (int32_t i = 0; i < optionCount; ++i) SetFlags(optionList[i], (mask >> i) & 1);
  // Zero means no menu was open. The stream then carries either the menu's part or the open field
  // edit, never both.
  uint8_t menuKind = 0;
  if (stream->mode != STREAM_READ && GetNumViewLinks().menuState) menuKind = uint8_t(GetNumViewLinks().menuState(this, nullptr, 0));
  RecordStream::Transfer(stream, 1, &menuKind);
  if (menuKind != 0) {
    if (GetNumViewLinks().menuState) GetNumViewLinks().menuState(this, stream, menuKind);
  } else if (GetFormServices().exchangeFieldEdit) {
    GetFormServices().exchangeFieldEdit(stream, this);
  }
  if (stream->mode == STREAM_READ) {
    // Fewer rows may fit now than when the state was saved.
    selectedRow = std::clamp(selectedRow, 0, VisibleRows() - 1);
    flags |= WINDOW_REDRAW;
  }
}
