/*
 * Keeps formulas ordered from oldest to newest: an insert destroys slot 0, shifts the others down
 * and appends, so callers hold a serial instead of a slot index.
 */
#include "home/homeformulas.h"

#include "eqw/formula/formula.h"

namespace HomeScreen {
namespace {

struct Slot {
  CFormula* formula;
  uint32_t serial;
};

Slot g_slots[HOME_FORMULA_SLOTS] = {};
uint32_t g_nextSerial = 1;

}  // namespace

CFormula* FindHomeFormula(uint32_t serial) {
  if (serial == 0) return nullptr;
  for (const Slot& s : g_slots)
    if (s.formula && s.serial == serial) return s.formula;
  return nullptr;
}

uint32_t InsertHomeFormula(CFormula* formula) {
  CFormula::DeleteFormula(g_slots[0].formula);
  for (int32_t i = 0; i < HOME_FORMULA_SLOTS - 1; ++i) g_slots[i] = g_slots[i + 1];
  uint32_t serial = g_nextSerial++;
  // After the 32-bit counter wraps it skips 0, which FindHomeFormula treats as no formula.
  if (g_nextSerial == 0) g_nextSerial = 1;
  g_slots[HOME_FORMULA_SLOTS - 1] = {formula, serial};
  return serial;
}

void ResetHomeFormulas() {
  for (Slot& s : g_slots) {
    CFormula::DeleteFormula(s.formula);
    s = {};
  }
}

}  // namespace HomeScreen
