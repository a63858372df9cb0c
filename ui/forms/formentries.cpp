/*
 * Reads a choice field's entries through the chooser's own item functions, passing a null chooser,
 * so none has to be open.
 */
#include "ui/forms/formentries.h"

#include "core/stringutil.h"
#include "ui/choosers/chooser.h"

int32_t ChoiceEntryCount(const TChooseItem* source) { return source ? ChooserItemCount(source, nullptr) : 0; }

const char16_t* ChoiceEntryText(const TChooseItem* source, uint32_t index) {
  if (!source || int32_t(index) >= ChoiceEntryCount(source)) return u"";
  const char16_t* text = MenuItemText(ChooserGetItem(source, nullptr, int32_t(index)), nullptr, int32_t(index));
  return text ? text : u"";
}

// The first match wins when entries share a text; a null text or source gives fallback.
uint32_t ChoiceParseText(const TChooseItem* source, const char16_t* text, uint32_t fallback) {
  if (!text) return fallback;
  const int32_t n = ChoiceEntryCount(source);
  for (int32_t i = 0; i < n; ++i)
    if (CompareTextNoCase(ChoiceEntryText(source, uint32_t(i)), text) == 0) return uint32_t(i);
  return fallback;
}
