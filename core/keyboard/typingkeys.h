// Which keys type a character: the script player's `text` command presses them.
#pragma once

#include <cstdint>

#include "core/keyboard/globalkeys.h"

constexpr int32_t TYPING_KEYS_MOST = 8;

// The physical keys to press one after another so that one of them types c, leaving the
// modifiers as they were at the start; the fewest presses win. 0 when no key types c.
int32_t KeysForCharacter(char16_t c, const KeyModifiers& start, uint8_t keys[TYPING_KEYS_MOST]);
