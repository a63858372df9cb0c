// Interval records and the growing stacks of them that the implicit plotter evaluates with, and the
// size-class storage the stacks live in: block pools for the small classes, the heap beyond.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"

struct Interval {
  double lo;  // may be -infinity; lo <= hi always
  double hi;  // may be +infinity
  uint8_t flags;
  uint8_t branchValues;
  uint8_t branchMask;
};
static_assert(sizeof(Interval) == 24, "interval records are 24 bytes");

// Storage of class n holds n + 1 records; classes 0-3 come from block pools of 32 blocks a chunk.
constexpr uint32_t INTERVAL_POOL_CLASSES = 4;
void* IntervalStorageAlloc(uint32_t sizeClass);  // null when it cannot be had
void IntervalStorageFree(uint32_t sizeClass, void* block);  // null is ignored

struct IntervalStack {
  uint16_t count;
  uint16_t capacity;  // the owner makes every stack with a capacity of at least 1
  Interval* records;

  // The slot at index count, after doubling the capacity when the stack is full; the caller fills
  // it and raises count. Null, with the stack unchanged, when the larger storage cannot be had.
  static Interval* Reserve(IntervalStack* stack);
};

// Count 1 and the leading record [lower, upper] with its flags cleared, in the stack's own storage.
void IntervalStackAssign(IntervalStack* stack, double lower, double upper);
void IntervalStackAssignPoint(IntervalStack* stack, double x);

// The block pool of a small size class (0-3), for the tests that check what the pools hold.
const BlockPool* IntervalStoragePool(uint32_t sizeClass);

// Gives the storage back to its class (capacity - 1); the stack is left empty with no storage.
void IntervalStackRelease(IntervalStack* stack);
