// The image set: every picture at its size, the notices as described, and one sheet of all of
// them (build/pictures/u4-images.png, three times enlarged) to look at.
#include <cstring>
#include <map>
#include <string>

#include "core/uishared/blitspans.h"
#include "gfx_draw_support.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/imageset.h"
#include "ui_test_support.h"

namespace {

// Checks the table of pictures by walking its entries, reading an entry as a colour bitmap when
// its bitmap pointer is set and as an alpha strip otherwise. Sizes are looked up by name or name
// prefix, and the notice icons are probed at a few single pixels for transparency and colour. The
// last test draws the table into a grid and writes it to a PNG, so that what the numbers cannot
// judge can be judged by eye.
class ImageSet : public UiTest {};

TEST_F(ImageSet, EveryImageHasItsSize) {
  const std::map<std::string, std::pair<int32_t, int32_t>> sizes = {
      {"error_icon", {38, 38}},        {"cross_icon", {38, 38}},       {"question_icon", {38, 38}},
      {"information_icon", {38, 38}},  {"copy_icon", {38, 38}},        {"not_allowed_icon", {38, 38}},
      {"link_done_icon", {38, 38}},    {"low_battery_icon", {38, 38}}, {"battery_outline", {7, 16}},
      {"plug", {5, 9}},                {"form_arrow_left_0", {7, 12}}, {"form_arrow_left_1", {7, 12}},
      {"form_arrow_right_0", {7, 12}}, {"form_arrow_right_1", {7, 12}}};
  // Counts the names that were found. Without the comparison after the loop, an image renamed or
  // dropped from the table would simply skip its size check.
  size_t named = 0;
  for (const ImageSetEntry& e : IMAGE_SET) {
    int32_t w = e.bitmap ? e.bitmap->width : e.alpha->width, h = e.bitmap ? e.bitmap->height : e.alpha->height;
    std::string name = e.name;
    if (auto it = sizes.find(name); it != sizes.end()) {
      EXPECT_EQ(w, it->second.first) << name;
      EXPECT_EQ(h, it->second.second) << name;
      ++named;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("busy_frame_", 0) == 0) {
      EXPECT_TRUE(w == 7 && h == 16) << name;
    }
    if (name.rfind("title_tile_", 0) == 0 || name.rfind("shadow_strip_", 0) == 0) {
      EXPECT_LE(h, 18) << name;
    }
    if (name.rfind("chooser_arrow_", 0) == 0) {
      EXPECT_EQ(w, 7) << name;
    }
    if (e.bitmap) {
      // The stride is in bytes at two per pixel, with no padding even for odd widths: 7 pixels
      // give 14 bytes.
      EXPECT_EQ(e.bitmap->stride, 2 * w) << name;
      EXPECT_EQ(e.bitmap->parent, nullptr) << name;
    }
  }
  EXPECT_EQ(named, sizes.size());
  for (const TBitmap& frame : IMAGE_BUSY_FRAMES) EXPECT_EQ(frame.width, 7);
  EXPECT_EQ(std::size(IMAGE_SHADOW_STRIP), 2u);
}

TEST_F(ImageSet, NoticesAreDiscsOnTransparentCorners) {
  struct Case {
    const TBitmap* icon;
    uint16_t disc;  // 0: any colour
  };
  // Colours hold five bits per channel, the first at bit 10: (31 << 10) | (21 << 5) | 0 is the
  // 0x7EA0 probed again below.
  const Case cases[] = {{&IMAGE_ERROR_ICON, (31 << 10) | (21 << 5) | 0},
                        {&IMAGE_CROSS_ICON, (20 << 10) | (2 << 5) | 2},
                        {&IMAGE_QUESTION_ICON, (2 << 10) | (10 << 5) | 28},
                        {&IMAGE_INFORMATION_ICON, 0},
                        {&IMAGE_COPY_ICON, 0},
                        {&IMAGE_NOT_ALLOWED_ICON, 0},
                        {&IMAGE_LINK_DONE_ICON, 0},
                        {&IMAGE_LOW_BATTERY_ICON, 0}};
  for (const Case& c : cases) {
    // The point 3,3 is not a corner but still lies outside a disc of 38 pixels.
    for (auto [x, y] : {std::pair{0, 0}, {37, 0}, {0, 37}, {37, 37}, {3, 3}})
      EXPECT_EQ(ReadPixel(c.icon, x, y), COLOUR_NONE) << x << "," << y;
    uint16_t probe = ReadPixel(c.icon, 6, 19);  // inside the disc, left of any sign
    EXPECT_FALSE(probe & 0x8000);
    if (c.disc) {
      EXPECT_EQ(probe, c.disc);
    }
    EXPECT_EQ(ReadPixel(c.icon, 19, 19) & 0x8000, 0);
  }
  EXPECT_EQ(ReadPixel(&IMAGE_ERROR_ICON, 6, 19), 0x7EA0);
  // The mark is white, centred.
  EXPECT_EQ(ReadPixel(&IMAGE_ERROR_ICON, 19, 12), COLOUR_WHITE);
  EXPECT_EQ(ReadPixel(&IMAGE_ERROR_ICON, 19, 29), COLOUR_WHITE);
  EXPECT_EQ(ReadPixel(&IMAGE_ERROR_ICON, 19, 25), 0x7EA0);  // between bar and dot
}

TEST_F(ImageSet, TheSheetShowsEveryImage) {
  constexpr int32_t SCALE = 3, CELL = 44 * SCALE, COLUMNS = 6;
  // Rounds up, so that a last row with fewer than six pictures still gets its cells.
  int32_t rows = (IMAGE_SET_COUNT + COLUMNS - 1) / COLUMNS;
  Cbitmap sheet(COLUMNS * CELL, rows * CELL);
  FillRoot(&sheet, 0x5294);
  for (int32_t i = 0; i < IMAGE_SET_COUNT; ++i) {
    const ImageSetEntry& e = IMAGE_SET[i];
    int32_t x = (i % COLUMNS) * CELL + 4, y = (i / COLUMNS) * CELL + 4;
    if (e.bitmap) {
      BlitScaled(&sheet, x, y, e.bitmap->width * SCALE, e.bitmap->height * SCALE, e.bitmap, 0, 0, e.bitmap->width,
                 e.bitmap->height, COLOUR_NONE, 1);
    } else {
      // Alpha strips over white, 60 columns wide.
      FillRect(&sheet, x, y, 60, e.alpha->height * SCALE + 4, COLOUR_WHITE);
      for (int32_t k = 0; k < SCALE; ++k)
        for (int32_t row = 0; row < e.alpha->height; ++row) {
          // The record's top is moved so that the span lies exactly `row` below it, which repeats
          // one strip row SCALE times. For row 2 and k 1 the span is at y + 7 and the top at y +
          // 5.
          ShadowStripRecord r{x, y + row * SCALE + k - row, e.alpha};
          sheet.FillClipped(x, y + row * SCALE + k, x + 59, y + row * SCALE + k, reinterpret_cast<uintptr_t>(&r),
                            DrawShadowStrip);
        }
    }
  }
  EXPECT_EQ(DumpPng(&sheet, "u4-images.png"), "");
}

}  // namespace
