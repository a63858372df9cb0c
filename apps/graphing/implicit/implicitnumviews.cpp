/*
 * Shows numeric tables for up to ten checked relations in X and Y: truth at given points, boundary
 * points, axis intercepts, intersections, extrema and inflections. A mode word in the app's state
 * selects the table, and it has to be stored before the view is created, since some of the
 * creating functions read it back. The common base compiles each relation to an interval program
 * and keeps a store of cells that begin as pending. While the view has the focus, a timer runs
 * short slices of work that ask the table to compute pending cells and then request a redraw.
 * Boundary and intercept tables march along a line, and point tables split boxes of a grid with a
 * stack. The True/False tables leave the store empty and evaluate in decimal as each cell is
 * drawn.
 */
#include "apps/graphing/implicit/implicitnumviews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/implicit/relationconditions.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/power/power.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "core/timers/timerlist.h"
#include "language/interpreter/interpreter.h"
#include "numbers/conversions.h"
#include "ui/display/desktop.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/plotcanvas.h"
#include "ui/services/uilinks.h"

namespace implicitapp {

namespace {

// Equality is built from the ordering: two values are the same when neither is less than the
// other.
bool Same(const BcdReal& a, const BcdReal& b) { return !BcdLess(&a, &b) && !BcdLess(&b, &a); }
constexpr uint32_t TEXT_INVALID_OBJECT = 702;
constexpr int32_t HELP_POINT_WIDTH = 200;  // the point of a True/False help line
// These count in words of the state block, as LoadNumSetup takes them, while the next constant is
// a byte offset, four to a word, as StateWordAt takes it.
constexpr uint32_t NUM_X_WORD = 66, NUM_Y_WORD = 92;
constexpr uint32_t WORD_NUM_TYPE_BYTE = 4 * 86;
constexpr uint32_t RANGE_WORDS[4] = {0, 4, 8, 12};  // Xmin, Xmax, Ymin, Ymax

// Null both when no app is current and when the current one is another app, so callers test the
// result before they touch its state.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == IMPLICIT_APP_INDEX ? app : nullptr;
}

// One bit per relation slot, cut to the ten slots there are; 0 without the app.
uint32_t CheckedSet() {
  CAppInstance* app = App();
  return app ? StateWordAt(CAppInstance::State(app), EQ_CHECK_WORD) & 0x3FF : 0;
}

int32_t CountBits(uint32_t bits) {
  int32_t n = 0;
  // Each pass clears the lowest set bit, so the loop runs once per set bit: 1011 becomes 1010,
  // 1000, 0 and gives 3.
  for (; bits; bits &= bits - 1) ++n;
  return n;
}

// The window's range of an axis in doubles, the rounding mode kept around the conversion.
void WindowRange(bool y, double* lo, double* hi) {
  *lo = 1, *hi = 0;  // empty without an app
  CAppInstance* app = App();
  if (!app) return;
  const void* state = CAppInstance::State(app);
  // The table holds Xmin, Xmax, Ymin, Ymax, so an axis takes entries 0 and 1 or entries 2 and 3.
  const BcdReal a = StateReal(state, RANGE_WORDS[y ? 2 : 0]);
  const BcdReal b = StateReal(state, RANGE_WORDS[y ? 3 : 1]);
  // A decimal limit need not have an exact double, so each converts to an interval. Taking the
  // lower end of the minimum and the upper end of the maximum keeps the whole decimal window
  // inside the result.
  DoubleInterval ia{}, ib{};
  InvokePreservingFpMode(&ia, &a);
  InvokePreservingFpMode(&ib, &b);
  *lo = ia.lower, *hi = ib.upper;
}

// Rounding to twelve digits drops the binary tail of the double. It also hides the tiny shift that
// CellOfValue may have given the value.
BcdReal ToBcd(double v) {
  BcdReal out{};
  DoubleToBcd(v, &out);
  BcdRound12(0, &out, 0);
  return out;
}

// A decimal value as the narrow interval around it.
void Narrow(const BcdReal& v, double* lower, double* upper) {
  // Both ends move one double outwards even when the conversion is exact, so the result has some
  // width and the decimal value lies strictly inside it.
  DoubleInterval i{};
  InvokePreservingFpMode(&i, &v);
  *lower = NextDown(i.lower);
  *upper = NextUp(i.upper);
}

// The digit is the slot plus one modulo ten: slot 0 is V1, slot 8 is V9 and slot 9 is V0.
void WriteName(Utf16TextWriter* sink, int32_t slot) {
  sink->AppendChar(u'V');
  sink->AppendChar(char16_t(u'0' + (slot + 1) % 10));
}

}  // namespace

// ---- Cells ----

bool IsCellMarker(uint64_t cell) { return cell == CELL_EMPTY || cell == CELL_PENDING || cell == CELL_INVALID; }

// A cell is the raw bit pattern of a double, and three patterns are taken by the markers. A value
// that happens to have one of them is moved up until it has not, or a found point would be read as
// empty, pending or invalid.
uint64_t CellOfValue(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // 2 plus one to three units in the last place: a unit more is invisible in twelve digits.
  while (IsCellMarker(bits)) {
    value = std::nextafter(value, INFINITY);
    std::memcpy(&bits, &value, sizeof bits);
  }
  return bits;
}

// Meaningful only for a cell that is no marker; callers go through ImpCellText first.
double CellValueOf(uint64_t cell) {
  double v;
  std::memcpy(&v, &cell, sizeof v);
  return v;
}

// Drops the former contents: every cell is pending afterwards. Negative counts become 0, which
// gives an empty store with nothing pending.
void ImpCellStore::Layout(int32_t first, int32_t rowCount, int32_t columnCount) {
  firstRow = first;
  rows = std::max(rowCount, 0);
  columns = std::max(columnCount, 0);
  cells.assign(size_t(rows) * size_t(columns), CELL_PENDING);
}

bool ImpCellInTable(const ImpCellStore& table, int32_t row, int32_t column) {
  // The counts are compared as bytes, so a table has to stay below 256 rows and 256 columns for
  // its cells to be reached.
  const int32_t rows = uint8_t(table.rows), columns = uint8_t(table.columns);
  return row >= table.firstRow && row < table.firstRow + rows && column >= 0 && column < columns;
}

// A position outside the table reads as pending, so a row scrolled to before the next layout shows
// the ellipsis and the vector is not indexed out of range.
uint64_t ImpCellStore::Get(int32_t row, int32_t column) const {
  return ImpCellInTable(*this, row, column) ? cells[size_t((row - firstRow) * columns + column)] : CELL_PENDING;
}

bool ImpCellStore::AnyPending() const {
  return std::find(cells.begin(), cells.end(), CELL_PENDING) != cells.end();
}

// Null means that the cell holds a value, which the caller then formats itself. The style may be
// null; it is changed only for the long error text, which has to be clipped to the cell.
const char16_t* ImpCellText(const ImpCellStore& table, int32_t row, int32_t column, uint32_t* style) {
  const uint64_t cell = table.Get(row, column);  // pending when outside the table
  if (cell == CELL_PENDING) return u"\u2026";
  if (cell == CELL_EMPTY) return u"";
  if (cell == CELL_INVALID) {
    if (style) *style |= TEXT_CLIP | TEXT_ELLIPSIS;
    const char16_t* text = GetLangString(TEXT_INVALID_OBJECT);
    // Used when the language table gives no text or an empty one.
    return text && *text ? text : u"Error: Invalid object";
  }
  return nullptr;
}

// ---- Kinds ----

int32_t NormalisePoiKind(int32_t kind, int32_t n) {
  // Without a checked relation no table has anything to show, whatever the kind.
  if (n <= 0) return POI_OFF;
  if (kind >= POI_EDGE_X && kind < POI_X_INTERCEPTS) {
    // The low four bits are the relation's position among the checked ones. A position that is
    // gone falls back to the first relation on the same axis: with two relations, position 3 of
    // the X edges becomes position 0 of the X edges, while position 1 is kept.
    if ((kind & 0xF) >= n) return kind <= POI_EDGE_X + 9 ? POI_EDGE_X : POI_EDGE_Y;
    return kind;
  }
  if (kind >= POI_INTERSECTIONS && kind < POI_HORIZONTAL_EXTREMA) {
    // Two positions are packed here, the first relation in bits 4 to 7 and the second in bits 0 to
    // 3. If either is out of range the pair becomes positions 0 and 1. With a single relation that
    // second position is still out of range, and the intersection view then sets only its first
    // slot.
    if ((kind & 0xF) >= n || ((kind >> 4) & 0xF) >= n) return POI_INTERSECTIONS + 1;
    return kind;
  }
  return kind;
}

// Uses the number of relations checked at the moment, so the result can change when the user
// checks or unchecks one.
int32_t NormalisePoiKind(int32_t kind) { return NormalisePoiKind(kind, CountBits(CheckedSet())); }

int32_t ImpModeWord() {
  CAppInstance* app = App();
  return app ? int32_t(StateWordAt(CAppInstance::State(app), POI_KIND_BYTE)) : POI_OFF;
}

// Does nothing when the app is not current or its state cannot be had for writing.
void SetImpModeWord(int32_t kind) {
  if (CAppInstance* app = App())
    if (void* state = CAppInstance::StateForWrite(app)) SetStateWordAt(state, POI_KIND_BYTE, uint32_t(kind));
}

// Reads the word made by RelationsWord: bits 0 and 1 hold a count, and a field of four bits per
// relation follows. For 129, field 1 is (129 >> 6) & 15 = 2, which gives the digit 3; a field of 9
// gives 0.
char16_t DefinitionDigit(uint32_t word, int32_t n) {
  const uint32_t field = (word >> (4 * n + 2)) & 0xF;
  return field <= 8 ? char16_t(u'1' + field) : u'0';
}

int32_t TracingChoice(int32_t kind) {
  if (kind == POI_OFF) return 0;
  if (kind >= POI_EDGE_X && kind < POI_X_INTERCEPTS) return 1;
  return 2;
}

// ---- The common base ----

namespace {
// The placement template holds the address of this variable, not its value, so it needs static
// storage: a local would be gone when the base constructor reads it. Placement sets it afresh for
// each view.
Cbitmap* gPlacementParent = nullptr;
BitmapTemplate Placement() {
  gPlacementParent = gDesktop;
  // Without a desktop a width of 320 stands in, so that a view can still be constructed.
  return BitmapTemplate{&gPlacementParent, 0, 0, gDesktop ? gDesktop->width : 320, Grapher::PLOT_FULL_RECT.height};
}
// The base constructor needs a column description before the view's own xColumn member has been
// constructed, so a static copy serves until then. Each new view overwrites it.
NumSetup gLoadedX{};
NumSetup* LoadedX() {
  CAppInstance* app = App();
  // Cleared first, so that without the app the view gets default settings and not those of an
  // earlier one.
  gLoadedX = NumSetup{};
  if (app) LoadNumSetup(CAppInstance::State(app), NUM_X_WORD, &gLoadedX);
  return &gLoadedX;
}
}  // namespace

ABCImpNumView::ABCImpNumView(uint32_t options)
    : CNumView(Placement(), LoadedX(), static_cast<NumDataSource*>(nullptr), 0, NUM_VIEW_WINDOW_FLAGS | options) {
  CAppInstance* app = App();
  if (app) {
    const void* state = CAppInstance::State(app);
    LoadNumSetup(state, NUM_X_WORD, &xColumn);
    LoadNumSetup(state, NUM_Y_WORD, &yColumn);
  }
  // Set whatever the state says; the table of typed points changes it to its own type after this
  // constructor.
  xColumn.type = NUM_TYPE_AUTOMATIC;
  // From here on the base works on the view's own column and no longer on the static copy it was
  // constructed with.
  columnDescription = &xColumn;
  viewStart = xColumn.start;
  paintState.visibleDataColumns = std::clamp(xColumn.visibleColumns, 1, 4);
  const uint32_t checked = CheckedSet();
  if (app) InitFunctionList(&columns, EquationDescriptor(IMPLICIT_APP_INDEX), nullptr, checked);
  // A relation that has no definition or does not compile still takes a place, with a null
  // program. Positions in slots, programs and the function list therefore stay in step, and the
  // table can show an error in that relation's column.
  for (int32_t i = 0; i < columns.count && relationCount < 10; ++i) {
    slots[relationCount] = columns.FunctionNumber(i);
    programs[relationCount] = columns.definitions[i] ? CompileExpression(columns.definitions[i]) : nullptr;
    ++relationCount;
  }
  const int32_t fontSize = gCalcState ? gCalcState->persistent.fontSize : 3;
  // The three sizes share a bit field, so it is cleared before one is chosen. Size 2 leaves it
  // clear, 4 selects large, and any other size, or no state at all, selects medium.
  flags &= ~NUMVIEW_FONT_BITS;
  if (fontSize == 4)
    flags |= NUMVIEW_FONT_LARGE;
  else if (fontSize != 2)
    flags |= NUMVIEW_FONT_MEDIUM;
  Cwindow::help = uintptr_t(2 * IMPLICIT_NUMERIC_HELP + 1);
}

ABCImpNumView::~ABCImpNumView() {
  // The armed timer holds a bare pointer to this view, so it has to be stopped before the object
  // goes away.
  StopTimer();
  for (int32_t i = 0; i < relationCount; ++i) DeleteIaProgram(programs[i]);
}

void ABCImpNumView::RelationName(int32_t slot, char16_t out[3]) {
  out[0] = u'V';
  out[1] = char16_t(u'0' + (slot + 1) % 10);
  out[2] = 0;
}

bool ABCImpNumView::AnyCellsPending() { return store.AnyPending(); }

// The plain layout has one stored row per visible row; the boundary table keeps rows beyond the
// window, and the stack tables ignore the row.
void ABCImpNumView::RelayoutCells(int32_t row) { store.Layout(row, VisibleRows(), DataColumnCount()); }

const char16_t* ABCImpNumView::IndependentText(bool x) {
  return x ? u"Independent Variable X" : u"Independent Variable Y";
}

// Builds the text in helpText, which the other help functions share, so the result lasts only
// until the next of them runs. A cell without a value gives its marker text after the column's
// name.
const char16_t* ABCImpNumView::CellHelpText(int32_t column) {
  Utf16TextWriter sink;
  sink.Init(helpText, int32_t(std::size(helpText)));
  sink.AppendString(DataColumnHeader(column));
  sink.AppendString(u": ");
  const int32_t row = firstVisibleRow + selectedRow;
  if (const char16_t* marker = ImpCellText(store, row, column, nullptr))
    sink.AppendString(marker);
  else
    sink.AppendString(FormatNumCell(this, ToBcd(CellValueOf(store.Get(row, column))), width - 4));
  return helpText;
}

// Packs the slots for DefinitionDigit: four bits each from bit 2 on, and the count less one in
// bits 0 and 1. Slots 0 and 2 give 0 << 2 | 2 << 6 | 1 = 129. Seven fields end at bit 29, so an
// eighth would not fit.
uint32_t ABCImpNumView::RelationsWord() {
  uint32_t word = 0;
  for (int32_t i = 0; i < relationCount && i < 7; ++i) word |= uint32_t(slots[i]) << (4 * i + 2);
  return word | uint32_t(std::max(relationCount - 1, 0) & 3);
}

void ABCImpNumView::FormatHelp(const char16_t* pattern, int32_t slotA, int32_t slotB) {
  Utf16TextWriter sink;
  sink.Init(helpText, int32_t(std::size(helpText)));
  int32_t seen = 0;
  // The first diamond in the pattern becomes the name of slotA and any later one that of slotB, so
  // a pattern with a single diamond ignores slotB.
  for (const char16_t* c = pattern; *c; ++c)
    if (*c == u'\u25C7')
      WriteName(&sink, seen++ == 0 ? slotA : slotB);
    else
      sink.AppendChar(*c);
}

// Sets both intervals and then runs the program, which works on the intervals set last. The answer
// 3 for a missing program makes StepSearch drop the box, as it does with anything but 1 and 2.
int32_t ABCImpNumView::EvaluateBox(IaProgram* program, double xl, double xu, double yl, double yu) {
  if (!program) return 3;
  ++evaluations;
  SetXInterval(program, &xl, &xu);
  SetYInterval(program, &yl, &yu);
  return EvaluateIntervalProgram(program);
}

const char16_t* ABCImpNumView::StoreCellText(int32_t row, int32_t column, int32_t cellWidth, uint32_t* style) {
  if (const char16_t* marker = ImpCellText(store, row, column, style)) return marker;
  return FormatNumCell(this, ToBcd(CellValueOf(store.Get(row, column))), cellWidth - 4);
}

// Every data cell has a text of its own: the base asks for one only when the value is not empty.
int32_t ABCImpNumView::CellValue(BcdReal* out, int32_t, const BcdReal*, NumEvalContext*) {
  *out = IntToBcdValue(0);
  return 0;
}

const char16_t* ABCImpNumView::DataCellText(NumCellPainter* painter, int32_t column) {
  // The painter knows only the row relative to the window, while the store is addressed by
  // absolute row, hence the sum.
  auto* own = static_cast<NumViewCellPainter*>(painter);
  return StoreCellText(firstVisibleRow + own->row, column, painter->cellWidth, &own->cellStyle);
}

const char16_t* ABCImpNumView::DataColumnEchoText(int32_t column) { return CellHelpText(column); }
const char16_t* ABCImpNumView::FixedColumnEchoText(int32_t index) {
  // In a table with two fixed columns index 0 is X and index 1 is Y. A boundary table with Y
  // independent has one fixed column, and its letter turns index 0 into Y.
  return IndependentText(index == 0 && letter[0] != u'Y');
}

const char16_t* ABCImpNumView::SelectedCellEchoText(NumCellPainter*) {
  if (selectedColumn >= 1) return CellHelpText(selectedColumn - 1);
  // Data columns are selected as 1, 2 and so on, fixed ones as 0 and below. With two fixed
  // columns, a selection of -1 gives index 0 and a selection of 0 gives index 1.
  return FixedColumnEchoText(selectedColumn + FixedColumnCount() - 1);
}

const char16_t* ABCImpNumView::TitleText() {
  // 0 keeps the base's title; n shows the definition of relation n - 1.
  if (definitionShown <= 0 || definitionShown > relationCount) return CNumView::TitleText();
  const int32_t i = definitionShown - 1;
  Utf16TextWriter sink;
  sink.Init(title, int32_t(std::size(title)));
  WriteName(&sink, slots[i]);
  sink.AppendString(u": ");
  if (columns.operations && columns.operations->text) {
    const char16_t* text = columns.operations->text(slots[i], 0);
    sink.AppendString(text ? text : u"");
  }
  return title;
}

// The same calls serve saving and loading, so the order of base, table and definitionShown must be
// the same in both directions. A loaded number is clamped because the view may now have fewer
// relations than when it was saved.
void ABCImpNumView::SaveOrLoadState(RecordStream* stream, const uint32_t* optionList, int32_t optionCount) {
  CNumView::SaveOrLoadState(stream, optionList, optionCount);
  WriteExtraState(stream);
  RecordStream::TransferWord(stream, &definitionShown);
  definitionShown = std::clamp(definitionShown, 0, relationCount);
}

void ABCImpNumView::StepDefinition() {
  // Steps through the title states in a ring: with two relations 0, 1, 2 and back to 0.
  definitionShown = definitionShown >= relationCount ? 0 : definitionShown + 1;
  flags |= WINDOW_REDRAW;
}

int32_t ABCImpNumView::OnKey(WindowEvent* event) {
  const int32_t first = firstVisibleRow;
  const int32_t handled = CNumView::OnKey(event);
  // The base may have scrolled or changed the grid while it handled the key, and either can bring
  // cells that still have to be computed.
  if (firstVisibleRow != first || NeedsRelayout()) StartTimer();
  return handled;
}

int32_t ABCImpNumView::OnFocus(int32_t gaining) {
  const int32_t r = CNumView::OnFocus(gaining);
  if (gaining)
    StartTimer();
  else
    StopTimer();
  return r;
}

void ABCImpNumView::Paint() {
  // The layout comes before the base paints, so that the cells drawn belong to the rows shown.
  // Only after it are the new cells pending, which StartTimer requires.
  if (NeedsRelayout()) {
    RelayoutCells(firstVisibleRow);
    StartTimer();
  }
  CNumView::Paint();
}

// Does nothing when a timer is already armed, there is no timer list, no cell is pending, or
// another window has the focus. It can therefore be called after any change without a test.
void ABCImpNumView::StartTimer() {
  if (timer || !gTimerList || !AnyCellsPending()) return;
  if (gDesktop && gDesktop->GetFocus(0) != this) return;
  timer = TimerList::Arm(gTimerList, 1, Tick, reinterpret_cast<uintptr_t>(this));
}

void ABCImpNumView::StopTimer() {
  if (timer && gTimerList) TimerList::KillAndClear(gTimerList, &timer);
  timer = 0;
}

uint32_t ABCImpNumView::Tick(int32_t, uintptr_t argument) {
  auto* view = reinterpret_cast<ABCImpNumView*>(argument);
  // The focus can move between two ticks, so it is checked again here and the work ends at once if
  // the view no longer has it.
  if (gDesktop && gDesktop->GetFocus(0) != view) {
    view->StopTimer();
    return 1;
  }
  view->RunCells(TICK_MS);
  if (!view->AnyCellsPending()) view->StopTimer();
  return 1;
}

// Works until no cell is pending or the time is used up. The time is looked at after a step, so
// each call with pending cells makes at least one step and may run over by the length of that
// step.
void ABCImpNumView::RunCells(uint32_t limitMs) {
  if (NeedsRelayout()) RelayoutCells(firstVisibleRow);
  const uint32_t started = GetTickMs();
  const int32_t rows0 = firstVisibleRow, rows1 = firstVisibleRow + VisibleRows();
  const int32_t cols0 = int32_t(paintState.firstDataColumn);
  const int32_t cols1 = cols0 + paintState.visibleDataColumns;
  const bool byColumns = ColumnsFirst();
  bool changed = false;
  auto visible = [&](int32_t r, int32_t c) { return r >= rows0 && r < rows1 && c >= cols0 && c < cols1; };
  // The first pending cell: the visible rectangle first, then the rest of the store, in the
  // table's order.
  auto next = [&](int32_t* row, int32_t* column) {
    const int32_t outer = byColumns ? store.columns : store.rows;
    const int32_t inner = byColumns ? store.rows : store.columns;
    for (int32_t pass = 0; pass < 2; ++pass)
      for (int32_t a = 0; a < outer; ++a)
        for (int32_t b = 0; b < inner; ++b) {
          const int32_t r = store.firstRow + (byColumns ? b : a), c = byColumns ? a : b;
          // The first pass skips cells outside the visible rectangle and the second skips those
          // inside it, so a cell is examined in exactly one pass.
          if (visible(r, c) == (pass == 1)) continue;
          if (store.At(r, c) == CELL_PENDING) {
            *row = r, *column = c;
            return true;
          }
        }
    return false;
  };
  int32_t row = 0, column = 0;
  // The search starts again after every step, because ComputeCell may fill cells other than the
  // one asked for, or leave it pending after a part of the work. In the latter case the same cell
  // comes up again and its search goes on.
  while (next(&row, &column)) {
    const bool newRow = row != lastRow, newColumn = column != lastColumn;
    lastRow = row, lastColumn = column;
    if (ComputeCell(row, column, newRow, newColumn)) changed = true;
    // The unsigned difference stays right when the tick counter wraps round to 0.
    if (GetTickMs() - started > limitMs) break;
  }
  const bool pending = store.AnyPending();
  const uint32_t now = GetTickMs();
  // A redraw for each small step would take time from the computing, so partial results appear at
  // most once per PARTIAL_REPAINT_MS. When nothing is pending any more, the last change is shown
  // without waiting.
  if (changed && (!pending || now - store.lastRepaint >= PARTIAL_REPAINT_MS)) {
    store.lastRepaint = now;
    flags |= WINDOW_REDRAW;
  }
}

// ---- Point tables ----

const char16_t* CImpNumView_InOrOut::DataColumnHeader(int32_t column) {
  // One static buffer serves all calls, so a caller has to use a name before it asks for the next.
  static char16_t name[3];
  if (column < 0 || column >= RelationCount()) return u"";
  RelationName(RelationSlot(column), name);
  return name;
}

namespace {

int32_t TextWidthIn(const char16_t* text, uint32_t textStyle) {
  int32_t w = 0;
  // The size comes out of the style's bit field; the maximum limits keep the text from being
  // wrapped or cut while it is measured.
  MeasureText(nullptr, text, &w, nullptr, int32_t((textStyle & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT), INT32_MAX,
              INT32_MAX, 0, 0, 0);
  return w;
}

// A copy of the value's text within width pixels, and its width.
int32_t PairPart(ABCNumView* view, const BcdReal& value, int32_t width, char16_t* out, int32_t units) {
  const char16_t* text = FormatNumCell(view, value, std::clamp(width, 0, 255));
  // At most units - 1 characters are copied, which leaves room for the terminating zero. The width
  // returned is that of the copied text.
  const size_t n = std::min<size_t>(WideLengthSafe(text), size_t(units - 1));
  std::copy(text, text + n, out);
  out[n] = 0;
  return TextWidthIn(out, NumViewTextStyle(view));
}

}  // namespace

int32_t BracketWidth(uint32_t textStyle) {
  return TextWidthIn(u"(", textStyle) + TextWidthIn(u",", textStyle) + TextWidthIn(u")", textStyle);
}

// Both numbers are formatted at full width first and shortened only if they do not fit. With 100
// pixels between the brackets, widths 70 and 30 both stay. Widths 70 and 60 are each cut to 50.
// Widths 20 and 90 leave x its 20, and y is formatted again for 80. The result is the number of
// pixels left over.
int32_t PairCellText(Utf16TextWriter* sink, ABCNumView* view, const BcdReal& x, const BcdReal& y, int32_t width) {
  constexpr int32_t UNITS = 40;
  const int32_t available = width - BracketWidth(NumViewTextStyle(view));
  char16_t first[UNITS], second[UNITS];
  int32_t wx = PairPart(view, x, 255, first, UNITS);
  int32_t wy = PairPart(view, y, 255, second, UNITS);
  const int32_t half = available / 2;
  const int32_t xShare = wy >= half ? std::min(half, wx) : available - wy;
  const int32_t yShare = available - xShare;
  if (wx > xShare) wx = PairPart(view, x, xShare, first, UNITS);
  if (wy > yShare) wy = PairPart(view, y, yShare, second, UNITS);
  sink->AppendChar(u'(');
  sink->AppendString(first);
  sink->AppendChar(u',');
  sink->AppendString(second);
  sink->AppendChar(u')');
  return available - wx - wy;
}

void EvaluateAtXY(BcdReal* out, Grapher::PlotFunctionList* list, int32_t i, const BcdReal& x, const BcdReal& y,
                  EvalHolder* holder) {
  *out = BcdReal{};
  // With no such definition the result stays as a default value and the holder is not initialised.
  if (!list || i < 0 || i >= list->count || !list->definitions[i]) return;
  // The definition reads X and Y as variables, so both have to be bound before it is evaluated.
  Grapher::BindIndependentVariable(u"X", x);
  Grapher::BindIndependentVariable(u"Y", y);
  EvaluateInNewContext(out, &list->definitions[i], holder);
}

// Gives 1 for satisfied, 0 for not satisfied and -1 when there is no definition or its value is
// undefined. Only a value equal to 1 counts as true.
int32_t CImpNumView_InOrOut::Satisfies(int32_t i, const BcdReal& x, const BcdReal& y) {
  if (i < 0 || i >= columns.count || !columns.definitions[i]) return -1;
  BcdReal out{};
  EvalHolder holder{};
  EvaluateAtXY(&out, &columns, i, x, y, &holder);
  // The holder has a context only if the evaluation set one up, and this function has to destroy
  // it.
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  if (BcdIsUndefined(&out)) return -1;
  const BcdReal one = IntToBcdValue(1);
  return Same(out, one) ? 1 : 0;
}

int32_t CImpNumView_InOrOut::CellValue(BcdReal* out, int32_t column, const BcdReal*, NumEvalContext*) {
  *out = NumEmptyValue();
  (void)column;
  // The truth is found when the cell's text is asked for: the row's point is the painter's.
  *out = IntToBcdValue(0);
  return 0;
}

const char16_t* CImpNumView_InOrOut::DataCellText(NumCellPainter* painter, int32_t column) {
  BcdReal x{}, y{};
  auto* own = static_cast<NumViewCellPainter*>(painter);
  // A row without a complete point stays blank and is not evaluated; only a failed evaluation
  // gives the failure text.
  if (!RowPoint(firstVisibleRow + own->row, &x, &y)) return u"";
  const int32_t truth = Satisfies(column, x, y);
  if (truth < 0) return NUM_FAILED_CELL_TEXT;
  return truth ? u"True" : u"False";
}

// Spells the cell out for the selected relation, for example "True; (1,2) satisfies V1". Fixed
// columns go to the ordinary echo of the base, which bypasses the echo of the store.
const char16_t* CImpNumView_InOrOut::SelectedCellEchoText(NumCellPainter* painter) {
  if (selectedColumn < 1) return CNumView::SelectedCellEchoText(painter);
  BcdReal x{}, y{};
  if (!RowPoint(firstVisibleRow + selectedRow, &x, &y)) return u"";
  const int32_t column = selectedColumn - 1;
  const int32_t truth = Satisfies(column, x, y);
  if (truth < 0) return NUM_FAILED_CELL_TEXT;
  Utf16TextWriter sink;
  sink.Init(helpText, int32_t(std::size(helpText)));
  sink.AppendString(truth ? u"True; " : u"False; ");
  PairCellText(&sink, this, x, y, HELP_POINT_WIDTH);
  sink.AppendString(truth ? u" satisfies " : u" does not satisfy ");
  WriteName(&sink, RelationSlot(column));
  return helpText;
}

// The truth values are found while painting, so the store gets no cells, and with nothing pending
// StartTimer does not arm a timer.
CAutoNumView_Off::CAutoNumView_Off() : yViewStart(yColumn.start) { store.Layout(0, 0, 0); }

// The base zooms the X column; the Y column is zoomed the same way over the same rows.
bool CAutoNumView_Off::Zoom(int32_t kind) {
  const int32_t first = firstVisibleRow, selected = selectedRow;
  const BcdReal xStart = viewStart;
  // The base's zoom works on columnDescription and viewStart, so both are pointed at the Y column
  // for the first of two passes. The outcome is kept in yViewStart before the X values come back.
  columnDescription = &yColumn;
  viewStart = yViewStart;
  const bool zoomed = CImpNumView_InOrOut::Zoom(kind);
  yViewStart = viewStart;
  columnDescription = &xColumn;
  viewStart = xStart;
  // The first pass may have moved the window and the selection. Both are put back so that the X
  // pass starts from the same rows and the two coordinates of a row stay paired.
  firstVisibleRow = first, selectedRow = selected;
  // X is zoomed only if the Y pass succeeded.
  return zoomed && CImpNumView_InOrOut::Zoom(kind);
}

void CAutoNumView_Off::Value(int32_t row, int32_t column, BcdReal* out) {
  if (column == 0) {
    *out = IndependentValueAt(row);
    return;
  }
  // Y is the start plus the row number times the step, computed afresh for each row so that
  // rounding errors do not add up: start 0 and step 0.1 give 0.3 in row 3. Rows may be negative.
  BcdReal index{}, product{}, sum{};
  IntToBcd(row, &index);
  BcdMulInto(&product, &yColumn.step, &index);
  BcdAdd(&yViewStart, &product, &sum, Subtract(0));
  BcdRound12(0, &sum, 0);
  *out = sum;
}

bool CAutoNumView_Off::RowPoint(int32_t row, BcdReal* x, BcdReal* y) {
  Value(row, 0, x);
  Value(row, 1, y);
  return true;
}

CBYONumView::CBYONumView() {
  // Replaces the automatic type set by the base constructor. The source pointers below lead to a
  // member, so they are valid as long as the view is.
  xColumn.type = NUM_TYPE_OWN;
  SyncPaintState();
  ownSource.kind = NUM_SOURCE_VALUE_LIST;
  source = &ownSource;
  dataSource = &ownSource;
  store.Layout(0, 0, 0);
}

bool CBYONumView::RowPoint(int32_t row, BcdReal* x, BcdReal* y) {
  const NumValueList& list = paintState.values;
  // Points lie in one flat list, x at 2 * row and y right after it. With five items, row 2 would
  // need item 5 and counts as missing. The product is taken in 64 bits so that a large row cannot
  // overflow.
  if (row < 0 || 2 * int64_t(row) + 1 >= list.count) return false;
  *x = list.items[2 * row];
  *y = list.items[2 * row + 1];
  return !IsNumEmptyValue(*x) && !IsNumEmptyValue(*y);
}

namespace {
// The X column's points into the state block (its array is the view's now).
void StorePoints(const NumSetup& setup) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  // The count is written only when the state took the array, so that a new count is not combined
  // with an older array.
  if (SetStatePointer(state, 4 * NUM_X_WORD + NUM_INDEP_ARRAY_OFFSET, setup.ownValues))
    SetStateWord(state, NUM_X_WORD + 23, uint32_t(setup.ownCount));
}
}  // namespace

// X typed: the point's x, then the selection to its Y; Y typed: its y, then the next row's X. A
// row after the last appends the point with 0 for the other coordinate.
bool CBYONumView::StoreOwnValue(const BcdReal& value) {
  NumSetup& s = xColumn;
  const int32_t row = firstVisibleRow + selectedRow;
  // A selection of -1 is the X column and 0 the Y column; the relation columns to the right are
  // results and cannot be typed into.
  const int32_t k = selectedColumn >= 0 ? 1 : 0;
  if (row < 0 || selectedColumn > 0) return false;
  const int64_t index = int64_t(row) * 2 + k;
  const PackedReal packed{BcdToPacked(&value)};
  if (index >= s.ownCount) {
    // The list grows by whole points, so its end is always at a full pair. With one point stored
    // and an x typed in row 1, the index is 2 and the count becomes 4; both new items are set to 0
    // before the x goes in.
    const int32_t count = (row + 1) * 2;
    auto* grown = static_cast<PackedReal*>(MemRealloc(s.ownValues, size_t(count) * sizeof(PackedReal)));
    // The column's array and count have not been changed yet, so after a failure they still
    // describe the list as it was before.
    if (!grown) {
      FlashUiError();
      return false;
    }
    const BcdReal zero = IntToBcdValue(0);
    for (int32_t i = s.ownCount; i < count; ++i) grown[i] = PackedReal{BcdToPacked(&zero)};
    s.ownValues = grown;
    s.ownCount = count;
  }
  s.ownValues[index] = packed;
  if (k == 0) {
    SelectColumn(0);
  } else {
    SelectColumn(-1);
    MoveRow(1);
  }
  Refresh();
  return true;
}

void CBYONumView::Refresh() {
  // Growing the list may have moved the array, so the state gets the current address and count
  // before the base refreshes.
  StorePoints(xColumn);
  CImpNumView_InOrOut::Refresh();
}

bool CBYONumView::RowBefore(int32_t a, int32_t b, int32_t column, bool ascending) {
  BcdReal xa{}, ya{}, xb{}, yb{};
  const bool ha = RowPoint(a, &xa, &ya), hb = RowPoint(b, &xb, &yb);
  // A row without a complete point goes after the others in both directions. Two such rows are
  // equal, as a strict ordering needs.
  if (!ha || !hb) return ha && !hb;
  BcdReal va{}, vb{};
  if (column <= 1) {
    va = column == 0 ? xa : ya;
    vb = column == 0 ? xb : yb;
  } else {
    // Relations are ordered by their truth number, so ascending order puts failed rows (-1) first,
    // then False (0), then True (1).
    va = IntToBcdValue(Satisfies(column - 2, xa, ya));
    vb = IntToBcdValue(Satisfies(column - 2, xb, yb));
  }
  // Descending order swaps the operands and does not negate the result: equal rows then still
  // compare as equal, and the stable sort keeps their order.
  return ascending ? BcdLess(&va, &vb) : BcdLess(&vb, &va);
}

bool CBYONumView::SortRows(int32_t ascending) {
  NumSetup& s = xColumn;
  const int32_t rows = s.ownCount / 2;
  if (rows < 2) return true;
  const int32_t column = selectedColumn + 1;  // 0 X, 1 Y, 2 … the relations
  // Row numbers are sorted and not the points, because RowBefore reads the points from the live
  // list, which must not change during the sort. Afterwards the pairs are gathered in a new array:
  // if order[0] is 2, the first point comes from items 4 and 5.
  std::vector<int32_t> order(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return RowBefore(a, b, column, ascending != 0); });
  std::vector<PackedReal> sorted(static_cast<size_t>(s.ownCount));
  for (int32_t i = 0; i < rows; ++i) {
    sorted[size_t(2 * i)] = s.ownValues[2 * order[size_t(i)]];
    sorted[size_t(2 * i + 1)] = s.ownValues[2 * order[size_t(i)] + 1];
  }
  std::copy(sorted.begin(), sorted.end(), s.ownValues);
  Refresh();
  return true;
}

// ---- The Edge table ----

ABCImpNumView_Strat::ABCImpNumView_Strat(int32_t relationPosition, bool y)
    : position(relationPosition), yIndependent(y) {
  // The base has set the view up for X; with Y independent both the column and the start have to
  // be exchanged.
  if (y) {
    columnDescription = &yColumn;
    viewStart = yColumn.start;
  }
  letter[0] = y ? u'Y' : u'X';
}

// A new layout is needed before the first one, after a change of start or step, and when the
// window has scrolled. The stored start and step are those the present cells were computed for.
bool ABCImpNumView_Strat::NeedsRelayout() {
  const NumSetup& c = yIndependent ? yColumn : xColumn;
  if (store.columns == 0) return true;
  if (!Same(laidStart, viewStart) || !Same(laidStep, c.step)) return true;
  return store.firstRow != firstVisibleRow - STRAT_ROWS_ABOVE;
}

void ABCImpNumView_Strat::RelayoutCells(int32_t row) {
  const NumSetup& c = yIndependent ? yColumn : xColumn;
  // The store begins STRAT_ROWS_ABOVE rows above the window, so a short scroll upwards finds rows
  // that are already computed.
  const int32_t first = row - STRAT_ROWS_ABOVE;
  const bool sameGrid = store.columns != 0 && Same(laidStart, viewStart) && Same(laidStep, c.step);
  if (sameGrid) {
    // The kept rows move with the window; the others start again.
    const int32_t shift = first - store.firstRow;
    // Layout sets every cell to pending, so the old cells are copied out first. After a scroll
    // down by 2 the shift is 2, and what was stored row 2 becomes stored row 0.
    std::vector<uint64_t> old = store.cells;
    const int32_t oldFirst = store.firstRow;
    store.Layout(first, STRAT_ROWS, STRAT_CELLS);
    for (int32_t r = first; r < first + STRAT_ROWS; ++r)
      if (r >= oldFirst && r < oldFirst + STRAT_ROWS)
        std::copy_n(old.begin() + (r - oldFirst) * STRAT_CELLS, STRAT_CELLS, store.cells.begin() + (r - first) * STRAT_CELLS);
    // The search state of each row has to move by the same shift as its cells, or a row would
    // carry on the search of another.
    ShiftRows(shift);
  } else {
    // With another start or step the same row number means another coordinate, so neither cells
    // nor searches can be kept.
    store.Layout(first, STRAT_ROWS, STRAT_CELLS);
    laidStart = viewStart;
    laidStep = c.step;
    ResetSearch();
  }
  // Without a program there is nothing to search: the first cell of each row carries the error and
  // the rest are empty, so no cell stays pending.
  if (position >= RelationCount() || !Program(position))
    for (int32_t r = 0; r < STRAT_ROWS; ++r) {
      std::fill_n(store.cells.begin() + r * STRAT_CELLS, STRAT_CELLS, CELL_EMPTY);
      store.cells[size_t(r * STRAT_CELLS)] = CELL_INVALID;
    }
}

uint32_t ABCImpNumView_Strat::RelationsWord() {
  // The count bits stay 0, which stands for one relation.
  return position < RelationCount() ? uint32_t(RelationSlot(position)) << 2 : 0;
}

void ABCImpNumView_Strat::WriteExtraState(RecordStream* stream) {
  int32_t y = yIndependent ? 1 : 0;
  RecordStream::TransferWord(stream, &position);
  RecordStream::TransferWord(stream, &y);
}

const char16_t* ABCImpNumView_Strat::DataColumnHeader(int32_t column) {
  // The columns after the first hold further points of the same relation, so only the first
  // carries its name.
  if (column != 0 || position >= RelationCount()) return u"";
  RelationName(RelationSlot(position), header_);
  return header_;
}

CAutoNumView_Boundary::CAutoNumView_Boundary(int32_t relationPosition, bool y)
    : ABCImpNumView_Strat(relationPosition, y) {
  paintState.visibleDataColumns = std::clamp(paintState.visibleDataColumns, 2, 4);
}

// The table's start, step and zoom go back to its column of the Num settings.
CAutoNumView_Boundary::~CAutoNumView_Boundary() {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  const NumSetup& c = yIndependent ? yColumn : xColumn;
  const uint32_t w = yIndependent ? NUM_Y_WORD : NUM_X_WORD;
  // The first visible row gives the new start, so the table opens again at the place it was
  // scrolled to.
  SetStateReal(state, w, IndependentValueAt(firstVisibleRow));
  SetStateReal(state, w + 4, c.step);
  SetStateReal(state, w + 8, c.zoomFactor);
}

const char16_t* CAutoNumView_Boundary::IndependentText(bool) {
  if (position >= RelationCount()) return ABCImpNumView::IndependentText(!yIndependent);
  FormatHelp(yIndependent ? u"Y coordinate of a boundary point of \u25C7" : u"X coordinate of a boundary point of \u25C7",
             RelationSlot(position));
  return helpText;
}

const char16_t* CAutoNumView_Boundary::CellHelpText(int32_t) {
  if (position >= RelationCount()) return u"";
  // The cells hold the coordinate that is searched for, so the letter is the opposite of the one
  // in IndependentText.
  FormatHelp(yIndependent ? u"X coordinate of a boundary point of \u25C7" : u"Y coordinate of a boundary point of \u25C7",
             RelationSlot(position));
  return helpText;
}

void CAutoNumView_Boundary::ShiftRows(int32_t shift) {
  // Builds the moved rows in separate arrays, since moving them in place would overwrite rows
  // still needed in one of the two directions. Row r takes the march of row r + shift; a row from
  // outside the old range is marked as not begun.
  IntervalMarch kept[STRAT_ROWS];
  bool keptBegun[STRAT_ROWS] = {};
  for (int32_t r = 0; r < STRAT_ROWS; ++r) {
    const int32_t from = r + shift;
    if (from >= 0 && from < STRAT_ROWS) {
      kept[r] = marches[from];
      keptBegun[r] = begun[from];
    }
  }
  std::copy(std::begin(kept), std::end(kept), marches);
  std::copy(std::begin(keptBegun), std::end(keptBegun), begun);
}

// Clearing the flags is enough, because ComputeCell begins a march again when its row is next
// computed.
void CAutoNumView_Boundary::ResetSearch() { std::fill(std::begin(begun), std::end(begun), false); }

// The callback for the march: the independent coordinate is held at its narrow interval, and the
// given interval runs along the other axis.
int32_t CAutoNumView_Boundary::EvaluateOnLine(void* self, double lower, double upper) {
  auto* v = static_cast<CAutoNumView_Boundary*>(self);
  IaProgram* p = v->Program(v->position);
  return v->yIndependent ? v->EvaluateBox(p, lower, upper, v->lineLower, v->lineUpper)
                         : v->EvaluateBox(p, v->lineLower, v->lineUpper, lower, upper);
}

// Advances the search of one row by a step. The cells of a row fill from left to right in the
// order the march finds points, so the column asked for only decides the return value, which is
// true when that cell is settled.
bool CAutoNumView_Boundary::ComputeCell(int32_t row, int32_t column, bool, bool) {
  const int32_t k = row - store.firstRow;
  if (k < 0 || k >= STRAT_ROWS) return true;
  const BcdReal value = IndependentValueAt(row);
  if (!IsValidIndependent(value) || position >= RelationCount() || !Program(position)) {
    std::fill_n(store.cells.begin() + k * STRAT_CELLS, STRAT_CELLS, CELL_EMPTY);
    return true;
  }
  // All rows share these two fields, and the work may switch between rows, so they are set again
  // before each step.
  Narrow(value, &lineLower, &lineUpper);
  IntervalMarch& march = marches[k];
  if (!begun[k]) {
    double lo, hi;
    // The search runs over the window's range of the dependent axis: Y when X is independent and
    // the reverse.
    WindowRange(!yIndependent, &lo, &hi);
    march.Begin(lo, hi);
    begun[k] = true;
  }
  // The first pending cell of the row is the one the march fills next.
  int32_t next = 0;
  while (next < STRAT_CELLS && store.cells[size_t(k * STRAT_CELLS + next)] != CELL_PENDING) ++next;
  double point = 0;
  const int32_t r = march.Step(EvaluateOnLine, this, &point);
  // The march needs more steps. The cell stays pending, and RunCells will come back to it.
  if (r == MARCH_GOING) return false;
  if (r == MARCH_FOUND && next < STRAT_CELLS) {
    store.cells[size_t(k * STRAT_CELLS + next)] = CellOfValue(point);
    // The row is full, so further points of the line are not looked for.
    if (next + 1 == STRAT_CELLS) march.finished = true;
    return next == column;
  }
  // Here the march has no more points to give, so the cells still pending in the row become empty.
  std::fill(store.cells.begin() + k * STRAT_CELLS + next, store.cells.begin() + (k + 1) * STRAT_CELLS, CELL_EMPTY);
  return true;
}

// ---- Stack tables ----

void CImpNumView_Stack::RelayoutCells(int32_t) { store.Layout(0, STACK_ROWS, DataColumnCount()); }

NumColumnWidths CImpNumView_Stack::ColumnWidths() {
  const int32_t n = std::clamp(paintState.visibleDataColumns, 1, 4);
  // A stack table has no fixed column, and the data columns share the whole width: three of them
  // in 320 pixels get 106 each.
  return {0, width / n};
}

// Finds the last row with a cell that is not empty. Pending and error cells count as filled, so
// the table is at its full height during a search and shrinks when searches end.
int32_t CImpNumView_Stack::FilledRows() {
  int32_t rows = 0;
  for (int32_t r = 0; r < store.rows; ++r)
    for (int32_t c = 0; c < store.columns; ++c) {
      const uint64_t cell = store.Get(r, c);
      if (cell != CELL_EMPTY) rows = r + 1;
    }
  return rows;
}

// A row exists while some column has a value in it, or is still searching.
int32_t CImpNumView_Stack::RowTest(int32_t relativeRow) {
  const int32_t row = firstVisibleRow + relativeRow;
  // At least one row exists even when nothing was found, which leaves the selection a place.
  return row >= 0 && row < std::max(FilledRows(), 1) ? 1 : 0;
}

void CImpNumView_Stack::Value(int32_t row, int32_t, BcdReal* out) { *out = IntToBcdValue(row + 1); }

void CImpNumView_Stack::WriteExtraState(RecordStream* stream) {
  // The sizes go through locals: the words keep their place in the stream, but loaded ones do not
  // change the store.
  int32_t rows = store.rows, columnsWord = store.columns;
  RecordStream::TransferWord(stream, &rows);
  RecordStream::TransferWord(stream, &columnsWord);
}

uint32_t ABCImpNumView_Stacks::RelationsWord() {
  // A search may take several columns, so the selected column is divided by that number to reach
  // its relation. Selections of 0 and 1 both lead to the first.
  const int32_t column = std::max(selectedColumn - 1, 0) / std::max(ColumnsPerSearch(), 1);
  return column < RelationCount() ? uint32_t(RelationSlot(column)) << 2 : 0;
}

const char16_t* ABCImpNumView_Stacks::DataColumnHeader(int32_t column) {
  if (column < 0 || column >= RelationCount()) return u"";
  RelationName(RelationSlot(column), header_);
  return header_;
}

CAutoNumView_Intercepts::CAutoNumView_Intercepts(bool y) : yIntercepts(y) {
  selectedColumn = 1;
  marches.resize(size_t(RelationCount()));
  found.assign(size_t(RelationCount()), 0);
  // The layout has to come before the error cells are written below, since it sets every cell to
  // pending.
  RelayoutCells(0);
  for (int32_t i = 0; i < RelationCount(); ++i) {
    double lo, hi;
    WindowRange(y, &lo, &hi);
    marches[size_t(i)].Begin(lo, hi);
    if (!Program(i)) {
      for (int32_t r = 0; r < STACK_ROWS; ++r) store.At(r, i) = r ? CELL_EMPTY : CELL_INVALID;
      marches[size_t(i)].finished = true;
    }
  }
}

const char16_t* CAutoNumView_Intercepts::CellHelpText(int32_t column) {
  if (column < 0 || column >= RelationCount()) return u"";
  FormatHelp(yIntercepts ? u"Y coordinate of Y-intercept of \u25C7" : u"X coordinate of X-intercept of \u25C7",
             RelationSlot(column));
  return helpText;
}

int32_t CAutoNumView_Intercepts::EvaluateOnAxis(void* self, double lower, double upper) {
  auto* v = static_cast<CAutoNumView_Intercepts*>(self);
  // On the Y axis X is exactly 0 and the given interval runs along Y, and the reverse for
  // X-intercepts. The program comes from the marching field, which ComputeCell sets before each
  // step.
  const double zero = 0;
  return v->yIntercepts ? v->EvaluateBox(v->marching, zero, zero, lower, upper)
                        : v->EvaluateBox(v->marching, lower, upper, zero, zero);
}

// Each column has one march, which fills it from the top. The result is true once the row asked
// for has been reached or the search has ended.
bool CAutoNumView_Intercepts::ComputeCell(int32_t row, int32_t column, bool, bool) {
  if (column < 0 || column >= RelationCount()) return true;
  IntervalMarch& march = marches[size_t(column)];
  int32_t& count = found[size_t(column)];
  marching = Program(column);
  double point = 0;
  const int32_t r = march.Step(EvaluateOnAxis, this, &point);
  if (r == MARCH_GOING) return false;
  if (r == MARCH_FOUND && count < STACK_ROWS) {
    store.At(count, column) = CellOfValue(point);
    ++count;
    if (count == STACK_ROWS) march.finished = true;
    return count > row;
  }
  // No further point will come, so the rest of the column becomes empty and stops being pending.
  for (int32_t k = count; k < STACK_ROWS; ++k) store.At(k, column) = CELL_EMPTY;
  march.finished = true;
  return true;
}

// ---- Tables of points ----

ABCImpNumView_XYStackBase::ABCImpNumView_XYStackBase(uint32_t options) : CImpNumView_Stack(options | NUMVIEW_PAIRED) {
  selectedColumn = 1;
  // A point takes two columns, so both have to fit in the window.
  paintState.visibleDataColumns = std::max(paintState.visibleDataColumns, 2);
}

ABCImpNumView_XYStackBase::~ABCImpNumView_XYStackBase() = default;

const char16_t* ABCImpNumView_XYStackBase::DataColumnHeader(int32_t column) {
  // Two neighbouring columns hold the x and y of one search and share its relation's name.
  const int32_t s = column / 2;
  if (column < 0 || s >= SearchCount() || SearchSlot(s) < 0) return u"";
  RelationName(SearchSlot(s), header_);
  return header_;
}

// Starts all searches from the beginning; points found before are lost. Each search gets two
// columns, its own grid over the window and a stack with a single box.
void ABCImpNumView_XYStackBase::RelayoutCells(int32_t) {
  const int32_t n = SearchCount();
  store.Layout(0, STACK_ROWS, 2 * n);
  searches.assign(size_t(n), Search{});
  double x0, x1, y0, y1;
  WindowRange(false, &x0, &x1);
  WindowRange(true, &y0, &y1);
  for (int32_t s = 0; s < n; ++s) {
    Search& search = searches[size_t(s)];
    const bool grid = MakeGridAxis(x0, x1, &search.gx) && MakeGridAxis(y0, y1, &search.gy);
    search.mx = ImpAxisMapping{search.gx.centre, search.gx.unit, x0, x1};
    search.my = ImpAxisMapping{search.gy.centre, search.gy.unit, y0, y1};
    if (!SearchProgram(s)) {
      for (int32_t r = 0; r < STACK_ROWS; ++r) store.At(r, 2 * s) = store.At(r, 2 * s + 1) = r ? CELL_EMPTY : CELL_INVALID;
      search.done = true;
      continue;
    }
    // An empty or inverted window has no grid: nothing to find.
    if (!grid) {
      for (int32_t r = 0; r < STACK_ROWS; ++r) store.At(r, 2 * s) = store.At(r, 2 * s + 1) = CELL_EMPTY;
      search.done = true;
      continue;
    }
    search.stack.reserve(2 * size_t(BOX_STACK_SIZE));
    // The first box covers the whole grid, at the top level with its corner at 0. A box is two
    // words, x pushed before y, and StepSearch pops them in the reverse order.
    search.stack.push_back(BoxWord(GRID_LEVELS, 0));
    search.stack.push_back(BoxWord(GRID_LEVELS, 0));
    search.ready = true;
  }
}

// One box of search s: skipped, split, or its centre a found point.
bool ABCImpNumView_XYStackBase::StepSearch(int32_t s) {
  Search& search = searches[size_t(s)];
  if (search.done) return false;
  // The search ends when no box is left or the table is full; the rows not reached become empty.
  if (search.stack.empty() || search.count >= STACK_ROWS) {
    for (int32_t r = search.count; r < STACK_ROWS; ++r) store.At(r, 2 * s) = store.At(r, 2 * s + 1) = CELL_EMPTY;
    search.done = true;
    return true;
  }
  const uint64_t by = search.stack.back();
  search.stack.pop_back();
  const uint64_t bx = search.stack.back();
  search.stack.pop_back();
  // Boxes are square in grid units, so the level of the x word serves for both axes. A level of 3
  // means a side of 8 units.
  const int32_t level = BoxLevel(bx);
  const double cx0 = double(BoxCorner(bx)), cy0 = double(BoxCorner(by));
  const double side = std::ldexp(1.0, level);
  // Near a point found already (in grid units)?
  auto near = [&](double margin) {
    for (int32_t i = 0; i < search.count; ++i) {
      const double px = search.xs[size_t(i)], py = search.ys[size_t(i)];
      if (px >= cx0 - margin && px <= cx0 + side + margin && py >= cy0 - margin && py <= cy0 + side + margin) return true;
    }
    return false;
  };
  auto within = [&] {
    for (int32_t i = 0; i < search.count; ++i) {
      const double px = search.xs[size_t(i)], py = search.ys[size_t(i)];
      if (cx0 >= px - DUPLICATE_UNITS && cx0 + side <= px + DUPLICATE_UNITS && cy0 >= py - DUPLICATE_UNITS &&
          cy0 + side <= py + DUPLICATE_UNITS)
        return true;
    }
    return false;
  };
  // A box that lies wholly within the duplicate distance of a known point could only give that
  // point again, so it is dropped before the costly evaluation.
  if (within()) return false;
  const double xl = search.gx.Lower(BoxCorner(bx)), xu = search.gx.Upper(BoxCorner(bx), level);
  const double yl = search.gy.Lower(BoxCorner(by)), yu = search.gy.Upper(BoxCorner(by), level);
  const int32_t answer = EvaluateBox(SearchProgram(s), xl, xu, yl, yu);
  if (answer == 0) return false;
  // An answer of 1 splits the box as long as its level allows. An answer of 2 is accepted at once
  // unless a known point is near; then the box is split, so that its parts farther away can still
  // give a new point. At level 0 either answer counts as found.
  const bool split = level > 0 && (answer == 1 || (answer == 2 && near(DUPLICATE_UNITS)));
  if (answer != 1 && answer != 2) return false;
  if (!split) {
    const int32_t k = search.count++;
    // The centre is kept in grid units for the duplicate tests, which compare it with box corners;
    // the table gets window coordinates.
    const double gxC = cx0 + side / 2, gyC = cy0 + side / 2;
    search.xs.push_back(gxC);
    search.ys.push_back(gyC);
    // The box's middle (its corner at the finest level), kept within the window.
    const uint64_t size = uint64_t(1) << level, offset = level ? size / 2 : 0;
    double xSpan[3], ySpan[3];
    ImpPixelSpan(xSpan, search.mx, BoxCorner(bx), size, offset);
    ImpPixelSpan(ySpan, search.my, BoxCorner(by), size, offset);
    store.At(k, 2 * s) = CellOfValue(xSpan[1]);
    store.At(k, 2 * s + 1) = CellOfValue(ySpan[1]);
    return true;
  }
  const int32_t child = level - 1;
  // Each child has half the side: a level 3 box with its corner at 8 gives children at 8 and 12 on
  // that axis. The last one pushed is the next one visited, so the search goes deep before it goes
  // wide and the stack stays short.
  const uint64_t half = uint64_t(1) << child;
  // The upper children first, so that the lower-left one is visited next.
  for (int32_t j = 1; j >= 0; --j)
    for (int32_t i = 1; i >= 0; --i) {
      search.stack.push_back(BoxWord(child, BoxCorner(bx) + (i ? half : 0)));
      search.stack.push_back(BoxWord(child, BoxCorner(by) + (j ? half : 0)));
    }
  return false;
}

bool ABCImpNumView_XYStackBase::ComputeCell(int32_t row, int32_t column, bool, bool) {
  const int32_t s = column / 2;
  if (s < 0 || s >= int32_t(searches.size())) return true;
  // One call handles one box, which may settle no cell at all; RunCells keeps asking until the
  // cell is no longer pending or the time is up.
  StepSearch(s);
  return store.At(row, column) != CELL_PENDING;
}

CAutoNumView_Intersections::CAutoNumView_Intersections(int32_t first, int32_t second) {
  if (first < RelationCount() && second < RelationCount() && first != second) {
    firstSlot = RelationSlot(first);
    secondSlot = RelationSlot(second);
    CalcValue* a = columns.definitions[first];
    CalcValue* b = columns.definitions[second];
    // Both definitions are joined with AND into one condition, so the box search is the same as
    // for a single relation. Each has to compile by itself first.
    if (a && b && Program(first) && Program(second)) combined = CompileCondition(MakeBinary(a, BUILD_AND, b));
  } else if (first < RelationCount()) {
    firstSlot = RelationSlot(first);
  }
  // Comes last because the layout asks for the number of searches and their program at once, and
  // marks the columns as invalid when there is none.
  RelayoutCells(0);
}

CAutoNumView_Intersections::~CAutoNumView_Intersections() { DeleteIaProgram(combined); }

uint32_t CAutoNumView_Intersections::RelationsWord() {
  // The lowest bit stands for two relations. Slots 0 and 3 give 3 << 6 | 1 = 193; a slot that is
  // not set is written as 0.
  return uint32_t(std::max(firstSlot, 0)) << 2 | uint32_t(std::max(secondSlot, 0)) << 6 | 1;
}

const char16_t* CAutoNumView_Intersections::CellHelpText(int32_t) {
  if (firstSlot < 0 || secondSlot < 0) return u"";
  FormatHelp(u"Intersection point of \u25C7 and \u25C7", firstSlot, secondSlot);
  return helpText;
}

ABCImpNumView_XYStacks::~ABCImpNumView_XYStacks() {
  // These programs were built from the relations and belong to this class; the base deletes only
  // the compiled relations themselves.
  for (IaProgram* p : made_) DeleteIaProgram(p);
}

uint32_t ABCImpNumView_XYStacks::RelationsWord() {
  const int32_t s = std::max(selectedColumn - 1, 0) / 2;
  return s < RelationCount() ? uint32_t(RelationSlot(s)) << 2 : 0;
}

IaProgram* ABCImpNumView_XYStacks::SearchProgram(int32_t s) {
  if (s < 0 || s >= RelationCount()) return nullptr;
  if (made_.size() < size_t(RelationCount())) {
    made_.resize(size_t(RelationCount()), nullptr);
    tried_.resize(size_t(RelationCount()), false);
  }
  // A program is built at its first use and kept. The separate flag also remembers a failed
  // attempt, since StepSearch asks for the program at every box and would otherwise build it again
  // each time.
  if (!tried_[size_t(s)]) {
    tried_[size_t(s)] = true;
    made_[size_t(s)] = Program(s) ? RelationProgram(s) : nullptr;
  }
  return made_[size_t(s)];
}

// The layout is started here and not in a base constructor, because it needs RelationProgram of
// this class and the horizontal member.
CAutoNumView_Extrema::CAutoNumView_Extrema(bool h) : horizontal(h) { RelayoutCells(0); }

// A horizontal extremum is where the relation's tangent is horizontal: ∂F/∂X = 0.
IaProgram* CAutoNumView_Extrema::RelationProgram(int32_t index) {
  if (index < 0 || index >= columns.count || !columns.definitions[index]) return nullptr;
  return BuildTangentCondition(columns.definitions[index], !horizontal);
}

const char16_t* CAutoNumView_Extrema::CellHelpText(int32_t column) {
  const int32_t s = column / 2;
  if (s < 0 || s >= RelationCount()) return u"";
  FormatHelp(horizontal ? u"Horizontal extremum of \u25C7" : u"Vertical extremum of \u25C7", RelationSlot(s));
  return helpText;
}

CAutoNumView_Inflections::CAutoNumView_Inflections() { RelayoutCells(0); }

IaProgram* CAutoNumView_Inflections::RelationProgram(int32_t index) {
  if (index < 0 || index >= columns.count || !columns.definitions[index]) return nullptr;
  return BuildInflectionCondition(columns.definitions[index]);
}

const char16_t* CAutoNumView_Inflections::CellHelpText(int32_t column) {
  const int32_t s = column / 2;
  if (s < 0 || s >= RelationCount()) return u"";
  FormatHelp(u"Inflection point of \u25C7", RelationSlot(s));
  return helpText;
}

// ---- Opening ----

namespace {

ABCNumView* Installed(ABCImpNumView* view) {
  // The allocation does not throw, so a failed one arrives here as null and is passed on.
  if (!view) return nullptr;
  // Stack tables lay themselves out in their constructors; this is for views that still have no
  // cells.
  if (view->store.columns == 0 && view->DataColumnCount() > 0 && view->NeedsRelayout())
    view->RelayoutCells(view->firstVisibleRow);
  SetSoftKeys(ImpNumViewKeys(view));
  return view;
}

// The stratified (Edge) table: the relation's position in the low four bits, 16 for X independent.
ABCNumView* CreateStratNumView(int32_t argument) {
  return Installed(new (std::nothrow) CAutoNumView_Boundary(argument & 0xF, (argument & 16) == 0));
}
ABCNumView* MakeIntercepts() {
  return Installed(new (std::nothrow) CAutoNumView_Intercepts(ImpModeWord() == POI_Y_INTERCEPTS));
}
ABCNumView* MakeIntersections() {
  // The pair comes from the stored mode word and not from an argument, so the word has to be up to
  // date before this is called.
  const int32_t kind = ImpModeWord();
  return Installed(new (std::nothrow) CAutoNumView_Intersections((kind >> 4) & 0xF, kind & 0xF));
}
ABCNumView* MakeExtrema(uint32_t flagBits) {
  return Installed(new (std::nothrow) CAutoNumView_Extrema((flagBits & AUTO_VIEW_EXACT_EXTREMA) != 0));
}
ABCNumView* MakeInflections() { return Installed(new (std::nothrow) CAutoNumView_Inflections()); }
ABCNumView* MakeOff() { return Installed(new (std::nothrow) CAutoNumView_Off()); }

ABCNumView* CurrentView() { return dynamic_cast<ABCNumView*>(gCalcState ? gCalcState->numWindow : nullptr); }
void SetCurrentView(ABCNumView* view) {
  if (!gCalcState) return;
  gCalcState->numWindow = view;
  if (view) InstallNumView(view, IMPLICIT_NUMERIC_HELP);
}
uint8_t SelectionByte(ABCNumView* view) { return uint8_t(view->selectedColumn); }
void SetSelectionByte(ABCNumView* view, uint8_t byte) {
  // Fixed columns have selections of 0 and below, so the byte is read as signed: -1 is saved as
  // 255 and comes back as -1. A selection that this table does not have is ignored.
  const int32_t column = int8_t(byte);
  if (column >= 1 - view->FixedColumnCount() && column <= view->DataColumnCount()) view->SelectColumn(column);
}

}  // namespace

ABCNumView* CreateImpNumView(int32_t kind) {
  // The bits above the low nine choose the family, and the low bits carry positions. For boundary
  // tables 16 is added when X is independent. Intercept and intersection tables read the stored
  // mode word again, so it should hold the same kind.
  switch (kind >> 9) {
    case 2: return CreateStratNumView((kind >= POI_EDGE_X && kind <= POI_EDGE_X + 9 ? 16 : 0) + (kind & 0xF));
    case 3: return MakeIntercepts();
    case 4: return MakeIntersections();
    case 5: return MakeExtrema(kind == POI_HORIZONTAL_EXTREMA ? AUTO_VIEW_EXACT_EXTREMA : 0);
    case 6: return MakeInflections();
    default: return MakeOff();
  }
}

// Collects this app's functions in one table, through which the shared code can read the mode and
// create these views without knowing their classes.
AutoNumViewServices ImplicitNumViewServices() {
  AutoNumViewServices s;
  s.normaliseKind = [](int32_t kind) { return NormalisePoiKind(kind); };
  s.currentKind = ImpModeWord;
  s.storeKind = SetImpModeWord;
  s.currentView = CurrentView;
  s.setCurrentView = SetCurrentView;
  s.createBoundary = CreateStratNumView;
  s.createIntercepts = MakeIntercepts;
  s.createIntersections = MakeIntersections;
  s.createExtrema = MakeExtrema;
  s.createInflections = MakeInflections;
  s.createOff = MakeOff;
  s.selectionByte = SelectionByte;
  s.setSelectionByte = SetSelectionByte;
  return s;
}

void InstallImplicitNumViews() { InstallAutoNumViewServices(ImplicitNumViewServices()); }

void OpenAutoNumView(int32_t kind) {
  // The services have to be in place first, since the shared creation works through them.
  InstallImplicitNumViews();
  CreateAutoNumView(kind);
}

int32_t OpenImplicitNumericView(const AppViewEntry*) {
  CAppInstance* app = App();
  if (!app || !gCalcState || !gDesktop) return 0;
  gCalcState->numWindow = nullptr;  // the view left before deleted it
  // Typed points have their own view and do not depend on the mode word. It has no stored cells,
  // so only the soft keys are set and no layout is made.
  if (StateWordAt(CAppInstance::State(app), WORD_NUM_TYPE_BYTE) == NUM_TYPE_OWN) {
    auto* view = new (std::nothrow) CBYONumView();
    if (!view) return 0;
    SetSoftKeys(ImpNumViewKeys(view));
    SetCurrentView(view);
    return 1;
  }
  InstallImplicitNumViews();
  const int32_t kind = NormalisePoiKind(ImpModeWord());
  // The corrected kind is stored before the view is created, because the creating functions read
  // the word. It also replaces a kind whose relation has been unchecked.
  SetImpModeWord(kind);
  SetCurrentView(CreateImpNumView(kind));
  // 0 tells the caller that no view could be created.
  return gCalcState->numWindow ? 1 : 0;
}

}  // namespace implicitapp
