// The data editor's soft keys: "Edit", "Ins", "Sort", "Size", "Make" and the app's statistics key.
// A key whose action cannot run on the current cell shows no label and flashes when pressed.
#pragma once

struct SoftKeySet;

namespace statistics {

constexpr int SOFT_KEY_EDIT = 0, SOFT_KEY_INSERT = 1, SOFT_KEY_SORT = 2, SOFT_KEY_SIZE = 3, SOFT_KEY_MAKE = 4,
              SOFT_KEY_STATS = 5;

const SoftKeySet& StatEditorKeys();
// While a cell is typed: "Cancel" ends the edit without storing, "OK" stores it as Enter does.
const SoftKeySet& StatEditorEditKeys();

}  // namespace statistics
