// The Geometry app's menu callback: the "Vars" groups of its figure names and the geometry groups
// of the CAS command catalogue, as rows of app variable groups, one menu held at a time.
#pragma once

#include <cstdint>

struct CAppInstance;

namespace geometry {

enum GeoMenuMessage : int32_t {
  GEO_MENU_VARS_COUNT = 0,
  GEO_MENU_VARS = 1,
  GEO_MENU_FREE_VARS = 2,
  GEO_MENU_NAME_OF_DEFINITION = 3,
  GEO_MENU_CATALOGUE_COUNT = 5,
  GEO_MENU_CATALOGUE = 6,
  GEO_MENU_FREE_CATALOGUE = 7,
  GEO_MENU_FLAG = 9,
  GEO_MENU_VARIABLE_NAME = 10,
};

// out receives the rows (1, 6), a text (3: the name a definition text assigns, or the whole text;
// 10: "x" or "X") or, for 9, the byte 1 at the address out. → the row count, 1, or −1 for any
// other message; building while a menu is held changes nothing.
int32_t GeoMenuCallback(CAppInstance* instance, int32_t message, const void** out, int32_t reserved, const void* text);

}  // namespace geometry
