// The clipping walk against the per-pixel predicate on seeded random trees, and the spans that move
// or combine pixels against plain loops over the visible pixels or pieces.
#include <algorithm>
#include <random>
#include <string>

#include "gfx_trees.h"
#include "ui_test_support.h"

namespace {

constexpr uint32_t TREE_COUNT = 500;

class Clipping : public UiTest {};

struct Rect64 {
  int64_t x1, y1, x2, y2;
};

// A rectangle in the target's coordinates: mostly overlapping it, some reaching far outside.
Rect64 RandomRect(std::mt19937& rng, const Cbitmap* t) {
  auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  int32_t x1 = pick(-10, t->width + 4), y1 = pick(-10, t->height + 4);
  return {x1, y1, x1 + pick(-2, t->width + 12), y1 + pick(-2, t->height + 12)};
}

// Root pixel counts that the oracle expects for a rectangle drawn into target.
std::vector<int32_t> Expected(const Cbitmap* root, const Cbitmap* target, const Rect64& r) {
  int64_t ox, oy;
  AbsoluteOrigin(target, &ox, &oy);
  std::vector<int32_t> want(size_t(root->width) * root->height);
  for (int32_t ry = 0; ry < root->height; ++ry)
    for (int32_t rx = 0; rx < root->width; ++rx) {
      int64_t tx = rx - ox, ty = ry - oy;
      bool in = tx >= r.x1 && tx <= r.x2 && ty >= r.y1 && ty <= r.y2;
      want[size_t(ry) * root->width + rx] = in && VisibleThrough(target, rx, ry) ? 1 : 0;
    }
  return want;
}

TEST_F(Clipping, EveryVisiblePixelOnceOnRandomTrees) {
  for (uint32_t seed = 1; seed <= TREE_COUNT; ++seed) {
    RandomTree tree(seed);
    std::mt19937 rng(seed * 7919u);
    for (Cbitmap* target : tree.All()) {
      for (int k = 0; k < 3; ++k) {
        Rect64 r = RandomRect(rng, target);
        PixelCounts counts(tree.root.get());
        target->FillClipped(int32_t(r.x1), int32_t(r.y1), int32_t(r.x2), int32_t(r.y2), counts.Word(), CountingSpan);
        std::vector<int32_t> want = Expected(tree.root.get(), target, r);
        ASSERT_EQ(counts.foreignRoots, 0) << "seed " << seed;
        for (size_t i = 0; i < want.size(); ++i)
          ASSERT_EQ(counts.counts[i], want[i]) << "seed " << seed << ", root pixel (" << i % tree.root->width << ", "
                                               << i / tree.root->width << "), rectangle " << r.x1 << "," << r.y1
                                               << " - " << r.x2 << "," << r.y2;
      }
    }
  }
}

TEST_F(Clipping, WalkReachesNoPixelOfARootWithout) {
  // A failed or empty root still runs the walk; the spans themselves find no pixels.
  Cbitmap empty(0, 0);
  Cbitmap child(&empty, 0, 0, 10, 10);
  PixelCounts counts(&empty);
  child.FillClipped(0, 0, 9, 9, counts.Word(), CountingSpan);
  EXPECT_EQ(counts.pieces, 0);  // clamped by the 0 × 0 root
  FillSpan(0, 0, 0, 0, 0x1234, &empty);
  EXPECT_EQ(empty.pixels, nullptr);
}

// Root pixels numbered so that every move and every combination shows.
void Number(Cbitmap* root) {
  for (int32_t y = 0; y < root->height; ++y)
    for (int32_t x = 0; x < root->width; ++x) WritePixel(root, x, y, uint16_t((y * 131 + x * 7) & 0x7FFF));
}

struct Piece {
  int32_t x1, y1, x2, y2;
};
void RecordingSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap*) {
  reinterpret_cast<std::vector<Piece>*>(word)->push_back({x1, y1, x2, y2});
}

// The plain-loop scroll of one piece on a copy: every pixel whose source lies in the piece.
void ReferenceScroll(std::vector<uint16_t>* pixels, int32_t width, const Piece& p, int32_t dx, int32_t dy) {
  int32_t w = p.x2 - p.x1 + 1, h = p.y2 - p.y1 + 1;
  if (dx >= w || -dx >= w || dy >= h || -dy >= h) return;
  std::vector<uint16_t> before = *pixels;
  for (int32_t y = p.y1; y <= p.y2; ++y)
    for (int32_t x = p.x1; x <= p.x2; ++x) {
      int32_t sx = x - dx, sy = y - dy;
      if (sx >= p.x1 && sx <= p.x2 && sy >= p.y1 && sy <= p.y2)
        (*pixels)[size_t(y) * width + x] = before[size_t(sy) * width + sx];
    }
}

TEST_F(Clipping, ScrollMovesContentOnlyInsideEachVisiblePiece) {
  std::mt19937 rng(4242);
  auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Cbitmap root(48, 40);
    Cbitmap window(&root, pick(0, 8), pick(0, 8), pick(8, 36), pick(8, 30));
    Cbitmap cover(&root, pick(0, 30), pick(0, 30), pick(1, 20), pick(1, 20));  // above: created later
    Number(&root);
    int32_t dx = pick(-window.width - 2, window.width + 2), dy = pick(-window.height - 2, window.height + 2);
    std::vector<Piece> pieces;
    window.FillClipped(0, 0, 0x7FFFFFFF, 0x7FFFFFFF, reinterpret_cast<uintptr_t>(&pieces), RecordingSpan);
    std::vector<uint16_t> before = RootPixels(&root), want = before;
    for (const Piece& p : pieces) ReferenceScroll(&want, root.width, p, dx, dy);
    window.FillClipped(0, 0, 0x7FFFFFFF, 0x7FFFFFFF, PackScrollMove(dx, dy), ScrollSpan);
    std::vector<uint16_t> got = RootPixels(&root);
    ASSERT_EQ(got, want) << "dx " << dx << " dy " << dy;
    // Nothing outside the window's visible pixels changed, whatever the pieces.
    for (int32_t y = 0; y < root.height; ++y)
      for (int32_t x = 0; x < root.width; ++x)
        if (!VisibleThrough(&window, x, y)) {
          ASSERT_EQ(got[size_t(y) * root.width + x], before[size_t(y) * root.width + x]) << x << "," << y;
        }
  }
}

TEST_F(Clipping, ScrollOfAPieceTable) {
  struct Case {
    int32_t dx, dy;
    bool moves;
  } cases[] = {{0, 0, true}, {3, 0, true}, {-3, 0, true}, {0, 2, true}, {0, -2, true}, {2, 1, true},
               {10, 0, false}, {-10, 0, false}, {0, 6, false}, {0, -6, false}, {9, 5, true}};
  for (const Case& c : cases) {
    Cbitmap root(10, 6);
    Number(&root);
    std::vector<uint16_t> want = RootPixels(&root);
    ReferenceScroll(&want, 10, {0, 0, 9, 5}, c.dx, c.dy);
    std::vector<uint16_t> before = RootPixels(&root);
    ScrollSpan(0, 0, 9, 5, PackScrollMove(c.dx, c.dy), &root);
    EXPECT_EQ(RootPixels(&root), want) << c.dx << "," << c.dy;
    EXPECT_EQ(RootPixels(&root) != before, c.moves && (c.dx || c.dy)) << c.dx << "," << c.dy;
  }
}

TEST_F(Clipping, XorAndInvertChangeExactlyTheVisiblePixels) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    RandomTree tree(seed);
    std::mt19937 rng(seed);
    Cbitmap* target = tree.All()[size_t(rng() % (tree.nodes.size() + 1))];
    Rect64 r = RandomRect(rng, target);
    std::vector<int32_t> in = Expected(tree.root.get(), target, r);
    for (int kind = 0; kind < 2; ++kind) {
      Number(tree.root.get());
      std::vector<uint16_t> want = RootPixels(tree.root.get());
      for (size_t i = 0; i < want.size(); ++i)
        if (in[i]) want[i] = kind ? uint16_t(~want[i] & 0x7FFF) : uint16_t(want[i] ^ 0x5A5A);
      if (kind)
        target->FillClipped(int32_t(r.x1), int32_t(r.y1), int32_t(r.x2), int32_t(r.y2), 0, InvertSpan);
      else
        target->FillClipped(int32_t(r.x1), int32_t(r.y1), int32_t(r.x2), int32_t(r.y2), 0x5A5A, XorSpan);
      ASSERT_EQ(RootPixels(tree.root.get()), want) << "seed " << seed << (kind ? " invert" : " xor");
    }
  }
}

bool operator==(const Piece& a, const Piece& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// Where a bitmap has an uncovered area, the walk hands every rectangle to the span as the one piece
// of it inside the area, moved by the root offset, and the area is exactly the bitmap's visible
// pixels (the independent predicate); on random trees and rectangles in, across and far outside.
TEST_F(Clipping, AnUncoveredAreaIsTheOnePieceOfEveryRectangle) {
  int areas = 0;
  for (uint32_t seed = 1; seed <= TREE_COUNT; ++seed) {
    RandomTree tree(seed);
    std::mt19937 rng(seed * 104729u);
    for (Cbitmap* target : tree.All()) {
      const UncoveredArea a = FindUncoveredArea(target);
      if (!a.root) continue;
      ++areas;
      int32_t ox = 0, oy = 0;
      ASSERT_EQ(a.root, RootOffset(target, &ox, &oy));
      ASSERT_TRUE(a.rootX == ox && a.rootY == oy) << "seed " << seed;
      std::vector<int32_t> inArea(size_t(tree.root->width) * tree.root->height, 0);
      for (int32_t y = a.area.y1; y <= a.area.y2; ++y)
        for (int32_t x = a.area.x1; x <= a.area.x2; ++x) inArea[size_t(y + oy) * tree.root->width + x + ox] = 1;
      ASSERT_EQ(inArea, Expected(tree.root.get(), target, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}))
          << "seed " << seed;
      for (int k = 0; k < 6; ++k) {
        const Rect64 r = RandomRect(rng, target);
        std::vector<Piece> walk, want;
        target->FillClipped(int32_t(r.x1), int32_t(r.y1), int32_t(r.x2), int32_t(r.y2),
                            reinterpret_cast<uintptr_t>(&walk), RecordingSpan);
        const int64_t x1 = std::max<int64_t>(r.x1, a.area.x1), y1 = std::max<int64_t>(r.y1, a.area.y1);
        const int64_t x2 = std::min<int64_t>(r.x2, a.area.x2), y2 = std::min<int64_t>(r.y2, a.area.y2);
        if (x1 <= x2 && y1 <= y2) want.push_back({int32_t(x1 + ox), int32_t(y1 + oy), int32_t(x2 + ox), int32_t(y2 + oy)});
        ASSERT_TRUE(walk == want) << "seed " << seed << ", rectangle " << r.x1 << "," << r.y1 << " - " << r.x2 << ","
                                  << r.y2 << ": " << walk.size() << " pieces";
      }
    }
  }
  EXPECT_GT(areas, 1000);
}

// The clear with vertical lines laid in it against the clear and then each line: the same
// pixels on every bitmap of random trees, for columns inside, on the edges of and outside it.
TEST_F(Clipping, ClearWithColumnsIsTheClearThenEachLine) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RandomTree tree(seed);
    std::mt19937 rng(seed * 31u);
    for (Cbitmap* target : tree.All()) {
      std::vector<int32_t> columns;
      for (int32_t x = -3; x < target->width + 3; ++x)
        if (rng() % 4 == 0 || x == 0 || x == target->width - 1) columns.push_back(x);
      if (seed % 10 == 0) columns.clear();
      Number(tree.root.get());
      target->Clear(0x1234);
      for (int32_t x : columns) target->DrawVLine(x, 0, target->height - 1, 0x7C1F);
      const std::vector<uint16_t> want = RootPixels(tree.root.get());
      Number(tree.root.get());
      target->ClearWithColumns(0x1234, columns.data(), int32_t(columns.size()), 0x7C1F);
      ASSERT_EQ(RootPixels(tree.root.get()), want) << "seed " << seed << ", " << columns.size() << " columns";
    }
  }
}

// The crossings of rows and columns through one walk against SetPixel at each, on every bitmap of
// random trees, the lists reaching outside the bitmap on every side.
TEST_F(Clipping, CrossingsAreEachPixelSetOnItsOwn) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RandomTree tree(seed);
    std::mt19937 rng(seed * 57u);
    for (Cbitmap* target : tree.All()) {
      std::vector<int32_t> rows, columns;
      for (int32_t y = -4; y < target->height + 4; ++y)
        if (rng() % 3 == 0) rows.push_back(y);
      for (int32_t x = -4; x < target->width + 4; ++x)
        if (rng() % 3 == 0) columns.push_back(x);
      Number(tree.root.get());
      for (int32_t y : rows)
        for (int32_t x : columns) target->SetPixel(x, y, 0x03E0);
      const std::vector<uint16_t> want = RootPixels(tree.root.get());
      Number(tree.root.get());
      target->SetPixelsAt(rows.data(), int32_t(rows.size()), columns.data(), int32_t(columns.size()), 0x03E0);
      ASSERT_EQ(RootPixels(tree.root.get()), want) << "seed " << seed;
    }
  }
}

TEST_F(Clipping, XorRectTwiceRestoresThePicture) {
  RandomTree tree(77);
  Number(tree.root.get());
  std::vector<uint16_t> before = RootPixels(tree.root.get());
  for (Cbitmap* b : tree.All()) b->XorRect(-3, -3, 1000, 1000, 0x7C1F);
  for (Cbitmap* b : tree.All()) b->XorRect(-3, -3, 1000, 1000, 0x7C1F);
  EXPECT_EQ(RootPixels(tree.root.get()), before);
}

// A sheet of random trees, each bitmap's visible part tinted in its own colour, to look at.
TEST_F(Clipping, SheetOfRandomTrees) {
  constexpr int32_t COLUMNS = 4, ROWS = 3, W = 64, H = 48, GAP = 4;
  Cbitmap sheet(COLUMNS * (W + GAP) + GAP, ROWS * (H + GAP) + GAP);
  sheet.Clear(0x4210);
  const uint16_t tints[] = {0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x7C1F, 0x03FF, 0x4000, 0x0200, 0x2108};
  for (int32_t i = 0; i < COLUMNS * ROWS; ++i) {
    RandomTree tree(uint32_t(1000 + i), W, H);
    tree.root->Clear(0x7FFF);
    for (size_t n = 0; n < tree.nodes.size(); ++n)
      if (!tree.nodes[n]->IsHidden()) tree.nodes[n]->Clear(tints[n % 9]);
    int32_t ox = GAP + (i % COLUMNS) * (W + GAP), oy = GAP + (i / COLUMNS) * (H + GAP);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        uint16_t p = ReadPixel(tree.root.get(), x, y);
        // Each pixel is the tint of the topmost visible bitmap the oracle finds there.
        uint16_t want = 0x7FFF;
        for (size_t n = 0; n < tree.nodes.size(); ++n)
          if (!tree.nodes[n]->IsHidden() && VisibleThrough(tree.nodes[n], x, y)) want = tints[n % 9];
        ASSERT_EQ(p, want) << "tree " << i << " at " << x << "," << y;
        WritePixel(&sheet, ox + x, oy + y, p);
      }
  }
  EXPECT_EQ(DumpPng(&sheet, "u1-trees.png"), "");
}

}  // namespace
