// The Plot view of the Geometry app opened through its view row on a headless desktop over the
// test's figure, and closed again with the test.
#pragma once

#include <cmath>

#include "apps/geometry/geoplot.h"
#include "frozen_desktop.h"
#include "geometry_fixture.h"

namespace geotest {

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
    view_ = geometry::OpenedGeoPlot();
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(s_->plotView, view_);
  }
  void TearDown() override {
    if (view_) {
      const AppViewEntry& row = app_->header.record->views[APP_VIEW_PLOT];
      row.leaveHook(&row);
      EXPECT_EQ(s_->plotView, nullptr);
      EXPECT_EQ(geometry::OpenedGeoPlot(), nullptr);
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
  // The cursor on the pixel of the world point.
  void CursorAt(double wx, double wy) {
    double px, py, x, y;
    view_->Densities(&px, &py);
    view_->WorldToPixel(wx, wy, px, py, &x, &y);
    s_->cursorPixel[0] = int32_t(std::lround(x));
    s_->cursorPixel[1] = int32_t(std::lround(y));
  }

  frameworktest::FrozenDesktop screen_;
  geometry::CGeoPlot* view_ = nullptr;
};

}  // namespace geotest
