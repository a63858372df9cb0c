// The laid-out formulas the history list and the equation lists draw, 64 at most: history
// formulas are found by the serial their line records keep, formulas made from a text by that
// text. A new formula takes the newest slot and the oldest one's formula is destroyed.
#pragma once

#include <cstdint>

class CFormula;

struct FormulaCacheSlot {
  CFormula* formula = nullptr;  // owned
  uint32_t serial = 0;          // 0: no formula (a line record's serial 0 means none)
  uint32_t textCrc = 0;         // FORMULA_CACHE_HISTORY_CRC for a history formula
  char16_t* text = nullptr;     // owned copy of the text a formula was made from, else null
};

constexpr int32_t FORMULA_CACHE_SLOTS = 64;
constexpr uint32_t FORMULA_CACHE_HISTORY_CRC = 0xFF;

class FormulaCache {
 public:
  FormulaCache() = default;
  FormulaCache(const FormulaCache&) = delete;
  FormulaCache& operator=(const FormulaCache&) = delete;
  ~FormulaCache() { Reset(); }

  // The slot holding a formula under serial, else null.
  FormulaCacheSlot* Find(uint32_t serial);
  // A history formula (the cache takes it) into the newest slot under the next serial.
  FormulaCacheSlot* Insert(CFormula* formula);
  // The slot of a formula made from text (compared whole, not only by its CRC), else a new one
  // made from it; null for a null text or when no formula can be made.
  FormulaCacheSlot* FindOrAddText(const char16_t* text);
  // Every formula destroyed, every slot empty; serials go on from where they were.
  void Reset();

  const FormulaCacheSlot& Slot(int32_t index) const { return slots_[index]; }
  uint32_t NextSerial() const { return nextSerial_; }
  void SetNextSerial(uint32_t serial) { nextSerial_ = serial; }  // tests: the wrap

 private:
  FormulaCacheSlot* Store(CFormula* formula, uint32_t crc, char16_t* text);

  uint32_t nextSerial_ = 1;
  FormulaCacheSlot slots_[FORMULA_CACHE_SLOTS];
};

// The one table the firmware shares.
FormulaCache& TheFormulaCache();
