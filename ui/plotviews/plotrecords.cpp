/*
 * Fills small records for the plot and numeric views and finds the entries of a views-table
 * record.
 */
#include "ui/plotviews/plotrecords.h"

#include "core/langtext.h"

void MakeUiTextRecord(UiTextRecord* record, uint32_t id, uint16_t value) {
  const char16_t* text = GetLangString(id);
  record->text = text ? text : u"";
  record->value = value;
}

void MakeNumViewCellRecord(NumViewCellRecord* out, const WindowGeometry& rect, const WindowGeometry& rect2,
                           uint8_t kind, uint32_t value, bool flag) {
  out->rect = rect;
  out->rect2 = rect2;
  out->kind = kind;
  // Just the low 23 bits of value survive; kind 2 with value 5 gives 0x502, or 0x80000502 with the
  // flag.
  out->word = ((value << 8) | kind) & 0x7FFFFFFFu;
  if (flag) out->word |= 0x80000000u;
}

void ViewDataBlock(const uint8_t* record, int32_t* count, const uint8_t** entries) {
  *count = 8;
  *entries = record + 12;
}
