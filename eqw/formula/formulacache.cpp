/*
 * Keeps the slots in order of age, oldest at index 0, and finds formulas by serial or by text.
 * Both ways of adding go through Store, which empties the oldest slot, shifts the rest down and
 * fills the last. A returned slot pointer names a place in the table, so it holds another formula
 * after the next Store.
 */
#include "eqw/formula/formulacache.h"

#include <string_view>

#include "core/memory.h"
#include "core/persistance.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"

namespace {

uint32_t TextCrc(const char16_t* text) { return Crc32(text, WideLength(text) * sizeof(char16_t)); }

void Empty(FormulaCacheSlot* slot) {
  CFormula::DeleteFormula(slot->formula);
  MemFree(slot->text);
  *slot = FormulaCacheSlot{};
}

}  // namespace

FormulaCacheSlot* FormulaCache::Find(uint32_t serial) {
  for (FormulaCacheSlot& slot : slots_)
    if (slot.formula && slot.serial == serial) return &slot;
  return nullptr;
}

FormulaCacheSlot* FormulaCache::Store(CFormula* formula, uint32_t crc, char16_t* text) {
  Empty(&slots_[0]);
  // The shift copies owning pointers, so slots 62 and 63 briefly share them; the last slot must be
  // overwritten, not emptied.
  for (int32_t i = 0; i + 1 < FORMULA_CACHE_SLOTS; ++i) slots_[i] = slots_[i + 1];
  FormulaCacheSlot& newest = slots_[FORMULA_CACHE_SLOTS - 1];
  newest = FormulaCacheSlot{formula, nextSerial_, crc, text};
  // Serial 0 means "no formula" to the line records: it is skipped when the counter wraps.
  if (++nextSerial_ == 0) nextSerial_ = 1;
  return &newest;
}

FormulaCacheSlot* FormulaCache::Insert(CFormula* formula) { return Store(formula, FORMULA_CACHE_HISTORY_CRC, nullptr); }

FormulaCacheSlot* FormulaCache::FindOrAddText(const char16_t* text) {
  if (!text) return nullptr;
  const uint32_t crc = TextCrc(text);
  for (FormulaCacheSlot& slot : slots_)
    if (slot.formula && slot.text && slot.textCrc == crc && std::u16string_view(slot.text) == text) return &slot;
  char16_t* copy = WideDup(text);
  if (!copy) return nullptr;
  // Made without a window, so it has no layout yet.
  CFormula* formula = CFormula::NewDisplayFormula(text, nullptr);
  if (!formula) {
    MemFree(copy);
    return nullptr;
  }
  return Store(formula, crc, copy);
}

void FormulaCache::Reset() {
  for (FormulaCacheSlot& slot : slots_) Empty(&slot);
}

FormulaCache& TheFormulaCache() {
  // Not deleted at exit.
  static FormulaCache* cache = new FormulaCache;
  return *cache;
}
