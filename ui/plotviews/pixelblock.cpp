/*
 * Moves pixels between windows and byte blocks, and finds a window's place relative to its root. A
 * background is saved by walking the window's rectangle twice while the window is hidden, first to
 * size the block and then to fill it. Restoring hides the window again, walks the same rectangle
 * to write the pixels back, and frees the block.
 */
#include "ui/plotviews/pixelblock.h"

#include "core/memory.h"
#include "ui/windows/window.h"

void CopyPixelBlock(PixelBlockTransfer* t, Cwindow* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    bool skip) {
  if (!t || x2 < x1 || y2 < y1) return;
  // Widening before the subtraction keeps the product from overflowing 32 bits; columns 2 to 5 and
  // rows 1 to 3 give 4 × 3 = 12 pixels.
  const uint64_t n = uint64_t(int64_t(x2) - x1 + 1) * uint64_t(int64_t(y2) - y1 + 1);
  if (t->mode == PIXELS_COUNT) {
    t->remaining += uint32_t(n);
    return;
  }
  // Exhaustion is final: with the cursor null, a later block fails here too, even a smaller one.
  if (!t->cursor || t->remaining < n) {
    t->cursor = nullptr;
    t->remaining = 0;
    return;
  }
  uint8_t* at = t->cursor;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x, at += 2) {
      if (t->mode == PIXELS_READ) {
        const uint16_t p = window->GetPixel(x, y);
        at[0] = uint8_t(p >> 8);
        at[1] = uint8_t(p);
      } else if (!skip) {
        // The loop header advances the cursor even when skip suppresses the drawing, so the next
        // block still starts at its own pixels.
        window->SetPixel(x, y, uint16_t(at[0] << 8 | at[1]));
      }
    }
  t->cursor = at;
  t->remaining -= uint32_t(n);
}

void SaveBackground(uint8_t** buffer, Cwindow* window) {
  *buffer = nullptr;
  if (!window) return;
  // The window's own pixels are not what lies under it.
  const int32_t hid = window->ToggleFlags(WINDOW_HIDDEN, 1);
  const uint32_t count = PixelCaptureWalk(window, 0, 0, window->width, window->height, CAPTURE_COUNT, nullptr);
  // The header holds the count in three bytes, and 0xFFFFFF is the largest that fits.
  if (count <= 0xFFFFFF) {
    auto* block = static_cast<uint8_t*>(MemAlloc(CAPTURE_HEADER_BYTES + 2 * size_t(count)));
    if (block) {
      // A zero header already describes an empty block, so with no pixels the second walk can be
      // left out and RestoreBackground just frees the block.
      block[0] = block[1] = block[2] = block[3] = 0;
      if (count) PixelCaptureWalk(window, 0, 0, window->width, window->height, CAPTURE_COPY, block);
      *buffer = block;
    }
  }
  if (hid) window->flags &= ~WINDOW_HIDDEN;
}

void RestoreBackground(uint8_t** buffer, Cwindow* window) {
  if (!*buffer) return;
  if (window && CaptureBlockCount(*buffer) != 0) {
    const int32_t hid = window->ToggleFlags(WINDOW_HIDDEN, 1);
    PixelCaptureWalk(window, 0, 0, window->width, window->height, CAPTURE_RESTORE, *buffer);
    if (hid) window->flags &= ~WINDOW_HIDDEN;
  }
  MemFree(*buffer);
  *buffer = nullptr;
}

void WindowOrigin(Cbitmap* window, int32_t* x, int32_t* y) {
  int32_t ox = 0, oy = 0;
  RootOffset(window, &ox, &oy);
  *x += ox;
  *y += oy;
}

Cbitmap* WindowAtOrigin(Cbitmap* window) {
  int32_t x = 0, y = 0;
  return RootOffset(window, &x, &y);
}

int32_t WindowKind(const Cwindow* window) {
  if (window->flags & 0x10000) return 2;
  return (window->flags & 0x20000) ? 1 : 0;
}
