// What a document node draws, as a list of fills, texts and inversions with their positions and
// styles: the nodes compute it, and one loop draws it into the bitmap of the window.
#pragma once

#include <cstdint>
#include <vector>

class Cbitmap;

struct EqwPaintItem {
  enum Kind : uint8_t { FILL, TEXT, INVERT };
  Kind kind;
  int32_t x;
  int32_t y;
  int32_t width;   // FILL and INVERT
  int32_t height;  // FILL and INVERT
  const char16_t* text;  // TEXT: zero-terminated, owned by the node that made the item
  uint32_t attributes;   // TEXT: the TextAttributes word
  uint32_t colours;      // TEXT: text colour + background × 65536; FILL: the colour
};

using EqwPaintList = std::vector<EqwPaintItem>;

// Draws the items in order; nothing without a bitmap.
void DrawPaintItems(Cbitmap* bitmap, const EqwPaintList& items);
