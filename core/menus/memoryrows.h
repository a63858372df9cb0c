// The rows of the memory screen: a label and the storage of one kind of data.
#pragma once

#include <cstdint>

class CalcState;

constexpr int32_t MEMORY_ROW_COUNT = 9;
// Stored sizes of the ten empty matrices and lists, left out of their rows.
constexpr uint32_t EMPTY_MATRICES_BYTES = 240;
constexpr uint32_t EMPTY_LISTS_BYTES = 80;

struct MemoryRow {
  const char16_t* label;
  uint32_t bytes;
};
// Row n: 0 Apps, 1 Programs, 2 Notes, 3 Matrices, 4 Lists, 5 History, 6 CAS, 7 User Variables,
// 8 CAS Vars; without user variables the rows from 7 on move one label down. 0 for a row past
// the end.
int32_t MemoryScreenRow(CalcState* core, int32_t n, MemoryRow* row);
// The number of rows the screen shows.
int32_t MemoryScreenRowCount(const CalcState* core);
