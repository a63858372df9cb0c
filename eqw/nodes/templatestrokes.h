// The strokes and glyph strings a template draws, in window coordinates, as data: painting walks
// the list with the window's drawing primitives, and tests read it without a window.
#pragma once

#include <cstdint>
#include <vector>

enum class EqwStrokeKind : uint8_t {
  PIXEL,              // (x0, y0)
  HLINE,              // x0..x1 at y0, both ends included
  VLINE,              // y0..y1 at x0, both ends included
  LINE,               // (x0, y0) to (x1, y1)
  PARENTHESIS_PAIR,   // box (x0, y0, x1 = width, y1 = height)
  CURLY_BRACE_LEFT,   // box (x0, y0, x1 = width, y1 = height)
  GLYPHS,             // text with its top-left corner at (x0, y0)
};

struct EqwStroke {
  EqwStrokeKind kind;
  int32_t x0, y0, x1, y1;
  const char16_t* text;  // GLYPHS only: a constant string

  bool operator==(const EqwStroke& o) const;
};

using EqwStrokeList = std::vector<EqwStroke>;

inline void AddPixel(EqwStrokeList* out, int32_t x, int32_t y) {
  out->push_back({EqwStrokeKind::PIXEL, x, y, x, y, nullptr});
}
inline void AddHLine(EqwStrokeList* out, int32_t x0, int32_t x1, int32_t y) {
  out->push_back({EqwStrokeKind::HLINE, x0, y, x1, y, nullptr});
}
inline void AddVLine(EqwStrokeList* out, int32_t x, int32_t y0, int32_t y1) {
  out->push_back({EqwStrokeKind::VLINE, x, y0, x, y1, nullptr});
}
inline void AddLine(EqwStrokeList* out, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  out->push_back({EqwStrokeKind::LINE, x0, y0, x1, y1, nullptr});
}
inline void AddParenthesisPair(EqwStrokeList* out, int32_t x, int32_t y, int32_t w, int32_t h) {
  out->push_back({EqwStrokeKind::PARENTHESIS_PAIR, x, y, w, h, nullptr});
}
inline void AddCurlyBraceLeft(EqwStrokeList* out, int32_t x, int32_t y, int32_t w, int32_t h) {
  out->push_back({EqwStrokeKind::CURLY_BRACE_LEFT, x, y, w, h, nullptr});
}
inline void AddGlyphs(EqwStrokeList* out, const char16_t* text, int32_t x, int32_t y) {
  out->push_back({EqwStrokeKind::GLYPHS, x, y, 0, 0, text});
}
