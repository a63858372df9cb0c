/*
 * Merges the text ranges into one table per language and resolves an identifier against those
 * tables, falling back to another language when a text is missing.
 */
#include "core/langtext.h"

#include <memory>

#include "core/currentsettings.h"

namespace {

bool HasText(const char16_t* text) { return text && text[0] != 0; }

// Built once from the ranges on first use; read-only afterwards, so any thread may look up.
struct BuiltTables {
  std::array<std::unique_ptr<LangTable>, LANG_COUNT> storage;
  LangTableSet set{};

  BuiltTables() {
    for (const LangTextRange* range : LangTextRanges()) {
      // The language number minus 1 indexes the tables, so 0 or 8 would land outside the array.
      if (range->language < 1 || range->language > LANG_COUNT) continue;
      auto& table = storage[range->language - 1];
      if (!table) {
        table = std::make_unique<LangTable>();
        table->fill(nullptr);
        set[range->language - 1] = table.get();
      }
      for (const LangTextEntry& e : range->entries)
        if (e.index <= LANG_LAST_INDEX) (*table)[e.index] = e.text;
    }
  }
};

const BuiltTables& Tables() {
  static const BuiltTables tables;
  return tables;
}

}  // namespace

const char16_t* LookupLangText(const LangTableSet& tables, uint32_t id, uint32_t currentLanguage) {
  // For example, id 0x030002F4 asks language 3 for index 0x2F4 = 756. A language above 7 matches
  // no table and goes straight to the search over all languages.
  uint32_t language = id >> 24;
  if (language == 0) language = currentLanguage;
  uint32_t index = id & 0xFFFFFF;
  if (index > LANG_LAST_INDEX) return nullptr;
  if (language >= 1 && language <= LANG_COUNT) {
    const LangTable* table = tables[language - 1];
    if (table && HasText((*table)[index])) return (*table)[index];
  }
  for (const LangTable* table : tables)
    if (table && HasText((*table)[index])) return (*table)[index];
  return nullptr;
}

const char16_t* GetLangString(uint32_t id) { return LookupLangText(Tables().set, id, CurrentLanguage()); }
