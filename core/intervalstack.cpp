/*
 * Provides growing arrays of interval records and the storage behind them. A stack's capacity
 * minus one is its size class, which decides whether a block belongs to a pool or to the heap, so
 * capacity must match the block whenever storage is freed. Reserve makes room without raising
 * count, and the caller completes the push.
 */
#include "core/intervalstack.h"

#include <cstring>

namespace {

constexpr uint16_t BLOCKS_PER_CHUNK = 32;

// The pools are made on first use; they are used from the main thread only.
BlockPool* Pools() {
  static BlockPool pools[INTERVAL_POOL_CLASSES];
  static bool ready = false;
  if (!ready) {
    for (uint32_t c = 0; c < INTERVAL_POOL_CLASSES; ++c)
      BlockPool::Init(&pools[c], BLOCKS_PER_CHUNK, uint16_t((c + 1) * sizeof(Interval)));
    ready = true;
  }
  return pools;
}

}  // namespace

// Class 0 blocks hold 24 bytes and class 3 blocks 96; class 4, with 120 bytes, is the smallest
// taken from the heap.
void* IntervalStorageAlloc(uint32_t sizeClass) {
  if (sizeClass < INTERVAL_POOL_CLASSES) return BlockPool::Alloc(&Pools()[sizeClass]);
  return MemAlloc((size_t(sizeClass) + 1) * sizeof(Interval));
}

void IntervalStorageFree(uint32_t sizeClass, void* block) {
  if (!block) return;
  if (sizeClass < INTERVAL_POOL_CLASSES) BlockPool::Free(&Pools()[sizeClass], block);
  else MemFree(block);
}

Interval* IntervalStack::Reserve(IntervalStack* stack) {
  if (stack->count < stack->capacity) return stack->records + stack->count;
  uint32_t capacity = stack->capacity ? uint32_t(stack->capacity) * 2 : 1;
  // Capacity is stored in 16 bits: 32768 doubles to 65536, which does not fit, so growth ends
  // there.
  if (capacity > UINT16_MAX) return nullptr;
  uint32_t oldClass = stack->capacity - 1u, newClass = capacity - 1;
  Interval* records;
  // Growing from 4 to 8 records leaves pool class 3, so it must copy and free; from 8 on the block
  // is already on the heap.
  if (stack->capacity > 0 && oldClass >= INTERVAL_POOL_CLASSES) {
    // Heap storage grows in place where it can.
    records = static_cast<Interval*>(MemRealloc(stack->records, capacity * sizeof(Interval)));
    if (!records) return nullptr;
  } else {
    records = static_cast<Interval*>(IntervalStorageAlloc(newClass));
    if (!records) return nullptr;
    if (stack->count) std::memcpy(records, stack->records, stack->count * sizeof(Interval));
    if (stack->capacity > 0) IntervalStorageFree(oldClass, stack->records);
  }
  stack->records = records;
  stack->capacity = uint16_t(capacity);
  return records + stack->count;
}

void IntervalStackRelease(IntervalStack* stack) {
  if (stack->capacity > 0) IntervalStorageFree(stack->capacity - 1u, stack->records);
  stack->records = nullptr;
  stack->capacity = 0;
  stack->count = 0;
}

// Needs a capacity of at least 1, so it must not follow IntervalStackRelease without new storage.
void IntervalStackAssign(IntervalStack* stack, double lower, double upper) {
  stack->records[0] = Interval{lower, upper, 0, 0, 0};
  stack->count = 1;
}

void IntervalStackAssignPoint(IntervalStack* stack, double x) { IntervalStackAssign(stack, x, x); }

const BlockPool* IntervalStoragePool(uint32_t sizeClass) {
  return sizeClass < INTERVAL_POOL_CLASSES ? &Pools()[sizeClass] : nullptr;
}
