/*
 * Finds the palette entry closest to a colour, flips the core's value flag from a soft key, and
 * merges a key set into the menu bar's keys.
 */
#include "ui/menus/colourmenus.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "ui/menubar/menubar.h"
#include "ui/menus/menutables.h"

namespace {

constexpr uint32_t TEXT_VALUE_OFF = 211, TEXT_VALUE_ON = 210;

int32_t Component(uint16_t c, int32_t shift) { return (c >> shift) & 0x1F; }

const char16_t* ValueLabel(const SoftKey*) {
  return GetLangString(gCalcState && gCalcState->valueFlag ? TEXT_VALUE_ON : TEXT_VALUE_OFF);
}

void ToggleValue(const SoftKey*, int32_t) {
  if (!gCalcState) return;
  gCalcState->valueFlag = gCalcState->valueFlag ? 0 : 1;
  // ValueLabel picks its text from the flag, so the bar has to be drawn again to show the change.
  if (gCalcState->menuBar) gCalcState->menuBar->MarkForRedraw();
}

}  // namespace

int32_t NearestPaletteColour(uint16_t colour) {
  int32_t best = PALETTE_COLOUR_COUNT - 1;
  int32_t bestDistance = -1;
  // Going down with a strict comparison lets the higher index win a tie. White against black, for
  // example, gives 3 × 31² = 2883.
  for (int32_t i = PALETTE_COLOUR_COUNT - 1; i >= 0; --i) {
    int32_t d = 0;
    for (int32_t shift : {10, 5, 0}) {
      const int32_t delta = Component(colour, shift) - Component(PALETTE_COLOURS[i], shift);
      d += delta * delta;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

const SoftKey VALUE_TOGGLE_KEY = {ValueLabel, 0, {}, ToggleValue, nullptr};

void LayKeysOverBar(const SoftKeySet* set) {
  Cmenu* bar = MenuBar();
  if (!bar || !set) return;
  SoftKeySet keys = bar->KeySet();
  for (int32_t k = 0; k < SOFT_KEY_COUNT; ++k)
    if (set->keys[k]) keys.keys[k] = set->keys[k];
  // Adding bits keeps those of the bar's own keys.
  keys.stateMask |= set->stateMask;
  bar->SetKeySet(&keys, 0);
}
