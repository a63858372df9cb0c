// Small helpers shared by the core suite.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/mirel/mirel_host.h"

namespace coretest {

inline std::u16string U16(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

inline std::string Hex(const void* data, size_t bytes) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const unsigned char*>(data)[i]);
    out += b;
  }
  return out;
}

// Every test of the suite starts and ends with the host OS in its start state.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { mirel::host::Reset(); }
  void TearDown() override { mirel::host::Reset(); }
};

}  // namespace coretest
