// The split-screen table of a plot: the model, a copy of the table's column description and the
// table view, a numeric view that the app framework's table view creator builds.
#pragma once

#include <cstdint>

#include "ui/plotviews/numview.h"

struct RecordStream;
struct Utf16TextWriter;

namespace Grapher {

class CPlotModel;

constexpr uint32_t TABLE_VIEW_FLAGS = 0x408000;  // shared font, whole-row selection
constexpr uint32_t POLAR_TABLE_FLAGS = NUMVIEW_NO_ECHO_LINE;
// The view options the table keeps with the plot's state (zero-terminated).
constexpr uint32_t TABLE_STATE_OPTIONS[] = {NUMVIEW_FONT_LARGE, NUMVIEW_FONT_MEDIUM, 0};

// The framework's table view creator: an ABCNumView of the table class, or null.
using TableViewCreator = ABCNumView* (*)(const BitmapTemplate& placement, NumSetup* columnDescription,
                                          NumDataSource* source, uint32_t firstColumn, uint32_t flags);
void InstallTableViewCreator(TableViewCreator creator);

class CTable {
 public:
  // The table's view: the app framework's (apps/framework/numview).
  class CTableView;

  CTable() = default;
  CTable(const CTable&) = delete;
  CTable& operator=(const CTable&) = delete;
  // The table view destroyed and the heap block of the column description released.
  virtual ~CTable();

  // Keeps the model, copies the template's column description and creates the table view from the
  // model's data source with flags | 0x408000: two visible data columns under 0x800000,
  // else one. 0 when no view could be made.
  int32_t Init(const BitmapTemplate& placement, const NumSetup& columnTemplate, CPlotModel* plotModel,
               uint32_t flags);

  // The independent value of the view's selected row (undefined without a view).
  virtual void SelectedValue(BcdReal* result);
  // The first visible column becomes the model's current item.
  virtual void SetFirstColumn();
  // Re-centres the view on trace X with the plot window's x step (the model's setup step without
  // one); nothing while busy.
  virtual void FollowCursor(int32_t busy);
  // The view painted in text mode into the writer.
  virtual void PaintText(Utf16TextWriter* writer);
  // With the plot's state: the view's selected row and the options of the list; read back, the row
  // offset is minus the row, so that the selected row shows the start.
  void StreamState(RecordStream* stream);
  // The base step of FollowCursor.
  void BaseStep(BcdReal* out);

  CPlotModel* model = nullptr;
  NumSetup columnDescription{};
  ABCNumView* view = nullptr;
};

// The split table's default setup: Start 0, Step 0.1, zoom factor 4, no undo, automatic, first
// column 0, one visible column.
NumSetup DefaultTableSetup();

// The plot views' font-size choice for the split table: row 0 small, 1 medium, 2 large; the cursor
// blink stopped.
void SetSplitTableFontSize(CTable* table, int32_t row);

// The Polar app's split-screen table: no echo line, one data column.
class CPolarTable : public CTable {};
CTable* CreatePolarTable(CPlotModel* model, const BitmapTemplate& placement, const NumSetup& columnTemplate);

}  // namespace Grapher
