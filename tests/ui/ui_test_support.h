// What every test of the window system uses: a fixture that resets the window system's globals
// and the heap's failure injection, a span that counts how often each pixel is passed, the frame
// hash of any root, and PNG pictures of any root in build/pictures/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/gfx/bitmap.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The argument record of CountingSpan: a count per pixel of the expected root.
struct PixelCounts {
  const TBitmap* root = nullptr;
  int32_t width = 0, height = 0;
  std::vector<int32_t> counts;
  int32_t pieces = 0;
  int32_t foreignRoots = 0;  // calls with another root than the expected one

  explicit PixelCounts(const TBitmap* r) : root(r), width(r->width), height(r->height), counts(size_t(width) * height) {}
  int32_t At(int32_t x, int32_t y) const { return counts[size_t(y) * width + x]; }
  uintptr_t Word() { return reinterpret_cast<uintptr_t>(this); }
};
void CountingSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t counts, TBitmap* root);

// The root's pixels row by row (0x8000 for a root without pixels).
std::vector<uint16_t> RootPixels(const TBitmap* root);
// CRC-32 of the pixels' little-endian bytes, the host's frame hash.
uint32_t RootHash(const TBitmap* root);
// What tests/tools/SCRIPT prints with the arguments (standard error included).
std::string RunToolScript(const std::string& script, const std::string& arguments);
// build/pictures/NAME; the folder is made when missing.
std::string PicturePath(const std::string& name);
// Writes the root as build/pictures/NAME (8-bit RGB); "" or the error.
std::string DumpPng(const TBitmap* root, const std::string& name);
// The little-endian RGB555 dump of the root beside it.
std::string DumpRgb555(const TBitmap* root, const std::string& name);
// The test Python with these arguments (quoted by the caller): its standard output and errors.
std::string PythonOutput(const std::string& arguments);
// The synthetic box font of tests/ui/make_box_font.py at path (strike given as an argument string,
// "" for 8 pixels). Test programs run side by side and share the picture folder: each writes its own
// copy and renames it into place, so no program reads a font another is half way through writing.
void MakeBoxFont(const std::string& path, const char* size);
