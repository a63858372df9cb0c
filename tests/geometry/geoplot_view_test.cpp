// The Plot view over a figure on a headless desktop: its coordinates, its drawing of each object
// kind at the pixels Python computes from the CAS values and the window, its zoom, its cursor keys
// on the frozen clock and the drag of a point.
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geodraw.h"
#include "apps/geometry/geomenus.h"
#include "apps/geometry/geoobjectmenu.h"
#include "apps/geometry/geoplot.h"
#include "geoplot_view_fixture.h"
#include "tests/support/oracle.h"
#include "ui/menubar/menubar.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <numbers>
#include <sstream>

namespace geotest {
namespace {

using namespace geometry;

TEST_F(GeoPlotView, OpensOnTheDefaultWindowWithTheCursorInTheMiddle) {
  Open();
  Paint();
  EXPECT_EQ(s_->cursorPixel[0], 143);
  EXPECT_EQ(s_->cursorPixel[1], 101);
  EXPECT_EQ(view_->statusText, "Pointer  0,0");
  EXPECT_EQ(s_->paintCount, 1u);
  Paint();
  EXPECT_EQ(s_->paintCount, 2u);
  // The cursor's world point rounded to the pixel's tenth and written " %.3g,%.3g" (worked out in
  // Python from the 287 × 203 plot of the default window).
  const struct {
    int32_t x, y;
    const char* status;
  } cursors[] = {{250, 7, "Pointer  10.7,9.4"}, {1, 1, "Pointer  -14.2,10"}};
  for (const auto& c : cursors) {
    s_->cursorPixel[0] = c.x, s_->cursorPixel[1] = c.y;
    Paint();
    EXPECT_EQ(view_->statusText, c.status);
  }
}

// The Plot view's soft keys while it is open, and not once it is closed.
TEST_F(GeoPlotView, ClosingTheViewTakesItsSoftKeysAway) {
  core_->menuBar = BuildMenuBar();
  Cmenu* bar = MenuBar();
  ASSERT_NE(bar, nullptr);
  Open();
  const SoftKey* first = GeoPlotSoftKeys()->keys[0];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(bar->KeySet().keys[0], first);
  const AppViewEntry& row = app_->header.record->views[APP_VIEW_PLOT];
  row.leaveHook(&row);
  view_ = nullptr;
  EXPECT_NE(bar->KeySet().keys[0], first);
  delete core_->menuBar;
  core_->menuBar = nullptr;
}

TEST_F(GeoPlotView, DrawsAPointOfTheFigureAtItsPixel) {
  Add(u"point(4,6)", "GA");
  Open();
  Paint();
  double px, py, x = 0, y = 0;
  view_->Densities(&px, &py);
  view_->WorldToPixel(4, 6, px, py, &x, &y);
  const int32_t cx = RoundHalfUp(x), cy = RoundHalfUp(y);
  // The default attribute's cross of half-size 2 in black.
  EXPECT_EQ(Pixel(cx, cy), 0);
  EXPECT_EQ(Pixel(cx - 2, cy - 2), 0);
  EXPECT_EQ(Pixel(cx + 2, cy + 2), 0);
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

std::vector<CasGeoPiece> Walk(const void* value, uint32_t paintCount = 0) {
  std::vector<CasGeoPiece> out;
  CasGeoWalk(value, paintCount, [](const CasGeoPiece& p, void* c) { static_cast<std::vector<CasGeoPiece>*>(c)->push_back(p); }, &out);
  return out;
}

TEST_F(GeoTest, TheWalkHandsEachPlotObjectAsAPiece) {
  CasRef point(Cas(u"point(4,6)"));
  std::vector<CasGeoPiece> pieces = Walk(point.get());
  ASSERT_EQ(pieces.size(), 1u) << Text(point.get());
  EXPECT_EQ(pieces[0].kind, CasGeoPieceKind::Point);
  EXPECT_EQ(pieces[0].xy, (std::vector<double>{4, 6}));
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

TEST_F(GeoTest, TheWalkHandsACircleWithItsCentreAndRadius) {
  CasRef circle(Cas(u"circle(point(1,2),3)"));
  std::vector<CasGeoPiece> pieces = Walk(circle.get());
  ASSERT_EQ(pieces.size(), 1u) << Text(circle.get());
  EXPECT_EQ(pieces[0].kind, CasGeoPieceKind::Circle);
  EXPECT_NEAR(pieces[0].xy[0], 1, 1e-12);
  EXPECT_NEAR(pieces[0].xy[1], 2, 1e-12);
  EXPECT_NEAR(pieces[0].radius, 3, 1e-12);
  // The library gives a whole circle as the arc 0 to 2π.
  EXPECT_NEAR(pieces[0].a2 - pieces[0].a1, 2 * M_PI, 1e-12);
  EXPECT_FALSE(pieces[0].arrow);
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

// Rows printed by oracles/geoplot_oracle.py.
TEST(GeoPlotArithmetic, ClipSegmentArrowHeadsAndRoundingMatchTheTranscription) {
  const struct {
    GeoPixelPoint p1, p2, q1, q2, expected;
  } clips[] = {
      {{-10, 50}, {100, 50}, {0, 0}, {0, 200}, {0, 50}},    {{10, 10}, {300, 250}, {286, 0}, {286, 200}, {-1, -1}},
      {{10, 10}, {20, 20}, {0, 0}, {0, 200}, {-1, -1}},     {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {-1, -1}},
      {{50, -30}, {80, 90}, {0, 0}, {286, 0}, {57, 0}},
  };
  for (const auto& c : clips) {
    const GeoPixelPoint r = ClipSegment(c.p1, c.p2, c.q1, c.q2);
    EXPECT_EQ(r.x, c.expected.x) << c.p1.x << "," << c.p1.y;
    EXPECT_EQ(r.y, c.expected.y) << c.p1.x << "," << c.p1.y;
  }
  const struct {
    double tx, ty, dx, dy;
    uint32_t width;
    GeoPixelPoint p, q;
  } arrows[] = {{100, 100, -40, 0, 0, {93, 96}, {93, 104}},
                {50, 60, 30, 40, 1, {51, 72}, {61, 65}},
                {10, 10, 3, -4, 2, {14, 8}, {10, 6}}};
  for (const auto& a : arrows) {
    GeoPixelPoint p, q;
    ASSERT_TRUE(ArrowHeadCorners(a.tx, a.ty, a.dx, a.dy, a.width, &p, &q));
    EXPECT_EQ(p.x, a.p.x);
    EXPECT_EQ(p.y, a.p.y);
    EXPECT_EQ(q.x, a.q.x);
    EXPECT_EQ(q.y, a.q.y);
  }
  GeoPixelPoint p, q;
  EXPECT_FALSE(ArrowHeadCorners(5, 5, 0, 0, 1, &p, &q));
  const struct {
    double v, lo, hi, expected;
  } rounds[] = {{1.23456, -14.3, 14.3, 1.23},
                {-1.23456, -14.3, 14.3, -1.23},
                {3.14159, 0, 1, 3.1419999999999999},
                {-0.0001234, -0.001, 0.001, -0.00012000000000000002},
                {123456.7, 990000, 1000000, 123460}};
  for (const auto& r : rounds) {
    double v = r.v;
    GeoRoundCoordinate(&v, r.lo, r.hi);
    EXPECT_DOUBLE_EQ(v, r.expected) << r.v;
  }
}

TEST_F(GeoPlotView, PlotSizesAreOddAndPixelsGoBackWithinHalfAPixel) {
  Open();
  const int32_t fh = view_->FontHeight();
  auto odd = [](int32_t n) { return n % 2 == 0 ? n - 1 : n; };
  EXPECT_EQ(view_->PlotWidth(), odd(320 - int32_t(s_->window[GEO_LABEL_MARGIN] * fh)));
  EXPECT_EQ(view_->PlotHeight(), odd(view_->height - fh));
  s_->axes = 0;
  EXPECT_EQ(view_->PlotWidth(), 319);
  EXPECT_EQ(view_->PlotHeight(), odd(view_->height));
  view_->bottomCaption = "caption";
  EXPECT_EQ(view_->PlotHeight(), odd(view_->height - fh));
  s_->axes = 1;
  view_->bottomCaption.clear();
  double px, py;
  view_->Densities(&px, &py);
  for (double x : {-14.3, -1.0, 0.0, 3.7, 14.3})
    for (double y : {-9.9, 0.0, 5.5}) {
      double cx, cy, wx, wy;
      view_->WorldToPixel(x, y, px, py, &cx, &cy);
      view_->PixelToWorld(cx, cy, &wx, &wy);
      EXPECT_NEAR(wx, x, 0.5 / px);
      EXPECT_NEAR(wy, y, 0.5 / py);
    }
  // The default radius 4 in world units: the smaller of the two axes' shares.
  EXPECT_DOUBLE_EQ(view_->PickTolerance(), std::min((s_->Xmax() - s_->Xmin()) * 4 / 320,
                                                    (s_->Ymax() - s_->Ymin()) * 4 / view_->height));
}

TEST_F(GeoPlotView, ZoomInOutAndUndoFollowTheCursorAndTheUndoRecord) {
  Open();
  const double w0 = s_->Xmax() - s_->Xmin(), h0 = s_->Ymax() - s_->Ymin();
  EXPECT_EQ(s_->previousWindow[GEO_ZOOM_FACTOR], 0);
  view_->UndoZoom();  // nothing to undo
  EXPECT_DOUBLE_EQ(s_->Xmax() - s_->Xmin(), w0);
  s_->cursorPixel[0] += 20;
  double cx, cy;
  view_->PixelToWorld(s_->cursorPixel[0], s_->cursorPixel[1], &cx, &cy);
  view_->ZoomByFactor(2);
  // Out doubles the y range; the label column refitted, x keeps y's units per pixel.
  EXPECT_NEAR(s_->Ymax() - s_->Ymin(), 2 * h0, 1e-9);
  double xs, ys;
  EXPECT_TRUE(view_->PixelSize(&xs, &ys));
  EXPECT_NEAR((s_->Xmin() + s_->Xmax()) / 2, cx, 1e-9);
  EXPECT_NEAR((s_->Ymin() + s_->Ymax()) / 2, cy, 1e-9);
  EXPECT_EQ(s_->previousWindow[GEO_ZOOM_FACTOR], 2);
  view_->UndoZoom();
  // The y range before Out, centred on the point that was under the cursor.
  EXPECT_NEAR(s_->Ymax() - s_->Ymin(), h0, 1e-9);
  EXPECT_NEAR(s_->Xmax() - s_->Xmin(), w0, 0.05 * w0);
  EXPECT_NEAR((s_->Xmin() + s_->Xmax()) / 2, cx, 1e-9);
  // Widths held between 0.001 and 10000.
  for (int i = 0; i < 30; ++i) view_->ZoomByFactor(0.5);
  EXPECT_NEAR(s_->Ymax() - s_->Ymin(), 0.001, 1e-12);
  for (int i = 0; i < 60; ++i) view_->ZoomByFactor(2);
  EXPECT_NEAR(s_->Ymax() - s_->Ymin(), 10000, 1e-6);
  EXPECT_LE(s_->Xmax() - s_->Xmin(), 10000 + 1e-6);
  // Integer: one unit a pixel, undone by swapping back and again.
  view_->ZoomToScale(1);
  view_->PixelSize(&xs, &ys);
  EXPECT_NEAR(xs, 1, 1e-9);
  EXPECT_EQ(s_->previousWindow[GEO_ZOOM_FACTOR], -1);
  const double integerWidth = s_->Xmax() - s_->Xmin();
  view_->UndoZoom();
  EXPECT_NEAR(s_->Ymax() - s_->Ymin(), 10000, 1e-6);
  view_->UndoZoom();
  EXPECT_NEAR(s_->Xmax() - s_->Xmin(), integerWidth, 1e-9);
}

TEST_F(GeoPlotView, HeldArrowsStepOneThenFivePixelsAndPushTheWindowAtTheBorder) {
  Open();
  const int32_t x0 = s_->cursorPixel[0];
  view_->keyRepeat = 0;
  std::vector<uint32_t> delays;
  for (int i = 0; i < 13; ++i) delays.push_back(GeoCursorKeyStep(view_, uintptr_t(1), 8));
  EXPECT_EQ(delays[0], 400u);
  for (int i = 1; i < 11; ++i) EXPECT_EQ(delays[size_t(i)], 80u) << i;
  EXPECT_EQ(delays[11], 40u);
  EXPECT_EQ(s_->cursorPixel[0], x0 + 1 + 12 * 5);
  // At the right border the cursor stays and the window moves by the step's world length.
  s_->cursorPixel[0] = view_->PlotWidth() - 1;
  double xs, ys;
  view_->PixelSize(&xs, &ys);
  const double xmin = s_->Xmin();
  GeoCursorKeyStep(view_, uintptr_t(1), 8);
  EXPECT_EQ(s_->cursorPixel[0], view_->PlotWidth() - 1);
  EXPECT_NEAR(s_->Xmin() - xmin, 5 * xs, 1e-12);
  // Not a Plot view: nothing.
  EXPECT_EQ(GeoCursorKeyStep(nullptr, uintptr_t(1), 8), 0u);
}

TEST_F(GeoPlotView, APointDraggedByTheCursorBecomesItsRoundedPositionAndEscPutsItBack) {
  Add(u"point(0,0)", "GA");
  Add(u"segment(GA,point(5,5))", "GB");
  Open();
  Paint();
  CasRef name(CasGeoIdentifier("GA"));
  ASSERT_EQ(view_->StartDrag(name.get()), 1);
  EXPECT_EQ(s_->currentFigure, 0);
  EXPECT_EQ(view_->dependents, (std::vector<int32_t>{0, 1}));
  s_->anchorPixel[0] = s_->cursorPixel[0], s_->anchorPixel[1] = s_->cursorPixel[1];
  view_->MoveCursorX(17);
  view_->MoveCursorY(-9);
  double x, y;
  view_->PixelToWorld(s_->cursorPixel[0], s_->cursorPixel[1], &x, &y);
  GeoRoundCoordinate(&x, s_->Xmin(), s_->Xmax());
  GeoRoundCoordinate(&y, s_->Ymin(), s_->Ymax());
  CasRef moved(CasVectorElement(s_->values, 0));
  double re = 0, im = 0;
  std::vector<CasGeoPiece> pieces = Walk(moved.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].xy[0], x, 1e-12);
  EXPECT_NEAR(pieces[0].xy[1], y, 1e-12);
  // The segment follows its end.
  CasRef segment(CasVectorElement(s_->values, 1));
  pieces = Walk(segment.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].xy[0], x, 1e-12);
  (void)re, (void)im;
  view_->CancelConstruction();
  CasRef back(CasVectorElement(s_->values, 0));
  pieces = Walk(back.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].xy, (std::vector<double>{0, 0}));
  EXPECT_FALSE(view_->Moving());
  // An index no longer valid changes nothing.
  s_->currentFigure = 7;
  EXPECT_EQ(view_->DragFigure(), 0);
}

TEST_F(GeoTest, TheWalkSkipsWhatLiesBelowItsDepthLimit) {
  std::u16string shallow = u"point(1,2)", deep = u"point(1,2)";
  for (int i = 0; i < CAS_GEO_WALK_DEPTH - 1; ++i) shallow = u"[" + shallow + u"]";
  for (int i = 0; i < CAS_GEO_WALK_DEPTH + 5; ++i) deep = u"[" + deep + u"]";
  CasRef a(Cas(shallow)), b(Cas(deep));
  EXPECT_EQ(Walk(a.get()).size(), 1u);
  EXPECT_EQ(Walk(b.get()).size(), 0u);
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

TEST_F(GeoPlotView, DrawsAPixonAFilledPolygonAndALineAcrossTheWindow) {
  Add(u"pixon(40,30,1)", "GA");
  Add(u"polygon(point(2,1),point(6,1),point(4,4),display=filled+green)", "GB");
  Add(u"line(point(-12,-8),point(-9,-6))", "GC");
  // The cursor off the line (which passes through the origin), so that it is not highlighted.
  OpenWithTheCursorAt(10, 10);
  ASSERT_NE(view_, nullptr);
  Paint();
  // The pixon's four pixels in red.
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(Pixel(80 + i, 60 + j), GeoColour(1)) << i << "," << j;
  // Inside the filled triangle: green; its line width 0 gives it no outline.
  double px, py, x, y;
  view_->Densities(&px, &py);
  view_->WorldToPixel(4, 2, px, py, &x, &y);
  EXPECT_EQ(Pixel(RoundHalfUp(x), RoundHalfUp(y)), GeoColour(2));
  // The line, extended both ways, reaches the left and the right border.
  const double slope = 2.0 / 3;
  // (Column 0 and row 0 are the frame's: the line is looked for one pixel inside it.)
  const double x2 = s_->Xmin() + 2 / px, yl = -8 + slope * (x2 + 12);
  view_->WorldToPixel(x2, yl, px, py, &x, &y);
  bool found = false;
  for (int32_t d = -1; d <= 1; ++d) found = found || Pixel(2, RoundHalfUp(y) + d) == 0;
  EXPECT_TRUE(found) << RoundHalfUp(y);
  const int32_t right = view_->PlotWidth() - 3;
  const double xr = s_->Xmin() + right / px, yr = -8 + slope * (xr + 12);
  view_->WorldToPixel(xr, yr, px, py, &x, &y);
  found = false;
  for (int32_t d = -1; d <= 1; ++d) found = found || Pixel(right, RoundHalfUp(y) + d) == 0;
  EXPECT_TRUE(found) << RoundHalfUp(x);
}

// The x axis only where y = 0 lies in the window, the y axis's name at the top wherever the origin
// lies, the frame unless display bit 8 asks for none, a trace drawn only while the definition that
// traces it is shown, ticks and grid dots left out when crowded.
TEST_F(GeoPlotView, TheAxesTheFrameAndTracesAsThePaintDrawsThem) {
  // Off the grid dots (every 5 along x, every 2 along y).
  Add(u"point(5.3,4.7)", "GA");
  Add(u"trace(GA)", "GB");
  OpenWithTheCursorAt(10, 10);
  ASSERT_NE(view_, nullptr);
  GeoRecompute(s_);
  const int32_t W = view_->PlotWidth(), H = view_->PlotHeight();
  const uint16_t background = view_->backgroundColour;
  // Rows more than half of whose pixels are of the x axis's colour.
  auto axisRows = [&] {
    std::vector<int32_t> rows;
    for (int32_t r = 1; r < H - 1; ++r) {
      int32_t n = 0;
      for (int32_t c = 1; c < W - 1; ++c) n += Pixel(c, r) == uint16_t(s_->xAxisColour);
      if (2 * n > W) rows.push_back(r);
    }
    return rows;
  };
  double px, py, x, y;
  Paint();
  view_->Densities(&px, &py);
  view_->WorldToPixel(0, 0, px, py, &x, &y);
  const int32_t X0 = RoundHalfUp(x), Y0 = RoundHalfUp(y);
  EXPECT_EQ(axisRows(), std::vector<int32_t>{Y0});
  // The ruler's ticks below the plot at W·(v − Xmin)/(Xmax − Xmin) for the library's tick values,
  // and none between them (left of the status line, which is drawn over the ruler's right end).
  std::vector<double> ticks;
  std::vector<std::string> labels;
  ASSERT_TRUE(CasGeoTicks(s_->Xmin(), s_->Xmax(), &ticks, &labels));
  std::vector<int32_t> columns;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    const int32_t c = int32_t(W * (ticks[k] - s_->Xmin()) / (s_->Xmax() - s_->Xmin()));
    if (c >= view_->TextWidth(labels[k]) / 2 && c <= W && c < 200) columns.push_back(c);
  }
  EXPECT_EQ(columns.size(), 4u);
  std::vector<int32_t> rulerTicks;
  for (int32_t c = 0; c < 200; ++c)
    if (Pixel(c, H + 1) != background) rulerTicks.push_back(c);
  EXPECT_EQ(rulerTicks, columns);
  const int32_t row = Y0 - 20;
  EXPECT_NE(Pixel(0, row), background) << "the frame";
  // GA hidden: its trace stays; GB hidden too: nothing at GA's pixel.
  view_->WorldToPixel(5.3, 4.7, px, py, &x, &y);
  const int32_t ax = RoundHalfUp(x), ay = RoundHalfUp(y);
  CasRef ga(CasVectorElement(s_->definitions, 0)), gb(CasVectorElement(s_->definitions, 1));
  GeoRunObjectCommand(GEO_HIDE, ga.get());
  Paint();
  EXPECT_NE(Pixel(ax, ay), background) << "GA's trace";
  GeoRunObjectCommand(GEO_HIDE, gb.get());
  Paint();
  EXPECT_EQ(Pixel(ax, ay), background) << "the trace of a hidden trace definition";
  s_->displayFlags |= GEO_NO_FRAME;
  Paint();
  EXPECT_EQ(Pixel(0, row), background) << "no frame";
  s_->displayFlags &= ~GEO_NO_FRAME;
  // Tick marks above the x axis and grid dots on the first y tick's row, off the y axis; none of
  // either once 40 or more x ticks would be needed. Each paint counts one.
  const int32_t gridRow = RoundHalfUp(Y0 - s_->window[GEO_YTICK] * py);
  auto inked = [&](int32_t r) {
    int32_t n = 0;
    for (int32_t c = 1; c < W - 1; ++c) n += (c < X0 - 1 || c > X0 + 5) && Pixel(c, r) != background;
    return n;
  };
  EXPECT_GT(inked(Y0 - 2), 0);
  EXPECT_GT(inked(gridRow), 0);
  const uint32_t paints = s_->paintCount;
  s_->window[GEO_XTICK] = (s_->Xmax() - s_->Xmin()) / 45;
  Paint();
  EXPECT_EQ(s_->paintCount, paints + 1);
  EXPECT_EQ(inked(Y0 - 2), 0);
  EXPECT_EQ(inked(gridRow), 0);
  // The origin far below the window: no x axis; the y axis and its name at the top.
  const double height = s_->Ymax() - s_->Ymin();
  s_->Ymin() = 100, s_->Ymax() = 100 + height;
  Paint();
  EXPECT_TRUE(axisRows().empty());
  EXPECT_EQ(Pixel(X0, H / 2), uint16_t(s_->yAxisColour));
  bool name = false;
  for (int32_t r = 1; r <= view_->FontHeight(); ++r)
    for (int32_t c = X0 + 2; c < X0 + 2 + view_->TextWidth(view_->yAxisName); ++c) name = name || Pixel(c, r) != background;
  EXPECT_TRUE(name);
}

// Decimal and Autoscale undone by swapping back and again; a window within 1 % of equal scales
// left as it is; the label margin from the widest y label with its suffix.
TEST_F(GeoPlotView, DecimalAutoscaleAndTheLabelMarginFollowTheirRules) {
  Add(u"segment(point(-30,-2),point(40,3))", "GA");
  Open();
  double xs, ys;
  const double w0 = s_->Xmax() - s_->Xmin(), h0 = s_->Ymax() - s_->Ymin();
  view_->ZoomToScale(0.1);
  view_->PixelSize(&xs, &ys);
  EXPECT_NEAR(xs, 0.1, 1e-9);
  EXPECT_NEAR(ys, 0.1, 1e-9);
  EXPECT_EQ(s_->previousWindow[GEO_ZOOM_FACTOR], -1);
  const double decimalWidth = s_->Xmax() - s_->Xmin();
  view_->UndoZoom();
  EXPECT_DOUBLE_EQ(s_->Xmax() - s_->Xmin(), w0);
  EXPECT_DOUBLE_EQ(s_->Ymax() - s_->Ymin(), h0);
  view_->UndoZoom();
  EXPECT_DOUBLE_EQ(s_->Xmax() - s_->Xmin(), decimalWidth);
  view_->UndoZoom();
  // Autoscale: the segment's box, widened along y to equal scales.
  view_->Autoscale();
  EXPECT_LE(s_->Xmin(), -30);
  EXPECT_GE(s_->Xmax(), 40);
  EXPECT_LE(s_->Ymin(), -2);
  EXPECT_GE(s_->Ymax(), 3);
  EXPECT_TRUE(view_->PixelSize(&xs, &ys)) << xs << " " << ys;
  EXPECT_LT(s_->Xmax() - s_->Xmin(), 70 * 1.2) << "x is the box's range, not widened";
  const double xmin = s_->Xmin(), ymax = s_->Ymax();
  view_->UndoZoom();
  EXPECT_DOUBLE_EQ(s_->Xmax() - s_->Xmin(), w0);
  view_->UndoZoom();
  EXPECT_DOUBLE_EQ(s_->Xmin(), xmin);
  EXPECT_DOUBLE_EQ(s_->Ymax(), ymax);
  // Within 1 %: unchanged to the bit; beyond it, y takes the x range's height.
  const int32_t W = view_->PlotWidth(), H = view_->PlotHeight();
  const double t = double(H - 1) / (W - 1) * 20;
  s_->Xmin() = -10, s_->Xmax() = 10, s_->Ymin() = -0.5 * t * 1.009, s_->Ymax() = 0.5 * t * 1.009;
  const double before[4] = {s_->Xmin(), s_->Xmax(), s_->Ymin(), s_->Ymax()};
  view_->MakeOrthonormal();
  EXPECT_EQ(s_->Xmin(), before[0]);
  EXPECT_EQ(s_->Xmax(), before[1]);
  EXPECT_EQ(s_->Ymin(), before[2]);
  EXPECT_EQ(s_->Ymax(), before[3]);
  s_->Ymin() = -0.5 * t * 0.98, s_->Ymax() = 0.5 * t * 0.98;
  view_->MakeOrthonormal();
  EXPECT_NEAR(s_->Ymax() - s_->Ymin(), t, 1e-9);
  EXPECT_NEAR(s_->Ymax() + s_->Ymin(), 0, 1e-9);
  // The margin: the widest tick label of the y range with the suffix, + 5 pixels, in font heights.
  s_->Ymin() = -12345, s_->Ymax() = 12345;
  view_->yLabelSuffix = " m";
  view_->FitLabelMargin();
  std::vector<std::string> labels;
  CasGeoTicks(s_->Ymin(), s_->Ymax(), nullptr, &labels);
  ASSERT_FALSE(labels.empty());
  int32_t widest = 0;
  for (const std::string& l : labels) widest = std::max(widest, view_->TextWidth(l + " m"));
  EXPECT_GT(widest, view_->TextWidth("-10000"));
  EXPECT_DOUBLE_EQ(s_->window[GEO_LABEL_MARGIN], double(widest + 5) / view_->FontHeight());
}

// Hand-made pieces on a window where world (x, -y) is pixel (x, y): a filled triangle with and
// without its outline, plus marks on a list of points, circles full and nearly full, a filled
// sector, an arc's arrow head, a half-line, a legend and a slider's box and scale.
TEST_F(GeoPlotView, EachKindOfPieceAtItsPixels) {
  s_->axes = 0;
  Open();
  s_->Xmin() = 0, s_->Ymax() = 0;
  const GeoDrawArea area{1, 1, 0, 0, view_->PlotWidth(), view_->PlotHeight()};
  const uint16_t white = 0x7fff;
  auto clear = [&](uint16_t c = 0x7fff) {
    view_->colour = c;
    view_->Fill(0, 0, area.width, area.height);
  };
  // Colour c, line width lw, point width pw, point style ps, filled, the name hidden.
  auto word = [](uint32_t c, uint32_t lw, uint32_t pw, uint32_t ps, uint32_t filled) {
    return c | lw << 16 | pw << 19 | ps << 25 | filled << 30 | 1u << 31;
  };
  auto points = [](std::vector<double> pixels) {
    CasGeoPiece p;
    p.kind = CasGeoPieceKind::Points;
    for (std::size_t i = 0; i < pixels.size(); ++i) p.xy.push_back(i % 2 ? -pixels[i] : pixels[i]);
    return p;
  };
  auto circle = [](double x, double y, double r) {
    CasGeoPiece p;
    p.kind = CasGeoPieceKind::Circle;
    p.xy = {x, -y};
    p.radius = r;
    return p;
  };
  // The triangle filled in colour 2 and outlined in point width + 8 × style = 3 with line width 1.
  CasGeoPiece triangle = points({20, 20, 60, 20, 40, 50, 20, 20});
  triangle.attribute = word(2, 1, 3, 0, 1);
  clear();
  GeoDrawPiece(view_, -1, triangle, area);
  EXPECT_EQ(Pixel(40, 20), 3);
  EXPECT_EQ(Pixel(40, 30), GeoColour(2));
  triangle.attribute = word(2, 0, 3, 0, 1);
  clear();
  GeoDrawPiece(view_, -1, triangle, area);
  EXPECT_NE(Pixel(40, 20), 3) << "no outline with line width 0";
  EXPECT_EQ(Pixel(40, 30), GeoColour(2));
  // Point style 2: plus marks of half-size 5 at all points but the first, no segments.
  CasGeoPiece list = points({20, 80, 60, 80, 100, 80});
  list.attribute = word(1, 1, 3, 2, 0);
  clear();
  GeoDrawPiece(view_, -1, list, area);
  EXPECT_EQ(Pixel(20, 80), white);
  EXPECT_EQ(Pixel(40, 80), white);
  for (int32_t x : {60, 100}) {
    EXPECT_EQ(Pixel(x, 80), GeoColour(1)) << x;
    EXPECT_EQ(Pixel(x, 75), GeoColour(1)) << x;
    EXPECT_EQ(Pixel(x + 5, 80), GeoColour(1)) << x;
  }
  // A full circle and arcs of 2π ± 1e-7 reach the four ends of their axes (within the pixel the
  // layer's sine table rounds to).
  const double pi = std::numbers::pi;
  for (double span : {0.0, 2 * pi - 1e-7, 2 * pi + 1e-7}) {
    CasGeoPiece c = circle(150, 60, 20);
    c.attribute = word(1, 1, 0, 0, 0);
    if (span > 0) c.arc = true, c.a1 = 0, c.a2 = span;
    clear();
    GeoDrawPiece(view_, -1, c, area);
    for (auto [x, y] : {std::pair{170, 60}, {130, 60}, {150, 40}, {150, 80}}) {
      bool near = false;
      for (int32_t d = 0; d < 9; ++d) near = near || Pixel(x + d % 3 - 1, y + d / 3 - 1) == GeoColour(1);
      EXPECT_TRUE(near) << span << " at " << x << "," << y;
    }
  }
  // A filled quarter from angle 0 to π/2: only the upper right.
  CasGeoPiece sector = circle(150, 140, 20);
  sector.attribute = word(4, 1, 0, 0, 1);
  sector.arc = true, sector.a1 = 0, sector.a2 = pi / 2;
  clear();
  GeoDrawPiece(view_, -1, sector, area);
  EXPECT_EQ(Pixel(158, 132), GeoColour(4));
  EXPECT_EQ(Pixel(142, 132), white);
  EXPECT_EQ(Pixel(142, 148), white);
  EXPECT_EQ(Pixel(158, 148), white);
  // The quarter arc with an arrow at its end (250, 40), pointing back along the tangent (to the
  // right): with line width 2 the head's corner P = tip + √3·(2, 0) + (0, 2) = (253, 42).
  CasGeoPiece arc = circle(250, 60, 20);
  arc.attribute = word(1, 2, 0, 0, 0);
  arc.arc = true, arc.a1 = 0, arc.a2 = pi / 2;
  clear();
  GeoDrawPiece(view_, -1, arc, area);
  EXPECT_EQ(Pixel(253, 42), white);
  // The arc through its middle at π/4 (264, 46), not through the mirror image (264, 74).
  bool middle = false, mirrored = false;
  for (int32_t d = 0; d < 9; ++d) {
    middle = middle || Pixel(264 + d % 3 - 1, 46 + d / 3 - 1) == GeoColour(1);
    mirrored = mirrored || Pixel(264 + d % 3 - 1, 74 + d / 3 - 1) == GeoColour(1);
  }
  EXPECT_TRUE(middle);
  EXPECT_FALSE(mirrored);
  arc.arrow = true;
  clear();
  GeoDrawPiece(view_, -1, arc, area);
  EXPECT_EQ(Pixel(253, 42), GeoColour(1));
  // A half-line from (20, 150) through (40, 150): nothing before its first point, on to the border.
  CasGeoPiece ray = points({20, 150, 40, 150});
  ray.subtype = 9;
  ray.attribute = word(1, 1, 0, 0, 0);
  clear();
  GeoDrawPiece(view_, -1, ray, area);
  EXPECT_EQ(Pixel(10, 150), white);
  EXPECT_EQ(Pixel(30, 150), GeoColour(1));
  EXPECT_EQ(Pixel(area.width - 2, 150), GeoColour(1));
  // A legend at its position plus the quadrant-0 offset (3, 1) (in the labels' text colours).
  CasGeoPiece legend;
  legend.kind = CasGeoPieceKind::Legend;
  legend.xy = {30, 170};
  legend.name = "Ab";
  legend.colour = 1;
  clear();
  GeoDrawPiece(view_, -1, legend, area);
  int32_t inside = 0, outside = 0;
  const int32_t h = view_->FontHeight(), tw = view_->TextWidth("Ab");
  for (int32_t y = 150; y < 190; ++y)
    for (int32_t x = 20; x < 60; ++x) {
      if (Pixel(x, y) == white) continue;
      const bool in = x >= 33 && x < 33 + tw && y > 171 - h && y <= 171;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // A slider: its white box at the left edge on its row, and while dragged the scale 64 to 192.
  CasGeoPiece slider;
  slider.kind = CasGeoPieceKind::Slider;
  slider.name = "a=1";
  const int32_t baseline = (h + 1) * 1 + h;
  clear(GeoColour(3));
  view_->colour = 0;
  view_->sliderCount = 0;
  GeoDrawPiece(view_, -1, slider, area);
  EXPECT_EQ(Pixel(0, baseline - 1), white);
  EXPECT_EQ(Pixel(view_->TextWidth("a=1") - 1, baseline - h + 1), white);
  EXPECT_EQ(Pixel(128, baseline - 5), GeoColour(3)) << "no scale while nothing is dragged";
  view_->moving = true;
  view_->sliderRow = 1;
  view_->sliderCount = 0;
  GeoDrawPiece(view_, -1, slider, area);
  view_->moving = false;
  view_->sliderRow = 0;
  for (int32_t x : {64, 128, 192}) EXPECT_NE(Pixel(x, baseline - 5), GeoColour(3)) << x;
  EXPECT_EQ(Pixel(63, baseline - 5), GeoColour(3));
  EXPECT_EQ(Pixel(193, baseline - 5), GeoColour(3));
  EXPECT_NE(Pixel(64, baseline - h), GeoColour(3));
  EXPECT_NE(Pixel(192, baseline - h), GeoColour(3));
}

// A key arriving while one is handled is refused and the CAS's syntax mode is restored after each;
// a label that would leave the plot on the right or at the top goes to the other side once.
TEST_F(GeoPlotView, ABusyViewRefusesKeysAndALabelAtTheEdgeMovesOnce) {
  Open();
  auto key = [&](uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return view_->OnKey(&e);
  };
  const double width = s_->Xmax() - s_->Xmin();
  const int32_t syntax = CasGeoSetSyntaxMode(1);
  s_->busy = 1;
  EXPECT_EQ(key(50), 0);
  EXPECT_DOUBLE_EQ(s_->Xmax() - s_->Xmin(), width);
  s_->busy = 0;
  EXPECT_NE(key(50), 0);
  EXPECT_LT(s_->Xmax() - s_->Xmin(), width);
  EXPECT_EQ(s_->busy, 0);
  EXPECT_EQ(CasGeoSetSyntaxMode(syntax), 1);
  // The label "GA" of quadrant 0 (right of and below the anchor, by 3 and 1).
  const int32_t W = view_->PlotWidth(), h = view_->FontHeight(), w = view_->TextWidth("GA");
  const uint16_t white = 0x7fff;
  CasGeoPiece piece;
  piece.name = "GA";
  s_->labelMode = GEO_LABEL_OBJECTS;
  auto inked = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = std::max(y0, 0); y < y1; ++y)
      for (int32_t x = std::max(x0, 0); x < x1; ++x) n += Pixel(x, y) != white;
    return n;
  };
  struct Case {
    int32_t x, y;
    int32_t left, right, top, bottom;  // where the text must lie
  };
  const Case cases[] = {
      {100, 80, 103, 103 + w, 81 - h, 81},              // fits: where quadrant 0 puts it
      {W - 5, 80, W - 5 - (w + 3), W - 8, 81 - h, 81},  // past the right edge: to the left
      {100, 3, 100 - (w + 3), 97, 1, 1 + h},            // above the top: to the left, and below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    view_->colour = white;
    view_->Fill(0, 0, W, view_->PlotHeight());
    DrawFigureLabel(view_, piece, c.x, c.y, 0);
    const int32_t all = inked(0, W, 0, view_->PlotHeight());
    EXPECT_GT(all, 0);
    EXPECT_EQ(inked(c.left, c.right, c.top, c.bottom), all);
  }
}

// A curve whose data vector asks for its equation (a fifth element not 0) carries the equation the
// library prints; its label is the name, ":" and the equation with the function labels on, the
// equation cut to 16 characters and "..." past 18.
TEST_F(GeoPlotView, ACurveIsLabelledWithItsEquation) {
  Open();
  const struct {
    const char16_t* value;
    const char* equation;
  } values[] = {
      {u"pnt([quote(curve([x+i*(x^2-4),x,-5,5,1],[1+2*i,2+3*i])),0])", "y=(x^2-4)"},
      {u"pnt([quote(curve([cos(t)+i*sin(t),t,0,1,1],[1+2*i,2+3*i])),0])", "[x,y]=[cos(t),sin(t)]"},
      {u"pnt([quote(curve([x+i*(x^2-4),x,-5,5,0],[1+2*i,2+3*i])),0])", ""},
      {u"plotfunc(x^2-4,x)", ""},  // the library's own function plots ask for none
  };
  for (const auto& v : values) {
    CasRef value(Cas(v.value));
    std::vector<CasGeoPiece> pieces = Walk(value.get());
    ASSERT_EQ(pieces.size(), 1u) << Narrow(v.value);
    EXPECT_TRUE(pieces[0].curve);
    EXPECT_EQ(pieces[0].equation, v.equation) << Narrow(v.value);
  }
  const uint16_t white = 0x7fff;
  const int32_t W = view_->PlotWidth(), H = view_->PlotHeight();
  auto drawn = [&](auto draw) {
    view_->colour = white;
    view_->Fill(0, 0, W, H);
    draw();
    std::vector<uint16_t> out;
    for (int32_t y = 60; y < 100; ++y)
      for (int32_t x = 0; x < W; ++x) out.push_back(Pixel(x, y));
    return out;
  };
  CasGeoPiece curve;
  curve.curve = true;
  curve.name = "GA";
  const std::string sixteen = "y=x^4+x^3+x^2+2x", eighteen = sixteen + "+1";
  const struct {
    uint32_t labelMode;
    std::string equation, label;
  } cases[] = {
      {3, "y=x^2-4", "GA:y=x^2-4"},
      {3, eighteen, "GA:" + eighteen},
      {3, eighteen + "0", "GA:" + sixteen + "..."},
      // Characters, not bytes: 19 with five of two bytes.
      {3, "y=\u03b8^4+\u03b8^3+\u03b8^2+\u03b8+1+2", "GA:y=\u03b8^4+\u03b8^3+\u03b8^2+\u03b8+..."},
      {1, "y=x^2-4", "GA"},
      {2, "y=x^2-4", "y=x^2-4"},
      {3, "", "GA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    s_->labelMode = c.labelMode;
    curve.equation = c.equation;
    const std::vector<uint16_t> got = drawn([&] { DrawFigureLabel(view_, curve, 20, 80, 0); });
    const std::vector<uint16_t> want = drawn([&] { view_->DrawLabel(c.label, 23, 81); });
    EXPECT_TRUE(got == want);
  }
}

// In, Out, Undo, Integer and Decimal as one sequence against the Python transcription of the zoom
// rules, on a plot without axes: Undo before any zoom, Undo of Out centred on the point under the
// cursor, Undo after Integer and Decimal swapping back and again, the widths held at 0.001 and
// 10000.
TEST_F(GeoPlotView, AZoomSequenceAgreesWithThePythonModel) {
  s_->axes = 0;
  Open();
  s_->cursorPixel[0] = 200, s_->cursorPixel[1] = 60;
  const char* ops[] = {"undo", "out", "undo", "cursor 30 150", "in", "in", "undo", "integer", "undo", "undo",
                       "decimal", "undo", "undo", "cursor 250 20", "in", "undo"};
  std::vector<std::string> sequence(std::begin(ops), std::end(ops));
  for (int i = 0; i < 16; ++i) sequence.push_back("in");
  sequence.push_back("undo");
  for (int i = 0; i < 25; ++i) sequence.push_back("out");
  sequence.push_back("integer");
  sequence.push_back("undo");
  const std::string file = testsupport::TempCaseFile("geo-zoom");
  std::ofstream out(file);
  out << std::setprecision(17) << view_->PlotWidth() << ' ' << view_->PlotHeight() << ' ' << s_->Xmin() << ' '
      << s_->Xmax() << ' ' << s_->Ymin() << ' ' << s_->Ymax() << ' ' << s_->cursorPixel[0] << ' ' << s_->cursorPixel[1]
      << '\n';
  std::vector<std::array<double, 4>> ours;
  for (const std::string& op : sequence) {
    out << op << '\n';
    if (op == "in") view_->ZoomByFactor(0.5);
    if (op == "out") view_->ZoomByFactor(2);
    if (op == "undo") view_->UndoZoom();
    if (op == "integer") view_->ZoomToScale(1);
    if (op == "decimal") view_->ZoomToScale(0.1);
    if (op.rfind("cursor", 0) == 0) std::sscanf(op.c_str(), "cursor %d %d", &s_->cursorPixel[0], &s_->cursorPixel[1]);
    ours.push_back({s_->Xmin(), s_->Xmax(), s_->Ymin(), s_->Ymax()});
  }
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/geometry/oracles/zoom_model.py", file);
  std::remove(file.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream theirs(r.output);
  for (std::size_t k = 0; k < ours.size(); ++k) {
    SCOPED_TRACE(testing::Message() << k << " " << sequence[k]);
    for (double mine : ours[k]) {
      double model = 0;
      ASSERT_TRUE(theirs >> model);
      EXPECT_NEAR(mine, model, 1e-9 * std::max(1.0, std::fabs(model)));
    }
  }
  EXPECT_NEAR(ours[ours.size() - 2][1] - ours[ours.size() - 2][0], (view_->PlotWidth() - 1) * 1.0, 1e-9);
}

// A bitmap's set bits as pixels of the plot window (its source window by default), a big-integer
// row visited only up to the limit.
TEST_F(GeoPlotView, DrawsTheSetBitsOfABitmap) {
  Add(u"bitmap([5,2],40,30)", "GA");
  Add(u"bitmap([2^5000+1,1],0,60)", "GB");
  OpenWithTheCursorAt(200, 150);
  ASSERT_NE(view_, nullptr);
  Paint();
  const double W = view_->PlotWidth(), H = view_->PlotHeight();
  auto pixel = [&](double c, double r, int32_t* x, int32_t* y) {
    double px, py, fx, fy;
    view_->Densities(&px, &py);
    view_->WorldToPixel(s_->Xmin() + c * (s_->Xmax() - s_->Xmin()) / W, s_->Ymax() - r * (s_->Ymax() - s_->Ymin()) / H, px,
                        py, &fx, &fy);
    *x = int32_t(fx + 0.5), *y = int32_t(fy + 0.5);
  };
  struct Bit {
    double column, row;
    bool set;
  };
  for (const Bit& b : {Bit{40, 30, true}, Bit{41, 30, false}, Bit{42, 30, true}, Bit{41, 31, true}, Bit{40, 31, false},
                       Bit{0, 60, true}, Bit{0, 61, true}, Bit{1, 60, false}}) {
    int32_t x, y;
    pixel(b.column, b.row, &x, &y);
    EXPECT_EQ(Pixel(x, y) == 0, b.set) << b.column << "," << b.row;
  }
}

// Equal scales from a window far from them, and after the label margin grows for a long ruler
// suffix.
TEST_F(GeoPlotView, MakeOrthonormalAndTheLabelMarginKeepTheScalesEqual) {
  Open();
  double xs, ys;
  s_->Xmin() = -1, s_->Xmax() = 1, s_->Ymin() = -10, s_->Ymax() = 10;
  EXPECT_FALSE(view_->PixelSize(&xs, &ys));
  view_->MakeOrthonormal();
  EXPECT_TRUE(view_->PixelSize(&xs, &ys)) << xs << " " << ys;
  const double margin = s_->window[GEO_LABEL_MARGIN];
  view_->yLabelSuffix = " metres";
  view_->FitLabelMargin();
  EXPECT_GT(s_->window[GEO_LABEL_MARGIN], margin);
  EXPECT_TRUE(view_->PixelSize(&xs, &ys)) << xs << " " << ys;
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

// A figure's value carrying plot options: each sets its own field and nothing else moves.
TEST_F(GeoPlotView, TheOptionsAFigureCarriesSetExactlyTheirFields) {
  Open();
  const double ymin = s_->Ymin(), ymax = s_->Ymax(), xtick = s_->window[GEO_XTICK];
  const uint32_t yColour = s_->yAxisColour, labels = s_->labelMode;
  Add(u"[gl_x=-1..1,gl_ytick=0.5,axes=0,title=\"T\",labels=[\"p\",\"q\"],gl_x_axis_unit=\"s\",gl_x_axis_color=4,"
      u"gl_showaxes=0,point(1,1)]",
      "GA");
  EXPECT_EQ(s_->Xmin(), -1);
  EXPECT_EQ(s_->Xmax(), 1);
  EXPECT_EQ(s_->window[GEO_YTICK], 0.5);
  EXPECT_EQ(s_->axes, 0u);
  EXPECT_EQ(view_->bottomCaption, "T");
  EXPECT_EQ(view_->xAxisName, "p");
  EXPECT_EQ(view_->yAxisName, "q");
  EXPECT_EQ(view_->rulerCaption, "s");
  EXPECT_EQ(s_->xAxisColour, 4u);
  // Untouched: the y range, the x tick, the y axis colour, the labels.
  EXPECT_EQ(s_->Ymin(), ymin);
  EXPECT_EQ(s_->Ymax(), ymax);
  EXPECT_EQ(s_->window[GEO_XTICK], xtick);
  EXPECT_EQ(s_->yAxisColour, yColour);
  EXPECT_EQ(s_->labelMode, labels);
  // The legend's two texts, the axis names one by one, the y range made orthonormal (which
  // recomputes the ticks), the x tick after it, the name labels and the y axis colour, in order.
  Add(u"[legend=[\"m\",\" kg\"],gl_x_axis_name=\"u\",gl_y_axis_name=\"w\",gl_y=-2..3,gl_ortho=1,gl_xtick=2,"
      u"gl_shownames=0,gl_y_axis_color=1]",
      "GB");
  EXPECT_EQ(view_->rulerCaption, "m");
  EXPECT_EQ(view_->yLabelSuffix, " kg");
  EXPECT_EQ(view_->xAxisName, "u");
  EXPECT_EQ(view_->yAxisName, "w");
  EXPECT_EQ(s_->window[GEO_XTICK], 2);
  EXPECT_EQ(s_->labelMode, 0u);
  EXPECT_EQ(s_->yAxisColour, 1u);
  double xs, ys;
  EXPECT_TRUE(view_->PixelSize(&xs, &ys)) << "made orthonormal after the y range";
  EXPECT_LE(s_->Ymin(), -2);
  EXPECT_GE(s_->Ymax(), 3);
  // gl_z is ignored; a value without options changes nothing.
  const double x0 = s_->Xmin();
  Add(u"[gl_z=0..1,point(2,2)]", "GC");
  EXPECT_EQ(s_->Xmin(), x0);
  // Option 90 (the library's gl_animate) keeps its double in the block, and only that.
  Add(u"[gl_animate=0.25,point(3,3)]", "GD");
  EXPECT_EQ(s_->plotOption, 0.25);
  EXPECT_EQ(s_->Xmin(), x0);
  EXPECT_EQ(s_->window[GEO_XTICK], 2);
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

class GeoPlotTouch : public GeoEntryLineView {
 protected:
  int32_t Touch(uint32_t type, int32_t x, int32_t y, int32_t ox = 0, int32_t oy = 0) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    e.words[1] = PackPoint(ox, oy);
    return view_->OnPointer(&e, 0);
  }
};

// The touch states: press, release, long press and moves in each state, against the Part's table.
TEST_F(GeoPlotTouch, PressMoveLongPressAndReleaseInEachState) {
  Add(u"point(4,3)", "GA");
  Open();
  gDesktop->SetFocus(view_);
  double xs, ys;
  view_->PixelSize(&xs, &ys);
  // Press on empty space, a second press refused, release.
  EXPECT_EQ(Touch(EVENT_POINTER_DOWN, 40, 50), 1);
  EXPECT_EQ(view_->touchState, 1);
  EXPECT_EQ(s_->cursorPixel[0], 40);
  EXPECT_EQ(s_->cursorPixel[1], 50);
  EXPECT_EQ(Touch(EVENT_POINTER_DOWN, 60, 60), 0);
  EXPECT_EQ(Touch(EVENT_POINTER_MOVE, 40, 50), 1);
  EXPECT_EQ(Touch(EVENT_POINTER_UP, 40, 50), 1);
  EXPECT_EQ(view_->touchState, 0);
  EXPECT_EQ(Touch(EVENT_POINTER_MOVE, 40, 50), 0) << "no touch active";
  EXPECT_EQ(Touch(EVENT_TAP, 40, 50), 1);
  EXPECT_EQ(Touch(EVENT_PINCH, 40, 50), 0);
  EXPECT_EQ(Touch(EVENT_ROTATE, 40, 50), 0);
  // A move on empty space pans: the content follows the finger, the cursor goes with it.
  const double xmin = s_->Xmin(), ymin = s_->Ymin();
  Touch(EVENT_POINTER_DOWN, 40, 50);
  EXPECT_EQ(Touch(EVENT_DRAG, 10, -6, 10, -6), 1);
  EXPECT_EQ(view_->touchState, 2);
  EXPECT_NEAR(s_->Xmin(), xmin - 10 * xs, 1e-12);
  EXPECT_NEAR(s_->Ymin(), ymin - 6 * ys, 1e-12);
  EXPECT_EQ(s_->cursorPixel[0], 50);
  EXPECT_EQ(s_->cursorPixel[1], 44);
  Touch(EVENT_POINTER_UP, 50, 44);
  EXPECT_EQ(view_->touchState, 0);
  // A long press, then a move: still a pan.
  Touch(EVENT_POINTER_DOWN, 40, 50);
  EXPECT_EQ(Touch(EVENT_LONG_PRESS, 40, 50), 1);
  EXPECT_EQ(view_->touchState, 3);
  Touch(EVENT_DRAG, 4, 0, 4, 0);
  EXPECT_EQ(view_->touchState, 2);
  Touch(EVENT_POINTER_UP, 44, 50);
  // A move that starts on the only draggable figure drags it and the point follows the finger.
  double px, py, x, y;
  view_->Densities(&px, &py);
  view_->WorldToPixel(4, 3, px, py, &x, &y);
  const int32_t fx = int32_t(std::lround(x)), fy = int32_t(std::lround(y));
  Touch(EVENT_POINTER_DOWN, fx, fy);
  EXPECT_EQ(view_->selection, std::vector<int32_t>{0});
  EXPECT_EQ(Touch(EVENT_DRAG, 20, 10, 20, 10), 0) << "reported as not handled";
  EXPECT_EQ(view_->touchState, 5);
  EXPECT_EQ(view_->moving, 1);
  EXPECT_EQ(s_->plotFlags & 1u, 1u);
  EXPECT_EQ(Touch(EVENT_DRAG, 20, 10, 20, 10), 1);
  EXPECT_EQ(s_->cursorPixel[0], fx + 20);
  double wx, wy;
  view_->PixelToWorld(fx + 20, fy + 10, &wx, &wy);
  GeoRoundCoordinate(&wx, s_->Xmin(), s_->Xmax());
  GeoRoundCoordinate(&wy, s_->Ymin(), s_->Ymax());
  CasRef moved(CasVectorElement(s_->values, 0));
  std::vector<CasGeoPiece> pieces = Walk(moved.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].xy[0], wx, 1e-12);
  EXPECT_NEAR(pieces[0].xy[1], wy, 1e-12);
  EXPECT_EQ(Touch(EVENT_POINTER_UP, fx + 20, fy + 10), 1);
  EXPECT_EQ(view_->touchState, 0);
  EXPECT_EQ(view_->moving, 0);
  EXPECT_EQ(s_->plotFlags & 1u, 0u);
}

// Drags against a full recomputation and against the figures' geometry: 100 seeded moves of a
// point carry its dependents and the calculations as a full recomputation does; a point on a
// circle stays on it; a slider's scale maps columns 64 and 192 to its ends.
TEST_F(GeoPlotTouch, DragsAgreeWithAFullRecomputationAndKeepPointsOnTheirCurves) {
  Add(u"point(1,1)", "GA");
  Add(u"point(4,-2)", "GB");
  Add(u"segment(GA,GB)", "GC");
  Add(u"midpoint(GA,GB)", "GD");
  Add(u"circle(GD,GB)", "GE");
  Add(u"element(GE,0.25)", "GG");
  Add(u"element(-2 .. 6)", "GH");
  CasRef calcs(CasGeoParse(u"[distance(GA,GB),0]"));
  ReplaceField(s_->numCalcs, calcs.release());
  Open();
  Paint();
  CasRef ga(CasGeoIdentifier("GA"));
  ASSERT_EQ(view_->StartDrag(ga.get()), 1);
  EXPECT_EQ(view_->dependents, (std::vector<int32_t>{0, 2, 3, 4, 5}));
  uint32_t seed = 20240917;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < 100; ++i) {
    s_->anchorPixel[0] = s_->cursorPixel[0], s_->anchorPixel[1] = s_->cursorPixel[1];
    s_->cursorPixel[0] = 20 + int32_t(next() % 240);
    s_->cursorPixel[1] = 20 + int32_t(next() % 150);
    ASSERT_EQ(view_->DragFigure(), 1);
    const std::string partial = Text(s_->values);
    view_->moving = 0;
    GeoRecompute(s_);
    view_->moving = 1;
    ASSERT_EQ(Text(s_->values), partial) << "move " << i;
    std::vector<CasGeoPiece> a = Walk(CasRef(CasVectorElement(s_->values, 0)).get());
    std::vector<CasGeoPiece> b = Walk(CasRef(CasVectorElement(s_->values, 1)).get());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    CasRef d(CasVectorElement(s_->numValues, 0));
    double re = 0, im = 0;
    ASSERT_TRUE(CasGeoComplexOf(d.get(), &re, &im)) << Text(d.get());
    ASSERT_NEAR(re, std::hypot(a[0].xy[0] - b[0].xy[0], a[0].xy[1] - b[0].xy[1]), 1e-9) << "move " << i;
  }
  view_->CancelConstruction();
  // The point on the circle, dragged by the keys, stays on it.
  CasRef gg(CasGeoIdentifier("GG"));
  ASSERT_EQ(view_->StartDrag(gg.get()), 1);
  for (int i = 0; i < 12; ++i) {
    s_->anchorPixel[0] = s_->cursorPixel[0], s_->anchorPixel[1] = s_->cursorPixel[1];
    view_->MoveCursorX(i % 2 ? 13 : -9);
    view_->MoveCursorY(i % 3 ? 7 : -11);
    std::vector<CasGeoPiece> circle = Walk(CasRef(CasVectorElement(s_->values, 4)).get());
    std::vector<CasGeoPiece> point = Walk(CasRef(CasVectorElement(s_->values, 5)).get());
    ASSERT_EQ(circle.size(), 1u);
    ASSERT_EQ(point.size(), 1u);
    EXPECT_NEAR(std::hypot(point[0].xy[0] - circle[0].xy[0], point[0].xy[1] - circle[0].xy[1]), circle[0].radius, 1e-12)
        << "move " << i;
  }
  view_->CancelConstruction();
  // The slider: column 64 its lower end, 192 its upper.
  CasRef gh(CasGeoIdentifier("GH"));
  ASSERT_EQ(view_->StartDrag(gh.get()), 1);
  EXPECT_EQ(view_->sliderRow, 1);
  for (auto [column, end] : {std::pair{GEO_SLIDER_LEFT, -2.0}, {GEO_SLIDER_RIGHT, 6.0}}) {
    s_->anchorPixel[0] = -1;
    s_->cursorPixel[0] = column;
    ASSERT_EQ(view_->DragFigure(), 1);
    // The slider's value: parameter(name, a, b, value, resolution).
    CasRef slider(GeoValueByName(s_, "GH"));
    CasRef arguments(CasGeoCallArguments(slider.get()));
    CasRef value(CasVectorElement(arguments.get(), 3));
    double re = 0, im = 0;
    ASSERT_TRUE(CasGeoComplexOf(value.get(), &re, &im)) << Text(slider.get());
    EXPECT_NEAR(re, end, 1e-12) << column;
  }
  view_->CancelConstruction();
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

// Hostile values end in bounded time and bounded stack: a vector nested 100,000 deep, a bitmap of
// 10^6 rows and one of a 10^6-bit row, and animations nested deeper than the walk goes.
TEST_F(GeoPlotView, HostileValuesAreDrawnInBoundedTimeAndStack) {
  Open();
  CasRef value(Cas(u"point(1,2)"));
  for (int i = 0; i < 100000; ++i) {
    const void* inner[1] = {value.get()};
    value.Reset(CasGeoList(1, inner, false));
  }
  EXPECT_TRUE(Walk(value.get()).empty());
  Paint();
  GeoDrawCasObject(view_, -1, value.get(), GeoDrawArea{1, 1, 0, 0, view_->PlotWidth(), view_->PlotHeight()});
  // Released from the outside in, each level's element held first: the library frees nested values
  // recursively, which a sanitizer build's larger frames cannot do 100,000 deep.
  while (value && GeoCount(value.get()) == 1) value.Reset(CasVectorElement(value.get(), 0));
  value.Reset();
  CasRef rows(Cas(u"bitmap(seq(1,k,1,1000000),0,0)"));
  std::vector<CasGeoPiece> pieces = Walk(rows.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].rows.size(), size_t(CAS_GEO_BITMAP_LIMIT));
  CasRef wide(Cas(u"bitmap([2^1000000-1,1],0,0)"));
  pieces = Walk(wide.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].rows[0].size(), size_t(CAS_GEO_BITMAP_LIMIT));
  // animation([animation([… point …], point)], point), 200 deep: frame 0 goes down the chain.
  CasRef point(Cas(u"point(0,0)"));
  CasRef animation(CasGeoCopy(point.get()));
  for (int i = 0; i < 200; ++i) {
    const void* frames[2] = {animation.get(), point.get()};
    CasRef list(CasGeoList(2, frames, false));
    const void* argument[1] = {list.get()};
    animation.Reset(CasGeoApply("animation", 1, argument));
    ASSERT_NE(animation.get(), nullptr);
  }
  EXPECT_TRUE(Walk(animation.get(), 0).empty()) << "the first frames lie below the walk's depth";
  EXPECT_EQ(Walk(animation.get(), 1).size(), 1u) << "frame 1 is a point at the top";
  // Windows that options set to no width and to an astronomic one: units of no pixels and of more
  // pixels than an integer holds (the unit markers' ends stay in range; the sanitizer build checks).
  Add(u"[gl_x=0..0,gl_y=-1e300..1e300,point(0,0)]", "GA");
  Paint();
  Add(u"[gl_x=-1e-300..1e-300,gl_y=-1e-300..1e-300,point(0,0)]", "GB");
  Paint();
  EXPECT_LT(s_->Xmax() - s_->Xmin(), 1e-299) << "the options' window was taken";
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

std::u16string Wide(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return std::u16string(b, b + std::strlen(b));
}

// The eight point marks at half-sizes 2 and 5, each by pixels its shape must and must not set.
TEST_F(GeoPlotView, TheEightPointMarksAtTwoHalfSizes) {
  Open();
  struct Case {
    uint32_t style;
    int32_t s;
    std::vector<std::pair<int32_t, int32_t>> set, clear;  // offsets from the centre
  };
  const Case cases[] = {
      {0, 5, {{-5, -5}, {5, 5}, {-5, 5}, {5, -5}, {0, 0}}, {{0, -5}, {-5, 0}}},
      {1, 5, {{-5, 0}, {0, -5}, {5, 0}, {0, 5}}, {{-5, -5}, {0, 0}}},
      {2, 5, {{0, -5}, {0, 5}, {-5, 0}, {5, 0}, {0, 0}}, {{-5, -5}, {5, 5}}},
      {3, 5, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {0, -5}}, {{0, 0}, {-6, 0}}},
      {4, 5, {}, {{0, 0}, {-5, -5}, {5, 0}}},
      {5, 5, {{-5, 0}, {0, -5}, {5, 0}, {0, 0}}, {{0, 5}, {-5, -5}}},
      {6, 5, {{-5, 0}, {5, 0}, {-5, -5}, {5, 5}, {-5, 5}}, {{0, -5}, {0, 5}}},
      {7, 5, {{0, 0}, {3, 0}}, {{5, 0}, {0, 5}}},  // the layer's fill of radius 4 has three corners
      {7, 2, {{0, 0}, {1, 0}}, {{0, 1}, {-1, 0}, {2, 0}}},
      {0, 2, {{-2, -2}, {2, 2}, {-2, 2}}, {{0, -2}, {3, 3}}},
      {3, 2, {{-2, -2}, {2, 2}, {0, 2}}, {{0, 0}}},
  };
  const int32_t cx = 100, cy = 100;
  for (const Case& c : cases) {
    view_->colour = 0x7fff;
    view_->Fill(cx - 10, cy - 10, 21, 21);
    view_->colour = GeoColour(4);
    DrawPointMark(view_, 0, 0, cx, cy, c.s, c.style);
    for (auto [dx, dy] : c.set) EXPECT_EQ(Pixel(cx + dx, cy + dy), GeoColour(4)) << c.style << "/" << c.s << " " << dx << "," << dy;
    for (auto [dx, dy] : c.clear) EXPECT_EQ(Pixel(cx + dx, cy + dy), 0x7fff) << c.style << "/" << c.s << " " << dx << "," << dy;
  }
}

// A point on pixel column 0 is not drawn, one on column 1 is; a name shows only with the labels on
// and the hidden-name bit clear; label offsets and the measure of a long label.
TEST_F(GeoPlotView, PointsAtTheEdgeAndTheRulesOfLabels) {
  s_->displayFlags |= 0x100;  // no frame
  s_->axes = 0;
  Open();
  double px, py;
  view_->Densities(&px, &py);
  const double row = s_->Ymax() - 50 / py;
  // A fifth of a pixel left of column 0 (rounded to it, but not inside the plot), and column 1.
  const std::u16string at0 = u"point(" + Wide(s_->Xmin() - 0.2 / px) + u"," + Wide(row) + u",display=point_point)";
  const std::u16string at1 = u"point(" + Wide(s_->Xmin() + 1 / px) + u"," + Wide(row - 20 / py) + u",display=point_point)";
  Add(at0.c_str(), "GA");
  Add(at1.c_str(), "GB");
  s_->cursorPixel[0] = 200, s_->cursorPixel[1] = 150;
  view_->selection.clear();
  Paint();
  const uint16_t bg = Pixel(250, 10);
  EXPECT_EQ(Pixel(0, 50), bg) << "column 0";
  EXPECT_NE(Pixel(1, 70), bg) << "column 1";
  // The name's text: shown, hidden by the bit, none with the labels off; in CAS mode without its G.
  const struct {
    const char* name;
    bool cas;
    const char* shown;
  } names[] = {{"GAB", true, "AB"}, {"G", true, "G"}, {"GA", false, "GA"}, {"P", true, "P"}};
  for (const auto& n : names) EXPECT_EQ(GeoLabelName(n.name, n.cas), n.shown) << n.name;
  int32_t dx, dy;
  const int32_t h = view_->FontHeight(), w = view_->TextWidth("GA");
  const int32_t quadrants[4][2] = {{3, 1}, {-(w + 3), 1}, {-(w + 3), h - 2}, {3, h - 2}};
  for (uint32_t q = 0; q < 4; ++q) {
    LabelOffset(view_, "GA", q, h, &dx, &dy);
    EXPECT_EQ(dx, quadrants[q][0]) << q;
    EXPECT_EQ(dy, quadrants[q][1]) << q;
  }
  EXPECT_EQ(view_->TextWidth(std::string(128, 'a')), 512);
  EXPECT_LT(view_->TextWidth(std::string(127, 'i')), 512);
}

// Labels drawn or not: with labelMode 0 no name shows even with the hidden-name bit clear, and the
// bit hides one (the points far from anything else, so only a label can ink around them).
TEST_F(GeoPlotView, LabelsFollowTheLabelModeAndTheHiddenNameBit) {
  s_->axes = 0;
  Add(u"point(4,3)", "GA");
  Add(u"point(-4,3,display=hidden_name)", "GB");
  std::vector<CasGeoPiece> gb = Walk(CasRef(CasVectorElement(s_->values, 1)).get());
  ASSERT_EQ(gb.size(), 1u);
  ASSERT_TRUE(gb[0].attribute >> 31) << gb[0].attribute;
  OpenWithTheCursorAt(10, 190);
  ASSERT_NE(view_, nullptr);
  // Pixels in the label's box beside each point that are not the background.
  uint16_t bg = 0;
  auto inked = [&](double wx, double wy) {
    double px, py, x, y;
    view_->Densities(&px, &py);
    view_->WorldToPixel(wx, wy, px, py, &x, &y);
    // Around the point in every quadrant, its own mark left out.
    const int32_t cx = int32_t(std::lround(x)), cy = int32_t(std::lround(y));
    const int32_t w = view_->TextWidth("GA") + 6, h = view_->FontHeight() + 2;
    int32_t n = 0;
    for (int32_t j = cy - h; j <= cy + h; ++j)
      for (int32_t i = cx - w; i <= cx + w; ++i)
        if (std::abs(i - cx) > 4 || std::abs(j - cy) > 4) n += Pixel(i, j) != bg;
    return n;
  };
  Paint();
  bg = Pixel(250, 10);
  EXPECT_GT(inked(4, 3), 0) << "GA labelled";
  EXPECT_EQ(inked(-4, 3), 0) << "GB's name hidden";
  s_->labelMode = 0;
  Paint();
  EXPECT_EQ(inked(4, 3), 0) << "no names with the labels off";
}

}  // namespace
}  // namespace geotest
