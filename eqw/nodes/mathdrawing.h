// The drawing every math node shares: fixed glyph strings in the text nodes' style, the stretched
// parentheses and braces, and the loop that draws a template's stroke list with the window's
// primitives, all in the paint colour.
#pragma once

#include <cstdint>

#include "eqw/nodes/templatestrokes.h"

class Cwindow;
struct LayoutContext;

// text with its top-left corner at (x, top), in the formula's size, clipped to the window.
void DrawGlyphString(Cwindow* window, const char16_t* text, int32_t x, int32_t top, uint32_t colour,
                     const LayoutContext* context);
// Both parentheses on one box.
void DrawParenthesisPair(Cwindow* window, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// A brace at the left edge of the box (left set) or in the four columns at its right edge.
void DrawCurlyBrace(Cwindow* window, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, bool left);
void DrawStrokes(Cwindow* window, const EqwStrokeList& strokes, uint32_t colour, const LayoutContext* context);
