// The keys of the Geometry Plot view.
#pragma once

#include <cstdint>

struct WindowEvent;

namespace geometry {

class CGeoPlot;

// → 1 when the key was used.
int32_t GeoPlotKey(CGeoPlot* view, WindowEvent* event);
// The letter a key code 116 … 145 gives (A … Z, four codes none), else 0.
char GeoLetterOfKey(uint8_t code);
// Enter with nothing pending: the selection, else the figures near the cursor, offered in
// "Choose Object"; a point or slider chosen is dragged with the keys.
void GeoChooseObject(CGeoPlot* view);
void GeoObjectChosen(const void* chosen, int32_t index);
// The definition chosen in "Erase" deleted with its dependents (asking first when it has some).
void GeoEraseChosen(const void* chosen, int32_t index);

}  // namespace geometry
