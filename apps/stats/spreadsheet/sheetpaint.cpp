// Painting the grid: the corner, the row and column headers, the cells in their resolved formats,
// the background past the sheet's edge, the bottom line with the current cell's entry, and the
// title strip on top.
#include <algorithm>
#include <string>

#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellrefs.h"
#include "apps/stats/spreadsheet/sheetentry.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/titlebar/titlestrip.h"

namespace spreadsheet {
namespace {

// Draws the spreadsheet window and turns cell values into the text or formula layout that is
// shown. Paint first works out the visible columns and rows as spans, then draws cells, row
// headers, column headers, corner and bottom line in that order, so that later parts cover what
// scrolled cells leave under them. Formats come from ResolvedCellFormat; a value is tried as a
// two-dimensional formula first and printed as a text line if that yields nothing. Texts and
// formulas are handed out to the caller, who must free them.
constexpr uint32_t COLOUR_TEXT = 305, COLOUR_HEADER = 306, COLOUR_BACKGROUND = 307, COLOUR_CURSOR = 309,
                   COLOUR_SELECTION = 310, COLOUR_GRID = 312;
constexpr uint16_t NAMED_BORDER = 0x001F, CAS_RED = 0x7C00;
constexpr uint32_t TEXT_APP_NAME = 1436;
constexpr int32_t MARKER = 15, INSET = 2;

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

// Builds the digits from the last to the first, each put in front: 120 grows as 0, 20, 120. The
// loop runs once even for 0, which gives one digit. The number must not be negative.
std::u16string NumberText(int32_t n) {
  std::u16string s;
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return s;
}

std::u16string RecordName(const CellRecord* record) {
  std::u16string s;
  if (record)
    for (uint32_t i = 0, n = record->NameLength(); i < n; ++i) s += record->NameUnit(i);
  return s;
}

std::u16string RowLabel(CSpreadsheetCells* cells, int32_t row) {
  // A row's name is kept in its header record, at column 0; column names sit at row 0 in the same
  // way.
  const std::u16string name = RecordName(GetRecord(cells, row, 0, false));
  return name.empty() ? NumberText(row) : name;
}

std::u16string ColumnLabel(CSpreadsheetCells* cells, int32_t column) {
  std::u16string name = RecordName(GetRecord(cells, 0, column, false));
  if (!name.empty()) return name;
  char16_t letters[2];
  const uint32_t n = ColumnLetters(column, letters);
  return std::u16string(letters, n);
}

// The font size index of a resolved record (its value 0 … 6 is 10 … 22 points).
int32_t FontOf(const CellRecord& format) {
  // Stored sizes start at 0 and font indexes at 1, so 0 becomes 1 and 6 becomes 7. A negative
  // value means unset and takes the default size.
  const int8_t f = format.I8(RECORD_FONT_SIZE);
  return f >= 0 ? f + 1 : GetDefaultFontSize();
}

int32_t TextWidthOf(const char16_t* text, int32_t size) {
  int32_t w = 0;
  MeasureText(nullptr, text, &w, nullptr, size, INT32_MAX, INT32_MAX, 0, 0, 0);
  return w;
}

bool InSelection(const CSpreadsheetCells* cells, const CellSelection& s, int32_t row, int32_t column) {
  if (!cells->I32(CELLS_SELECTION_ACTIVE)) return false;
  // A first row of 0 marks a selection of whole columns, so the row does not matter. The same
  // holds for columns below, and with both at 0 the whole sheet is selected.
  const bool rows = s.firstRow == 0 ? true : row >= s.firstRow && row <= s.lastRow;
  const bool columns = s.firstColumn == 0 ? true : column >= s.firstColumn && column <= s.lastColumn;
  return rows && columns;
}

}  // namespace

CellRecord ResolvedCellFormat(CSpreadsheetCells* cells, int32_t row, int32_t column) {
  CellFormatDefaults d{};
  // Negative means unset: WordsOf answers it with words that leave the format to the calculator.
  d.numberFormat = -1;
  d.digits = -1;
  // One less than the font index, because FontOf adds the 1 back: index 3 is stored as 2 and read
  // as 3.
  d.defaultFontSize = static_cast<int8_t>(GetDefaultFontSize() - 1);
  d.textbook = true;
  d.background = DesktopThemeColour(COLOUR_BACKGROUND);
  d.text = DesktopThemeColour(COLOUR_TEXT);
  return CellFormat(cells, row, column, d);
}

namespace {

// The printer's words for a format's number format and digits (12 for Standard); unset follows
// the calculator.
struct PrintWords {
  int32_t word1 = -1, word2 = -1, flags = -1;
};
PrintWords WordsOf(const CellRecord& format) {
  const int8_t numberFormat = format.I8(RECORD_NUMBER_FORMAT), digits = format.I8(RECORD_DIGITS);
  if (numberFormat < 0) return {};
  // Format 0 is shown with 12 digits. Others use their own digit count if it is above zero, and
  // the calculator's if not.
  const int32_t shown = numberFormat == 0 ? 12 : digits > 0 ? digits : CurrentPrintSettings().digits;
  // The digits go in the upper half of the second word: format 2 with 4 digits gives 0x41010 and
  // flags 0x102.
  return {-1, (shown << 16) + 0x1010, 0x100 + numberFormat};
}

// The packed byte holds four two-bit fields, from the lowest up: two-dimensional display, string
// display, vertical and horizontal alignment.
bool TwoDimensional(const CellRecord& format) { return (format.bytes[RECORD_PACKED] & 3) == 1; }

}  // namespace

// The caller owns the text and releases it with MemFree. A null result means there was no value or
// no memory, or that printing gave nothing.
char16_t* CellValueText(const CalcValue* value, const CellRecord& format) {
  if (!value) return nullptr;
  const bool bare = ((format.bytes[RECORD_PACKED] >> 2) & 3) == 2;  // string display 1
  if (ValueTypeOf(value) == VALUE_STRING && bare) {
    const auto* s = reinterpret_cast<const StringValue*>(value);
    // Two bytes per unit and one extra unit for the closing zero: 5 units need 12 bytes.
    auto* text = static_cast<char16_t*>(MemAlloc(2 * (s->length + 1u)));
    if (!text) return nullptr;
    std::copy(s->text, s->text + s->length, text);
    text[s->length] = 0;
    return text;
  }
  const PrintWords w = WordsOf(format);
  return ObjectToText(value, w.word1, w.word2, w.flags);
}

// Null is a normal answer, not only a failure: it tells the caller to use CellValueText. A formula
// that is returned belongs to the caller and must go to DeleteFormula.
CFormula* CellFormula(const CalcValue* value, const CellRecord& format, Cwindow* window) {
  if (!value || !window || !TwoDimensional(format)) return nullptr;
  const uint8_t type = ValueTypeOf(value);
  if (type != VALUE_LIST && type != VALUE_MATRIX && type != VALUE_CALL) return nullptr;
  const PrintWords w = WordsOf(format);
  // The cell's own field decides, not the calculator's display setting.
  LayoutContext context = DisplayContext();
  context.textFormMode = 0;
  context.fontSize = FontOf(format);
  CFormula* formula = CFormula::NewColouredFormula(context, value, w.word1, w.word2, w.flags, nullptr);
  if (!formula) return nullptr;
  // Laid out here so that callers can ask for RootWidth and RootHeight at once.
  formula->Relayout(window);
  return formula;
}

void MeasureCellValue(Cwindow* window, const CalcValue* value, const CellRecord& format, int32_t* width,
                      int32_t* height) {
  *width = *height = 0;
  if (!value) return;
  // Takes the same choice as Paint, formula before text, so the measured size fits what will be
  // drawn.
  if (CFormula* formula = CellFormula(value, format, window)) {
    *width = formula->RootWidth() + 2 * INSET;
    *height = formula->RootHeight();
    CFormula::DeleteFormula(formula);
    return;
  }
  char16_t* text = CellValueText(value, format);
  *width = TextWidthOf(text ? text : u"", FontOf(format)) + 2 * INSET;
  *height = GetLineHeight(FontOf(format));
  MemFree(text);
}

int32_t CSpreadsheet::RowHeaderWidth() const {
  CSpreadsheetCells* cells = Cells();
  if (!cells) return 20;
  const SpreadsheetView v = View();
  // The width of one digit is the least the header gets, even if no row is measured.
  int32_t widest = TextWidthOf(u"0", GetDefaultFontSize());
  // Height left for rows below the title and the column header. The bottom line is not taken off,
  // so a row hidden behind it can still widen the header.
  int32_t room = height - SHEET_TITLE_HEIGHT - HeaderHeight() - v.rowOffset;
  for (int32_t r = v.firstRow; r <= MAX_ROWS && room > 0; ++r) {
    const int32_t h = RowHeightOf(r);
    if (h == 0) continue;
    // The extra pixel is the grid line under the row: a height of 20 uses up 21.
    room -= h + 1;
    widest = std::max(widest, TextWidthOf(RowLabel(cells, r).c_str(), FontOf(ResolvedCellFormat(cells, r, 0))));
  }
  // An inset on both sides of the label, and one pixel for the line drawn at the header's right
  // edge.
  return widest + 2 * INSET + 1;
}

void CSpreadsheet::Paint() {
  CSpreadsheetCells* cells = Cells();
  const uint16_t ink = DesktopThemeColour(COLOUR_TEXT), header = DesktopThemeColour(COLOUR_HEADER),
                 background = DesktopThemeColour(COLOUR_BACKGROUND), cursorColour = DesktopThemeColour(COLOUR_CURSOR),
                 selectionColour = DesktopThemeColour(COLOUR_SELECTION), grid = DesktopThemeColour(COLOUR_GRID);
  const int32_t h = height - SHEET_TITLE_HEIGHT;
  // Coordinates from here on start below the title strip. Each way out must pop the viewport
  // again, and does so before the title bar is drawn.
  PushViewport(width, h, x, y + SHEET_TITLE_HEIGHT);
  FillRect(this, 0, 0, width, h, background);
  if (!cells) {
    PopViewport();
    DrawTitleBarById(this, TEXT_APP_NAME, nullptr, 1);
    return;
  }
  const SpreadsheetView v = View();
  const CellSelection sel = GetSelection(cells);
  const int32_t hh = HeaderHeight(), rw = RowHeaderWidth();
  const int32_t lineH = GetLineHeight(GetDefaultFontSize()) + 2;
  // While an entry is being edited the bottom line is left out and the rows run down to the
  // window's edge.
  const bool showBottom = !Editing();
  const int32_t bottom = showBottom ? h - lineH : h;
  const int32_t cursorRow = v.cursorRow, cursorColumn = v.cursorColumn;
  const bool allSelected = cells->I32(CELLS_SELECTION_ACTIVE) && sel.firstRow == 0 && sel.firstColumn == 0;

  // Columns and rows laid out once.
  struct Span {
    int32_t index, at, size;
  };
  // The layout loop stops at 64 columns, so the array cannot overflow; the rows below are limited
  // to 128 in the same way.
  Span columns[64];
  int32_t columnCount = 0;
  for (int32_t c = v.firstColumn, left = rw + v.columnOffset; left < width && columnCount < 64; ++c) {
    // One last span with an index past the sheet takes the remaining width. The drawing loops know
    // it by that index and paint plain background.
    if (c > MAX_COLUMNS) {
      columns[columnCount++] = {c, left, width - left};
      break;
    }
    const int32_t w = ColumnWidthOf(c);
    // Hidden columns get no span, so neither a cell, a header nor a grid line is drawn for them.
    if (w == 0) continue;
    columns[columnCount++] = {c, left, w};
    // One pixel stays free for the grid line: a column at 30 with width 50 has its line at 80, and
    // the next starts at 81.
    left += w + 1;
  }
  Span rows[128];
  int32_t rowCount = 0;
  for (int32_t r = v.firstRow, top = hh + v.rowOffset; top < bottom && rowCount < 128; ++r) {
    if (r > MAX_ROWS) {
      rows[rowCount++] = {r, top, bottom - top};
      break;
    }
    const int32_t rh = RowHeightOf(r);
    if (rh == 0) continue;
    rows[rowCount++] = {r, top, rh};
    top += rh + 1;
  }

  auto cellText = [&](const char16_t* text, int32_t left, int32_t top, int32_t w, int32_t rh, const CellRecord& f,
                      uint16_t fg, uint16_t bg) {
    const int32_t size = FontOf(f);
    // Alignments are stored one higher than their value, with 0 for unset. A packed byte of 0x80
    // gives horizontal 1, centred, and vertical -1, which falls through to the top.
    const int32_t horizontal = ((f.bytes[RECORD_PACKED] >> 6) & 3) - 1, vertical = ((f.bytes[RECORD_PACKED] >> 4) & 3) - 1;
    uint32_t align = horizontal == 1 ? TEXT_CENTRE : horizontal == 2 ? TEXT_RIGHT : 0;
    const int32_t th = GetLineHeight(size);
    // With a cell height of 20 and a line of 14, bottom alignment moves the text down by 6 and
    // centring by 3.
    const int32_t ty = vertical == 2 ? top + rh - th : vertical == 1 ? top + (rh - th) / 2 : top;
    // Narrow cells would give a width of zero or less, so at least one pixel is kept.
    const int32_t field = std::max(1, w - 2 * INSET);
    DrawText(this, text, left + INSET, ty,
             matedit::GridTextAttributes(size, std::min(field, 510), TEXT_CLIP | TEXT_ELLIPSIS | align),
             uint32_t(fg) | uint32_t(bg) << 16);
  };

  // A laid-out value aligned in its cell as a text line is, clipped to the cell.
  auto cellFormula = [&](CFormula* formula, int32_t left, int32_t top, int32_t w, int32_t rh, const CellRecord& f,
                         uint16_t fg, uint16_t bg) {
    const int32_t horizontal = ((f.bytes[RECORD_PACKED] >> 6) & 3) - 1, vertical = ((f.bytes[RECORD_PACKED] >> 4) & 3) - 1;
    const int32_t fw = formula->RootWidth(), fh = formula->RootHeight(), field = std::max(1, w - 2 * INSET);
    // The offset goes negative when the formula is wider than its field: 60 in a field of 40
    // starts 20 to the left if right-aligned. The cell's rectangle passed to DrawEx cuts off the
    // excess.
    const int32_t fx = left + INSET + (horizontal == 2 ? field - fw : horizontal == 1 ? (field - fw) / 2 : 0);
    const int32_t fy = top + (vertical == 2 ? rh - fh : vertical == 1 ? (rh - fh) / 2 : 0);
    formula->DrawEx(this, fx, fy, left, top, left + w, top + rh, fg, bg);
  };

  // 4. Cells.
  bool interrupted = false;
  for (int32_t i = 0; i < rowCount; ++i) {
    const Span& row = rows[i];
    for (int32_t j = 0; j < columnCount; ++j) {
      const Span& col = columns[j];
      // No grid lines are drawn past the sheet, so the fill takes in the extra pixel that a line
      // would occupy.
      if (row.index > MAX_ROWS || col.index > MAX_COLUMNS) {
        FillRect(this, col.at, row.at, col.size + 1, row.size + 1, background);  // 6. past the sheet
        continue;
      }
      const CellRecord f = ResolvedCellFormat(cells, row.index, col.index);
      uint16_t fill = f.U16(RECORD_FILL_COLOUR);
      if (fill == NO_COLOUR) fill = background;
      // The cursor colour wins over the selection colour, and both win over the cell's own fill.
      if (row.index == cursorRow && col.index == cursorColumn)
        fill = cursorColour;
      else if (InSelection(cells, sel, row.index, col.index))
        fill = selectionColour;
      FillRect(this, col.at, row.at, col.size, row.size, fill);
      // Asks for the cell's own record, since the border marks a name given to this very cell and
      // the resolved format is a merged copy.
      const CellRecord* own = FindRecord(cells, TableKind::Cells, row.index, col.index, false);
      if (own && own->NameLength() > 0) DrawRect(col.at, row.at, col.size, row.size, NAMED_BORDER, 0x8000);
      uint16_t fg = f.U16(RECORD_TEXT_COLOUR);
      if (fg == NO_COLOUR) fg = ink;
      // Once an evaluation has been interrupted, the remaining cells show an ellipsis and are not
      // evaluated, so the user does not have to break off each one.
      if (interrupted) {
        cellText(u"\u2026", col.at, row.at, col.size, row.size, f, fg, fill);
        continue;
      }
      CalcValue* value = EvaluateCell(CurrentApp(), row.index, col.index);
      if (!value) continue;
      if (ValueIsError(value) && ErrorCodeOf(value) == ERROR_INTERRUPTED) interrupted = true;
      if (!IsEmptyCellValue(value)) {
        if (CFormula* formula = CellFormula(value, f, this)) {
          cellFormula(formula, col.at, row.at, col.size, row.size, f, fg, fill);
          CFormula::DeleteFormula(formula);
        } else {
          // This text belongs to the loop and is freed right after drawing, before the value
          // itself is given up.
          char16_t* text = CellValueText(value, f);
          if (text) cellText(text, col.at, row.at, col.size, row.size, f, fg, fill);
          MemFree(text);
        }
      }
      // Released only now, because the formula and the text above are both made from it.
      ValueDestroyIfUnused(value);
    }
    if (row.index <= MAX_ROWS) DrawHLine(rw, width - 1, row.at + row.size, grid);
  }
  for (int32_t j = 0; j < columnCount; ++j)
    if (columns[j].index <= MAX_COLUMNS) DrawVLine(columns[j].at + columns[j].size, hh, bottom - 1, grid);

  // 2. Row headers.
  FillRect(this, 0, hh, rw, bottom - hh, header);
  // Row headers come after the cells so that they cover a first column scrolled partly off to the
  // left.
  for (int32_t i = 0; i < rowCount; ++i) {
    const Span& row = rows[i];
    if (row.index > MAX_ROWS) {
      FillRect(this, 0, row.at, rw, row.size, background);
      continue;
    }
    const CellRecord f = ResolvedCellFormat(cells, row.index, 0);
    const CellRecord* own = GetRecord(cells, row.index, 0, false);
    // Only a fill set on the header record itself replaces the header colour; the resolved fill
    // could come from the defaults, which hold the sheet's background.
    uint16_t fill = own && own->U16(RECORD_FILL_COLOUR) != NO_COLOUR ? own->U16(RECORD_FILL_COLOUR) : header;
    // Column 0 means that the cursor stands on a row header and not in a cell.
    if (cursorColumn == 0 && cursorRow == row.index)
      fill = cursorColour;
    else if (cells->I32(CELLS_SELECTION_ACTIVE) && row.index >= sel.firstRow && row.index <= sel.lastRow &&
             sel.firstRow != 0)
      fill = selectionColour;
    FillRect(this, 0, row.at, rw, row.size, fill);
    cellText(RowLabel(cells, row.index).c_str(), 0, row.at, rw, row.size, f, ink, fill);
    DrawHLine(0, rw - 1, row.at + row.size, grid);
  }
  // 3. Column headers.
  FillRect(this, rw, 0, width - rw, hh, header);
  for (int32_t j = 0; j < columnCount; ++j) {
    const Span& col = columns[j];
    if (col.index > MAX_COLUMNS) {
      FillRect(this, col.at, 0, col.size, hh, background);
      continue;
    }
    const CellRecord* own = GetRecord(cells, 0, col.index, false);
    // As with the rows, only the header's own fill counts, and cursor and selection override it.
    uint16_t fill = own && own->U16(RECORD_FILL_COLOUR) != NO_COLOUR ? own->U16(RECORD_FILL_COLOUR) : header;
    if (cursorRow == 0 && cursorColumn == col.index)
      fill = cursorColour;
    else if (cells->I32(CELLS_SELECTION_ACTIVE) && col.index >= sel.firstColumn && col.index <= sel.lastColumn &&
             sel.firstColumn != 0)
      fill = selectionColour;
    FillRect(this, col.at, 0, col.size, hh - 1, fill);
    CellRecord centred = ResolvedCellFormat(cells, 0, col.index);
    // Keeps the low six bits and stores 2 as horizontal alignment, which cellText reads as 1,
    // centred, whatever the column's format says.
    centred.bytes[RECORD_PACKED] = static_cast<uint8_t>((centred.bytes[RECORD_PACKED] & 0x3F) | 2 << 6);
    cellText(ColumnLabel(cells, col.index).c_str(), col.at, 0, col.size, hh - 1, centred, ink, fill);
    DrawVLine(col.at + col.size, 0, hh - 1, grid);
  }
  DrawHLine(0, width - 1, hh - 1, grid);
  DrawVLine(rw - 1, 0, bottom - 1, grid);
  // 1. The corner with its marker.
  const uint16_t corner = cursorRow == 0 && cursorColumn == 0 ? cursorColour : allSelected ? selectionColour : header;
  FillRect(this, 0, 0, rw - 1, hh - 1, corner);
  // Centres the marker: a header 36 wide leaves (35 - 15) / 2 = 10 pixels on its left. In a small
  // corner the offset stops at 0.
  const int32_t mx = std::max(0, (rw - 1 - MARKER) / 2), my = std::max(0, (hh - 1 - MARKER) / 2);
  // Line k is k + 1 pixels long and ends at the same right edge, so the 15 lines form a triangle
  // with its right angle at the bottom right.
  for (int32_t k = 0; k < MARKER; ++k) DrawHLine(mx + MARKER - 1 - k, mx + MARKER - 1, my + k, grid);

  // 7. The bottom line: the cell's name, the red CAS prefix and the entry's text.
  if (showBottom) {
    FillRect(this, 0, bottom, width, h - bottom, background);
    DrawHLine(0, width - 1, bottom, grid);
    const CellRecord* record = GetRecord(cells, cursorRow, cursorColumn, false);
    std::u16string name = RecordName(record);
    int32_t at = INSET;
    const int32_t size = GetDefaultFontSize();
    const uint32_t onBackground = uint32_t(ink) | uint32_t(background) << 16;
    if (!name.empty()) {
      name += u": ";
      DrawText(this, name.c_str(), at, bottom + 1, matedit::GridTextAttributes(size, width - at, TEXT_CLIP), onBackground);
      // Name, prefix and entry share one line, so each part moves the start of the next by its own
      // width.
      at += TextWidthOf(name.c_str(), size);
    }
    bool isCas = false;
    char16_t* text = CellEntryText(record, &isCas);
    if (isCas) {
      DrawText(this, u"CAS", at, bottom + 1, matedit::GridTextAttributes(size, width - at, TEXT_CLIP),
               uint32_t(CAS_RED) | uint32_t(background) << 16);
      at += TextWidthOf(u"CAS", size) + INSET;
    }
    // A long name can use up the line; the entry is then left out, as no width remains for it.
    if (text && at < width)
      DrawText(this, text, at, bottom + 1, matedit::GridTextAttributes(size, width - at, TEXT_CLIP | TEXT_ELLIPSIS),
               onBackground);
    MemFree(text);
  }
  PopViewport();
  DrawTitleBarById(this, TEXT_APP_NAME, nullptr, 1);
}

}  // namespace spreadsheet
