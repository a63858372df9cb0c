// Pixel sources: readers of a picture (the frame buffer) for screen captures, at full or half size,
// in colour or reduced to the four classes of the 2-bit formats.
#pragma once

#include <cstdint>

class CPixelSource {
 public:
  // Reads width × height pixels of `pixels` in storage order.
  CPixelSource(const uint16_t* pixels, int32_t width, int32_t height);
  virtual ~CPixelSource() = default;
  virtual int32_t BitsPerPixel() const;  // 16
  // The next pixel with bit 15 cleared, or −1 after the last.
  virtual int32_t NextPixel();
  // The picture read: the pixel array itself (answer 0) or, for the half source, a new array from
  // MemAlloc that the caller frees (answer 1).
  virtual int32_t WholePicture(const uint16_t** out);
  // A new source in the same position (the caller deletes it).
  virtual CPixelSource* Copy() const;

  int32_t position = 0;
  int32_t count = 0;  // pixel positions to read
  int32_t width = 0, height = 0;
  const uint16_t* pixels = nullptr;
};

// The top left pixel of every 2 × 2 block: (width / 2) × (height / 2) pixels, row by row.
class CHalfPixelSource : public CPixelSource {
 public:
  CHalfPixelSource(const uint16_t* pixels, int32_t width, int32_t height);
  int32_t NextPixel() override;
  int32_t WholePicture(const uint16_t** out) override;
  CPixelSource* Copy() const override;

  int32_t column = 0;
};

// 2 bits a pixel: colour 305 → 0, 307 → 1, 309 → 2, any other → 3 (the core object's colours).
int32_t TwoBitClass(int32_t pixel);

// A colour source read as 2 bits a pixel; the whole picture stays the colour source's.
template <class ColourSource>
class CTwoBitSource : public ColourSource {
 public:
  using ColourSource::ColourSource;
  int32_t BitsPerPixel() const override { return 2; }
  int32_t NextPixel() override { return TwoBitClass(ColourSource::NextPixel()); }
  CPixelSource* Copy() const override { return new CTwoBitSource(*this); }
};
using CTwoBitPixelSource = CTwoBitSource<CPixelSource>;
using CTwoBitHalfPixelSource = CTwoBitSource<CHalfPixelSource>;
