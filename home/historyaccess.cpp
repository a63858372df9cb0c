#include "home/historyaccess.h"

#include <cstring>

#include "core/calcstate.h"
#include "numbers/values.h"

namespace {

constexpr size_t IDS_OFFSET_IN_BYTES484[2] = {0, 512};  // list 0 at block offset 484, list 1 at 996

int32_t g_algebraicCounter = -1;

int32_t* CountOf(CalcState* core, int32_t list) {
  return list ? &core->persistent.rpnHistoryCount : &core->persistent.homeHistoryCount;
}

CalcValue** ValuesOf(CalcState* core, int32_t list) {
  return &core->valueTable[list ? VALUE_SLOT_RPN_HISTORY : VALUE_SLOT_HOME_HISTORY];
}

// The ids live in the persistent block's unnamed bytes so that they are saved with it.
uint32_t* IdsOf(CalcState* core, int32_t list) {
  return reinterpret_cast<uint32_t*>(core->persistent.bytes484 + IDS_OFFSET_IN_BYTES484[list ? 1 : 0]);
}

}  // namespace

uint32_t PackHistoryId(uint32_t kind, uint32_t form, uint32_t number) {
  return (kind & 1u) | ((form & 3u) << 1) | (number << HISTORY_NUMBER_SHIFT);
}

int32_t HistoryCount(const CalcState* core, int32_t list) {
  if (!core) return 0;
  int32_t n = list ? core->persistent.rpnHistoryCount : core->persistent.homeHistoryCount;
  return n < 0 ? 0 : n > HISTORY_CAPACITY ? HISTORY_CAPACITY : n;
}

CalcValue* HistoryValue(const CalcState* core, int32_t list, int32_t i) {
  if (!core || i < 0 || i >= HistoryCount(core, list)) return nullptr;
  return core->valueTable[(list ? VALUE_SLOT_RPN_HISTORY : VALUE_SLOT_HOME_HISTORY) + i];
}

uint32_t* HistoryIdRef(CalcState* core, int32_t list, int32_t i) {
  if (!core || i < 0 || i >= HistoryCount(core, list)) return nullptr;
  return IdsOf(core, list) + i;
}

void HistoryAddEntry(CalcState* core, CalcValue* value, uint32_t id, int32_t list) {
  id &= ~HISTORY_OFFSET_MASK;
  int32_t* count = CountOf(core, list);
  CalcValue** values = ValuesOf(core, list);
  uint32_t* ids = IdsOf(core, list);
  int32_t n = HistoryCount(core, list);
  if (n == HISTORY_CAPACITY) {
    if (values[n - 1]) ValueRelease(values[n - 1]);
  } else {
    ++n;
  }
  *count = n;
  for (int32_t i = n - 1; i > 0; --i) values[i] = values[i - 1];
  for (int32_t i = n - 1; i > 0; --i) ids[i] = ids[i - 1];
  values[0] = value;
  if (value) ValueAddRef(value);
  ids[0] = id;
}

int32_t HistoryDeleteEntry(CalcState* core, int32_t list, int32_t i) {
  int32_t n = HistoryCount(core, list);
  if (i < 0 || i >= n) return 0;
  CalcValue** values = ValuesOf(core, list);
  uint32_t* ids = IdsOf(core, list);
  if (values[i]) ValueRelease(values[i]);
  for (int32_t k = i; k < n - 1; ++k) {
    values[k] = values[k + 1];
    ids[k] = ids[k + 1];
  }
  values[n - 1] = nullptr;
  *CountOf(core, list) = n - 1;
  return 1;
}

int32_t* AlgebraicEntryCounter() { return &g_algebraicCounter; }

void SettleAlgebraicEntryCounter(CalcState* core) {
  if (g_algebraicCounter != -1) return;
  int32_t n = HistoryCount(core, 0);
  for (int32_t i = 0; i < n; ++i) {
    int32_t number = int32_t(HistoryIdNumber(IdsOf(core, 0)[i]));
    if (number > g_algebraicCounter) g_algebraicCounter = number;
  }
}
