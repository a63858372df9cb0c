// The statistics data editor's form and key callbacks: the sort form (a key column and up to two
// companion columns sorted in step), the make-column form and "Ins" of a row. The editor owns the
// columns and the forms; it gives them here through DataEditorAccess.
#pragma once

#include <cstdint>

#include "numbers/packed.h"

constexpr uint32_t DATA_COLUMN_MAX_ROWS = 999;
constexpr uint32_t DATA_COLUMN_GROWTH = 16;  // rows: the storage grows in steps of 16
constexpr int32_t DATA_NO_COLUMN = -1;

// A data column as the editor keeps it: its row count and its values (MemAlloc'd storage of a
// capacity rounded up to 16 rows).
struct DataEditorColumn {
  uint32_t count = 0;
  PackedReal* values = nullptr;
};

struct DataEditorAccess {
  DataEditorColumn* (*column)(int32_t index) = nullptr;  // null: no such column
  int32_t (*currentColumn)() = nullptr;                  // −1 none
  int32_t (*cursorRow)() = nullptr;                      // −1 none
  void (*refresh)() = nullptr;                           // the editor redrawn over its columns
};
void InstallDataEditorAccess(const DataEditorAccess& access);

// The sort form's fields: the key column, the two companions (−1 none), the order and the pending
// selection that the form holds while it is open (freed on accept).
struct SortSetup {
  int32_t keyColumn = DATA_NO_COLUMN;
  int32_t companions[2] = {DATA_NO_COLUMN, DATA_NO_COLUMN};
  int32_t descending = 0;
  void* pending = nullptr;  // MemAlloc'd
  uint32_t pendingFlag = 0;
  void (*refillChoices)(SortSetup* setup) = nullptr;  // the companion choices of the sort kind
};
enum SortSetupEvent : int32_t { SORT_SETUP_OPEN = 0, SORT_SETUP_KIND_CHANGED = 1, SORT_SETUP_ACCEPT = 2 };
// Opening: the current column in the key field; a new sort kind: the companion choices refilled;
// accept: the key column sorted with its companions (empty rows last, with theirs), the pending
// selection freed. 1 when done; 0 with the error icon when the columns cannot be sorted (no key
// column, or a companion shorter than the key).
int32_t SortSetupCallback(SortSetup* setup, int32_t event);
// The make-column form opening: its column field preset to the current column.
void MakeColumnDataOpen(int32_t* columnField);
// "Ins": a row of zero at the cursor of the current column, the rows below moved down, then the
// editor refreshed. With no column or row, a cursor past the end or a full column (999 rows) the
// error icon flashes and nothing changes. 1 when inserted.
int32_t InsertDataRow();
