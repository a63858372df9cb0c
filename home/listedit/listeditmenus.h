// The list editor's soft keys and its "Font Size" and "List Count" pop-ups.
#pragma once

struct SoftKeySet;

namespace listview {

// "Cancel" and "OK" while a value is typed.
const SoftKeySet* ListTypingKeys();
// The error icon of a refused key.
void FlashListRefusal();

}  // namespace listview
