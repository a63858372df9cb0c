// The best-first queues of the plot searches: their order against heapq, the recycling of the
// deepest level when full, the sift-down of the point queue on equal keys, and a best-first search
// over a disc against a brute-force search of the nearest accepted cell.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>

#include "apps/framework/implicit/searchqueues.h"
#include "tests/support/oracle.h"

namespace {

std::string KeyText(const CellKey& k) {
  const unsigned __int128 v = ((unsigned __int128)k.high << 64) | k.low;
  if (v == 0) return "0";
  std::string s;
  for (unsigned __int128 r = v; r; r /= 10) s.insert(s.begin(), char('0' + int(r % 10)));
  return s;
}

TEST(SearchQueues, BothQueuesGiveTheirEntriesUpInTheOrderOfHeapq) {
  std::mt19937_64 random(1146);
  const std::string file = testsupport::TempCaseFile("search-queues");
  std::ofstream out(file);
  for (int block = 0; block < 40; ++block) {
    CellQueue q;
    q.target = CellTarget{random() & SEARCH_POSITION_MASK, random() & SEARCH_POSITION_MASK,
                          uint16_t(random() % 65536), uint16_t(random() % 65536)};
    out << "cells " << q.target.x << " " << q.target.y << " " << q.target.xWeight << " " << q.target.yWeight << "\n";
    const int n = 1 + int(random() % 254);
    for (int i = 0; i < n; ++i) {
      const int32_t level = int32_t(random() % 55);
      // A few cells hold the target, so that some keys are 0 and some are equal.
      uint64_t x = random() & SEARCH_POSITION_MASK, y = random() & SEARCH_POSITION_MASK;
      if (i % 9 == 0) x = q.target.x & ~((uint64_t(1) << level) - 1);
      if (i % 7 == 0) y = q.target.y;
      x = std::min(x, SEARCH_POSITION_MASK), y = std::min(y, SEARCH_POSITION_MASK);
      const SearchCell c = SearchCell::Make(x, y, level);
      ASSERT_EQ(c.X(), x);
      ASSERT_EQ(c.Level(), level);
      q.Push(c);
      out << x << " " << y << " " << level << "\n";
    }
    ASSERT_EQ(q.count, n);
    out << "got";
    for (SearchCell c; q.Pop(&c);) out << " " << KeyText(q.Key(c));
    out << "\n";

    PointQueue p;
    p.reference = random() & SEARCH_POSITION_MASK;
    out << "points " << p.reference << "\n";
    for (int i = 0; i < n; ++i) {
      const int32_t s = int32_t(random() % 55);
      uint64_t at = random() & SEARCH_POSITION_MASK;
      if (i % 5 == 0) at = p.reference > (uint64_t(1) << s) ? p.reference - (uint64_t(1) << s) / 2 : 0;
      p.Push(MakePointCell(at, s));
      out << PointCellPosition(MakePointCell(at, s)) << " " << s << "\n";
    }
    out << "got";
    for (PointCell c; p.Pop(&c);) out << " " << CellDistanceKey(&p, c);
    out << "\n";
  }
  out.close();
  const testsupport::OracleResult o = testsupport::RunOracle("tests/framework/oracles/search_queues.py", file);
  EXPECT_EQ(o.exitCode, 0) << o.output;
}

TEST(SearchQueues, ATargetInsideACellGivesItTheKeyZero) {
  CellQueue q;
  q.target = CellTarget{1000, 2000, 7, 9};
  EXPECT_EQ(q.Key(SearchCell::Make(992, 1984, 5)), (CellKey{0, 0}));  // [992, 1024] × [1984, 2016]
  EXPECT_EQ(q.Key(SearchCell::Make(1000, 2000, 0)), (CellKey{0, 0}));  // the target on the corner
  EXPECT_EQ(q.Key(SearchCell::Make(1002, 2000, 0)), (CellKey{0, 14}));
  EXPECT_EQ(q.Key(SearchCell::Make(990, 1990, 3)), (CellKey{0, 7 * 2 + 9 * 2}));
  // Weights and gaps beyond 64 bits carry into the high word.
  q.target = CellTarget{SEARCH_POSITION_MASK, SEARCH_POSITION_MASK, 65535, 65535};
  const CellKey far = q.Key(SearchCell::Make(0, 0, 0));
  const unsigned __int128 want = (unsigned __int128)65535 * (SEARCH_POSITION_MASK - 1) * 2;
  EXPECT_EQ(far, (CellKey{uint64_t(want >> 64), uint64_t(want)}));
  EXPECT_NE(far.high, 0u);
}

TEST(SearchQueues, AFullQueueRecyclesItsDeepestLevelInTurn) {
  CellQueue q;
  q.target = CellTarget{0, 0, 1, 1};
  for (uint64_t i = 0; i < SEARCH_QUEUE_CAPACITY; ++i) q.Push(SearchCell::Make(i, 0, 0));
  ASSERT_EQ(q.count, 255);
  ASSERT_EQ(q.overwrite, 127);
  // Cells farther than every entry stay where they are put.
  for (uint64_t i = 0; i < 45; ++i) {
    q.Push(SearchCell::Make(100000 + i, 0, 0));
    EXPECT_EQ(q.count, 255);
    EXPECT_EQ(q.cells[127 + i].X(), 100000 + i);
  }
  EXPECT_EQ(q.overwrite, 172);
  q.overwrite = 254;
  q.Push(SearchCell::Make(5, 0, 0));
  EXPECT_EQ(q.overwrite, 127);
  EXPECT_EQ(q.count, 255);

  PointQueue p;
  p.reference = 0;
  for (uint64_t i = 0; i < 300; ++i) p.Push(MakePointCell(10 + i, 0));
  EXPECT_EQ(p.count, 255);
  EXPECT_EQ(p.overwrite, 127 + 45);
}

// A heap of four laid out by hand, its root taken: where the entries end up.
TEST(SearchQueues, ThePointQueueSiftsDownOnlyOnSmallerKeys) {
  // Keys are 2^54 + gap for cells above the reference 0 (size exponent 0): the gap is p − 1.
  struct Case {
    uint64_t left, right, last;  // positions of entries 1, 2 and 3 (moved into the root)
    uint64_t root0, slot1, slot2;
  };
  const Case cases[] = {
      {6, 6, 6, 6, 6, 6},    // equal keys: nothing moves
      {8, 5, 7, 5, 8, 7},    // the right child is smaller than both: it moves up
      {5, 5, 7, 5, 7, 5},    // equal children below the placed entry: the left one moves
      {9, 8, 7, 7, 9, 8},    // the placed entry is the smallest: it stays at the root
      {7, 8, 9, 7, 9, 8},    // only the left child is smaller
  };
  for (const Case& c : cases) {
    PointQueue p;
    p.reference = 0;
    p.count = 4;
    p.entries[0] = MakePointCell(2, 0);
    p.entries[1] = MakePointCell(c.left, 0);
    p.entries[2] = MakePointCell(c.right, 0);
    p.entries[3] = MakePointCell(c.last, 0);
    PointCell top;
    ASSERT_TRUE(p.Pop(&top));
    EXPECT_EQ(PointCellPosition(top), 2u);
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(PointCellPosition(p.entries[0]), c.root0) << c.left << " " << c.right << " " << c.last;
    EXPECT_EQ(PointCellPosition(p.entries[1]), c.slot1) << c.left << " " << c.right << " " << c.last;
    EXPECT_EQ(PointCellPosition(p.entries[2]), c.slot2) << c.left << " " << c.right << " " << c.last;
  }
  // With only a left child left, an equal key stays below: 105 and [93, 95] are both 5 from 100.
  PointQueue p;
  p.reference = 100;
  p.count = 3;
  p.entries[0] = MakePointCell(100, 0);
  p.entries[1] = MakePointCell(105, 0);
  p.entries[2] = MakePointCell(93, 1);
  PointCell top;
  p.Pop(&top);
  EXPECT_EQ(PointCellPosition(p.entries[0]), 93u);
  EXPECT_EQ(PointCellPosition(p.entries[1]), 105u);
}

TEST(SearchQueues, CellsHoldingTheReferenceComeFirstLargerBeforeSmaller) {
  PointQueue p;
  p.reference = 1000;
  EXPECT_EQ(CellDistanceKey(&p, MakePointCell(992, 4)), (uint64_t(1) << 54) - 16);
  EXPECT_EQ(CellDistanceKey(&p, MakePointCell(1000, 0)), (uint64_t(1) << 54) - 1);  // p = r
  EXPECT_EQ(CellDistanceKey(&p, MakePointCell(999, 0)), (uint64_t(1) << 54) - 1);   // p + 2^s = r
  EXPECT_EQ(CellDistanceKey(&p, MakePointCell(1003, 1)), (uint64_t(1) << 54) + 3);  // above
  EXPECT_EQ(CellDistanceKey(&p, MakePointCell(990, 2)), (uint64_t(1) << 54) + 6);   // below
}

// The search of the app: pop the nearest cell, push its accepted children; a cell of level 0
// ends it.
struct Disc {
  int64_t cx, cy, r;
  bool Accepts(const SearchCell& c) const {
    const int64_t size = int64_t(1) << c.Level();
    const auto gap = [](int64_t v, int64_t lo, int64_t hi) -> __int128 { return v < lo ? lo - v : v > hi ? v - hi : 0; };
    const __int128 dx = gap(cx, int64_t(c.X()), int64_t(c.X()) + size), dy = gap(cy, int64_t(c.Y()), int64_t(c.Y()) + size);
    return dx * dx + dy * dy <= (__int128)r * r;
  }
};

bool BestFirst(CellQueue* q, const Disc& disc, SearchCell* out) {
  q->count = 0;
  q->overwrite = SEARCH_QUEUE_FIRST_RECYCLED;
  q->Push(SearchCell::Make(0, 0, SEARCH_TOP_LEVEL));
  for (SearchCell c; q->Pop(&c);) {
    if (c.Level() == 0) {
      q->Push(c);
      *out = c;
      return true;
    }
    for (int32_t k = 0; k < 4; ++k)
      if (const SearchCell child = c.Child(k); disc.Accepts(child)) q->Push(child);
  }
  return false;
}

TEST(SearchQueues, ABestFirstSearchEndsOnTheNearestAcceptedCell) {
  const Disc disc{(int64_t(3) << 40) + 12345, (int64_t(1) << 41) + 777, 40};
  struct Target {
    int64_t dx, dy;
    uint16_t wx, wy;
  };
  const Target targets[] = {{300, -170, 3, 5}, {-90, 10, 1, 1}, {5, 3, 2, 9}, {0, 1000, 7, 1}, {-61, -61, 1, 1}};
  for (const Target& t : targets) {
    CellQueue q;
    q.target = CellTarget{uint64_t(disc.cx + t.dx), uint64_t(disc.cy + t.dy), t.wx, t.wy};
    SearchCell found;
    ASSERT_TRUE(BestFirst(&q, disc, &found));
    EXPECT_EQ(found.Level(), 0);
    // Brute force over the unit cells around the disc.
    CellKey best{~0ull, ~0ull};
    std::set<std::pair<uint64_t, uint64_t>> nearest;
    for (int64_t x = disc.cx - disc.r - 1; x <= disc.cx + disc.r; ++x)
      for (int64_t y = disc.cy - disc.r - 1; y <= disc.cy + disc.r; ++y) {
        const SearchCell c = SearchCell::Make(uint64_t(x), uint64_t(y), 0);
        if (!disc.Accepts(c)) continue;
        const CellKey k = q.Key(c);
        if (k < best) best = k, nearest.clear();
        if (k == best) nearest.insert({c.X(), c.Y()});
      }
    EXPECT_EQ(q.Key(found), best) << t.dx << " " << t.dy;
    EXPECT_TRUE(nearest.count({found.X(), found.Y()})) << t.dx << " " << t.dy;
    if (t.dx == 5) EXPECT_EQ(best, (CellKey{0, 0})) << "a target inside the disc";
  }
}

}  // namespace
