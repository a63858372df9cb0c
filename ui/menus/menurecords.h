// Building menu records: the item word, the shared record as a text entry, and list descriptions.
#pragma once

#include <cstdint>

#include "core/uishared/chooseitem.h"

constexpr uint32_t MenuItemWord(uint32_t kind, uint32_t textId, uint32_t help) {
  return kind | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) | (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
}

// The record's text identifier and help topic replaced, its other bits kept.
inline void SetItemTextAndHelp(TChooseItem* r, uint32_t textId, uint32_t help) {
  r->item = (r->item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) | MenuItemWord(0, textId, help);
}

// The core's shared record as a text entry whose text comes from the callback; null without a core.
TChooseItem* SharedTextEntry(ChooseTextCallback text);

// A titled list description whose entries and count come from callbacks.
TChooseItem TitledList(uint32_t textId, uint32_t help, ChooseEntryCallback entry, ChooseCountCallback count);
