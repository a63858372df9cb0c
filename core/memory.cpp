/*
 * Supplies heap calls, a pool of equal-sized blocks, small bit helpers and control of the
 * floating-point rounding mode. Allocations and resizes add slack bytes before they reach the OS
 * heap. The pool draws its chunks and its chunk table from those same calls, links free blocks
 * through their own first bytes, and gives everything back when its last block returns. A pool
 * must go through Init before its first Alloc, and its code takes no lock, so threads sharing one
 * have to serialise their calls.
 */
#include "core/memory.h"

#include <cfenv>
#include <cstdlib>
#include <cstring>

#include "platform/mirel/mirel.h"

// ---- Heap ----

void* MemAlloc(size_t bytes) {
  // Without this test the addition could wrap and turn a huge request into a tiny block.
  if (bytes > SIZE_MAX - HEAP_SLACK_BYTES) return nullptr;
  return mirel::HeapAlloc(bytes + HEAP_SLACK_BYTES);
}

void MemFreeRaw(void* block) { mirel::HeapFree(block); }

void MemFree(void* block) {
  if (block) mirel::HeapFree(block);
}

void* HeapRealloc(void* block, size_t bytes) {
  if (bytes > SIZE_MAX - HEAP_SLACK_BYTES) return nullptr;
  return mirel::HeapRealloc(block, bytes + HEAP_SLACK_BYTES);
}

void* MemRealloc(void* block, size_t bytes) {
  if (bytes == 0) {
    MemFree(block);
    return nullptr;
  }
  if (!block) return MemAlloc(bytes);
  return HeapRealloc(block, bytes);
}

// This block belongs to the C library's heap, so it must be released with std::free, not MemFree.
void* LodepngRealloc(void* block, size_t bytes) { return std::realloc(block, bytes); }

void* FillWords(void* destination, uint32_t value, size_t byteCount) {
  auto* p = static_cast<unsigned char*>(destination);
  // Only whole words are written: for a byteCount of 10, 8 bytes are filled, the last 2 stay as
  // they were, and the result points at them.
  for (; byteCount >= 4; byteCount -= 4, p += 4) std::memcpy(p, &value, 4);
  return p;
}

// ---- Block pool ----

namespace {

void* NextFree(void* block) {
  void* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

void SetNextFree(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

bool AppendChunk(BlockPoolChunkTable* table, void* chunk) {
  if (table->count == table->capacity) {
    // Added in 32 bits, so growth past the 16-bit capacity field is seen and refused instead of
    // wrapping.
    uint32_t capacity = uint32_t(table->capacity) + table->growthStep;
    if (capacity > UINT16_MAX) return false;
    auto* items = static_cast<void**>(MemRealloc(table->items, capacity * sizeof(void*)));
    if (!items) return false;
    table->items = items;
    table->capacity = uint16_t(capacity);
  }
  table->items[table->count++] = chunk;
  return true;
}

}  // namespace

void BlockPool::Init(BlockPool* pool, uint16_t blocksPerChunk, uint16_t blockSize) {
  // A free block holds the link to the next one, and blocks stay pointer-aligned inside a chunk.
  constexpr uint16_t align = alignof(void*);
  if (blockSize < sizeof(void*)) blockSize = sizeof(void*);
  // Rounds up to a multiple of the pointer alignment: with 8-byte pointers, 20 becomes 24 and 24
  // stays 24.
  blockSize = uint16_t((blockSize + align - 1) / align * align);
  pool->blocksPerChunk = blocksPerChunk;
  pool->blockSize = blockSize;
  pool->chunkBytes = uint32_t(blocksPerChunk) * blockSize;
  pool->handedOut = 0;
  // The chunk table gets its room (one growth step, 32 chunks) with the first chunk.
  pool->chunks = BlockPoolChunkTable{};
  pool->freeList = nullptr;
}

void* BlockPool::Alloc(BlockPool* pool) {
  if (!pool->freeList) {
    if (pool->blocksPerChunk == 0) return nullptr;
    auto* chunk = static_cast<unsigned char*>(MemAlloc(pool->chunkBytes));
    if (!chunk) return nullptr;
    // The table is what Free later walks to release chunks, so a chunk that cannot be entered is
    // given back at once.
    if (!AppendChunk(&pool->chunks, chunk)) {
      MemFree(chunk);
      return nullptr;
    }
    // Threaded in address order: the chunk's first block is handed out first.
    void* next = nullptr;
    for (uint32_t i = pool->blocksPerChunk; i-- > 0;) {
      unsigned char* block = chunk + i * pool->blockSize;
      SetNextFree(block, next);
      next = block;
    }
    pool->freeList = next;
  }
  void* block = pool->freeList;
  pool->freeList = NextFree(block);
  ++pool->handedOut;
  return block;
}

void BlockPool::Free(BlockPool* pool, void* block) {
  if (!block) return;
  // The link overwrites the block's first bytes, so its contents are gone once it is freed. The
  // block must have come from this pool.
  SetNextFree(block, pool->freeList);
  pool->freeList = block;
  if (pool->handedOut > 0) --pool->handedOut;
  if (pool->handedOut == 0) {
    // An idle pool holds no memory.
    for (uint16_t i = 0; i < pool->chunks.count; ++i) MemFree(pool->chunks.items[i]);
    MemFree(pool->chunks.items);
    pool->chunks = BlockPoolChunkTable{};
    // The links lay inside the chunks just released; with the list empty, the next Alloc starts a
    // new chunk.
    pool->freeList = nullptr;
  }
}

// ---- Bits and words ----

int IsBitSet(const uint32_t* word, uint32_t n) {
  // The index is cut to 8 bits before the range test: 32 to 255 answer 0, but 256 tests bit 0.
  uint8_t bit = uint8_t(n);
  return bit < 32 && ((*word >> bit) & 1u) ? 1 : 0;
}

int BitIsSet(const uint32_t* word, uint32_t n) { return IsBitSet(word, n); }

int AnyBitsSet(uint32_t a, uint32_t b) { return (a & b) != 0 ? 1 : 0; }

int LowestSetBitIndex(uint32_t mask) {
  // Bits 16 and up are ignored. 0x28 gives 3; an empty mask gives 0, the same answer as bit 0 set,
  // so callers must tell these apart themselves.
  mask &= 0xFFFF;
  for (int i = 0; i < 16; ++i)
    if (mask & (1u << i)) return i;
  return 0;
}

int LowestSetBitIndex10(const uint32_t* word) {
  uint32_t low = *word & 0x3FF;
  // With none of the low ten bits set the answer is 5, so 0x400 gives 5 as well.
  return low ? LowestSetBitIndex(low) : 5;
}

void OrFlags(uint32_t* word, uint32_t bits) { *word |= bits; }

void ClearBits(uint32_t* word, uint32_t bits) { *word &= ~bits; }

uint32_t* ZeroWord(uint32_t* word) {
  *word = 0;
  return word;
}

int HasSecondWord(const void* record) {
  uint32_t second;
  // Reads bytes 4 to 7, so the record must be at least 8 bytes long; the copy works at any
  // alignment.
  std::memcpy(&second, static_cast<const unsigned char*>(record) + 4, 4);
  return second != 0 ? 1 : 0;
}

// ---- Floating-point status ----

namespace {

uint32_t RoundingBits() {
  switch (std::fegetround()) {
    case FE_UPWARD: return FP_ROUND_UP;
    case FE_DOWNWARD: return FP_ROUND_DOWN;
    case FE_TOWARDZERO: return FP_ROUND_TOWARD_ZERO;
    default: return FP_ROUND_NEAREST;
  }
}

int HostRounding(uint32_t bits) {
  switch (bits & FP_ROUND_MASK) {
    case FP_ROUND_UP: return FE_UPWARD;
    case FP_ROUND_DOWN: return FE_DOWNWARD;
    case FP_ROUND_TOWARD_ZERO: return FE_TOWARDZERO;
    default: return FE_TONEAREST;
  }
}

}  // namespace

uint32_t UpdateFpStatus(uint32_t mask, uint32_t bits) {
  uint32_t previous = RoundingBits();
  mask &= FP_ROUND_MASK;  // the rounding field is the only part of the status kept here
  if (mask) {
    // Rounding bits outside the mask keep their current setting. A mask without rounding bits only
    // queries the mode, and the returned previous bits can be passed back with the full mask to
    // restore it.
    uint32_t next = (previous & ~mask) | (bits & mask);
    if (next != previous) std::fesetround(HostRounding(next));
  }
  return previous;
}
