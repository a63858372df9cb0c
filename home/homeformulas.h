// The laid-out formulas of the history lines, kept by serial: the 64 most recent, oldest dropped
// first, all destroyed when the list goes.
#pragma once

#include <cstdint>

class CFormula;

namespace HomeScreen {

constexpr int32_t HOME_FORMULA_SLOTS = 64;

// The formula of that serial, null when it was dropped (serial 0 is never given out).
CFormula* FindHomeFormula(uint32_t serial);
// Takes the formula; answers its serial.
uint32_t InsertHomeFormula(CFormula* formula);
void ResetHomeFormulas();

}  // namespace HomeScreen
