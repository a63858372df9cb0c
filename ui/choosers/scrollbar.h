// The 5-pixel vertical scroll bar of lists, choosers, forms and equation lists.
#pragma once

#include <cstdint>

class Cbitmap;

// Draws the bar for total rows of which visible show from first on, in a column at (x, y) of
// height h; 0 (nothing drawn) when everything is visible, else 1.
int32_t DrawScrollBar(Cbitmap* window, int32_t x, int32_t y, int32_t h, int32_t total, int32_t first,
                      int32_t visible, uint16_t colour);
