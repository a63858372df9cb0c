// Sub-pixel lines of the plot windows: end points in 1/128 pixel, the centre of pixel p at
// 128 p + 64, painted as a staircase without diagonal gaps through the window's clipped spans.
#pragma once

#include <cstdint>

class Cbitmap;
struct UncoveredArea;

namespace Grapher {

void DrawFineLine(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
// The same in a window whose uncovered area was found (a root given): the one piece straight to
// the span.
void DrawFineLine(const UncoveredArea& window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
// Exclusive-or in two tones (colours: inner low half, outer high half); the pen's low half dashes
// flat segments, its high half steep ones. Drawing the same segment twice restores the picture.
void DrawFineLineTwoTone(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pen,
                         uint32_t colours);

}  // namespace Grapher
