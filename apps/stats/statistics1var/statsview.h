// The one-variable statistics view: the twelve results (rows) of every analysis that had data
// (columns), shown over the data editor by its "Stats" key.
#pragma once

#include <cstdint>

#include "apps/stats/statistics/statresultsview.h"

namespace Statistics1Var {

class CStat1VarStatsView : public statistics::CStatResultsView {
 public:
  CStat1VarStatsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t columnMask);

  int32_t ResultOfRow(int32_t row) const override;
  const char16_t* LabelOfRow(int32_t row, bool longLabel) const override { return RowLabel(row, longLabel); }
  // The short label of row r, or its description with long labels.
  static const char16_t* RowLabel(int32_t row, bool longLabels);
};

// Prepares and computes the current app's checked analyses and shows the view over the focused
// window → the view, or null after a message box ("H2 - " and the error text when one analysis is
// to blame).
CStat1VarStatsView* OpenStat1VarStatsView();
// Closes the open view (keys 4 and 46); the window under it gets the focus back.
void CloseStat1VarStatsView();
// The text of a failure: the prefix "H" + digit + " - " when an analysis is named, then the error
// message (language text 647 + code).
void StatsFailureText(int32_t status, int32_t analysis, char16_t* out, int32_t capacity);

}  // namespace Statistics1Var
