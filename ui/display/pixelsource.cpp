/*
 * Hands out a picture pixel by pixel, with position advancing through the array until it reaches
 * count. The half-size source moves two columns and two rows at a time, and TwoBitClass turns
 * colours into four classes. The sources keep only a pointer to the pixels, so the array must
 * outlive them and their copies.
 */
#include "ui/display/pixelsource.h"

#include "core/memory.h"
#include "ui/display/desktop.h"

CPixelSource::CPixelSource(const uint16_t* p, int32_t w, int32_t h)
    : count(w > 0 && h > 0 ? w * h : 0), width(w), height(h), pixels(p) {}

int32_t CPixelSource::BitsPerPixel() const { return 16; }

int32_t CPixelSource::NextPixel() {
  if (position >= count) return -1;
  return pixels[position++] & 0x7FFF;
}

int32_t CPixelSource::WholePicture(const uint16_t** out) {
  *out = pixels;
  return 0;
}

CPixelSource* CPixelSource::Copy() const { return new CPixelSource(*this); }

CHalfPixelSource::CHalfPixelSource(const uint16_t* p, int32_t w, int32_t h) : CPixelSource(p, w, h) {
  // Whole pairs of rows only, so that an odd last row is not read.
  count = w > 1 && h > 1 ? w * (h / 2) * 2 : 0;
}

int32_t CHalfPixelSource::NextPixel() {
  if (position >= count) return -1;
  int32_t p = pixels[position] & 0x7FFF;
  position += 2;
  if (++column >= width / 2) {
    // With width 5, the pixels at 0 and 2 leave position at 4; adding 10 − 4 = 6 gives 10, the
    // start of row 2.
    position += 2 * width - 2 * (width / 2);  // the rest of this row and the next one
    column = 0;
  }
  return p;
}

int32_t CHalfPixelSource::WholePicture(const uint16_t** out) {
  int32_t w = width / 2, h = height / 2;
  auto* half = static_cast<uint16_t*>(MemAlloc(size_t(w > 0 && h > 0 ? w * h : 1) * sizeof(uint16_t)));
  if (half)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) half[y * w + x] = pixels[2 * y * width + 2 * x];
  *out = half;
  // The answer is 1 even when the allocation failed, so the caller must check *out for null.
  return 1;
}

CPixelSource* CHalfPixelSource::Copy() const { return new CHalfPixelSource(*this); }

int32_t TwoBitClass(int32_t pixel) {
  // The end mark passes through unchanged; otherwise it would come out as class 3.
  if (pixel < 0) return -1;
  if (pixel == (DesktopThemeColour(305) & 0x7FFF)) return 0;
  if (pixel == (DesktopThemeColour(307) & 0x7FFF)) return 1;
  if (pixel == (DesktopThemeColour(309) & 0x7FFF)) return 2;
  return 3;
}
