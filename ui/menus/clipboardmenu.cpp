/*
 * Two soft keys ask before deleting, and the deletion itself happens only in the answer callbacks.
 * Each callback looks the open paste list up again, deletes through the core, then reloads or
 * closes the list by the number of entries left.
 */
#include "ui/menus/clipboardmenu.h"

#include "core/calcstate.h"
#include "core/entry/pastechooser.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/pastelist.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t TEXT_DELETE = 496, TEXT_CLEAR = 1392;
constexpr uint32_t TEXT_ASK_DELETE_ITEM = 1672, TEXT_ASK_DELETE_ALL = 1673;
constexpr int32_t DELETE_KEY = 0, CLEAR_KEY = 1;

// The list again after a delete: reloaded, or closed when it lists nothing.
void AfterDelete(CChoose2* list, int32_t left) {
  if (left <= 0) {
    CloseChoosers(list);
    return;
  }
  list->Reload();
  list->flags |= WINDOW_REDRAW;
}

// Gives the paste list only while one is open; a window passed in must be that same list, and a
// null window accepts whichever is open.
CChoose2* OpenList(Cwindow* window) {
  CChoose2* list = PasteListChooser();
  return list && (!window || window == list) ? list : nullptr;
}

void Ask(uint32_t question, MessageBoxCallback answered) {
  if (PasteListChooser()) ShowMessageBoxTitled(question, 0, &IMAGE_QUESTION_ICON, answered, 1);
}

void DeleteKey(const SoftKey*, int32_t) { Ask(TEXT_ASK_DELETE_ITEM, ClipboardDeleteAnswered); }
void ClearKey(const SoftKey*, int32_t) { Ask(TEXT_ASK_DELETE_ALL, ClipboardClearAnswered); }

const SoftKey KEY_DELETE{nullptr, TEXT_DELETE, {}, DeleteKey, nullptr};
const SoftKey KEY_CLEAR{nullptr, TEXT_CLEAR, {}, ClearKey, nullptr};
const SoftKeySet KEYS = [] {
  SoftKeySet set;
  set.keys[DELETE_KEY] = &KEY_DELETE;
  set.keys[CLEAR_KEY] = &KEY_CLEAR;
  // Each key has its own bit above the shift, so a key moved to another slot needs its bit moved
  // too.
  set.stateMask = 1u << (SOFT_KEYS_THROUGH_CHOOSERS_SHIFT + DELETE_KEY) |
                  1u << (SOFT_KEYS_THROUGH_CHOOSERS_SHIFT + CLEAR_KEY);
  return set;
}();

}  // namespace

const SoftKeySet& ClipboardListKeys() { return KEYS; }

int32_t ClipboardDeleteAnswered(Cwindow* window, int32_t result, void*) {
  CChoose2* list = OpenList(window);
  // An answer other than OK deletes nothing, yet the callback still returns 1.
  if (result == MESSAGE_OK && list && gCalcState) AfterDelete(list, PasteDelete(gCalcState, list->Selection()));
  return 1;
}

int32_t ClipboardClearAnswered(Cwindow* window, int32_t result, void*) {
  CChoose2* list = OpenList(window);
  if (result == MESSAGE_OK && list && gCalcState) AfterDelete(list, PasteDeleteAll(gCalcState));
  return 1;
}
