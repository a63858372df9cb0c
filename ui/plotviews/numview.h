// The numeric view base as the window layer paints it: the view's fields that painting reads, the
// operations its classes implement (the app framework fills them), the cell painter's interface,
// the repaint range and the layout of header, body and echo line.
#pragma once

#include <cstdint>

#include "language/interpreter/evalcontext.h"
#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"
#include "ui/windows/window.h"

struct RecordStream;
struct TChooseItem;
class CChoose2;
struct Utf16TextWriter;

// View flags beside the window's own bits (each bit has two names: the table's and the painter's).
constexpr uint32_t NUMVIEW_NONNEGATIVE = 0x1000;  // negative independent values are invalid
constexpr uint32_t NUMVIEW_INTEGER = 0x2000;      // only integer independent values
constexpr uint32_t NUMVIEW_ZOOM_KEYS = 0x4000;    // minus and plus zoom
constexpr uint32_t NUMVIEW_ROW_SELECT = 0x8000;   // the whole row selected, no column moves
constexpr uint32_t NUMVIEW_TEXT_LARGE = 0x10000;
constexpr uint32_t NUMVIEW_TEXT_MEDIUM = 0x20000;
constexpr uint32_t NUMVIEW_COLUMN_ECHO = 0x40000;    // the echo line shows the selected column's text
constexpr uint32_t NUMVIEW_NO_ECHO_LINE = 0x80000;   // nor the line under the body
constexpr uint32_t NUMVIEW_PAIRED = 0x200000;        // data columns in pairs under one header
constexpr uint32_t NUMVIEW_SHORT_HEADER = 0x400000;  // the header band one pixel shorter
constexpr uint32_t NUMVIEW_TWO_DATA_COLUMNS = 0x800000;  // a split-screen table with two data columns
constexpr uint32_t NUMVIEW_FONT_LARGE = NUMVIEW_TEXT_LARGE;
constexpr uint32_t NUMVIEW_FONT_MEDIUM = NUMVIEW_TEXT_MEDIUM;
constexpr uint32_t NUMVIEW_FONT_BITS = NUMVIEW_FONT_LARGE | NUMVIEW_FONT_MEDIUM;
constexpr uint32_t NUMVIEW_DEFINITIONS = NUMVIEW_COLUMN_ECHO;
constexpr uint32_t NUMVIEW_NO_BOTTOM_LINE = NUMVIEW_NO_ECHO_LINE;
constexpr uint32_t NUMVIEW_PAIRED_COLUMNS = NUMVIEW_PAIRED;
constexpr uint32_t NUMVIEW_SHARED_FONT = NUMVIEW_SHORT_HEADER;  // also: the entry line's font follows the view's
constexpr uint32_t NUMVIEW_NO_INDEPENDENT = NUMVIEW_TWO_DATA_COLUMNS;
constexpr int32_t NUM_TYPE_AUTOMATIC = 0, NUM_TYPE_OWN = 1;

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
using NumValidator = bool (*)(ABCNumView* view, const BcdReal& value);
// The open menu's state, lent by the menus: with a null stream the kind of the view's open pop-up
// menu (0 none); with a stream that menu's state transferred and, on reading, the menu opened again.
using NumViewMenuState = int32_t (*)(ABCNumView* view, RecordStream* stream, int32_t kind);
constexpr int32_t NUM_ZOOM_IN = 0, NUM_ZOOM_OUT = 1, NUM_ZOOM_DECIMAL = 2, NUM_ZOOM_INTEGER = 3, NUM_ZOOM_TRIG = 4,
                  NUM_ZOOM_UNDO = 5;
constexpr uint32_t NUM_TEXT_INVALID_INPUT = 491;
constexpr char16_t NUM_TEXT_DELETE_ALL_ROWS[] = u"Delete all rows?";
struct NumViewLinks {
  NumViewMenuState menuState = nullptr;
};
const NumViewLinks& GetNumViewLinks();
void InstallNumViewLinks(const NumViewLinks& links);

// The painter every view has unless its class brings its own: backgrounds in the theme's
// selection, independent and cell colours, a grid line under each cell, the text at the cell's
// left margin ("↯" centred), fitted to the text area; in text mode the selected cell's text (and
// the bottom line's) goes to the writer.
class NumViewCellPainter : public NumCellPainter {
 public:
  void Prepare(ABCNumView* view, uint32_t textStyle, Utf16TextWriter* textContext) override;
  void StartRow(int32_t row, int32_t top, int32_t bottom) override;
  int32_t StartCell(int32_t column) override;
  void SetText(const char16_t* text) override;
  void NextCell() override;
  void StartEchoLine(int32_t y) override;

  ABCNumView* view = nullptr;
  uint32_t style = 0;
  uint32_t cellStyle = 0;  // text style bits the current cell's text adds (cleared by StartCell)
  Utf16TextWriter* writer = nullptr;
  int32_t row = 0, top = 0, bottom = 0, column = 0;
  bool rowSelected = false, cellSelected = false, echo = false, independent = false, failed = false;
};

class ABCNumView : public Cwindow {
 public:
  // Placed by the template; the view flags added to the window's (the font bits replaced by the
  // system's font-size choice) and the view marked for redraw. The view start is the setup's start.
  ABCNumView(const BitmapTemplate& placement, NumSetup* columnDescription, NumDataSource* source,
             uint32_t firstColumn, uint32_t viewFlags);
  // The table's own construction: geometry, setup, the one-character letter (null: "X"), the
  // description text id (0: none) and the option bits.
  ABCNumView(const BitmapTemplate& placement, NumSetup* setup, const char16_t* letter, uint32_t descriptionId,
             uint32_t options);
  ~ABCNumView() override;

  // ---- Window operations ----
  void Paint() override;  // only while marked for redraw
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;  // the selected cell's text
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;

  // Operations in their order. The painter's names stand beside the table's: SetPageSize =
  // OnVisibleRowCount, ColumnWidths = GetColumnWidths, FixedColumnCount = IndependentColumnCount,
  // FixedColumnHeader = IndependentHeader, RowTest = IsRowValid (screen row), Value =
  // IndependentValueAt, FixedCellText = IndependentCellText, FixedColumnEchoText =
  // IndependentDescription, DataColumnEchoText = ColumnDefinition, SelectedCellEchoText =
  // SelectedCellText, HasTitle = HasTitleBar, CellValue = ComputeCell.
  virtual void SetPageSize(int32_t rows) { (void)rows; }
  virtual NumColumnWidths ColumnWidths();
  virtual int32_t FixedColumnCount() { return 1; }
  virtual const char16_t* FixedColumnHeader(int32_t index);
  virtual int32_t DataColumnCount() = 0;
  virtual const char16_t* DataColumnHeader(int32_t column) = 0;
  virtual int32_t ValuesPerRow() { return 1; }
  virtual int32_t RowTest(int32_t relativeRow);
  virtual void Value(int32_t row, int32_t column, BcdReal* out);
  virtual const char16_t* FixedCellText(NumCellPainter* painter, int32_t index);
  virtual const char16_t* DataCellText(NumCellPainter* painter, int32_t column);
  virtual const char16_t* DataColumnEchoText(int32_t column) { (void)column; return u""; }
  virtual const char16_t* FixedColumnEchoText(int32_t index);
  virtual const char16_t* SelectedCellEchoText(NumCellPainter* painter);
  virtual int32_t HasTitle() { return 1; }
  virtual const char16_t* TitleText();
  // 0 when the value was computed, else an error (the cell shows as failed).
  virtual int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) = 0;
  virtual NumCellPainter* CellPainter() { return &ownPainter; }
  // The table's further operations.
  virtual bool IsValidIndependent(const BcdReal& value);
  virtual void SaveOrLoadState(RecordStream* stream, const uint32_t* optionList, int32_t optionCount);
  // The entry line opened on the selected independent value, the tap then passed to it.
  virtual bool EditFromBottomLine(WindowEvent* event);
  // Typed characters open the entry line on an independent column (the flash on a data column).
  int32_t OnText(WindowEvent* event) override;
  // The edit start of the window (a text event: the line opened with that first content).
  int32_t BeginEdit(void* record) override;
  virtual void SyncStartToTop();
  virtual void Refresh();
  virtual void SetStart(const BcdReal& value);

  // ---- Geometry and rows ----
  int32_t VisibleRows();
  bool IsOwnTable() const { return columnDescription && columnDescription->type == NUM_TYPE_OWN; }
  // Rows of the own table (own count, halved with two values a row).
  int32_t OwnRowCount();
  BcdReal IndependentValueAt(int32_t rowIndex);
  bool IsRowValid(int32_t screenRow) { return IsValidIndependent(IndependentValueAt(screenRow + firstVisibleRow)); }
  // The painter's copy of the own values and the source kind from the setup's type.
  void SyncPaintState();

  // ---- Selection and scrolling (false: refused, nothing changed) ----
  void SetBounds(const BcdReal& lower, const BcdReal& upper);
  void SetStartAndStep(const BcdReal& start, const BcdReal& step, bool atBottom);
  bool MoveRow(int32_t n);
  bool MoveColumn(int32_t n);
  void SelectColumn(int32_t column);
  void ClampColumnToVisible();
  void SetFirstColumn(int32_t column);
  void SetVisibleColumns(int32_t count);
  void CenterOn(const BcdReal& value, const BcdReal& step);
  // ---- Zoom and the own table (false: refused with the error flash, nothing changed) ----
  // Kinds NUM_ZOOM_IN … NUM_ZOOM_UNDO; the previous Start and Step become the undo values.
  virtual bool Zoom(int32_t kind);
  // The selection's entry replaced, or on the empty row after the last a new entry appended and the
  // selection moved down; false when the table cannot grow.
  virtual bool StoreOwnValue(const BcdReal& value);
  bool InsertOwnRow();
  bool DeleteOwnRow();
  void ClearOwnTable();
  // Whole rows by the selected column's key; empty keys and keys whose computation fails first in
  // both orders, equal keys equal.
  virtual bool SortRows(int32_t ascending);
  // Kind 1 Zoom, 2 font size, 3 column count, 4 sort; null for another kind.
  virtual const TChooseItem* GetMenuDescriptor(int32_t kind);
  // The font bits replaced (0, NUMVIEW_FONT_MEDIUM or NUMVIEW_FONT_LARGE); the row offset moves so
  // that the selected row's value stays on screen.
  void SetFontSize(uint32_t fontBits);
  void OnDrag(int32_t dx, int32_t dy);
  void OnPinch(int32_t dx, int32_t dy);
  void OnTap(int32_t x, int32_t y);
  // Repaints only those cells.
  void PaintCellRange(int32_t firstRow, int32_t firstColumn, int32_t rows, int32_t columns);
  // The selected cell's text as the bottom line shows it (painting in text mode).
  int32_t SelectedText(char16_t* buffer, int32_t capacity);

  // The window's flags hold the view flags.
  BcdReal viewStart{};  // the independent value of row index 0
  int32_t firstVisibleRow = 0;  // the row offset: the row index of screen row 0
  int32_t selectedRow = 0;     // from the first visible row
  int32_t selectedColumn = 0;  // fixed columns −(n − 1) … 0, data column j is j + 1
  char16_t letter[2] = {u'X', 0};
  const char16_t* description = u"";
  BcdReal lowerBound{}, upperBound{};
  int32_t dragFirstColumn = 0, dragRowOffset = 0, dragVisibleColumns = 1;
  NumValidator validator = nullptr;
  NumCellFunction cellFunction = nullptr;
  NumCellTextCallback fixedCellText = nullptr;
  NumCellTextCallback dataCellText = nullptr;
  NumPaintState paintState;
  NumSetup* columnDescription = nullptr;  // the setup
  NumDataSource* source = nullptr;
  NumViewCellPainter ownPainter;
  char16_t cellText[64] = {};
  char16_t titleText[64] = {};
};

// A value in the Home number format fitted to width pixels in the view's font, into the view's
// cell text.
const char16_t* FormatNumCell(ABCNumView* view, const BcdReal& value, int32_t width);

// The entry line lent to the view (independent column selected only): the selected value's text
// with withValue, the first event given to it; false when refused.
bool BeginNumViewEdit(ABCNumView* view, WindowEvent* first, bool withValue);
// The entry line's key hook while it edits for a numeric view: Enter accepts (a real goes to the
// own table or becomes Start; no real keeps the line open), On cancels, as does Esc on an empty line.
int32_t NumViewEntryKeyHook(Cwindow* line, WindowEvent* event, int32_t phase);
// The pop-up menu of that kind over the view above the soft key, and the menus' pick.
int32_t NumViewMenuPick(CChoose2* chooser, int32_t code, intptr_t argument);
CChoose2* OpenNumViewMenu(ABCNumView* view, int32_t kind, int32_t softKey);
// The column menu and pick installed for the menus, and the open menu's part of the view's state.
void InstallNumViewMenus();

// The shared entry line's font flags (ENTRY_FONT_SMALL for the medium size, ENTRY_FONT_LARGE for
// the large one, none: the font-size setting).
void SetEntryLineFont(uint32_t fontFlags);

// The focused window when it is a numeric view, else its parent when that is one; null otherwise.
ABCNumView* GetFocusedNumView();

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
