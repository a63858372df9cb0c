// The signed area's shading: the rows between the curve and the x axis, column by column between
// two columns, each pixel exclusive-or'ed with a palette entry chosen by whether the row lies
// above or below the axis and by a fill pattern, so that shading the same columns again restores
// the picture.
#pragma once

#include <cstdint>

#include "ui/plotviews/sketch.h"

namespace Grapher {

constexpr int32_t SHADE_MASK_ROWS = 256;
constexpr int32_t SHADE_KIND_ABOVE = 0;
constexpr int32_t SHADE_KIND_BELOW = 1;

// The six exclusive-or colours (kind × 2 + pattern bit) for the theme background.
const uint16_t* ShadePalette(uint16_t background);
// The pattern bit of kind at (column, row).
int32_t ShadePatternBit(int32_t kind, int32_t column, int32_t row);
// Shades columns first … last (either order, inclusive) under the model's current item.
void ShadeArea(CSketch* window, int32_t first, int32_t last);

// The area tool's callbacks of handler table 4 installed.
void InstallAreaShading();

}  // namespace Grapher
