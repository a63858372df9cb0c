// The scroll bar: thumb length and place, its end form, and the degenerate cases, by pixel probes.
#include "ui/choosers/scrollbar.h"

#include <gtest/gtest.h>

#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"

namespace {

constexpr uint16_t TRACK = 0x1234;
constexpr uint16_t BLANK = 0x7fff;

struct Bar {
  Cbitmap screen{12, 130};
  Bar() { screen.Clear(BLANK); }
  uint16_t At(int32_t x, int32_t y) { return screen.GetPixel(x, y); }
  // Rows of the thumb's 3-pixel-wide body in column x + 2 (the thumb colour), from y = 10.
  int32_t ThumbRows(int32_t x) {
    const uint16_t thumb = DesktopThemeColour(311);
    int32_t rows = 0;
    for (int32_t y = 0; y < 130; ++y) rows += At(x + 2, y) == thumb ? 1 : 0;
    return rows;
  }
  int32_t FirstThumbRow(int32_t x) {
    for (int32_t y = 0; y < 130; ++y) {
      if (At(x + 2, y) == DesktopThemeColour(311)) return y;
    }
    return -1;
  }
};

TEST(ScrollBarTest, ThumbIsAtLeastFifteenPixelsAndMovesInProportion) {
  ASSERT_NE(DesktopThemeColour(311), TRACK);
  for (int32_t p : {0, 45, 89}) {
    Bar bar;
    ASSERT_EQ(DrawScrollBar(&bar.screen, 3, 10, 100, 100, p, 10, TRACK), 1);
    const int32_t o = 85 * p / 90;
    EXPECT_EQ(bar.FirstThumbRow(3), 10 + o) << p;
    // Column x + 2 holds the thumb from y + o to y + o + t inclusive: 16 rows for t = 15.
    EXPECT_EQ(bar.ThumbRows(3), 16) << p;
    EXPECT_EQ(bar.At(3, 10), TRACK);
    EXPECT_EQ(bar.At(7, 110), TRACK);
    EXPECT_EQ(bar.At(4, 10 + o + 5), DesktopThemeColour(311));
    EXPECT_EQ(bar.At(4, 10 + o + 15), TRACK) << p;  // track again under the thumb
    EXPECT_EQ(bar.At(8, 50), BLANK);  // nothing right of the 5-pixel column
  }
}

TEST(ScrollBarTest, AThumbThatReachesTheEndUsesTheEndForm) {
  Bar bar;
  ASSERT_EQ(DrawScrollBar(&bar.screen, 3, 10, 100, 20, 10, 10, TRACK), 1);
  const uint16_t thumb = DesktopThemeColour(311);
  EXPECT_EQ(bar.FirstThumbRow(3), 10 + 50);
  EXPECT_EQ(bar.At(5, 60), thumb);
  EXPECT_EQ(bar.At(4, 61), thumb);
  EXPECT_EQ(bar.At(6, 108), thumb);
  EXPECT_EQ(bar.At(5, 109), thumb);  // the bar's last row: thumb in the middle, track beside it
  EXPECT_EQ(bar.At(4, 109), TRACK);
  EXPECT_EQ(bar.At(6, 109), TRACK);
  EXPECT_EQ(bar.At(4, 59), TRACK);
}

TEST(ScrollBarTest, NothingWhenAllIsVisibleAndAFullColumnForAFirstRowOutsideTheList) {
  Bar bar;
  EXPECT_EQ(DrawScrollBar(&bar.screen, 3, 10, 100, 10, 0, 10, TRACK), 0);
  EXPECT_EQ(DrawScrollBar(&bar.screen, 3, 10, 100, 5, 0, 10, TRACK), 0);
  for (int32_t y = 0; y < 130; ++y) ASSERT_EQ(bar.At(5, y), BLANK);
  for (int32_t p : {20, 25, -1}) {
    Bar full;
    EXPECT_EQ(DrawScrollBar(&full.screen, 3, 10, 100, 20, p, 10, TRACK), 1);
    for (int32_t x = 3; x < 8; ++x) {
      EXPECT_EQ(full.At(x, 10), TRACK);
      EXPECT_EQ(full.At(x, 109), TRACK);
    }
    EXPECT_EQ(full.At(5, 110), BLANK);
    EXPECT_EQ(full.At(2, 50), BLANK);
  }
}

}  // namespace
