// The adapter's answer to the version request: 0x85, then its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t RF_VERSION = 0x85;

// The bytes after byte 0 up to the first one below 32, or to the frame's end. False when the
// frame is no version answer.
bool DecodeVersionText(const uint8_t* frame, size_t size, std::u16string* out);
