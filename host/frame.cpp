/*
 * Copies the emulated screen and turns the copies into PNG files, raw dumps or a checksum. The two
 * copy functions return a vector of their own, so the writers and the hash work on pixels that no
 * longer change while the firmware draws. The writers report failure as text and success as an
 * empty string.
 */
#include "host/frame.h"

#include <lodepng.h>

#include <cstdio>
#include <cstring>

#include "platform/mirel/mirel_host.h"

namespace devicefw_host {

constexpr uint32_t IDLE_FRAME_WAIT_MS = 1000;

#if defined(__SANITIZE_THREAD__)
// The copy races with the drawing on purpose, so ThreadSanitizer is told not to report it.
__attribute__((no_sanitize("thread")))
#endif
std::vector<uint16_t>
CopyFrame() {
  const uint16_t* pixels = mirel::host::FrameBuffer();
  std::vector<uint16_t> frame(mirel::host::SCREEN_WIDTH * mirel::host::SCREEN_HEIGHT);
  // A plain loop, because ThreadSanitizer also intercepts library copies such as memcpy, which the
  // attribute does not exempt.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = pixels[i];
  return frame;
}

std::vector<uint16_t> CopyIdleFrame() {
  std::vector<uint16_t> frame(mirel::host::SCREEN_WIDTH * mirel::host::SCREEN_HEIGHT);
  mirel::host::CopyFrameWhenIdle(frame.data(), IDLE_FRAME_WAIT_MS);
  return frame;
}

void ExpandRgb555(uint16_t pixel, uint8_t* rgb) {
  for (int k = 0; k < 3; ++k) {
    // Red comes first, from bits 10-14. Repeating the top bits below spreads 0-31 over the full
    // range: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    unsigned c = (pixel >> (10 - 5 * k)) & 31;
    rgb[k] = static_cast<uint8_t>(c << 3 | c >> 2);
  }
}

std::string WritePng(const std::string& path, const std::vector<uint16_t>& frame, uint32_t width, uint32_t height) {
  std::vector<unsigned char> rgb(frame.size() * 3);
  for (size_t i = 0; i < frame.size(); ++i) ExpandRgb555(frame[i], &rgb[i * 3]);
  // Always 8-bit RGB, never a palette: every reader sees the same samples.
  lodepng::State state;
  state.info_raw.colortype = LCT_RGB;
  state.info_raw.bitdepth = 8;
  state.info_png.color.colortype = LCT_RGB;
  state.info_png.color.bitdepth = 8;
  state.encoder.auto_convert = 0;
  std::vector<unsigned char> png;
  // The encoder reads width × height × 3 bytes from rgb, so a mismatch must stop here; size_t
  // keeps the product from wrapping at 32 bits where size_t is wider.
  if (size_t(width) * height != frame.size()) return "frame of " + std::to_string(frame.size()) + " pixels is not " +
                                                    std::to_string(width) + " x " + std::to_string(height);
  unsigned error = lodepng::encode(png, rgb, width, height, state);
  if (!error) error = lodepng::save_file(png, path);
  return error ? std::string("cannot write ") + path + ": " + lodepng_error_text(error) : "";
}

std::string WriteRgb555(const std::string& path, const std::vector<uint16_t>& frame) {
  std::vector<unsigned char> bytes(frame.size() * 2);
  for (size_t i = 0; i < frame.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(frame[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(frame[i] >> 8);
  }
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return "cannot write " + path + ": " + std::strerror(errno);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // fclose stands first so that it runs even after a short write; buffered bytes may fail to reach
  // the disk only at this point.
  ok = std::fclose(fp) == 0 && ok;
  return ok ? "" : "cannot write " + path;
}

uint32_t FrameHash(const std::vector<uint16_t>& frame) {
  uint32_t crc = 0xFFFFFFFF;
  auto feed = [&crc](uint8_t b) {
    crc ^= b;
    // The mask 0 - (crc & 1) is all ones or zero, applying the polynomial only when the bit
    // shifted out was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  };
  // Low byte first, as in WriteRgb555, so the hash equals the CRC-32 of that dump; an empty frame
  // gives 0.
  for (uint16_t p : frame) {
    feed(static_cast<uint8_t>(p & 0xFF));
    feed(static_cast<uint8_t>(p >> 8));
  }
  return ~crc;
}

}  // namespace devicefw_host
