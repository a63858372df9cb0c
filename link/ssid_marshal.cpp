/*
 * Reads a network beacon within its frame's length, checking the mark before it touches the
 * output.
 */
#include "link/ssid_marshal.h"

bool DecodeBeacon(const uint8_t* frame, size_t size, Beacon* out) {
  if (size < 3 || frame[0] >= 0x80 || (frame[1] != BEACON_OPEN && frame[1] != BEACON_CLOSED)) return false;
  out->kind = frame[1] == BEACON_OPEN ? 1 : 2;
  out->networkId = frame[2];
  out->name.clear();
  // In an 8-byte frame units start at 3 and 5; byte 7 has no partner and is left.
  for (size_t at = 3; at + 1 < size; at += 2) {
    const char16_t unit = static_cast<char16_t>(frame[at] << 8 | frame[at + 1]);
    if (unit == 0) break;
    out->name.push_back(unit);
  }
  return true;
}
