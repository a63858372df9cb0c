// The home screen's reach into the two value histories of the core object: list 0 the algebraic
// history, list 1 the RPN stack, index 0 the newest entry. Each entry is a held value and its packed
// id (kind in bit 0, display form in bits 1-2, horizontal offset in bits 3-18, number in bits 19-31).
#pragma once

#include <cstdint>

struct CalcValue;
class CalcState;

constexpr uint32_t HISTORY_KIND_RESULT = 1;
constexpr uint32_t HISTORY_OFFSET_SHIFT = 3;
constexpr uint32_t HISTORY_OFFSET_MASK = 0xFFFFu << HISTORY_OFFSET_SHIFT;
constexpr uint32_t HISTORY_NUMBER_SHIFT = 19;
constexpr int32_t HISTORY_CAPACITY = 128;

uint32_t PackHistoryId(uint32_t kind, uint32_t form, uint32_t number);
inline uint32_t HistoryIdKind(uint32_t id) { return id & 1u; }
inline uint32_t HistoryIdForm(uint32_t id) { return (id >> 1) & 3u; }
inline uint32_t HistoryIdOffset(uint32_t id) { return (id & HISTORY_OFFSET_MASK) >> HISTORY_OFFSET_SHIFT; }
inline uint32_t HistoryIdNumber(uint32_t id) { return id >> HISTORY_NUMBER_SHIFT; }

int32_t HistoryCount(const CalcState* core, int32_t list);
// The value of entry i (not held for the caller), null past the end.
CalcValue* HistoryValue(const CalcState* core, int32_t list, int32_t i);
// The id of entry i, null past the end.
uint32_t* HistoryIdRef(CalcState* core, int32_t list, int32_t i);
// Stores the value (one reference added) and the id with its offset cleared at index 0; a full
// list drops its oldest entry.
void HistoryAddEntry(CalcState* core, CalcValue* value, uint32_t id, int32_t list);
// Removes entry i (its value released, later entries one place toward the newest): 1, or 0 when i
// is not below the count.
int32_t HistoryDeleteEntry(CalcState* core, int32_t list, int32_t i);
// The algebraic entry counter: −1 until the first entry after a start takes the largest number of
// list 0 (still −1 for an empty list).
int32_t* AlgebraicEntryCounter();
void SettleAlgebraicEntryCounter(CalcState* core);
