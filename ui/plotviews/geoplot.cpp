/*
 * Forwards the plot's lines to the global DrawLine, adding the current colour.
 */
#include "ui/plotviews/geoplot.h"

#include "ui/gfx/lines.h"

void CGeoPlot::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { ::DrawLine(this, x0, y0, x1, y1, colour); }
