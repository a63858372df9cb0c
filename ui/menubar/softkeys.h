// The records of the soft-key bar: one key, and the set of six keys a view installs.
#pragma once

#include <cstdint>

class Cmenu;
class Cwindow;
struct SoftKey;

constexpr int32_t SOFT_KEY_COUNT = 6;
constexpr int32_t SOFT_KEY_INLINE_UNITS = 10;

struct SoftKey {
  const char16_t* (*label)(const SoftKey* key) = nullptr;
  uint32_t labelTextId = 0;  // used when there is no label callback and it is not 0
  char16_t inlineLabel[SOFT_KEY_INLINE_UNITS] = {};  // used when neither gives a text
  void (*action)(const SoftKey* key, int32_t keyIndex) = nullptr;
  // Non-zero: it drew the key itself.
  int32_t (*draw)(const SoftKey* key, int32_t keyIndex, Cmenu* bar, int32_t x, int32_t y, int32_t width,
                  int32_t height) = nullptr;
  // A key that repeats while its finger stays on it: one step, answering the delay to the next as
  // a focus action does (0 none, 1 500 ms and then 200 ms, else that many ms). Used when there is
  // no action.
  uint32_t (*step)(const SoftKey* key, int32_t keyIndex) = nullptr;

  // The action (1), else the step (1; its delay in *delay), else the label typed into the focused
  // window as a text event (1), else 0.
  static int32_t Run(const SoftKey* key, int32_t keyIndex, uint32_t* delay = nullptr);
  // The label callback's text, else the language text of the identifier, else the inline label.
  static const char16_t* Label(const SoftKey* key);
};

// The one empty key: its action flashes the error icon; choosers treat it as no key.
extern const SoftKey EMPTY_SOFT_KEY;

// State mask bits of a set.
constexpr uint32_t SOFT_KEYS_HIDDEN_MASK = 0x3F;         // bit k: key k is not drawn
constexpr uint32_t SOFT_KEYS_THROUGH_CHOOSERS_SHIFT = 7;  // bit 7 + k: key k works through open choosers
constexpr uint32_t SOFT_KEYS_TEMPORARY = 1u << 13;        // escape and on restore the previous set
constexpr uint32_t SOFT_KEYS_NO_TEMP_FLAG = 1u << 14;     // keeps DESKTOP_TEMP_KEYS off
constexpr uint32_t SOFT_KEYS_PAINT_MARKED_ONLY = 1u << 15;  // the bar paints only when marked for redraw

struct SoftKeySet {
  const SoftKey* keys[SOFT_KEY_COUNT] = {};  // not owned; null = no key
  uint32_t stateMask = 0;
  void (*leave)(int32_t restoring) = nullptr;  // called when this set is popped
};

// n (0-99) as one or two superscript, respectively subscript, digits at *text; *text advances.
void AppendSuperscript(int32_t n, char16_t** text);
void AppendSubscript(int32_t n, char16_t** text);
