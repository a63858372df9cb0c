// The Plot view's object menu (the context-menu key): recolour, caption, fill, hide or rename a
// figure chosen from the selection or from every definition.
#pragma once

#include <cstdint>

class CChoose2;
struct TChooseItem;

namespace geometry {

struct GeometryState;

enum GeoObjectCommand : int32_t {
  GEO_CHANGE_COLOUR = 0,
  GEO_TOGGLE_CAPTION,
  GEO_FILL,
  GEO_HIDE,
  GEO_RENAME,
  GEO_OBJECT_COMMANDS
};
constexpr int32_t GEO_COLOUR_CELLS = 6;

// The menu's description and its callback, which the Plot view installs as its own.
const TChooseItem* GeoObjectMenuItems();
int32_t GeoObjectMenu(CChoose2* chooser, int32_t code, int32_t index);
// The command run on a chosen definition sto(e, n) (what choosing in "Select Object" does).
void GeoRunObjectCommand(int32_t command, const void* definition);
// The name (an identifier) kept as the one to replace and the entry line opened on it to rename.
void GeoStartRename(GeometryState* s, const void* name);
// Cell c of the colour grid: an empty text and colour c + 1.
TChooseItem* GeoColourCell(CChoose2* chooser, int32_t index);
// On the definition at currentFigure: 0 sets the colour bits to value (a negative value toggles
// bits 0 and 1), 1 toggles the caption bit 31, 2 toggles a trace of the view's dragName, 3 toggles
// the fill bit 30; the figure recomputed and repainted.
void GeoChangeAttribute(int32_t type, int32_t value);

}  // namespace geometry
