// The one-variable statistics view: the twelve results (rows) of every analysis that had data
// (columns), shown over the data editor by its "Stats" key.
#pragma once

#include <cstdint>

#include "ui/plotviews/numviewcreate.h"

namespace Statistics1Var {

class CStat1VarStatsView : public CNumView {
 public:
  CStat1VarStatsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t columnMask);
  // Gives back the core's result array and parameter record.
  ~CStat1VarStatsView() override;

  const char16_t* TitleText() override { return u"Stats"; }
  int32_t DataColumnCount() override;
  const char16_t* DataColumnHeader(int32_t column) override;
  const char16_t* FixedColumnHeader(int32_t) override { return u""; }
  const char16_t* FixedCellText(NumCellPainter* painter, int32_t index) override;
  const char16_t* FixedColumnEchoText(int32_t) override { return u""; }
  NumColumnWidths ColumnWidths() override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;

  // The analysis shown in data column c (0-4), or -1.
  int32_t AnalysisOfColumn(int32_t column) const;
  // The short label of row r, or its description with long labels.
  static const char16_t* RowLabel(int32_t row, bool longLabels);

  uint32_t columnMask;
  bool longLabels = false;

 private:
  char16_t header_[4] = {};
};

// Prepares and computes the current app's checked analyses and shows the view over the focused
// window → the view, or null after a message box ("H2 - " and the error text when one analysis is
// to blame).
CStat1VarStatsView* OpenStat1VarStatsView();
// Closes the open view (keys 4 and 46); the window under it gets the focus back.
void CloseStat1VarStatsView();
// The view's key hook: 60 passes, 4 and 46 close, every other key is refused.
int32_t StatsViewKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
// The text of a failure: the prefix "H" + digit + " - " when an analysis is named, then the error
// message (language text 647 + code).
void StatsFailureText(int32_t status, int32_t analysis, char16_t* out, int32_t capacity);

}  // namespace Statistics1Var
