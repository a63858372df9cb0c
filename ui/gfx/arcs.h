// Angles in 4096ths of a turn (0 points right, growing toward +y: clockwise on the screen), the sine
// table, circles, arcs, sectors, ellipse arcs and the equation writer's parenthesis.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

// sin(angle) in 16.16 from a 256-entry table: entry ((angle >> 4) and 0xff) shifted left 4.
int32_t TableSine(int32_t angle);
inline int32_t TableCosine(int32_t angle) { return TableSine(angle + 1024); }
// The 256 entries, round(4096 × sin(2π i / 256)).
const int16_t* SineTable();

constexpr int32_t ARC_NO_FILL = -1;

// A circle, an arc from start to end or, with a fill colour, a sector; mirror measures the angles
// the other way round. 0.
int32_t DrawArc(Cbitmap* window, int32_t cx, int32_t cy, int32_t mirror, int32_t radius, uint16_t colour,
                int32_t start, int32_t end, int32_t fill);
// An elliptic arc from start to end: points from the sine table joined by lines.
void DrawEllipseArc(Cbitmap* window, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                    uint16_t colour);
// A parenthesis of the given height in five strokes; left 1 opens, 0 closes.
void DrawParenthesis(Cbitmap* window, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour,
                     int32_t left);
