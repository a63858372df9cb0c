/*
 * Turns the desktop's pixels into a capture message for the computer link. CaptureScreen chooses a
 * pixel source by type; types below 4 become a run-length stream, the others a PNG of the area
 * that changed since the previous capture. The encoders leave room for the header in one shared
 * output buffer and return the total length, after which FinishCaptureMessage completes and sends
 * it. A large area goes to a thread that does both steps itself, and the busy flag keeps
 * CaptureScreen off the shared state until it has finished.
 */
#include "ui/services/screencapture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <lodepng.h>

#include "core/crc16xmodem.h"
#include "core/eventloop/corelinks.h"
#include "core/linkobjects/filemessage.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "platform/mirel/mirel.h"
#include "ui/display/desktop.h"
#include "ui/display/pixelsource.h"
#include "ui/services/capturepalette.h"
#include "ui/services/remoteinput.h"

namespace {

constexpr int32_t RUN_MIN = 5;   // shorter runs go into literal groups
constexpr int32_t RUN_MAX = 32;  // 5 bits of length
constexpr int32_t GROUP_MAX = 8;  // 3 bits of count

constexpr int32_t CAPTURE_COMPARE_RESYNC = 160;  // every 160th comparable capture is whole
constexpr int32_t CAPTURE_AT_ONCE_MOST = 2000;   // larger areas go to the capture thread
constexpr size_t SCREEN_CAPTURE_RECTANGLE = 9;
constexpr size_t SCREEN_CAPTURE_PNG = 13;

// The capture state, one for the program. The thread reads only the area and its parameters,
// stored before the event is signalled, and writes only the output buffer; the main thread starts
// no capture while busy is set.
struct CaptureState {
  std::vector<uint16_t> previous;  // the whole previous picture
  int32_t width = 0, height = 0;
  int32_t encoding = 0;  // 0 before the first changed-area capture
  uint32_t counter = 0;
  CaptureBuffer output;
  std::vector<uint16_t> area;
  int32_t areaWidth = 0, areaHeight = 0, areaEncoding = 0, areaType = 0;
  uint32_t rectangle = 0;
  // Set before the event is signalled and cleared after the thread has sent its message, so the
  // plain fields have one user at a time.
  std::atomic<uint8_t> busy{0};
  // stopping asks the thread to leave; running falls to 0 as its last act, which
  // StopCaptureThreadForTest waits for.
  std::atomic<uint8_t> stopping{0}, running{0};
  mirel::Handle thread = 0, event = 0;
};
CaptureState g_capture;

// Pixels equal to pixels[at] from at on, at most limit; 0 past the end.
int32_t RunAt(const std::vector<int32_t>& pixels, size_t at, int32_t limit) {
  int32_t n = 0;
  while (at + size_t(n) < pixels.size() && n < limit && pixels[at + size_t(n)] == pixels[at]) ++n;
  return n;
}

// Cuts the pixels into tokens and hands each field to sink(value, bits) in stream order.
template <class Sink>
void CutTokens(const std::vector<int32_t>& pixels, int32_t bitsPerPixel, Sink&& sink) {
  size_t at = 0;
  while (at < pixels.size()) {
    int32_t run = RunAt(pixels, at, RUN_MAX);
    // A short run that reaches the end is also written as a run: two equal last pixels go out as a
    // run of 2 although RUN_MIN is 5.
    if (run >= RUN_MIN || at + size_t(run) == pixels.size()) {
      sink(1, 1);
      // Lengths are stored less one, so 32 becomes 31 and fits 5 bits; a run has at least one
      // pixel here.
      sink(uint32_t(run - 1), 5);
      sink(uint32_t(pixels[at]), bitsPerPixel);
      at += size_t(run);
      continue;
    }
    int32_t n = run;
    while (n < GROUP_MAX) {
      // The search is limited to the room left in the group. With n at 3 a long run shows as 5 and
      // ends the group; with n at 5 it shows as 3, fills the group, and its remaining pixels start
      // the next token.
      int32_t next = RunAt(pixels, at + size_t(n), GROUP_MAX - n);
      if (next == 0 || next >= RUN_MIN) break;
      n += next;
    }
    sink(0, 1);
    sink(uint32_t(n - 1), 3);
    for (int32_t i = 0; i < n; ++i) sink(uint32_t(pixels[at + size_t(i)]), bitsPerPixel);
    at += size_t(n);
  }
}

}  // namespace

// Grows and never shrinks, so later captures reuse the block. On failure the old block and
// capacity stay valid.
int32_t CaptureBuffer::Reserve(size_t size) {
  if (size <= capacity) return 1;
  auto* grown = static_cast<uint8_t*>(MemRealloc(bytes, size));
  if (!grown) return 0;
  bytes = grown;
  capacity = size;
  return 1;
}

int32_t EncodeRunLength(CPixelSource* source, CaptureBuffer* out) {
  std::vector<int32_t> pixels;
  pixels.reserve(size_t(source->count));
  // A negative value marks the end of the source.
  for (int32_t p = source->NextPixel(); p >= 0; p = source->NextPixel()) pixels.push_back(p);
  int32_t bitsPerPixel = source->BitsPerPixel();

  size_t bits = 0;
  // The first pass only adds up the bits; the second cuts the same tokens again and writes them.
  // 32 equal pixels at 4 bits each take 1 + 5 + 4 = 10 bits, hence 2 bytes.
  CutTokens(pixels, bitsPerPixel, [&](uint32_t, int32_t n) { bits += size_t(n); });
  size_t streamBytes = (bits + 7) / 8;
  if (!out->Reserve(SCREEN_CAPTURE_HEADER_BYTES + streamBytes + 5)) return -1;

  // Least significant bit first: each field lands above the bits still pending.
  uint8_t* write = out->bytes + SCREEN_CAPTURE_HEADER_BYTES;
  uint64_t pending = 0;
  int32_t pendingBits = 0;
  CutTokens(pixels, bitsPerPixel, [&](uint32_t value, int32_t n) {
    // At most 7 bits are pending when a field arrives. A run of 5 pixels of value 3 at 4 bits
    // gives 1, then 4 shifted by 1, then 3 shifted by 6: the byte 0xC9 goes out and 2 zero bits
    // remain.
    pending |= uint64_t(value & ((1u << n) - 1)) << pendingBits;
    pendingBits += n;
    while (pendingBits >= 8) {
      *write++ = uint8_t(pending);
      pending >>= 8;
      pendingBits -= 8;
    }
  });
  // The last byte is filled up with zero bits, matching the rounding in streamBytes.
  if (pendingBits > 0) *write++ = uint8_t(pending);
  return int32_t(SCREEN_CAPTURE_HEADER_BYTES + streamBytes);
}

int32_t FinishCaptureMessage(uint8_t* buffer, size_t headerLength, int32_t type, size_t total) {
  (void)headerLength;  // the check word always starts at the type byte
  buffer[SCREEN_CAPTURE_TYPE] = uint8_t(type);
  MakePcLinkHeader(buffer, LINK_COMMAND_CAPTURE, uint32_t(total - LINK_HEADER_BYTES));
  // The check covers the type byte through the end of the picture, so these bytes must be final by
  // now.
  uint16_t check = Crc16Xmodem(buffer + SCREEN_CAPTURE_TYPE, total - SCREEN_CAPTURE_TYPE);
  // High byte first, unlike the rectangle, which is stored low byte first.
  buffer[SCREEN_CAPTURE_CHECK_WORD] = uint8_t(check >> 8);
  buffer[SCREEN_CAPTURE_CHECK_WORD + 1] = uint8_t(check);
  return SendPcLinkMessage(LINK_COMMAND_CAPTURE, buffer + LINK_HEADER_BYTES, uint32_t(total - LINK_HEADER_BYTES));
}

int32_t EncodeCapturePng(const uint16_t* area, int32_t width, int32_t height, int32_t encoding, uint32_t rectangle,
                         CaptureBuffer* out) {
  unsigned char* png = nullptr;
  size_t size = 0;
  unsigned failed;
  // 16 writes one 16-bit grey sample per pixel; any other encoding takes the palette path.
  if (encoding == 16) {
    // The pixels' memory bytes are the samples: the computer's reader expects them so.
    failed = lodepng_encode_memory(&png, &size, reinterpret_cast<const unsigned char*>(area), unsigned(width),
                                   unsigned(height), LCT_GREY, 16);
  } else {
    CapturePalette palette = QuantizePalette(area, width, height);
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = LCT_PALETTE;
    state.info_raw.bitdepth = unsigned(palette.bitDepth);
    state.info_png.color.colortype = LCT_PALETTE;
    state.info_png.color.bitdepth = unsigned(palette.bitDepth);
    // With conversion off and the same palette and depth on the raw and the PNG side, the indices
    // are stored as they are.
    state.encoder.auto_convert = 0;
    for (int32_t l = 0; l < palette.count; ++l) {
      const uint8_t* e = palette.rgba[l];
      lodepng_palette_add(&state.info_png.color, e[0], e[1], e[2], e[3]);
      lodepng_palette_add(&state.info_raw, e[0], e[1], e[2], e[3]);
    }
    failed = lodepng_encode(&png, &size, palette.indices.data(), unsigned(width), unsigned(height), &state);
    lodepng_state_cleanup(&state);
  }
  int32_t total = -1;
  if (!failed && out->Reserve(SCREEN_CAPTURE_PNG + size + 4)) {
    // Clears the header; the type, link header and check word are filled in later by
    // FinishCaptureMessage.
    std::memset(out->bytes, 0, SCREEN_CAPTURE_PNG);
    // Left 5 and top 2 make 0x00020005, stored as 05 00 02 00.
    for (int32_t k = 0; k < 4; ++k) out->bytes[SCREEN_CAPTURE_RECTANGLE + size_t(k)] = uint8_t(rectangle >> (8 * k));
    std::memcpy(out->bytes + SCREEN_CAPTURE_PNG, png, size);
    total = int32_t(SCREEN_CAPTURE_PNG + size);
  }
  free(png);  // lodepng's own allocation
  return total;
}

namespace {

void CaptureThread(void*) {
  CaptureState& s = g_capture;
  while (!s.stopping.load()) {
    // A timeout just returns to the loop's test, and a wake-up for stopping must not encode an old
    // area.
    if (mirel::EventWait(s.event, mirel::WAIT_MAX_MS) != mirel::WAIT_SIGNALLED || s.stopping.load()) continue;
    int32_t total = EncodeCapturePng(s.area.data(), s.areaWidth, s.areaHeight, s.areaEncoding, s.rectangle, &s.output);
    if (total >= 0) FinishCaptureMessage(s.output.bytes, SCREEN_CAPTURE_HEADER_BYTES, s.areaType, size_t(total));
    // Cleared only after sending, because the message lies in the shared output buffer.
    s.busy.store(0);
  }
  s.running.store(0);
}

bool Differs(const uint16_t* a, const uint16_t* b, int32_t w, int32_t x, int32_t y) {
  return a[y * w + x] != b[y * w + x];
}

}  // namespace

// Returns the message length, or −1 when the caller has nothing to send: no picture, a failed
// encoding, or an area handed to the thread.
int32_t CaptureChangedArea(int32_t encoding, size_t headerLength, CPixelSource* source, int32_t width, int32_t height,
                           int32_t forced, int32_t type) {
  (void)headerLength;
  CaptureState& s = g_capture;
  const uint16_t* picture = nullptr;
  // A nonzero answer makes the picture this function's to free.
  int32_t owned = source->WholePicture(&picture);
  if (!picture) return -1;
  size_t n = size_t(width) * size_t(height);
  int32_t left = 0, top = 0, right = width - 1, bottom = height - 1;
  uint32_t rectangle = SCREEN_CAPTURE_WHOLE_PICTURE;
  bool compare = false;
  // The previous picture is comparable only at the same size and encoding, so switching between
  // such capture types yields a whole picture.
  if (!forced && s.encoding == encoding && s.width == width && s.height == height && !s.previous.empty()) {
    ++s.counter;
    compare = s.counter % CAPTURE_COMPARE_RESYNC != 0;
  }
  if (compare) {
    const uint16_t* old = s.previous.data();
    size_t first = 0;
    while (first < n && picture[first] == old[first]) ++first;
    if (first == n) {
      // Nothing changed: a single pixel at the corner is sent, so the computer still gets an
      // answer.
      left = right = top = bottom = 0;
    } else {
      // The last difference, scanning back no further than the first one.
      size_t last = n - 1;
      while (last > first && picture[last] == old[last]) --last;
      // Row order makes top and bottom exact, but the columns are a first guess. At width 320,
      // differences first at 650 and last at 1285 give rows 2 to 4 and columns 5 to 10; the loops
      // below widen the columns where rows between differ further out.
      top = int32_t(first / size_t(width));
      bottom = int32_t(last / size_t(width));
      int32_t c1 = int32_t(first % size_t(width)), c2 = int32_t(last % size_t(width));
      left = std::min(c1, c2), right = std::max(c1, c2);
      // Searches from the picture's edge inwards, so the first column with a difference is the
      // final left side.
      for (int32_t x = 0; x < left; ++x) {
        bool any = false;
        for (int32_t y = top; y <= bottom && !any; ++y) any = Differs(picture, old, width, x, y);
        if (any) {
          left = x;
          break;
        }
      }
      for (int32_t x = width - 1; x > right; --x) {
        bool any = false;
        for (int32_t y = top; y <= bottom && !any; ++y) any = Differs(picture, old, width, x, y);
        if (any) {
          right = x;
          break;
        }
      }
    }
    // Left is in the low 16 bits and top in the high 16; the PNG itself carries the width and
    // height.
    rectangle = uint32_t(left) | uint32_t(top) << 16;
  }
  int32_t areaWidth = right - left + 1, areaHeight = bottom - top + 1;
  // The area is copied so that the thread does not depend on the frame, which may be painted over
  // meanwhile.
  s.area.resize(size_t(areaWidth) * size_t(areaHeight));
  for (int32_t y = 0; y < areaHeight; ++y)
    for (int32_t x = 0; x < areaWidth; ++x)
      s.area[size_t(y * areaWidth + x)] = picture[(top + y) * width + left + x];
  // The whole picture is kept, even when a part is sent, and must be copied before an owned
  // picture is freed.
  s.previous.assign(picture, picture + n);
  if (owned) MemFree(const_cast<uint16_t*>(picture));
  s.width = width, s.height = height, s.encoding = encoding;

  bool remote = gCalcState && (gCalcState->FlagWord() & FLAGS_NO_BUSY_INDICATOR);
  if (areaWidth * areaHeight <= CAPTURE_AT_ONCE_MOST || remote)
    return EncodeCapturePng(s.area.data(), areaWidth, areaHeight, encoding, rectangle, &s.output);
  // The thread is created for the first large area and then kept; if that fails, the area is
  // encoded here instead.
  if (!s.thread) {
    s.event = mirel::EventCreate();
    s.running.store(1);
    s.thread = mirel::ThreadCreate(CaptureThread, nullptr);
    if (!s.thread) {
      s.running.store(0);
      return EncodeCapturePng(s.area.data(), areaWidth, areaHeight, encoding, rectangle, &s.output);
    }
  }
  // The parameters must be complete before busy is set and the event signalled, as the thread
  // reads them on waking.
  s.areaWidth = areaWidth, s.areaHeight = areaHeight, s.areaEncoding = encoding, s.areaType = type;
  s.rectangle = rectangle;
  s.busy.store(1);
  mirel::EventSignal(s.event);
  return -1;
}

int32_t CaptureScreen(int32_t type) {
  // 0 means that a capture is still running; a refused or invalid request answers 1 like a
  // finished one.
  if (g_capture.busy.load()) return 0;
  if (type < 0 || type >= SCREEN_CAPTURE_TYPE_COUNT || !gDesktop || RemoteRefusedByExam()) return 1;
  const uint16_t* frame = gDesktop->Pixels();
  int32_t w = gDesktop->width, h = gDesktop->height;
  bool half = type == 2 || type == 3 || type == 6 || type == 7 || type == 10 || type == 11;
  CPixelSource* source = nullptr;
  switch (type) {
    case 1: source = new CTwoBitPixelSource(frame, w, h); break;
    case 3: source = new CTwoBitHalfPixelSource(frame, w, h); break;
    default: source = half ? new CHalfPixelSource(frame, w, h) : new CPixelSource(frame, w, h); break;
  }
  int32_t total;
  if (type < 4) {
    total = EncodeRunLength(source, &g_capture.output);
  } else {
    // Type 6 is half size at encoding 16 and may be compared; type 9 is full size at encoding 4
    // and is forced whole by being 8 or more.
    int32_t encoding = type % 2 == 0 ? 16 : 4;
    total = CaptureChangedArea(encoding, SCREEN_CAPTURE_HEADER_BYTES, source, half ? w / 2 : w, half ? h / 2 : h, type >= 8,
                               type);
  }
  delete source;
  if (total >= 0) FinishCaptureMessage(g_capture.output.bytes, SCREEN_CAPTURE_HEADER_BYTES, type, size_t(total));
  return 1;
}

int32_t CaptureBusy() { return g_capture.busy.load(); }

void StopCaptureThreadForTest() {
  CaptureState& s = g_capture;
  if (s.thread) {
    // Set before the signal so that the woken thread sees it. The event may be closed only once
    // running is 0, since the thread waits on it.
    s.stopping.store(1);
    mirel::EventSignal(s.event);
    while (s.running.load()) std::this_thread::yield();
    mirel::EventClose(s.event);
    s.thread = 0, s.event = 0;
    s.stopping.store(0);
  }
  s.busy.store(0);
  // With the previous picture gone, the next capture of an area is whole again.
  s.previous.clear();
  s.width = s.height = s.encoding = 0;
  s.counter = 0;
}
