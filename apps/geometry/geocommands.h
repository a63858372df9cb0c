// Starting a construction in the Plot view (and, with count 0, ending one).
#pragma once

#include <cstdint>

namespace geometry {

class CGeoPlot;

constexpr int32_t GEO_BOX_ZOOM = 255;

// Nothing unless the Plot view is open. Count 0: no construction, the status line's prefix
// "Pointer", or "Move" while a figure is held; 255: the box zoom, "Select corner"; any other count:
// the command (a function of the library by name) waits for that many arguments, one prompt each
// from the prompt text ("Point1,Point2"), and preview is drawn through those picked so far.
void GeoStartCommand(CGeoPlot* view, const char* preview, const char* command, int32_t count, const char16_t* prompt,
                     bool firstTime);
void GeoStartCommand(CGeoPlot* view, int32_t count, const char16_t* prompt, bool firstTime);
// The entry line opened with the text, when it can take the focus; the block's renamePending byte
// tells whether "OK" renames.
void GeoOpenEntryLine(const char16_t* text, bool renaming = false);
// The angle a rotation's entry offers: "pi/3" in radians, "60" in degrees.
const char16_t* GeoDefaultAngleText();
// Records the pending construction (nothing while the count is below −1).
void GeoSetPending(CGeoPlot* view, const char* preview, const char* command, int32_t count);

}  // namespace geometry
