// The small entries of the implicit plotter's cell lists and the pool they come from.
#pragma once

#include <cstdint>

#include "core/memory.h"

struct CellEntry {
  CellEntry* next;
  uint16_t x;
  uint16_t y;
};

// The pool of cell entries (32 blocks a chunk); it holds no memory while no entry lives.
BlockPool* CellEntryPool();
// An entry with next null, or null when no memory is left; null is ignored when freed.
CellEntry* NewCellEntry(uint16_t x, uint16_t y);
void FreeCellEntry(CellEntry* entry);
