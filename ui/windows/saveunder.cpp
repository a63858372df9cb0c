// The save-under of pop-up windows: the screen pixels a window covers, captured when it opens and
// written back when it goes, so that the views beneath need not repaint.
#include <cstring>

#include "core/memory.h"
#include "ui/display/desktop.h"
#include "ui/windows/window.h"

namespace {

struct CaptureWalk {
  int32_t mode;
  uint8_t* block;
  uint32_t index;  // pixels passed so far
  uint32_t limit;  // pixels the block holds (restore)
};

void CaptureSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t argument, TBitmap* root) {
  auto* walk = reinterpret_cast<CaptureWalk*>(argument);
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x, ++walk->index) {
      if (walk->mode == CAPTURE_COUNT) continue;
      uint8_t* at = walk->block + CAPTURE_HEADER_BYTES + 2 * size_t(walk->index);
      if (walk->mode == CAPTURE_COPY) {
        uint16_t p = ReadPixel(root, x, y);
        std::memcpy(at, &p, 2);
      } else if (walk->index < walk->limit) {
        uint16_t p;
        std::memcpy(&p, at, 2);
        WritePixel(root, x, y, p);
      }
    }
}

bool IsBlock(const void* p) { return p && p != reinterpret_cast<void*>(intptr_t(-1)); }

}  // namespace

uint32_t CaptureBlockCount(const uint8_t* block) {
  return block ? uint32_t(block[0]) << 16 | uint32_t(block[1]) << 8 | block[2] : 0;
}

uint32_t PixelCaptureWalk(Cwindow* window, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mode, uint8_t* block) {
  if (!window || w <= 0 || h <= 0 || (mode != CAPTURE_COUNT && !block)) return 0;
  int64_t x1 = x < 0 ? 0 : x, y1 = y < 0 ? 0 : y;
  int64_t x2 = int64_t(x) + w - 1, y2 = int64_t(y) + h - 1;
  if (x2 > window->width - 1) x2 = window->width - 1;
  if (y2 > window->height - 1) y2 = window->height - 1;
  if (x2 < x1 || y2 < y1) return 0;
  CaptureWalk walk{mode, block, 0, mode == CAPTURE_RESTORE ? CaptureBlockCount(block) : 0};
  // The window's own children do not clip: the pixels beneath them belong to the capture too.
  window->ClipByChildren(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), nullptr,
                         reinterpret_cast<uintptr_t>(&walk), CaptureSpan);
  if (mode == CAPTURE_COPY) {
    block[0] = uint8_t(walk.index >> 16);
    block[1] = uint8_t(walk.index >> 8);
    block[2] = uint8_t(walk.index);
    block[3] = 0;
  }
  return walk.index;
}

void Cwindow::SaveUnder() {
  if (IsBlock(saveUnder)) MemFree(saveUnder);
  saveUnder = nullptr;
  int32_t hid = ToggleFlags(WINDOW_HIDDEN, 1);
  uint32_t count = PixelCaptureWalk(this, 0, 0, width, height, CAPTURE_COUNT, nullptr);
  if (count > 0 && count <= 0xFFFFFF) {
    auto* block = static_cast<uint8_t*>(MemAlloc(CAPTURE_HEADER_BYTES + 2 * size_t(count)));
    if (block) {
      PixelCaptureWalk(this, 0, 0, width, height, CAPTURE_COPY, block);
      saveUnder = block;
      saveUnderX = saveUnderY = 0;
      RootOffset(this, &saveUnderX, &saveUnderY);
      saveUnderWidth = width;
      saveUnderHeight = height;
      saveUnderCount = count;
    }
  }
  if (hid) flags &= ~WINDOW_HIDDEN;
}

void Cwindow::RestoreSaveUnder() {
  if (!IsBlock(saveUnder)) {
    saveUnder = nullptr;
    return;
  }
  auto* block = static_cast<uint8_t*>(saveUnder);
  int32_t hid = ToggleFlags(WINDOW_HIDDEN, 1);
  int32_t ox = 0, oy = 0;
  RootOffset(this, &ox, &oy);
  // A window moved, resized or differently covered since the capture would take other pixels.
  bool same = ox == saveUnderX && oy == saveUnderY && width == saveUnderWidth && height == saveUnderHeight &&
              PixelCaptureWalk(this, 0, 0, width, height, CAPTURE_COUNT, nullptr) == saveUnderCount &&
              CaptureBlockCount(block) == saveUnderCount;
  if (same)
    PixelCaptureWalk(this, 0, 0, width, height, CAPTURE_RESTORE, block);
  else if (gDesktop)
    gDesktop->SetFlags(DESKTOP_UNCHANGED, 0);
  if (hid) flags &= ~WINDOW_HIDDEN;
  MemFree(block);
  saveUnder = nullptr;
}
