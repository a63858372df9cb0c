// The Function plot model's menus: the function menu behind "Fcn" ("Root", "Intersection…",
// "Slope", "Signed area…", "Extremum", "Tangent"), the intersection chooser and the signed-area
// chooser, with the rules by which their rows stand for items and curves.
#pragma once

#include <cstdint>

namespace Grapher {
class CPlotModel;
struct PlotSubForm;
}  // namespace Grapher

namespace functionapp {

class CFunctionPlotModel;

enum FunctionMenuItemIndex : int32_t {
  FUNCTION_ITEM_ROOT = 0,
  FUNCTION_ITEM_INTERSECTION = 1,
  FUNCTION_ITEM_SLOPE = 2,
  FUNCTION_ITEM_SIGNED_AREA = 3,
  FUNCTION_ITEM_EXTREMUM = 4,
  FUNCTION_ITEM_TANGENT = 5,
};

// The menus of kinds 2, 3 and 12; null for another kind.
const Grapher::PlotSubForm* FunctionSubForm(int32_t kind);

// The function menu's rows (5 while at most one curve is plotted, else 6), the item a row stands
// for (the rows after "Root" move up by one without "Intersection…"), and each item's text.
int32_t FunctionMenuRowCount(const Grapher::CPlotModel* model);
int32_t FunctionMenuItem(const Grapher::CPlotModel* model, int32_t row);
uint32_t FunctionMenuText(int32_t item);
// Runs the item on the model.
void RunFunctionMenuItem(CFunctionPlotModel* model, int32_t item);
// The choosers' rows skip the traced curve: the curve a row stands for.
int32_t PartnerOfRow(Grapher::CPlotModel* model, int32_t row);
// The intersection chooser's rows (the other plotted curves) and its title "Intersection of F1
// and" with the traced curve's name (valid until the next call).
int32_t IntersectionRowCount(const Grapher::CPlotModel* model);
const char16_t* IntersectionChooserTitle(Grapher::CPlotModel* model);
// The intersection of the traced curve with curve partner near the trace x: the cursor moves
// there and Isect keeps it; false (nothing changed) when there is none.
bool RunIntersection(CFunctionPlotModel* model, int32_t partner);

}  // namespace functionapp
