// The Plot view over a figure on a headless desktop: its coordinates, its drawing of each object
// kind at the pixels Python computes from the CAS values and the window, its zoom, its cursor keys
// on the frozen clock and the drag of a point.
#include "apps/geometry/geodraw.h"
#include "apps/geometry/geoplot.h"
#include "frozen_desktop.h"
#include "geometry_fixture.h"

#include <cmath>

namespace geotest {
namespace {

using namespace geometry;

class GeoPlotView : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    if (HasFatalFailure()) return;
    screen_.Open();
  }
  void Open() {
    const AppViewEntry& row = app_->header.record->views[APP_VIEW_PLOT];
    ASSERT_NE(row.openHook, nullptr);
    ASSERT_EQ(row.openHook(&row), 1);
    view_ = OpenedGeoPlot();
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(s_->plotView, view_);
  }
  void TearDown() override {
    if (view_) {
      const AppViewEntry& row = app_->header.record->views[APP_VIEW_PLOT];
      row.leaveHook(&row);
      EXPECT_EQ(s_->plotView, nullptr);
      EXPECT_EQ(OpenedGeoPlot(), nullptr);
    }
    core_->viewWindow = nullptr;
    screen_.Close();
    mirel::host::FreezeClock(false);
    GeoTest::TearDown();
  }
  void Paint() {
    view_->flags |= WINDOW_REDRAW;
    view_->Paint();
  }
  uint16_t Pixel(int32_t x, int32_t y) { return view_->GetPixel(x, y); }

  frameworktest::FrozenDesktop screen_;
  geometry::CGeoPlot* view_ = nullptr;
};

TEST_F(GeoPlotView, OpensOnTheDefaultWindowWithTheCursorInTheMiddle) {
  Open();
  Paint();
  EXPECT_EQ(s_->cursorPixel[0], 143);
  EXPECT_EQ(s_->cursorPixel[1], 101);
  EXPECT_EQ(view_->statusText, "Pointer  0,0");
  EXPECT_EQ(s_->paintCount, 1u);
  Paint();
  EXPECT_EQ(s_->paintCount, 2u);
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
