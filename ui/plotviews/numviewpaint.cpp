// Painting a numeric view: grid and header on a full repaint, then the rows of the range cell by
// cell through the view's painter inside the body band, then the echo line and the title bar.
#include <algorithm>

#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/plotviews/numview.h"
#include "ui/titlebar/titlestrip.h"

namespace {

// Walks the visible rows and columns of a numeric view and hands each cell in the range to the
// view's painter. The same walk serves two ends: with no text writer it draws, and with one it
// skips the cell texts and passes on just the echo line, which is how the selected text is
// obtained. For each row the independent values are found first, and the data cells are computed
// from them. The painter is driven in a fixed order: Prepare, StartRow, then StartCell, SetText
// and NextCell for each cell, and StartEchoLine last.
constexpr uint32_t HEADER_STYLE_BITS = 0xa0082000;  // background over the field, no margin, centred
constexpr int32_t NO_SELECTED_CELL = -0x8000;

// The first column doubles as the marker for a full repaint; the other limits are then ignored.
bool IsFullRepaint(const NumRepaintRange& range) { return range.firstColumn == NUM_RANGE_EVERYTHING; }

void DrawGrid(ABCNumView* view, const NumLayout& layout, const NumColumnWidths& widths, int32_t fixedCount,
              int32_t visible, bool paired, int32_t headerTop) {
  uint16_t c305 = DesktopThemeColour(305), c308 = DesktopThemeColour(308), c311 = DesktopThemeColour(311);
  DrawFullWidthLine(view, layout.bodyTop - 2, c308);
  DrawFullWidthLine(view, layout.bodyTop - 1, c305);
  // Starting at -1 puts each line on the last pixel of its column: a fixed width of 65 gives x =
  // 64.
  int32_t x = -1;
  for (int32_t k = 0; k < fixedCount; ++k) {
    x += widths.fixed;
    view->DrawVLine(x, headerTop, layout.bodyBottom, c305);
  }
  for (int32_t d = 0; d < visible; ++d) {
    x += widths.data;
    if (d < visible - 1) {
      // Paired columns share one header, so the header line is drawn just after the second of a
      // pair, while the body line is drawn after both.
      if (!paired || d % 2 == 1) view->DrawVLine(x, headerTop, layout.bodyTop - 2, c305);
      view->DrawVLine(x, layout.bodyTop, layout.bodyBottom, c311);
    } else {
      view->DrawVLine(x, headerTop, layout.bodyTop - 3, c308);
    }
  }
  if (!(view->flags & NUMVIEW_NO_ECHO_LINE)) DrawFullWidthLine(view, layout.bodyBottom + 1, c305);
}

void DrawHeader(ABCNumView* view, uint32_t textStyle, const NumColumnWidths& widths, int32_t fixedCount,
                uint32_t first, uint32_t end, uint32_t last, bool paired, int32_t headerTop) {
  // Header widths are one pixel less than the column, which leaves the grid line uncovered.
  uint32_t base = textStyle | HEADER_STYLE_BITS | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
  uint32_t colours = uint32_t(DesktopThemeColour(305)) | uint32_t(DesktopThemeColour(308)) << 16;
  int32_t x = 0;
  for (int32_t k = 0; k < fixedCount; ++k) {
    DrawText(view, view->FixedColumnHeader(k), x, headerTop, base | (uint32_t(widths.fixed - 1) & TEXT_WIDTH_MASK),
             colours);
    x += widths.fixed;
  }
  int32_t h = paired ? 2 * widths.data : widths.data;
  for (uint32_t c = first; c < end; c += paired ? 2 : 1) {
    // Columns between last and end have no data but still get a blank header, so the background is
    // filled across.
    const char16_t* text = c < last ? view->DataColumnHeader(int32_t(c)) : u"";
    DrawText(view, text, x, headerTop, base | (uint32_t(h - 1) & TEXT_WIDTH_MASK), colours);
    x += h;
  }
}

// The row's value of fixed column index (0 or 1) of a value list; an item past the list is empty.
BcdReal RowValueOfList(const NumValueList& list, int32_t row, int32_t perRow, int32_t index) {
  // An incomplete pair at the end does not count as a row: five items at two per row make two
  // rows, and row 2 is empty although item 4 exists.
  int32_t rows = perRow < 2 ? list.count : list.count / 2;
  int64_t item = int64_t(row) * perRow + index;
  if (row < 0 || row >= rows || item >= list.count) return NumEmptyValue();
  return list.items[item];
}

}  // namespace

// Rows are absolute indices, not screen positions, and endRow itself is outside.
int32_t NumRangeRowOutside(const NumRepaintRange& range, int32_t row) {
  if (IsFullRepaint(range)) return 0;
  return row < range.firstRow || row >= range.endRow ? 1 : 0;
}

int32_t NumRangeColumnOutside(const NumRepaintRange& range, int32_t column) {
  if (IsFullRepaint(range)) return 0;
  return column < range.firstColumn || column >= range.endColumn ? 1 : 0;
}

// An undefined independent value is passed through as the result with status 0, without calling
// the cell function. A cellFunction set on the view takes precedence over its CellValue method.
int32_t NumCellValue(BcdReal* out, ABCNumView* view, int32_t column, const BcdReal* first, NumEvalContext* context) {
  if (first->kind == BCD_KIND_UNDEFINED) {
    *out = *first;
    return 0;
  }
  if (view->cellFunction) return view->cellFunction(out, column, first, context);
  return view->CellValue(out, column, first, context);
}

void PaintCells(ABCNumView* view, Utf16TextWriter* textContext, const NumRepaintRange& range) {
  const bool drawing = textContext == nullptr;
  const bool full = IsFullRepaint(range);
  const uint32_t textStyle = NumViewTextStyle(view);
  const NumLayout layout = NumViewLayout(view);
  view->SetPageSize(std::max(1, (layout.bodyBottom - layout.bodyTop) / layout.rowHeight));

  NumPaintState& state = view->paintState;
  const bool paired = view->flags & NUMVIEW_PAIRED;
  if (paired) {
    // A pair must start at an even index, so 3 becomes 2, and at least one whole pair is shown.
    state.firstDataColumn &= ~1u;
    state.visibleDataColumns = std::max(state.visibleDataColumns, 2);
  }
  const NumColumnWidths widths = view->ColumnWidths();
  const int32_t headerTop = view->HasTitle() ? NUM_TITLE_HEIGHT : 0;
  const int32_t n = view->FixedColumnCount();
  const uint32_t first = state.firstDataColumn;
  const uint32_t end = first + uint32_t(std::max(state.visibleDataColumns, 0));
  // With first 2, three visible columns and four data columns, end is 5 and last is 4: column
  // index 4 is painted blank.
  const uint32_t last = std::min(end, uint32_t(std::max(view->DataColumnCount(), 0)));

  if (drawing && full) {
    DrawGrid(view, layout, widths, n, state.visibleDataColumns, paired, headerTop);
    DrawHeader(view, textStyle, widths, n, first, end, last, paired, headerTop);
  }
  // While drawing, the viewport starts at the body, so row positions are taken relative to
  // bodyTop. Without drawing there is no viewport and nothing is subtracted.
  const int32_t bandTop = drawing ? layout.bodyTop : 0;
  if (drawing) view->PushViewport(view->width, layout.bodyBottom - layout.bodyTop + 1, view->x, layout.bodyTop);

  NumCellPainter* painter = view->CellPainter();
  painter->Prepare(view, textStyle, textContext);
  // Stays empty if the range leaves out the selected row; the echo line below relies on this.
  painter->selectedRowValue = NumEmptyValue();
  NumEvalContext context;
  const BcdReal empty = NumEmptyValue();
  const int32_t perRow = view->ValuesPerRow();
  int32_t selectedSeen = NO_SELECTED_CELL;

  for (int32_t i = 0, y = layout.bodyTop; y < layout.bodyBottom; ++i, y += layout.rowHeight) {
    const int32_t r = view->firstVisibleRow + i;
    if (NumRangeRowOutside(range, r)) continue;
    BcdReal firstValue = empty, secondValue = empty;
    if (state.sourceKind == NUM_SOURCE_VALUE_LIST) {
      firstValue = RowValueOfList(state.values, r, perRow, 0);
      if (n > 1) secondValue = RowValueOfList(state.values, r, perRow, 1);
    } else {
      // RowTest takes the row's position on the screen, Value its absolute index.
      if (view->RowTest(i)) view->Value(r, 0, &firstValue);
      if (n > 1 && !IsNumEmptyValue(firstValue)) view->Value(r, 1, &secondValue);
    }
    painter->values[0] = firstValue;
    painter->values[1] = secondValue;
    if (i == view->selectedRow) painter->selectedRowValue = firstValue;
    painter->StartRow(i, y - bandTop, y - bandTop + layout.rowHeight);

    painter->cellWidth = widths.fixed;
    for (int32_t k = 0; k < n; ++k) {
      // Fixed columns are numbered up to 0, data columns from 1: two fixed columns are -1 and 0.
      const int32_t c = k - n + 1;
      if (NumRangeColumnOutside(range, c)) {
        // A skipped cell must still move x, or the following cells would land too far left.
        painter->x += widths.fixed;
        continue;
      }
      if (painter->StartCell(c)) selectedSeen = c;
      if (drawing) {
        const BcdReal& own = painter->values[k < 1 ? 0 : 1];
        const char16_t* text = nullptr;
        if (!IsNumEmptyValue(own)) text = view->fixedCellText ? view->fixedCellText(painter, k) : view->FixedCellText(painter, k);
        painter->SetText(text);
      }
      painter->NextCell();
    }

    painter->cellWidth = widths.data;
    for (uint32_t j = first; j < end; ++j) {
      const int32_t column = int32_t(j) + 1;
      if (NumRangeColumnOutside(range, column)) {
        painter->x += widths.data;
        continue;
      }
      // The emptied values last for the rest of this row; the next row sets them anew.
      if (j >= last) painter->values[0] = painter->values[1] = empty;  // past the data: blank
      bool failed = false;
      painter->cellValue = empty;
      if (!IsNumEmptyValue(painter->values[0])) {
        // Reset for each cell so that one failure does not mark the cells after it.
        context.failed = 0;
        int32_t status = NumCellValue(&painter->cellValue, view, int32_t(j), &painter->values[0], &context);
        failed = status != 0 || context.failed;
      }
      if (painter->StartCell(column)) selectedSeen = column;
      if (drawing) {
        const char16_t* text = nullptr;
        if (failed)
          text = NUM_FAILED_CELL_TEXT;
        else if (!IsNumEmptyValue(painter->cellValue))
          text = view->dataCellText ? view->dataCellText(painter, int32_t(j)) : view->DataCellText(painter, int32_t(j));
        painter->SetText(text);
      }
      painter->NextCell();
    }
  }

  // The echo line lies below the body and is placed in view coordinates, so the viewport has to go
  // first.
  if (drawing) view->PopViewport();

  if (!(view->flags & NUMVIEW_NO_ECHO_LINE)) {
    const int32_t echoTop = layout.bodyBottom + 2;
    if (view->flags & NUMVIEW_COLUMN_ECHO) {
      if (selectedSeen != NO_SELECTED_CELL) {
        painter->StartEchoLine(echoTop);
        painter->SetText(selectedSeen >= 1 ? view->DataColumnEchoText(selectedSeen - 1)
                                           : view->FixedColumnEchoText(selectedSeen + n - 1));
      } else if (full) {
        painter->StartEchoLine(echoTop);
        painter->SetText(u"");
      }
    } else if (IsNumEmptyValue(painter->selectedRowValue)) {
      const int32_t row = view->firstVisibleRow + view->selectedRow;
      // A partial repaint blanks the echo line just when the selected cell is inside the range;
      // otherwise the line keeps what it shows.
      if (!NumRangeRowOutside(range, row) && !NumRangeColumnOutside(range, view->selectedColumn)) {
        painter->StartEchoLine(echoTop);
        painter->SetText(u"");
      }
    } else {
      painter->StartEchoLine(echoTop);
      painter->SetText(view->SelectedCellEchoText(painter));
    }
  }

  // The title bar belongs to a full repaint and produces nothing in a text run.
  if (drawing && full && view->HasTitle())
    DrawViewTitleBar(view, 0, 0, view->width, view->TitleText(), nullptr, 1);
}
