// The Sequence app's cache of computed terms: 200 packed reals shared by the sequences that have
// been evaluated, one row each, compacted to an equal share whenever a sequence gets a row. Each
// row is a window of consecutive indices that slides to the term stored last.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"

namespace sequenceapp {

constexpr uint32_t SEQUENCE_COUNT = 10;
constexpr uint32_t CACHE_ENTRIES = 200;
constexpr uint8_t CACHE_NO_ROW = 255;
constexpr int32_t CACHE_LAST_INDEX = 32767;
constexpr uint32_t SEQUENCE_CACHE_WORD = 516;  // the state block's word that owns the cache

struct SequenceCache {
  uint16_t firstIndex[SEQUENCE_COUNT];
  uint8_t rowOf[SEQUENCE_COUNT];
  uint8_t rowsInUse;
  uint16_t rowCapacity;
  PackedReal entries[CACHE_ENTRIES];
};

// The state block's cache; with make, one is made on first use (null without memory).
SequenceCache* CacheOf(void* state, bool make);
// Every term forgotten (the cache given back).
void EmptySequenceCache(void* state);
// Term n of sequence k when it is cached.
bool CachedTerm(const SequenceCache* cache, uint32_t k, int32_t n, BcdReal* out);
// Term n (1 … 32767) of sequence k kept; false without memory or for an index out of range.
bool StoreCachedTerm(void* state, uint32_t k, int32_t n, const BcdReal& value);
// The highest index of sequence k's window that holds a term, 0 when none.
int32_t LastCachedIndex(const SequenceCache* cache, uint32_t k);

}  // namespace sequenceapp
