// The intersection items of the implicit plot's menu: the texts of the plotted relations with the
// traced one left out, the menu title, the item count and the actions that set the plot's
// intersection option and redraw. The plot words live in the core object; the plot sketch and the
// menu are reached through hooks that the plot view fills.
#pragma once

#include <cstdint>

inline constexpr uint32_t INTERSECTION_OPTION_NONE = 0;  // none, or all of them
inline constexpr uint32_t INTERSECTION_OPTION_MODE = 0x400;
inline constexpr uint32_t INTERSECTION_OPTION_WITH = 0x800;  // + the index of a plotted relation
inline constexpr uint32_t INTERSECTION_TITLE_TEXT = 2285;    // "Intersections with ◇"

struct PlotSketchHooks {
  int32_t (*relationCount)(const void* sketch) = nullptr;  // plotted relations
  int32_t (*relationDigit)(const void* sketch, int32_t index) = nullptr;  // 1 to 9, 0
  // Redraws the plot; withIntersections 1 draws the intersections too.
  void (*redraw)(void* sketch, int32_t withIntersections) = nullptr;
  uint8_t (*selectionByte)(const void* sketch) = nullptr;
  uint8_t (*menuLevel)(const void* menu) = nullptr;  // the chooser's level byte
};
const PlotSketchHooks& GetPlotSketchHooks();
PlotSketchHooks* MutablePlotSketchHooks();

// "V" and the digit of plotted relation a, or of a + 1 from the traced relation on; in the shared
// text buffer. Null when there is no such relation.
const char16_t* IntersectionItemText(int32_t item);
// Text 2285 with its U+25C7 replaced by "V" and the traced relation's digit (unchanged when no
// plotted relation is traced), in the shared text buffer.
const char16_t* IntersectionMenuTitle();
// "V" and the digit of plotted relation a, in the shared text buffer; null when there is none.
const char16_t* RelationItemText(int32_t item);
// The option word becomes 0x800 + the item's relation (skipping the traced one); redraws with the
// intersections.
void ChooseIntersectionWith(int32_t item);
// Item 0 redraws as it is; 1 sets the option word to 0, 2 to 0x400, each then redrawing with the
// intersections; other items do nothing.
void ChooseIntersectionMode(int32_t item);
void SetIntersectionOption(uint32_t word);
// 6 when the menu's level byte is above 1, else 5, less 1 when the sketch's selection byte is set.
int32_t PlotMenuItemCount(const void* menu);
