// Heap services over the OS allocator, the fixed-size block pool and the shared bit and word
// routines. Every dynamic block of the system comes from here.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes kept after every heap block so that code reading a word or two past the end of a text or
// array stays inside its own block. The sanitizer build turns it off so that such reads are caught.
#ifdef DEVICEFW_NO_HEAP_SLACK
constexpr size_t HEAP_SLACK_BYTES = 0;
#else
constexpr size_t HEAP_SLACK_BYTES = 8;
#endif

// ---- Heap: failures come back as null and are not reported here ----
void* MemAlloc(size_t bytes);
void MemFreeRaw(void* block);  // block must not be null
void MemFree(void* block);     // null is ignored
// Resizes to bytes (plus the slack); the block may move; null on failure with the old block kept.
void* HeapRealloc(void* block, size_t bytes);
// HeapRealloc for a non-zero size; size 0 frees the block and answers null; null allocates.
void* MemRealloc(void* block, size_t bytes);
// The reallocation hook of the PNG codec: the standard reallocation.
void* LodepngRealloc(void* block, size_t bytes);

// Stores value into each whole 32-bit word while at least 4 bytes remain; the last 1 to 3 bytes are
// left alone. Returns the address after the last word written.
void* FillWords(void* destination, uint32_t value, size_t byteCount);

// ---- Fixed-size block pool: one heap call per chunk, no per-block header ----
struct BlockPoolChunkTable {
  uint16_t count = 0;
  uint16_t capacity = 0;
  uint16_t elementSize = sizeof(void*);
  uint16_t growthStep = 32;
  void** items = nullptr;
};

struct BlockPool {
  uint16_t blocksPerChunk = 0;
  uint16_t blockSize = 0;
  uint32_t chunkBytes = 0;
  uint32_t handedOut = 0;  // blocks in use
  BlockPoolChunkTable chunks;
  void* freeList = nullptr;  // each free block's leading word points to the next

  static void Init(BlockPool* pool, uint16_t blocksPerChunk, uint16_t blockSize);
  // A block, or null when a new chunk (or room for it in the chunk table) cannot be had.
  static void* Alloc(BlockPool* pool);
  // Null is ignored; when no block is in use any more every chunk goes back to the heap.
  static void Free(BlockPool* pool, void* block);
};

// ---- Bits and words ----
int IsBitSet(const uint32_t* word, uint32_t n);  // n taken as a byte; 32 and above give 0
int BitIsSet(const uint32_t* word, uint32_t n);
int AnyBitsSet(uint32_t a, uint32_t b);
int LowestSetBitIndex(uint32_t mask);           // of the low 16 bits; 0 for none
int LowestSetBitIndex10(const uint32_t* word);  // of the low 10 bits; 5 for none
void OrFlags(uint32_t* word, uint32_t bits);
void ClearBits(uint32_t* word, uint32_t bits);
uint32_t* ZeroWord(uint32_t* word);
int HasSecondWord(const void* record);  // 1 when the record's second 32-bit word is not 0

// The number of nodes after node along its next links.
template <class Node>
int ListLength(const Node* node) {
  int n = 0;
  for (const Node* p = node ? node->next : nullptr; p; p = p->next) ++n;
  return n;
}

// Rounding field of the floating-point status, with the mode mask 0xC000.
constexpr uint32_t FP_ROUND_MASK = 0xC000;
constexpr uint32_t FP_ROUND_NEAREST = 0x0000;
constexpr uint32_t FP_ROUND_UP = 0x4000;         // toward +infinity
constexpr uint32_t FP_ROUND_DOWN = 0x8000;       // toward -infinity
constexpr uint32_t FP_ROUND_TOWARD_ZERO = 0xC000;
// Changes the masked bits of the status and answers the previous bits.
uint32_t UpdateFpStatus(uint32_t mask, uint32_t bits);
