// The entries of a choice field's entry source, read without a chooser.
#pragma once

#include <cstdint>

struct TChooseItem;

int32_t ChoiceEntryCount(const TChooseItem* source);
// The text of entry index, "" when it has none.
const char16_t* ChoiceEntryText(const TChooseItem* source, uint32_t index);
// The entry whose text equals the typed text (case ignored), else fallback.
uint32_t ChoiceParseText(const TChooseItem* source, const char16_t* text, uint32_t fallback);
