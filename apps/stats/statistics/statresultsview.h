// The statistics view both statistics apps show over the data editor by its "Stats" key: a row per
// result, a column per analysis that had data, the records of every checked analysis computed
// afresh when it opens and given back when it closes.
#pragma once

#include <cstdint>

#include "ui/plotviews/numviewcreate.h"

namespace statistics {

struct StatAnalysisApp;

class CStatResultsView : public CNumView {
 public:
  CStatResultsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t columnMask, const StatAnalysisApp* app);
  // Gives back the core's result array and parameter record.
  ~CStatResultsView() override;

  const char16_t* TitleText() override { return u"Stats"; }
  int32_t DataColumnCount() override;
  const char16_t* DataColumnHeader(int32_t column) override;
  const char16_t* FixedColumnHeader(int32_t) override { return u""; }
  const char16_t* FixedCellText(NumCellPainter* painter, int32_t index) override;
  const char16_t* FixedColumnEchoText(int32_t) override { return u""; }
  NumColumnWidths ColumnWidths() override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;

  // The result index shown in row r, or -1; its short label or its description.
  virtual int32_t ResultOfRow(int32_t row) const = 0;
  virtual const char16_t* LabelOfRow(int32_t row, bool longLabel) const = 0;

  // The analysis shown in data column c (0-4), or -1.
  int32_t AnalysisOfColumn(int32_t column) const;

  uint32_t columnMask;
  bool longLabels = false;
  const StatAnalysisApp* app;

 private:
  char16_t header_[4] = {};
};

using StatResultsViewMaker = CStatResultsView* (*)(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask);

// Prepares and computes the current app's checked analyses and shows the view make gives (rows
// rows) over the focused window → the view, or null after a message box (the analysis' name and
// " - " before the error text when one analysis is to blame).
CStatResultsView* OpenStatResultsView(StatResultsViewMaker make, int32_t rows);
// Closes the open view (keys 4 and 46); the window under it gets the focus back.
void CloseStatResultsView();
// The open view, or null.
CStatResultsView* OpenedStatResultsView();
// The view's key hook: 60 passes, 4 and 46 close, every other key is refused.
int32_t StatResultsViewKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);

}  // namespace statistics
