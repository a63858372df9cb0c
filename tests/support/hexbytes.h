// Bytes as lower-case hex, the form the oracle scripts read and print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace testsupport {

inline std::string Hex(const uint8_t* bytes, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    s += b;
  }
  return s;
}

}  // namespace testsupport
