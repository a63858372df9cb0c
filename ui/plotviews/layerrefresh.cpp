/*
 * Repaints part of a layered plot window through its compose span.
 */
#include "ui/plotviews/layerrefresh.h"

#include "ui/windows/window.h"

void RefreshLayerRect(const PlotLayer* layer, const int32_t rect[4]) {
  if (!layer || !layer->window || !layer->compose) return;
  PlotLayerSpanArgument argument{layer, 0, 0};
  RootOffset(layer->window, &argument.rootX, &argument.rootY);
  // FillClipped gets inclusive ends: {10, 20, 30, 40} becomes 10, 20 to 29, 39. The argument is a
  // local, so its address is valid only during this call.
  layer->window->FillClipped(rect[0], rect[1], rect[2] - 1, rect[3] - 1, reinterpret_cast<uintptr_t>(&argument),
                             layer->compose);
}
