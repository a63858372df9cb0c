/*
 * Answers a numeric view's questions with plain numbers and short texts and draws its cells as
 * coloured rectangles, so that tests can check pixels as well as the order of calls. The view and
 * its painter write to one log, joined in the view's constructor. Prepare has to come first,
 * because it hands the painter the view that the later steps read. StartRow then sets the row's
 * limits and StartCell the column and selection that SetText goes by. Most texts the view returns
 * sit in one shared string and last until the next is built.
 */
#include "plotviews_doubles.h"

#include "core/textwriter.h"
#include "numbers/dcboperationsc.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"

// One character comes out per UTF-16 unit, so the length is kept. A unit above 127 becomes a
// question mark, and a surrogate pair becomes two.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

BcdReal RealOf(int32_t n) {
  BcdReal r{};
  BcdFromInt(&r, n);
  return r;
}

int32_t SmallInteger(const BcdReal& value) { return BcdToInt(&value); }

namespace {

std::u16string Number(int32_t n) {
  std::u16string s;
  std::string a = std::to_string(n);
  // to_string gives digits and perhaps a minus sign, all ASCII, so widening each character is
  // exact.
  for (char c : a) s += char16_t(c);
  return s;
}

}  // namespace

void RecordingPainter::Prepare(ABCNumView* v, uint32_t textStyle, Utf16TextWriter* textContext) {
  view = v;
  style = textStyle;
  context = textContext;
  // The texts start afresh with each painting, while the log keeps growing over several.
  texts.clear();
  if (log) log->push_back("prepare");
}

void RecordingPainter::StartRow(int32_t r, int32_t t, int32_t b) {
  row = r;
  top = t;
  bottom = b;
  x = 0;
  rowSelected = r == view->selectedRow;
  echo = false;
  if (log) log->push_back("row " + std::to_string(r));
}

int32_t RecordingPainter::StartCell(int32_t c) {
  column = c;
  bool paired = view->flags & NUMVIEW_PAIRED;
  // In a paired view the selection spans two columns: with column 1 selected, columns 1 and 2 of
  // the selected row both count.
  cellSelected = rowSelected && (c == view->selectedColumn || (paired && c == view->selectedColumn + 1));
  // With a text context the background is not filled. The fill stops one pixel short on the right
  // and at the bottom, so a cell of 64 by 15 covers 63 by 14.
  if (!context) {
    uint16_t fill = DesktopThemeColour(cellSelected ? 309 : c <= 0 ? 308 : 307);
    FillRect(view, x, top, cellWidth - 1, bottom - top - 1, fill);
  }
  if (log) log->push_back("cell " + std::to_string(c));
  return cellSelected ? 1 : 0;
}

void RecordingPainter::SetText(const char16_t* text) {
  texts.push_back(text ? std::u16string(text) : u"<null>");
  // A null text is recorded but not drawn.
  if (!text) return;
  uint32_t attributes = (style | 0xa0002000u) & ~TEXT_WIDTH_MASK;
  // Two pixels stay free on each side. A cell narrower than 4 would give a negative width, which
  // the unsigned cast would turn into a huge one, so it is raised to 0 below.
  int32_t w = echo ? view->width - 4 : cellWidth - 4;
  attributes |= uint32_t(w > 0 ? w : 0) & TEXT_WIDTH_MASK;
  attributes |= uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
  // This repeats the choice made in StartCell, so the text blends with the colour already under
  // it. The text colour goes into the low 16 bits and the background into the high ones.
  uint16_t background = DesktopThemeColour(echo ? 307 : cellSelected ? 309 : column <= 0 ? 308 : 307);
  uint32_t colours = uint32_t(DesktopThemeColour(305)) | uint32_t(background) << 16;
  DrawText(view, text, x + 2, top, attributes, colours, context);
}

void RecordingPainter::NextCell() { x += cellWidth; }

// The echo state lasts until the next StartRow, which resets it.
void RecordingPainter::StartEchoLine(int32_t y) {
  echo = true;
  x = 0;
  top = y;
  bottom = view->height;
  if (!context) FillRect(view, 0, y, view->width, view->height - y, DesktopThemeColour(307));
  if (log) log->push_back("echo");
}

FakeNumView::FakeNumView(const BitmapTemplate& placement, int32_t fixed, int32_t data, uint32_t flags,
                         NumDataSource* source)
    : ABCNumView(placement, nullptr, source, 0, flags), fixedColumns(fixed), dataColumns(data) {
  // The painter keeps a pointer into this very object, so a copied view would log to the original.
  painter.log = &log;
}

void FakeNumView::SetPageSize(int32_t n) { log.push_back("page " + std::to_string(n)); }

NumColumnWidths FakeNumView::ColumnWidths() {
  log.push_back("widths");
  static const int32_t fixedWidth[3] = {0, 65, 59};
  static const int32_t dataWidth[3][5] = {{0, 0, 0, 0, 0}, {0, 256, 128, 85, 64}, {0, 204, 102, 68, 51}};
  // The counts are clamped to 1 to 2 and 1 to 4 to stay inside the tables. One fixed and two data
  // columns give 65 and 128.
  int32_t n = fixedColumns < 1 ? 1 : fixedColumns > 2 ? 2 : fixedColumns;
  int32_t c = paintState.visibleDataColumns < 1 ? 1 : paintState.visibleDataColumns > 4 ? 4 : paintState.visibleDataColumns;
  return {fixedWidth[n], dataWidth[n][c]};
}

int32_t FakeNumView::FixedColumnCount() {
  log.push_back("fixed count");
  return fixedColumns;
}

const char16_t* FakeNumView::FixedColumnHeader(int32_t index) {
  log.push_back("fixed header " + std::to_string(index));
  return index == 0 ? u"X" : u"Y";
}

int32_t FakeNumView::DataColumnCount() {
  log.push_back("data count");
  return dataColumns;
}

const char16_t* FakeNumView::DataColumnHeader(int32_t column) {
  log.push_back("data header " + std::to_string(column));
  scratch = u"F" + Number(column + 1);
  return scratch.c_str();
}

int32_t FakeNumView::ValuesPerRow() { return perRow; }

int32_t FakeNumView::RowTest(int32_t relativeRow) {
  log.push_back("row test " + std::to_string(relativeRow));
  // With 1000 rows and the first visible row at 998, relative row 1 passes and relative row 2
  // fails.
  return firstVisibleRow + relativeRow < rows ? 1 : 0;
}

void FakeNumView::Value(int32_t row, int32_t column, BcdReal* out) {
  log.push_back("value " + std::to_string(row) + "," + std::to_string(column));
  *out = RealOf(column == 0 ? row : -row);
}

const char16_t* FakeNumView::FixedCellText(NumCellPainter* p, int32_t index) {
  log.push_back("fixed text " + std::to_string(index));
  scratch = Number(SmallInteger(p->values[index]));
  return scratch.c_str();
}

const char16_t* FakeNumView::DataCellText(NumCellPainter* p, int32_t column) {
  log.push_back("data text " + std::to_string(column));
  scratch = Number(SmallInteger(p->cellValue));
  return scratch.c_str();
}

const char16_t* FakeNumView::DataColumnEchoText(int32_t column) {
  log.push_back("data echo " + std::to_string(column));
  scratch = u"F" + Number(column + 1) + u"(X)=X*10";
  return scratch.c_str();
}

const char16_t* FakeNumView::FixedColumnEchoText(int32_t index) {
  log.push_back("fixed echo " + std::to_string(index));
  return u"Independent";
}

const char16_t* FakeNumView::SelectedCellEchoText(NumCellPainter* p) {
  log.push_back("cell echo");
  scratch = u"X=" + Number(SmallInteger(p->selectedRowValue));
  return scratch.c_str();
}

int32_t FakeNumView::HasTitle() {
  log.push_back("title test");
  return title;
}

const char16_t* FakeNumView::TitleText() {
  log.push_back("title");
  return u"Function Numeric View";
}

int32_t FakeNumView::CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) {
  log.push_back("cell value " + std::to_string(column));
  // Created has to be asked before Get, since asking afterwards would count a context that this
  // very call made.
  contextsSeen += context->Created();
  context->Get();
  lastContext = context;
  // The cell is x × 10 + column + offset, so x = 3 in column 2 gives 32. The failed cell sets the
  // context's failed mark, leaves the output untouched and still returns 0.
  int32_t x = SmallInteger(*first);
  if (x == failedRow && column == failedColumn) {
    context->failed = 1;
    return 0;
  }
  *out = RealOf(x * 10 + column + offset);
  return 0;
}
