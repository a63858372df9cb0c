// The geometry app's plot window as far as the window layer draws into it: its first own field is
// the current drawing colour, which its point and line drawing use.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

class CGeoPlot : public Cwindow {
 public:
  using Cwindow::Cwindow;
  void DrawPoint(int32_t px, int32_t py) { SetPixel(px, py, colour); }
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  uint16_t colour = 0;
};
