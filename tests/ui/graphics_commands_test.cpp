// Programs drawing on the screen and on G1-G9 through the language, with the window system's own
// drawing: colours against a Python model, rectangle pixel sets computed in Python, plot and pixel
// coordinates against Python's decimal, graphics objects, text, arcs and FREEZE.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "language/cmds/graphicslinks.h"
#include "numbers/dcboperationsc.h"
#include "numbers/trigcalc.h"
#include "runner/langrunner.h"
#include "tests/support/oracle.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/plotviews/graphicscommands.h"
#include "ui/plotviews/grobtargets.h"
#include "plot_fixture.h"

namespace {

// The printed answer in ASCII: the minus sign and the exponent mark as Python reads them.
std::string Ascii(const std::u16string& text) {
  std::string out;
  // Other characters are narrowed to char, which leaves ASCII as it is.
  for (char16_t c : text) out += c == u'\u2212' ? '-' : c == u'\u1D07' ? 'E' : char(c);
  return out;
}
// UTF-8 (the test's own lines, inside the basic plane) to UTF-16.
std::u16string Wide(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = uint8_t(text[i]);
    // Only sequences of one to three bytes are told apart, which covers the basic plane. For E2 86
    // 92 the lead byte gives 2, the next 2 << 6 | 6 = 0x86, and the last 0x86 << 6 | 0x12 =
    // 0x2192, the arrow used in the conversion commands.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    uint32_t unit = extra == 0 ? c : extra == 1 ? c & 0x1F : c & 0x0F;
    for (int k = 1; k <= extra; ++k) unit = unit << 6 | (uint8_t(text[i + k]) & 0x3F);
    out.push_back(char16_t(unit));
    i += 1 + extra;
  }
  return out;
}

// value = mantissa / 10^places, exactly for the small values used here.
BcdReal Decimal(int64_t mantissa, int places) {
  // The mantissa must fit 32 bits. Each pass of the loop divides by ten, so Decimal(-159, 1) is
  // -15.9.
  BcdReal r = IntToBcdValue(int32_t(mantissa)), ten = IntToBcdValue(10);
  for (int i = 0; i < places; ++i) BcdDivRound(&r, &ten, &r);
  return r;
}
// The text form of the same value for the oracle. Zeros are added until a digit stands before the
// point: 5 with three places becomes 0005 and then 0.005. The sign is put on last so that the
// padding cannot land in front of it.
std::string DecimalText(int64_t mantissa, int places) {
  std::string digits = std::to_string(mantissa < 0 ? -mantissa : mantissa);
  while (int(digits.size()) <= places) digits.insert(0, "0");
  if (places) digits.insert(digits.size() - places, ".");
  return (mantissa < 0 ? "-" : "") + digits;
}

// Commands go in as program lines through Line, while the results are mostly read straight from
// the desktop's pixels, so a drawing command is not checked by another command alone. The command
// links are installed after the base set-up and emptied before the base tear-down.
class GraphicsOnScreen : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    InstallGraphicsCommandLinks();
  }
  void TearDown() override {
    ReleaseGraphicObjects();
    InstallGraphicsLinks({});
    // The app window test points this at a local object, and a failed ASSERT there returns before
    // its own reset.
    core->currentApp = nullptr;
    PlotWindowTest::TearDown();
  }
  std::string Line(const std::string& line, uint32_t flags = 0) { return Ascii(RunLanguageLine(Wide(line), flags)); }
  // Every pixel of the root, under the bar too.
  void Paint(uint16_t colour) {
    for (int32_t y = 0; y < desktop->height; ++y)
      for (int32_t x = 0; x < desktop->width; ++x) WritePixel(desktop, x, y, colour);
  }
  uint16_t At(int32_t x, int32_t y) const { return ReadPixel(desktop, x, y); }
  // The pixels that differ from the colour the screen was painted in.
  std::vector<int32_t> Marked(uint16_t background) const {
    // Entries are row-major indices in ascending order: pixel (x, y) of the 320-wide screen is y *
    // 320 + x. Two drawings cover the same pixels exactly when their lists are equal, whatever
    // their colours.
    std::vector<int32_t> set;
    const std::vector<uint16_t> pixels = RootPixels(desktop);
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] != background) set.push_back(int32_t(i));
    return set;
  }
  uint16_t Background() const { return ThemeColourById(core->persistent, 307); }
};

TEST_F(GraphicsOnScreen, ColoursRoundTripAsThePythonModelSays) {
  const std::string file = testsupport::TempCaseFile("graphics-colours");
  {
    std::ofstream out(file);
    std::mt19937 random(20261216);
    for (int i = 0; i < 1000; ++i) {
      // Masked to 24 bits, because a higher bit can change the meaning: #80000000h below draws
      // nothing.
      const uint32_t colour = random() & 0xFFFFFF;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", colour);
      ASSERT_EQ(Line("PIXON_P(7,9,#" + std::string(hex) + "h)"), "1") << hex;
      char pixel[8];
      std::snprintf(pixel, sizeof pixel, "%x", At(7, 9));
      // One line for the oracle holds the colour given, the pixel stored, both in hex, and the
      // answer of GETPIX_P.
      out << hex << ' ' << pixel << ' ' << Line("GETPIX_P(7,9)") << '\n';
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/graphics_colour_oracle.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.output, "ok 1000\n");

  // A pixel keeps five bits of each component. Red 0xFF is stored as 0x1F, making the pixel
  // 0x7C00, and is read back as 0x1F << 3 = 0xF8.
  EXPECT_EQ(Line("PIXON_P(0,0,#FF0000h)"), "1");
  EXPECT_EQ(Line("GETPIX_P(0,0)"), "#F80000h");
  // No-colour leaves the pixel; PIXOFF writes white; outside the screen nothing is there.
  EXPECT_EQ(Line("PIXON_P(0,0,#80000000h)"), "1");
  // Still the red drawn above.
  EXPECT_EQ(At(0, 0), 0x7C00);
  EXPECT_EQ(Line("PIXOFF_P(0,0)"), "1");
  EXPECT_EQ(At(0, 0), 0x7FFF);
  EXPECT_EQ(Line("GETPIX_P(400,10)"), "#FFFF0000h");
  // The drawing colour when none is given.
  core->drawingColour = 0x03E0;
  EXPECT_EQ(Line("PIXON_P(2,3)"), "1");
  EXPECT_EQ(At(2, 3), 0x03E0);
}

TEST_F(GraphicsOnScreen, RectanglesCoverThePixelsThePythonModelSays) {
  // The numbers are the expected inclusive corners after ordering and clipping, not those in the
  // line. The last case asks for 300..400 by 200..300 and keeps 300..319 by 200..239, which is 20
  // * 40 = 800 pixels.
  struct {
    const char* line;
    int32_t x1, y1, x2, y2;
    uint16_t border, fill;
  } cases[] = {
      {"RECT_P(10,20,50,40,#FF0000h)", 10, 20, 50, 40, 0x7C00, 0x7C00},
      {"RECT_P(50,40,10,20,#FF0000h)", 10, 20, 50, 40, 0x7C00, 0x7C00},
      {"RECT_P({50,20},{10,40},#FF0000h,#00FF00h)", 10, 20, 50, 40, 0x7C00, 0x03E0},
      {"RECT_P(300,200,400,300,#0000FFh)", 300, 200, 319, 239, 0x001F, 0x001F},
  };
  for (const auto& c : cases) {
    Paint(0x1234);
    ASSERT_EQ(Line(c.line), "1") << c.line;
    ASSERT_EQ(DumpRgb555(desktop, "rect-frame.rgb555"), "");
    const std::string dump = PicturePath("rect-frame.rgb555");
    char args[160];
    // The final 1234 is the colour painted beforehand, by which the oracle can recognise pixels
    // that must be untouched.
    std::snprintf(args, sizeof args, " %d %d %d %d %x %x 1234", c.x1, c.y1, c.x2, c.y2, c.border, c.fill);
    const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/graphics_area_oracle.py", dump, args);
    // Both edges belong to the rectangle, so 10..50 by 20..40 counts 41 * 21 = 861 pixels.
    EXPECT_EQ(r.output, "ok " + std::to_string((c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1)) + "\n") << c.line;
  }
  // Swapped corners: the same frame.
  Paint(0x1234);
  Line("RECT_P(10,20,50,40,#FF0000h)");
  const uint32_t straight = RootHash(desktop);
  Paint(0x1234);
  Line("RECT_P(50,40,10,20,#FF0000h)");
  EXPECT_EQ(RootHash(desktop), straight);
  // No arguments: the whole screen, the soft-key bar's rows too, in the theme background.
  Paint(0x1234);
  // The bar has to be the first child here, or the comparison after the drawing would not show
  // that the child order was kept.
  ASSERT_EQ(desktop->firstChild, bar);
  const uint32_t children = desktop->childCount;
  EXPECT_EQ(Line("RECT_P()"), "1");
  // An empty list means that no pixel of the screen differs from the theme background.
  EXPECT_EQ(Marked(Background()), std::vector<int32_t>{});
  EXPECT_EQ(desktop->firstChild, bar);
  EXPECT_EQ(desktop->childCount, children);
}

TEST_F(GraphicsOnScreen, InvertingTwiceGivesTheFrameBackAndSwappedCornersInvertNothing) {
  std::mt19937 random(84);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) WritePixel(desktop, x, y, uint16_t(random() & 0x7FFF));
  const std::vector<uint16_t> before = RootPixels(desktop);
  EXPECT_EQ(Line("INVERT_P(10,20,50,40)"), "1");
  const std::vector<uint16_t> inverted = RootPixels(desktop);
  int32_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += inverted[i] != before[i];
  // Corners are inclusive, as with RECT_P. The count can only be reached if inversion alters
  // whatever random colour a pixel held.
  EXPECT_EQ(changed, 41 * 21);
  EXPECT_EQ(Line("INVERT_P(10,20,50,40)"), "1");
  EXPECT_EQ(RootPixels(desktop), before);
  // RECT_P puts swapped corners in order; INVERT_P also answers 1 but leaves the frame alone.
  EXPECT_EQ(Line("INVERT_P(50,40,10,20)"), "1");
  EXPECT_EQ(RootPixels(desktop), before);
}

TEST_F(GraphicsOnScreen, AWindowOverTheScreenDoesNotClipADrawingOnG0) {
  // The window covers 0..99 in both directions, so the pixel and the whole line drawn below lie
  // under it.
  Cwindow* over = NewWindow(desktop, 0, 0, 100, 100);
  const Cbitmap* first = desktop->firstChild;
  const uint32_t children = desktop->childCount;
  Paint(0x1234);
  EXPECT_EQ(Line("PIXON_P(10,10,#FF0000h)"), "1");
  EXPECT_EQ(Line("LINE_P(0,50,99,50,#00FF00h)"), "1");
  EXPECT_EQ(At(10, 10), 0x7C00);
  EXPECT_EQ(At(60, 50), 0x03E0);
  EXPECT_EQ(Line("GETPIX_P(10,10)"), "#F80000h");
  // Drawing past the window must not be achieved by moving or detaching it: the first child and
  // the child count stay the same.
  EXPECT_EQ(desktop->firstChild, first);
  EXPECT_EQ(desktop->childCount, children);
  EXPECT_EQ(over->parent, desktop);
  delete over;
}

TEST_F(GraphicsOnScreen, PlotCoordinatesOfTheStartingWindow) {
  Paint(0x7FFF);
  EXPECT_EQ(Line("PIXON(0,0,#FF0000h)"), "1");
  // The starting window has 0.1 units to a pixel with its top left at (-15.9, 10.9), so the origin
  // is 15.9 / 0.1 = 159 pixels right and 10.9 / 0.1 = 109 down.
  EXPECT_EQ(Marked(0x7FFF), std::vector<int32_t>{109 * 320 + 159});
  // The order of the cases matters, because each DIMGROB sets the size that the following GROBW
  // and GROBH read. Sizes without _P are in plot units: 320 pixels at 0.1 are 32, and one unit
  // makes a graphic 10 pixels wide. A negative size of -1 gives 10 pixels too.
  struct {
    const char* line;
    const char* result;
  } cases[] = {
      {"C\u2192PX(-15.9,10.9)", "{0,0}"},   {"C\u2192PX(15.9,-10.9)", "{318,218}"},
      {"C\u2192PX()", "{0,0}"},             {"C\u2192PX({0,0})", "{159,109}"},
      {"PX\u2192C(0,0)", "{-15.9,10.9}"},   {"PX\u2192C(318,218)", "{15.9,-10.9}"},
      {"PX\u2192C()", "{-15.9,10.9}"},      {"PX\u2192C({1,2},3)", "error 24"},
      {"GROBW(G0)", "32"},                  {"GROBH(G0)", "24"},
      {"GROBW_P(G0)", "320"},               {"GROBH_P()", "240"},
      {"DIMGROB(G1,1,1)", "1"},             {"GROBW_P(G1)", "10"},
      {"GROBH_P(G1)", "10"},                {"DIMGROB(G1,-1,-1)", "1"},
      {"GROBW_P(G1)", "10"},                {"GROBW(G1)", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), c.result) << c.line;
}

TEST_F(GraphicsOnScreen, PixelsToPlotAndBackInAnAppWindowAsPythonsDecimalSays) {
  // The app's state block begins with its plot window; the rest stays zero.
  alignas(16) static uint8_t block[4096];
  // The first four values are xmin, xmax, ymin and ymax, rewritten for each case below.
  BcdReal* window = reinterpret_cast<BcdReal*>(block);
  CAppInstance app;
  app.header.appIndex = 0;
  app.header.state = block;
  // From here on the conversions use the app's window instead of the starting one.
  core->currentApp = &app;
  const std::string file = testsupport::TempCaseFile("graphics-plot");
  {
    std::ofstream out(file);
    std::mt19937 random(318218);
    // Widths start at 1, so a maximum is always above its minimum. The largest mantissa is 5000 +
    // 90000 = 95000, well within what Decimal accepts.
    std::uniform_int_distribution<int64_t> low(-20000, 5000), width(1, 90000);
    std::uniform_int_distribution<int> places(0, 3), px(0, 318), py(0, 218);
    for (int i = 0; i < 500; ++i) {
      const int p = places(random);
      const int64_t xmin = low(random), xw = width(random), ymin = low(random), yw = width(random);
      // All four bounds share the same number of places: with p = 1, xmin = -159 and xw = 318 the
      // x range is -15.9 to 15.9.
      window[0] = Decimal(xmin, p), window[1] = Decimal(xmin + xw, p);
      window[2] = Decimal(ymin, p), window[3] = Decimal(ymin + yw, p);
      const int x = px(random), y = py(random);
      std::string plot = Line("PX\u2192C(" + std::to_string(x) + "," + std::to_string(y) + ")");
      // The printed list goes back in whole, braces included, so the way back starts from the
      // digits shown.
      std::string back = Line("C\u2192PX(" + plot + ")");
      // The braces are cut off below, which needs an answer longer than the two of them.
      ASSERT_TRUE(plot.size() > 2 && back.size() > 2) << plot << " " << back;
      // Turns {-15.9,10.9} into -15.9 10.9, so that every line of the file has ten fields
      // separated by blanks.
      for (std::string* s : {&plot, &back}) {
        *s = s->substr(1, s->size() - 2);
        (*s)[s->find(',')] = ' ';
      }
      out << DecimalText(xmin, p) << ' ' << DecimalText(xmin + xw, p) << ' ' << DecimalText(ymin, p) << ' '
          << DecimalText(ymin + yw, p) << ' ' << x << ' ' << y << ' ' << plot << ' ' << back << '\n';
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/plot_pixel_oracle.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.output, "ok 500\n");
  // The app is a local object, so the pointer must be dropped before it is destroyed.
  core->currentApp = nullptr;
}

TEST_F(GraphicsOnScreen, GraphicsObjectsAreSizedFilledCopiedAndScaled) {
  core->persistent.bits = 64;  // integers of four 16-bit colours
  EXPECT_EQ(Line("DIMGROB_P(G1,4,2,{#1111222233334444h})"), "1");
  Cbitmap* g1 = GraphicObject(1);
  ASSERT_NE(g1, nullptr);
  // Width 4 and height 2 in one comparison: 4 * 10 + 2.
  ASSERT_EQ(g1->width * 10 + g1->height, 42);
  // Each integer is one row, and its lowest 16 bits are the leftmost pixel. The list has only one
  // integer, so row 1 is left in the background colour.
  const uint16_t top[4] = {0x4444, 0x3333, 0x2222, 0x1111};
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(ReadPixel(g1, x, 0), top[x]) << x;
    EXPECT_EQ(ReadPixel(g1, x, 1), Background()) << x;
  }
  // Unscaled at (100, 100), doubled from the corner, and with one colour left transparent.
  Paint(0x0421);
  EXPECT_EQ(Line("BLIT_P(G0,100,100,G1)"), "1");
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(100 + x, 100 + y), ReadPixel(g1, x, y)) << x << "," << y;
  // The values were compared above; the count of 4 * 2 adds that nothing outside the copy was
  // changed.
  EXPECT_EQ(Marked(0x0421).size(), 8u);
  Paint(0x0421);
  // Each source pixel fills a 2 by 2 block, so the destination pixel (5, 3) comes from (2, 1).
  EXPECT_EQ(Line("BLIT_P(G0,0,0,8,4,G1)"), "1");
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(At(x, y), ReadPixel(g1, x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(Marked(0x0421).size(), 32u);
  Paint(0x0421);
  // The transparent colour is matched after reduction to five bits a component: 0x88, 0x10 and
  // 0x20 become 0x11, 2 and 4, which pack to 0x4444.
  EXPECT_EQ(Line("BLIT_P(G0,0,0,G1,#881020h)"), "1");  // 0x4444 on the screen
  EXPECT_EQ(At(0, 0), 0x0421);
  EXPECT_EQ(At(1, 0), 0x3333);
  // A graphic after the destination corner: the source's corners follow.
  Paint(0x0421);
  EXPECT_EQ(Line("BLIT_P(G0,10,10,G1,0,0,5,5)"), "1");
  EXPECT_EQ(At(10, 10), 0x4444);
  // Source pixel (3, 1) lies in the row left at the background and lands three right and one down
  // of the corner, unscaled.
  EXPECT_EQ(At(13, 11), Background());

  // A piece of the screen into G2, equal pixel for pixel.
  std::mt19937 random(5);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) WritePixel(desktop, x, y, uint16_t(random() & 0x7FFF));
  EXPECT_EQ(Line("SUBGROB_P(G0,10,10,20,30,G2)"), "1");
  Cbitmap* g2 = GraphicObject(2);
  ASSERT_NE(g2, nullptr);
  // The second corner is exclusive here, unlike that of RECT_P: 10..20 by 10..30 gives 10 by 20
  // pixels.
  EXPECT_EQ(Line("GROBW_P(G2)") + " " + Line("GROBH_P(G2)"), "10 20");
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(ReadPixel(g2, x, y), At(10 + x, 10 + y)) << x << "," << y;
  // A size the storage cannot hold leaves the graphic as it was.
  EXPECT_EQ(Line("DIMGROB_P(G2,100000,100000)"), "error 38");
  // A right edge left of the left edge is refused and not swapped.
  EXPECT_EQ(Line("SUBGROB_P(G0,20,10,10,30,G2)"), "error 24");
  // g2 was fetched before the two failing lines, so this also relies on neither of them replacing
  // the bitmap. The expected 10 by 20 reads as 10 * 100 + 20.
  EXPECT_EQ(g2->width * 100 + g2->height, 1020);
  EXPECT_EQ(ReadPixel(g2, 3, 4), At(13, 14));

  // G1 scaled over the screen for the picture.
  EXPECT_EQ(Line("DIMGROB_P(G3,4,4,{#7FFF03E07C00001Fh,#0000421004217FE0h,#7C1F03FF7FE07FFFh,#001F7C0003E00000h})"), "1");
  Paint(0x7FFF);
  EXPECT_EQ(Line("BLIT_P(G0,0,0,320,240,G3)"), "1");
  Cbitmap* g3 = GraphicObject(3);
  ASSERT_NE(g3, nullptr);
  // The second integer is row 1, and its second group of four hex digits from the right is pixel
  // 1.
  EXPECT_EQ(ReadPixel(g3, 1, 1), 0x0421);
  // Each source pixel covers an 80 × 60 cell; its centre shows it.
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(At(80 * i + 40, 60 * j + 30), ReadPixel(g3, i, j)) << i << "," << j;
  EXPECT_EQ(DumpPng(desktop, "l11-grob.png"), "");
}

TEST_F(GraphicsOnScreen, TextAndArcs) {
  // A number's text is drawn as its string is, with DrawText's style of the command.
  const uint16_t white = 0x7FFF;
  Paint(white);
  EXPECT_EQ(Line("TEXTOUT_P(123,0,0)"), "1");
  const std::vector<uint16_t> number = RootPixels(desktop);
  // Without a lower limit, two frames with no text at all would pass as equal.
  EXPECT_GT(Marked(white).size(), 20u);
  Paint(white);
  EXPECT_EQ(Line("TEXTOUT_P(\"123\",0,0)"), "1");
  EXPECT_EQ(RootPixels(desktop), number);
  Paint(white);
  // The style is packed by hand with the font size from the settings, and the whole frame is
  // compared, so the command's default style has to agree with this call.
  const TextStyle style = PackTextStyle(core->persistent.fontSize, 1023, 0, 0x0000, 0, 0x8000, 0, 1, 0, 0, 127, 0, 0, 0,
                                        0, 0, 0);
  DrawText(desktop, u"123", 0, 0, style.attributes, style.colours);
  EXPECT_EQ(RootPixels(desktop), number);

  // The full circle in either form; the half circle in every angle mode lies above the centre.
  Paint(white);
  EXPECT_EQ(Line("ARC_P(100,100,30)"), "1");
  const std::vector<int32_t> circle = Marked(white);
  // An outline one pixel wide with diagonal steps has about 4 * 1.41 * 30 = 170 pixels, so the
  // limit rules out a circle with a large gap.
  EXPECT_GT(circle.size(), 150u);
  Paint(white);
  EXPECT_EQ(Line("ARC_P(100,100,30,#FF0000h)"), "1");
  // The colours differ, but Marked compares positions only.
  EXPECT_EQ(Marked(white), circle);
  struct {
    int mode;
    const char* line;
  } halves[] = {
      {ANGLE_DEGREES, "ARC_P(100,100,30,0,180)"},
      {ANGLE_RADIANS, "ARC_P(100,100,30,0,\u03C0)"},
      {ANGLE_GRADIANS, "ARC_P(100,100,30,0,200)"},
  };
  std::vector<int32_t> half;
  for (const auto& h : halves) {
    core->persistent.homeAngle = h.mode;
    Paint(white);
    EXPECT_EQ(Line(h.line), "1") << h.line;
    const std::vector<int32_t> set = Marked(white);
    // The first angle mode supplies the reference for the others; the size limits after the loop
    // keep an empty reference from passing.
    if (half.empty()) half = set;
    EXPECT_EQ(set, half) << h.line;
    // Rows grow downwards, so lying above the centre means a row of at most 100.
    for (int32_t i : set) EXPECT_LE(i / 320, 100) << h.line << " pixel " << i % 320 << "," << i / 320;
  }
  EXPECT_GT(half.size(), 75u);
  EXPECT_LT(half.size(), circle.size());
  core->persistent.homeAngle = ANGLE_RADIANS;
}

// The shapes of one screen as a picture: the cleared screen, a filled rectangle, a line, circles
// and text, with a band inverted over them.
TEST_F(GraphicsOnScreen, ShapesPicture) {
  Paint(0x1234);
  // The order is part of the expectation, since later shapes overwrite earlier ones: the red pixel
  // at (10, 20) replaces a corner of the blue border. The four pixels checked below lie outside
  // the inverted band of 200..300 by 150..200.
  for (const char* line : {"RECT_P()", "RECT_P(10,20,120,90,#0000FFh,#FFFF00h)", "LINE_P(0,0,319,218,#00FF00h)",
                           "ARC_P(160,110,50)", "ARC_P(240,60,30,0,\u03C0,#FF0000h)", "PIXON_P(10,20,#FF0000h)",
                           "TEXTOUT_P(\"Shapes\",20,150,4,#FF0000h)", "TEXTOUT_P(12.5,20,180)",
                           "INVERT_P(200,150,300,200)"})
    EXPECT_EQ(Line(line), "1") << line;
  EXPECT_EQ(At(10, 20), 0x7C00);
  EXPECT_EQ(At(50, 50), 0x7FE0);
  EXPECT_EQ(At(319, 218), 0x03E0);
  // The lowest point of the first circle, 110 + 50, in the default drawing colour.
  EXPECT_EQ(At(160, 160), 0x0000);
  EXPECT_EQ(DumpPng(desktop, "l11-shapes.png"), "");
}

TEST_F(GraphicsOnScreen, FreezeSuppressesTheRepaintAndStopsTheRepeatAndClockTimers) {
  // Both timers are armed first, so that the zeros after FREEZE show a change.
  desktop->StartClockTimer();
  desktop->repeatTimer = TimerList::Arm(&timers_, 500, RepeatTick, uintptr_t(desktop));
  ASSERT_NE(desktop->clockTimer, 0);
  ASSERT_NE(ArmedTimers(), 0);
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  EXPECT_EQ(Line("FREEZE"), "1");
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED));
  EXPECT_EQ(desktop->clockTimer, 0);
  EXPECT_EQ(desktop->repeatTimer, 0);
  // The timer list itself must be empty, not just the desktop's two handles.
  EXPECT_EQ(ArmedTimers(), 0);
  // In a view's evaluation it changes nothing.
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  desktop->StartClockTimer();
  // The line still answers 1, but the flag stays clear and the clock keeps running.
  EXPECT_EQ(Line("FREEZE", 0x200), "1");
  EXPECT_FALSE(desktop->HasFlag(DESKTOP_UNCHANGED));
  EXPECT_NE(desktop->clockTimer, 0);
  // The ignored FREEZE left this timer armed, so the test stops it itself.
  desktop->StopClockTimer();
}

}  // namespace
