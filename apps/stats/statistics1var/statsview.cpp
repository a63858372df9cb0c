/*
 * Fits the shared results view to the one-variable app by mapping its rows to results and labels
 * through the app's tables. Opening passes a factory, Make, to the shared opener, which also gets
 * the row count; closing goes straight to the shared code. A row outside the tables gives -1 or an
 * empty label instead of an out-of-range read.
 */
#include "apps/stats/statistics1var/statsview.h"

#include <new>

#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"

namespace Statistics1Var {

CStat1VarStatsView::CStat1VarStatsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask)
    : CStatResultsView(placement, setup, mask, &ANALYSIS_APP) {}

int32_t CStat1VarStatsView::ResultOfRow(int32_t row) const {
  return row >= 0 && row < RESULT_COUNT ? STATS_VIEW_ROWS[row] : -1;
}

const char16_t* CStat1VarStatsView::RowLabel(int32_t row, bool longLabels) {
  if (row < 0 || row >= RESULT_COUNT) return u"";
  return longLabels ? STATS_ROW_DESCRIPTIONS[row] : STATS_ROW_LABELS[row];
}

void StatsFailureText(int32_t status, int32_t analysis, char16_t* out, int32_t capacity) {
  statistics::StatFailureText(u'H', status, analysis, out, capacity);
}

namespace {

statistics::CStatResultsView* Make(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask) {
  return new (std::nothrow) CStat1VarStatsView(placement, setup, mask);
}

}  // namespace

CStat1VarStatsView* OpenStat1VarStatsView() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != APP_INDEX) return nullptr;
  // The downcast relies on Make building a CStat1VarStatsView, so the factory and this return type
  // must change together.
  return static_cast<CStat1VarStatsView*>(statistics::OpenStatResultsView(Make, RESULT_COUNT));
}

void CloseStat1VarStatsView() { statistics::CloseStatResultsView(); }

}  // namespace Statistics1Var
