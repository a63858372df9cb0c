// The record that the screen capture and the screen-update thread share with the computer link:
// its first byte says a screen transfer is under way; the link's command processor clears it after
// every command that ends with the idle report.
#pragma once

#include <atomic>
#include <cstdint>

struct ScreenTransferState {
  std::atomic<uint8_t> active{0};
};

ScreenTransferState& CurrentScreenTransfer();
void ClearScreenTransferByte();
