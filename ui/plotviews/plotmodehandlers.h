// The eight handler tables of the plot window's modes (0 free cursor, 1 tracing, 2 tracing with the
// split-screen table, 3 slope, 4 signed area, 5 box zoom, 6 analysis result, 7 definition pop-up)
// and the operations of the tools behind tables 3 to 7, which the tools install.
#pragma once

#include <cstdint>

#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

enum PlotModeIndex : uint8_t {
  MODE_FREE_CURSOR = 0,
  MODE_TRACE = 1,
  MODE_TRACE_TABLE = 2,
  MODE_SLOPE = 3,
  MODE_AREA = 4,
  MODE_BOX_ZOOM = 5,
  MODE_RESULT = 6,
  MODE_DEFINITION_POPUP = 7,
  PLOT_MODE_COUNT = 8,
};

// The cursor shape of tracing (the nine by position are 0 to 8).
constexpr int32_t CURSOR_SHAPE_TRACE = 9;

extern const PlotModeHandler kPlotModeHandlers[PLOT_MODE_COUNT];

// What the tools do behind their tables; an operation not installed does nothing (a test installs
// recording ones).
struct PlotToolOperations {
  void (*restartSlope)(CPlotModel* model) = nullptr;         // the slope tool read back with the view
  void (*pressOk)() = nullptr;                               // the "OK" soft key
  bool (*okOffered)() = nullptr;                             // the box tool shows "OK"
  void (*areaRemark)(CSketch* window) = nullptr;             // mark columns again from the marks' x
  void (*areaCursorMoved)(CSketch* window, SketchPoint target) = nullptr;
  void (*areaShade)(CSketch* window) = nullptr;              // the shading drawn once more (its own inverse)
  void (*areaAfterScroll)(CSketch* window, SketchPoint delta, bool full) = nullptr;
  void (*boxCursorMoved)(CSketch* window, SketchPoint target) = nullptr;
  void (*boxRepainted)(CSketch* window) = nullptr;
  void (*boxBeforeScroll)(CSketch* window) = nullptr;
  void (*boxAfterScroll)(CSketch* window, SketchPoint delta, bool full) = nullptr;
  void (*endResult)(CPlotModel* model) = nullptr;            // the analysis result taken off
  void (*tableReread)(CPlotModel* model) = nullptr;          // the split-screen table reads its rows again
  bool (*popupEditing)(CPlotModel* model) = nullptr;
  void (*closePopup)(CPlotModel* model) = nullptr;
  void (*releasePopup)(CPlotModel* model) = nullptr;
  void (*popupShowItem)(CPlotModel* model) = nullptr;  // the pop-up shows the new current item
  void (*areaState)(CPlotModel* model, RecordStream* stream) = nullptr;    // 72 bytes and the pop-up
  void (*boxState)(CPlotModel* model, RecordStream* stream) = nullptr;     // the two box records
  void (*resultState)(CPlotModel* model, RecordStream* stream) = nullptr;  // the result record
  // The plot views' direct zoom keys: ApplyPlotWindow's answer, 0 for another key.
  int32_t (*directZoomKeys)(CSketch* window, PlotKeyRecord* key) = nullptr;
  // Key 18: the two-character code that opens the interval self-test report, and its opening.
  const char16_t* reportCode = nullptr;
  void (*openReport)(CPlotModel* model) = nullptr;
};
void InstallPlotToolOperations(const PlotToolOperations& operations);
const PlotToolOperations& PlotTools();

// The default table of the window's state: tracing off 0, on 1, on with the table 2.
const PlotModeHandler* DefaultModeHandler(const CSketch* window);
// The model's current table when it is a tool's, else the state's default.
const PlotModeHandler* ActiveModeHandler(const CSketch* window);
// The key handler of the current table, then the default's when it is empty or answers 0.
int32_t RunModeKeys(CSketch* window, PlotKeyRecord* key);
// The tap handler of the current table, else the default's.
void RunModeTap(CSketch* window, TapPoint* point);
// The long-press test of the current table; true when there is none.
bool ModeAllowsLongPress(CSketch* window);

}  // namespace Grapher
