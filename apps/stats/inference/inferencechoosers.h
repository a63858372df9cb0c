// The chooser lists of the Inference app's forms: each entry a text row whose text comes from the
// list's callback, the count fixed or asked for.
#pragma once

#include <cstdint>

#include "core/calcstate.h"
#include "core/uishared/chooseitem.h"

namespace inference {

// The entry of a list: the core's shared menu item as a text row of TEXT.
template <ChooseTextCallback TEXT>
TChooseItem* ChooserEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = TEXT;
  return &e;
}

template <ChooseTextCallback TEXT>
TChooseItem ChooserList(uint32_t count, ChooseCountCallback countCallback = nullptr) {
  TChooseItem list;
  list.item = ITEM_LIST;
  list.count = count;
  list.getEntry = ChooserEntry<TEXT>;
  list.getCount = countCallback;
  return list;
}

}  // namespace inference
