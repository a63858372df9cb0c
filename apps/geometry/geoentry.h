// The shared entry line as the Geometry app borrows it: its soft keys, its keys while it edits for
// the app, and what "OK" makes of the typed text (the next argument of the construction waiting, a
// new object, a new name, an edited definition).
#pragma once

#include <cstdint>

class Cwindow;
struct SoftKeySet;
struct WindowEvent;

namespace geometry {

struct GeometryState;

// "Cmds", an empty key, "x", "y", "Cancel", "OK".
const SoftKeySet* GeoEntrySoftKeys();
// Enter finishes the entry, Esc (or Cancel on an empty entry) drops it; any other key the line
// does not use flashes the error icon.
int32_t GeoEntryKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
void GeoEntryOk();
void GeoEntryCancel();
// The name of the definition a Symbolic view edit replaces on "OK" (null: the entry edits none).
void GeoSetEditedName(const void* name);
// The Numeric view's field editor: Enter runs okay, Esc (or Cancel on an empty entry) drops it.
int32_t GeoNumEntryKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);

// The entry line's text parsed by the CAS → a new copy of the value. Null after flashing the error
// icon for an empty entry, or after showing the text with the error icon and putting the cursor at
// the token the CAS rejected.
void* GeoParseEntryLine();
// The entry line closed and emptied (the focus back on the window it edited for), the Plot view's
// prompts emptied when no construction waits.
void GeoCloseEntry();
// "Cmds": the chooser "Geometry Commands" above soft key key, with the six construction groups of
// the CAS catalogue while the Symbolic or the Plot view is open, or its "Measure" and "Test"
// groups while the Numeric view is (numeric set); the error icon when the view is not open.
void GeoOpenCommandsChooser(int32_t key, bool numeric);
// Whether sto(value, the name assigned at index) would name a figure defined after index: such a
// definition would be evaluated before its argument.
bool GeoNamesLaterFigure(GeometryState* s, const void* value, int32_t index);

}  // namespace geometry
