// The zoom of the plot views: the zoom that keeps its centre on the middle pixel, the undo, the
// preset windows, the zoom menu's rows and actions, and the box zoom's tool.
#pragma once

#include <cstdint>

#include "numbers/plotranges.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/sketch.h"

class CChoose2;

namespace Grapher {

constexpr uint32_t ZOOM_X = 0x01;
constexpr uint32_t ZOOM_Y = 0x02;
constexpr uint32_t ZOOM_CENTER_ON = 0x04;
constexpr uint32_t ZOOM_IN = 0x08;
constexpr uint32_t ZOOM_OUT = 0x10;
constexpr uint32_t ZOOM_SQUARE = 0x20;

// The window and ApplyPlotWindow's cursor flags.
struct ZoomWindowRecord {
  PlotRangePair window{};
  uint32_t cursorFlags = 0;
};

void ComputeZoom(CSketch* window, ZoomWindowRecord* out, uint32_t mode);
// ComputeZoom on the main window, applied → ApplyPlotWindow's answer (1 refused).
int32_t ZoomBy(CPlotModel* model, uint32_t mode);
// The previous window applied; nothing when it is empty → ApplyPlotWindow's answer, 0 nothing.
int32_t UndoZoom(CPlotModel* model);

// The zoom menu (sub-form 1): 11 rows, the model's own, then the trailing undo.
constexpr int32_t ZOOM_SUBFORM = 1;
constexpr int32_t ZOOM_ACTION_COUNT = 15;
int32_t ZoomMenuItemCount(const CPlotModel* model);
int32_t ZoomMenuAction(const CPlotModel* model, int32_t row);
// The row's text id × 8 + kind (5 plain, 1 with the zoom factor(s) drawn after it).
uint32_t ZoomMenuItem(const CPlotModel* model, int32_t row);
// Only the selection event (1): the chooser closes and the row's action runs; others are passed
// back (their code).
int32_t RunZoomMenuAction(CChoose2* chooser, int32_t event, int32_t row);
void RunZoomAction(CPlotModel* model, int32_t action);
extern const PlotSubForm kZoomSubForm;

// The box zoom: its two records (main and second window, 40 bytes).
struct BoxZoomState {
  ZoomBox main{};
  ZoomBox second{};
};
void StartBoxZoom(CPlotModel* model);
// "OK": the first corner, then the zoom to the box.
void BoxZoomOk(CPlotModel* model);
bool BoxZoomOffersOk();

// The zoom keys and the tool operations of tables 5 installed.
void InstallPlotZoom();

}  // namespace Grapher
