// The plotted items of the equation apps: the plot model's list is built from the app's definition
// descriptor, one entry per checked definition, and reads the definitions, names and colours
// through it.
#pragma once

#include <cstdint>

struct DefinitionDescriptor;

namespace Grapher {

class CPlotModel;

// The plot models' list builder becomes the descriptor's.
void InstallDescriptorPlotItems();
// The list of model rebuilt from descriptor with the entries of the set bits of checkBits.
void BuildPlotItemsFromDescriptor(CPlotModel* model, const DefinitionDescriptor* descriptor, uint32_t checkBits);

}  // namespace Grapher
