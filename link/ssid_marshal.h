// The beacon with which a classroom network makes itself heard: its identifier and its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t BEACON_OPEN = 0xE8;    // kind 1
constexpr uint8_t BEACON_CLOSED = 0xC8;  // kind 2

struct Beacon {
  uint8_t networkId = 0;
  std::u16string name;
  uint32_t kind = 0;
};

// A network frame whose byte 1 is a beacon mark: identifier at byte 2, then the name in UTF-16
// big-endian to its 0. A name that does not end inside the frame is cut there (an odd last byte
// dropped). False when the frame is no beacon or ends before the identifier.
bool DecodeBeacon(const uint8_t* frame, size_t size, Beacon* out);
