#include "ui/menus/palettes.h"

#include "core/calcstate.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"

namespace {

struct RelationRow {
  const char16_t* text;
  uint32_t helpTopic;
};
const RelationRow RELATIONS[RELATION_PALETTE_COUNT] = {
    {u"<", 1177},      {u"\u2264", 1171}, {u">", 1175},      {u"\u2265", 1173},
    {u"==", 1176},     {u"\u2260", 1172}, {u" AND ", 721},   {u" OR ", 942},
    {u" NOT ", 937},   {u" XOR ", 1174},
};
const char16_t* const SPECIAL_CHARS[SPECIAL_CHAR_COUNT] = {
    u"!",      u"\u2192", u"\u221E", u"\u00B0", u"\u2032", u"\u2033", u"&",      u"\u00C5",
    u"\u03B1", u"\u03B2", u"\u03B3", u"\u0394", u"\u03B4", u"\u03B5", u"\u03B8", u"\u03BB",
    u"\u03BC", u"\u03C1", u"\u03A3", u"\u03C3", u"\u03C4", u"\u03C6", u"\u03C7", u"\u03A9",
};

constexpr uint32_t RELATION_HELP = 1110, SPECIAL_HELP = 1109;

const char16_t* RelationCellText(CChoose2*, int32_t index, int32_t) { return RelationPaletteText(index); }
const char16_t* SpecialCellText(CChoose2*, int32_t index, int32_t) { return SpecialCharText(index); }

TChooseItem Grid(uint32_t help, uint32_t count, ChooseEntryCallback entry, uint8_t width, uint8_t height, uint8_t rows,
                 uint8_t columns) {
  TChooseItem d;
  d.item = ITEM_GRID | (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
  d.count = count;
  d.getEntry = entry;
  d.extra = uintptr_t(width) | uintptr_t(height) << 8 | uintptr_t(rows) << 16 | uintptr_t(columns) << 24;
  return d;
}

}  // namespace

const TChooseItem RELATION_PALETTE = Grid(RELATION_HELP, RELATION_PALETTE_COUNT, RelationPaletteItem, 40, 35, 3, 4);
const TChooseItem SPECIAL_CHAR_PALETTE = Grid(SPECIAL_HELP, SPECIAL_CHAR_COUNT, SpecialCharItem, 30, 35, 3, 8);

const char16_t* RelationPaletteText(int32_t index) {
  return index >= 0 && index < RELATION_PALETTE_COUNT ? RELATIONS[index].text : nullptr;
}

const char16_t* SpecialCharText(int32_t index) {
  return index >= 0 && index < SPECIAL_CHAR_COUNT ? SPECIAL_CHARS[index] : nullptr;
}

TChooseItem* RelationPaletteItem(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= RELATION_PALETTE_COUNT) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitCell();
  r.item = (r.item & ~ITEM_HELP_MASK) | ((RELATIONS[index].helpTopic & 0xFFF) << ITEM_HELP_SHIFT);
  r.entryText = RelationCellText;
  return &r;
}

TChooseItem* SpecialCharItem(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= SPECIAL_CHAR_COUNT) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitCell();
  r.entryText = SpecialCellText;
  return &r;
}

CChoose2* OpenPalette(const TChooseItem* palette, int32_t selection) {
  if (!gDesktop || !gCalcState || !palette) return nullptr;
  return CChoose2Grid::CreatePopup(gDesktop, palette, nullptr, selection, nullptr, 0);
}
