/*
 * Runs one results view at a time. Opening prepares and computes the current app's analyses, parks
 * the result array and a table of row numbers in gCalcState, and hands the view a mask of the
 * analyses that had data. To fill a cell, the view turns row number and column back into a result
 * index and an analysis, then looks the value up in the shared array. The view's destructor
 * releases those core records, so they must not be replaced while a view is open.
 */
#include "apps/stats/statistics/statresultsview.h"

#include <algorithm>
#include <new>

#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics/statcolumns.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/services/uilinks.h"

namespace statistics {

namespace {

constexpr uint8_t KEY_PASSED_ON = 60;
constexpr uint32_t STATS_VIEW_FLAGS = 0x404000;
constexpr int32_t LONG_LABEL_WIDTH = 204;

CStatResultsView* gView = nullptr;

void ReleaseCoreRecords() {
  if (!gCalcState) return;
  MemFree(gCalcState->statResults);
  gCalcState->statResults = nullptr;
  gCalcState->statResultCount = 0;
  // The row table is a block of its own, so it is freed before the NumSetup that points to it.
  if (auto* setup = static_cast<NumSetup*>(gCalcState->statNumSetup)) {
    MemFree(setup->ownValues);
    delete setup;
  }
  gCalcState->statNumSetup = nullptr;
}

void ShowFailure(const StatAnalysisApp* app, int32_t status, int32_t analysis) {
  char16_t text[MESSAGE_TEXT_UNITS];
  StatFailureText(app->letter, status, analysis, text, MESSAGE_TEXT_UNITS);
  ShowTextMessageBox(text);
}

}  // namespace

CStatResultsView::CStatResultsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask,
                                   const StatAnalysisApp* owner)
    : CNumView(placement, setup, static_cast<NumDataSource*>(nullptr), 0, STATS_VIEW_FLAGS),
      columnMask(mask),
      app(owner) {
  // A single analysis leaves room for the long descriptions. The visible count is held to 1-4, so
  // five analyses still show four columns at a time.
  longLabels = DataColumnCount() == 1;
  paintState.visibleDataColumns = std::min(std::max(DataColumnCount(), 1), 4);
  SyncPaintState();
}

CStatResultsView::~CStatResultsView() {
  // Covers a view deleted by some way other than CloseStatResultsView, which clears gView itself.
  if (gView == this) gView = nullptr;
  ReleaseCoreRecords();
}

int32_t CStatResultsView::DataColumnCount() {
  int32_t n = 0;
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) n += (columnMask >> a) & 1;
  return n;
}

int32_t CStatResultsView::AnalysisOfColumn(int32_t column) const {
  // Finds the column-th set bit; column counts down on set bits alone. With mask 0b10100 and
  // column 1, bit 2 lowers column to 0 and bit 4 then matches, giving analysis 4.
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a)
    if ((columnMask >> a) & 1 && column-- == 0) return a;
  return -1;
}

const char16_t* CStatResultsView::DataColumnHeader(int32_t column) {
  const int32_t a = AnalysisOfColumn(column);
  header_[0] = a < 0 ? 0 : app->letter;
  header_[1] = a < 0 ? 0 : static_cast<char16_t>(u'1' + a);
  header_[2] = 0;
  return header_;
}

const char16_t* CStatResultsView::FixedCellText(NumCellPainter* painter, int32_t) {
  return LabelOfRow(BcdToInt(&painter->values[0]), longLabels);
}

NumColumnWidths CStatResultsView::ColumnWidths() {
  NumColumnWidths widths = CNumView::ColumnWidths();
  if (longLabels) widths = {LONG_LABEL_WIDTH, width - LONG_LABEL_WIDTH};
  return widths;
}

int32_t CStatResultsView::CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext*) {
  const int32_t result = ResultOfRow(BcdToInt(first));
  const auto* results = gCalcState ? static_cast<const uint8_t*>(gCalcState->statResults) : nullptr;
  // The k-th value column is the k-th computed analysis' record.
  const int32_t a = AnalysisOfColumn(column);
  // A status of 1 means no value, and out is left untouched.
  if (!results || a < 0 || result < 0) return 1;
  for (int32_t k = 0; k < gCalcState->statResultCount; ++k) {
    const uint8_t* record = results + app->recordBytes * static_cast<uint32_t>(k);
    // Records are matched by the analysis index in byte 0, not by position. Packed results start
    // at byte 8, so result 3 is read at byte 32.
    if (record[0] != a) continue;
    *out = LoadPackedReal(PackedRealFromBytes(record + 8 + 8 * result));
    return 0;
  }
  return 1;
}

int32_t StatResultsViewKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase == 0 || !event || event->type != EVENT_KEY) return 0;
  const uint8_t key = EventKeyCode(*event);
  if (key == KEY_PASSED_ON) return 0;
  if (key == KEY_ESCAPE || key == KEY_ON)
    CloseStatResultsView();
  else
    FlashUiError();
  return 1;
}

CStatResultsView* OpenStatResultsView(StatResultsViewMaker make, int32_t rowCount) {
  CAppInstance* instance = gCalcState ? gCalcState->currentApp : nullptr;
  const StatAnalysisApp* app = StatAnalysisAppOf(instance);
  if (!app || !gDesktop) return nullptr;
  // The old view must go before anything is computed: its destructor releases the shared records,
  // and run later it would free the new ones.
  if (gView) CloseStatResultsView();
  int32_t failing = -1;
  int32_t status = PrepareStatAnalyses(instance, &failing);
  if (status >= 2) {
    ShowFailure(app, status, failing);
    return nullptr;
  }
  ReleaseCoreRecords();
  uint8_t* records = nullptr;
  int32_t count = 0;
  status = ComputeCheckedStatAnalyses(instance, &records, &count, &failing);
  gCalcState->statFailingAnalysis = failing;
  if (status >= 2) {
    ShowFailure(app, status, -1);
    return nullptr;
  }
  gCalcState->statResults = records;
  gCalcState->statResultCount = count;
  // The parameter record: an own table whose values are the row numbers.
  auto* setup = new (std::nothrow) NumSetup;
  auto* rows = static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * static_cast<size_t>(rowCount)));
  if (!setup || !rows) {
    delete setup;
    MemFree(rows);
    ReleaseCoreRecords();
    return nullptr;
  }
  // Row r holds the number r, which FixedCellText and CellValue convert back to pick the label and
  // the result.
  for (int32_t r = 0; r < rowCount; ++r) {
    BcdReal x{};
    BcdFromInt(&x, r);
    rows[r] = PackedReal{BcdToPacked(&x)};
  }
  setup->type = NUM_TYPE_OWN;
  setup->ownCount = rowCount;
  setup->ownValues = rows;
  setup->visibleColumns = 4;
  gCalcState->statNumSetup = setup;
  uint32_t mask = 0;
  const void* state = CAppInstance::State(instance);
  const StatLayout& layout = *StatLayoutOf(app->appIndex);
  // Data in the first and third analyses gives mask 0b101, hence two data columns.
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a)
    if (ReadStatColumnRef(state, layout, a).count > 0) mask |= 1u << a;
  // The placement takes the address of this pointer; being static, it stays valid after the
  // function returns.
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  BitmapTemplate placement{&parent, 0, 0, gDesktop->width, Grapher::PLOT_FULL_RECT.height};
  CStatResultsView* view = make(placement, setup, mask);
  if (!view) {
    // Without a view no destructor will run, so the records are released here.
    ReleaseCoreRecords();
    return nullptr;
  }
  gView = view;
  view->keyHook = StatResultsViewKeyHook;
  if (mask) view->selectedColumn = 1;
  // Read before the focus moves, so that closing can give it back.
  view->previousFocus = gDesktop->GetFocus(0);
  view->Raise();
  gDesktop->SetFocus(view);
  return view;
}

void CloseStatResultsView() {
  CStatResultsView* view = gView;
  if (!view) return;
  // Copied out first, since the view is gone by the time the focus is restored.
  Cwindow* under = view->previousFocus;
  gView = nullptr;
  delete view;
  if (gDesktop && under) gDesktop->SetFocus(under);
}

CStatResultsView* OpenedStatResultsView() { return gView; }

}  // namespace statistics
