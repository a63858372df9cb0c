// The plot views' menu actions that work on the model's items and tools: the zoom menu's
// preparation, a tool that works on the current item and a partner chosen from the others, the
// caption's own soft keys, and the hand-over of events to a chooser or dialog open above the plot.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/plotviews/plotmodel.h"

struct SoftKeySet;
struct WindowEvent;

namespace Grapher {

// The tool area of a tool that works on the current item and a partner (72 bytes).
struct ItemChoiceToolState {
  BcdReal startX{};          // the last traced x when the tool started
  BcdReal endX{};
  uint32_t flags = 0;
  int32_t partner = -1;      // the partner entry; the item count is the x axis; −1 none chosen
  BcdReal tracedX{};         // the last traced x when the caption's item was last refreshed
  int32_t mainPixels[2] = {};
  int32_t secondPixels[2] = {};
};
static_assert(sizeof(ItemChoiceToolState) == PLOT_TOOL_AREA_BYTES);
ItemChoiceToolState* ItemChoiceState(CPlotModel* model);

constexpr int32_t PLOT_PARTNER_SUBFORM = 12;  // the partner chooser (the app's)
constexpr int32_t PLOT_SUBFORM_NO_ROW = 6;

// Before the zoom menu opens: one trailing entry (undo) when the model has no second plot window
// and the previous window is not empty, else none; then the model's app-specific entries.
void PrepareZoomMenu(CPlotModel* model);
// The trailing entries PrepareZoomMenu gave.
uint16_t ZoomMenuTrailingEntries(const CPlotModel* model);

// Sub-form 12, the partner chooser the Function model answers: titled "Below ◇, above" with the
// current item's name for ◇, a row per item, `OtherItemTitle`(n) each (the last is "X-Axis"); the
// chosen row becomes the partner.
extern const PlotSubForm kPartnerSubForm;
constexpr uint32_t PLOT_TEXT_BELOW_ABOVE = 1385;
// The language text with its "◇" replaced by the current item's name.
void AppendWithCurrentItemName(Utf16TextWriter* sink, CPlotModel* model, uint32_t textId);

// Starts a tool on the current item: the last traced x into the tool area and both windows' pixel
// pairs from it, the tool's soft keys; with choosePartner and more than one item the caption hides
// and the partner chooser opens with no row selected, otherwise the caption is shown again.
void StartItemChoiceTool(CPlotModel* model, const SoftKeySet* toolKeys, bool choosePartner);
// The partner chooser's row: rows skip the current item, so a row at or after it is the next item.
void ChoosePartnerItem(CPlotModel* model, int32_t row);
// The current item's definition, minus the partner's when a partner item is chosen (the x axis as
// partner leaves it alone); null without a current item. Owned by the model.
CalcValue* CurrentItemWithPartner(CPlotModel* model);

// The caption's soft keys: only "Menu" on the sixth key, which brings the view's menu back.
const SoftKeySet* DefaultCaptionSoftKeys();

// The chooser or dialog open above the plot: searched from the focus window up to a plot window
// or the overlay; null when there is none.
Cwindow* OpenAbovePlot(CPlotModel* model);
// The event handed to the chooser or dialog open above the plot (its key, pointer or text
// handling); 0 when nothing is open or it did not take it.
int32_t ForwardToOpenAbovePlot(CPlotModel* model, WindowEvent* event);

}  // namespace Grapher
