// The Plot view's construction menus: one constant table of rows (a text, a submenu and the
// operation the row runs), the item rows that lead from one submenu to another, and the six
// soft-key choosers over them.
#pragma once

#include <cstdint>
#include <vector>

struct SoftKeySet;

namespace geometry {

struct GeoConstructionRow {
  uintptr_t text;    // a language-text id, or the address of a fixed text
  uint32_t ordinal;  // kept, read by nothing
  uint32_t submenu;  // 1 … 17
  uint32_t flags;    // kept, read by nothing
  void (*builder)();
};

struct GeoItemRow {
  uint32_t text;
  uint32_t opens;    // the submenu the item opens
  uint32_t shownIn;  // the submenu it is listed in
  uint32_t reserved[2];
};

struct GeoSoftKeyMenu {
  uint32_t title;
  uint32_t firstSubmenu;
};

// Ended by a row whose text is 0.
extern const GeoConstructionRow GEO_CONSTRUCTION_TABLE[];
constexpr int32_t GEO_ITEM_ROW_COUNT = 9;
extern const GeoItemRow GEO_ITEM_ROWS[GEO_ITEM_ROW_COUNT];
constexpr int32_t GEO_SOFT_KEY_MENU_COUNT = 6;
extern const GeoSoftKeyMenu GEO_SOFT_KEY_MENUS[GEO_SOFT_KEY_MENU_COUNT];

// The text a row shows.
const char16_t* GeoRowText(const GeoConstructionRow& row);
// What a submenu's chooser lists: its rows in table order (their table indexes), then its item
// rows (−1 − their index).
std::vector<int32_t> GeoSubmenuEntries(uint32_t submenu);
// The chooser of soft key k (0 … 5) over the bar; null when it cannot open.
void* GeoOpenSoftKeyMenu(int32_t key);
// The Plot view's soft keys: "Zoom", "Point", "Line", "Polygon", "Curve", "Transform".
const SoftKeySet* GeoPlotSoftKeys();

}  // namespace geometry
