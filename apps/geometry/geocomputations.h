// Small computations the Geometry views and the drawing of CAS plot objects share.
#pragma once

#include <cstdint>

namespace geometry {

// The 15-bit screen colour of a CAS colour index (1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan); 0 for 0 and every other index.
uint16_t GeoColour(int32_t index);
// The integer part of x + 0.5, truncated toward zero.
int32_t RoundHalfUp(double x);
// The CAS point x + y·i (a new copy): the two doubles as they are with direct, else each made
// exact within tolerance.
void* MakePoint(double x, double y, double tolerance, bool direct);
// The display attributes of a CAS plot command's argument list (a new copy).
void* PlotAttributesOf(const void* arguments);
// The text of a CAS string, else its printout (MemFree it).
char16_t* GenText(const void* value);

}  // namespace geometry
