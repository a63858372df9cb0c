// The layout step of the label-and-value fields of the plot and statistics views: the label the
// current plot model gives, cut to fit, and the widths of the two parts.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

namespace Grapher {
class CPlotModel;
}

constexpr int32_t PLOT_LABEL_UNITS = 20;
constexpr int32_t PLOT_LABEL_PIXELS = 100;
constexpr int32_t PLOT_LABEL_FONT = 3;
constexpr int32_t PLOT_LABEL_MIN_WIDTH = 30;
constexpr int32_t PLOT_LABEL_GAP = 20;

struct PlotLabelField {
  char16_t label[PLOT_LABEL_UNITS + 1] = {};
  int32_t labelWidth = 0;
  int32_t valueWidth = 0;
};

// The plot model's text operation for (a, b); the plot models install it.
using PlotModelTextOperation = const char16_t* (*)(Grapher::CPlotModel* model, int32_t a, int32_t b);
void SetPlotModelTextOperation(PlotModelTextOperation operation);

// The model's text cut to 20 units and 100 pixels (size 3), a cut text ending in "…" in place of
// its last kept unit; label width max(measured, 30) + 20, value width the window's width less the
// label width less 2. Without a model or its operation the label is empty.
void FitPlotModelLabel(PlotLabelField* field, Cwindow* window, int32_t a, int32_t b);
// The same layout step for a label text given directly.
void FitPlotLabel(PlotLabelField* field, Cwindow* window, const char16_t* text);
