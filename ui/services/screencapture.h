// Screen captures for the computer link: the frame buffer read through a pixel source, coded as a
// run-length bit stream (types 0-3) or as a PNG of the area that changed (types 4-11), and sent as
// one message of command 0xFC whose check word covers the type and what follows it.
#pragma once

#include <cstddef>
#include <cstdint>

class CPixelSource;

constexpr uint8_t LINK_COMMAND_CAPTURE = 0xFC;
constexpr size_t SCREEN_CAPTURE_HEADER_BYTES = 9;  // link header, check word (high byte first), type
constexpr size_t SCREEN_CAPTURE_CHECK_WORD = 6;
constexpr size_t SCREEN_CAPTURE_TYPE = 8;
constexpr int32_t SCREEN_CAPTURE_TYPE_COUNT = 12;
constexpr uint32_t SCREEN_CAPTURE_WHOLE_PICTURE = 0xFFFFFFFF;

// The grown output buffer that captures are built in; kept for the program's life.
struct CaptureBuffer {
  uint8_t* bytes = nullptr;
  size_t capacity = 0;
  // 1 when at least size bytes are there (the contents kept), 0 when the heap is full.
  int32_t Reserve(size_t size);
};

// The run-length bit stream of the source's pixels at offset 9 of out: total length 9 + the
// stream's bytes, or −1 when the buffer cannot grow.
int32_t EncodeRunLength(CPixelSource* source, CaptureBuffer* out);

// Type at 8, header (command 0xFC, payload total − 6), check word over bytes 8 to total − 1 at 6-7
// high byte first; then the message is sent. The link's answer (0 without a sender).
int32_t FinishCaptureMessage(uint8_t* buffer, size_t headerLength, int32_t type, size_t total);

// The area of the source's picture (width × height) that changed since the previous capture of the
// same size and encoding (16 greyscale, 4 palette), or the whole picture when forced, on the first
// one and every 160th, as a PNG after the rectangle word at offset 9. The total length, or −1 when
// the capture thread took it (or the heap is full).
int32_t CaptureChangedArea(int32_t encoding, size_t headerLength, CPixelSource* source, int32_t width, int32_t height,
                           int32_t forced, int32_t type);
// The PNG of the area at offset 13 of out after the rectangle word: 13 + its size, or −1.
int32_t EncodeCapturePng(const uint16_t* area, int32_t width, int32_t height, int32_t encoding, uint32_t rectangle,
                         CaptureBuffer* out);

// A capture of the desktop's frame buffer. 0 while a background capture is busy, else 1 (also for
// a type of 12 or more, which sends nothing).
int32_t CaptureScreen(int32_t type);
int32_t CaptureBusy();  // 1 while the capture thread works
// Tests: ends the capture thread (which otherwise runs for the program's life) and forgets the
// previous picture, so that the next capture starts a new sequence.
void StopCaptureThreadForTest();
