/*
 * Implements two binary min-heaps in fixed arrays, one for square cells and one for
 * one-dimensional cells, with the best candidate at index 0. A push takes a slot and sifts up; a
 * pop moves the last entry into the root and sifts down. Keys are computed from the target or
 * reference at each comparison and not stored, so changing either while entries are queued breaks
 * the heap order.
 */
#include "apps/framework/implicit/searchqueues.h"

namespace {

constexpr uint64_t kKeyBase = uint64_t(1) << 54;

// Once all 255 slots are used, the slots 127 to 254 are overwritten in turn. These are the leaves
// of the full heap: with no children below, sifting up alone restores the order, and the root is
// never the entry lost.
uint16_t NextSlot(uint16_t* count, uint16_t* overwrite) {
  if (*count < SEARCH_QUEUE_CAPACITY) return (*count)++;
  const uint16_t slot = *overwrite;
  *overwrite = slot >= SEARCH_QUEUE_CAPACITY - 1 ? SEARCH_QUEUE_FIRST_RECYCLED : uint16_t(slot + 1);
  return slot;
}

// The new entry goes in at the slot and moves up while it is smaller than its parent.
template <typename Entry, typename KeyOf>
void SiftUp(Entry* entries, uint16_t at, const Entry& entry, KeyOf keyOf) {
  const auto key = keyOf(entry);
  while (at > 0) {
    const uint16_t parent = uint16_t((at - 1) / 2);
    if (!(key < keyOf(entries[parent]))) break;
    entries[at] = entries[parent];
    at = parent;
  }
  entries[at] = entry;
}

}  // namespace

SearchCell SearchCell::Make(uint64_t x, uint64_t y, int32_t level) {
  SearchCell c;
  c.xLow = uint32_t(x);
  // The high word keeps 22 position bits, which with the low word make 54, and leaves the top six
  // for the level.
  c.xHigh = uint32_t((x >> 32) & 0x3FFFFF) | (uint32_t(level & 63) << 26);
  c.yLow = uint32_t(y);
  c.yHigh = uint32_t((y >> 32) & 0x3FFFFF);
  return c;
}

// Needs a level of at least 1, or the shift count is negative. Child 3 of a level 3 cell at (8,
// 16) is the level 2 cell at (12, 20).
SearchCell SearchCell::Child(int32_t k) const {
  const int32_t level = Level() - 1;
  const uint64_t half = uint64_t(1) << level;
  return Make(X() + ((k & 1) ? half : 0), Y() + ((k & 2) ? half : 0), level);
}

// Both ends count as inside: for position 8 and level 2 the span is 8 to 12, so 5 and 15 give 3
// and 12 gives 0.
uint64_t SpanGap(uint64_t v, uint64_t position, int32_t level) {
  const uint64_t end = position + (uint64_t(1) << level);
  if (v < position) return position - v;
  if (v > end) return v - end;
  return 0;
}

CellKey CellQueue::Key(const SearchCell& cell) const {
  const int32_t level = cell.Level();
  // A 16-bit weight times a gap of up to 54 bits can exceed 64 bits, hence the wide product.
  const unsigned __int128 key = (unsigned __int128)target.xWeight * SpanGap(target.x, cell.X(), level) +
                                (unsigned __int128)target.yWeight * SpanGap(target.y, cell.Y(), level);
  return CellKey{uint64_t(key >> 64), uint64_t(key)};
}

void CellQueue::Push(const SearchCell& cell) {
  SiftUp(cells, NextSlot(&count, &overwrite), cell, [this](const SearchCell& c) { return Key(c); });
}

void CellQueue::SiftDownRoot() {
  if (count == 0) return;
  const SearchCell placed = cells[0];
  const CellKey key = Key(placed);
  uint32_t at = 0;
  for (;;) {
    uint32_t child = 2 * at + 1;
    if (child >= count) break;
    if (child + 1 < count && Key(cells[child + 1]) < Key(cells[child])) ++child;
    if (!(Key(cells[child]) < key)) break;
    cells[at] = cells[child];
    at = child;
  }
  cells[at] = placed;
}

bool CellQueue::Pop(SearchCell* out) {
  if (count == 0) return false;
  *out = cells[0];
  if (--count > 0) {
    cells[0] = cells[count];
    SiftDownRoot();
  }
  return true;
}

uint64_t CellDistanceKey(const PointQueue* queue, PointCell cell) {
  const uint64_t p = PointCellPosition(cell);
  const uint64_t size = uint64_t(1) << PointCellExponent(cell);
  const uint64_t r = queue->reference;
  // Sizes up to 2^54 keep this from wrapping below zero. With reference 10, the cell 8 to 12 gets
  // 2^54 − 4, 8 to 10 gets 2^54 − 2, and 12 to 16 gets 2^54 + 2.
  if (p <= r && r <= p + size) return kKeyBase - size;
  if (p > r) return kKeyBase + (p - r);
  return kKeyBase + (r - (p + size));
}

void PointQueue::Push(PointCell cell) {
  SiftUp(entries, NextSlot(&count, &overwrite), cell, [this](PointCell c) { return CellDistanceKey(this, c); });
}

void PointQueue::SiftDown() {
  if (count == 0) return;
  const PointCell placed = entries[0];
  const uint64_t key = CellDistanceKey(this, placed);
  uint32_t at = 0;
  for (;;) {
    const uint32_t left = 2 * at + 1, right = left + 1;
    if (left >= count) break;
    const uint64_t leftKey = CellDistanceKey(this, entries[left]);
    uint32_t next;
    if (right < count) {
      const uint64_t rightKey = CellDistanceKey(this, entries[right]);
      // If right is below left but not below the key, left is not below the key either, and the
      // loop ends.
      if (rightKey < leftKey && rightKey < key) next = right;
      else if (leftKey < key) next = left;
      else break;
    } else {
      if (!(leftKey < key)) break;
      next = left;
    }
    entries[at] = entries[next];
    at = next;
  }
  entries[at] = placed;
}

bool PointQueue::Pop(PointCell* out) {
  if (count == 0) return false;
  *out = entries[0];
  if (--count > 0) {
    entries[0] = entries[count];
    SiftDown();
  }
  return true;
}
