// The spans of the primitives. Each works on the root's rows with the stride and does nothing when
// the root has no pixels; the walk hands them pieces inside the root.
#include <cstring>

#include "ui/gfx/bitmap.h"

// Sixteen pixels at a time: a cleared plot is most of a frame's writes.
void FillRow(uint16_t* row, int32_t x1, int32_t x2, uint16_t c) {
  uint16_t* p = row + x1;
  uint16_t* const end = row + x2 + 1;
  const uint64_t four = c * 0x0001000100010001ull;
  const uint64_t eight[2] = {four, four};  // copied as one 16-byte store
  while (p < end && (reinterpret_cast<uintptr_t>(p) & 15)) *p++ = c;
  for (; end - p >= 16; p += 16) {
    std::memcpy(p, eight, sizeof eight);
    std::memcpy(p + 8, eight, sizeof eight);
  }
  for (; end - p >= 4; p += 4) std::memcpy(p, &four, sizeof four);
  while (p < end) *p++ = c;
}

void FillSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t colour, TBitmap* root) {
  if (!root->pixels) return;
  auto c = static_cast<uint16_t>(colour);
  for (int32_t y = y1; y <= y2; ++y) FillRow(PixelRow(root, y), x1, x2, c);
}

void FilledColumnsSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root) {
  if (!root->pixels) return;
  const auto& r = *reinterpret_cast<const FilledColumns*>(record);
  const int32_t* from = r.columns;
  const int32_t* const end = r.columns + r.n;
  while (from != end && int64_t(*from) + r.rootX < x1) ++from;
  const int32_t* to = from;
  while (to != end && int64_t(*to) + r.rootX <= x2) ++to;
  // The first row made, the others copied from it.
  const uint16_t* first = PixelRow(root, y1) + x1;
  FillRow(PixelRow(root, y1), x1, x2, r.fill);
  for (const int32_t* c = from; c != to; ++c) PixelRow(root, y1)[*c + r.rootX] = r.colour;
  for (int32_t y = y1 + 1; y <= y2; ++y) std::memcpy(PixelRow(root, y) + x1, first, size_t(x2 - x1 + 1) * 2);
}

void HLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t, uintptr_t colour, TBitmap* root) {
  if (!root->pixels || y1 < 0 || y1 >= root->height) return;
  if (x1 < 0) x1 = 0;
  if (x2 >= root->width) x2 = root->width - 1;
  FillRow(PixelRow(root, y1), x1, x2, static_cast<uint16_t>(colour));
}

void VLineSpan(int32_t x1, int32_t y1, int32_t, int32_t y2, uintptr_t colour, TBitmap* root) {
  if (!root->pixels) return;
  for (int32_t y = y1; y <= y2; ++y) PixelRow(root, y)[x1] = static_cast<uint16_t>(colour);
}

void XorSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t colour, TBitmap* root) {
  if (!root->pixels) return;
  auto c = static_cast<uint16_t>(colour);
  for (int32_t y = y1; y <= y2; ++y) {
    uint16_t* row = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) row[x] ^= c;
  }
}

void InvertSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t, TBitmap* root) {
  if (!root->pixels) return;
  for (int32_t y = y1; y <= y2; ++y) {
    uint16_t* row = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) row[x] = static_cast<uint16_t>(~row[x] & 0x7FFF);
  }
}

uintptr_t PackScrollMove(int32_t dx, int32_t dy) {
  return uintptr_t(uint32_t(dx + 0x8000) << 16 | (uint32_t(dy + 0x8000) & 0xFFFF));
}

void ScrollSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t move, TBitmap* root) {
  if (!root->pixels) return;
  auto word = static_cast<uint32_t>(move);
  int32_t dx = int32_t(word >> 16) - 0x8000, dy = int32_t(word & 0xFFFF) - 0x8000;
  int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (dx >= w || -dx >= w || dy >= h || -dy >= h) return;
  // Destination columns and rows whose source lies in the piece; rows from the bottom when moving
  // down, so that no source row is overwritten before it is read; memmove handles one row.
  int32_t cx1 = dx > 0 ? x1 + dx : x1, cx2 = dx < 0 ? x2 + dx : x2;
  size_t bytes = size_t(cx2 - cx1 + 1) * sizeof(uint16_t);
  auto copyRow = [&](int32_t y) { std::memmove(PixelRow(root, y) + cx1, PixelRow(root, y - dy) + cx1 - dx, bytes); };
  if (dy > 0)
    for (int32_t y = y2; y >= y1 + dy; --y) copyRow(y);
  else
    for (int32_t y = y1; y <= y2 + dy; ++y) copyRow(y);
}
