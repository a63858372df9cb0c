// The layered picture: page geometry, the slot and palette words and every palette colour against
// a transcription of the layer rules, layers that leave the planes alone, the zoom box, hatching,
// ink and text, allocation failures, the hit test and the scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "onion_support.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "window_fixture.h"

namespace {

using namespace Grapher;
using oniontest::TestOnion;
using oniontest::CrossSprite;
using oniontest::Words;

// Gives each test a 320 × 219 window. With margins, that size puts window pixel (0, 0) at pixel
// (16, 18) of the window page and at (48, 50) of the scroll page. The literal 16, 18, −48 and −50
// in the tests below rest on it, so another size here needs other numbers there.
class OnionTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = NewWindow(desktop, 0, 0, 320, 219);
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down, the reverse of SetUp. Stacks that a
    // test declares in its body are destroyed before this runs, so none of them outlives window_.
    delete window_;
    WindowTest::TearDown();
  }
  Cwindow* window_ = nullptr;
};

TEST_F(OnionTest, PageGeometryWithAndWithoutMargins) {
  struct Case {
    int32_t width, height;
    bool margin;
    int32_t windowTiles[2], windowOffset[2], scrollTiles[2], scrollOffset[2];
  };
  // Tiles: (size + 62) div 32 and (size + 126) div 32 with margins, (size + 31) div 32 without; the
  // scroll page's offset is half its surplus; the window page's x offset the scroll offset mod 32,
  // plus 32 while twice that plus 32 stays below the surplus.
  const Case cases[] = {
      {320, 219, true, {11, 8}, {16, 18}, {13, 10}, {48, 50}},
      {320, 219, false, {10, 7}, {0, 0}, {10, 7}, {0, 0}},
      {320, 240, true, {11, 9}, {16, 24}, {13, 11}, {48, 56}},
      {158, 219, true, {6, 8}, {17, 18}, {8, 10}, {49, 50}},
      {100, 100, true, {5, 5}, {30, 30}, {7, 7}, {62, 62}},
  };
  // Width 158 traced: (158 + 126) div 32 gives 8 scroll tiles, 256 pixels, a surplus of 98 and an
  // offset of 49. The window page has (158 + 62) div 32 = 6 tiles and the offset 49 mod 32 = 17.
  // In each row the two offsets agree modulo 32, so the tiles of both pages fall on the same
  // window columns and rows.
  for (const Case& c : cases) {
    Cwindow* w = NewWindow(desktop, 0, 0, c.width, c.height);
    TestOnion onion(w, c.margin);
    EXPECT_EQ(onion.windowPage.tilesX, c.windowTiles[0]) << c.width;
    EXPECT_EQ(onion.windowPage.tilesY, c.windowTiles[1]) << c.height;
    EXPECT_EQ(onion.windowPage.offsetX, c.windowOffset[0]) << c.width;
    EXPECT_EQ(onion.windowPage.offsetY, c.windowOffset[1]) << c.height;
    EXPECT_EQ(onion.scrollPage.tilesX, c.scrollTiles[0]) << c.width;
    EXPECT_EQ(onion.scrollPage.tilesY, c.scrollTiles[1]) << c.height;
    EXPECT_EQ(onion.scrollPage.offsetX, c.scrollOffset[0]) << c.width;
    EXPECT_EQ(onion.scrollPage.offsetY, c.scrollOffset[1]) << c.height;
    delete w;
  }
}

// Page geometries, and each case's words and the colour of every index, go to the transcription.
TEST_F(OnionTest, GeometryAndPaletteAgainstTheLayerRules) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t curves;
    std::vector<int32_t> named, hidden;
    bool inverts, swap;
  };
  const Case cases[] = {
      {"one relation", 0, 1, {}, {}, false, false},
      {"one relation with axes", 0x10001, 1, {}, {}, false, false},
      {"three relations, box and crosshair", 0, 3, {2, 3}, {}, false, false},
      {"two shade planes", 0x10009, 2, {3}, {}, false, false},
      {"nine relations, five layers", 0x2, 9, {0, 1, 2, 3}, {}, false, false},
      {"two groups", 0x10001, 5, {0, 1, 3}, {}, false, false},
      {"dots only", 0x4, 2, {}, {}, false, false},
      {"grid lines only", 0x8, 1, {4}, {}, false, false},
      {"inverting cursor", 0x10001, 2, {0, 1}, {}, true, false},
      {"swapped cursor", 0, 2, {0, 1}, {}, false, true},
      {"hidden cursor", 0, 2, {3}, {0, 1}, false, false},
      {"ten relations, two shades, five layers", 0x10009 | 0x2, 10, {0, 1, 2, 3}, {}, false, true},
  };
  const std::string file = testsupport::TempCaseFile("onion-palette");
  {
    // The stream lives in this inner block so that it is flushed and closed before the script
    // reads the file; otherwise the last lines could still sit in the buffer.
    std::ofstream out(file);
    // Page geometries of many window sizes, with and without margins.
    for (int32_t w : {1, 31, 32, 33, 100, 158, 160, 200, 318, 320})
      for (int32_t h : {1, 32, 100, 109, 219, 240})
        for (bool margin : {true, false}) {
          Cwindow* win = NewWindow(desktop, 0, 0, w, h);
          TestOnion o(win, margin);
          out << "geometry " << w << " " << h << " " << margin << " " << int(o.windowPage.tilesX) << " "
              << int(o.windowPage.tilesY) << " " << int(o.windowPage.offsetX) << " " << int(o.windowPage.offsetY) << " "
              << int(o.scrollPage.tilesX) << " " << int(o.scrollPage.tilesY) << " " << int(o.scrollPage.offsetX) << " "
              << int(o.scrollPage.offsetY) << "\n";
          delete win;
        }
    for (const Case& c : cases) {
      std::vector<uint16_t> colours;
      for (int32_t k = 0; k < c.curves; ++k) colours.push_back(uint16_t((0x1234 * (k + 1) + 0x0421 * k) & 0x7FFF));
      TestOnion onion(window_, true, c.flags, colours);
      onion.inverts = c.inverts;
      onion.SetCurvePlanes(c.curves);
      for (int32_t n : c.named) onion.AddLayer(n, 0, true);
      for (int32_t n : c.hidden) onion.AddLayer(n, 0, false);
      onion.SetCursorSwap(c.swap);
      // The label layer comes from the flag, with no AddLayer call above, so its number has to be
      // added by hand for the script. The set then gives rising numbers without repeats, whatever
      // the order of the calls.
      std::vector<int32_t> named = c.named;
      if (c.flags & ONION_FLAG_LABELS) named.push_back(ONION_LABELS);
      std::set<int32_t> sorted(named.begin(), named.end());
      char line[96];
      out << "case " << c.name << "\n";
      std::snprintf(line, sizeof line, "theme %x %x %x %x\n", DesktopThemeColour(307), DesktopThemeColour(305),
                    DesktopThemeColour(312), DesktopThemeColour(311));
      out << line;
      std::snprintf(line, sizeof line, "flags %x inverts %d swap %d\n", c.flags, c.inverts, c.swap);
      out << line << "named";
      for (int32_t n : sorted) out << " " << n;
      out << (sorted.empty() ? " -" : "") << "\nhidden";
      for (int32_t n : c.hidden) out << " " << n;
      out << (c.hidden.empty() ? " -" : "") << "\ncurves";
      for (uint16_t col : colours) out << " " << std::hex << col << std::dec;
      out << (colours.empty() ? " -" : "") << "\nshades " << onion.ShadeCount() << "\n";
      std::snprintf(line, sizeof line, "words %x %x\n", onion.slotWord, onion.paletteWord);
      out << line << "colours";
      // Each participating plane is one bit of the colour index, so n planes need 2 to the power n
      // colours here. The case of nine relations and five layers has 14 planes and writes 16384 of
      // them.
      for (uint32_t i = 0; i < (1u << onion.ParticipatingCount()); ++i) out << " " << std::hex << onion.ColourOf(i) << std::dec;
      out << "\n";
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/onion_palette.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The comparison is exact, newline included, and 12 is the number of entries in cases: a case
  // added there changes this text too.
  EXPECT_EQ(r.output, "ok 12\n");
}

TEST_F(OnionTest, NamedFiguresOfThePalette) {
  const uint16_t bg = DesktopThemeColour(307);
  const std::vector<uint16_t> colours = {0x7C00, 0x03E0, 0x001F};
  TestOnion onion(window_, true, 0, colours);
  onion.SetCurvePlanes(3);
  ASSERT_EQ(onion.ParticipatingCount(), 3u);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(onion.ColourOf(1u << k), OnionStack::Mean(colours[size_t(k)], bg)) << k;
  // Planes j < k: the mean of j's colour and the colour of k over the background.
  EXPECT_EQ(onion.ColourOf(0b011), OnionStack::Mean(OnionStack::Mean(colours[1], bg), colours[0]));
  // Planes 0 and 2: plane 2 is averaged with the background first and the result with plane 0. The
  // lower plane thus counts for half, plane 2 and the background for about a quarter each, and
  // plane 1, whose bit is clear, takes no part.
  EXPECT_EQ(onion.ColourOf(0b101), OnionStack::Mean(OnionStack::Mean(colours[2], bg), colours[0]));
  onion.AddLayer(ONION_BOX, 0, true);
  onion.AddLayer(ONION_CROSSHAIR, 0, true);
  // Bits: 0 crosshair, 1 box, then the curve planes.
  for (uint32_t below = 0; below < 8; ++below) {
    // The eight values of below are the combinations of the three curve planes, shifted past the
    // two bits that the box and the crosshair now hold. Each of these layers inverts the colour
    // beneath it instead of mixing with it.
    const uint16_t under = onion.ColourOf(below << 2);
    EXPECT_EQ(onion.ColourOf(below << 2 | 0b10), under ^ ONION_BOX_XOR);
    EXPECT_EQ(onion.ColourOf(below << 2 | 0b01), under ^ ONION_CROSSHAIR_XOR);
  }
  // Nine relations and the five layers: groups of 5, 5 and 4 bits, 32 + 32 + 16 entries.
  TestOnion nine(window_, true, 0x2);
  nine.SetCurvePlanes(9);
  for (int32_t n = 0; n < 4; ++n) nine.AddLayer(n, 0, true);
  // The low five bits hold the number of planes, 14, and the group sizes start at bits 5, 8 and
  // 12: 14 + 160 + 1280 + 16384 = 0x45AE. The mask leaves bit 15 out of the comparison. Split like
  // this, the palette needs 80 entries where a single table over 14 planes would need 16384.
  EXPECT_EQ(nine.paletteWord & 0x7FFF, 14u | 5u << 5 | 5u << 8 | 4u << 12);
  EXPECT_EQ(nine.palette.size(), 80u);
  // The shade planes the flags ask for.
  struct Shades {
    uint32_t flags;
    int32_t planes;
  };
  // 0x1, 0x4, 0x8 and 0x80000 each ask for one plane by themselves, and the pairs 0x5 and 0xC ask
  // for two. 0x10000 adds nothing to 0x1, and 0x2 needs no shade plane at all.
  for (const Shades& s : {Shades{0, 0}, Shades{0x1, 1}, Shades{0x10001, 1}, Shades{0x4, 1}, Shades{0x8, 1},
                          Shades{0x80000, 1}, Shades{0x10009, 2}, Shades{0xC, 2}, Shades{0x5, 2}, Shades{0x2, 0}})
    EXPECT_EQ(OnionStack::ShadePlanesFor(s.flags), s.planes) << std::hex << s.flags;
}

TEST_F(OnionTest, BlinkingAndTheSpriteLeaveThePlanesAlone) {
  TestOnion onion(window_, true);
  onion.SetCurvePlanes(2);
  // The stack keeps the sprite by address: TakeSprite below must return this very pointer. The
  // sprite's pixels point into cross itself, so cross must neither move nor go away while it is
  // placed.
  CrossSprite cross;
  onion.PlaceSprite(100, 50, &cross.sprite);
  EXPECT_TRUE(onion.InPalette(ONION_CURSOR_MAIN));
  EXPECT_TRUE(onion.InPalette(ONION_CURSOR_EDGE));
  const auto main = Words(onion.Layer(ONION_CURSOR_MAIN), onion.windowPage);
  const auto edge = Words(onion.Layer(ONION_CURSOR_EDGE), onion.windowPage);
  const auto curve = Words(onion.Curve(0), onion.scrollPage);
  // Hiding takes the layer out of the palette and leaves its bits as they are. That is why showing
  // it again needs no redraw, and why the copies taken above must still match.
  onion.HideCursor();
  EXPECT_FALSE(onion.InPalette(ONION_CURSOR_MAIN));
  onion.ShowCursor();
  EXPECT_EQ(Words(onion.Layer(ONION_CURSOR_MAIN), onion.windowPage), main);
  EXPECT_EQ(Words(onion.Layer(ONION_CURSOR_EDGE), onion.windowPage), edge);
  EXPECT_EQ(Words(onion.Curve(0), onion.scrollPage), curve);
  // The sprite's pixels: 17 in the mark, 28 in the outline.
  int32_t marks = 0, outline = 0;
  for (int32_t y = 40; y < 60; ++y)
    for (int32_t x = 90; x < 110; ++x) {
      marks += OnionStack::PlaneBit(onion.Layer(ONION_CURSOR_MAIN), onion.windowPage, x + onion.windowPage.offsetX, y + onion.windowPage.offsetY);
      outline += OnionStack::PlaneBit(onion.Layer(ONION_CURSOR_EDGE), onion.windowPage, x + onion.windowPage.offsetX, y + onion.windowPage.offsetY);
    }
  EXPECT_EQ(marks, 17);
  // The mark has 9 + 9 − 1 = 17 pixels, as its row and column share the centre. The outline has
  // two rows and two columns of 8 pixels, each broken by the mark, less the 4 corners counted
  // twice: 32 − 4 = 28.
  EXPECT_EQ(outline, 28);
  EXPECT_EQ(onion.TakeSprite(), &cross.sprite);
  EXPECT_EQ(onion.sprite, nullptr);
  for (uint32_t w : Words(onion.Layer(ONION_CURSOR_MAIN), onion.windowPage)) ASSERT_EQ(w, 0u);
  for (uint32_t w : Words(onion.Layer(ONION_CURSOR_EDGE), onion.windowPage)) ASSERT_EQ(w, 0u);
  // A one-colour sprite has no second layer.
  CrossSprite single(true);
  onion.PlaceSprite(10, 10, &single.sprite);
  EXPECT_FALSE(onion.HasLayer(ONION_CURSOR_EDGE));
}

TEST_F(OnionTest, HatchMarksTheDiagonalsOfItsMask) {
  TestOnion onion(window_, true);
  // Left, top, width, height and a mask whose bit n marks the pixels with (x + y) mod 6 = n. With
  // bit 0 alone, (10, 20) is set, since 30 divides by 6, and (11, 20) is not.
  onion.Hatch(10, 20, 60, 30, 0b000001);
  for (int32_t y = 15; y < 55; ++y)
    for (int32_t x = 5; x < 75; ++x) {
      const bool inside = x >= 10 && x < 70 && y >= 20 && y < 50;
      const bool set = OnionStack::PlaneBit(onion.Layer(ONION_CROSSHAIR), onion.windowPage, x + 16, y + 18);
      ASSERT_EQ(set, inside && (x + y) % 6 == 0) << x << "," << y;
    }
  // Again: inverted back.
  onion.Hatch(10, 20, 60, 30, 0b000001);
  // Hatch inverts bits, so a second call with the same arguments restores the plane.
  for (uint32_t w : Words(onion.Layer(ONION_CROSSHAIR), onion.windowPage)) ASSERT_EQ(w, 0u);
  onion.Hatch(0, 7, 40, 1, 0b000111);
  std::string row;
  // The pattern hangs on window coordinates, not on the rectangle's corner: at x = 0 the sum is
  // already 7, so the row opens with the last two pixels of a run.
  for (int32_t x = 0; x < 18; ++x) row += OnionStack::PlaneBit(onion.Layer(ONION_CROSSHAIR), onion.windowPage, x + 16, 7 + 18) ? '#' : '.';
  EXPECT_EQ(row, "##...###...###...#");  // (x + 7) mod 6 < 3: three on, three off
}

// A plot repaints every cell it clears: the record of the rectangles keeps only the latest.
TEST_F(OnionTest, TheRepaintRecordStaysSmallOverAPlotsThousandsOfRepaints) {
  TestOnion onion(window_, true);
  for (int32_t i = 0; i < 5000; ++i) {
    const int32_t r[4] = {i % 300, 0, i % 300 + 1, 1};
    onion.Invalidate(r);
  }
  const size_t kept = onion.repaintRects.size();
  EXPECT_GE(kept, OnionStack::kKeptRepaintRects);
  EXPECT_LE(kept, 2 * OnionStack::kKeptRepaintRects);
  // Entry i must come from call 5000 − kept + i. With 40 entries kept, the first would be from
  // call 4960 and start at column 4960 mod 300 = 160. Old entries may therefore leave from the
  // front only.
  for (size_t i = 0; i < kept; ++i) EXPECT_EQ(onion.repaintRects[i][0], int32_t(5000 - kept + i) % 300) << "in order, the latest last";
}

TEST_F(OnionTest, MovingTheBoxRepaintsOnlyWhereTheBoxesDiffer) {
  const int32_t a[4] = {40, 30, 140, 100}, b[4] = {50, 30, 140, 120};
  TestOnion onion(window_, true);
  // The plane has to hold box a before the move, because MoveBox touches just the bands where the
  // two boxes differ and relies on the rest being set already.
  onion.SetBox(a);
  onion.repaints = 0;
  onion.repaintRects.clear();
  onion.MoveBox(a, b);
  TestOnion fresh(window_, true);
  fresh.SetBox(b);
  EXPECT_EQ(Words(onion.Layer(ONION_BOX), onion.windowPage), Words(fresh.Layer(ONION_BOX), fresh.windowPage));
  // Two bands: columns 40-49 cleared on rows 30-99, rows 100-119 set over columns 50-139.
  EXPECT_EQ(onion.repaints, 2);
  int64_t area = 0;
  for (const auto& r : onion.repaintRects) {
    area += int64_t(r[2] - r[0]) * (r[3] - r[1]);
    for (int32_t y = r[1]; y < r[3]; ++y)
      for (int32_t x = r[0]; x < r[2]; ++x) {
        const bool inA = x >= a[0] && x < a[2] && y >= a[1] && y < a[3];
        const bool inB = x >= b[0] && x < b[2] && y >= b[1] && y < b[3];
        ASSERT_NE(inA, inB) << "repainted where the boxes agree: " << x << "," << y;
      }
  }
  // Box a has 100 × 70 = 7000 pixels, b has 90 × 90 = 8100, and they share 90 × 70 = 6300. That
  // leaves 700 to clear and 1800 to set. Since the loop found no pixel outside the difference, the
  // equal sum shows that no part of a band was left out.
  EXPECT_EQ(area, 10 * 70 + 90 * 20);
  onion.ClearBox();
  EXPECT_FALSE(onion.HasLayer(ONION_BOX));
}

TEST_F(OnionTest, TextSetsExactlyTheGlyphPixels) {
  // The same text drawn by the text engine in white over black is the reference.
  Cbitmap reference(200, 40);
  reference.Clear(0);
  const FontSpec* spec = GetFontSpec(0, 0, 0);
  ASSERT_NE(spec, nullptr);
  int32_t x = 3;
  // DrawGlyph is given the baseline, the top row 5 plus the ascent, while InkText below takes the
  // top row itself. Each call returns the x where the next glyph starts.
  for (const char16_t* t = u"X=-15.9"; *t; ++t) x = DrawGlyph(&reference, GetStyledGlyph(*t, 0, 0, 0, 0), x, 5 + spec->ascent, 0x7FFFu << 16 | 0x1FF);
  for (uint16_t startStamp : {uint16_t(0), uint16_t(32764)}) {
    TestOnion onion(window_, true, 0x2);
    onion.SetCurvePlanes(1);
    // The counter moves on while text is inked. Started at 32764, it passes its end within these
    // seven characters, and the pixels must come out the same as from a start at 0.
    onion.stamp = startStamp;
    onion.InkText(3, 5, u"X=-15.9", 0, MakeInk(ONION_LABELS, 1));
    int32_t differing = 0, set = 0;
    for (int32_t yy = 0; yy < 40; ++yy)
      for (int32_t xx = 0; xx < 200; ++xx) {
        const bool mine = OnionStack::PlaneBit(onion.Layer(ONION_LABELS), onion.windowPage, xx + 16, yy + 18);
        const bool theirs = reference.GetPixel(xx, yy) != 0;
        differing += mine != theirs;
        set += mine;
      }
    EXPECT_EQ(differing, 0) << "stamp from " << startStamp;
    EXPECT_GT(set, 20);
    if (startStamp) {
      EXPECT_LT(onion.stamp, 10) << "the stamp wrapped";
    }
  }
}

TEST_F(OnionTest, InkOutsideThePageAndLayersWithoutMemory) {
  TestOnion onion(window_, true, 0x10001);
  onion.SetCurvePlanes(1);
  onion.InkPixel(5000, 5000, MakeInk(ONION_SHADE_FIRST, 1));
  onion.InkPixel(-5000, 3, MakeInk(ONION_SHADE_FIRST, 1));
  for (uint32_t w : Words(onion.Shade(0), onion.windowPage)) ASSERT_EQ(w, 0u);
  // This rectangle reaches past each edge of the page, 352 × 256 pixels from window (−16, −18),
  // and is clipped to it. Whole words of ones show that the margins are inked as well as the
  // visible part.
  onion.InkRect(-100, -100, 1000, 1000, MakeInk(ONION_SHADE_FIRST, 1));
  for (uint32_t w : Words(onion.Shade(0), onion.windowPage)) ASSERT_EQ(w, 0xFFFFFFFFu);
  mirel::host::FailHeapAfter(0);
  EXPECT_FALSE(onion.AddLayer(ONION_BOX, 0, true));
  const int32_t box[4] = {10, 10, 50, 50};
  // With no memory for their layer, these three calls must do nothing and return normally. The
  // heap works again before the layers are checked and the box is added successfully.
  onion.SetBox(box);
  onion.InkRect(0, 0, 100, 100, MakeInk(ONION_BOX, 1));
  onion.Hatch(0, 0, 30, 30, 0x3F);
  mirel::host::FailHeapAfter(-1);
  EXPECT_FALSE(onion.HasLayer(ONION_BOX));
  EXPECT_FALSE(onion.HasLayer(ONION_CROSSHAIR));
  EXPECT_FALSE(onion.RemoveLayer(ONION_BOX));
  EXPECT_TRUE(onion.AddLayer(ONION_BOX, 0, true));
  EXPECT_FALSE(onion.AddLayer(ONION_BOX, 0, true)) << "a layer is not made twice";
}

TEST_F(OnionTest, HitTestUsesTheDiskMask) {
  TestOnion onion(window_, true);
  onion.SetCurvePlanes(3);
  for (int32_t k = 0; k < 3; ++k) onion.FillCurvePlane(k, 0);
  const int32_t px = 150, py = 100;
  auto draw = [&](int32_t plane, int32_t x, int32_t y) { onion.InkPixel(x, y, MakeInk(ONION_FIRST_CURVE_SLOT + plane, 1)); };
  auto wipe = [&] { for (int32_t k = 0; k < 3; ++k) onion.FillCurvePlane(k, 0); };
  draw(1, px + 15, py);
  // Bit k of the result stands for curve plane k. On the centre's own row the disk reaches 15
  // pixels, so this pixel is just inside.
  EXPECT_EQ(onion.HitTest(px, py), 0b010u);
  wipe();
  draw(0, px + 15, py + 4);
  // At distance 4 the half-width is floor(√(240.25 − 16)) = 14, so 15 is one pixel too far. That
  // pixel stays in plane 0 for the next check, where plane 2 alone may report a hit.
  EXPECT_EQ(onion.HitTest(px, py), 0u) << "half-width 14 at distance 4";
  draw(2, px + 14, py + 4);
  EXPECT_EQ(onion.HitTest(px, py), 0b100u);
  wipe();
  // Every pixel at least 20 away.
  for (int32_t y = 0; y < 219; ++y)
    for (int32_t x = 0; x < 320; ++x)
      if ((x - px) * (x - px) + (y - py) * (y - py) >= 400) draw(0, x, y);
  EXPECT_EQ(onion.HitTest(px, py), 0u);
  // The rows of the mask against the half-widths floor(sqrt(15.5² − d²)).
  for (int32_t d = 0; d <= 15; ++d) {
    wipe();
    const int32_t half = int32_t(std::floor(std::sqrt(15.5 * 15.5 - d * d)));
    draw(0, px + half, py + d);
    EXPECT_EQ(onion.HitTest(px, py), 1u) << d;
    wipe();
    // The pixel just inside is tried to the right and below, the one just outside to the left and
    // above, so a mask shifted by a pixel fails too. At d = 15 the half-width is 3: offset 3 hits
    // and −4 misses.
    draw(0, px - half - 1, py - d);
    EXPECT_EQ(onion.HitTest(px, py), 0u) << d;
  }
  // Near the scroll page's corner the box is clipped: page pixel (0, 0) is window (−48, −50).
  wipe();
  draw(0, -48, -50);
  EXPECT_EQ(onion.HitTest(-40, -45), 1u);
  // The centre lies off the page at (−10, −8), yet the part of the disk on the page still counts:
  // 10 columns away at row distance 8 is within the half-width of 13. From (−70, −70) the disk
  // misses the page altogether.
  EXPECT_EQ(onion.HitTest(-58, -58), 1u);
  EXPECT_EQ(onion.HitTest(-70, -70), 0u);
}

TEST_F(OnionTest, ScrollMovesWholeTilesAndFillsWhatItUncovers) {
  TestOnion onion(window_, true, 0x10001);
  onion.SetCurvePlanes(1);
  onion.FillCurvePlane(0, 0);
  // The shade plane starts full and the curve plane empty, the opposite of what a scroll writes
  // into the uncovered strip: ones for curves, zeros for shades. Moved and filled columns can thus
  // be told apart in both planes.
  onion.InkRect(-16, -18, 400, 300, MakeInk(ONION_SHADE_FIRST, 1));
  OnionStrips strips;
  onion.Scroll(10, 0, &strips);
  EXPECT_EQ(onion.movedStrips, 0) << "a pan within the tile moves no memory";
  EXPECT_EQ(onion.windowPage.offsetX, 6);
  EXPECT_EQ(onion.scrollPage.offsetX, 38);
  EXPECT_EQ(strips.count, 0);
  // The scroll offset becomes 38 − 30 + 32 = 40. The window page's would be 6 − 30 = −24, and the
  // same tile brings it to 8, so both pages move together.
  onion.Scroll(30, 0, &strips);  // scroll page offset 8: one tile moved right
  EXPECT_EQ(strips.tilesX, 1);
  EXPECT_EQ(onion.scrollPage.offsetX, 40);
  EXPECT_EQ(onion.windowPage.offsetX, 8);
  ASSERT_EQ(strips.count, 1);
  EXPECT_EQ(std::vector<int32_t>(strips.rects[0], strips.rects[0] + 4), (std::vector<int32_t>{0, 0, 32, 320}));
  for (int32_t y = 0; y < onion.scrollPage.Height(); ++y)
    for (int32_t x = 0; x < onion.scrollPage.Width(); ++x) ASSERT_EQ(onion.CurveBit(0, x, y), x < 32) << x << "," << y;
  for (int32_t y = 0; y < onion.windowPage.Height(); ++y)
    for (int32_t x = 0; x < onion.windowPage.Width(); ++x)
      ASSERT_EQ(OnionStack::PlaneBit(onion.Shade(0), onion.windowPage, x, y), x >= 32) << x << "," << y;
  // Up and left by a tile: a column band and a row band.
  onion.Scroll(-32, -32, &strips);
  EXPECT_EQ(strips.tilesX, -1);
  EXPECT_EQ(strips.tilesY, -1);
  EXPECT_EQ(strips.count, 2);
  EXPECT_EQ(std::vector<int32_t>(strips.rects[0], strips.rects[0] + 4), (std::vector<int32_t>{384, 0, 416, 320}));
  // The row band stops at column 384, where the column band begins, so the corner tile is listed
  // once.
  EXPECT_EQ(std::vector<int32_t>(strips.rects[1], strips.rects[1] + 4), (std::vector<int32_t>{0, 288, 384, 320}));
}

}  // namespace

#include "apps/framework/plot/onionsketch.h"
#include "ui/plotviews/plotmodel.h"

namespace {

// Supplies just enough of a model for a sketch made by hand. CreateSketch returns null because the
// test builds its sketch with new and does not go through the model.
class BareModel : public Grapher::CPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect&) override { return nullptr; }
  void SetupXRange(PlotRange* out) override { *out = PlotRange{}; }
  void SetupXStep(BcdReal* out) override { *out = bcdtest::Num("0.1"); }
  int32_t PlotHelpTopic() override { return 0; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
};

class OnionSketchTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
  }
};

TEST_F(OnionSketchTest, CursorBoxAndCrosshairLiveInTheNamedLayers) {
  BareModel model;
  Cbitmap* parent = desktop;
  BitmapTemplate placement{&parent, 0, 21, 320, 219};
  auto* sketch = new Grapher::ABCOnionSketch(Grapher::SketchRect(placement), &model);
  Grapher::OnionStack& onion = sketch->onion;
  EXPECT_FALSE(sketch->IsPictureValid());
  sketch->PlaceCursor({100, 80}, Grapher::CURSOR_SHAPE_INSIDE);
  EXPECT_TRUE(sketch->IsPictureValid());
  const auto main = Words(onion.Layer(Grapher::ONION_CURSOR_MAIN), onion.windowPage);
  sketch->HideCursor();
  EXPECT_FALSE(sketch->IsPictureValid());
  sketch->ShowCursor();
  EXPECT_EQ(Words(onion.Layer(Grapher::ONION_CURSOR_MAIN), onion.windowPage), main);
  // Asking with 0 returns the shape and takes the cursor out of its planes, so the second call
  // finds none and gives −1.
  EXPECT_EQ(sketch->CursorShape(0), Grapher::CURSOR_SHAPE_INSIDE);
  for (uint32_t w : Words(onion.Layer(Grapher::ONION_CURSOR_MAIN), onion.windowPage)) ASSERT_EQ(w, 0u);
  EXPECT_EQ(sketch->CursorShape(0), -1);
  // The box includes its right column and bottom row.
  Grapher::ZoomBox box{1, 10, 20, 29, 39};
  sketch->ShowBox(1, &box);
  int32_t set = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 60; ++x)
      set += OnionStack::PlaneBit(onion.Layer(Grapher::ONION_BOX), onion.windowPage, x + onion.windowPage.offsetX, y + onion.windowPage.offsetY);
  // Columns 10 to 29 and rows 20 to 39 make 20 each. The stack's own boxes leave out their right
  // and bottom edges, so the sketch has to add one to both.
  EXPECT_EQ(set, 20 * 20);
  sketch->ShowBox(0, &box);
  EXPECT_FALSE(onion.HasLayer(Grapher::ONION_BOX));
  sketch->ShowCrosshair(1);
  EXPECT_TRUE(onion.InPalette(Grapher::ONION_CROSSHAIR));
  sketch->ShowCrosshair(0);
  EXPECT_FALSE(onion.HasLayer(Grapher::ONION_CROSSHAIR));
  const int32_t flashes = Doubles().errorFlashes;
  sketch->ClearPicture();
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1) << "layered sketches cannot clear their picture";
  // A pan of 10 pixels changes only the page offsets.
  const int32_t pan = sketch->xAxis.pan, offset = onion.scrollPage.offsetX;
  EXPECT_TRUE(sketch->ScrollBy({10, 0}, {0, 0}));
  EXPECT_EQ(sketch->xAxis.pan, pan + 10);
  // The pan grows as the page offset shrinks, since the picture slides against the page.
  EXPECT_EQ(onion.scrollPage.offsetX, offset - 10);
  EXPECT_EQ(onion.movedStrips, 0);
  // The sketch holds a pointer to model and goes first; the reference onion is dead from here on.
  delete sketch;
}

}  // namespace
