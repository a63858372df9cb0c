// Straight lines: the line record shared by the line spans, the plain, dithered and sub-pixel walks,
// and the colour mixing of the transparent spans.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

// Fields in their order; end points ordered so that x1 ≤ x2, in root coordinates (in 1/128 pixel
// for the fine spans).
struct LineRecord {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t colour1 = 0;  // plain: the colour in the low half; dithered: fields 0 and 1; fine two-tone: the pen
  uint32_t colour2 = 0;  // dithered: fields 2 and 3; fine two-tone: the exclusive-or pair (inner low, outer high)
};

// Where DrawLineRecord takes its colours: bit 0 of flags swaps the halves of each word.
struct LineColourSource {
  uint32_t flags = 0;
  uint32_t colour1 = 0, colour2 = 0;
};

// [LineRecord*] the segment clipped to the piece, one pixel per step, both ends.
void LineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
// [LineRecord*] the same walk; pixel (x, y) takes field 2 × (y and 1) + (x and 1) of the two colour
// words (0x8000 leaves it).
void DitherLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
// [LineRecord*, 1/128 pixel] a 4-connected staircase from the exact sub-pixel end points.
void FineLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
// [LineRecord*, 1/128 pixel] the staircase exclusive-or'ed in two tones: steps along the major axis
// take the inner colour, steps along the minor axis the outer one; the pen half of the segment's
// kind (low flat, high steep) is a dash mask of period 6 along the staircase.
void FineLineSpanTwoTone(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

// A one-pixel line between two points of the window, both ends included.
void DrawLine(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
// A line coloured by a 2 × 2 pattern: word 1 for even rows (low half even columns), word 2 for odd
// rows; an odd phase swaps the halves (x) or the words (y). Parity counts in window coordinates.
void DrawPatternedLine(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t word1,
                       uint32_t word2, int32_t xPhase, int32_t yPhase);
// Orders the end points by x (also in the caller's variables), then sorts the caller's y1 and y2
// into the bounding box; the record keeps the true segment moved by the window's root offset
// shifted left by shift bits (7: 1/128 pixel).
void SetupLineRecord(LineRecord* record, Cbitmap* window, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                     uint32_t colour1, uint32_t colour2, int32_t shift);
// The same for a window whose root offset is (ox, oy).
void SetupLineRecordAt(LineRecord* record, int32_t ox, int32_t oy, int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2, uint32_t colour1, uint32_t colour2, int32_t shift);
inline void SetupFineLine(LineRecord* record, Cbitmap* window, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                          uint32_t pen, uint32_t colours) {
  SetupLineRecord(record, window, x1, y1, x2, y2, pen, colours, 7);
}
// Per 5-bit channel (a × weight + b × (2^shift − weight)) >> shift.
uint16_t MixColours(uint16_t a, uint16_t b, uint32_t weight, uint32_t shift);
