// The language choice offered at the next turn after "settings" was missing or bad: the core's
// per-turn hook and what the chooser window reports back.
#pragma once

#include <cstdint>

struct CalcState;

// Installs the hook with the chooser position of the current language.
void ArrangeLanguageChoice(CalcState* core, uint32_t position);
// The per-turn hook: clears itself, sets the language at the position and opens the chooser
// (through the window system's entry) with that entry highlighted.
void LanguageChooser(uintptr_t position);
// The highlight moved by delta (−1 or +1): the hook is armed again with the new position
// (bounded to 0-6), so the chooser is rebuilt in the language under the highlight.
void LanguageChooserMoved(uint32_t position, int32_t delta);
// An entry was chosen: its language is set and "settings" written.
void LanguageChooserChosen(uint32_t position);
// Backed out or closed otherwise: English.
void LanguageChooserClosed();
