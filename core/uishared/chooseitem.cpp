/*
 * Prepares a chooser record for reuse as a given kind. Each initialiser calls Reset for the common
 * fields, then clears its own; InitText leaves count and the other callbacks as they were.
 */
#include "core/uishared/chooseitem.h"

void TChooseItem::Reset(uint32_t kind) {
  // Rebuilding the word also drops the disabled, not-selectable and title bits.
  item = (item & ITEM_RESERVED_TOP) | (kind & ITEM_KIND_MASK) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT);
  ops = nullptr;
}

void TChooseItem::InitText() {
  Reset(ITEM_TEXT);
  entryText = nullptr;
}

void TChooseItem::InitCell() {
  Reset(ITEM_CELL);
  entryText = nullptr;
  getEntry = nullptr;
  getCount = nullptr;
  text = nullptr;
}

void TChooseItem::InitList() {
  Reset(ITEM_LIST);
  entries = nullptr;
  count = 0;
  getEntry = nullptr;
  getCount = nullptr;
  text = nullptr;
  extra = 0;
}

void TChooseItem::InitGrid() {
  Reset(ITEM_GRID);
  entries = nullptr;
  getEntry = nullptr;
  getCount = nullptr;
  text = nullptr;
  extra = 0;  // the four grid bytes
}
