// A layered picture over a window of the test desktop with colours and flags set by the test, and
// the window's default axes.
#pragma once

#include <vector>

#include "apps/framework/plot/onion.h"
#include "numbers/plotpixels.h"
#include "tests/numbers/bcd_test_util.h"

namespace oniontest {

class TestOnion : public Grapher::OnionStack {
 public:
  TestOnion(Cwindow* owner, bool margin, uint32_t flags = 0, std::vector<uint16_t> colours = {})
      : OnionStack(owner, margin), flags_(flags), colours_(std::move(colours)) {}
  uint16_t PlaneColour(int32_t i) override {
    return i < int32_t(colours_.size()) ? colours_[size_t(i)] : uint16_t(0x001F + 0x0400 * (i % 31));
  }
  bool CursorInverts() override { return inverts; }
  uint32_t Flags() override { return flags_; }
  bool inverts = false;

 private:
  uint32_t flags_;
  std::vector<uint16_t> colours_;
};

// −15.9 … 15.9 over columns 0 … 319 and −10.9 … 10.9 over rows 0 … 218.
inline void DefaultAxes(SketchAxis* x, SketchAxis* y, int32_t width = 320, int32_t height = 219) {
  InitSketchAxis(x, bcdtest::Num("-15.9"), bcdtest::Num("15.9"), 0, width - 1, 0);
  InitSketchAxis(y, bcdtest::Num("-10.9"), bcdtest::Num("10.9"), 0, height - 1, SKETCH_AXIS_VERTICAL);
}

// A 9 × 9 cross: the mark (0) with an outline (1), the rest transparent (2).
struct CrossSprite {
  uint8_t bytes[9 * 3] = {};
  Grapher::OnionSprite sprite;
  explicit CrossSprite(bool oneColour = false) {
    for (int32_t r = 0; r < 9; ++r)
      for (int32_t c = 0; c < 9; ++c) {
        int32_t v = 2;
        if (r == 4 || c == 4) v = 0;
        else if (r == 3 || r == 5 || c == 3 || c == 5) v = 1;
        bytes[r * 3 + c / 4] = uint8_t(bytes[r * 3 + c / 4] | (v << (2 * (c % 4))));
      }
    sprite.width = 9, sprite.height = 9, sprite.hotX = 4, sprite.hotY = 4;
    sprite.flags = oneColour ? Grapher::ONION_SPRITE_ONE_COLOUR : 0;
    sprite.pixels = bytes;
  }
};

// The plane's words as a vector (a copy to compare).
inline std::vector<uint32_t> Words(const uint32_t* plane, const Grapher::PlaneGeometry& page) {
  if (!plane) return {};
  return std::vector<uint32_t>(plane, plane + page.Words());
}

}  // namespace oniontest
