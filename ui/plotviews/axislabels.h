// The axis labels of the plot windows: three label records per axis (the axis name and the values
// at the window's first and last pixel), measured together, and the layout that places them beside
// the axis lines, shared by the frame-buffer and the layered sketches.
#pragma once

#include <cstdint>

namespace Grapher {

class ABCFramebufferSketch;
class CSketch;

constexpr int32_t AXIS_LABEL_UNITS = 24;
constexpr int32_t LABEL_TEXT_HEIGHT = 9;
constexpr int32_t LABEL_TEXT_HEIGHT_COMPACT = 7;
constexpr int32_t LABEL_ROW_REACH = 40;      // the x labels go while the axis row is this near
constexpr int32_t LABEL_COLUMN_REACH = 400;  // the y labels go while the axis column is this near
constexpr int32_t LABEL_VERTICAL_VALUE_WIDTH = 255;

enum AxisLabelIndex : int32_t { LABEL_NAME = 0, LABEL_FIRST = 1, LABEL_LAST = 2 };

// One label: its text, the text's width, and the top-left corner of its rectangle (a 1-pixel
// margin around the text); shown is 0 when the layout gave it no place.
struct AxisLabel {
  char16_t text[AXIS_LABEL_UNITS] = {};
  int16_t width = 0;
  int16_t x = 0, y = 0;
  uint8_t shown = 0;
};

struct AxisLabels {
  AxisLabel x[3];
  AxisLabel y[3];
};

// Where the labels go: the window's size, the row of the x-axis line and the column of the y-axis
// line (ZeroPixel), whether the axes are drawn, and the compact text of a shared screen.
struct LabelFrame {
  int32_t width = 0, height = 0;
  int32_t axisRow = 0, axisColumn = 0;
  bool axes = true;
  bool compact = false;
};

int32_t LabelTextHeight(bool compact);
// Both axes' label rectangles from the measured widths: the x labels only while the axis row lies
// within 40 pixels of the window, the y labels while the axis column lies within 400; without
// axes the labels are centred on the middle row and column.
void LayoutAxisLabels(AxisLabels* labels, const LabelFrame& frame);

// The six texts of the window (names from the model, values at the first and last pixel, each cut
// to its room) measured with measure(text) → pixels.
using LabelMeasure = int32_t (*)(const char16_t* text, void* context);
void BuildAxisLabels(CSketch* window, AxisLabels* labels, LabelMeasure measure, void* context);

// The labels of the window built and laid out as the label step places them; size gets the text
// size, compact whether the screen is shared.
void WindowAxisLabels(ABCFramebufferSketch* window, AxisLabels* labels, int32_t* size, bool* compact);

// The frame-buffer sketches' label step: the labels built and laid out for the window, the label
// strip widened to the sum of their widths when it is narrower, each label drawn into the strip
// (x labels first) and copied over the window at its place.
void DrawLabelsInto(ABCFramebufferSketch* window);

}  // namespace Grapher
