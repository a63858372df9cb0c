// The character palettes of the relation key (90) and the special-character key (85): grids whose
// picked cell types its text into the window beneath.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

constexpr int32_t RELATION_PALETTE_COUNT = 10;
constexpr int32_t SPECIAL_CHAR_COUNT = 24;
extern const TChooseItem RELATION_PALETTE;   // 4 × 3 cells of 40 × 35, help 1110
extern const TChooseItem SPECIAL_CHAR_PALETTE;  // 8 × 3 cells of 30 × 35, help 1109

TChooseItem* RelationPaletteItem(CChoose2* chooser, int32_t index);
const char16_t* RelationPaletteText(int32_t index);
TChooseItem* SpecialCharItem(CChoose2* chooser, int32_t index);
const char16_t* SpecialCharText(int32_t index);

// The palette as a grid pop-up with the entry at selection highlighted.
CChoose2* OpenPalette(const TChooseItem* palette, int32_t selection);
