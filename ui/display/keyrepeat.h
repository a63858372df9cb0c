// The key helpers of the windows that repeat keys themselves (the plot windows): the key without
// its shift or alpha plane, the physical key mask, and the desktop's repeat tick under the name
// those windows use.
#pragma once

#include <cstdint>

#include "core/keyboard/keystate.h"
#include "ui/display/desktop.h"

// Codes 0-50 as they are, 51-101 less 51 (shift), from 102 less 102 (the second plane).
constexpr int32_t BaseKeyCode(int32_t code) {
  return code < KEY_SHIFTED ? code : code < KEY_ALPHA_PLANE ? code - KEY_SHIFTED : code - KEY_ALPHA_PLANE;
}
// The 64-bit mask of keys down (bit n for key n).
inline uint64_t KeyState() { return GetKeyMask(); }
// The desktop's key-repeat tick: the focus action runs while a key of the repeat mask is down
// (1 → 200 ms, another non-zero answer → that delay, 0 → the end; the first call, at once, takes
// 1 as 500 ms); with none of them down the desktop is marked unchanged and the repeat stops.
inline uint32_t RepeatKeyTimer(int32_t handle, uintptr_t desktop) { return RepeatTick(handle, desktop); }
