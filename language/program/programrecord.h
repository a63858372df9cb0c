// The program record: a user program (or an app's program) with its interface (the name table),
// the current values of its variables, its compiled body and its text. The language compiles and
// runs it; the program store keeps the list of records and their files and loads them on demand.
#pragma once

#include <cstdint>

#include "numbers/values.h"

struct CAppInstance;

constexpr uint32_t PROGRAM_FLAG_CHANGED = 0x01;  // changed since it was last written to its file
constexpr uint32_t PROGRAM_FLAG_LOADED = 0x02;   // values, body and source are present
constexpr uint32_t PROGRAM_NAME_UNITS = 32;      // the record's name field, zero-terminated

// Name table byte image (little-endian, kept exactly as it is written to record 0 of the file):
//   0: u32 variable count   4: u16 exported functions   6: u16 reserved (0)   8: u16 views   10: u16 keys
//  12: entries, each two zero-terminated UTF-16 texts: kind character ('1' exported, '0' private)
//      followed by the name (a view: the view text), then an empty text (a view: its function's name).
// Entry order: exported variables, private variables, exported functions, views, keys.
constexpr uint32_t NAME_TABLE_HEADER_BYTES = 12;
constexpr uint32_t NAME_TABLE_GROWTH_BYTES = 256;    // added to the size needed when the block grows
constexpr uint32_t NAME_TABLE_EMPTY_BLOCK_BYTES = 140;  // block made for a new or emptied program

struct ProgramRecord {
  uint8_t* nameTable;          // heap block (malloc family), at least the 12-byte header
  uint32_t nameTableSize;      // bytes in use; 12 after a reset
  uint32_t nameTableCapacity;  // bytes of the block
  CalcValue** variableValues;  // one owned reference per variable of the name table; null when not loaded
  CalcValue* body;             // the compiled statement block, or null
  char16_t* source;            // heap UTF-16 text, zero-terminated, or null
  char16_t name[PROGRAM_NAME_UNITS];
  CAppInstance* owner;         // the app instance of an app's program; null for a user program
  int32_t cachedSize;          // −1: compute again
  uint32_t flags;              // PROGRAM_FLAG_*
};
