// The shared entry line as the Geometry app borrows it: its soft keys, its keys while it edits for
// the app, and what "OK" makes of the typed text (the next argument of the construction waiting, a
// new object, a new name, an edited definition).
#pragma once

#include <cstdint>

class Cwindow;
struct SoftKeySet;
struct WindowEvent;

namespace geometry {

// "Cmds", an empty key, "x", "y", "Cancel", "OK".
const SoftKeySet* GeoEntrySoftKeys();
// Enter finishes the entry, Esc (or Cancel on an empty entry) drops it; any other key the line
// does not use flashes the error icon.
int32_t GeoEntryKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
void GeoEntryOk();
void GeoEntryCancel();
// The name of the definition a Symbolic view edit replaces on "OK" (null: the entry edits none).
void GeoSetEditedName(const void* name);

}  // namespace geometry
