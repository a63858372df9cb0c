// The square zoom of the geometry app's view: one of the ranges is widened about its centre so that
// a unit is as long across as down on the screen.
#pragma once

#include <cstdint>

#include "ui/fonts/textstyle.h"

// The geometry app's view ranges in its state block.
struct GeoViewState {
  double xMin, xMax, yMin, yMax;
  double xTick, yTick;
  double labelWidthFactor;  // label width in line heights
  uint8_t labelsShown;
};

// What the geometry app lends the zoom; installed by the app. A null entry is skipped.
struct GeometryViewLinks {
  GeoViewState* (*viewState)() = nullptr;      // of the current geometry app, null without one
  double (*tickSpacing)(double width) = nullptr;  // the app's round step for a range of that width
  void (*refreshView)() = nullptr;              // its view data after the x range changed
};
const GeometryViewLinks& GetGeometryViewLinks();
void InstallGeometryViewLinks(const GeometryViewLinks& links);

enum SquareZoomMode : int32_t {
  SQUARE_ZOOM_AUTO = 0,     // widens whichever range is more than 1 % too narrow
  SQUARE_ZOOM_X_FROM_Y = 1,
  SQUARE_ZOOM_Y_FROM_X = 2,
  // Any other mode only puts each range in order and recomputes the tick spacings.
};

// The zoom on the current geometry view: the ranges of the mode, then each pair in order and both
// tick spacings from the new widths.
void MakeSquareZoom(int32_t mode);
// The label style the zoom measures with, built on its first use and kept from then on.
const TextStyle& SquareZoomLabelStyle();
