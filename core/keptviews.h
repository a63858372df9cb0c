// The records views leave behind: when a row that can restore its state is left, its save hook's
// record is kept here, one per row, and handed to the row's restore hook when it opens again.
// App rows' records are dropped when another app becomes current; the system rows' stay. Nothing
// here outlives the power.
#pragma once

#include <cstdint>

class CalcState;
struct AppViewEntry;

struct KeptViewRecord {
  const AppViewEntry* row;  // the row that saved it, handed only back to that row
  int32_t appIndex;
  int32_t viewIndex;
  uint32_t length;
  void* data;  // owned (MemAlloc)
};

struct KeptViewRecords {
  KeptViewRecord* records = nullptr;
  int32_t count = 0;
};

// The row's save hook run and its record kept (a record kept before for that row freed first), when
// the row has a restore hook; a record pointing into the row (the default save hook's) is copied.
void KeepViewRecord(CalcState* core, const AppViewEntry* row);
// The record kept for that row handed to its restore hook and freed; nothing without one.
void RestoreKeptViewRecord(CalcState* core, const AppViewEntry* row);
// The records of app rows (app index 0 and up) freed, or every record with all.
void DropKeptViewRecords(CalcState* core, bool all);
