/*
 * Reads one entry of a core history list after checking the core and the index, and for the slot
 * and the id answers a pointer into the list's own arrays, so writing through it changes the
 * history.
 */
#include "home/historyaccess.h"

#include "core/calcstate.h"

int32_t HistoryCount(CalcState* core, int32_t list) { return core ? CalcState::History(core, list).Size() : 0; }

CalcValue* HistoryValue(CalcState* core, int32_t list, int32_t i) {
  if (!core || i < 0 || i >= HistoryCount(core, list)) return nullptr;
  return CalcState::History(core, list).values[i];
}

CalcValue** HistoryValueSlot(CalcState* core, int32_t list, int32_t i) {
  if (!core || i < 0 || i >= HistoryCount(core, list)) return nullptr;
  return CalcState::History(core, list).values + i;
}

HistoryId* HistoryIdRef(CalcState* core, int32_t list, int32_t i) {
  if (!core || i < 0 || i >= HistoryCount(core, list)) return nullptr;
  return CalcState::History(core, list).ids + i;
}
