/*
 * Prepares the shared menu record as a text entry and builds titled list descriptions; each new
 * entry overwrites the previous one in gCalcState.
 */
#include "ui/menus/menurecords.h"

#include "core/calcstate.h"

TChooseItem* SharedTextEntry(ChooseTextCallback text) {
  if (!gCalcState) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  r.entryText = text;
  return &r;
}

TChooseItem TitledList(uint32_t textId, uint32_t help, ChooseEntryCallback entry, ChooseCountCallback count) {
  TChooseItem d;
  d.item = MenuItemWord(ITEM_LIST, textId, help) | ITEM_HAS_TITLE;
  d.getEntry = entry;
  d.getCount = count;
  return d;
}
