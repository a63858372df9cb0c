// Small routines of the plot windows and the apps' list views: a patterned XOR line, the split of
// two overlapping rectangles into the areas only one covers, the placement of a table cell's
// texts, a sequence index read as a linear form in N, and a numeric item label.
#pragma once

#include <cstdint>

#include "numbers/values.h"

// A rectangle of pixels; x1 and y1 are exclusive.
struct PlotRect {
  int32_t x0, y0, x1, y1;
};

// ---- Patterned lines ----

// 16-bit pixels, rows strideBytes apart.
struct PixelTarget {
  uint16_t* pixels;
  int32_t strideBytes;
};

// The clip rectangle of a patterned line (within the target) with what it draws: the colour pair
// (colour A in the low half, colour B in the high half) and the pattern word (bits 0-11 along x,
// 16-27 along y, each of period 12).
struct PatternLineClip {
  PlotRect clip;
  uint32_t colours;
  uint32_t pattern;
};

// XORs the 4-connected pixels of the segment from pixel (x0, y0) to pixel (x1, y1) that lie in
// the clip rectangle: with colour A where the x and y pattern bits agree, colour B elsewhere.
// Drawing the same line twice restores the pixels.
void PatternLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const PatternLineClip* clip, const PixelTarget* target);

// ---- Rectangle split ----

inline constexpr uint8_t SPLIT_OWNER_FIRST = 1;
inline constexpr uint8_t SPLIT_OWNER_SECOND = 0;

struct RectSplit {
  int32_t count;  // 0 to 4
  PlotRect pieces[4];
  uint8_t owner[4];  // SPLIT_OWNER_FIRST: the piece lies only in a; SPLIT_OWNER_SECOND: only in b
};

// The areas that only one of a and b covers: a and b themselves when they do not overlap, else
// the top band, the bottom band, the left part and the right part of the common rows, as exist.
RectSplit SplitRectangles(const PlotRect& a, const PlotRect& b);

// ---- Cell texts ----

inline constexpr uint32_t CELL_PAINTER_FLAG_LOWERED = 0x40;  // texts one pixel lower, left-aligned
inline constexpr int32_t CELL_ALIGN_LEFT = 0;
inline constexpr int32_t CELL_ALIGN_PAINTER = 2;  // the painter's own alignment

// The numeric view's cell painter as the cell-text routines reach it; the view layer fills it.
struct CellPainterHooks {
  uint32_t (*flags)(const void* painter) = nullptr;
  void (*drawText)(void* painter, int32_t x, int32_t y, const char16_t* text, int32_t alignment) = nullptr;
};
const CellPainterHooks& GetCellPainterHooks();
CellPainterHooks* MutableCellPainterHooks();

// The three texts of a table cell.
struct CellTexts {
  const char16_t* texts[3];
};

// Nothing for an empty rectangle; otherwise the text at (x0 + 1, y0 + 1) left-aligned when the
// painter has CELL_PAINTER_FLAG_LOWERED, else at (x0 + 1, y0) in the painter's alignment.
void DrawCellText(void* painter, const PlotRect& rect, const char16_t* text);
// DrawCellText for each of the cell's three texts in its own rectangle.
void DrawCellTexts(void* painter, const PlotRect rects[3], const CellTexts* cell);

// ---- Sequence index ----

struct LinearForm {
  int32_t slope;
  int32_t constant;
  uint8_t valid;
};

// The value as slope × N + constant: an integer, N, and their sums, differences, negations,
// parentheses and products with a constant. Invalid for anything else and on any 32-bit overflow.
LinearForm LinearFormInN(const CalcValue* value);

// ---- Labels ----

// The decimal text of index + 1 in the shared text buffer.
const char16_t* NumberItemLabel(int32_t index);
