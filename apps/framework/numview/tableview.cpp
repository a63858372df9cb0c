/*
 * Shows a plot model's curves as a table and ties the selected row to the plot cursor in both
 * directions. A tap moves the trace, or the free cursor when tracing is off, to the row's x;
 * FollowCursor re-centres the table on the model's trace x. CreateSplitTable chooses class,
 * options and bounds by app index, while MakeTableView is the creator that InstallTableViews
 * registers. The model may be null, in which case the view has no data columns and its texts are
 * empty.
 */
#include "apps/framework/numview/tableview.h"

#include <algorithm>
#include <new>

#include "core/calcstate.h"
#include "core/textwriter.h"
#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

namespace {

constexpr uint32_t APP_FUNCTION = 0, APP_PARAMETRIC = 5, APP_POLAR = 6, APP_SEQUENCE = 7, APP_RAZEDEVI = 17;

ABCNumView* MakeTableView(const BitmapTemplate& placement, NumSetup* setup, NumDataSource*, uint32_t,
                          uint32_t flags) {
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  return new (std::nothrow) CTable::CTableView(placement, setup, model, flags);
}

}  // namespace

CTable::CTableView::CTableView(const BitmapTemplate& placement, NumSetup* setup, CPlotModel* plotModel,
                               uint32_t options)
    : ABCNumView(placement, setup, plotModel ? plotModel->IndependentVariable() : nullptr, 0, options),
      model(plotModel) {}

void CTable::CTableView::Paint() {
  if ((flags & WINDOW_REDRAW) && gDesktop) gDesktop->DropCaret();
  ABCNumView::Paint();
}

int32_t CTable::CTableView::OnPointer(WindowEvent* event, int32_t grabbed) {
  const int32_t taken = ABCNumView::OnPointer(event, grabbed);
  if (event->type != EVENT_TAP || !model || !model->mainSketch || !gCalcState) return taken;
  // The selected row counts from the first visible one: first row 20 and selection 3 read the
  // value of row 23.
  const BcdReal x = IndependentValueAt(firstVisibleRow + selectedRow);
  // Neither x being less than the other means they are equal, so a tap on the x already traced
  // leaves the plot alone, as does an undefined x.
  if (BcdIsUndefined(&x) || (!BcdLess(&x, &gCalcState->lastTracedX) && !BcdLess(&gCalcState->lastTracedX, &x)))
    return taken;
  CSketch* sketch = model->mainSketch;
  if (gCalcState->traceWord & TRACE_ON) {
    if (model->SetLastTracedX(x, 0)) sketch->TraceToCurrentX();
  } else {
    sketch->CursorMoveTo(ValueToPixel(&sketch->xAxis, x), sketch->cursor.y, 1);
  }
  return taken;
}

NumColumnWidths CTable::CTableView::ColumnWidths() {
  // The two widths add up to one more than the view's width: a view 160 wide gives 81 and 80, one
  // 161 wide gives 81 and 81.
  const int32_t data = (width + 1) / 2;
  return {width - data + 1, data};
}

int32_t CTable::CTableView::DataColumnCount() { return model ? model->list.count : 0; }

const char16_t* CTable::CTableView::DataColumnHeader(int32_t column) {
  // The text is built in a member buffer, so the next call overwrites the header returned by this
  // one.
  header_[0] = 0;
  if (!model) return header_;
  Utf16TextWriter writer;
  writer.Init(header_, int32_t(sizeof header_ / sizeof header_[0]));
  model->ItemName(column, &writer);
  return header_;
}

const char16_t* CTable::CTableView::DataColumnEchoText(int32_t column) {
  return model ? model->ItemDefinitionText(column) : u"";
}

int32_t CTable::CTableView::CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) {
  *out = NumEmptyValue();
  // A result of 1 means no usable value; for a column outside the list, out keeps the empty value
  // set above.
  if (!model || column < 0 || column >= model->list.count) return 1;
  model->EvaluateItem(out, column, *first, context ? context->Get() : nullptr);
  return BcdIsUndefined(out) ? 1 : 0;
}

const char16_t* CTable::CTableView::SelectedCellEchoText(NumCellPainter* painter) {
  const BcdReal x = painter->selectedRowValue;
  if (IsNumEmptyValue(x)) return u"";
  Utf16TextWriter writer;
  writer.Init(selected_, int32_t(sizeof selected_ / sizeof selected_[0]));
  if (flags & NUMVIEW_NO_INDEPENDENT) {
    writer.AppendString(letter);
    writer.AppendString(u": ");
  }
  writer.AppendString(FormatNumCell(this, x, width - 4));
  return selected_;
}

bool CTable::CTableView::EditFromBottomLine(WindowEvent*) { return model && model->OpenModelView(14) != nullptr; }

// ---- The apps' tables ----

void CFunctionTable::FollowCursor(int32_t) {
  if (!view || !model) return;
  BcdReal step{};
  CSketch* sketch = model->mainSketch;
  if (sketch) {
    PlotRange range;
    CurrentWindow(&sketch->xAxis, &range);
    // The span sits one bit up in the axis flags, and the minimum of 1 prevents a division by
    // zero. An x window from -8 to 8 over 320 pixels gives a step of 16 / 320 = 0.05.
    const int32_t span = std::max(int32_t((sketch->xAxis.flags & SKETCH_AXIS_SPAN_MASK) >> 1), 1);
    BcdReal width{}, pixels{};
    BcdSubRound(&range.max, &range.min, &width);
    IntToBcd(span, &pixels);
    BcdDivRound(&width, &pixels, &step);
  } else {
    model->SetupXStep(&step);
  }
  view->CenterOn(model->traceX, step);
}

void CSequenceTable::FollowCursor(int32_t busy) {
  // Unlike the Function table, this one stays where it is while the plot is busy.
  if (busy || !view || !model) return;
  BcdReal one{};
  IntToBcd(1, &one);
  view->CenterOn(model->traceX, one);
}

CTable* CreateSplitTable(uint32_t appIndex, CPlotModel* model, const BitmapTemplate& placement) {
  CTable* table = nullptr;
  uint32_t options = NUMVIEW_NO_BOTTOM_LINE;
  switch (appIndex) {
    case APP_FUNCTION:
      table = new (std::nothrow) CFunctionTable;
      break;
    case APP_SEQUENCE:
      table = new (std::nothrow) CSequenceTable;
      break;
    case APP_PARAMETRIC:
      options |= NUMVIEW_NO_INDEPENDENT;
      table = new (std::nothrow) CTable;
      break;
    case APP_POLAR:
    case APP_RAZEDEVI:
      table = new (std::nothrow) CTable;
      break;
    default:
      return nullptr;
  }
  if (!table) return nullptr;
  // A table whose Init fails is deleted here, so the caller gets either a ready table or null.
  if (!table->Init(placement, DefaultTableSetup(), model, options)) {
    delete table;
    return nullptr;
  }
  if (appIndex == APP_SEQUENCE) {
    BcdReal one{};
    IntToBcd(1, &one);
    table->view->SetBounds(one, MakeBcdReal(BCD_KIND_PLUS_INFINITY, 0, 0));
    // Start and step are forced to 1 only when there is no curve to show; otherwise the table's
    // own settings stay.
    if (!model || model->list.count == 0) table->view->SetStartAndStep(one, one, false);
  }
  return table;
}

void InstallTableViews() { InstallTableViewCreator(MakeTableView); }

}  // namespace Grapher
