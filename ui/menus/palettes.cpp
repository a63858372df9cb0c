/*
 * Provides the relation, special character and math template palettes as grids over constant
 * tables. OpenPalette shows one of the three descriptions; its entry callback checks the index and
 * refills the shared record in gCalcState, so a record lasts only until the next cell is built.
 * Relation and character cells get their text from a callback, while template cells are painted as
 * icons. Template picks have their own owner, because the inserted text comes with a cursor
 * displacement.
 */
#include "ui/menus/palettes.h"

#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/imageset_data.h"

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

// The math templates: what a pick types and where the cursor goes after it; the icons
// IMAGE_TEMPLATE_ICONS[2 × row + theme] show the template.
struct TemplateRow {
  const char16_t* text;
  // Counted from the end of the inserted text, negative to the left: -1 puts the cursor between
  // the parentheses of "ABS()", and -7 in the nine-character "[[,],[,]]" leaves it after "[[", at
  // the first element.
  int16_t cursor;
};
const TemplateRow TEMPLATES[TEMPLATE_PALETTE_COUNT] = {
    {u"/", 0},           {u"^", 0},      {u"|", -1},        {u"\u2202()", -1}, {u"PIECEWISE()", -1}, {u"[[,],[,]]", -7},
    {u"\u221A", 0},      {u" NTHROOT ", 0}, {u"limit()", -1}, {u"\u222B()", -1}, {u"[[,]]", -3},       {u"[[],[]]", -5},
    {u"ABS()", -1},      {u"+/", -1},    {u"\u2211()", -1}, {u"logb(,)", -2},  {u"\u00B0\u2032\u2033", -2},
};

constexpr uint32_t RELATION_HELP = 1110, SPECIAL_HELP = 1109, TEMPLATE_HELP = 1108;
// Theme colours of template cells.
constexpr uint32_t C_CELL = 308, C_CELL_SHADED = 307, C_SELECTED = 309, C_LINE = 311, C_LINE_AFTER_ODD = 310;
constexpr uint32_t WINDOW_FLAG_SHADED_CELLS = 0x1000000;

int32_t DrawTemplateCell(const TChooseItem*, CChoose2* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pf,
                         int32_t index) {
  return PaintTemplateIcon(c, x, y, w, h, pf, index);
}
const ChooseItemOps TEMPLATE_CELL_OPS = {nullptr, DrawTemplateCell, nullptr, nullptr};

// A picked template goes to the window beneath with its cursor displacement.
int32_t TemplatePaletteOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !c) return code;
  const int32_t index = c->Selection();
  const char16_t* text = TemplateInsertText(index);
  // A selection outside the table has no text; the code is then passed on and the choosers stay
  // open.
  if (!text) return code;
  WindowEvent e = MakeTextEvent(text, 0, TemplateCursorDisplacement(index));
  // Closing the choosers yields the window beneath. The pick counts as handled even when there is
  // none.
  Cwindow* target = CloseChoosers(c);
  if (target) target->OnText(&e);
  return 0;
}

const char16_t* RelationCellText(CChoose2*, int32_t index, int32_t) { return RelationPaletteText(index); }
const char16_t* SpecialCellText(CChoose2*, int32_t index, int32_t) { return SpecialCharText(index); }

TChooseItem Grid(uint32_t help, uint32_t count, ChooseEntryCallback entry, uint8_t width, uint8_t height, uint8_t rows,
                 uint8_t columns) {
  TChooseItem d;
  d.item = ITEM_GRID | (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
  d.count = count;
  d.getEntry = entry;
  // Packed one byte each, width lowest: the relation palette's 40, 35, 3 and 4 become 0x04032328.
  d.extra = uintptr_t(width) | uintptr_t(height) << 8 | uintptr_t(rows) << 16 | uintptr_t(columns) << 24;
  return d;
}

}  // namespace

// Rows times columns must cover the table: 12 cells for 10 relations, 24 for 24 characters and 18
// for 17 templates.
const TChooseItem RELATION_PALETTE = Grid(RELATION_HELP, RELATION_PALETTE_COUNT, RelationPaletteItem, 40, 35, 3, 4);
const TChooseItem SPECIAL_CHAR_PALETTE = Grid(SPECIAL_HELP, SPECIAL_CHAR_COUNT, SpecialCharItem, 30, 35, 3, 8);
const TChooseItem TEMPLATE_PALETTE = Grid(TEMPLATE_HELP, TEMPLATE_PALETTE_COUNT, TemplatePaletteItem, 38, 36, 3, 6);

const char16_t* TemplateInsertText(int32_t index) {
  return index >= 0 && index < TEMPLATE_PALETTE_COUNT ? TEMPLATES[index].text : nullptr;
}

int16_t TemplateCursorDisplacement(int32_t index) {
  return index >= 0 && index < TEMPLATE_PALETTE_COUNT ? TEMPLATES[index].cursor : 0;
}

const char16_t* TemplatePaletteText(CChoose2*, int32_t, int32_t) { return u""; }

TChooseItem* TemplatePaletteItem(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= TEMPLATE_PALETTE_COUNT) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitCell();
  r.entryText = TemplatePaletteText;
  // These operations route the painting of the cell to PaintTemplateIcon.
  r.ops = &TEMPLATE_CELL_OPS;
  return &r;
}

int32_t PaintTemplateIcon(Cwindow* window, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t state, int32_t index) {
  if (!window || index < 0 || index >= TEMPLATE_PALETTE_COUNT) return 1;
  // Selection takes precedence over the window's shaded ground.
  const uint32_t ground = (state & PAINT_SELECTED)                      ? C_SELECTED
                          : (window->flags & WINDOW_FLAG_SHADED_CELLS) ? C_CELL_SHADED
                                                                       : C_CELL;
  FillRect(window, x, y, w, h, DesktopThemeColour(ground));
  const auto* grid = dynamic_cast<CChoose2*>(window);
  // A window that is not a chooser, or a grid reporting 0 columns, counts as one column, which
  // also keeps the divisions below from dividing by zero.
  const int32_t columns = grid && grid->columns ? grid->columns : 1;
  const int32_t last = (grid ? grid->Count() : TEMPLATE_PALETTE_COUNT) - 1;
  // The last row gets no bottom line: with 17 cells in 6 columns the last index 16 is in row 2, so
  // cells 0 to 11 draw one and 12 to 16 do not.
  if (index / columns != last / columns) window->DrawHLine(x, x + w - 1, y + h - 1, DesktopThemeColour(C_LINE));
  // Likewise the last column gets no right-hand line; in 6 columns that leaves out cells 5 and 11.
  if (index % columns != columns - 1)
    window->DrawVLine(x + w - 1, y, y + h - 1, DesktopThemeColour(index % 2 ? C_LINE_AFTER_ODD : C_LINE));
  // Each template owns two neighbouring icons, so template 3 starts at image 6.
  const TBitmap* icon = ThemeImage(&IMAGE_TEMPLATE_ICONS[2 * index]);
  // Half the spare room goes on each side: a 30-pixel icon in a 38-pixel cell starts 4 pixels in.
  DrawBitmap(window, x + (w - icon->width) / 2, y + (h - icon->height) / 2, icon, COLOUR_NONE, BLIT_TRANSPARENT);
  return 1;
}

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
  // Each relation has its own help topic, which replaces the one in the shared record; the mask
  // limits it to 12 bits.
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
  // The palette is recognised by address, so a copy of TEMPLATE_PALETTE would open without the
  // owner that places the cursor.
  const ChooserOwnerCallback owner = palette == &TEMPLATE_PALETTE ? TemplatePaletteOwner : nullptr;
  return CChoose2Grid::CreatePopup(gDesktop, palette, owner, selection, nullptr, 0);
}
