/*
 * Fits a label into a plot field: the text is measured, cut into the field's fixed buffer, and the
 * rest of the window's width goes to the value. The model variant only fetches its text through
 * the installed operation.
 */
#include "ui/forms/plotlabel.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/stringutil.h"
#include "ui/fonts/measuretext.h"

namespace {

PlotModelTextOperation g_textOperation = nullptr;

}  // namespace

void SetPlotModelTextOperation(PlotModelTextOperation operation) { g_textOperation = operation; }

void FitPlotModelLabel(PlotLabelField* field, Cwindow* window, int32_t a, int32_t b) {
  Grapher::CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  FitPlotLabel(field, window, model && g_textOperation ? g_textOperation(model, a, b) : nullptr);
}

void FitPlotLabel(PlotLabelField* field, Cwindow* window, const char16_t* text) {
  int32_t width = 0;
  const int32_t kept =
      MeasureText(window, text, &width, nullptr, PLOT_LABEL_FONT, PLOT_LABEL_PIXELS, PLOT_LABEL_UNITS, 0, 0, 0);
  WideCopyN(field->label, text, size_t(kept) + 1);
  if (text && text[kept] && kept > 0) field->label[kept - 1] = u'\u2026';
  // A measured width of 24 gives a label width of 30 + 20 = 50, which leaves 248 for the value in
  // a 300-wide window.
  field->labelWidth = std::max(width, PLOT_LABEL_MIN_WIDTH) + PLOT_LABEL_GAP;
  field->valueWidth = (window ? window->width : 0) - field->labelWidth - 2;
}
