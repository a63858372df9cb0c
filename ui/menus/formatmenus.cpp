/*
 * Builds the formatting menus and the colour grid, and translates between field values and menu
 * entries. OpenFormatMenu finds the description for a mask, asks the installed current link for
 * the focused window's value and selects the matching entry. A pick comes back to FormatOwner,
 * which recovers the mask from the description, turns the entry into a value and hands both to the
 * apply link. The entry callbacks refill one shared record in gCalcState, so a returned record
 * holds only until the next entry is built. The colour grid shares the swatch cells but sends its
 * picks to the caller's owner.
 */
#include "ui/menus/formatmenus.h"

#include "core/calcstate.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/menus/colourmenus.h"
#include "ui/menus/menutables.h"

namespace {

constexpr uint32_t ALIGN_TEXT = 568, FONT_SIZE_TEXT = 569, FOREGROUND_TEXT = 1086, BACKGROUND_TEXT = 1085,
                   COLOUR_TEXT = 1002;
constexpr uint32_t ALIGN_ENTRY_TEXTS[] = {552, 551, 553};  // Left, Center, Right
constexpr int32_t FONT_SIZE_COUNT = 7;
constexpr int32_t SWATCH_SIZE = 35, SWATCH_COLUMNS = 4, SWATCH_ROWS = 5;
constexpr uint32_t C_FRAME = 305, C_SELECTED = 309;

FormatMenuLinks g_links;

uint32_t ItemWord(uint32_t kind, uint32_t textId) {
  // The mask keeps an oversized text identifier from spilling into the neighbouring bits of the
  // word.
  return kind | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT);
}

const char16_t* FontSizeText(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const SIZES[FONT_SIZE_COUNT] = {u"10", u"12", u"14", u"16", u"18", u"20", u"22"};
  return index >= 0 && index < FONT_SIZE_COUNT ? SIZES[index] : nullptr;
}

TChooseItem* AlignEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index > 2) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  // Only the text identifier is replaced; the bits that InitText set up stay.
  r.item = (r.item & ~ITEM_TEXT_ID_MASK) | (ALIGN_ENTRY_TEXTS[index] << ITEM_TEXT_ID_SHIFT);
  return &r;
}

TChooseItem* FontSizeEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= FONT_SIZE_COUNT) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  r.entryText = FontSizeText;
  return &r;
}

int32_t DrawSwatch(const TChooseItem*, CChoose2* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pf,
                   int32_t index) {
  if (index < 0 || index >= PALETTE_COLOUR_COUNT) return 0;
  FillRect(c, x, y, w, h, DesktopThemeColour((pf & PAINT_SELECTED) ? C_SELECTED : 308));
  // The swatch is inset 4 pixels on each side, so a cell 35 pixels wide shows a 27-pixel swatch
  // and the selection colour stays visible around it.
  c->DrawRect(x + 4, y + 4, w - 8, h - 8, DesktopThemeColour(C_FRAME), PALETTE_COLOURS[index]);
  return 1;
}
const ChooseItemOps SWATCH_OPS = {nullptr, DrawSwatch, nullptr, nullptr};

TChooseItem* SwatchEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= PALETTE_COLOUR_COUNT) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitCell();
  r.ops = &SWATCH_OPS;
  return &r;
}

TChooseItem List(uint32_t textId, uint32_t count, ChooseEntryCallback entry) {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, textId) | ITEM_HAS_TITLE;
  d.count = count;
  d.getEntry = entry;
  return d;
}

TChooseItem Swatches(uint32_t textId) {
  TChooseItem d;
  d.item = ItemWord(ITEM_GRID, textId) | ITEM_HAS_TITLE;
  d.count = PALETTE_COLOUR_COUNT;
  d.getEntry = SwatchEntry;
  // One byte per grid measure, lowest first: width, height, rows, columns. Here 35, 35, 5 and 4
  // give 0x04052323, and 4 × 5 cells hold the 20 colours.
  d.extra = uintptr_t(SWATCH_SIZE) | uintptr_t(SWATCH_SIZE) << 8 | uintptr_t(SWATCH_ROWS) << 16 |
            uintptr_t(SWATCH_COLUMNS) << 24;
  return d;
}

const TChooseItem ALIGN_MENU = List(ALIGN_TEXT, 3, AlignEntry);
const TChooseItem FONT_SIZE_MENU = List(FONT_SIZE_TEXT, FONT_SIZE_COUNT, FontSizeEntry);
const TChooseItem FOREGROUND_MENU = Swatches(FOREGROUND_TEXT);
const TChooseItem BACKGROUND_MENU = Swatches(BACKGROUND_TEXT);
const TChooseItem COLOUR_GRID = Swatches(COLOUR_TEXT);

uint32_t MaskOf(const CChoose2* c) {
  // Descriptions are told apart by address, so a menu must be opened with these very objects; a
  // copy would give mask 0 and its picks would pass through FormatOwner unapplied.
  const TChooseItem* d = c ? c->description : nullptr;
  if (d == &ALIGN_MENU) return FORMAT_MASK_ALIGNMENT;
  if (d == &FONT_SIZE_MENU) return FORMAT_MASK_FONT_SIZE;
  if (d == &FOREGROUND_MENU) return FORMAT_MASK_TEXT_COLOUR;
  if (d == &BACKGROUND_MENU) return FORMAT_MASK_BACKGROUND;
  return 0;
}

int32_t FormatOwner(CChoose2* c, int32_t code, intptr_t) {
  const uint32_t mask = MaskOf(c);
  if (code != CHOOSE_PICK || !mask || c->Selection() < 0) return code;
  // The value is worked out while the chooser is still open; after CloseChoosers only the window
  // it returns is used.
  const uint32_t value = FormatMenuValueOf(mask, c->Selection());
  Cwindow* editor = CloseChoosers(c);
  if (g_links.apply) g_links.apply(editor, mask, value);
  return 0;
}

}  // namespace

const FormatMenuLinks& GetFormatMenuLinks() { return g_links; }
void InstallFormatMenuLinks(const FormatMenuLinks& links) { g_links = links; }

int32_t FormatMenuEntryOf(uint32_t mask, uint32_t value) {
  switch (mask) {
    case FORMAT_MASK_ALIGNMENT: return value <= 2 ? int32_t(value) : 0;
    // Values start at 1 and entries at 0: value 3 shows entry 2 ("14"), and FormatMenuValueOf
    // turns entry 2 back into 3. Values such as 0 or 8 fall back to the first entry.
    case FORMAT_MASK_FONT_SIZE: return value >= 1 && value <= FONT_SIZE_COUNT ? int32_t(value) - 1 : 0;
    case FORMAT_MASK_TEXT_COLOUR:
    case FORMAT_MASK_BACKGROUND: return NearestPaletteColour(uint16_t(value & 0x7FFF));
    default: return 0;
  }
}

uint32_t FormatMenuValueOf(uint32_t mask, int32_t entry) {
  switch (mask) {
    // Alignment and font size take the entry as given, so it must already be in range; FormatOwner
    // turns negative selections away beforehand.
    case FORMAT_MASK_ALIGNMENT: return uint32_t(entry);
    case FORMAT_MASK_FONT_SIZE: return uint32_t(entry + 1);
    case FORMAT_MASK_TEXT_COLOUR:
    case FORMAT_MASK_BACKGROUND:
      return entry >= 0 && entry < PALETTE_COLOUR_COUNT ? PALETTE_COLOURS[entry] : 0;
    default: return 0;
  }
}

CChoose2* OpenFormatMenu(uint32_t mask, int32_t softKey) {
  const TChooseItem* d = mask == FORMAT_MASK_ALIGNMENT   ? &ALIGN_MENU
                         : mask == FORMAT_MASK_FONT_SIZE ? &FONT_SIZE_MENU
                         : mask == FORMAT_MASK_TEXT_COLOUR ? &FOREGROUND_MENU
                         : mask == FORMAT_MASK_BACKGROUND  ? &BACKGROUND_MENU
                                                           : nullptr;
  if (!d || !gDesktop || !gCalcState) return nullptr;
  Cwindow* editor = gDesktop->GetFocus(0);
  uint32_t value = 0;
  // Without a link, or when it reports no value, the menu still opens at entry 0, but no second
  // selection is set, so nothing is shown as the current value.
  const bool known = g_links.current && g_links.current(editor, mask, &value);
  const int32_t current = known ? FormatMenuEntryOf(mask, value) : 0;
  const uint32_t flags = CH_BAR_STYLE | (mask == FORMAT_MASK_ALIGNMENT ? CH_MARKS : 0);
  CChoose2* c = CChoose2MenuSelection::Create(gDesktop, d, FormatOwner, softKey, current, nullptr, flags);
  if (c && known) c->SetSecondSelection(current);  // the mark column shows it
  return c;
}

CChoose2* OpenColourGrid(uint16_t current, ChooserOwnerCallback owner) {
  if (!gDesktop || !gCalcState) return nullptr;
  return CChoose2Grid::CreatePopup(gDesktop, &COLOUR_GRID, owner, NearestPaletteColour(current), nullptr, 0);
}
