// The colour menus' palette choice and the toolbox's value toggle key.
#pragma once

#include <cstdint>

#include "ui/menubar/softkeys.h"

// The palette index nearest to a 5-5-5 colour: squared component distance, the higher index on a
// tie.
int32_t NearestPaletteColour(uint16_t colour);

// Key 4 of the toolbox's key set: "Value•" while the core's value flag is clear, "Value" while it
// is set; it flips the flag. It works while menus are open (state-mask bit 11).
extern const SoftKey VALUE_TOGGLE_KEY;
constexpr int32_t VALUE_TOGGLE_KEY_INDEX = 4;
constexpr uint32_t VALUE_TOGGLE_STATE_BIT = 1u << (SOFT_KEYS_THROUGH_CHOOSERS_SHIFT + VALUE_TOGGLE_KEY_INDEX);

// The keys of set laid over the bar's current keys (a menu's OK key stays where set has none),
// with set's state mask added. Nothing without a bar or a set.
void LayKeysOverBar(const SoftKeySet* set);
