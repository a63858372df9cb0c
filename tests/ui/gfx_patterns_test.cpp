// Patterns, stripes, two-bit images, dithered lines and layer columns: which pixel each rule
// writes, with windows away from the root's origin so that root and window coordinates differ.
#include <random>
#include <sstream>

#include "core/uishared/blitspans.h"
#include "gfx_draw_support.h"
#include "ui/display/desktop.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/lines.h"
#include "ui/gfx/patterns.h"
#include "ui_test_support.h"

namespace {

// Predicts the colour of each pixel from its coordinates and the pattern, palette or mask, then
// compares it with what was drawn. Most of the scenes with a window place it off the root's
// origin, because some rules count their phase in the root and others in the window, and at 0,0
// the two could not be told apart. Palettes travel as 32-bit words holding two 16-bit colours, the
// low half first. The layer columns alone are checked against the oracle, in one batch.
constexpr uint16_t INK = 0x7FFF;

class Patterns : public UiTest {};

// Rows of six two-bit pixels: value (x + 2y) mod 4 at column x of row y.
std::vector<uint8_t> TestPattern(uint8_t width = 6) {
  // The two leading bytes are width and height. The parameter changes only the width byte, never
  // the row data, so a bad header can be tested with otherwise good content.
  std::vector<uint8_t> p{width, 6};
  for (int y = 0; y < 6; ++y) {
    uint32_t bits = 0;
    // Column 0 takes the lowest two bits. Row 0 holds 0, 1, 2, 3, 0, 1, which makes 0x4E4 and is
    // stored as 0xE4, 0x04.
    for (int x = 0; x < 6; ++x) bits |= uint32_t((x + 2 * y) % 4) << (2 * x);
    p.push_back(uint8_t(bits)), p.push_back(uint8_t(bits >> 8));
  }
  return p;
}
constexpr uint32_t PAL_LOW = 0x03E0001F, PAL_HIGH = 0x7FFF7C00;  // colours 0x001f, 0x03e0, 0x7c00, 0x7fff
// Joins both words into four 16-bit fields and picks field v: value 2 shifts by 32 and gives
// 0x7C00. The argument must stay below 4.
uint16_t PaletteColour(uint32_t v) { return uint16_t((uint64_t(PAL_HIGH) << 32 | PAL_LOW) >> (16 * v)); }

TEST_F(Patterns, APatternWithoutSixBySixDrawsNothing) {
  Scene s(30, 30, 0, 0, 0, 0);
  std::vector<uint8_t> bad = TestPattern(5);
  s.root->FillPatternRect(0, 0, 30, 30, bad.data(), PAL_LOW, PAL_HIGH);
  // Lists the black pixels and expects the same list as from an untouched scene of equal size.
  EXPECT_EQ(PixelsOf(s.root.get(), 0), PixelsOf(Scene(30, 30, 0, 0, 0, 0).root.get(), 0));
}

TEST_F(Patterns, AdjacentWindowsJoinBecauseThePhaseIsTheRoots) {
  std::vector<uint8_t> pattern = TestPattern();
  // The seam is at column 31, which is not a multiple of six. A phase counted from the window
  // would restart there and break the expected value.
  Scene s(64, 30, 0, 0, 31, 30);
  auto* right = new Cbitmap(s.root.get(), 31, 0, 33, 30);
  s.window->FillPattern(pattern.data(), PAL_LOW, PAL_HIGH);
  right->FillPattern(pattern.data(), PAL_LOW | 0x80008000u, PAL_HIGH);  // bit 15 is cleared
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 64; ++x)
      ASSERT_EQ(ReadPixel(s.root.get(), x, y), PaletteColour(uint32_t(x % 6 + 2 * (y % 6)) % 4)) << x << "," << y;
  delete right;
}

TEST_F(Patterns, StripesFollowTheRootDiagonals) {
  struct Case {
    uint32_t mask;
    uint16_t colour;
    bool exclusiveOr;
  };
  const Case cases[] = {{1, INK, false}, {1, COLOUR_NONE, true}, {STRIPE_MASK_CHECKERBOARD, 0x1234, false}, {0x3F, 0x0F0F, false}};
  for (const Case& c : cases) {
    Scene s(40, 30, 5, 3, 30, 20);
    FillRoot(s.root.get(), 0x0101);
    if (c.exclusiveOr)
      s.window->FillStripes(0, 0, 30, 20, c.mask);
    else
      s.window->FillStripesColour(0, 0, 30, 20, c.mask, c.colour);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        // The stripe is chosen by the root's x + y modulo 6, used as a bit number in the mask.
        // With mask 1, pixel 6,6 is marked (12 mod 6 is 0), and the window's first pixel 5,3 is
        // not (8 mod 6 is 2).
        bool inside = x >= 5 && x < 35 && y >= 3 && y < 23, marked = (c.mask >> ((x + y) % 6)) & 1;
        // The root outside the window must keep its background too. A marked pixel in exclusive-or
        // mode turns 0x0101 into 0x7EF1.
        uint16_t want = !inside || !marked ? 0x0101 : c.exclusiveOr ? 0x0101 ^ 0x7FF0 : c.colour;
        ASSERT_EQ(ReadPixel(s.root.get(), x, y), want) << "mask " << c.mask << " at " << x << "," << y;
      }
  }
  Scene none(40, 30, 5, 3, 30, 20);
  // The mask marks every pixel, so it is the colour alone that stops the drawing.
  none.window->FillStripesColour(0, 0, 30, 20, 0x3F, COLOUR_NONE);
  EXPECT_EQ(PixelsOf(none.root.get(), 0).size(), PixelsOf(Scene(40, 30, 0, 0, 0, 0).root.get(), 0).size());
  Scene checker(10, 10, 0, 0, 0, 0);
  FillPattern21(checker.root.get(), 0, 0, 10, 10, INK);
  EXPECT_EQ(ReadPixel(checker.root.get(), 0, 0), INK);
  EXPECT_EQ(ReadPixel(checker.root.get(), 1, 0), 0);
  EXPECT_EQ(ReadPixel(checker.root.get(), 1, 1), INK);
}

TEST_F(Patterns, TwoBitImagesSkipCombineOrWrite) {
  // 5 × 3 pixels, value (x + y) mod 4; palette 0x8000 (skip), 0x001f, 0x8000 | 0x7c00 (xor), 0x03e0.
  const uint8_t image[] = {5, 3, 0b11100100, 0b00, 0b00111001, 0b01, 0b01001110, 0b10};
  const uint16_t palette[4] = {0x8000, 0x001F, 0xFC00, 0x03E0};
  Scene s(30, 20, 7, 4, 20, 12);
  FillRoot(s.root.get(), 0x0421);
  s.window->DrawTwoBitImage(2, 3, image, uint32_t(palette[1]) << 16 | palette[0], uint32_t(palette[3]) << 16 | palette[2]);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint16_t c = palette[(x + y) % 4];
      // Bit 15 on its own skips the pixel; with other bits it combines them with the background
      // and is then cleared: 0xFC00 over 0x0421 gives 0x7821.
      uint16_t want = c == 0x8000 ? 0x0421 : (c & 0x8000) ? uint16_t((c ^ 0x0421) & 0x7FFF) : c;
      EXPECT_EQ(ReadPixel(s.root.get(), 9 + x, 7 + y), want) << x << "," << y;
    }
  // The first column after the image, 7 + 2 + 5, must be untouched.
  EXPECT_EQ(ReadPixel(s.root.get(), 14, 7), 0x0421);
}

TEST_F(Patterns, DitheredLinesPickTheirFieldByRootParity) {
  Scene s(40, 20, 3, 2, 30, 10);
  FillRoot(s.root.get(), 0x0001);
  // Fields: 0 = 0x7c00, 1 = 0x8000 (left alone), 2 = 0x03e0, 3 = 0x001f.
  s.window->DrawLineRecord(0, 4, 20, 5, LineColourSource{0, 0x80007C00, 0x001F03E0});
  int32_t checked = 0;
  // Window rows 4 and 5 are root rows 6 and 7, and window columns 0 to 20 are root columns 3 to
  // 23.
  for (int32_t y = 6; y <= 7; ++y)
    for (int32_t x = 3; x <= 23; ++x) {
      uint16_t p = ReadPixel(s.root.get(), x, y);
      // Background pixels are passed over, as the test does not predict the line's path, only the
      // colour of what it painted. The count after the loop keeps an empty drawing from passing.
      if (p == 0x0001) continue;
      const uint16_t fields[4] = {0x7C00, 0x8000, 0x03E0, 0x001F};
      EXPECT_EQ(p, fields[2 * (y & 1) + (x & 1)]) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 8);
  // The patterned line counts parity in the window: its even window column of an even row takes
  // the low half of word 1, whatever the window's offset; an odd x phase swaps the halves.
  Scene p(40, 20, 3, 2, 30, 10);
  DrawPatternedLine(p.window, 0, 0, 10, 0, 0x03E07C00, 0x001F7FFF, 0, 0);
  EXPECT_EQ(ReadPixel(p.root.get(), 3, 2), 0x7C00);
  EXPECT_EQ(ReadPixel(p.root.get(), 4, 2), 0x03E0);
  // An odd row uses the second word. Column 0 with phase 1 counts as odd, so the high half,
  // 0x001F, is expected.
  DrawPatternedLine(p.window, 0, 1, 10, 1, 0x03E07C00, 0x001F7FFF, 1, 0);
  EXPECT_EQ(ReadPixel(p.root.get(), 3, 3), 0x001F);
}

TEST_F(Patterns, LayerColumnsMatchTheirTranscription) {
  constexpr uint32_t SEED = 7;
  std::mt19937_64 rng(SEED);
  std::vector<std::string> cases, ours;
  for (int i = 0; i < 20; ++i) {
    LayerRecord r;
    uint64_t a = rng(), b = rng();
    // The record holds pointers to the two local layer words, so they must live until the span has
    // been drawn.
    r.layerA = &a, r.layerB = &b, r.top = 3, r.phase = int32_t(rng() % 8);
    std::ostringstream c;
    c << "layer 3 " << r.phase << " " << a << " " << b << " 3 50";
    for (int v = 1; v <= 3; ++v) {
      // Bit 15 is masked off, which keeps the random colours from carrying the flag that other
      // drawing here treats as transparent.
      r.entries[v] = LayerEntry{uint8_t(rng()), {uint16_t(rng() & 0x7FFF), uint16_t(rng() & 0x7FFF)}};
      c << " " << int(r.entries[v].dash) << " " << r.entries[v].colours[0] << " " << r.entries[v].colours[1];
    }
    Scene s(10, 60, 0, 0, 0, 0);
    s.root->FillClipped(4, 3, 4, 50, reinterpret_cast<uintptr_t>(&r), LayerColumnSpan);
    std::ostringstream got;
    bool first = true;
    for (int32_t y = 0; y < 60; ++y)
      if (uint16_t p = ReadPixel(s.root.get(), 4, y)) got << (first ? "" : " ") << y << ":" << p, first = false;
    cases.push_back(c.str());
    ours.push_back(got.str());
    // The fill is one column wide, so ink in any other column is an error that the text compared
    // with the oracle would not show.
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        if (x != 4) {
          ASSERT_EQ(ReadPixel(s.root.get(), x, y), 0) << x << "," << y;
        }
      }
  }
  std::vector<std::string> want = DrawOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ours[i], want[i]) << "seed " << SEED << ", " << cases[i];
}

TEST_F(Patterns, MixingWeighsEachChannel) {
  // The third argument weighs the first colour out of 256: half of 31 is 15.5, cut to 15 in each
  // channel. At 256 the first colour comes back whole, at 0 the second.
  EXPECT_EQ(MixColours(0x7FFF, 0, 128, 8), (15 << 10) | (15 << 5) | 15);
  EXPECT_EQ(MixColours(0x7C00, 0x001F, 256, 8), 0x7C00);
  EXPECT_EQ(MixColours(0x7C00, 0x001F, 0, 4), 0x001F);
}

TEST_F(Patterns, ThemedRulesCarryTheirShadowStripBelow) {
  Scene s(40, 40, 2, 3, 30, 30);  // tall enough for a strip of 18 rows
  FillRoot(s.root.get(), INK);
  s.window->DrawHLineTheme(4, 20, 5);
  const AlphaImage* strip = ThemeShadowStrip();
  ASSERT_GE(strip->height, 1);
  ASSERT_LE(strip->height, 18);
  // The window's origin 2,3 moves the rule to root row 8, columns 6 to 22, both ends included. The
  // shadow therefore starts in row 9.
  EXPECT_EQ(ReadPixel(s.root.get(), 6, 8), GetThemeColor());
  EXPECT_EQ(ReadPixel(s.root.get(), 22, 8), GetThemeColor());
  // Shadow rows darken the white in order and end after the strip; the columns stop at x2 − 1.
  uint16_t previous = 0;
  for (int32_t row = 0; row < strip->height; ++row) {
    uint16_t p = ReadPixel(s.root.get(), 10, 9 + row);
    EXPECT_LT(p, INK) << row;
    if (row) {
      EXPECT_GE(p, previous) << row;
    }
    previous = p;
  }
  EXPECT_EQ(ReadPixel(s.root.get(), 10, 9 + strip->height), INK);
  EXPECT_EQ(ReadPixel(s.root.get(), 22, 9), INK);
  EXPECT_LT(ReadPixel(s.root.get(), 21, 9), INK);
}

}  // namespace

namespace {

TEST(WindowFields, TheThreeBitFieldAndPointOffsets) {
  // The field is three bits wide from bit 15. The bits set below it and at bit 30 must not leak
  // into the result.
  EXPECT_EQ(WindowFlagField(0x5u << 15 | 0x7FFF | 0x40000000), 5u);
  // Writing 2, binary 010, into a word of ones clears bits 15 and 17 alone. The next line writes
  // 9, which does not fit and keeps only its low three bits, 1.
  EXPECT_EQ(SetWindowFlagField(0xFFFFFFFF, 2), 0xFFFFFFFF & ~(5u << 15));
  EXPECT_EQ(SetWindowFlagField(0, 9), 1u << 15);
  IntPoint p{3, -4};
  PointAddOffset(&p, -5, 10);
  EXPECT_EQ(p.x, -2);
  EXPECT_EQ(p.y, 6);
}

}  // namespace
