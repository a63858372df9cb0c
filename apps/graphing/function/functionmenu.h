// The Function plot model's menus: the function menu behind "Fcn" and the intersection chooser
// are the plotter's analysis menus, their picks answered here; the signed-area chooser ("Below F1,
// above") lists the other plotted functions and names the plotter's partner. Each chooser's rows
// skip the traced curve.
#pragma once

#include <cstdint>

namespace Grapher {
class CPlotModel;
struct PlotSubForm;
}  // namespace Grapher

namespace functionapp {

class CFunctionPlotModel;

// The menus of kinds 2, 3 and 12, and the plotter's zoom menu (1) and autoscale chooser (4); null
// for another kind.
const Grapher::PlotSubForm* FunctionSubForm(int32_t kind);
// The function menu's row (5 rows while at most one curve is plotted: the rows after "Root" stand
// one further) run on the model.
void RunFunctionMenuRow(CFunctionPlotModel* model, int32_t row);
// The choosers' rows skip the traced curve: the curve a row stands for.
int32_t PartnerOfRow(Grapher::CPlotModel* model, int32_t row);

}  // namespace functionapp
