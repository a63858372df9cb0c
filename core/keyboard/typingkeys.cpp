/*
 * Finds the shortest key sequence for a character by trying them all: modifier presses before, one
 * typing key, modifier presses after. ModifierRuns lists the modifier presses once, and
 * KeysForCharacter plays each combination on copies of the start state through TranslateKey.
 */
#include "core/keyboard/typingkeys.h"

#include <vector>

#include "core/keyboard/keystate.h"
#include "core/keyboard/keytable.h"

namespace {

// With the typing key these make 3 + 1 + 4 = 8, which is TYPING_KEYS_MOST; raising either needs a
// larger caller array.
constexpr int32_t MODIFIER_PRESSES_BEFORE = 3;
constexpr int32_t MODIFIER_PRESSES_AFTER = 4;

void Press(KeyModifiers* m, uint8_t key) {
  if (key == KEY_ALPHA)
    ApplyAlphaKey(m);
  else
    m->shift = !m->shift;
}

// Every run of shift and alpha presses up to most long, shortest first.
std::vector<std::vector<uint8_t>> ModifierRuns(int32_t most) {
  std::vector<std::vector<uint8_t>> runs{{}};
  // The list grows while it is walked, hence the index and the copy of the run. Up to 3 presses
  // make 1 + 2 + 4 + 8 = 15 runs.
  for (size_t from = 0; from < runs.size(); ++from) {
    if (int32_t(runs[from].size()) == most) continue;
    for (uint8_t key : {KEY_SHIFT, KEY_ALPHA}) {
      std::vector<uint8_t> run = runs[from];
      run.push_back(key);
      runs.push_back(run);
    }
  }
  return runs;
}

bool Types(int32_t code, char16_t c) {
  const KeyLegend* entry = KeyTableEntry(code);
  const char16_t* text = KeyLabelText(entry, code);
  return text && text[0] == c && text[1] == 0 && !(entry->flags & KEY_FUNCTION);
}

}  // namespace

int32_t KeysForCharacter(char16_t c, const KeyModifiers& start, uint8_t keys[TYPING_KEYS_MOST]) {
  static const std::vector<std::vector<uint8_t>> before = ModifierRuns(MODIFIER_PRESSES_BEFORE);
  static const std::vector<std::vector<uint8_t>> after = ModifierRuns(MODIFIER_PRESSES_AFTER);
  std::vector<uint8_t> best;
  for (const auto& prefix : before) {
    KeyModifiers m = start;
    for (uint8_t k : prefix) Press(&m, k);
    for (int32_t key = 0; key < KEY_COUNT; ++key) {
      if (key == KEY_ALPHA || key == KEY_SHIFT) continue;
      // TranslateKey may change the modifiers, so each key starts from its own copy.
      KeyModifiers typed = m;
      if (!Types(TranslateKey(&typed, key, false, false), c)) continue;
      for (const auto& suffix : after) {
        // Suffixes come shortest first, so once one is no better than the best, the rest cannot be
        // either.
        if (!best.empty() && prefix.size() + 1 + suffix.size() >= best.size()) break;
        KeyModifiers end = typed;
        for (uint8_t k : suffix) Press(&end, k);
        if (!(end == start)) continue;
        best = prefix;
        best.push_back(uint8_t(key));
        best.insert(best.end(), suffix.begin(), suffix.end());
        break;
      }
    }
  }
  for (size_t i = 0; i < best.size(); ++i) keys[i] = best[i];
  return int32_t(best.size());
}
