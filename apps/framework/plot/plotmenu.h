// The soft keys of the plot views and their direct zoom keys: "Zoom", "Trace"/"Trace•", "Go To",
// "Fcn", "Defn" and "Menu" on the main set; "Size" and "←Plot" in the plot menus that offer them;
// "OK"/"Cancel" for the model's two-step actions. Each action goes to the current plot model.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/menubar/softkeys.h"

namespace Grapher {

class CPlotModel;
class CSketch;
struct PlotKeyRecord;

// Zoom modes of the direct zoom keys.
constexpr uint32_t ZOOM_OUT_BOTH = 0x13;
constexpr uint32_t ZOOM_IN_BOTH = 0x0B;
constexpr uint32_t ZOOM_CENTER = 0x04;
constexpr int32_t KEY_MINUS = 45, KEY_PLUS = 50, KEY_SHIFTED_5 = 38 + 51;

// The model's zoom (the zoom menu's issue installs it): ApplyPlotWindow's answer.
using PlotZoomBy = int32_t (*)(CPlotModel* model, CSketch* window, uint32_t mode);
void InstallPlotZoomBy(PlotZoomBy zoom);

// The plot views' direct zoom keys: −, + and shifted 5; 0 for another key.
int32_t PlotDirectZoomKeys(CSketch* window, PlotKeyRecord* key);
// The zoom keys become the plot windows' (the plot tools' other operations are kept).
void InstallPlotDirectZoomKeys();

// The main set of the plot views, the set with only "Menu" on the sixth key, and the set of the
// menus that offer "←Plot" and "Size".
const SoftKeySet* PlotViewMenu();
const SoftKeySet* PlotMenuOnly();
const SoftKeySet* PlotSplitMenu();
// The graphing apps' soft-key rows of plot mode 0 (full), 1 (split, "←Plot" for "Go To") and 2
// (split with table: "Size"), with checked curves or without; "Fcn" on the fourth key of the apps
// with a function menu.
const SoftKeySet* PlotCaptionSet(uint32_t mode, bool curves, bool functionMenu);
// The model made the current one and opened as the plot of view row viewIndex (1 the Plot view,
// 6 and 7 the two split views) with the caption sets of its mode.
void OpenPlotModel(CPlotModel* model, int32_t viewIndex, bool functionMenu);
// "OK" and "Cancel" on keys 5 and 6 (the box zoom, the marks).
const SoftKeySet* PlotConfirmMenu();

// "Defn" of the plot menus that edit their definitions in place: it opens the definition pop-up
// (the error icon flashes without a curve).
const SoftKey* PlotDefnPopupKey();
// The caption shown with the definitions read-out, only "Menu" on the soft keys.
void ShowDefinitionCaption(CPlotModel* model);

// A key labelled by the text id, else the inline text (cut to the key's room), else label.
SoftKey MakePlotSoftKey(uint32_t textId, const char16_t* inlineText, void (*action)(const SoftKey*, int32_t),
                        const char16_t* (*label)(const SoftKey*) = nullptr);

// "Trace•" while tracing, else "Trace".
const char16_t* TraceLabel(const SoftKey* key);

// The "Go To" entry's end: with a defined x the main window's cursor goes there; cancelled, the
// callback gets the undefined value. The caption is repainted either way.
using GoToCallback = void (*)(CPlotModel* model, const BcdReal& x);
void CompleteGoTo(CPlotModel* model, bool accepted, const BcdReal& x, GoToCallback callback);

}  // namespace Grapher
