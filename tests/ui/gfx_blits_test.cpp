// Blits in their three modes, scaling, and the cuts at every edge of the source; bitmap copies.
#include "gfx_draw_support.h"
#include "ui/gfx/blits.h"
#include "ui_test_support.h"

namespace {

class Blits : public UiTest {};

// 1057 lies above the values Source gives in these tests (10 × 10 reaches 9 + 32 × 9 = 297, bit 15
// aside), so an untouched pixel can't pass for a copied one.
constexpr uint16_t PAPER = 0x0421;

// A source w × h whose pixel (x, y) is x + 32 y (bit 15 on the diagonal x = y).
std::unique_ptr<Cbitmap> Source(int32_t w, int32_t h) {
  auto s = std::make_unique<Cbitmap>(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) WritePixel(s.get(), x, y, uint16_t((x + 32 * y) | (x == y ? 0x8000 : 0)));
  return s;
}

TEST_F(Blits, ModesCopySkipOrPaintTransparentPixels) {
  auto src = Source(6, 5);
  const uint16_t key = 2 + 32;  // pixel (2, 1)
  struct Case {
    int32_t mode;
    uint16_t colour;
  };
  // The copy gets a colour too, which must have no effect. Mode 7 is expected to act as
  // BLIT_PAINT_TRANSPARENT does, so the diagonal turns 0x03E0.
  for (Case c : {Case{BLIT_COPY, 0x1111}, Case{BLIT_TRANSPARENT, COLOUR_NONE}, Case{BLIT_TRANSPARENT, key},
                 Case{BLIT_PAINT_TRANSPARENT, 0x7C00}, Case{7, 0x03E0}}) {
    Scene s(20, 20, 3, 2, 15, 15);
    FillRoot(s.root.get(), PAPER);
    DrawBitmap(s.window, 4, 5, src.get(), c.colour, c.mode);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        uint16_t p = ReadPixel(src.get(), x, y), want;
        if (c.mode == BLIT_COPY)
          want = p;
        else if (c.mode == BLIT_TRANSPARENT)
          want = (p & 0x8000) || p == c.colour ? PAPER : p;
        else
          want = (p & 0x8000) ? c.colour : p;
        ASSERT_EQ(ReadPixel(s.root.get(), 7 + x, 7 + y), want) << "mode " << c.mode << " at " << x << "," << y;
      }
  }
}

TEST_F(Blits, ScalingByTwoDoublesEveryPixel) {
  auto src = Source(10, 10);
  Scene s(30, 30, 0, 0, 0, 0);
  FillRoot(s.root.get(), PAPER);
  // Even in BLIT_COPY a scaled blit leaves out pixels with bit 15, unlike one of equal size, which
  // copies them as they are: the diagonal stays PAPER here.
  BlitScaled(s.root.get(), 5, 5, 20, 20, src.get(), 0, 0, 10, 10, COLOUR_NONE, BLIT_COPY);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      uint16_t p = ReadPixel(src.get(), x / 2, y / 2);
      ASSERT_EQ(ReadPixel(s.root.get(), 5 + x, 5 + y), (p & 0x8000) ? PAPER : p) << x << "," << y;
    }
}

TEST_F(Blits, ARectangleBeyondTheRightEdgeIsCutAndTheScaledDestinationShrinks) {
  auto src = Source(10, 4);
  Scene cut(40, 20, 0, 0, 0, 0), plain(40, 20, 0, 0, 0, 0);
  // With source and destination of equal size the cut takes 5 columns off both, so the picture
  // must match a plain blit of 10 columns.
  BlitScaled(cut.root.get(), 0, 0, 15, 4, src.get(), 0, 0, 15, 4, COLOUR_NONE, BLIT_COPY);
  BlitScaled(plain.root.get(), 0, 0, 10, 4, src.get(), 0, 0, 10, 4, COLOUR_NONE, BLIT_COPY);
  EXPECT_EQ(RootPixels(cut.root.get()), RootPixels(plain.root.get()));
  // 15 source columns into 30: 10 are left, into 30 × 10 / 15 = 20 columns.
  Scene scaled(40, 20, 0, 0, 0, 0);
  FillRoot(scaled.root.get(), PAPER);
  BlitScaled(scaled.root.get(), 0, 0, 30, 4, src.get(), 0, 0, 15, 4, COLOUR_NONE, BLIT_TRANSPARENT);
  // The scale stays 2 after the cut: column 19 reads source column 19 / 2 = 9, and column 20 is
  // the first left alone.
  EXPECT_EQ(ReadPixel(scaled.root.get(), 19, 1), 9 + 32);
  EXPECT_EQ(ReadPixel(scaled.root.get(), 20, 1), PAPER);
  // 10 columns into 7: the last destination column rounds up beyond the source and reads its last column.
  Scene odd(40, 20, 0, 0, 0, 0);
  BlitScaled(odd.root.get(), 0, 0, 7, 4, src.get(), 0, 0, 10, 4, COLOUR_NONE, BLIT_TRANSPARENT);
  EXPECT_EQ(ReadPixel(odd.root.get(), 6, 2), 9 + 64);
}

TEST_F(Blits, OriginsBeforeTheSourceAndEmptySizesReadNothingOutside) {
  auto src = Source(8, 8);
  struct Case {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
  };
  const Case cases[] = {{0, 0, 8, 8, -3, -2, 8, 8},   {0, 0, 16, 16, -4, -4, 8, 8}, {0, 0, 8, 8, -20, 0, 8, 8},
                        {0, 0, 0, 8, 0, 0, 8, 8},     {0, 0, 8, -1, 0, 0, 8, 8},    {0, 0, 8, 8, 0, 0, 0, 8},
                        {0, 0, 8, 8, 2, 2, -5, 8},    {0, 0, 8, 8, 9, 0, 4, 4},     {2, 2, 6, 6, 5, 5, 6, 6}};
  for (const Case& c : cases) {
    Scene s(30, 30, 0, 0, 0, 0);
    FillRoot(s.root.get(), PAPER);
    BlitScaled(s.root.get(), c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw, c.sh, COLOUR_NONE, BLIT_COPY);
    // Every written pixel is a pixel of the source (values below 8 + 32 × 7, bit 15 only on the diagonal).
    for (uint16_t p : RootPixels(s.root.get())) ASSERT_TRUE(p == PAPER || (p & 0x7FFF) <= 7 + 32 * 7) << c.sx;
  }
  // A cut at the left keeps the source under its own destination pixels.
  Scene left(30, 30, 0, 0, 0, 0);
  // Destination (x, y) reads source (x - 3, y - 2): (3, 2) gets pixel (0, 0) with its bit 15, (5,
  // 2) gets (2, 0), and (2, 2) would need column -1, so it keeps the 0 of a new bitmap.
  BlitScaled(left.root.get(), 0, 0, 8, 8, src.get(), -3, -2, 8, 8, COLOUR_NONE, BLIT_COPY);
  EXPECT_EQ(ReadPixel(left.root.get(), 3, 2), 0x8000);
  EXPECT_EQ(ReadPixel(left.root.get(), 5, 2), 2);
  EXPECT_EQ(ReadPixel(left.root.get(), 2, 2), 0);
}

TEST_F(Blits, AChildWindowAsSourceReadsItsPlaceInTheRoot) {
  Scene s(30, 30, 10, 12, 8, 8);
  FillRoot(s.root.get(), PAPER);
  WritePixel(s.root.get(), 11, 13, 0x7C00);  // (1, 1) of the window
  Scene out(20, 20, 0, 0, 0, 0);
  // Window pixel (0, 0) is root pixel (10, 12), and only the window's 8 × 8 pixels are taken, so
  // (8, 8) of the output stays 0.
  DrawBitmap(out.root.get(), 0, 0, s.window, COLOUR_NONE, BLIT_COPY);
  EXPECT_EQ(ReadPixel(out.root.get(), 1, 1), 0x7C00);
  EXPECT_EQ(ReadPixel(out.root.get(), 0, 0), PAPER);
  EXPECT_EQ(ReadPixel(out.root.get(), 8, 8), 0);
}

TEST_F(Blits, BitmapCopiesAreCutToBothBitmapsAndTheirAncestors) {
  auto src = Source(8, 8);
  Scene s(20, 20, 4, 4, 10, 10);
  FillRoot(s.root.get(), PAPER);
  std::vector<uint16_t> before = RootPixels(s.root.get());
  // The first rectangle starts at column 8, just past the last one; the second ends at -6 + 5 =
  // -1, before column 0. Neither may write a pixel.
  CopyBitmapRect(s.window, 0, 0, 5, 5, src.get(), 8, 0);
  CopyBitmapRect(s.window, 0, 0, 5, 5, src.get(), -6, -6);
  EXPECT_EQ(RootPixels(s.root.get()), before);
  // Into the window at (-2, 7): the window's left edge and its bottom cut the copy.
  CopyBitmapRect(s.window, -2, 7, 6, 6, src.get(), 1, 1);
  // Cutting 2 columns at the left moves the source start from 1 to 3, so window pixel (0, 7), root
  // (4, 11), gets source (3, 1).
  EXPECT_EQ(ReadPixel(s.root.get(), 4, 11), (3 + 32 * 1) | 0);
  // The last pixel copied is window (3, 9): column -2 + 5 = 3 reads source column 1 + 5 = 6, and
  // row 7 + 2 = 9, the window's last, reads row 1 + 2 = 3.
  EXPECT_EQ(ReadPixel(s.root.get(), 7, 13), 6 + 32 * 3);
  EXPECT_EQ(ReadPixel(s.root.get(), 7, 14), PAPER);
  EXPECT_EQ(ReadPixel(s.root.get(), 3, 11), PAPER);
  Scene whole(20, 20, 0, 0, 0, 0);
  CopyBitmap(whole.root.get(), 3, 3, src.get());
  EXPECT_EQ(ReadPixel(whole.root.get(), 3 + 7, 3 + 7), ReadPixel(src.get(), 7, 7));
}

TEST_F(Blits, ChildBitmapsAreMadeOnlyForOverlappingRectangles) {
  Cbitmap parent(40, 30);
  Cbitmap* slots[2] = {nullptr, nullptr};
  // Right and bottom are exclusive: a rectangle that starts at 40 or ends at 0 only touches the
  // parent. No bitmap is made then, and the slot pointer comes back without moving on.
  EXPECT_EQ(MakeChildBitmap(IntRect{40, 0, 50, 10}, &parent, slots), slots);
  EXPECT_EQ(MakeChildBitmap(IntRect{-5, -5, 0, 10}, &parent, slots), slots);
  Cbitmap** next = MakeChildBitmap(IntRect{30, 20, 45, 35}, &parent, slots);
  ASSERT_EQ(next, slots + 1);
  EXPECT_EQ(slots[0]->parent, &parent);
  // The child keeps the full size of its rectangle, 45 - 30 = 15, though only 10 × 10 of it lie in
  // the parent.
  EXPECT_EQ(slots[0]->width, 15);
  EXPECT_EQ(slots[0]->height, 15);
  delete slots[0];
}

}  // namespace
