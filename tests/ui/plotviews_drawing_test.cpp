// The pattern window and the plot canvas, checked pixel by pixel against the theme colours.
#include "ui/display/desktop.h"
#include "ui/plotviews/geoplot.h"
#include "ui/plotviews/patwindow.h"
#include "ui/plotviews/plotcanvas.h"
#include "window_fixture.h"

namespace {

// Channel average of two RGB555 colours, written out per channel.
uint16_t Average(uint16_t a, uint16_t b) {
  uint16_t out = 0;
  // Each channel is summed on its own, so a carry cannot spill into its neighbour, and the halving
  // rounds down: 31 and 0 give 15. Bit 15 of the result stays clear.
  for (int shift : {0, 5, 10}) out |= uint16_t((((a >> shift) & 31) + ((b >> shift) & 31)) / 2) << shift;
  return out;
}

// A pattern whose row y holds the values (x + y) mod 4 at x = 0 … 5.
struct TestPattern {
  // Two size bytes come first, then two bytes for each of the six rows, which makes 14.
  uint8_t bytes[14] = {6, 6};
  TestPattern() {
    for (int y = 0; y < 6; ++y) {
      uint32_t bits = 0;
      // Each value takes two bits, with x = 0 in the lowest. Row 1 holds 1, 2, 3, 0, 1, 2, which
      // packs to 0x939 and is stored low byte first as 0x39, 0x09.
      for (int x = 0; x < 6; ++x) bits |= uint32_t((x + y) % 4) << (2 * x);
      bytes[2 + 2 * y] = uint8_t(bits);
      bytes[3 + 2 * y] = uint8_t(bits >> 8);
    }
  }
};

class PlotDrawing : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    desktop->Clear(0x7fff);
  }
};

TEST_F(PlotDrawing, PatternValuesTakeTheirPaletteColours) {
  TestPattern pattern;
  struct Case {
    uint8_t alternate;
    uint16_t colours[4];
  };
  uint16_t c305 = DesktopThemeColour(305), c307 = DesktopThemeColour(307);
  // The alternate flag changes only values 2 and 3. Without it, value 3 is the blend of the
  // colours of values 2 and 0.
  const Case cases[] = {
      {0, {c305, c307, DesktopThemeColour(311), Average(DesktopThemeColour(311), c305)}},
      {1, {c305, c307, DesktopThemeColour(310), DesktopThemeColour(309)}},
  };
  for (const Case& c : cases) {
    CPatWindow window(desktop, 0, 0, 12, 12, pattern.bytes, c.alternate);
    window.Raise();
    window.Paint();
    // Twelve pixels span two periods each way, so the tiling is checked too. The coordinates are
    // reduced mod 6 before the sum because 6 is no multiple of 4: x = 6 must give value 0 again,
    // not 2.
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x)
        ASSERT_EQ(c.colours[(x % 6 + y % 6) % 4], window.GetPixel(x, y)) << int(c.alternate) << " " << x << "," << y;
  }
}

TEST_F(PlotDrawing, PatternOfAnotherSizeDrawsNothing) {
  TestPattern pattern;
  pattern.bytes[0] = 5;
  CPatWindow window(desktop, 10, 10, 30, 30, pattern.bytes, 0);
  window.Raise();
  // The hash is taken after Raise, so only Paint can make a difference.
  uint32_t hash = RootHash(desktop);
  window.Paint();
  EXPECT_EQ(hash, RootHash(desktop));
}

TEST_F(PlotDrawing, CurtainOverAPlot) {
  Cwindow* plot = NewWindow(desktop, 0, 0, 320, 219);
  plot->Clear(DesktopThemeColour(307));
  plot->DrawHLine(0, 319, 110, DesktopThemeColour(305));
  plot->DrawVLine(160, 0, 218, DesktopThemeColour(305));
  // The division truncates, and the curve stays inside the window: y is 110 at x = 160 and 4 at x
  // = 0.
  for (int32_t x = 0; x < 320; ++x) plot->SetPixel(x, 110 - (x - 160) * (x - 160) / 240, 0x001F);
  // A diagonal hatch: value 2 on one diagonal, 3 on the opposite one, the background between.
  uint8_t hatch[14] = {6, 6};
  for (int y = 0; y < 6; ++y) {
    uint32_t bits = 0;
    // The size is even, so the two diagonals never share a cell and the order of the tests does
    // not matter.
    for (int x = 0; x < 6; ++x) bits |= uint32_t(x == y ? 2 : x == 5 - y ? 3 : 1) << (2 * x);
    hatch[2 + 2 * y] = uint8_t(bits);
    hatch[3 + 2 * y] = uint8_t(bits >> 8);
  }
  CPatWindow curtain(desktop, 40, 60, 240, 100, hatch, 0);
  curtain.Raise();
  curtain.Paint();
  EXPECT_EQ("", DumpPng(desktop, "u14-curtain.png"));
  // This point is on the curve: 140 * 140 / 240 = 81, and 110 - 81 = 29. It lies left of and above
  // the curtain, which starts at 40, 60.
  EXPECT_EQ(0x001F, plot->GetPixel(20, 29)) << "outside the curtain the plot stays";
  delete plot;
}

class Canvas : public PlotDrawing {
 protected:
  void SetUp() override {
    PlotDrawing::SetUp();
    target = NewWindow(desktop, 3, 0, 40, 30);  // an odd x: the checkerboard follows root coordinates
    target->Clear(0x7fff);
  }
  void TearDown() override {
    // The window is a child of the desktop, so it goes before the base fixture is torn down.
    delete target;
    PlotDrawing::TearDown();
  }
  // Counts the pixels that differ from the cleared background. The target must be cleared to
  // 0x7fff first, and anything drawn in that same colour is not counted.
  int32_t Changed() {
    int32_t n = 0;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) n += target->GetPixel(x, y) != 0x7fff;
    return n;
  }
  Cwindow* target = nullptr;
};

TEST_F(Canvas, HalfToneIsTheCheckerboardInRootCoordinates) {
  Grapher::CPlotCanvas canvas(nullptr, 0, target);
  // Bit 15 asks for the half-tone and the low 15 bits are the colour, so 0x8000 is half-tone
  // black.
  for (uint16_t colour : {uint16_t(0x801F), uint16_t(0x8000)}) {
    target->Clear(0x7fff);
    // The arguments run x1, x2, y1, y2, and both ends are included.
    canvas.FillRect(2, 9, 4, 11, colour);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        bool inside = x >= 2 && x <= 9 && y >= 4 && y <= 11;
        // The 3 is the target's x in the root; its y there is 0. So target pixel (2, 4) sums to 9
        // and is left alone, while (3, 4) is drawn.
        bool even = (x + 3 + y) % 2 == 0;
        uint16_t want = inside && even ? uint16_t(colour & 0x7fff) : uint16_t(0x7fff);
        ASSERT_EQ(want, target->GetPixel(x, y)) << colour << " " << x << "," << y;
      }
  }
}

TEST_F(Canvas, DegenerateRectanglesAndLines) {
  Grapher::CPlotCanvas canvas(nullptr, 0, target);
  struct Case {
    const char* name;
    void (*draw)(Grapher::CPlotCanvas&);
    int32_t changed;
  };
  // Reversed ends draw nothing in half-tone, but a plain horizontal line still covers all 11
  // pixels from 10 to 20. The half-tone vertical at x = 4 has root x 7, so only the odd rows 1, 3,
  // 5, 7 and 9 are set.
  const Case cases[] = {
      {"one pixel", [](Grapher::CPlotCanvas& c) { c.FillRect(5, 5, 6, 6, 0x001F); }, 1},
      {"x2 < x1 half-tone", [](Grapher::CPlotCanvas& c) { c.FillRect(9, 2, 3, 8, 0x801F); }, 0},
      {"y2 < y1 half-tone", [](Grapher::CPlotCanvas& c) { c.FillRect(2, 9, 8, 3, 0x801F); }, 0},
      {"half-tone line x2 < x1", [](Grapher::CPlotCanvas& c) { c.DrawHLine(20, 10, 5, 0x801F); }, 0},
      {"plain line x2 < x1", [](Grapher::CPlotCanvas& c) { c.DrawHLine(20, 10, 5, 0x001F); }, 11},
      {"half-tone vertical", [](Grapher::CPlotCanvas& c) { c.DrawVLine(4, 0, 9, 0x801F); }, 5},
      {"half-tone vertical y2 < y1", [](Grapher::CPlotCanvas& c) { c.DrawVLine(4, 9, 0, 0x801F); }, 0},
  };
  for (const Case& c : cases) {
    target->Clear(0x7fff);
    c.draw(canvas);
    EXPECT_EQ(c.changed, Changed()) << c.name;
  }
  target->Clear(0x7fff);
  canvas.DrawHLine(20, 10, 5, 0x001F);
  // The count above does not show where the pixels fell, so the whole root is compared with that
  // of the line drawn forwards.
  std::vector<uint16_t> reversed = RootPixels(desktop);
  target->Clear(0x7fff);
  canvas.DrawHLine(10, 20, 5, 0x001F);
  EXPECT_EQ(reversed, RootPixels(desktop));
}

TEST_F(Canvas, ClearTakesTheThemeBackground) {
  Grapher::CPlotCanvas canvas(nullptr, 0, target);
  canvas.Clear();
  EXPECT_EQ(GetThemeColor(), target->GetPixel(0, 0));
  EXPECT_EQ(GetThemeColor(), target->GetPixel(39, 29));
  EXPECT_EQ(40, canvas.Width());
  EXPECT_EQ(30, canvas.Height());
}

}  // namespace

namespace {

TEST_F(PlotDrawing, GeometryPlotDrawsInItsCurrentColour) {
  CGeoPlot plot(desktop, 0, 0, 50, 50);
  plot.Raise();
  plot.Clear(0x7fff);
  // The drawing calls take no colour argument, so this must be set before them.
  plot.colour = 0x03E0;
  plot.DrawPoint(3, 4);
  plot.DrawLine(10, 20, 30, 20);
  EXPECT_EQ(0x03E0, plot.GetPixel(3, 4));
  // Both ends of the line are drawn; the pixel just before its start keeps the background.
  for (int32_t x = 10; x <= 30; ++x) EXPECT_EQ(0x03E0, plot.GetPixel(x, 20)) << x;
  EXPECT_EQ(0x7fff, plot.GetPixel(9, 20));
  EXPECT_EQ(0x7fff, plot.GetPixel(3, 5));
}

}  // namespace
