// The character key's handler: the character chooser, which lets the user type the characters the
// keyboard cannot.
#pragma once

#include <cstdint>

// Opens the character chooser over the desktop through the window system → 1 when it opened, 0
// without a window system.
int32_t OpenCharChooser();
