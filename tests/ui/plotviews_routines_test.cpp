// The small plot and view routines: the geometry view's square zoom (against a Python
// transcription), the colour picker's cells and the refresh of a layered plot rectangle.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/oracle.h"
#include "ui/choosers/chooser.h"
#include "ui/fonts/fontengine.h"
#include "ui/plotviews/colourcell.h"
#include "ui/plotviews/layerrefresh.h"
#include "ui/plotviews/squarezoom.h"
#include "window_fixture.h"

namespace {

// The viewState link hands out this object's address, so MakeSquareZoom changes it in place and a
// test reads the result from here.
GeoViewState g_view;
int32_t g_refreshes = 0;

// The %a format writes a double in hexadecimal without rounding it, so the script can work from
// exactly the values the C++ code had.
std::string Hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

class Routines : public WindowTest {
 protected:
  // The globals outlive a single test, so both are reset here before the links that reach them are
  // installed.
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_view = GeoViewState{};
    g_refreshes = 0;
    GeometryViewLinks links;
    links.viewState = [] { return &g_view; };
    // Dividing by 8 is exact in binary, so a tick shows which width it was computed from: a range
    // of 10 gives 1.25.
    links.tickSpacing = [](double width) { return width / 8; };
    links.refreshView = [] { ++g_refreshes; };
    InstallGeometryViewLinks(links);
  }
  // The links are taken out before the base fixture goes, so a later test starts without a
  // geometry view.
  void TearDown() override {
    InstallGeometryViewLinks({});
    WindowTest::TearDown();
  }
};

// ---- Square zoom ----

TEST_F(Routines, SquareZoomAgreesWithAFloatTranscription) {
  // The label height depends on the font, so it is measured here and handed to the script as an
  // input.
  const int32_t hl = StyleFontHeight(SquareZoomLabelStyle().attributes);
  const std::string file = testsupport::TempCaseFile("square-zoom");
  {
    std::ofstream out(file);
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> end(-50, 50), factor(0, 6);
    auto one = [&](int32_t mode, int32_t shown, double f, double x0, double x1, double y0, double y1) {
      // Both ticks start at -1, so a tick that MakeSquareZoom left alone would show in the output.
      g_view = GeoViewState{x0, x1, y0, y1, -1, -1, f, uint8_t(shown)};
      g_refreshes = 0;
      MakeSquareZoom(mode);
      // Each case is one line: mode, label height, plot height, width 320, label switch, factor
      // and the four range ends, then the resulting ranges, ticks and refresh count. The script
      // reads by position, so this order has to match it.
      out << mode << ' ' << hl << ' ' << core->plotHeight << ' ' << 320 << ' ' << shown << ' ' << Hex(f) << ' '
          << Hex(x0) << ' ' << Hex(x1) << ' ' << Hex(y0) << ' ' << Hex(y1) << ' ' << Hex(g_view.xMin) << ' '
          << Hex(g_view.xMax) << ' ' << Hex(g_view.yMin) << ' ' << Hex(g_view.yMax) << ' ' << Hex(g_view.xTick)
          << ' ' << Hex(g_view.yTick) << ' ' << g_refreshes << '\n';
    };
    int32_t n = 0;
    // Five modes by two label settings by 40 draws make 400 cases. The order in which the
    // arguments draw from the generator is left to the compiler; that does no harm, as the file
    // holds the values actually drawn.
    for (int32_t mode : {0, 1, 2, 3, 7})
      for (int32_t shown : {0, 1})
        for (int i = 0; i < 40; ++i, ++n) one(mode, shown, factor(random), end(random), end(random), end(random), end(random));
    // Square within 1 % either way (A = 218, B = 319 without labels): nothing but the ticks.
    const double k = 218.0 / 319.0 * 10;
    // For the x range of width 10, k is about 6.834, so the y heights are about 6.902, 6.766 and
    // 6.834. These three bring the count to 403.
    for (double dy : {k * 1.0099, k * 0.9901, k}) one(0, 0, 0, -5, 5, 0, dy), ++n;
    EXPECT_EQ(n, 403);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/square_zoom_oracle.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The script reports how many cases it checked, so a run that stopped early or read nothing
  // fails too.
  EXPECT_EQ(r.output, "ok 403\n");
}

TEST_F(Routines, SquareZoomNormalisesAndOnlyWidens) {
  // The first case is 6.83 high for a width of 10, where exactly square would be about 6.834, so
  // it falls within the tolerance. The last is far from square, 1 by 40, yet mode 9 does no more
  // than put the x ends in order.
  struct Case {
    int32_t mode;
    GeoViewState in;
    double xMin, xMax, yMin, yMax;
    int32_t refreshes;
  } cases[] = {
      // Square within 1 %: the ranges stay.
      {0, {-5, 5, -3.4, 3.43, 0, 0, 0, 0}, -5, 5, -3.4, 3.43, 0},
      // A reversed x range comes out swapped; mode 3 changes nothing else.
      {3, {5, -5, 1, -1, 0, 0, 0, 0}, -5, 5, -1, 1, 0},
      {9, {2, 1, 0, 40, 0, 0, 0, 0}, 1, 2, 0, 40, 0},
  };
  for (const Case& c : cases) {
    g_view = c.in;
    g_refreshes = 0;
    MakeSquareZoom(c.mode);
    EXPECT_EQ(g_view.xMin, c.xMin);
    EXPECT_EQ(g_view.xMax, c.xMax);
    EXPECT_EQ(g_view.yMin, c.yMin);
    EXPECT_EQ(g_view.yMax, c.yMax);
    // The ticks start at 0 and must follow the final, ordered ranges, even where the ranges
    // themselves stay.
    EXPECT_EQ(g_view.xTick, (c.xMax - c.xMin) / 8);
    EXPECT_EQ(g_view.yTick, (c.yMax - c.yMin) / 8);
    EXPECT_EQ(g_refreshes, c.refreshes);
  }
  // Too tall a y range widens x about its centre; the app refreshes its view for it.
  g_view = GeoViewState{0, 10, -20, 20, 0, 0, 0, 0};
  // A height of 40 is far too much for a width of 10, so x grows on both sides of 5 while y keeps
  // its lower end.
  MakeSquareZoom(SQUARE_ZOOM_AUTO);
  EXPECT_EQ(g_refreshes, 1);
  EXPECT_DOUBLE_EQ((g_view.xMin + g_view.xMax) / 2, 5);
  EXPECT_GT(g_view.xMax - g_view.xMin, 10);
  EXPECT_EQ(g_view.yMin, -20);
  // Without a geometry view nothing happens.
  InstallGeometryViewLinks({});
  // With no links installed there is no view to fetch; the call just has to return.
  MakeSquareZoom(SQUARE_ZOOM_AUTO);
}

TEST_F(Routines, TheZoomsLabelStyleIsBuiltOnceAndKept) {
  // This first call fixes the style that the later calls are compared with.
  const TextStyle first = SquareZoomLabelStyle();
  EXPECT_EQ(first.attributes & TEXT_WIDTH_MASK, TEXT_WIDTH_TO_EDGE);
  EXPECT_TRUE(first.attributes & TEXT_ELLIPSIS);
  EXPECT_TRUE(first.attributes & TEXT_CLIP);
  EXPECT_EQ((first.attributes & TEXT_LIMIT_MASK) >> TEXT_LIMIT_SHIFT, 127u);
  // One word carries two theme colours, number 305 in the low 16 bits and number 307 in the high
  // 16.
  EXPECT_EQ(first.colours & 0xFFFF, DesktopThemeColour(305));
  EXPECT_EQ(first.colours >> 16, DesktopThemeColour(307));
  const int32_t size = int32_t((first.attributes & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT);
  // The font size is changed to one that surely differs (4 becomes 2, anything else becomes 4), so
  // a style built anew would have other attributes.
  core->persistent.fontSize = size == 4 ? 2 : 4;
  // The last field switches the labels on, so the zoom itself has a use for the style.
  g_view = GeoViewState{-5, 5, -5, 5, 0, 0, 1, 1};
  MakeSquareZoom(SQUARE_ZOOM_AUTO);
  EXPECT_EQ(SquareZoomLabelStyle().attributes, first.attributes);
  EXPECT_EQ(SquareZoomLabelStyle().colours, first.colours);
}

// ---- Colour cells ----

TEST_F(Routines, ColourCellsFrameTheirColourAndTheSelection) {
  TChooseItem cell;
  cell.InitCell();
  cell.ops = &COLOUR_CELL_OPS;
  SetColourCellColour(&cell, 0x03E0);
  EXPECT_EQ(ColourCellColour(&cell), 0x03E0);
  CChoose2 chooser(desktop, &cell, nullptr, 0, 0, 100, 100);
  const uint16_t bg = DesktopThemeColour(307);
  for (uint32_t flags : {0u, CELL_PAINT_SELECTED}) {
    SCOPED_TRACE(flags);
    // The whole chooser gets a marker colour first, so pixels outside the cell can be checked for
    // stray painting.
    FillRect(&chooser, 0, 0, 100, 100, 0x1234);
    EXPECT_EQ(COLOUR_CELL_OPS.draw(&cell, &chooser, 10, 20, 12, 10, flags, 0), 1);
    const bool selected = flags != 0;
    // Outer rows and columns of the 12 × 10 cell at (10, 20), from the outside in.
    for (int32_t x = 10; x < 22; ++x)
      for (int32_t y = 20; y < 30; ++y) {
        // The ring is the distance to the nearest edge of the cell, 0 on the outermost pixels. For
        // (12, 25) it is min(2, 9, 5, 4) = 2, the white line of a selected cell. From ring 3
        // inwards a 6 by 4 block shows the colour itself.
        const int32_t ring = std::min({x - 10, 21 - x, y - 20, 29 - y});
        const uint16_t want = ring <= 1 ? (selected ? COLOUR_BLACK : bg)
                              : ring == 2 ? (selected ? COLOUR_WHITE : bg)
                                          : 0x03E0;
        ASSERT_EQ(chooser.GetPixel(x, y), want) << x << "," << y;
      }
    // One pixel left of the cell and one diagonally past its far corner must keep the marker
    // colour.
    EXPECT_EQ(chooser.GetPixel(9, 20), 0x1234);
    EXPECT_EQ(chooser.GetPixel(22, 30), 0x1234);
  }
}

// ---- Layer refresh ----

struct Piece {
  int32_t x1, y1, x2, y2;
  const PlotLayer* layer;
  int32_t rootX, rootY;
  bool operator==(const Piece&) const = default;
};
std::vector<Piece> g_pieces;
// The span's argument is a pointer passed as an integer. Its fields are copied out here because
// the test looks at them after RefreshLayerRect has returned.
void RecordingLayerSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap*) {
  const auto* a = reinterpret_cast<const PlotLayerSpanArgument*>(argument);
  g_pieces.push_back({x1, y1, x2, y2, a->layer, a->rootX, a->rootY});
}

TEST_F(Routines, ALayerRectangleReachesTheSpanPieceByPiece) {
  Cwindow* plot = NewWindow(desktop, 20, 30, 200, 100);
  Cwindow* child = NewWindow(plot, 50, 0, 20, 100);  // covers columns 70-89 of the screen
  Cwindow* cover = NewWindow(desktop, 0, 100, 320, 50);  // covers screen rows 100 on
  // The values 7 and 9 differ from the plot's screen origin, so the check for 20 and 30 below
  // shows that the span is told the window's own origin.
  PlotLayer layer{plot, 7, 9, RecordingLayerSpan};
  g_pieces.clear();
  const int32_t rect[4] = {40, 10, 80, 80};  // x1 and y1 exclusive: columns 40-79, rows 10-79
  RefreshLayerRect(&layer, rect);
  // In screen terms the rectangle is columns 60-99, rows 40-109; the child takes 70-89, the cover
  // rows 100-109.
  PixelCounts counts(desktop);
  for (const Piece& p : g_pieces) {
    EXPECT_EQ(p.layer, &layer);
    EXPECT_EQ(p.rootX, 20);
    EXPECT_EQ(p.rootY, 30);
    // Each recorded piece is replayed into a per-pixel counter. A count of 1 proves that a pixel
    // was covered once, so both gaps and overlapping pieces are caught.
    CountingSpan(p.x1, p.y1, p.x2, p.y2, counts.Word(), desktop);
  }
  // The loop takes in the plot's whole 200 by 100 area, so painting outside the requested
  // rectangle is noticed as well.
  for (int32_t y = 30; y < 130; ++y)
    for (int32_t x = 20; x < 220; ++x) {
      const bool want = x >= 60 && x < 100 && y >= 40 && y < 100 && !(x >= 70 && x < 90);
      ASSERT_EQ(counts.At(x, y), want ? 1 : 0) << x << "," << y;
    }
  delete cover;
  delete child;
  delete plot;
}

}  // namespace
