/*
 * Fills chooser lists from storage inside the object itself: the list points at the pointer array,
 * which points at the rows, so the object must outlive whatever uses its list.
 */
#include "ui/forms/stringchoices.h"

namespace {
void InitList(TChooseItem* list, const TChooseItem* const* entries, uint32_t count) {
  list->InitList();
  list->entries = entries;
  list->count = count;
}
}  // namespace

StringChoices::StringChoices(std::initializer_list<uint32_t> textIds) {
  uint32_t n = 0;
  for (uint32_t id : textIds) {
    if (n == CHOICE_ENTRIES_MAX) break;
    rows[n].Reset(ITEM_STRING);
    rows[n].item = (rows[n].item & ~ITEM_TEXT_ID_MASK) | ((id << ITEM_TEXT_ID_SHIFT) & ITEM_TEXT_ID_MASK);
    pointers[n] = &rows[n];
    ++n;
  }
  InitList(&list, pointers, n);
}

NumberedChoices::NumberedChoices(ChooseTextCallback text, uint32_t count) {
  row.InitText();
  row.entryText = text;
  if (count > CHOICE_ENTRIES_MAX) count = CHOICE_ENTRIES_MAX;
  // One row serves every position; its callback supplies the texts.
  for (uint32_t i = 0; i < count; ++i) pointers[i] = &row;
  InitList(&list, pointers, count);
}
