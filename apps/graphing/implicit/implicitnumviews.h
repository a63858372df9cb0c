// The relation app's Numeric view: tables of points with their truth per checked relation (the
// Off table over the Num settings, the user's own list of points), and the automatic tables that
// search the plot window for special points of the checked relations (boundary points along grid
// lines, intercepts, intersections, extrema, inflections) cell by cell on a 1 ms timer, visible
// cells first, "…" in cells not found yet.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/graphing/implicit/intervalmarch.h"
#include "apps/graphing/implicit/pointfinder.h"
#include "ui/plotviews/numviewcreate.h"

struct EvalHolder;
struct Utf16TextWriter;
struct IaProgram;
struct RecordStream;
struct AppViewEntry;

namespace implicitapp {

// The Y column's type word: the kind of automatic table.
constexpr uint32_t POI_KIND_BYTE = 448;
constexpr int32_t POI_OFF = 512;
constexpr int32_t POI_EDGE_X = 1024;
constexpr int32_t POI_EDGE_Y = 1040;
constexpr int32_t POI_X_INTERCEPTS = 1536;
constexpr int32_t POI_Y_INTERCEPTS = 1792;
constexpr int32_t POI_INTERSECTIONS = 2048;
constexpr int32_t POI_CHOOSE_INTERSECTIONS = 2063;
constexpr int32_t POI_HORIZONTAL_EXTREMA = 2560;
constexpr int32_t POI_VERTICAL_EXTREMA = 2816;
constexpr int32_t POI_INFLECTIONS = 3072;

constexpr int32_t IMPLICIT_NUMERIC_HELP = 82;
constexpr int32_t STACK_ROWS = 30;       // rows of a stack table, points of a point table
constexpr int32_t STRAT_ROWS = 30;       // kept rows of the Edge table
constexpr int32_t STRAT_ROWS_ABOVE = 5;  // of them above the first visible row
constexpr int32_t STRAT_CELLS = 10;      // boundary points a row lists
constexpr uint32_t TICK_MS = 20;
constexpr uint32_t PARTIAL_REPAINT_MS = 300;
// Points closer than this in both axes (grid units) are the same point.
constexpr double DUPLICATE_UNITS = 274877906944.0;  // 2^38

// Cells: a double, or a marker with 0x40000000 in the high word and 1, 2 or 3 in the low one.
constexpr uint64_t CELL_EMPTY = 0x4000000000000001ull;    // the search ended before the cell
constexpr uint64_t CELL_PENDING = 0x4000000000000002ull;  // not computed yet: "…"
constexpr uint64_t CELL_INVALID = 0x4000000000000003ull;  // the relation cannot be searched
bool IsCellMarker(uint64_t cell);
// A found value as a cell; a value whose bits are a marker's moves by one unit in the last place.
uint64_t CellOfValue(double value);
double CellValueOf(uint64_t cell);

// Rows by columns of cells, the number of the first row, and when a partial result was last shown.
struct ImpCellStore {
  int32_t firstRow = 0, rows = 0, columns = 0;
  std::vector<uint64_t> cells;
  uint32_t lastRepaint = 0;
  // Every cell pending.
  void Layout(int32_t first, int32_t rowCount, int32_t columnCount);
  uint64_t& At(int32_t row, int32_t column) { return cells[size_t((row - firstRow) * columns + column)]; }
  uint64_t Get(int32_t row, int32_t column) const;  // pending outside the store
  bool AnyPending() const;
};

// Whether the cell lies in the stored window of rows (the counts read as unsigned bytes).
bool ImpCellInTable(const ImpCellStore& table, int32_t row, int32_t column);
// The relation value of definition i of the list at (x, y): X and Y bound to the two values, then
// evaluated in a new context (held by holder, which the caller destroys).
void EvaluateAtXY(BcdReal* out, Grapher::PlotFunctionList* list, int32_t i, const BcdReal& x, const BcdReal& y,
                  EvalHolder* holder);

// The summed widths of "(", "," and ")" in the style's font.
int32_t BracketWidth(uint32_t textStyle);
// "(" x "," y ")" in the view's number format and font, fitted to width pixels: when y takes at least
// half of what the brackets leave, x gets at most that half, else x gets what y leaves; y gets the
// rest, and a part wider than its share is written again within it. The width left over.
int32_t PairCellText(Utf16TextWriter* sink, ABCNumView* view, const BcdReal& x, const BcdReal& y, int32_t width);

// The kind made valid for the number of checked relations.
int32_t NormalisePoiKind(int32_t kind, int32_t checkedCount);
// Against the current app's checked set.
int32_t NormalisePoiKind(int32_t kind);
// The current app's kind word (byte 448), read and stored.
int32_t ImpModeWord();
void SetImpModeWord(int32_t kind);
// The digit of definition field n (bits 4n + 2 … 4n + 5) of a relations word: '1' … '9' for 0 … 8,
// '0' else.
char16_t DefinitionDigit(uint32_t relationsWord, int32_t n);
// The text of a table's cell: "…" for a cell outside the table or still pending, the empty text
// for an empty one, "Error: Invalid object" for an invalid one (with TEXT_CLIP | TEXT_ELLIPSIS
// added to the style, when one is given), or null for a number (the caller formats it).
const char16_t* ImpCellText(const ImpCellStore& table, int32_t row, int32_t column, uint32_t* style);

class ABCImpNumView : public CNumView {
 public:
  explicit ABCImpNumView(uint32_t options = 0);
  ~ABCImpNumView() override;

  // The checked relations (slot numbers 0 … 9 in slot order) and their interval programs.
  int32_t RelationCount() const { return relationCount; }
  int32_t RelationSlot(int32_t i) const { return slots[i]; }
  IaProgram* Program(int32_t i) const { return programs[i]; }
  // "V" and the slot's digit.
  static void RelationName(int32_t slot, char16_t out[3]);

  int32_t OnKey(WindowEvent* event) override;
  int32_t OnFocus(int32_t gaining) override;
  void Paint() override;
  const char16_t* TitleText() override;
  const char16_t* DataColumnEchoText(int32_t column) override;
  const char16_t* SelectedCellEchoText(NumCellPainter* painter) override;
  const char16_t* FixedColumnEchoText(int32_t index) override;
  const char16_t* DataCellText(NumCellPainter* painter, int32_t column) override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;
  // The base's state, then the table's own words and the definition shown.
  void SaveOrLoadState(RecordStream* stream, const uint32_t* optionList, int32_t optionCount) override;

  // The table's own operations.
  virtual bool AnyCellsPending();
  virtual void RelayoutCells(int32_t row);
  virtual const char16_t* IndependentText(bool x);
  virtual const char16_t* CellHelpText(int32_t column);
  virtual uint32_t RelationsWord();
  virtual void ShiftRows(int32_t shift) { (void)shift; }
  virtual void ResetSearch() {}
  // One piece of work toward the cell; true when the cell is no longer pending.
  virtual bool ComputeCell(int32_t row, int32_t column, bool newRow, bool newColumn) {
    (void)row, (void)column, (void)newRow, (void)newColumn;
    return true;
  }
  virtual void WriteExtraState(RecordStream* stream) { (void)stream; }
  // Stack tables visit the visible cells column by column.
  virtual bool ColumnsFirst() { return false; }
  // Whether the store must be laid out again for the rows on screen.
  virtual bool NeedsRelayout() { return false; }

  // The background computation: a tick's work of at most TICK_MS on the virtual clock.
  void RunCells(uint32_t limitMs);
  void StartTimer();
  void StopTimer();
  bool TimerRunning() const { return timer != 0; }
  // The current definition display (0 off, else 1 + position), stepped by "Defn".
  void StepDefinition();
  int32_t definitionShown = 0;

  NumSetup xColumn{}, yColumn{};
  ImpCellStore store;
  uint64_t evaluations = 0;  // interval evaluations made, for the tests

 protected:
  // Every interval evaluation of the tables' searches goes through here.
  virtual int32_t EvaluateBox(IaProgram* program, double xl, double xu, double yl, double yu);
  // The row's marker text or number text into cellText.
  const char16_t* StoreCellText(int32_t row, int32_t column, int32_t width, uint32_t* style);
  void FormatHelp(const char16_t* pattern, int32_t slotA, int32_t slotB = -1);
  char16_t helpText[96] = {};

 private:
  static uint32_t Tick(int32_t handle, uintptr_t argument);
  int32_t relationCount = 0;
  int32_t slots[10] = {};
  IaProgram* programs[10] = {};
  int32_t timer = 0;
  int32_t lastRow = -1, lastColumn = -1;
  char16_t title[80] = {};
};

// Rows are points; a column per checked relation says whether the point satisfies it.
class CImpNumView_InOrOut : public ABCImpNumView {
 public:
  using ABCImpNumView::ABCImpNumView;
  int32_t FixedColumnCount() override { return 2; }
  const char16_t* FixedColumnHeader(int32_t index) override { return index ? u"Y" : u"X"; }
  int32_t DataColumnCount() override { return RelationCount(); }
  const char16_t* DataColumnHeader(int32_t column) override;
  const char16_t* DataCellText(NumCellPainter* painter, int32_t column) override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;
  const char16_t* SelectedCellEchoText(NumCellPainter* painter) override;
  // The point of a row (x, y); false when the row has none.
  virtual bool RowPoint(int32_t row, BcdReal* x, BcdReal* y) = 0;
  // Whether relation i holds at (x, y): 1, 0, or −1 when it cannot be evaluated.
  int32_t Satisfies(int32_t i, const BcdReal& x, const BcdReal& y);

 private:
  BcdReal paintedSecond_{};
};

class CAutoNumView_Off : public CImpNumView_InOrOut {
 public:
  CAutoNumView_Off();
  void Value(int32_t row, int32_t column, BcdReal* out) override;
  bool RowPoint(int32_t row, BcdReal* x, BcdReal* y) override;
  // X and Y zoom alike about the selected row.
  bool Zoom(int32_t kind) override;
  BcdReal yViewStart{};  // the Y value of row 0
};

// The user's points (NumIndep), two values a row; rows can be sorted.
class CBYONumView : public CImpNumView_InOrOut {
 public:
  CBYONumView();
  int32_t ValuesPerRow() override { return 2; }
  bool RowPoint(int32_t row, BcdReal* x, BcdReal* y) override;
  bool StoreOwnValue(const BcdReal& value) override;
  bool SortRows(int32_t ascending) override;
  // Every change of the points (typed, inserted, deleted, cleared, sorted) ends here: the state
  // block takes the array and its count at once.
  void Refresh() override;
  // Rows a before b by that column in that direction (the decimal comparison).
  bool RowBefore(int32_t a, int32_t b, int32_t column, bool ascending);
};

// Rows are values of one variable; cells the other coordinates of boundary points on that line.
class ABCImpNumView_Strat : public ABCImpNumView {
 public:
  ABCImpNumView_Strat(int32_t position, bool yIndependent);
  void RelayoutCells(int32_t row) override;
  bool NeedsRelayout() override;
  uint32_t RelationsWord() override;
  void WriteExtraState(RecordStream* stream) override;
  int32_t DataColumnCount() override { return STRAT_CELLS; }
  const char16_t* DataColumnHeader(int32_t column) override;
  const char16_t* FixedColumnHeader(int32_t) override { return yIndependent ? u"Y" : u"X"; }
  int32_t position;  // of the relation among the checked ones
  bool yIndependent;

 protected:
  BcdReal laidStart{}, laidStep{};
  char16_t header_[4] = {};
};

class CAutoNumView_Boundary : public ABCImpNumView_Strat {
 public:
  CAutoNumView_Boundary(int32_t position, bool yIndependent);
  ~CAutoNumView_Boundary() override;
  const char16_t* IndependentText(bool x) override;
  const char16_t* CellHelpText(int32_t column) override;
  void ShiftRows(int32_t shift) override;
  void ResetSearch() override;
  bool ComputeCell(int32_t row, int32_t column, bool newRow, bool newColumn) override;
  IntervalMarch marches[STRAT_ROWS];
  bool begun[STRAT_ROWS] = {};

 private:
  static int32_t EvaluateOnLine(void* self, double lower, double upper);
  double lineLower = 0, lineUpper = 0;
};

// Each column a list of found values, filled from the top.
class CImpNumView_Stack : public ABCImpNumView {
 public:
  using ABCImpNumView::ABCImpNumView;
  void RelayoutCells(int32_t row) override;
  bool ColumnsFirst() override { return true; }
  int32_t FixedColumnCount() override { return 0; }
  NumColumnWidths ColumnWidths() override;
  int32_t RowTest(int32_t relativeRow) override;
  void Value(int32_t row, int32_t column, BcdReal* out) override;
  void WriteExtraState(RecordStream* stream) override;
  // The searched programs (columns are programs, or pairs of columns).
  virtual int32_t SearchCount() { return RelationCount(); }
  virtual int32_t ColumnsPerSearch() { return 1; }
  int32_t DataColumnCount() override { return SearchCount() * ColumnsPerSearch(); }
  // Rows holding a found value in some column.
  int32_t FilledRows();
};

class ABCImpNumView_Stacks : public CImpNumView_Stack {
 public:
  using CImpNumView_Stack::CImpNumView_Stack;
  uint32_t RelationsWord() override;
  const char16_t* DataColumnHeader(int32_t column) override;
  char16_t header_[4] = {};
};

class CAutoNumView_Intercepts : public ABCImpNumView_Stacks {
 public:
  explicit CAutoNumView_Intercepts(bool yIntercepts);
  const char16_t* CellHelpText(int32_t column) override;
  bool ComputeCell(int32_t row, int32_t column, bool newRow, bool newColumn) override;
  bool yIntercepts;
  std::vector<IntervalMarch> marches;
  std::vector<int32_t> found;

 private:
  static int32_t EvaluateOnAxis(void* self, double lower, double upper);
  IaProgram* marching = nullptr;
};

// Points (X and Y columns) found by a depth-first search of the window on the 2^54 grid.
class ABCImpNumView_XYStackBase : public CImpNumView_Stack {
 public:
  explicit ABCImpNumView_XYStackBase(uint32_t options = 0);
  ~ABCImpNumView_XYStackBase() override;
  int32_t ColumnsPerSearch() override { return 2; }
  const char16_t* DataColumnHeader(int32_t column) override;
  bool ComputeCell(int32_t row, int32_t column, bool newRow, bool newColumn) override;
  void RelayoutCells(int32_t row) override;
  // The program of search s and the relation slots it names.
  virtual IaProgram* SearchProgram(int32_t s) = 0;
  virtual int32_t SearchSlot(int32_t s) = 0;

  struct Search {
    GridAxis gx, gy;
    ImpAxisMapping mx, my;  // the grid's positions to the window's values
    bool ready = false, done = false;
    std::vector<uint64_t> stack;  // pairs of box words
    std::vector<double> xs, ys;   // the found points' grid coordinates
    int32_t count = 0;
  };
  std::vector<Search> searches;
  char16_t header_[4] = {};

 protected:
  bool StepSearch(int32_t s);
};

class ABCImpNumView_XYStack : public ABCImpNumView_XYStackBase {
 public:
  using ABCImpNumView_XYStackBase::ABCImpNumView_XYStackBase;
  int32_t SearchCount() override { return 1; }
};

class CAutoNumView_Intersections : public ABCImpNumView_XYStack {
 public:
  CAutoNumView_Intersections(int32_t first, int32_t second);
  ~CAutoNumView_Intersections() override;
  IaProgram* SearchProgram(int32_t) override { return combined; }
  int32_t SearchSlot(int32_t) override { return firstSlot; }
  uint32_t RelationsWord() override;
  const char16_t* CellHelpText(int32_t column) override;
  int32_t firstSlot = -1, secondSlot = -1;
  IaProgram* combined = nullptr;
};

class ABCImpNumView_XYStacks : public ABCImpNumView_XYStackBase {
 public:
  using ABCImpNumView_XYStackBase::ABCImpNumView_XYStackBase;
  ~ABCImpNumView_XYStacks() override;
  uint32_t RelationsWord() override;
  IaProgram* SearchProgram(int32_t s) override;
  int32_t SearchSlot(int32_t s) override { return RelationSlot(s); }
  // The condition searched for relation index.
  virtual IaProgram* RelationProgram(int32_t index) = 0;

 private:
  std::vector<IaProgram*> made_;
  std::vector<bool> tried_;
};

class CAutoNumView_Extrema : public ABCImpNumView_XYStacks {
 public:
  explicit CAutoNumView_Extrema(bool horizontal);
  IaProgram* RelationProgram(int32_t index) override;
  const char16_t* CellHelpText(int32_t column) override;
  bool horizontal;
};

class CAutoNumView_Inflections : public ABCImpNumView_XYStacks {
 public:
  CAutoNumView_Inflections();
  IaProgram* RelationProgram(int32_t index) override;
  const char16_t* CellHelpText(int32_t column) override;
};

// The table of the kind, as the automatic view opens it.
ABCNumView* CreateImpNumView(int32_t kind);
// View 2: the build-your-own table with NumType 1, else the automatic table of the stored kind.
int32_t OpenImplicitNumericView(const AppViewEntry* row);
// The automatic table of the kind (normalised; nothing when it is shown).
void OpenAutoNumView(int32_t kind);
// What the automatic tables' opening needs of this app (its kinds, its view slot, the constructors).
AutoNumViewServices ImplicitNumViewServices();
void InstallImplicitNumViews();

// The soft keys of the automatic tables and of the build-your-own table.
const SoftKeySet* ImpNumViewKeys(ABCImpNumView* view);
// The "Tracing" chooser's row for a kind: 0 Off, 1 Edge, 2 PoI.
int32_t TracingChoice(int32_t kind);
// The points-of-interest list: row's kind (POI_CHOOSE_INTERSECTIONS for the intersections row,
// there with two relations or more) and text (slotA and slotB name the two of exactly two).
int32_t PoiRowKind(int32_t row, int32_t relations);
void PoiRowText(int32_t row, int32_t relations, int32_t slotA, int32_t slotB, char16_t* out, int32_t units);
// "Defn", "Defn•" (one relation shown), or "Defnk⁄ₙ" (no space: the key is narrow).
void DefinitionKeyText(int32_t shown, int32_t count, char16_t* out, int32_t units);

}  // namespace implicitapp
