// Plot windows in the window fixture: the core object with a soft-key bar on the desktop, and
// placements over the desktop.
#pragma once

#include "ui/menubar/menubar.h"
#include "window_fixture.h"

class PlotWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    bar = new Cmenu(desktop);
    core->menuBar = bar;
  }
  void TearDown() override {
    delete bar;
    core->menuBar = nullptr;
    WindowTest::TearDown();
  }
  BitmapTemplate Placement(int32_t x, int32_t y, int32_t w, int32_t h) {
    parent_ = desktop;
    return BitmapTemplate{&parent_, x, y, w, h};
  }
  Cmenu* bar = nullptr;
  Cbitmap* parent_ = nullptr;
};
