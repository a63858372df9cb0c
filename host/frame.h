// Pictures of the frame buffer: PNG snapshots, raw RGB555 dumps and the frame hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devicefw_host {

// A copy of the frame buffer taken now (the display controller reads it the same way, unlocked).
std::vector<uint16_t> CopyFrame();
// The same at the firmware's next idle moment (within a second), so that a picture never catches
// a turn half drawn or the busy sign that a long turn shows.
std::vector<uint16_t> CopyIdleFrame();
// 8-bit channels of an RGB555 pixel: c << 3 | c >> 2.
void ExpandRgb555(uint16_t pixel, uint8_t* rgb);
// An error text, or "" when written. The frame is width × height pixels, rows top to bottom.
std::string WritePng(const std::string& path, const std::vector<uint16_t>& frame, uint32_t width = 320,
                     uint32_t height = 240);
std::string WriteRgb555(const std::string& path, const std::vector<uint16_t>& frame);  // little-endian u16s
// CRC-32 of the frame's little-endian bytes.
uint32_t FrameHash(const std::vector<uint16_t>& frame);

}  // namespace devicefw_host
