// The Function plot model's menus: the function menu behind "Fcn" and the intersection chooser
// are the plotter's analysis menus; the signed-area chooser is the plotter's partner chooser
// ("Below F1, above"). Each chooser's rows skip the traced curve.
#pragma once

#include <cstdint>

namespace Grapher {
struct PlotSubForm;
}  // namespace Grapher

namespace functionapp {

// The menus of kinds 2, 3 and 12; null for another kind.
const Grapher::PlotSubForm* FunctionSubForm(int32_t kind);

}  // namespace functionapp
