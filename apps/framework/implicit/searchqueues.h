// Bounded best-first queues of the plot searches: cells of a quadtree ordered by their weighted
// gap to a target, and one-dimensional cells ordered by their distance to a reference position.
// When full they recycle the positions of their deepest level in turn, so a long search forgets
// some candidates instead of failing.
#pragma once

#include <cstdint>

constexpr uint16_t SEARCH_QUEUE_CAPACITY = 255;
constexpr uint16_t SEARCH_QUEUE_FIRST_RECYCLED = 127;
constexpr int32_t SEARCH_TOP_LEVEL = 54;
constexpr uint64_t SEARCH_POSITION_MASK = (uint64_t(1) << 54) - 1;

// A square cell: 54-bit x and y positions, the level in bits 26-31 of x's high word; a cell of
// level L spans 2^L units from its position in each direction.
struct SearchCell {
  uint32_t xLow = 0, xHigh = 0;
  uint32_t yLow = 0, yHigh = 0;

  static SearchCell Make(uint64_t x, uint64_t y, int32_t level);
  uint64_t X() const { return (uint64_t(xHigh & 0x3FFFFF) << 32) | xLow; }
  uint64_t Y() const { return (uint64_t(yHigh & 0x3FFFFF) << 32) | yLow; }
  int32_t Level() const { return int32_t(xHigh >> 26); }
  // Child k (bit 0 the x half, bit 1 the y half) of level L − 1.
  SearchCell Child(int32_t k) const;
};

// Compared by the high, then the low 64 bits.
struct CellKey {
  uint64_t high = 0, low = 0;
  friend bool operator<(const CellKey& a, const CellKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
  friend bool operator==(const CellKey& a, const CellKey& b) = default;
};

struct CellTarget {
  uint64_t x = 0, y = 0;
  uint16_t xWeight = 1, yWeight = 1;
};

// The gap between v and the span [position, position + 2^level]; 0 inside it.
uint64_t SpanGap(uint64_t v, uint64_t position, int32_t level);

struct CellQueue {
  uint16_t count = 0;
  uint16_t overwrite = SEARCH_QUEUE_FIRST_RECYCLED;
  CellTarget target;
  SearchCell cells[SEARCH_QUEUE_CAPACITY];

  // xWeight · gx + yWeight · gy in 128 bits.
  CellKey Key(const SearchCell& cell) const;
  void Push(const SearchCell& cell);
  // After the owner took entry 0, decremented the count and moved the last entry into the root.
  void SiftDownRoot();
  // Takes the root in that way; false when empty.
  bool Pop(SearchCell* out);
};

// A one-dimensional cell: the low 54 bits the position p, the top 6 bits the size exponent s
// (it spans p … p + 2^s).
using PointCell = uint64_t;
inline PointCell MakePointCell(uint64_t p, int32_t s) { return (p & SEARCH_POSITION_MASK) | (uint64_t(s) << 58); }
inline uint64_t PointCellPosition(PointCell c) { return c & SEARCH_POSITION_MASK; }
inline int32_t PointCellExponent(PointCell c) { return int32_t(c >> 58); }

struct PointQueue {
  uint16_t count = 0;
  uint16_t overwrite = SEARCH_QUEUE_FIRST_RECYCLED;
  uint64_t reference = 0;
  PointCell entries[SEARCH_QUEUE_CAPACITY];

  void Push(PointCell cell);
  // Restores the order after the last entry was moved into the root; equal keys never move.
  void SiftDown();
  // Takes the root (count down, the last entry into the root, SiftDown); false when empty.
  bool Pop(PointCell* out);
};

// Cells that contain the reference first, larger before smaller (2^54 − 2^s), then by their gap
// (2^54 + gap).
uint64_t CellDistanceKey(const PointQueue* queue, PointCell cell);
