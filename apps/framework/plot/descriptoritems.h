// The plotted items of the equation apps: the plot model's list is built from the app's definition
// descriptor, one entry per checked definition, and reads the definitions, names and colours
// through it.
#pragma once

#include <cstdint>

struct DefinitionDescriptor;
struct CalcValue;

namespace Grapher {

class CPlotModel;

// The plot models' list builder becomes the descriptor's.
void InstallDescriptorPlotItems();
// The list of model rebuilt from descriptor with the entries of the set bits of checkBits.
void BuildPlotItemsFromDescriptor(CPlotModel* model, const DefinitionDescriptor* descriptor, uint32_t checkBits);
// The name of one half of function's definitions ("X1", "Y1"), by the current model's descriptor.
const char16_t* PlotItemHalfName(int32_t function, int32_t half);
// Any list so: a counted reference to value (may be null) and one member per set bit of the ten
// check bits in bit order; its capacity the number of set bits, doubled for pairs.
struct PlotFunctionList;
void FillItemsFromDescriptor(PlotFunctionList* list, const DefinitionDescriptor* descriptor, CalcValue* value,
                             uint32_t checkBits);

}  // namespace Grapher
