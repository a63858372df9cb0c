// The state a view shown as one full-screen chooser saves and restores: its scroll offset and
// selection, as the chooser exchanges them.
#pragma once

#include <cstdint>

class CChoose2;

// A new block (MemAlloc, the caller's) with the chooser's state; length 0 and null without one.
void SaveChooserViewState(CChoose2* chooser, uint32_t* length, const void** buffer);
// The state read back into the chooser, kept within its content; a short block changes nothing.
void RestoreChooserViewState(CChoose2* chooser, const void* buffer, uint32_t length);
