// The two-variable statistics view: three pages of six results (the pair, X, Y) of every analysis
// that had data, chosen by the soft keys "X", "Y" and "Stats".
#pragma once

#include <cstdint>

#include "apps/stats/statistics/statresultsview.h"

namespace Statistics2Var {

enum StatsPage : int32_t { PAGE_PAIR = 0, PAGE_X = 1, PAGE_Y = 2 };
constexpr int32_t PAGE_ROWS = 6;
// The result indices of each page's rows.
extern const int32_t PAGE_RESULTS[3][PAGE_ROWS];

class CStat2VarStatsView : public statistics::CStatResultsView {
 public:
  CStat2VarStatsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t columnMask);
  // The page's keys give the bar back.
  ~CStat2VarStatsView() override;

  int32_t ResultOfRow(int32_t row) const override;
  const char16_t* LabelOfRow(int32_t row, bool longLabel) const override;
  // The page shown; scroll and cursor back to the top, six rows.
  void ShowPage(int32_t page);

  int32_t page = PAGE_PAIR;
};

// Prepares and computes the current app's checked analyses and shows the view, pair page first,
// with its page keys → the view, or null after a message box ("S2 - " and the error text).
CStat2VarStatsView* OpenStat2VarStatsView();
void CloseStat2VarStatsView();
// The page keys' labels: "X" / "X•", "Y" / "Y•", "Stats" / "Stats•" for the page shown.
const char16_t* PageKeyLabel(int32_t page);

}  // namespace Statistics2Var
