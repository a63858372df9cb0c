/*
 * Keeps computed sequence terms in one allocated block whose pointer is held by a word of the
 * app's state. Its 200 entries are divided into equal rows, one for each sequence that has stored
 * a term, and each row covers a window of consecutive indices. StoreCachedTerm makes the block and
 * the row when needed and slides the window; CachedTerm and LastCachedIndex only read. Adding a
 * row changes the row size, so row addresses must be worked out again afterwards.
 */
#include "apps/graphing/sequence/sequencecache.h"

#include "apps/framework/equationtemplate.h"
#include "core/memory.h"

namespace sequenceapp {

namespace {

bool IsEmpty(PackedReal p) { return p.word == kPackedEmpty.word; }

void Fill(PackedReal* from, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) from[i] = kPackedEmpty;
}

PackedReal* Row(SequenceCache* cache, uint32_t row) { return cache->entries + row * cache->rowCapacity; }

// Sequence k gets the next row: the rows in use shrink to the new share, keeping their first
// entries, and the new row starts empty at index 1.
bool AddRow(SequenceCache* cache, uint32_t k) {
  if (cache->rowsInUse >= SEQUENCE_COUNT) return false;
  const uint32_t oldCapacity = cache->rowCapacity;
  // The share falls from 200 to 100, then to 66, and so on. Three rows of 66 use 198 entries, and
  // the last two stay empty.
  const uint32_t capacity = CACHE_ENTRIES / (cache->rowsInUse + 1u);
  // Rows move towards the front in order, so no row is overwritten before it is moved.
  for (uint32_t row = 1; row < cache->rowsInUse; ++row)
    for (uint32_t i = 0; i < capacity; ++i) cache->entries[row * capacity + i] = cache->entries[row * oldCapacity + i];
  cache->rowCapacity = uint16_t(capacity);
  const uint32_t row = cache->rowsInUse++;
  // The new row's place still holds terms of the rows that were shortened, so it is emptied before
  // use.
  Fill(Row(cache, row), capacity);
  Fill(cache->entries + cache->rowsInUse * capacity, CACHE_ENTRIES - cache->rowsInUse * capacity);
  cache->rowOf[k] = uint8_t(row);
  cache->firstIndex[k] = 1;
  return true;
}

}  // namespace

SequenceCache* CacheOf(void* state, bool make) {
  auto* cache = static_cast<SequenceCache*>(StatePointer(state, SEQUENCE_CACHE_WORD));
  if (cache || !make) return cache;
  cache = static_cast<SequenceCache*>(MemAlloc(sizeof(SequenceCache)));
  if (!cache) return nullptr;
  for (uint32_t k = 0; k < SEQUENCE_COUNT; ++k) {
    cache->firstIndex[k] = 1;
    cache->rowOf[k] = CACHE_NO_ROW;
  }
  cache->rowsInUse = 0;
  cache->rowCapacity = CACHE_ENTRIES;
  Fill(cache->entries, CACHE_ENTRIES);
  // If the state cannot take the pointer nothing would own the block, so it is freed at once.
  if (!SetStatePointer(state, SEQUENCE_CACHE_WORD, cache)) {
    MemFree(cache);
    return nullptr;
  }
  return cache;
}

void EmptySequenceCache(void* state) {
  if (!state) return;
  void* cache = StatePointer(state, SEQUENCE_CACHE_WORD);
  if (!cache) return;
  // The state lets go of the block before it is freed, so it never points to released memory.
  SetStatePointer(state, SEQUENCE_CACHE_WORD, nullptr);
  MemFree(cache);
}

bool CachedTerm(const SequenceCache* cache, uint32_t k, int32_t n, BcdReal* out) {
  if (!cache || k >= SEQUENCE_COUNT || cache->rowOf[k] == CACHE_NO_ROW) return false;
  const int32_t d = n - cache->firstIndex[k];
  if (d < 0 || d >= cache->rowCapacity) return false;
  const PackedReal p = cache->entries[cache->rowOf[k] * cache->rowCapacity + uint32_t(d)];
  // Terms need not be stored in order, so an index inside the window can still be a gap.
  if (IsEmpty(p)) return false;
  PackedToBcd(p, out);
  return true;
}

bool StoreCachedTerm(void* state, uint32_t k, int32_t n, const BcdReal& value) {
  if (k >= SEQUENCE_COUNT || n < 1 || n > CACHE_LAST_INDEX) return false;
  SequenceCache* cache = CacheOf(state, true);
  if (!cache) return false;
  if (cache->rowOf[k] == CACHE_NO_ROW && !AddRow(cache, k)) return false;
  PackedReal* row = Row(cache, cache->rowOf[k]);
  // Read after AddRow, which may just have reduced it.
  const int32_t capacity = cache->rowCapacity;
  int32_t d = n - cache->firstIndex[k];
  if (d < 0) {
    // The window begins at n: entries move up, those moved past the end are lost.
    const int32_t shift = -d;
    // Runs from the end so that no entry is overwritten before it is copied. With the window at 10
    // and n = 7, entries move up by 3 and three empty ones open in front.
    for (int32_t i = capacity - 1; i >= shift; --i) row[i] = row[i - shift];
    Fill(row, uint32_t(shift < capacity ? shift : capacity));
    cache->firstIndex[k] = uint16_t(n);
    d = 0;
  } else if (d >= capacity) {
    // The window ends at n.
    const int32_t first = n - capacity + 1;
    // With 100 entries from index 1 and n = 105, the window starts at 6: entries move down by 5,
    // 95 are kept and the term goes into the last place. A jump past the whole row keeps none.
    const int32_t shift = first - cache->firstIndex[k];
    for (int32_t i = 0; i + shift < capacity; ++i) row[i] = row[i + shift];
    const int32_t kept = capacity - shift > 0 ? capacity - shift : 0;
    Fill(row + kept, uint32_t(capacity - kept));
    cache->firstIndex[k] = uint16_t(first);
    d = capacity - 1;
  }
  row[d] = PackedReal{BcdToPacked(&value)};
  return true;
}

int32_t LastCachedIndex(const SequenceCache* cache, uint32_t k) {
  if (!cache || k >= SEQUENCE_COUNT || cache->rowOf[k] == CACHE_NO_ROW) return 0;
  const PackedReal* row = cache->entries + cache->rowOf[k] * cache->rowCapacity;
  for (int32_t i = cache->rowCapacity - 1; i >= 0; --i)
    if (!IsEmpty(row[i])) return cache->firstIndex[k] + i;
  return 0;
}

}  // namespace sequenceapp
