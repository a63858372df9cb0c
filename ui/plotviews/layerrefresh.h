// The refresh of a rectangle of a layered plot window: each visible piece goes to the layer's
// compose span, which writes the layers into the root's pixels.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

class Cwindow;

struct PlotLayer {
  Cwindow* window = nullptr;  // the plot window the layer belongs to
  int32_t originX = 0, originY = 0;  // the layer's own origin
  SpanOperation compose = nullptr;   // the framework's layer span
};

// The argument each piece reaches the compose span with.
struct PlotLayerSpanArgument {
  const PlotLayer* layer;
  int32_t rootX, rootY;  // the window's offset in its root
};

// Rectangle {x0, y0, x1, y1} of the layer's window (x1 and y1 exclusive), clipped by the window's
// children and what covers it, piece by piece to the layer's compose span.
void RefreshLayerRect(const PlotLayer* layer, const int32_t rect[4]);
