// Pixel services of the plot windows: the transfer of a window's pixel block through a byte
// stream, the saved background of the autoscaler's pop-up, and where a window lies on the screen.
#pragma once

#include <cstdint>

class Cwindow;
class Cbitmap;

// The stream of a block transfer.
enum PixelBlockMode : int32_t { PIXELS_DRAW = 0, PIXELS_COUNT = 1, PIXELS_READ = 2 };

struct PixelBlockTransfer {
  uint8_t* cursor = nullptr;  // null once exhausted
  int32_t mode = PIXELS_DRAW;
  uint32_t remaining = 0;  // pixels (two bytes each) the stream still holds, or counted so far
  uint8_t refused = 0;     // set by a window that takes no part
};

// The record of a window's Notify (BlitTo): the inclusive rectangle and the stream.
struct PixelBlockRequest {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PixelBlockTransfer* transfer = nullptr;
};

// (x2 − x1 + 1) × (y2 − y1 + 1) pixels: counted, or read row by row as big-endian words, or written
// back in that order (passed over without drawing with skip). A block larger than what remains
// exhausts the stream and moves nothing.
void CopyPixelBlock(PixelBlockTransfer* transfer, Cwindow* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    bool skip);

// The screen under the window (its visible children's parts included) into a new block of a
// 3-byte big-endian count, a zero byte and the pixels; *buffer null when it cannot be had.
void SaveBackground(uint8_t** buffer, Cwindow* window);
// Puts such a block back under the window and frees it; an empty or missing block restores nothing.
void RestoreBackground(uint8_t** buffer, Cwindow* window);

// Adds the positions of the window and its ancestors below the root to (x, y).
void WindowOrigin(Cbitmap* window, int32_t* x, int32_t* y);
// The root that WindowOrigin's coordinates are in.
Cbitmap* WindowAtOrigin(Cbitmap* window);

// 2 for a window just rescaled by an autoscale (0x10000), else 1 for 0x20000, else 0.
int32_t WindowKind(const Cwindow* window);
