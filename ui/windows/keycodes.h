// The key codes the windows test. Plain keys are 0-50; the global key filter adds KEY_SHIFTED for
// the shifted meaning and KEY_ALPHA_PLANE or KEY_ALPHA_OTHER for the two letter cases of alpha;
// codes from KEY_CODE_NOTHING up are system codes (the soft keys KEY_CODE_SOFT_FIRST to _LAST).
#pragma once

#include <cstdint>

#include "core/keyboard/globalkeys.h"  // KEY_CODE_NOTHING, KEY_CODE_SOFT_FIRST, KEY_CODE_SOFT_LAST
#include "core/keyboard/keystate.h"    // KEY_HELP, KEY_ESCAPE, KEY_ON, KEY_SHIFTED, KEY_ALPHA_PLANE, KEY_ALPHA_OTHER

constexpr uint8_t KEY_UP = 2;
constexpr uint8_t KEY_LEFT = 7;
constexpr uint8_t KEY_RIGHT = 8;
constexpr uint8_t KEY_DOWN = 12;
constexpr uint8_t KEY_SHIFT_UP = KEY_UP + KEY_SHIFTED;        // 53
constexpr uint8_t KEY_SHIFT_DOWN = KEY_DOWN + KEY_SHIFTED;    // 63
constexpr uint8_t KEY_ALPHA_UP = KEY_UP + KEY_ALPHA_PLANE;    // 104
constexpr uint8_t KEY_ALPHA_DOWN = KEY_DOWN + KEY_ALPHA_PLANE;  // 114
