// The numeric view base as the window layer paints it: the view's fields that painting reads, the
// operations its classes implement (the app framework fills them), the cell painter's interface,
// the repaint range and the layout of header, body and echo line.
#pragma once

#include <cstdint>

#include "language/interpreter/evalcontext.h"
#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"
#include "ui/windows/window.h"

struct Utf16TextWriter;

// View flags beside the window's own bits.
constexpr uint32_t NUMVIEW_TEXT_LARGE = 0x10000;
constexpr uint32_t NUMVIEW_TEXT_MEDIUM = 0x20000;
constexpr uint32_t NUMVIEW_COLUMN_ECHO = 0x40000;    // the echo line shows the selected column's text
constexpr uint32_t NUMVIEW_NO_ECHO_LINE = 0x80000;   // nor the line under the body
constexpr uint32_t NUMVIEW_PAIRED = 0x200000;        // data columns in pairs under one header
constexpr uint32_t NUMVIEW_SHORT_HEADER = 0x400000;  // the header band one pixel shorter
constexpr uint32_t NUMVIEW_TWO_DATA_COLUMNS = 0x800000;  // a split-screen table with two data columns

constexpr int32_t NUM_SOURCE_VALUE_LIST = 1;
constexpr int16_t NUM_RANGE_EVERYTHING = 0x7fff;
constexpr char16_t NUM_FAILED_CELL_TEXT[] = u"\u21AF";
constexpr int32_t NUM_TITLE_HEIGHT = 20;

// Rows first to end and columns first to end, the ends exclusive; a first column of 0x7fff is a
// full repaint and the other fields are then not read.
struct NumRepaintRange {
  int32_t firstRow = 0, endRow = 0;
  int16_t firstColumn = NUM_RANGE_EVERYTHING, endColumn = 0;
};
int32_t NumRangeRowOutside(const NumRepaintRange& range, int32_t row);
int32_t NumRangeColumnOutside(const NumRepaintRange& range, int32_t column);

// Kind 0 (undefined) with exponent word 1: a cell or row without a value.
BcdReal NumEmptyValue();
bool IsNumEmptyValue(const BcdReal& value);

// The painter's copy of a value list (own tables store packed reals).
struct NumValueList {
  int32_t count = 0;
  BcdReal* items = nullptr;  // owned
};
// Replaces the list with the expanded copy of count packed values; 0 when memory fails (empty list).
int32_t NumValueListAssign(NumValueList* list, const PackedReal* values, int32_t count);
void NumValueListClear(NumValueList* list);

struct NumPaintState {
  int32_t sourceKind = 0;  // NUM_SOURCE_VALUE_LIST, or values computed per row
  uint32_t firstDataColumn = 0;
  int32_t visibleDataColumns = 1;
  NumValueList values;
};

// The head of a view's data source; the kind decides the soft keys and the paint state.
struct NumDataSource {
  int32_t kind = 0;
};

// The setup record a table shares with its app (the column description of a split-screen table).
struct NumSetup {
  BcdReal start{}, step{}, zoomFactor{}, undoStart{}, undoStep{};
  int32_t type = 0, firstColumn = 0, visibleColumns = 1, ownCount = 0;
  PackedReal* ownValues = nullptr;  // heap, MemAlloc
};

// The evaluation context of one paint, made when a computation first asks for it; a computation
// that fails sets the failed mark.
class NumEvalContext {
 public:
  NumEvalContext() = default;
  ~NumEvalContext();
  NumEvalContext(const NumEvalContext&) = delete;
  NumEvalContext& operator=(const NumEvalContext&) = delete;
  CEvalContext* Get();
  int32_t Created() const { return created_ ? 1 : 0; }
  uint8_t failed = 0;

 private:
  CEvalContext context_{};
  bool created_ = false;
};

class ABCNumView;

// The cell painter: prepared for each paint; PaintCells sets its values and cell width and reads
// back its x and the selection it reports.
class NumCellPainter {
 public:
  virtual ~NumCellPainter() = default;
  virtual void Prepare(ABCNumView* view, uint32_t textStyle, Utf16TextWriter* textContext) = 0;
  // The row is the selected one when row equals the view's selected row.
  virtual void StartRow(int32_t row, int32_t top, int32_t bottom) = 0;
  // Draws the cell's background unless rendering to text; 1 when the cell is the selected one.
  virtual int32_t StartCell(int32_t column) = 0;
  virtual void SetText(const char16_t* text) = 0;  // null: no text
  virtual void NextCell() = 0;
  virtual void StartEchoLine(int32_t y) = 0;

  int32_t x = 0;
  int32_t cellWidth = 0;
  BcdReal values[2]{};     // the row's first and second value
  BcdReal cellValue{};     // the data cell's computed value
  BcdReal selectedRowValue{};  // the first value of the selected row as last painted
};

struct NumLayout {
  int32_t rowHeight = 0, bodyTop = 0, bodyBottom = 0;
};
struct NumColumnWidths {
  int32_t fixed = 0, data = 0;
};

using NumCellFunction = int32_t (*)(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context);
using NumCellTextCallback = const char16_t* (*)(NumCellPainter* painter, int32_t index);

class ABCNumView : public Cwindow {
 public:
  // Placed by the template; the view flags added to the window's and the view marked for redraw.
  ABCNumView(const BitmapTemplate& placement, NumSetup* columnDescription, NumDataSource* source,
             uint32_t firstColumn, uint32_t viewFlags);
  ~ABCNumView() override;

  // Operations in their order; those without a body are the view class's.
  virtual void SetPageSize(int32_t rows) { (void)rows; }
  virtual NumColumnWidths ColumnWidths() = 0;
  virtual int32_t FixedColumnCount() { return 1; }
  virtual const char16_t* FixedColumnHeader(int32_t index) = 0;
  virtual int32_t DataColumnCount() = 0;
  virtual const char16_t* DataColumnHeader(int32_t column) = 0;
  virtual int32_t ValuesPerRow() { return 1; }
  virtual int32_t RowTest(int32_t relativeRow) = 0;
  virtual void Value(int32_t row, int32_t column, BcdReal* out) = 0;
  virtual const char16_t* FixedCellText(NumCellPainter* painter, int32_t index) = 0;
  virtual const char16_t* DataCellText(NumCellPainter* painter, int32_t column) = 0;
  virtual const char16_t* DataColumnEchoText(int32_t column) { (void)column; return u""; }
  virtual const char16_t* FixedColumnEchoText(int32_t index) = 0;
  virtual const char16_t* SelectedCellEchoText(NumCellPainter* painter) = 0;
  virtual int32_t HasTitle() { return 1; }
  virtual const char16_t* TitleText() = 0;
  // 0 when the value was computed, else an error (the cell shows as failed).
  virtual int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) = 0;
  virtual NumCellPainter* CellPainter() = 0;

  // The window's flags hold the view flags.
  int32_t firstVisibleRow = 0;
  int32_t selectedRow = 0;     // from the first visible row
  int32_t selectedColumn = 0;  // fixed columns −(n − 1) … 0, data column j is j + 1
  NumCellFunction cellFunction = nullptr;
  NumCellTextCallback fixedCellText = nullptr;
  NumCellTextCallback dataCellText = nullptr;
  NumPaintState paintState;
  NumSetup* columnDescription = nullptr;
  NumDataSource* source = nullptr;
};

// Font-size field of the view's text style: 0x20000 with flag 0x10000, 0x18000 with 0x20000, else
// 0x10000; StyleSizeToFontBits gives the same size in the other attribute layout.
uint32_t NumViewTextStyle(const ABCNumView* view);
inline uint32_t StyleSizeToFontBits(uint32_t style) { return (style >> 7) & 0xf00; }
NumLayout NumViewLayout(ABCNumView* view);

// The cell's value from the row's first value: through the view's cell function when set, else its
// cell-value operation; an undefined first value is copied. Non-zero: the computation failed.
int32_t NumCellValue(BcdReal* out, ABCNumView* view, int32_t column, const BcdReal* first, NumEvalContext* context);

// Header, grid, cells and echo line of the range; with a text context only the echo text is
// produced (appended to it) and nothing is drawn.
void PaintCells(ABCNumView* view, Utf16TextWriter* textContext, const NumRepaintRange& range);

// The horizontal line across the window at y.
void DrawFullWidthLine(Cwindow* window, int32_t y, uint16_t colour);
