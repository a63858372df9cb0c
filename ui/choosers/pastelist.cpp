/*
 * Shows the core's paste texts as a centred list and passes picks and the closing back to the
 * core. The texts are not kept here: rows and count are asked from PasteChooserTexts each time, so
 * the list follows changes made while it is open. g_open holds the chooser from its creation until
 * CHOOSE_CLOSING, which lets the core close it.
 */
#include "ui/choosers/pastelist.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/entry/pastechooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/clipboardmenu.h"
#include "ui/menus/colourmenus.h"

namespace {

const char16_t* PasteText(CChoose2*, int32_t index, int32_t) {
  int32_t count = 0;
  const char16_t* const* texts = PasteChooserTexts(&count);
  return texts && index >= 0 && index < count ? texts[index] : nullptr;
}

TChooseItem g_pasteEntry = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = PasteText;
  return e;
}();

int32_t PasteCount(CChoose2*, const TChooseItem*) {
  int32_t count = 0;
  PasteChooserTexts(&count);
  return count;
}

TChooseItem* PasteEntry(CChoose2* chooser, int32_t index) {
  return index >= 0 && index < PasteCount(chooser, nullptr) ? &g_pasteEntry : nullptr;
}

// Its count follows the core's texts, which the list's deletes change while it is open.
TChooseItem g_pasteList = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.getEntry = PasteEntry;
  d.getCount = PasteCount;
  return d;
}();

CChoose2* g_open = nullptr;

int32_t PasteOwner(CChoose2* chooser, int32_t code, intptr_t) {
  switch (code) {
    case CHOOSE_PICK:
      // A pick does not close the chooser here, and g_open stays set until CHOOSE_CLOSING arrives.
      if (chooser->Selection() >= 0) PastePick(gCalcState, chooser->Selection());
      return 0;
    case CHOOSE_CLOSING:
      // Cleared before the core is told, so that a call to CloseFromCore from within PasteClose
      // would find nothing left to close.
      g_open = nullptr;
      PasteClose(gCalcState);
      return 1;
    default:
      return 1;
  }
}

int32_t OpenFromCore(const char16_t* const* texts, int32_t count) { return OpenPasteList(texts, count) ? 1 : 0; }

void CloseFromCore() {
  if (g_open) CloseChoosers(g_open);
}

}  // namespace

// Only the count is used from the arguments; a count of 0 or less opens nothing.
CChoose2* OpenPasteList(const char16_t* const*, int32_t count) {
  if (!gDesktop || count <= 0) return nullptr;
  g_pasteList.count = uint32_t(count);
  g_open = CChoose2Centered::CreatePopup(gDesktop, &g_pasteList, PasteOwner, 0, nullptr, 0);
  if (g_open) LayKeysOverBar(&ClipboardListKeys());
  return g_open;
}

CChoose2* PasteListChooser() { return g_open; }

void InstallPasteListLinks() {
  EntryLinks links = GetEntryLinks();
  links.openPasteChooser = OpenFromCore;
  links.closePasteChooser = CloseFromCore;
  InstallEntryLinks(links);
}
