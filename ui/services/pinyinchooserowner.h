// The owner callback of the pinyin syllable chooser that the character chooser opens: a picked
// syllable is not typed, since the syllable is taken by the tone keys.
#pragma once

#include <cstdint>

class CChoose2;

// 0 for CHOOSE_PICK (consumed); every other code itself, so that the event goes on.
int32_t PinyinChooserOwnerCallback(CChoose2* chooser, int32_t code, intptr_t argument);
