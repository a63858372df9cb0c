/*
 * Hands out cell entries from one shared block pool, set up on first use, and takes them back; an
 * entry must return through FreeCellEntry to that same pool.
 */
#include "apps/framework/implicit/cellentry.h"

namespace {
constexpr uint16_t CELL_BLOCKS_PER_CHUNK = 32;
}  // namespace

BlockPool* CellEntryPool() {
  static BlockPool pool = [] {
    BlockPool p;
    BlockPool::Init(&p, CELL_BLOCKS_PER_CHUNK, sizeof(CellEntry));
    return p;
  }();
  return &pool;
}

CellEntry* NewCellEntry(uint16_t x, uint16_t y) {
  auto* entry = static_cast<CellEntry*>(BlockPool::Alloc(CellEntryPool()));
  if (entry) *entry = CellEntry{nullptr, x, y};
  return entry;
}

void FreeCellEntry(CellEntry* entry) { BlockPool::Free(CellEntryPool(), entry); }
