// What the home lists read of the core's two value histories (core/homehistory.h): entry i of a
// list, its id and the parts of the id the list window uses.
#pragma once

#include <cstdint>

#include "core/homehistory.h"

class CalcState;

constexpr uint32_t HISTORY_OFFSET_SHIFT = 3;
constexpr uint32_t HISTORY_OFFSET_MASK = HISTORY_SCROLL_MASK;

inline uint32_t HistoryForm(HistoryId id) { return (id >> 1) & 3u; }
inline uint32_t HistoryOffset(HistoryId id) { return (id & HISTORY_OFFSET_MASK) >> HISTORY_OFFSET_SHIFT; }

int32_t HistoryCount(CalcState* core, int32_t list);
// The value of entry i (not held for the caller), null past the end.
CalcValue* HistoryValue(CalcState* core, int32_t list, int32_t i);
// The slot that holds the value of entry i, null past the end.
CalcValue** HistoryValueSlot(CalcState* core, int32_t list, int32_t i);
// The id of entry i, null past the end.
HistoryId* HistoryIdRef(CalcState* core, int32_t list, int32_t i);
