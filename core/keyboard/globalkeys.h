// The queue's hook: turns the plain key codes into the codes windows see (shift + 51, alpha
// + 102, alpha in the other case + 153), keeps the shift and alpha state and acts on the global
// key combinations before any window.
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"

constexpr uint8_t KEY_CODE_NOTHING = 206;
constexpr uint8_t KEY_CODE_SOFT_FIRST = 210;  // the six soft keys 210 to 215
constexpr uint8_t KEY_CODE_SOFT_LAST = 215;
constexpr uint8_t KEY_CODE_HOME_WALK = 217;
constexpr uint8_t KEY_CODE_USER_KEYS = 54;    // shift with key 3
constexpr uint8_t KEY_CODE_POWER_OFF = 97;    // shift with ON
constexpr uint8_t KEY_CODE_HOME = 56;
constexpr int32_t SOFT_KEY_Y = 229;
constexpr int32_t HOME_WALK_TRIES = 20;

// The latched modifiers of the core object.
struct KeyModifiers {
  uint8_t shift = 0;
  uint8_t alpha = 0;
  uint8_t alphaLock = 0;
  uint8_t lowerCase = 0;
  bool operator==(const KeyModifiers&) const = default;
};
// The alpha key pressed with these modifiers.
void ApplyAlphaKey(KeyModifiers* m);
// The code a physical key (0 to 50) gives, with the shift and alpha keys held or not; the
// one-key latches are used up.
int32_t TranslateKey(KeyModifiers* m, int32_t key, bool shiftHeld, bool alphaHeld);

// 1 when it consumed the message.
int32_t GlobalKeyHandler(QueueMessage* message);
// x of the tap that soft key code makes on the soft-key bar: 26, 79, ..., 291.
inline int32_t SoftKeyTapX(int32_t code) { return 53 * code - 11104; }
