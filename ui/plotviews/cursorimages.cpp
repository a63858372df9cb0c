/*
 * Builds ten small two-bit images once and hands out pointers to them by shape number. CursorImage
 * checks the range, then Store constructs the one ImageStore on the first valid request. Its
 * constructor gives Build a test for each shape, and Build derives outline and transparent pixels
 * from that test alone.
 */
#include "ui/plotviews/cursorimages.h"

#include <array>
#include <cstdlib>

namespace Grapher {

namespace {

constexpr int32_t SIDE = 9, PITCH = (SIDE + 3) / 4;

struct ImageStore {
  std::array<std::array<uint8_t, 2 + PITCH * SIDE>, CURSOR_IMAGE_COUNT> bits{};
  std::array<SketchCursorImage, CURSOR_IMAGE_COUNT> images{};

  // mark(i, j) for the foreground; the outline is every 8-neighbour of the mark.
  template <typename Mark>
  void Build(int32_t n, Mark mark, int8_t hx, int8_t hy) {
    auto& b = bits[size_t(n)];
    b[0] = SIDE;
    b[1] = SIDE;
    for (int32_t j = 0; j < SIDE; ++j)
      for (int32_t i = 0; i < SIDE; ++i) {
        uint8_t v = 2;
        if (mark(i, j)) {
          v = 1;
        } else {
          for (int32_t dj = -1; dj <= 1; ++dj)
            for (int32_t di = -1; di <= 1; ++di) {
              const int32_t a = i + di, c = j + dj;
              if (a >= 0 && a < SIDE && c >= 0 && c < SIDE && mark(a, c)) v = 0;
            }
        }
        // Four pixels share a byte, the leftmost in the lowest bits. Pixel (5, 2) lies in byte 2 +
        // 2 × 3 + 1 = 9, shifted by 2.
        b[size_t(2 + j * PITCH + i / 4)] |= uint8_t(v << (2 * (i % 4)));
      }
    images[size_t(n)] = {b.data(), hx, hy};
  }

  ImageStore() {
    for (int32_t shape = 0; shape < 9; ++shape) {
      const int32_t dx = shape % 3 - 1, dy = shape / 3 - 1;
      if (dx == 0 && dy == 0) {
        // A plus sign, its arms three pixels long.
        Build(shape, [](int32_t i, int32_t j) { return (i == 4 && std::abs(j - 4) <= 3) || (j == 4 && std::abs(i - 4) <= 3); },
              4, 4);
        continue;
      }
      // An arrow whose tip touches the edge or corner the point lies beyond.
      Build(
          shape,
          [dx, dy](int32_t i, int32_t j) {
            const int32_t x = i - 4, y = j - 4;
            const int32_t along = x * dx + y * dy, across = std::abs(x * dy - y * dx);
            const int32_t reach = (dx != 0 && dy != 0) ? 8 : 4;
            // For dx = 1, dy = 0 the reach is 4: along runs from -2, where across may be 3, to the
            // tip at 4, where across must be 0. The hot spot (8, 4) is that tip.
            return along <= reach && along >= reach - 6 && across * 2 <= reach - along;
          },
          int8_t(4 + 4 * dx), int8_t(4 + 4 * dy));
    }
    // The trace cursor: a diagonal cross.
    Build(9, [](int32_t i, int32_t j) { return std::abs(i - 4) == std::abs(j - 4) && std::abs(i - 4) <= 3; }, 4, 4);
  }
};

const ImageStore& Store() {
  // The images point into bits of the same object, so the store stays in place; a copy's images
  // would still point into the original.
  static const ImageStore store;
  return store;
}

}  // namespace

const SketchCursorImage* CursorImage(int32_t shape) {
  if (shape < 0 || shape >= CURSOR_IMAGE_COUNT) return nullptr;
  return &Store().images[size_t(shape)];
}

}  // namespace Grapher
