#include "apps/stats/statistics1var/statsview.h"

#include <algorithm>
#include <new>

#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/eventloop/windowevent.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/services/uilinks.h"

namespace Statistics1Var {

namespace {

constexpr uint8_t KEY_PASSED_ON = 60;
constexpr uint32_t STATS_VIEW_FLAGS = 0x404000;
constexpr int32_t LONG_LABEL_WIDTH = 204;

CStat1VarStatsView* gView = nullptr;

void ReleaseCoreRecords() {
  if (!gCalcState) return;
  MemFree(gCalcState->statResults);
  gCalcState->statResults = nullptr;
  gCalcState->statResultCount = 0;
  if (auto* setup = static_cast<NumSetup*>(gCalcState->statNumSetup)) {
    MemFree(setup->ownValues);
    delete setup;
  }
  gCalcState->statNumSetup = nullptr;
}

}  // namespace

CStat1VarStatsView::CStat1VarStatsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask)
    : CNumView(placement, setup, static_cast<NumDataSource*>(nullptr), 0, STATS_VIEW_FLAGS), columnMask(mask) {
  longLabels = DataColumnCount() == 1;
  paintState.visibleDataColumns = std::min(std::max(DataColumnCount(), 1), 4);
  SyncPaintState();
}

CStat1VarStatsView::~CStat1VarStatsView() {
  if (gView == this) gView = nullptr;
  ReleaseCoreRecords();
}

int32_t CStat1VarStatsView::DataColumnCount() {
  int32_t n = 0;
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a) n += (columnMask >> a) & 1;
  return n;
}

int32_t CStat1VarStatsView::AnalysisOfColumn(int32_t column) const {
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a)
    if ((columnMask >> a) & 1 && column-- == 0) return a;
  return -1;
}

const char16_t* CStat1VarStatsView::DataColumnHeader(int32_t column) {
  const int32_t a = AnalysisOfColumn(column);
  header_[0] = a < 0 ? 0 : u'H';
  header_[1] = a < 0 ? 0 : static_cast<char16_t>(u'1' + a);
  header_[2] = 0;
  return header_;
}

const char16_t* CStat1VarStatsView::RowLabel(int32_t row, bool longLabels) {
  if (row < 0 || row >= RESULT_COUNT) return u"";
  return longLabels ? STATS_ROW_DESCRIPTIONS[row] : STATS_ROW_LABELS[row];
}

const char16_t* CStat1VarStatsView::FixedCellText(NumCellPainter* painter, int32_t) {
  return RowLabel(BcdToInt(&painter->values[0]), longLabels);
}

NumColumnWidths CStat1VarStatsView::ColumnWidths() {
  NumColumnWidths widths = CNumView::ColumnWidths();
  if (longLabels) widths = {LONG_LABEL_WIDTH, width - LONG_LABEL_WIDTH};
  return widths;
}

int32_t CStat1VarStatsView::CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext*) {
  const int32_t row = BcdToInt(first);
  const auto* results = gCalcState ? static_cast<const uint8_t*>(gCalcState->statResults) : nullptr;
  // The k-th value column is the k-th computed analysis' record.
  const int32_t a = AnalysisOfColumn(column);
  if (!results || a < 0 || row < 0 || row >= RESULT_COUNT) return 1;
  for (int32_t k = 0; k < gCalcState->statResultCount; ++k) {
    const uint8_t* record = results + RESULT_RECORD_BYTES * static_cast<uint32_t>(k);
    if (record[0] != a) continue;
    *out = LoadPackedReal(ResultOf(record, STATS_VIEW_ROWS[row]));
    return 0;
  }
  return 1;
}

void StatsFailureText(int32_t status, int32_t analysis, char16_t* out, int32_t capacity) {
  statistics::StatFailureText(u'H', status, analysis, out, capacity);
}

namespace {

void ShowFailure(int32_t status, int32_t analysis) {
  char16_t text[MESSAGE_TEXT_UNITS];
  StatsFailureText(status, analysis, text, MESSAGE_TEXT_UNITS);
  ShowTextMessageBox(text);
}

}  // namespace

int32_t StatsViewKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase == 0 || !event || event->type != EVENT_KEY) return 0;
  const uint8_t key = EventKeyCode(*event);
  if (key == KEY_PASSED_ON) return 0;
  if (key == KEY_ESCAPE || key == KEY_ON)
    CloseStat1VarStatsView();
  else
    FlashUiError();
  return 1;
}

CStat1VarStatsView* OpenStat1VarStatsView() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != APP_INDEX || !gDesktop) return nullptr;
  if (gView) CloseStat1VarStatsView();
  int32_t failing = -1;
  int32_t status = statistics::PrepareStatAnalyses(app, &failing);
  if (status >= 2) {
    ShowFailure(status, failing);
    return nullptr;
  }
  ReleaseCoreRecords();
  uint8_t* records = nullptr;
  int32_t count = 0;
  status = statistics::ComputeCheckedStatAnalyses(app, &records, &count, &failing);
  gCalcState->statFailingAnalysis = failing;
  if (status >= 2) {
    ShowFailure(status, -1);
    return nullptr;
  }
  gCalcState->statResults = records;
  gCalcState->statResultCount = count;
  // The parameter record: an own table whose twelve values are the row numbers.
  auto* setup = new (std::nothrow) NumSetup;
  auto* rows = static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * RESULT_COUNT));
  if (!setup || !rows) {
    delete setup;
    MemFree(rows);
    ReleaseCoreRecords();
    return nullptr;
  }
  for (int32_t r = 0; r < RESULT_COUNT; ++r) {
    BcdReal x{};
    BcdFromInt(&x, r);
    rows[r] = PackedReal{BcdToPacked(&x)};
  }
  setup->type = NUM_TYPE_OWN;
  setup->ownCount = RESULT_COUNT;
  setup->ownValues = rows;
  setup->visibleColumns = 4;
  gCalcState->statNumSetup = setup;
  uint32_t mask = 0;
  void* state = CAppInstance::State(app);
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a)
    if (statistics::ReadStatColumnRef(state, *statistics::StatLayoutOf(APP_INDEX), a).count > 0) mask |= 1u << a;
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  BitmapTemplate placement{&parent, 0, 0, gDesktop->width, Grapher::PLOT_FULL_RECT.height};
  auto* view = new (std::nothrow) CStat1VarStatsView(placement, setup, mask);
  if (!view) {
    ReleaseCoreRecords();
    return nullptr;
  }
  gView = view;
  view->keyHook = StatsViewKeyHook;
  if (mask) view->selectedColumn = 1;
  view->previousFocus = gDesktop->GetFocus(0);
  view->Raise();
  gDesktop->SetFocus(view);
  return view;
}

void CloseStat1VarStatsView() {
  CStat1VarStatsView* view = gView;
  if (!view) return;
  Cwindow* under = view->previousFocus;
  gView = nullptr;
  delete view;
  if (gDesktop && under) gDesktop->SetFocus(under);
}

}  // namespace Statistics1Var
