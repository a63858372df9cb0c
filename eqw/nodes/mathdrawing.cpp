/*
 * Turns glyph strings, brackets and stroke lists into calls on the window's drawing primitives.
 * DrawStrokes walks a list and sends each stroke either straight to a primitive or to one of the
 * helpers here, which nodes can also call directly. Colours are cut to 16 bits where a primitive
 * takes them, and without a window nothing is drawn.
 */
#include "eqw/nodes/mathdrawing.h"

#include "eqw/nodes/nodemetrics.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/arcs.h"
#include "ui/gfx/lines.h"
#include "ui/menubar/keyfaces.h"
#include "ui/windows/window.h"

// Takes its size from StyleFontSize, as the text layout does, so glyphs match the space measured
// for them.
void DrawGlyphString(Cwindow* window, const char16_t* text, int32_t x, int32_t top, uint32_t colour,
                     const LayoutContext* context) {
  if (!window || !text || !text[0]) return;
  TextStyle style = PackTextStyle(StyleFontSize(context), TEXT_WIDTH_TO_EDGE, 0, uint16_t(colour), 0,
                                  GetThemeColor(), 0, 1, 0, 0, TEXT_NO_LIMIT, 0, 0, 0, 0, 0, 0);
  DrawText(window, text, x, top, style.attributes, style.colours);
}

void DrawParenthesisPair(Cwindow* window, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (!window) return;
  DrawParenthesis(window, x, y, w, h, uint16_t(colour), 1);
  DrawParenthesis(window, x, y, w, h, uint16_t(colour), 0);
}

// For a left brace at x = 10, y = 0, h = 9, the tips are at (12, 0) and (12, 8), the point at (10,
// 4), and the stem fills column 11 in rows 1 to 3 and 5 to 7. For a right brace with w = 20 the
// columns are 26, 27 and 28.
void DrawCurlyBrace(Cwindow* window, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, bool left) {
  if (!window) return;
  uint16_t c = uint16_t(colour);
  int32_t m = y + h / 2;
  int32_t e = y + h;
  // The tips point away from the content, the middle point toward the outside.
  int32_t tip = left ? x + 2 : x + w - 4;
  int32_t stem = left ? x + 1 : tip + 1;
  int32_t point = left ? x : tip + 2;
  // A box too low for a stem gets none (the line primitive would draw an empty range reversed).
  auto stemLine = [&](int32_t from, int32_t to) {
    if (from <= to) window->DrawVLine(stem, from, to, c);
  };
  window->SetPixel(tip, y, c);
  stemLine(y + 1, m - 1);
  window->SetPixel(point, m, c);
  stemLine(m + 1, e - 2);
  window->SetPixel(tip, e - 1, c);
}

void DrawStrokes(Cwindow* window, const EqwStrokeList& strokes, uint32_t colour, const LayoutContext* context) {
  if (!window) return;
  uint16_t c = uint16_t(colour);
  // List order is paint order: a later stroke covers an earlier one where they overlap.
  for (const EqwStroke& s : strokes) {
    switch (s.kind) {
      case EqwStrokeKind::PIXEL:
        window->SetPixel(s.x0, s.y0, c);
        break;
      case EqwStrokeKind::HLINE:
        window->DrawHLine(s.x0, s.x1, s.y0, c);
        break;
      case EqwStrokeKind::VLINE:
        window->DrawVLine(s.x0, s.y0, s.y1, c);
        break;
      case EqwStrokeKind::LINE:
        DrawLine(window, s.x0, s.y0, s.x1, s.y1, c);
        break;
      // x1 and y1 go in as width and height, so code that moves a stroke must shift only x0 and y0
      // for box kinds.
      case EqwStrokeKind::PARENTHESIS_PAIR:
        DrawParenthesisPair(window, s.x0, s.y0, s.x1, s.y1, colour);
        break;
      case EqwStrokeKind::CURLY_BRACE_LEFT:
        DrawCurlyBrace(window, s.x0, s.y0, s.x1, s.y1, colour, true);
        break;
      case EqwStrokeKind::SQUARE_BRACKET:
        DrawSquareBracket(window, s.x0, s.y0, s.y1, c, s.x1);
        break;
      case EqwStrokeKind::GLYPHS:
        DrawGlyphString(window, s.text, s.x0, s.y0, colour, context);
        break;
    }
  }
}
