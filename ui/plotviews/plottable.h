// The split-screen table of a plot: the model, a copy of the table's column description and the
// table view, a numeric view that the app framework's table view creator builds.
#pragma once

#include <cstdint>

#include "ui/plotviews/numview.h"

namespace Grapher {

class CPlotModel;

constexpr uint32_t TABLE_VIEW_FLAGS = 0x408000;  // shared font, whole-row selection
constexpr uint32_t POLAR_TABLE_FLAGS = NUMVIEW_NO_ECHO_LINE;

// The framework's table view creator: an ABCNumView of the table class, or null.
using TableViewCreator = ABCNumView* (*)(const BitmapTemplate& placement, NumSetup* columnDescription,
                                          NumDataSource* source, uint32_t firstColumn, uint32_t flags);
void InstallTableViewCreator(TableViewCreator creator);

class CTable {
 public:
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

  CPlotModel* model = nullptr;
  NumSetup columnDescription{};
  ABCNumView* view = nullptr;
};

// The Polar app's split-screen table: no echo line, one data column.
class CPolarTable : public CTable {};
CTable* CreatePolarTable(CPlotModel* model, const BitmapTemplate& placement, const NumSetup& columnTemplate);

}  // namespace Grapher
