/*
 * Builds the descriptions that choosers ask for and the texts of their items. The providers
 * rewrite one shared descriptor, gCalcState's menuItem, and several texts are written into its
 * textBuffer, so a result holds until the next call that uses the same place. A chooser gets the
 * descriptor first and then its items through the functions set in it. Network and geometry data
 * come from installed sources. For geometry, GeometryVarsSubmenu must run before
 * GeometrySubItemText, which reads the entry remembered there.
 */
#include "language/menucallbacks/menuproviders.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/menus/textpicks.h"
#include "core/stringutil.h"
#include "language/menucallbacks/chooserwindows.h"

namespace {

constexpr int32_t FONT_SIZES[FONT_SIZE_CHOICES] = {8, 10, 12, 14, 16, 18, 20, 22};
constexpr int32_t MODE0_COUNTS[] = {10, 10, 10, 5, 27};

NetworkListSource g_networks;
GeometryVarSource g_geometry = nullptr;
const GeometryVarEntry* g_openGeometryEntry = nullptr;  // the entry whose sub-items are listed

TChooseItem* Shared() { return gCalcState ? &gCalcState->menuItem : nullptr; }

// Only the label bits change in the leading word.
void SetLabel(TChooseItem* d, uint32_t id) {
  // The mask also cuts an id too wide for the field, so it cannot spill into neighbouring bits.
  d->item = (d->item & ~ITEM_TEXT_ID_MASK) | (id << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK);
}

bool InSpreadsheet() {
  const auto kind = GetChooserWindowServices().viewKind;
  int32_t type = 0, subtype = 0;
  return kind && kind(&type, &subtype) && type == SPREADSHEET_VIEW_TYPE && subtype == SPREADSHEET_VIEW_SUBTYPE;
}

// The recent entries the clipboard list shows after the clipboard's text (empty ones skipped).
const char16_t* RecentText(const CalcState* core, int32_t n) {
  // n goes down at non-empty slots alone, and slot 0 is passed over. With "a", empty, "b" in slots
  // 1 to 3, n = 1 gives "b".
  for (int32_t slot = 1; slot < CORE_TEXT_SLOTS; ++slot)
    if (core->textSlots[slot] && core->textSlots[slot][0] && n-- == 0) return core->textSlots[slot];
  return nullptr;
}

int32_t RecentCount(const CalcState* core) {
  // Counting through RecentText keeps the count and the items in step, as both skip the same
  // slots.
  int32_t n = 0;
  while (RecentText(core, n)) ++n;
  return n;
}

bool HasSelection(const CalcState* core) {
  bool made = false;
  const char16_t* text = ClipboardTextForm(core->clipboard, &made);
  const bool any = text && text[0];
  // When made is set the text belongs to this function, which must free it, but not before the
  // test above has read it.
  if (made) MemFree(const_cast<char16_t*>(text));
  return any;
}

const GeometryVarList* GeometryList(CChoose2* chooser) { return g_geometry ? g_geometry(chooser) : nullptr; }

}  // namespace

// ---- Item texts ----

const char16_t* ClipboardTextItem(CChoose2*, int32_t index, int32_t) {
  CalcState* core = gCalcState;
  if (!core || index < 0) return nullptr;
  // A clipboard text takes item 0 and moves the recent entries down by one, so item 2 is then
  // recent entry 1, counted from 0.
  if (HasSelection(core)) {
    if (index == 0) {
      bool made = false;
      const char16_t* text = ClipboardTextForm(core->clipboard, &made);
      // Copied before the text is freed, so the returned pointer stays usable; the extra unit is
      // for the closing zero.
      WideCopyN(core->textBuffer, text, CLIPBOARD_LIST_SELECTION_UNITS + 1);
      if (made) MemFree(const_cast<char16_t*>(text));
      return core->textBuffer;
    }
    --index;
  }
  return RecentText(core, index);
}

int32_t ClipboardTextCount(CChoose2*, const TChooseItem*) {
  const CalcState* core = gCalcState;
  return core ? int32_t(HasSelection(core)) + RecentCount(core) : 0;
}

const char16_t* FontSizeItemText(CChoose2*, int32_t position, int32_t) {
  CalcState* core = gCalcState;
  if (!core || position < 0 || position >= FONT_SIZE_CHOICES) return nullptr;
  char digits[8];
  const char* text = IntToText(FONT_SIZES[position], digits, sizeof digits, 10);
  size_t n = 0;
  for (; text[n]; ++n) core->textBuffer[n] = char16_t(text[n]);
  core->textBuffer[n] = 0;
  return core->textBuffer;
}

const char16_t* ProgramEditKeyLabel(const SoftKey*) {
  return GetLangString(IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS) ? TEXT_VIEW_KEY : TEXT_EDIT_KEY);
}

int32_t StyleChooserValue(const int32_t* table, int32_t position) {
  return table && position >= 0 && position < STYLE_CHOOSER_VALUES ? table[position] : 0;
}

// ---- Providers ----

TChooseItem* PasteChoiceItem(CChoose2*, int32_t choice) {
  TChooseItem* d = Shared();
  if (!d) return nullptr;
  static constexpr uint32_t SPREADSHEET[] = {TEXT_PASTE_VALUE, TEXT_PASTE_FORMULA, TEXT_PASTE_FORMAT,
                                             TEXT_PASTE_VALUE_FORMAT};
  uint32_t label = choice == 0 ? TEXT_PASTE_VALUE : TEXT_PASTE_FORMULA;
  // The range is tested before the table is read, so 4 and above, and negative choices, take the
  // last label.
  if (InSpreadsheet()) label = choice >= 0 && choice < 4 ? SPREADSHEET[choice] : TEXT_PASTE_FORMULA_FORMAT;
  d->Reset(ITEM_TEXT);
  SetLabel(d, label);
  d->entryText = ClipboardTextItem;
  d->getCount = ClipboardTextCount;
  return d;
}

TChooseItem* AlignmentItem(CChoose2*, int32_t index) {
  static constexpr uint32_t LABELS[] = {TEXT_ALIGN_LEFT, TEXT_ALIGN_CENTER, TEXT_ALIGN_RIGHT};
  TChooseItem* d = Shared();
  if (!d || index < 0 || index > 2) return nullptr;
  d->Reset(ITEM_STRING);
  SetLabel(d, LABELS[index]);
  return d;
}

TChooseItem* FontSizeItem(CChoose2*, int32_t) {
  TChooseItem* d = Shared();
  if (!d) return nullptr;
  d->Reset(ITEM_TEXT);
  SetLabel(d, TEXT_FONT_SIZE);
  d->entryText = FontSizeItemText;
  d->count = FONT_SIZE_CHOICES;
  d->getCount = nullptr;
  return d;
}

TChooseItem* ItemTableDescriptor(CalcState* core, const TChooseItem* const* table) {
  if (!core) return nullptr;
  TChooseItem* d = &core->menuItem;
  d->Reset(ITEM_LIST);
  d->entries = table;
  d->count = 0;
  return d;
}

TChooseItem* ThreeModeListItem(const ThreeModeList& list, int32_t index) {
  // Other modes leave before the shared descriptor is touched, so the default works without a core
  // too.
  if (list.mode != 0 && list.mode != 1 && list.mode != 2) return list.defaultDescriptor;
  TChooseItem* d = Shared();
  if (!d) return nullptr;
  int32_t count = 0;
  if (list.mode == 0) {
    if (index < 0 || index >= int32_t(std::size(MODE0_COUNTS))) return nullptr;
    count = MODE0_COUNTS[index];
  } else if (list.mode == 1) {
    count = list.appBaseCount ? list.appBaseCount() : 0;
    // Base 3 with groups of 4 and 2 makes 9; without groupItemCount the base stands alone.
    for (int32_t g = 0; g < list.groupCount && list.groupItemCount; ++g) count += list.groupItemCount(g);
  } else {
    count = list.selectedAppEntryCount ? list.selectedAppEntryCount() : 0;
  }
  d->Reset(ITEM_LIST);
  // A negative answer would turn into a huge unsigned count, so it becomes 0.
  d->count = uint32_t(std::max(count, 0));
  return d;
}

void InstallNetworkListSource(const NetworkListSource& source) { g_networks = source; }

namespace {
const char16_t* NetworkText(CChoose2*, int32_t index, int32_t) {
  // The number is asked again for each text, so an index from a longer earlier list gives null.
  const int32_t n = g_networks.count ? g_networks.count() : 0;
  return index >= 0 && index < n && g_networks.name ? g_networks.name(index) : nullptr;
}
int32_t NetworkCount(CChoose2*, const TChooseItem*) { return g_networks.count ? g_networks.count() : 0; }
}  // namespace

TChooseItem* WirelessNetworkPopup(CChoose2*, int32_t) {
  TChooseItem* d = Shared();
  if (!d) return nullptr;
  d->Reset(ITEM_TEXT);
  d->entryText = NetworkText;
  d->getCount = NetworkCount;
  return d;
}

void InstallGeometryVarSource(GeometryVarSource source) { g_geometry = source; }

TChooseItem* GeometryVarsSubmenu(CChoose2* chooser, int32_t a) {
  const GeometryVarList* list = GeometryList(chooser);
  TChooseItem* d = Shared();
  if (!d || !list || a < 0 || a >= list->count) return nullptr;
  // InitList must precede the assignments, since it clears fields that they set.
  d->InitList();  // every operation, the count and the value cleared
  d->text = GeometryEntryText;
  d->count = uint32_t(std::max(list->entries[a].subItemCount, 0));
  d->getEntry = GeometrySubItemDescriptor;
  // Kept as a pointer into the source's list, so the source must keep its entries alive while the
  // sub-menu is in use.
  g_openGeometryEntry = &list->entries[a];
  return d;
}

const char16_t* GeometryEntryText(CChoose2* chooser, int32_t p, int32_t) {
  const GeometryVarList* list = GeometryList(chooser);
  CalcState* core = gCalcState;
  if (!core || !list || p < 0 || p >= list->count) return nullptr;
  const GeometryVarEntry& e = list->entries[p];
  if (!e.counted || e.counted[0] == 0) return GetLangString(e.textId);
  // The counted text need not end in a zero: its units are copied as far as the buffer goes.
  const size_t units = std::min<size_t>(e.counted[0], CORE_TEXT_BUFFER_UNITS - 1);
  size_t n = 0;
  // Unit 0 is the length, so the text starts at unit 1: 3, 'a', 'b', 'c' copies three units. A
  // zero among them ends the copy early.
  for (; n < units && e.counted[1 + n]; ++n) core->textBuffer[n] = e.counted[1 + n];
  core->textBuffer[n] = 0;
  return core->textBuffer;
}

// The position is not needed: GeometrySubItemText gets the item's index itself and takes the entry
// from g_openGeometryEntry.
TChooseItem* GeometrySubItemDescriptor(CChoose2*, int32_t) {
  TChooseItem* d = Shared();
  if (!d) return nullptr;
  d->Reset(ITEM_TEXT);
  d->count = 0;
  d->entryText = GeometrySubItemText;
  return d;
}

const char16_t* GeometrySubItemText(CChoose2*, int32_t index, int32_t) {
  // Null before the first sub-menu is opened; opening another one switches the texts to its entry.
  const GeometryVarEntry* e = g_openGeometryEntry;
  if (!e || index < 0 || index >= e->subItemCount || !e->subItems) return nullptr;
  return ColumnTextPick(gCalcState, ITEM_TEXT, e->subItems[index].text, e->subItems[index].word);
}
