// The table beside a plot in "Split Screen: Plot Table": a numeric view of the current plot
// model's curves whose selected row and the plot cursor follow each other, and the graphing apps'
// split tables built on it.
#pragma once

#include <cstdint>

#include "ui/plotviews/numview.h"
#include "ui/plotviews/plottable.h"

namespace Grapher {

class CPlotModel;

class CTable::CTableView : public ABCNumView {
 public:
  CTableView(const BitmapTemplate& placement, NumSetup* setup, CPlotModel* model, uint32_t options);

  void Paint() override;  // the text cursor's blink stopped first
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t HasTitle() override { return 0; }
  NumColumnWidths ColumnWidths() override;
  int32_t FixedColumnCount() override { return (flags & NUMVIEW_NO_INDEPENDENT) ? 0 : 1; }
  int32_t DataColumnCount() override;
  const char16_t* DataColumnHeader(int32_t column) override;
  const char16_t* DataColumnEchoText(int32_t column) override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;
  const char16_t* SelectedCellEchoText(NumCellPainter* painter) override;
  bool EditFromBottomLine(WindowEvent* event) override;

  CPlotModel* model;

 private:
  char16_t header_[24] = {};
  char16_t selected_[72] = {};
};

// The firmware's table view creator (installed at start-up).
void InstallTableViews();

// The split table of the app (0 Function, 5 Parametric, 6 Polar, 7 Sequence, 17 Razedevi
// Vivoduzo) over model: its options, its FollowCursor step and Sequence's bounds; null for
// another app.
CTable* CreateSplitTable(uint32_t appIndex, CPlotModel* model, const BitmapTemplate& placement);

// The Function table: re-centres on trace X by one pixel's x width, also while busy.
class CFunctionTable : public CTable {
 public:
  void FollowCursor(int32_t busy) override;
};
// The Sequence table: bounds 1 to +∞ and a step of 1.
class CSequenceTable : public CTable {
 public:
  void FollowCursor(int32_t busy) override;
};

}  // namespace Grapher
