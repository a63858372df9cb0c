// The bitmap: construction and pixel storage, the primitives' edge cases, the stacking order, the
// tree operations and the hit search with the pixel access built on it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "gfx_trees.h"
#include "platform/mirel/mirel_host.h"
#include "ui/gfx/geometry.h"
#include "ui_test_support.h"

namespace {

class Bitmap : public UiTest {};

// Plays two parts below: the answer of GetPixel where there is no pixel to read, and the fill
// colour that makes DrawRect leave the inside alone.
constexpr uint16_t NONE = COLOUR_NONE;

// The pixels as a picture: '.' for the background colour, '#' for any other.
std::string Picture(const Cbitmap& b, uint16_t background) {
  std::string s;
  for (int32_t y = 0; y < b.height; ++y) {
    // The picture tells only background from the rest, so a border and a fill in different colours
    // look the same here.
    for (int32_t x = 0; x < b.width; ++x) s += ReadPixel(&b, x, y) == background ? '.' : '#';
    s += '\n';
  }
  return s;
}

TEST_F(Bitmap, RootOwnsBlackPixelsChildrenNone) {
  Cbitmap root(5, 3);
  ASSERT_NE(root.pixels, nullptr);
  // The stride counts bytes: 5 pixels of 2 bytes each.
  EXPECT_EQ(root.stride, 10);
  EXPECT_EQ(RootPixels(&root), std::vector<uint16_t>(15, 0));
  Cbitmap child(&root, 1, 1, 2, 2);
  EXPECT_EQ(child.pixels, nullptr);
  EXPECT_EQ(root.firstChild, &child);
  EXPECT_EQ(root.childCount, 1u);
  // The template takes the address of a pointer to the parent, not the parent itself, hence the
  // extra variable.
  Cbitmap* holder = &root;
  BitmapTemplate placement{&holder, 2, 0, 3, 3};
  Cbitmap templated(placement, 0x123400);
  EXPECT_EQ(templated.parent, &root);
  EXPECT_EQ(templated.flags, 0x123400u);
  EXPECT_EQ(root.firstChild, &templated);  // the newest child is the bottom-most
  EXPECT_EQ(templated.nextSibling, &child);
  EXPECT_EQ(root.childCount, 2u);
}

// The edge cases of the primitives, each on a fresh 6 × 5 root cleared to white.
TEST_F(Bitmap, PrimitiveEdgeCases) {
  // DrawRect takes x, y, width, height, border and fill; DrawHLine takes two columns and a row,
  // DrawVLine a column and two rows, with both ends drawn. So DrawHLine(4, 1, 2, 0) fills columns
  // 1 to 4 of row 2. The huge rectangle starts at 2 with width 0x7FFFFFFF, so its right edge does
  // not fit in 32 signed bits and clipping must cope with that.
  struct Case {
    const char* name;
    void (*draw)(Cbitmap*);
    const char* picture;
  } cases[] = {
      {"w 0", [](Cbitmap* b) { b->DrawRect(1, 1, 0, 3, 0, 0x1F); }, "......\n......\n......\n......\n......\n"},
      {"h 0", [](Cbitmap* b) { b->DrawRect(1, 1, 3, 0, 0, 0x1F); }, "......\n......\n......\n......\n......\n"},
      {"negative w", [](Cbitmap* b) { b->DrawRect(1, 1, -2, 3, 0, 0); }, "......\n......\n......\n......\n......\n"},
      {"h 1, border != fill", [](Cbitmap* b) { b->DrawRect(1, 1, 4, 1, 0, 0x1F); },
       "......\n.####.\n......\n......\n......\n"},
      {"h 2: two rows, no fill", [](Cbitmap* b) { b->DrawRect(1, 1, 4, 2, 0, 0x7FFF - 1); },
       "......\n.####.\n.####.\n......\n......\n"},
      {"outline only", [](Cbitmap* b) { b->DrawRect(0, 0, 5, 4, 0, NONE); },
       "#####.\n#...#.\n#...#.\n#####.\n......\n"},
      {"border = fill", [](Cbitmap* b) { b->DrawRect(1, 1, 3, 3, 0x1F, 0x1F); },
       "......\n.###..\n.###..\n.###..\n......\n"},
      {"partly outside", [](Cbitmap* b) { FillRect(b, 4, 3, 10, 10, 0); }, "......\n......\n......\n....##\n....##\n"},
      {"entirely outside", [](Cbitmap* b) { FillRect(b, 6, 0, 3, 3, 0); }, "......\n......\n......\n......\n......\n"},
      {"width 1 outline", [](Cbitmap* b) { b->DrawRect(2, 0, 1, 4, 0, 0x1F); },
       "..#...\n..#...\n..#...\n..#...\n......\n"},
      {"hline, ends swapped", [](Cbitmap* b) { b->DrawHLine(4, 1, 2, 0); }, "......\n......\n.####.\n......\n......\n"},
      {"vline, ends swapped", [](Cbitmap* b) { b->DrawVLine(0, 9, 3, 0); }, "......\n......\n......\n#.....\n#.....\n"},
      {"hline writes 0x8000", [](Cbitmap* b) { b->DrawHLine(0, 5, 0, NONE); }, "######\n......\n......\n......\n......\n"},
      {"vline writes 0x8000", [](Cbitmap* b) { b->DrawVLine(5, 0, 4, NONE); }, ".....#\n.....#\n.....#\n.....#\n.....#\n"},
      {"set pixel 0x8000", [](Cbitmap* b) { b->SetPixel(2, 2, NONE); }, "......\n......\n......\n......\n......\n"},
      {"set pixel", [](Cbitmap* b) { b->SetPixel(2, 2, 0); }, "......\n......\n..#...\n......\n......\n"},
      {"set pixel outside", [](Cbitmap* b) { b->SetPixel(6, 2, 0); }, "......\n......\n......\n......\n......\n"},
      {"xor rect", [](Cbitmap* b) { b->XorRect(-1, -1, 3, 2, 0x1F); }, "##....\n......\n......\n......\n......\n"},
      {"huge rectangle", [](Cbitmap* b) { FillRect(b, 2, 2, 0x7FFFFFFF, 0x7FFFFFFF, 0); },
       "......\n......\n..####\n..####\n..####\n"},
  };
  for (const Case& c : cases) {
    Cbitmap root(6, 5);
    // White makes black strokes show, and the xor case too: 0x7FFF xor 0x1F is 0x7FE0, which
    // differs from the background.
    root.Clear(0x7FFF);
    c.draw(&root);
    EXPECT_EQ(Picture(root, 0x7FFF), c.picture) << c.name;
  }
  // The pictures show only that a pixel changed. This reads the stored value, since the lines
  // write 0x8000 as a colour while SetPixel skips it.
  Cbitmap root(6, 5);
  root.DrawHLine(0, 5, 0, NONE);
  EXPECT_EQ(ReadPixel(&root, 3, 0), NONE);  // the value itself, not "nothing"
}

// The window lies at (2, 2) and the child at (1, 1) in it, so window point (1, 1) is root point
// (3, 3) and also the child's first pixel. The root holds the only storage; what GetPixel answers
// depends on which bitmap covers the point.
TEST_F(Bitmap, GetPixelAnswersNoneOutsideAndWhereCovered) {
  Cbitmap root(8, 8);
  Cbitmap window(&root, 2, 2, 4, 4);
  Cbitmap child(&window, 1, 1, 2, 2);
  WritePixel(&root, 3, 3, 0x1234);  // under the child
  WritePixel(&root, 2, 2, 0x4321);  // the window's own corner
  EXPECT_EQ(window.GetPixel(0, 0), 0x4321);
  EXPECT_EQ(window.GetPixel(1, 1), NONE);
  EXPECT_EQ(window.GetPixel(-1, 0), NONE);
  EXPECT_EQ(window.GetPixel(4, 0), NONE);
  // Hiding the child is enough to uncover the point. Its value was in the root all along, so the
  // earlier 0x1234 appears without any redraw.
  child.Hide();
  EXPECT_EQ(window.GetPixel(1, 1), 0x1234);
  window.SetPixel(1, 1, 0x0F0F);
  EXPECT_EQ(ReadPixel(&root, 3, 3), 0x0F0F);
}

TEST_F(Bitmap, ResizeAnswersAndKeepsOldSizeOnFailure) {
  Cbitmap root(4, 4);
  // Resize answers 1 when the size changed and 0 otherwise, so 0 stands for an unchanged size here
  // and for a refused one further down.
  EXPECT_EQ(root.Resize(4, 4), 0);
  EXPECT_EQ(root.Resize(6, 2), 1);
  EXPECT_EQ(root.stride, 12);
  EXPECT_EQ(RootPixels(&root), std::vector<uint16_t>(12, 0));  // what the new size adds is black
  // A zero side is a valid size: the pixels go, but the height of 5 is still taken over.
  EXPECT_EQ(root.Resize(0, 5), 1);
  EXPECT_EQ(root.pixels, nullptr);
  EXPECT_EQ(root.height, 5);
  // A negative side is refused even where the product is zero, as in -3 by 0. The large sizes
  // overflow: 46341 by 23171 is 1,073,767,311 pixels, which fits in 32 signed bits, but twice that
  // in bytes is 2,147,534,622, just above the limit of 2,147,483,647. A check of the pixel count
  // alone would miss it.
  struct Refused {
    int32_t w, h;
  } refused[] = {{-1, 4}, {4, -1}, {-1, -1}, {-3, 0}, {0x10000, 0x8000}, {0x7FFFFFFF, 2}, {46341, 23171}};
  for (const Refused& r : refused) {
    Cbitmap b(3, 3);
    uint16_t* before = b.pixels;
    EXPECT_EQ(b.Resize(r.w, r.h), 0) << r.w << " x " << r.h;
    // The same address shows that the refusal came before the old block was touched.
    EXPECT_EQ(b.pixels, before);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 3);
    Cbitmap fresh(r.w, r.h);  // the same sizes from the constructor give no pixels
    EXPECT_EQ(fresh.pixels, nullptr) << r.w << " x " << r.h;
  }
  Cbitmap child(&root, 0, 0, 2, 2);
  EXPECT_EQ(child.Resize(-2, 7), 1);  // a child only changes its numbers
  EXPECT_EQ(child.pixels, nullptr);
}

TEST_F(Bitmap, AllocationFailureLeavesARootWithoutPixels) {
  // From here heap requests fail until the call with -1. The bitmaps are locals, so the failure
  // hits their pixels and not the objects.
  mirel::host::FailHeapAfter(0);
  Cbitmap root(10, 10);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(root.pixels, nullptr);
  root.Clear(0x7FFF);  // ignored
  // A child draws into its root's pixels, so under a root that has none its drawing is ignored as
  // well and its reads answer NONE.
  Cbitmap child(&root, 1, 1, 3, 3);
  child.Clear(0);
  EXPECT_EQ(child.GetPixel(1, 1), NONE);
  Cbitmap grown(4, 4);
  FillRect(&grown, 0, 0, 4, 4, 0x1111);
  mirel::host::FailHeapAfter(0);
  // Growth that fails must leave both size and contents as they were; a new width over the old
  // block would read past its end.
  EXPECT_EQ(grown.Resize(40, 40), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(grown.width, 4);
  EXPECT_EQ(RootPixels(&grown), std::vector<uint16_t>(16, 0x1111));
  Cbitmap zero(0, 0);
  EXPECT_EQ(zero.pixels, nullptr);
  zero.Clear(0x7FFF);
  EXPECT_EQ(zero.GetPixel(0, 0), NONE);
}

TEST_F(Bitmap, OverGivenPixelsNeverFreesThem) {
  uint16_t data[3 * 4] = {};  // stride of 4 pixels, width 3
  // The object is built in this buffer and not on the heap, so it is ended by calling the
  // destructor directly, never by delete.
  alignas(Cbitmap) unsigned char memory[sizeof(Cbitmap)];
  Cbitmap* b = Cbitmap::CbitmapWithData(memory, data, 3, 3, 8, 0);
  FillRect(b, 0, 0, 3, 3, 0x2222);
  EXPECT_EQ(data[0], 0x2222);
  EXPECT_EQ(data[3], 0);  // beyond the width, inside the stride
  // The stride of 8 bytes is 4 pixels, so data[4] is the first pixel of the second row and data[3]
  // is padding that a fill must skip.
  EXPECT_EQ(data[4], 0x2222);
  EXPECT_EQ(b->BorrowsPixels(), 1);
  // Growing moves to own storage with the old bytes; the given block is left alone.
  EXPECT_EQ(b->Resize(4, 4), 1);
  EXPECT_NE(b->pixels, data);
  EXPECT_EQ(b->BorrowsPixels(), 0);
  b->~Cbitmap();
  Cbitmap* c = Cbitmap::CbitmapWithData(memory, data, 3, 3, 8, 0);
  c->~Cbitmap();  // under the sanitizer a free of the stack block would be reported
  EXPECT_EQ(data[0], 0x2222);
}

// The order of a parent's children as indices of the children array, bottom first.
std::vector<int> Order(const Cbitmap& parent, Cbitmap* const* kids, int n) {
  // A child missing from the array adds nothing to the result, so the callers check childCount
  // separately where the number matters.
  std::vector<int> out;
  for (const Cbitmap* c = parent.firstChild; c; c = c->nextSibling)
    for (int i = 0; i < n; ++i)
      if (kids[i] == c) out.push_back(i);
  return out;
}

TEST_F(Bitmap, MoveInZOrderByDepth) {
  // Depth counts from the top: with 1, one child stays above the moved one, giving 0 1 3 2 4.
  // Depth 4 is the bottom of five and 5 lands there too, but from 6 on the child goes to the top.
  // The table fixes that jump, so a plain clamp to the bottom would fail it.
  struct Case {
    uint32_t depth;
    std::vector<int> order;  // child 2 moved; before: 0 1 2 3 4 bottom to top
  } cases[] = {{0, {0, 1, 3, 4, 2}}, {1, {0, 1, 3, 2, 4}}, {2, {0, 1, 2, 3, 4}}, {3, {0, 2, 1, 3, 4}},
               {4, {2, 0, 1, 3, 4}}, {5, {2, 0, 1, 3, 4}}, {6, {0, 1, 3, 4, 2}}, {0xFFFFFFFF, {0, 1, 3, 4, 2}}};
  for (const Case& c : cases) {
    Cbitmap root(10, 10), other(10, 10);
    Cbitmap* kids[5];
    for (int i = 4; i >= 0; --i) kids[i] = new Cbitmap(&root, i, i, 2, 2);  // each new one goes to the bottom
    ASSERT_EQ(Order(root, kids, 5), (std::vector<int>{0, 1, 2, 3, 4}));
    Cbitmap::MoveInZOrder(&root, kids[2], c.depth);
    EXPECT_EQ(Order(root, kids, 5), c.order) << "depth " << c.depth;
    EXPECT_EQ(root.childCount, 5u);
    Cbitmap::MoveInZOrder(&other, kids[1], 0);  // not other's child: nothing
    EXPECT_EQ(Order(root, kids, 5), c.order);
    EXPECT_EQ(other.childCount, 0u);
    // Deleting a child takes it off its parent's list, which the count of 0 confirms. The children
    // go while their root still exists.
    for (Cbitmap* k : kids) delete k;
    EXPECT_EQ(root.childCount, 0u);
  }
}

TEST_F(Bitmap, InsertChildPositions) {
  // Position also counts from the top, so 1 leaves one child above the new one. Unlike a depth in
  // MoveInZOrder, a position far past the end, such as 9, means the bottom.
  struct Case {
    uint32_t position;
    std::vector<int> order;  // the new child is 3; before: 0 1 2
  } cases[] = {{0, {0, 1, 2, 3}}, {1, {0, 1, 3, 2}}, {2, {0, 3, 1, 2}}, {3, {3, 0, 1, 2}}, {9, {3, 0, 1, 2}}};
  for (const Case& c : cases) {
    Cbitmap root(10, 10), loose(3, 3);
    Cbitmap* kids[4];
    for (int i = 2; i >= 0; --i) kids[i] = new Cbitmap(&root, 0, 0, 1, 1);
    kids[3] = &loose;
    EXPECT_EQ(InsertChild(&root, &loose, c.position), 1);
    EXPECT_EQ(Order(root, kids, 4), c.order) << "position " << c.position;
    EXPECT_EQ(loose.pixels, nullptr);  // no longer a root
    EXPECT_EQ(loose.parent, &root);
    // Unlinked by hand because it is a local and not one of the heap children deleted next.
    RemoveChild(&root, &loose, 1);
    for (int i = 0; i < 3; ++i) delete kids[i];
  }
  Cbitmap root(2, 2);
  EXPECT_EQ(InsertChild(&root, nullptr, 0), 0);
}

TEST_F(Bitmap, RemoveChildAndSetParent) {
  Cbitmap root(10, 10), other(10, 10);
  Cbitmap a(&root, 1, 1, 3, 2), b(&root, 0, 0, 2, 2);
  // The last argument decides what the removed child becomes: 1 leaves it without pixels, 0 gives
  // it a block of its own size.
  EXPECT_EQ(RemoveChild(&root, &a, 1), 1);
  EXPECT_EQ(a.parent, nullptr);
  EXPECT_EQ(a.pixels, nullptr);  // kept without pixels
  EXPECT_EQ(root.childCount, 1u);
  EXPECT_EQ(RemoveChild(&root, &a, 0), 0);  // no longer root's
  EXPECT_EQ(InsertChild(&root, &a, 0), 1);
  EXPECT_EQ(RemoveChild(&root, &a, 0), 1);
  ASSERT_NE(a.pixels, nullptr);  // own pixels of its size
  EXPECT_EQ(a.stride, 6);
  EXPECT_EQ(SetParent(&a, nullptr), 1);  // already a root: nothing
  EXPECT_NE(a.pixels, nullptr);
  EXPECT_EQ(SetParent(&a, &other), 1);
  EXPECT_EQ(a.pixels, nullptr);
  EXPECT_EQ(other.firstChild, &a);
  // Built after a, so it lies at the bottom. Had the next call moved a to the bottom again, a
  // would be the first child instead of c.
  Cbitmap c(&other, 0, 0, 1, 1);
  EXPECT_EQ(SetParent(&a, &other), 1);  // same parent: a stays where it is
  EXPECT_EQ(other.firstChild, &c);
  EXPECT_EQ(SetParent(&b, &other), 1);  // to the bottom of the new parent
  EXPECT_EQ(other.firstChild, &b);
  EXPECT_EQ(root.childCount, 0u);
  EXPECT_EQ(other.childCount, 3u);
  EXPECT_EQ(SetParent(&b, nullptr), 1);
  EXPECT_EQ(b.parent, nullptr);
  EXPECT_NE(b.pixels, nullptr);
  mirel::host::FailHeapAfter(0);
  // An answer of 0 has two meanings: not a child of this parent, as above, or removed but without
  // pixels, as here. A caller can't take 0 to mean that the tree is unchanged.
  EXPECT_EQ(RemoveChild(&other, &a, 0), 0);  // unlinked, but its pixels could not be had
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(a.parent, nullptr);
  EXPECT_EQ(a.pixels, nullptr);
}

TEST_F(Bitmap, ReallocPixels) {
  Cbitmap root(4, 4);
  // A zero width succeeds without a block and still records the height.
  EXPECT_EQ(ReallocPixels(&root, 0, 9), 1);
  EXPECT_EQ(root.pixels, nullptr);
  EXPECT_EQ(root.height, 9);
  EXPECT_EQ(ReallocPixels(&root, 3, 2), 1);
  EXPECT_EQ(root.stride, 6);
  EXPECT_EQ(RootPixels(&root), std::vector<uint16_t>(6, 0));
  uint16_t* before = root.pixels;
  mirel::host::FailHeapAfter(0);
  // On failure the old block, width and stride stay together, so the bitmap remains usable at 3 by
  // 2.
  EXPECT_EQ(ReallocPixels(&root, 300, 200), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(root.pixels, before);
  EXPECT_EQ(root.width, 3);
  EXPECT_EQ(root.stride, 6);
}

TEST_F(Bitmap, RootOffsetAndRootBitmapOverThreeLevels) {
  Cbitmap root(100, 100);
  Cbitmap a(&root, 10, 20, 50, 50), b(&a, -3, 5, 20, 20), c(&b, 7, 1, 5, 5);
  // Start values that are no right answer, so the test shows that RootOffset sets them and does
  // not add to them.
  int32_t x = -1, y = -1;
  EXPECT_EQ(RootOffset(&c, &x, &y), &root);
  // The offsets add up along the chain: 10 - 3 + 7 is 14 across and 20 + 5 + 1 is 26 down. The
  // negative step counts in full; nothing is clipped to a parent.
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 26);
  EXPECT_EQ(RootOffset(&root, &x, &y), &root);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = 1, y = 2;
  // Here the incoming point is added to the same offsets: 1 + 14 is 15 and 2 + 26 is 28.
  EXPECT_EQ(ToRootBitmap(&c, &x, &y), &root);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 28);
  // With no parent the record is its own root, so the point comes back unchanged.
  TBitmap image;  // a plain record, as images in read-only data are
  image.width = 2;
  x = 1, y = 1;
  EXPECT_EQ(ToRootBitmap(&image, &x, &y), &image);
  EXPECT_EQ(x, 1);
}

// The tree's invariants after every step of random operation sequences.
void CheckInvariants(const std::vector<Cbitmap*>& all, uint32_t seed, int step) {
  for (const Cbitmap* b : all) {
    uint32_t n = 0;
    // Walks the list to compare it with the stored count, and checks that each child points back
    // to the parent whose list it is in.
    for (const Cbitmap* c = b->firstChild; c; c = c->nextSibling) {
      ASSERT_EQ(c->parent, b) << "seed " << seed << " step " << step;
      ++n;
    }
    ASSERT_EQ(n, b->childCount) << "seed " << seed << " step " << step;
    // Only children are checked for pixels. A root may rightly have none, for example after a
    // resize to a zero side.
    if (b->parent) {
      ASSERT_EQ(b->pixels, nullptr) << "seed " << seed << " step " << step;
    }
  }
}

// Guards the random linking below: hanging a bitmap under itself or one of its own descendants
// would close a loop, and walks such as this one would never end.
bool IsAncestorOrSelf(const Cbitmap* a, const Cbitmap* b) {
  for (; b; b = b->parent)
    if (a == b) return true;
  return false;
}

TEST_F(Bitmap, RandomOperationSequencesKeepTheInvariants) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<Cbitmap*> all;
    // Sides start at 0, so empty roots take part in the sequences too.
    for (int i = 0; i < 7; ++i) all.push_back(new Cbitmap(pick(0, 6), pick(0, 6)));
    for (int step = 0; step < 80; ++step) {
      Cbitmap* a = all[size_t(pick(0, 6))];
      Cbitmap* b = all[size_t(pick(0, 6))];
      switch (pick(0, 5)) {
        case 0:
          // Seven bitmaps allow at most six siblings, so positions up to 8 also reach past the end
          // of a list. The bitmap may already have a parent, even this one.
          if (!IsAncestorOrSelf(a, b)) InsertChild(b, a, uint32_t(pick(0, 8)));
          break;
        case 1:
          if (a->parent) RemoveChild(a->parent, a, pick(0, 1));
          break;
        case 2:
          // About one time in four the new parent is null, which turns the bitmap back into a
          // root.
          if (!IsAncestorOrSelf(a, b)) SetParent(a, pick(0, 3) ? b : nullptr);
          break;
        case 3:
          if (a->parent) Cbitmap::MoveInZOrder(a->parent, a, uint32_t(pick(0, 8)));
          break;
        case 4:
          a->Resize(pick(0, 7), pick(0, 7));
          break;
        default:
          // Roots only: giving a child its own block would break the rule that a bitmap with a
          // parent has no pixels.
          if (!a->parent) ReallocPixels(a, pick(0, 7), pick(0, 7));
      }
      CheckInvariants(all, seed, step);
      // A failed ASSERT leaves only CheckInvariants, not this test, so the loop has to stop here
      // by itself.
      if (HasFatalFailure()) return;
    }
    // Leaves first, so that no parent goes before its children.
    while (!all.empty())
      for (size_t i = 0; i < all.size(); ++i)
        if (!all[i]->firstChild) {
          // Removing a leaf can turn its parent into one, so each pass finds another until none
          // are left. The search starts again after each erase because the indices have shifted.
          delete all[i];
          all.erase(all.begin() + long(i));
          break;
        }
  }
}

TEST_F(Bitmap, WindowAtCases) {
  Cbitmap root(50, 50);
  Cbitmap parent(&root, 10, 10, 20, 20);
  Cbitmap window(&parent, 5, 5, 30, 10);  // sticks out of its parent on the right
  Cbitmap child(&window, 2, 2, 4, 4), hidden(&window, 10, 2, 4, 4);
  hidden.Hide();
  // The window's origin is (15, 15) in the root, so (11, 3) becomes (26, 18). Its parent covers
  // root columns 10 to 29, and window point (20, 3) is column 35, cut off by the parent though
  // inside the window.
  struct Case {
    int32_t x, y;
    Cbitmap* want;
    int32_t wx, wy;
  } cases[] = {
      {-1, 0, nullptr, 0, 0},   {30, 3, nullptr, 0, 0},  // outside the window
      {3, 3, &child, 3, 3},                              // on a visible child, point unchanged
      {11, 3, &root, 26, 18},                            // on a hidden child: the root, root coordinates
      {20, 3, nullptr, 0, 0},                            // inside the window, outside its parent
      {0, 0, &root, 15, 15},
  };
  for (const Case& c : cases) {
    // WindowAt may rewrite the point it is given, so each case works on copies.
    int32_t x = c.x, y = c.y;
    Cbitmap* got = window.WindowAt(&x, &y);
    EXPECT_EQ(got, c.want) << c.x << "," << c.y;
    if (got) {
      EXPECT_EQ(x, c.wx) << c.x << "," << c.y;
      EXPECT_EQ(y, c.wy) << c.x << "," << c.y;
    }
  }
  Cbitmap above(&parent, 0, 0, 8, 8);  // a later sibling of the window
  // A new child starts at the bottom, under the window, and must be raised to cover it. Window
  // point (1, 1) is (6, 6) in the parent, inside the 8 by 8 sibling.
  Cbitmap::MoveInZOrder(&parent, &above, 0);
  int32_t x = 1, y = 1;
  EXPECT_EQ(window.WindowAt(&x, &y), &above);
  EXPECT_EQ(x, 6);  // in the parent's coordinates
  EXPECT_EQ(y, 6);
}

TEST_F(Bitmap, PixelAccessAgreesWithTheOracleOnRandomTrees) {
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    RandomTree tree(seed);
    Cbitmap* root = tree.root.get();
    // Each pixel gets a value made from its own place, such as 3 * 64 + 5 = 197 for column 5 of
    // row 3, so a read from the wrong place shows up as a wrong number.
    for (int32_t y = 0; y < root->height; ++y)
      for (int32_t x = 0; x < root->width; ++x) WritePixel(root, x, y, uint16_t(y * 64 + x));
    for (Cbitmap* t : tree.All()) {
      int64_t ox, oy;
      AbsoluteOrigin(t, &ox, &oy);
      // The loops run two pixels past each edge, so points outside the bitmap are tested as well.
      for (int32_t y = -2; y <= t->height + 1; ++y)
        for (int32_t x = -2; x <= t->width + 1; ++x) {
          int64_t rx = ox + x, ry = oy + y;
          bool onRoot = rx >= 0 && ry >= 0 && rx < root->width && ry < root->height;
          // The order matters: VisibleThrough is asked only about points that lie on the root.
          bool visible = onRoot && VisibleThrough(t, rx, ry);
          uint16_t want = visible ? uint16_t(ry * 64 + rx) : NONE;
          ASSERT_EQ(t->GetPixel(x, y), want) << "seed " << seed << " at " << x << "," << y;
          // Written at hidden and outside points too. A stray write there is caught by the full
          // comparison after the loops.
          t->SetPixel(x, y, 0x7FFF);
          if (visible) {
            ASSERT_EQ(ReadPixel(root, int32_t(rx), int32_t(ry)), 0x7FFF) << "seed " << seed;
            // Puts the pattern back, since the next reads and the comparison below rely on it.
            WritePixel(root, int32_t(rx), int32_t(ry), want);
          }
        }
      // SetPixel wrote nothing where it should not have.
      for (int32_t y = 0; y < root->height; ++y)
        for (int32_t x = 0; x < root->width; ++x)
          ASSERT_EQ(ReadPixel(root, x, y), uint16_t(y * 64 + x)) << "seed " << seed;
    }
  }
}

TEST_F(Bitmap, PointAndRectangleOffset) {
  IntPoint p = PointAdd({3, -4}, {-10, 6});
  EXPECT_EQ(p.x, -7);
  EXPECT_EQ(p.y, 2);
  IntRect r{1, 2, 3, 4};
  OffsetRect(&r, {10, 20});
  EXPECT_EQ(r.x1, 11);
  EXPECT_EQ(r.y1, 22);
  EXPECT_EQ(r.x2, 13);
  EXPECT_EQ(r.y2, 24);
}

TEST_F(Bitmap, ClipLineToRangeTable) {
  // Both corners belong to the range, so 9 is the last column and row inside.
  IntRect range{0, 0, 9, 9};
  // A result of 0 comes with the ends unchanged. For -5,0 to 5,10 the line is y = x + 5: it meets
  // column 0 at row 5 and row 9 at column 4, which gives 0,5 to 4,9. For -3,8 to 3,14 it is y = x
  // + 11, already at row 11 in column 0, so it misses the range although both ends lie near the
  // corner.
  struct Case {
    int32_t x1, y1, x2, y2;
    int32_t result;
    int32_t cx1, cy1, cx2, cy2;
  } cases[] = {
      {2, 3, 7, 8, 1, 2, 3, 7, 8},         // inside: unchanged
      {-5, 5, 15, 5, 1, 0, 5, 9, 5},       // horizontal through
      {5, -5, 5, 20, 1, 5, 0, 5, 9},       // vertical through
      {-10, -10, 19, 19, 1, 0, 0, 9, 9},   // the diagonal
      {-5, 0, 5, 10, 1, 0, 5, 4, 9},       // enters on the left, leaves at the bottom (truncated)
      {-5, -1, -1, 30, 0, -5, -1, -1, 30},  // left of the range
      {11, 0, 20, 30, 0, 11, 0, 20, 30},
      {-3, 8, 3, 14, 0, -3, 8, 3, 14},     // passes the corner outside
  };
  for (const Case& c : cases) {
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineToRange(&x1, &y1, &x2, &y2, range), c.result) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{c.cx1, c.cy1, c.cx2, c.cy2}))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Bitmap, ClipLineToRangeStaysOnTheSegment) {
  // Random segments: a clipped end lies in the range and within one pixel of the true line; a
  // segment whose every point is far from the range is refused.
  std::mt19937 rng(99);
  auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  IntRect range{5, 5, 24, 19};
  for (int i = 0; i < 2000; ++i) {
    int32_t x1 = pick(-20, 50), y1 = pick(-20, 50), x2 = pick(-20, 50), y2 = pick(-20, 50);
    // Clipping overwrites its arguments, and the checks below still need the original ends.
    int32_t a = x1, b = y1, c = x2, d = y2;
    int32_t result = ClipLineToRange(&a, &b, &c, &d, range);
    // The true segment's distance to the range, sampled finely.
    bool near = false, far = true;
    // The ends differ by at most 70 on an axis, so 400 steps move at most 0.175 pixels each and a
    // sample is close to each point of the segment.
    for (int k = 0; k <= 400; ++k) {
      double px = x1 + (x2 - x1) * k / 400.0, py = y1 + (y2 - y1) * k / 400.0;
      // How far the sample lies outside the range on this axis, 0 when it is within.
      double ex = px < range.x1 ? range.x1 - px : (px > range.x2 ? px - range.x2 : 0);
      double ey = py < range.y1 ? range.y1 - py : (py > range.y2 ? py - range.y2 : 0);
      if (ex == 0 && ey == 0) near = true;
      if (ex < 1.5 && ey < 1.5) far = false;
    }
    // A segment that only brushes the range may be accepted or refused, because whole-pixel ends
    // can't settle such cases; only clearly distant ones must give 0.
    if (far) {
      EXPECT_EQ(result, 0) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    if (!result) continue;
    EXPECT_TRUE(near || !far);
    for (auto [px, py] : {std::pair{a, b}, std::pair{c, d}}) {
      EXPECT_TRUE(px >= range.x1 && px <= range.x2 && py >= range.y1 && py <= range.y2);
      // Distance from the infinite line through the original ends, in pixels.
      double len = std::hypot(double(x2 - x1), double(y2 - y1));
      // A segment of length 0 has no direction and would divide by zero.
      if (len > 0) {
        // The cross product divided by the length is the distance from the line. For 0,0 to 10,0
        // and the point 3,1 it is -10 / 10, so 1 pixel.
        EXPECT_LT(std::abs(double(x2 - x1) * (y1 - py) - double(x1 - px) * (y2 - y1)) / len, 1.5);
      }
    }
  }
}

TEST_F(Bitmap, PngOfAnyRootReadsBackPixelForPixel) {
  Cbitmap root(37, 11);
  // The mask keeps 15 bits, so no pixel becomes 0x8000. The last one, 36 * 887 + 10 * 3011 =
  // 62042, wraps to 29274.
  for (int32_t y = 0; y < 11; ++y)
    for (int32_t x = 0; x < 37; ++x) WritePixel(&root, x, y, uint16_t((x * 887 + y * 3011) & 0x7FFF));
  ASSERT_EQ(DumpPng(&root, "support-37x11.png"), "");
  ASSERT_EQ(DumpRgb555(&root, "support-37x11.rgb555"), "");
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", RootHash(&root));
  // The paths are quoted for the shell, and the error output is joined to the normal output, so a
  // complaint from the script ends up in the failure message.
  std::string command = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/host/png_check.py' '" +
                        PicturePath("support-37x11.png") + "' '" + PicturePath("support-37x11.rgb555") + "' " +
                        hash + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  std::string out;
  while (std::fgets(line, sizeof line, pipe)) out += line;
  // pclose waits for the script and gives its exit status, so it comes after the output has been
  // read to the end.
  EXPECT_EQ(pclose(pipe), 0) << out;
  EXPECT_EQ(out, "ok\n");
}

}  // namespace
