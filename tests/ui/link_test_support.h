// A recording computer-link sender for the remote-input and capture tests: each message it is
// handed, whole (header and payload).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window_fixture.h"

class LinkTest : public WindowTest {
 protected:
  void SetUp() override;
  // The messages sent since SetUp, oldest first.
  static std::vector<std::vector<uint8_t>>& Sent();
};

// Writes the message to build/pictures/NAME and returns the path.
std::string SaveMessage(const std::vector<uint8_t>& message, const std::string& name);
