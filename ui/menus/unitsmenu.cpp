/*
 * Runs two nested menus, one for units and one for constants, that hand the picked item to a
 * callback given at opening. Submenu descriptions carry their category or group number plus one in
 * reserved2, and the callbacks recover it from there to find the table row. The pick callback sits
 * in a PickData block owned by the menu, so the owner functions copy it out before closing the
 * choosers and call it afterwards. Cell and row descriptions are built on demand in the calculator
 * state's shared menuItem.
 */
#include "ui/menus/unitsmenu.h"

#include <new>
#include <string>

#include "core/calcstate.h"
#include "core/entry/typetext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/units/unittable.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"
#include "ui/menus/commandmenu.h"
#include "ui/windows/windowflags.h"

namespace {

constexpr uint32_t UNITS_TEXT = 855, UNITS_HELP = 1080, CONSTANTS_HELP = 1081;
constexpr int32_t UNIT_FORMULA_SIZE = 2;
constexpr uint32_t C_TEXT = 305, C_ROW = 308, C_SELECTED = 309, C_LINE = 311;

// What the menus own: the pick callback their submenus share.
struct PickData {
  // Each opener sets one of the two handlers and leaves the other null; the owner functions pass a
  // pick back when theirs is null.
  UnitPickHandler unitPick = nullptr;
  ConstantPickHandler constantPick = nullptr;
};

const PickData* DataOf(CChoose2* c) { return static_cast<const PickData*>(ChooserData(c)); }

uint32_t ItemWord(uint32_t kind, uint32_t textId, uint32_t help) {
  return kind | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) | (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
}

void SetTextAndHelp(TChooseItem* r, uint32_t textId, uint32_t help) {
  r->item = (r->item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
            (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
}

// ---- Units ----

int32_t CategoryOf(CChoose2* c) { return c && c->description ? int32_t(c->description->reserved2) - 1 : -1; }

const char16_t* UnitCellTextCallback(CChoose2* c, int32_t index, int32_t) {
  const char16_t* symbol = UnitOfCategory(CategoryOf(c), index);
  if (!symbol || !gCalcState) return nullptr;
  // The text lives in the shared textBuffer, so it holds until the buffer is next written.
  WideCopyN(gCalcState->textBuffer, symbol, CORE_TEXT_BUFFER_UNITS);
  return gCalcState->textBuffer;
}

// Paints from back to front: background, grid lines, shortcut label, then the symbol, as a formula
// when the links can measure and draw it and as plain text otherwise.
int32_t DrawUnitCell(const TChooseItem* entry, CChoose2* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pf,
                     int32_t index) {
  const std::u16string text = UnitCellText(MenuItemText(entry, c, index));
  FillRect(c, x, y, w, h, DesktopThemeColour((pf & PAINT_SELECTED) ? C_SELECTED : C_ROW));
  const int32_t cols = c->columns ? c->columns : 1, n = c->Count();
  const uint16_t line = DesktopThemeColour(C_LINE);
  // No line is drawn under the last row or right of the last column. With 3 columns and 8 cells,
  // index 5 is in row 1 and gets a lower line; index 6 is in row 2, the last, and gets none.
  if (index / cols != (n - 1) / cols) c->DrawHLine(x, x + w - 1, y + h - 1, line);
  if (index % cols != cols - 1) c->DrawVLine(x + w - 1, y, y + h - 1, line);
  if (!(pf & PAINT_MANY)) DrawShortcutLabel(c, x, y, w, h, index);
  const MenuFormulaLinks& l = GetMenuFormulaLinks();
  int32_t fw = 0, fh = 0;
  if (l.measure && l.draw && l.measure(text.c_str(), UNIT_FORMULA_SIZE, &fw, &fh)) {
    // The measured size centres the formula: in a cell at x = 10 with w = 60, a formula 20 wide
    // starts at 10 + 30 - 10 = 30. The cell's edges are passed along too.
    l.draw(text.c_str(), UNIT_FORMULA_SIZE, c, x + w / 2 - fw / 2, y + h / 2 - fh / 2, x, y, x + w, y + h, C_TEXT);
    return 1;
  }
  // Without the equation writer the symbol is written as text.
  const uint32_t attributes = uint32_t(w) | uint32_t(UNIT_FORMULA_SIZE) << TEXT_SIZE_SHIFT | TEXT_CENTRE | TEXT_CLIP |
                              TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT;
  // The text colour goes in the low 16 bits and the background, matching the fill above, in the
  // high 16.
  DrawText(c, text.c_str(), x, y + (h - GetLineHeight(UNIT_FORMULA_SIZE)) / 2, attributes,
           uint32_t(DesktopThemeColour(C_TEXT)) | uint32_t(DesktopThemeColour((pf & PAINT_SELECTED) ? C_SELECTED : C_ROW)) << 16);
  return 1;
}
const ChooseItemOps UNIT_CELL_OPS = {nullptr, DrawUnitCell, nullptr, nullptr};

TChooseItem* UnitCellEntry(CChoose2* c, int32_t index) {
  const int32_t category = CategoryOf(c);
  if (!gCalcState || index < 0 || index >= UnitCountOfCategory(category)) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitCell();
  r.entryText = UnitCellTextCallback;
  // Category 0 holds the prefixes. Their text ids are consecutive, so cell 3 uses
  // UNIT_PREFIX_FIRST_TEXT + 3, and they do without the custom painter that the unit cells get.
  if (category == 0) {
    SetTextAndHelp(&r, UNIT_PREFIX_FIRST_TEXT + uint32_t(index), ITEM_HELP_FROM_OWNER);
  } else {
    r.ops = &UNIT_CELL_OPS;
  }
  return &r;
}

// Takes the category from d, the description being counted, and ignores the chooser.
int32_t UnitCellCount(CChoose2*, const TChooseItem* d) { return UnitCountOfCategory(int32_t(d->reserved2) - 1); }

TChooseItem* UnitCategoryEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= UNIT_CATEGORY_COUNT) return nullptr;
  // The cell sizes are packed into extra one byte each, so none may exceed 255: width 40, height
  // 35, 3 rows and 4 columns give 0x04032328.
  const UnitCategory& uc = UNIT_CATEGORIES[index];
  TChooseItem& r = gCalcState->menuItem;
  r.InitGrid();
  SetTextAndHelp(&r, uc.textId, UNITS_HELP);
  // The grid bytes by name: the category record and the description order them alike.
  r.extra = uintptr_t(uc.cellWidth) | uintptr_t(uc.cellHeight) << 8 | uintptr_t(uc.visibleRows) << 16 |
            uintptr_t(uc.columns) << 24;
  r.getEntry = UnitCellEntry;
  r.getCount = UnitCellCount;
  r.reserved2 = uint32_t(index + 1);
  return &r;
}

int32_t UnitsOwner(CChoose2* c, int32_t code, intptr_t) {
  // Only a pick inside a grid is a unit; a pick in the category list goes back unhandled.
  if (code != CHOOSE_PICK || !c || !c->IsGrid() || c->Selection() < 0 || !gCalcState) return code;
  const PickData* d = DataOf(c);
  const char16_t* symbol = UnitOfCategory(CategoryOf(c), c->Selection());
  if (!d || !d->unitPick || !symbol) return code;
  char16_t text[CORE_TEXT_BUFFER_UNITS];
  // A prefix symbol sits in a static buffer that the next prefix lookup overwrites, so the text is
  // copied before the menus close and the handler runs.
  WideCopyN(text, symbol, CORE_TEXT_BUFFER_UNITS);
  const UnitPickHandler pick = d->unitPick;  // the block goes with the menu
  CloseChoosers(c);
  pick(gCalcState, text);
  return 0;
}

// ---- Constants ----

int32_t GroupOfConstants(const TChooseItem* d) { return d ? int32_t(d->reserved2) - 1 : -1; }

const char16_t* ConstantTextCallback(CChoose2* c, int32_t index, int32_t) {
  // Static so that the returned pointer outlives the call; the next call replaces the text.
  static std::u16string text;
  const int32_t g = GroupOfConstants(c ? c->description : nullptr);
  if (g < 0 || index < 0 || index >= CONSTANT_GROUPS[g].count) return nullptr;
  text = ConstantEntryText(CONSTANTS[CONSTANT_GROUPS[g].first + index], DecimalMarkChar() == u',');
  return text.c_str();
}

// The index is not needed here: rows differ only in their text, which the callback looks up by
// index.
TChooseItem* ConstantEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  r.entryText = ConstantTextCallback;
  SetTextAndHelp(&r, 0, CONSTANTS_HELP);
  return &r;
}

const TChooseItem* ConstantGroupRecord(int32_t g) {
  static TChooseItem groups[CONSTANT_GROUP_COUNT];
  TChooseItem& r = groups[g];
  r.item = ItemWord(ITEM_LIST, CONSTANT_GROUPS[g].textId, CONSTANTS_HELP);
  r.count = uint32_t(CONSTANT_GROUPS[g].count);
  r.getEntry = ConstantEntry;
  // Index of the group's first record in CONSTANTS. ConstantsOwner adds the selected row to it:
  // first 10 and row 4 give record 14.
  r.extra = uintptr_t(CONSTANT_GROUPS[g].first);
  r.reserved2 = uint32_t(g + 1);
  return &r;
}

const TChooseItem* const* ConstantGroupList() {
  // Written out for three groups; if CONSTANT_GROUP_COUNT grows, the added slots stay null until
  // they are listed here.
  static const TChooseItem* list[CONSTANT_GROUP_COUNT] = {ConstantGroupRecord(0), ConstantGroupRecord(1),
                                                          ConstantGroupRecord(2)};
  return list;
}

int32_t ConstantsOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !c || !gCalcState) return code;
  const int32_t g = GroupOfConstants(c->description), s = c->Selection();
  const PickData* d = DataOf(c);
  if (g < 0 || s < 0 || s >= CONSTANT_GROUPS[g].count || !d || !d->constantPick) return code;
  // The record pointer refers to the CONSTANTS table, not to the menu, so it can be used after the
  // close without a copy.
  const ConstantRecord* record = &CONSTANTS[c->description->extra + uintptr_t(s)];
  const ConstantPickHandler pick = d->constantPick;
  CloseChoosers(c);
  pick(gCalcState, record);
  return 0;
}

PickData* NewPickData(const PickData& from) {
  // The block comes from MemAlloc because the window takes it over. PickData holds nothing but
  // function pointers, so it needs no destructor call when the block is released.
  void* raw = MemAlloc(sizeof(PickData));
  return raw ? new (raw) PickData(from) : nullptr;
}

}  // namespace

const TChooseItem UNITS_MENU = [] {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, UNITS_TEXT, UNITS_HELP) | ITEM_HAS_TITLE;
  d.count = UNIT_CATEGORY_COUNT;
  d.getEntry = UnitCategoryEntry;
  return d;
}();

const TChooseItem CONSTANTS_MENU = [] {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, 0, CONSTANTS_HELP);
  d.count = CONSTANT_GROUP_COUNT;
  d.entries = ConstantGroupList();
  return d;
}();

// Category 0 is the prefixes, so a unit's group number is one less than its category: group 0 is
// shown as category 1. The scan stops at the first null or empty name, and an unknown category
// counts 0.
int32_t UnitCountOfCategory(int32_t category) {
  if (category == 0) return UNIT_PREFIX_COUNT;
  if (category < 0 || category >= UNIT_CATEGORY_COUNT) return 0;
  int32_t n = 0;
  for (const UnitRecord* u = UnitTable(); u->name && u->name[0]; ++u)
    if (int32_t(u->group) + 1 == category) ++n;
  return n;
}

const char16_t* UnitOfCategory(int32_t category, int32_t n) {
  // Room for one character and its terminating zero; the next prefix lookup overwrites it.
  static char16_t prefix[2];
  if (category == 0) {
    if (n < 0 || n >= UNIT_PREFIX_COUNT) return nullptr;
    prefix[0] = UnitPrefixAt(n)->symbol;
    return prefix;
  }
  if (category < 0 || category >= UNIT_CATEGORY_COUNT || n < 0) return nullptr;
  // n counts down on units of the wanted category alone, because the && skips the decrement for
  // others. With n = 2, two matches are passed over and the third is returned.
  for (const UnitRecord* u = UnitTable(); u->name && u->name[0]; ++u)
    if (int32_t(u->group) + 1 == category && n-- == 0) return u->name;
  return nullptr;
}

std::u16string UnitCellText(const char16_t* symbol) {
  std::u16string s = symbol ? symbol : u"";
  // Strips one outer pair of brackets: "(m)" becomes "m" and "()" becomes empty. The size test
  // keeps a lone bracket from being taken for both ends.
  if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') s = s.substr(1, s.size() - 2);
  return s;
}

CChoose2* OpenUnitsMenu(int32_t softKey, UnitPickHandler pick, uint32_t initialSelection) {
  if (!gDesktop || !gCalcState) return nullptr;
  // The menu gets its own copy of the handler, so the caller has nothing to keep alive.
  PickData* d = NewPickData(PickData{pick, nullptr});
  if (!d) return nullptr;
  return CChoose2MenuSelection::Create(gDesktop, &UNITS_MENU, UnitsOwner, softKey, int32_t(initialSelection), d,
                                       WINDOW_OWNS_BUFFER | CH_BAR_STYLE);
}

// Joins symbol and value with a colon and, for a decimal comma, changes the first dot found:
// "g:9.8" becomes "g:9,8".
std::u16string ConstantEntryText(const ConstantRecord& constant, bool decimalComma) {
  std::u16string text = std::u16string(constant.symbol) + u":" + constant.value;
  if (decimalComma)
    if (size_t dot = text.find(u'.'); dot != std::u16string::npos) text[dot] = u',';
  return text;
}

CChoose2* OpenConstantsMenu(int32_t softKey, ConstantPickHandler pick, uint32_t initialSelection) {
  if (!gDesktop || !gCalcState) return nullptr;
  PickData* d = NewPickData(PickData{nullptr, pick});
  if (!d) return nullptr;
  return CChoose2MenuSelection::Create(gDesktop, &CONSTANTS_MENU, ConstantsOwner, softKey, int32_t(initialSelection),
                                       d, WINDOW_OWNS_BUFFER | CH_BAR_STYLE);
}

// Types the constant's value into the focused window and returns that call's result, or 0 when
// either argument is null. The dot in the value is kept, whatever decimal mark the menu showed.
int32_t ToolboxConstantPick(CalcState* core, const ConstantRecord* constant) {
  if (!core || !constant) return 0;
  std::u16string text = constant->value;
  // The unit follows an underscore when valueFlag is set and the unit is not empty: value 9.8 with
  // unit m gives "9.8_m".
  if (core->valueFlag && constant->unit && constant->unit[0]) text += std::u16string(u"_") + constant->unit;
  WideCopyN(core->textBuffer, text.c_str(), CORE_TEXT_BUFFER_UNITS);
  return TypeTextIntoFocus(core->textBuffer, TEXT_INSERT_NO_ANS, 0);
}
