/*
 * Connects the plot model's item list to the equation apps' definition descriptors. Building a
 * list releases its old contents, records the descriptor in a file-wide pointer and adds an entry
 * for each checked definition. Later questions about an item's value, name, colour or text go
 * through the operations table to that pointer's hooks, so they answer for whichever descriptor
 * was used last.
 */
#include "apps/framework/plot/descriptoritems.h"

#include <bit>

#include "numbers/values.h"

#include "apps/framework/equationtemplate.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

namespace {

constexpr int32_t DEFINITION_COUNT = 10;

// There is one plot model at a time, so the item operations read the descriptor it was built from.
const DefinitionDescriptor* gDescriptor = nullptr;

// Each forwarder tests both the descriptor and its hook, so a descriptor may leave hooks out; the
// answer is then null, 0 or an empty text.
CalcValue* Definition(int32_t function, int32_t half) {
  return gDescriptor && gDescriptor->entryValue ? gDescriptor->entryValue(function, half) : nullptr;
}
uint32_t Colour(int32_t function) {
  return gDescriptor && gDescriptor->entryColour ? gDescriptor->entryColour(function) : 0;
}
const char16_t* Name(int32_t function) {
  return gDescriptor && gDescriptor->entryName ? gDescriptor->entryName(function, 0, nullptr) : u"";
}
}  // namespace

const char16_t* PlotItemHalfName(int32_t function, int32_t half) {
  return gDescriptor && gDescriptor->entryName ? gDescriptor->entryName(function, half, nullptr) : u"";
}

namespace {

// The equation apps' style word is the item's colour.
void SetStyle(int32_t function, int32_t, uint32_t style) {
  if (gDescriptor && gDescriptor->setEntryColour) gDescriptor->setEntryColour(function, style);
}

const char16_t* Text(int32_t function, int32_t half) {
  return gDescriptor && gDescriptor->entryText ? gDescriptor->entryText(function, half, 0) : u"";
}
int32_t Store(int32_t function, int32_t half, CalcValue* value) {
  return gDescriptor && gDescriptor->setSlot ? gDescriptor->setSlot(function, half, value) : 0;
}
const PlotItemOperations kSingles{0, Definition, Colour, Name, SetStyle, Text, nullptr, Store};
const PlotItemOperations kPairs{PLOT_ITEMS_PAIRS, Definition, Colour, Name, SetStyle, Text, PlotItemHalfName, Store};

void Build(CPlotModel* model, const void* descriptor, uint32_t checkBits, CalcValue*) {
  BuildPlotItemsFromDescriptor(model, static_cast<const DefinitionDescriptor*>(descriptor), checkBits);
}

}  // namespace

void BuildPlotItemsFromDescriptor(CPlotModel* model, const DefinitionDescriptor* descriptor, uint32_t checkBits) {
  FillItemsFromDescriptor(&model->list, descriptor, nullptr, checkBits);
}

void FillItemsFromDescriptor(PlotFunctionList* list, const DefinitionDescriptor* descriptor, CalcValue* value,
                             uint32_t checkBits) {
  list->Release();
  if (value) {
    ValueAddRef(value);
    list->variable = value;
  }
  // A null descriptor leaves the list released and without entries, while gDescriptor keeps its
  // earlier value.
  if (!descriptor) return;
  gDescriptor = descriptor;
  list->operations = (descriptor->flags & 1) ? &kPairs : &kSingles;
  // Bits from 10 up are dropped: 0x405 becomes 0x005, which adds definitions 0 and 2 with capacity
  // 2, or 4 for pairs.
  const uint32_t bits = checkBits & ((1u << DEFINITION_COUNT) - 1);
  list->capacity = uint8_t(std::popcount(bits) << list->PairShift());
  for (int32_t n = 0; n < DEFINITION_COUNT; ++n)
    if (bits & (1u << n)) list->Add(n);
}

void InstallDescriptorPlotItems() { InstallPlotListBuilder(Build); }

}  // namespace Grapher
