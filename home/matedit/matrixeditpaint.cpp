// Painting the grid: the header with the record's name and the column numbers, the row numbers,
// the visible cells, the cursor's frame, the cell's full text while the entry line is hidden, and
// the title strip on top.
#include <algorithm>
#include <string>

#include "home/matedit/matrixedit.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"
#include "ui/titlebar/titlestrip.h"

namespace matedit {
namespace {

constexpr uint32_t COLOUR_TEXT = 305, COLOUR_HEADER = 306, COLOUR_BACKGROUND = 307, COLOUR_ACCENT = 309;
constexpr uint32_t TITLE_TEXT = 601;
constexpr int32_t CELL_TEXT_INSET = 2;  // cells start 2 pixels right of their grid line
constexpr int32_t ROW_NUMBER_X = 2;

}  // namespace

// Draws the grid in a viewport that starts below the title strip, and the strip last, outside it.
// It also counts visibleRows and paintedRows, which the cursor and paging keys use until the next
// paint.
void CMatrixEdit::Paint() {
  const uint16_t ink = DesktopThemeColour(COLOUR_TEXT), header = DesktopThemeColour(COLOUR_HEADER),
                 background = DesktopThemeColour(COLOUR_BACKGROUND), accent = DesktopThemeColour(COLOUR_ACCENT);
  const bool lineHidden = !Editing();
  PushViewport(width, height - MATRIX_EDIT_TITLE_HEIGHT, x, y + MATRIX_EDIT_TITLE_HEIGHT);
  // A line height of at least 1 makes sure the row loop below moves on and ends.
  const int32_t hh = HeaderHeight(), lh = std::max(1, LineHeight()), w = ColumnWidth(), size = FontSize();
  FillRect(this, 0, 0, width, height, background);
  FillRect(this, 0, 0, width, hh, header);
  DrawHLine(0, width - 1, hh - 1, ink);

  // Text colours are packed with the ink in the low 16 bits and the ground in the high 16.
  const uint32_t onHeader = uint32_t(ink) | uint32_t(header) << 16;
  const uint32_t onBackground = uint32_t(ink) | uint32_t(background) << 16;
  DrawText(this, RecordName(), 0, 0, GridTextAttributes(MATRIX_EDIT_HEADER_FONT, MATRIX_EDIT_NAME_WIDTH, TEXT_CENTRE | TEXT_CLIP),
           onHeader);
  // Numbers count from 1 and stop at the last real column: with 5 columns, firstColumn 3 and
  // columnIndex 3, only 4 and 5 are written.
  for (int32_t j = 0; j <= columnIndex && firstColumn + j < columns; ++j)
    DrawText(this, NumberText(firstColumn + j + 1).c_str(), MATRIX_EDIT_ROW_NUMBER_WIDTH + 1 + j * w, 0,
             GridTextAttributes(MATRIX_EDIT_HEADER_FONT, w - 3, TEXT_CENTRE | TEXT_CLIP), onHeader);
  FillRect(this, 0, hh, MATRIX_EDIT_ROW_NUMBER_WIDTH, height - hh, header);
  // Grid lines are drawn for blank places too, so the cursor has a frame to stand in there.
  for (int32_t j = 0; j <= columnIndex; ++j) DrawVLine(MATRIX_EDIT_ROW_NUMBER_WIDTH + j * w, 0, height - 1, ink);

  // Without the entry line, one line at the bottom is kept for the cell's full text.
  const int32_t bottom = height - (lineHidden ? lh : 0);
  int32_t laidOut = 0, painted = 0;
  char16_t text[MATRIX_EDIT_CELL_UNITS];
  for (int32_t top = hh; top + lh <= bottom; top += lh, ++laidOut) {
    const int32_t r = firstRow + laidOut;
    // Lines past the last row count as laid out but not as painted. With room for 6 lines, 20 rows
    // and firstRow 16, laidOut is 6 and painted 4, so the cursor can reach the blank row while
    // paging goes by real rows.
    if (r >= rows) continue;
    ++painted;
    DrawText(this, NumberText(r + 1).c_str(), ROW_NUMBER_X, top,
             GridTextAttributes(size, MATRIX_EDIT_ROW_NUMBER_CUT - ROW_NUMBER_X, TEXT_CLIP), onHeader);
    for (int32_t j = 0; j <= columnIndex && firstColumn + j < columns; ++j) {
      CellText(r, firstColumn + j, text, MATRIX_EDIT_CELL_UNITS);
      const std::u16string shown = FitTextEnd(text, w - 3, size);
      DrawText(this, shown.c_str(), MATRIX_EDIT_ROW_NUMBER_WIDTH + CELL_TEXT_INSET + j * w, top,
               GridTextAttributes(size, w - 3, TEXT_CLIP), onBackground);
    }
  }
  // At least 1, even in a window too low for a line: ClampCursor uses visibleRows - 1 as a limit,
  // and paging steps by paintedRows.
  visibleRows = std::max(1, laidOut);
  paintedRows = std::max(1, painted);

  // The cursor's double frame, on the grid line at its left.
  if (cursorRow < laidOut) {
    const int32_t fx = MATRIX_EDIT_ROW_NUMBER_WIDTH + cursorColumn * w, fy = hh + cursorRow * lh;
    // w + 1 covers the grid lines on both sides; the second rectangle, one pixel further in, makes
    // the frame double.
    DrawRect(fx, fy, w + 1, lh, accent, 0x8000);
    DrawRect(fx + 1, fy + 1, w - 1, lh - 2, accent, 0x8000);
  }
  if (lineHidden) {
    FillRect(this, 0, bottom, width, height - bottom, background);
    DrawHLine(0, width - 1, bottom, ink);
    // On a blank place the strip stays empty.
    if (CellExists()) {
      char16_t full[MATRIX_EDIT_COPY_UNITS];
      CellText(AbsoluteRow(), AbsoluteColumn(), full, MATRIX_EDIT_COPY_UNITS);
      DrawText(this, full, CELL_TEXT_INSET, bottom + 1, GridTextAttributes(size, width - 2 * CELL_TEXT_INSET, TEXT_ELLIPSIS),
               onBackground);
    }
  }
  PopViewport();
  DrawTitleBarById(this, TITLE_TEXT, nullptr, 1);
}

}  // namespace matedit
