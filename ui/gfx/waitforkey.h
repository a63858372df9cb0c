#pragma once

#include <cstdint>

constexpr int32_t WAIT_NO_LIMIT = -1;

// Stops the busy sign and the caret blink, then waits until a key message is queued and takes it
// out of the queue: its key code, or −1 when the limit (ms) passes first.
int32_t WaitForKey(int32_t limitMs = WAIT_NO_LIMIT);
