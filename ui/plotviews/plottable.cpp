/*
 * Builds the numeric view that serves as a plot's table and keeps it in step with the plot model.
 * A creator has to be installed before Init runs, because Init copies the column template and then
 * asks that creator for the view. Afterwards the methods carry the model's current item, trace x
 * and x step into the view, and StreamState saves and restores its selection and font options. The
 * view may be null, so the methods that use it test it first.
 */
#include "ui/plotviews/plottable.h"

#include "core/memory.h"
#include <algorithm>

#include "ui/display/desktop.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/windows/recordstream.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

namespace {

TableViewCreator g_tableViewCreator = nullptr;

}  // namespace

void InstallTableViewCreator(TableViewCreator creator) { g_tableViewCreator = creator; }

CTable::~CTable() {
  // The view goes first because it was created with a pointer to columnDescription, whose values
  // are released next.
  delete view;
  view = nullptr;
  MemFree(columnDescription.ownValues);
  columnDescription.ownValues = nullptr;
}

int32_t CTable::Init(const BitmapTemplate& placement, const NumSetup& columnTemplate, CPlotModel* plotModel,
                     uint32_t flags) {
  model = plotModel;
  columnDescription = columnTemplate;
  // The copy owns its own block of values, so that the template's stays the template's.
  columnDescription.ownValues = nullptr;
  // Pointer and count are set again together after a successful allocation; if it fails, the table
  // carries on with no values of its own instead of a count without a block.
  columnDescription.ownCount = 0;
  if (columnTemplate.ownValues && columnTemplate.ownCount > 0) {
    size_t bytes = sizeof(PackedReal) * size_t(columnTemplate.ownCount);
    if (auto* copy = static_cast<PackedReal*>(MemAlloc(bytes))) {
      for (int32_t i = 0; i < columnTemplate.ownCount; ++i) copy[i] = columnTemplate.ownValues[i];
      columnDescription.ownValues = copy;
      columnDescription.ownCount = columnTemplate.ownCount;
    }
  }
  if (!g_tableViewCreator) return 0;
  NumDataSource* source = plotModel ? plotModel->Source() : nullptr;
  // The view gets the address of this table's copy, not of the template, so the table must outlive
  // the view.
  view = g_tableViewCreator(placement, &columnDescription, source, 0, flags | TABLE_VIEW_FLAGS);
  if (!view) return 0;
  view->paintState.visibleDataColumns = (view->flags & NUMVIEW_TWO_DATA_COLUMNS) ? 2 : 1;
  return 1;
}

void CTable::SelectedValue(BcdReal* result) {
  *result = view ? view->IndependentValueAt(view->firstVisibleRow + view->selectedRow) : BcdReal{};
}

void CTable::SetFirstColumn() {
  if (!view || !model) return;
  // A negative current item means there is none to show, and column 0 is taken instead.
  view->SetFirstColumn(std::max(model->CurrentItem(), 0));
  view->ClampColumnToVisible();
}

void CTable::BaseStep(BcdReal* out) {
  if (model && model->mainSketch)
    model->mainSketch->XStep(out);
  else if (model)
    model->SetupXStep(out);
  else
    *out = BcdReal{};
}

void CTable::FollowCursor(int32_t busy) {
  if (busy || !view || !model) return;
  BcdReal step{};
  BaseStep(&step);
  view->CenterOn(model->traceX, step);
}

void CTable::PaintText(Utf16TextWriter* writer) {
  if (view) PaintCells(view, writer, NumRepaintRange{});
}

void CTable::StreamState(RecordStream* stream) {
  if (!view) return;
  int32_t row = view->selectedRow;
  uint32_t options = view->CollectFlagList(TABLE_STATE_OPTIONS);
  RecordStream::TransferWord(stream, &row);
  RecordStream::TransferWord(stream, &options);
  // Writing ends here, as does a failed read, so a damaged stream leaves the view's selection and
  // options as they were.
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  view->ApplyFlagList(TABLE_STATE_OPTIONS, options);
  // The font options are applied before this clamp because the font can change how many rows are
  // visible.
  view->selectedRow = std::clamp(row, 0, view->VisibleRows() - 1);
  // With row 3 selected the first visible row becomes -3, and SelectedValue then asks for row -3 +
  // 3 = 0, the start.
  view->firstVisibleRow = -view->selectedRow;
  view->Refresh();
}

NumSetup DefaultTableSetup() {
  NumSetup setup{};
  IntToBcd(0, &setup.start);
  BcdReal one{}, ten{};
  IntToBcd(1, &one);
  IntToBcd(10, &ten);
  BcdDivRound(&one, &ten, &setup.step);
  IntToBcd(4, &setup.zoomFactor);
  setup.visibleColumns = 1;
  return setup;
}

void SetSplitTableFontSize(CTable* table, int32_t row) {
  if (!table || !table->view) return;
  if (gDesktop) gDesktop->DropCaret();
  table->view->SetFontSize(row == 2 ? NUMVIEW_FONT_LARGE : row == 1 ? NUMVIEW_FONT_MEDIUM : 0);
}

CTable* CreatePolarTable(CPlotModel* model, const BitmapTemplate& placement, const NumSetup& columnTemplate) {
  auto* table = new CPolarTable;
  table->Init(placement, columnTemplate, model, POLAR_TABLE_FLAGS);
  return table;
}

}  // namespace Grapher
