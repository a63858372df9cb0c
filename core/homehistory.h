// The packed identifier of every history and RPN stack entry, and the two value lists of the core
// object (list 0 the algebraic history, list 1 the RPN stack), newest first.
#pragma once

#include <cstdint>

using HistoryId = uint32_t;

constexpr int32_t HISTORY_LIST_HOME = 0;
constexpr int32_t HISTORY_LIST_RPN = 1;
constexpr int32_t HISTORY_CAPACITY = 128;
constexpr uint32_t HISTORY_KIND_INPUT = 0;
constexpr uint32_t HISTORY_KIND_RESULT = 1;
constexpr uint32_t HISTORY_SCROLL_MASK = 0x7FFF8u;  // bits 3-18, the list window's scroll offset
constexpr uint32_t HISTORY_NUMBER_SHIFT = 19;
constexpr uint32_t HISTORY_NUMBER_MASK = 0x1FFFu;  // 13 bits: numbers wrap after 8191

// kind OR ((form AND 3) << 1) OR (number << 19).
constexpr HistoryId PackHistoryId(uint32_t kind, uint32_t form, uint32_t number) {
  return (kind & 1u) | (form & 3u) << 1 | (number & HISTORY_NUMBER_MASK) << HISTORY_NUMBER_SHIFT;
}
constexpr uint32_t HistoryNumber(HistoryId id) { return id >> HISTORY_NUMBER_SHIFT; }
constexpr uint32_t HistoryKind(HistoryId id) { return id & 1u; }

struct CalcValue;

// One list as stored in the core object: the count in the persistent block, the ids beside it, the
// values in the value table.
struct HistoryList {
  int32_t* count;
  HistoryId* ids;
  CalcValue** values;
  int32_t Size() const { return *count < 0 ? 0 : *count > HISTORY_CAPACITY ? HISTORY_CAPACITY : *count; }
};
