// The Plot view of the Geometry app opened through its view row on a headless desktop over the
// test's figure, and closed again with the test.
#pragma once

#include <cmath>

#include "apps/geometry/geoplot.h"
#include "home/commandline.h"
#include "ui/choosers/chooser.h"
#include "ui/messagebox/messagebox.h"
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
  // Opened with the cursor on a pixel and nothing selected, so that no figure is highlighted.
  void OpenWithTheCursorAt(int32_t x, int32_t y) {
    Open();
    if (!view_) return;
    s_->cursorPixel[0] = x, s_->cursorPixel[1] = y;
    view_->selection.clear();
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

// The same with the shared entry line lent to the app (the error icon's flash silenced, since it
// waits on the frozen clock); choosers, message boxes and the line's edit closed with the test.
class GeoEntryLineView : public GeoPlotView {
 protected:
  void SetUp() override {
    GeoPlotView::SetUp();
    if (HasFatalFailure()) return;
    line_ = entry_.Open(core_.get(), screen_.desktop);
    core_->flashSilenced = true;
  }
  void TearDown() override {
    CloseFocusedChoosers();
    while (auto* box = gDesktop ? dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0)) : nullptr)
      CMessageBox::Close(box, MESSAGE_CANCEL);
    if (line_ && line_->FieldEditDepth() > 0) line_->EndFieldEdit(nullptr);
    CloseViews();
    entry_.Close(core_.get());
    GeoPlotView::TearDown();
  }
  // The views a test opened besides the Plot view, closed before the line goes.
  virtual void CloseViews() {}

  frameworktest::LentEntryLine entry_;
  CCommandLine* line_ = nullptr;
};

}  // namespace geotest
