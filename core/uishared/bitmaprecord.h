// The plain bitmap record that every window and image shares, the pixel access of a bitmap with
// own pixels and the one signature of all span operations. The core's own spans (glyphs, blits)
// are written against this header; the bitmap class of the window system builds on it.
#pragma once

#include <cstdint>

class Cbitmap;

// RGB 5-5-5: red in bits 10-14, green 5-9, blue 0-4; bit 15 set is "no colour".
constexpr uint16_t COLOUR_NONE = 0x8000;
constexpr uint16_t COLOUR_WHITE = 0x7FFF;
constexpr uint16_t COLOUR_BLACK = 0;

constexpr uint32_t WINDOW_HIDDEN = 0x2;  // the only bit of the flags word the bitmap layer reads

// Field order is the record's. Images in read-only data are records of the same layout with no links.
struct TBitmap {
  int32_t x = 0;  // left edge in the parent's coordinates (0 for a root)
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t* pixels = nullptr;  // own storage; null with a parent, and for a root of zero area
  Cbitmap* parent = nullptr;
  Cbitmap* firstChild = nullptr;   // the bottom-most child
  Cbitmap* nextSibling = nullptr;  // the sibling directly above
  uint32_t childCount = 0;
  int32_t stride = 0;  // bytes per row of own pixels
  void* savedGeometry = nullptr;  // the window layer's stack of saved geometry, owned by the bitmap
  uint32_t flags = 0;
};

// Callers pass positions inside the bitmap: neither checks bounds.
inline uint16_t ReadPixel(const TBitmap* bitmap, int32_t x, int32_t y) {
  if (!bitmap->pixels) return COLOUR_NONE;
  auto* row = reinterpret_cast<const uint8_t*>(bitmap->pixels) + static_cast<intptr_t>(y) * bitmap->stride;
  return reinterpret_cast<const uint16_t*>(row)[x];
}
inline void WritePixel(TBitmap* bitmap, int32_t x, int32_t y, uint16_t value) {
  if (!bitmap->pixels) return;
  auto* row = reinterpret_cast<uint8_t*>(bitmap->pixels) + static_cast<intptr_t>(y) * bitmap->stride;
  reinterpret_cast<uint16_t*>(row)[x] = value;
}
// Row y of a bitmap with own pixels.
inline uint16_t* PixelRow(TBitmap* bitmap, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(bitmap->pixels) + static_cast<intptr_t>(y) * bitmap->stride);
}

// Called once per visible piece: the inclusive rectangle (x1, y1, x2, y2) is never empty and lies in
// the root, in the root's coordinates; the argument is a colour or a pointer to the span's record.
using SpanOperation = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root);
