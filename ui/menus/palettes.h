// The character palettes of the relation key (90), the special-character key (85) and the math
// template key (16): grids whose picked cell types its text into the window beneath (a template
// with its cursor displacement).
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

constexpr int32_t RELATION_PALETTE_COUNT = 10;
constexpr int32_t SPECIAL_CHAR_COUNT = 24;
constexpr int32_t TEMPLATE_PALETTE_COUNT = 17;
extern const TChooseItem RELATION_PALETTE;   // 4 × 3 cells of 40 × 35, help 1110
extern const TChooseItem SPECIAL_CHAR_PALETTE;  // 8 × 3 cells of 30 × 35, help 1109
extern const TChooseItem TEMPLATE_PALETTE;      // 6 × 3 cells of 38 × 36, help 1108

TChooseItem* RelationPaletteItem(CChoose2* chooser, int32_t index);
const char16_t* RelationPaletteText(int32_t index);
TChooseItem* SpecialCharItem(CChoose2* chooser, int32_t index);
const char16_t* SpecialCharText(int32_t index);

// Template cells show an icon and no text; a pick types the template and moves the cursor by its
// displacement.
TChooseItem* TemplatePaletteItem(CChoose2* chooser, int32_t index);
const char16_t* TemplatePaletteText(CChoose2* chooser, int32_t index, int32_t index2);
const char16_t* TemplateInsertText(int32_t index);
int16_t TemplateCursorDisplacement(int32_t index);
// One template cell: the selection colour under state bit 0x200, else a background by the window's
// flag 0x1000000; the cell's lines; then the row's icon of the current theme, centred.
int32_t PaintTemplateIcon(Cwindow* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t state,
                          int32_t index);

// The palette as a grid pop-up with the entry at selection highlighted.
CChoose2* OpenPalette(const TChooseItem* palette, int32_t selection);
