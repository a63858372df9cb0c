// The struct-built records of tests/ui/view_position_oracle.py, as hex, and the hex of our bytes.
#pragma once

#include <cstdint>
#include <string>

#include "ui_test_support.h"

inline std::string HexOf(const uint8_t* bytes, uint32_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint32_t i = 0; i < n; ++i) s += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return s;
}

inline std::string RecordOracle(const std::string& arguments) {
  std::string out = PythonOutput(std::string("'") + DEVICEFW_SOURCE_DIR + "/tests/ui/view_position_oracle.py' " +
                                 arguments);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}
