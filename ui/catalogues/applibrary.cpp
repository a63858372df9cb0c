/*
 * Runs the app library: it builds a display order from the core's app list and shows it as a grid
 * with its own soft keys, keys and dragging. The grid's callbacks, the soft keys and the answers
 * to questions share one state, which holds the chooser, the order and the app a question is
 * about. Cells are looked up through the order at the time they are needed, so whatever changes
 * the app list or the sort mode must rebuild the order before an index is used again. Refill does
 * that and also brings the grid and its selection up to date.
 */
#include "ui/catalogues/applibrary.h"

#include <algorithm>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "numbers/values.h"
#include "ui/catalogues/appiconcell.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"

namespace {

constexpr uint32_t TEXT_LIBRARY = 123, TEXT_SAVE = 115, TEXT_RESET = 117, TEXT_DELETE = 496, TEXT_SORT = 118;
constexpr uint32_t TEXT_SEND = 119, TEXT_START = 122, TEXT_SORT_APPS = 190;
constexpr uint32_t TEXT_CHRONOLOGICALLY = 188, TEXT_ALPHABETICALLY = 187, TEXT_FIXED = 189;
constexpr uint32_t TEXT_ASK_RESET = 1367, TEXT_ASK_DELETE = 640, TEXT_ASK_DELETE_ALL = 1315;
constexpr uint32_t TEXT_NAME_IN_USE = 1351, TEXT_NO_MEMORY = 685, TEXT_INVALID = 491, TEXT_NAME = 575;
constexpr uint8_t CELL_WIDTH = 80, CELL_HEIGHT = 66, VISIBLE_ROWS = 3, COLUMNS = 4;
constexpr int32_t SORT_KEY = 2;
// The library's own keys and the view keys that open a view of the selected app.
constexpr uint8_t KEY_RESET = 19, KEY_BACKSPACE = 70, KEY_CLEAR = 55;
constexpr uint8_t VIEW_KEYS[] = {1, 6, 11, 52, 57, 62, 51, 9};
constexpr int32_t NAME_FIELD_X = 94, NAME_FIELD_Y = 46, NAME_FIELD_WIDTH = 219;

// Two kinds of index meet here. The chooser's selection, dragIndex and positions in order are
// display indexes, while the slot inside a pair is a position in the core's list. They differ as
// soon as an app is hidden or the order is sorted, so go from one to the other through order.
struct LibraryState {
  CChoose2* chooser = nullptr;
  std::vector<AppOrderPair> order;
  int32_t dragIndex = -1;
  int32_t pressX = 0, pressY = 0;      // where the drag's long press began
  CAppInstance* pending = nullptr;     // the app a question or the naming form is about
};
LibraryState g;

CalcState* Core() { return gCalcState; }

// Counts zero while there is no instance array, so that loops bounded by this count never index a
// null pointer.
int32_t AppListCount(const CalcState* core) {
  return core && core->appInstances ? core->persistent.appEntryCount : 0;
}

// An app can be hidden for two reasons: user apps are disabled and its name is not a built-in one,
// or its own record names a disabled feature. An instance without a record can only be hidden by
// the first.
bool AppVisible(const CAppInstance* app) {
  if (!app) return false;
  if (IsDisabledByExamMode(EXAM_FEATURE_USER_APPS) && !CAppInstance::HasBuiltInName(app)) return false;
  const AppRecord* record = app->header.record;
  return !(record && IsDisabledByExamMode(record->examFeature));
}

// Does no checks: the core must exist and the slot must lie inside the list, as it does for pairs
// just pushed by RebuildAppOrder.
const char16_t* NameAt(int32_t slot) { return AppInstanceDisplayName(Core()->appInstances[slot]); }

CAppInstance* SelectedApp() { return g.chooser ? AppAtDisplayIndex(g.chooser->Selection()) : nullptr; }

void MarkBar() {
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

// The grid shows the order again with the app selected (the first cell when it is gone).
void Refill(const CAppInstance* select) {
  // The order is rebuilt even when no grid is open. It has to come before Reload, because the
  // grid's count and cells are answered from it.
  RebuildAppOrder();
  if (!g.chooser) return;
  g.chooser->Reload();
  const int32_t n = AppOrderCount();
  int32_t at = 0;
  for (int32_t i = 0; i < n; ++i)
    if (Core()->appInstances[g.order[size_t(i)].slot] == select) at = i;
  g.chooser->SetSelection(n ? at : CHOOSER_NO_SELECTION);
  g.chooser->ScrollSelectionIntoView();
  g.chooser->flags |= WINDOW_REDRAW;
  MarkBar();
}

// ---- The grid's description ----

const char16_t* CellName(CChoose2*, int32_t index, int32_t) {
  const CAppInstance* app = AppAtDisplayIndex(index);
  return app ? AppInstanceDisplayName(app) : nullptr;
}

const ChooseItemOps ICON_CELL_OPS{nullptr, DrawAppIconCell, nullptr, nullptr};

TChooseItem* CellEntry(CChoose2*, int32_t index) {
  CalcState* core = Core();
  if (!core) return nullptr;
  // The core's one menu item serves as the record for every cell, so each call overwrites the
  // entry returned before it. Don't hold on to the pointer across calls.
  TChooseItem& e = core->menuItem;
  e.InitCell();
  e.entryText = CellName;
  const CAppInstance* app = AppAtDisplayIndex(index);
  const AppRecord* record = app ? app->header.record : nullptr;
  // Swaps just the help bits for the app's own topic and leaves the other bits of the item as
  // InitCell set them.
  if (record) e.item = (e.item & ~ITEM_HELP_MASK) | ((record->helpTopic << ITEM_HELP_SHIFT) & ITEM_HELP_MASK);
  e.ops = &ICON_CELL_OPS;
  e.count = app ? app->header.appIndex : 0;  // the icon's app
  return &e;
}

int32_t CellCount(CChoose2*, const TChooseItem*) { return AppOrderCount(); }

TChooseItem LibraryDescription() {
  TChooseItem d;
  d.item = ITEM_GRID | (TEXT_LIBRARY << ITEM_TEXT_ID_SHIFT) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT) | ITEM_HAS_TITLE;
  d.getEntry = CellEntry;
  d.getCount = CellCount;
  // Packs four bytes, lowest first: width 80, height 66, 3 rows and 4 columns give 0x04034250.
  // Each value must stay below 256 or it spills into the next one.
  d.extra = uintptr_t(CELL_WIDTH) | uintptr_t(CELL_HEIGHT) << 8 | uintptr_t(VISIBLE_ROWS) << 16 | uintptr_t(COLUMNS) << 24;
  return d;
}
const TChooseItem LIBRARY = LibraryDescription();

// ---- Reset and delete ----

int32_t ShowFailure(uint32_t textId) {
  ShowMessageBox(textId, &IMAGE_ERROR_ICON, nullptr, 0);
  return 0;
}

void InstallLibraryKeys();

int32_t ResetOrDeleteAnswered(Cwindow*, int32_t result, void*) {
  CAppInstance* app = g.pending;
  // Cleared before the answer is looked at, so that a refused question leaves no app behind for a
  // later one.
  g.pending = nullptr;
  if (result != 1 || !app || !Core()) return 1;
  // A reset keeps the instance; a deleted copy leaves the cell at its index to its neighbour.
  const int32_t shown = g.chooser ? g.chooser->Selection() : 0;
  const bool ok = CalcState::DeleteApp(Core(), app) != 0;
  // The instance may be gone by now. Its place in the list tells a reset from a delete, and the
  // pointer is not followed here.
  const int32_t still = AppInstanceIndex(Core(), app);
  CAppInstance* select = still >= 0 ? app : nullptr;
  if (!select) {
    RebuildAppOrder();
    // The order must be rebuilt before this lookup. If the last of five cells was deleted, shown
    // is 4 and four apps remain, so min(4, 3) selects the new last cell. With none left the index
    // is -1, which gives null.
    select = AppAtDisplayIndex(std::min(shown, AppOrderCount() - 1));
  }
  Refill(select);
  InstallLibraryKeys();
  if (!ok) ShowFailure(TEXT_NAME_IN_USE);
  return 1;
}

void AskResetOrDelete() {
  CAppInstance* app = SelectedApp();
  if (!app) {
    FlashErrorIcon();
    return;
  }
  g.pending = app;
  ShowMessageBox(CAppInstance::HasBuiltInName(app) ? TEXT_ASK_RESET : TEXT_ASK_DELETE, &IMAGE_QUESTION_ICON,
                 ResetOrDeleteAnswered, 1);
}

int32_t DeleteAllAnswered(Cwindow*, int32_t result, void*) {
  CalcState* core = Core();
  if (result != 1 || !core) return 1;
  bool failed = false;
  // Walks down from the end so that a removal does not shift the entries still to be visited. The
  // count is read again on each pass because a deletion can shorten the list.
  for (int32_t i = AppListCount(core) - 1; i >= 0; --i)
    if (i < AppListCount(core) && CalcState::DeleteApp(core, core->appInstances[i]) == 0) failed = true;
  // Needed although Refill rebuilds too: the argument is evaluated first, and an old order could
  // point at the wrong slot.
  RebuildAppOrder();
  Refill(AppAtDisplayIndex(0));
  InstallLibraryKeys();
  if (failed) ShowFailure(TEXT_NAME_IN_USE);
  return 1;
}

// ---- Save ----

int32_t SaveFormClose(Cdialog* form, int32_t accepted) {
  CAppInstance* app = g.pending;
  if (!accepted) {
    g.pending = nullptr;
    return 1;
  }
  const char16_t* name = form->GetTextField(0);
  if (!app || !name || !*name || !CAppInstance::SaveAsInList(app, name, 0)) {
    // The field is emptied and pending is left set, so a further attempt with another name still
    // works on the same app.
    form->SetTextField(0, nullptr);
    ShowMessageBox(TEXT_INVALID, &IMAGE_ERROR_ICON, nullptr, 0);
    return 0;
  }
  g.pending = nullptr;
  // The copy keeps the list position of the app it was made from.
  Refill(app);
  return 1;
}

const FormEditField SAVE_FIELDS[] = {[] {
  FormEditField f;
  f.x = NAME_FIELD_X;
  f.y = NAME_FIELD_Y;
  f.width = NAME_FIELD_WIDTH;
  f.defaultText = u"";
  f.label.textId = TEXT_NAME;
  return f;
}()};

const FormPage SAVE_FORM = [] {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = 1;
  p.editFields = SAVE_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.close = SaveFormClose;
  p.titleTextId = TEXT_SAVE;
  return p;
}();

// ---- Soft keys ----

const char16_t* SaveLabel(const SoftKey*) {
  // The label is withheld while no chooser has the focus or user apps are disabled. SaveAction
  // checks the exam mode again for itself.
  if (!GetFocusedChooser() || IsDisabledByExamMode(EXAM_FEATURE_USER_APPS)) return nullptr;
  return GetLangString(TEXT_SAVE);
}

void SaveAction(const SoftKey*, int32_t) {
  CAppInstance* app = SelectedApp();
  if (!app || IsDisabledByExamMode(EXAM_FEATURE_USER_APPS)) {
    FlashErrorIcon();
    return;
  }
  if (FreeUserMemory() == 0) {
    ShowFailure(TEXT_NO_MEMORY);
    return;
  }
  // Kept for SaveFormClose, which gets only the form and the accept flag and so has no other way
  // to know the app.
  g.pending = app;
  CreateForm(&SAVE_FORM, 0);
}

const char16_t* ResetLabel(const SoftKey*) {
  const CAppInstance* app = SelectedApp();
  return GetLangString(!app || CAppInstance::HasBuiltInName(app) ? TEXT_RESET : TEXT_DELETE);
}

void ResetAction(const SoftKey*, int32_t) { AskResetOrDelete(); }

void SortAction(const SoftKey*, int32_t);

const char16_t* SendLabel(const SoftKey*) { return SendingAllowed() ? GetLangString(TEXT_SEND) : nullptr; }

void SendAction(const SoftKey*, int32_t) {
  const CAppInstance* app = SelectedApp();
  const auto send = GetLinkObjectServices().sendObject;
  // The tests run from left to right, so the service is called only with an app selected, sending
  // allowed and a function installed. A zero answer from it flashes the same error icon.
  if (!app || !SendingAllowed() || !send || !send(app->name, FILE_APP, LIBRARY_SEND_TIMEOUT_MS, 0, 0)) FlashErrorIcon();
}

void StartAction(const SoftKey*, int32_t) { StartSelectedApp(1); }

const SoftKey KEY_SAVE{SaveLabel, TEXT_SAVE, {}, SaveAction, nullptr};
const SoftKey KEY_RESET_DELETE{ResetLabel, TEXT_RESET, {}, ResetAction, nullptr};
const SoftKey KEY_SORT{nullptr, TEXT_SORT, {}, SortAction, DrawMenuKey};
const SoftKey KEY_SEND{SendLabel, TEXT_SEND, {}, SendAction, nullptr};
const SoftKey KEY_START{nullptr, TEXT_START, {}, StartAction, nullptr};
// The keys act on the grid, which stays open under them.
constexpr uint32_t KEYS_THROUGH_GRID = 0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT;
// The mask 0x3F has six bits, as many as there are key positions here, the empty one included.
const SoftKeySet LIBRARY_KEYS{{&KEY_SAVE, &KEY_RESET_DELETE, &KEY_SORT, &KEY_SEND, &EMPTY_SOFT_KEY, &KEY_START},
                              KEYS_THROUGH_GRID, nullptr};

void InstallLibraryKeys() { SetSoftKeys(&LIBRARY_KEYS); }

// ---- The sort menu ----

TChooseItem SortEntryRecord(uint32_t textId) {
  TChooseItem e;
  e.item = ITEM_STRING | (textId << ITEM_TEXT_ID_SHIFT) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT);
  return e;
}
const TChooseItem SORT_CHRONOLOGICALLY = SortEntryRecord(TEXT_CHRONOLOGICALLY);
const TChooseItem SORT_ALPHABETICALLY = SortEntryRecord(TEXT_ALPHABETICALLY);
const TChooseItem SORT_FIXED = SortEntryRecord(TEXT_FIXED);
const TChooseItem* const SORT_ENTRIES[] = {&SORT_CHRONOLOGICALLY, &SORT_ALPHABETICALLY, &SORT_FIXED};
const TChooseItem* const SORT_ENTRIES_SHORT[] = {&SORT_CHRONOLOGICALLY, &SORT_FIXED};

TChooseItem SortMenu(const TChooseItem* const* entries, uint32_t count) {
  TChooseItem d;
  d.item = ITEM_LIST | (TEXT_SORT_APPS << ITEM_TEXT_ID_SHIFT) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT) | ITEM_HAS_TITLE;
  d.entries = entries;
  d.count = count;
  return d;
}
const TChooseItem SORT_MENU = SortMenu(SORT_ENTRIES, 3);
const TChooseItem SORT_MENU_SHORT = SortMenu(SORT_ENTRIES_SHORT, 2);

uint8_t LibraryDisplay() { return Core() ? Core()->persistent.libraryDisplay : 0; }

int32_t SortOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || c->Selection() < 0) return code;
  // The entry is read before CloseChoosers, and the menu is not touched afterwards. The core's
  // sort mode is changed only once the menu has been closed.
  const int32_t entry = c->Selection();
  CloseChoosers(c);
  PickSortEntry(entry);
  return 0;
}

void SortAction(const SoftKey*, int32_t) {
  CalcState* core = Core();
  if (!core || !g.chooser) return;
  const uint8_t display = LibraryDisplay();
  const int32_t marked = SortMenuMarkedEntry(AppSortMode(core->persistent), display);
  // The same display setting picks the list, the marked entry and, in PickSortEntry, the meaning
  // of an index. All three must agree, or a pick would set a mode other than the one shown.
  const TChooseItem* menu = display == LIBRARY_DISPLAY_NO_NAME_SORT ? &SORT_MENU_SHORT : &SORT_MENU;
  CChoose2* c = CChoose2MenuSelection::Create(gDesktop, menu, SortOwner, SORT_KEY, marked, nullptr, CH_MARKS | CH_BAR_STYLE);
  if (c) c->SetSecondSelection(marked);
}

// ---- Input ----

int32_t LibraryKey(uint8_t key) {
  if (key == KEY_RESET || key == KEY_BACKSPACE) {
    AskResetOrDelete();
    return 1;
  }
  if (key == KEY_CLEAR) {
    ShowMessageBox(TEXT_ASK_DELETE_ALL, &IMAGE_QUESTION_ICON, DeleteAllAnswered, 1);
    return 1;
  }
  if (std::find(std::begin(VIEW_KEYS), std::end(VIEW_KEYS), key) == std::end(VIEW_KEYS)) return 0;
  CalcState* core = Core();
  // Answers 1 even without an app: the key counts as used up here and is not passed on by
  // LibraryOwner.
  if (!core || !SelectedApp()) {
    FlashErrorIcon();
    return 1;
  }
  // The app has to be current before the key is dispatched, since the view is opened for the
  // current app. Passing 0 keeps its default view from being started first.
  StartSelectedApp(0);
  // The core's dispatch opens the view the key names, of the app now current.
  QueueMessage message;
  message.event.type = EVENT_KEY;
  message.event.words[0] = key;
  uint8_t handled = 0;
  if (core->dispatchFilter) core->dispatchFilter(&message, &handled);
  return 1;
}

int32_t LibraryOwner(CChoose2* c, int32_t code, intptr_t argument) {
  switch (code) {
    case CHOOSE_PICK:
      if (c->Selection() < 0) return code;
      StartSelectedApp(1);
      return 0;
    case CHOOSE_KEY:
      return LibraryKey(EventKeyCode(*reinterpret_cast<const WindowEvent*>(argument))) ? 0 : code;
    case CHOOSE_CLOSING:
      // Another chooser's closing must not wipe the library's state. CloseAppLibrary clears the
      // pointer before its delete, so a closing code sent from there does not match either.
      if (c == g.chooser) {
        g.chooser = nullptr;
        g.order.clear();
        g.dragIndex = -1;
      }
      return code;
    default:
      MarkBar();  // the key labels follow the selection
      return code;
  }
}

// Turns screen coordinates into the chooser's own before the hit test. Points outside the window
// or above the content, such as on the title, give -1.
int32_t CellAt(CChoose2* c, int32_t screenX, int32_t screenY) {
  if (!c->Covers(screenX, screenY)) return -1;
  const int32_t ly = screenY - c->y;
  if (ly < c->ContentTop()) return -1;
  return c->GridHitTest(screenX - c->x, ly);
}

int32_t LibraryPointer(Cwindow* window, WindowEvent* event, int32_t phase) {
  auto* c = dynamic_cast<CChoose2*>(window);
  CalcState* core = Core();
  // Dragging is limited to the fixed order, the one mode whose positions come from stored keys. In
  // the other modes the swap below would not set a cell's place directly.
  if (phase != 1 || !c || c != g.chooser || !core || AppSortMode(core->persistent) != APP_SORT_FIXED) return 0;
  switch (event->type) {
    case EVENT_LONG_PRESS: {
      const int32_t hit = CellAt(c, EventX(*event), EventY(*event));
      if (hit < 0) return 0;
      g.pressX = EventX(*event);
      g.pressY = EventY(*event);
      g.dragIndex = hit;
      c->SetSelection(hit);
      c->flags |= WINDOW_REDRAW;
      MarkBar();
      return 1;
    }
    // The low half of the word is the signed x move and the high half the signed y move. A press
    // at (100, 80) with 0x0042FFB0 means -80 and +66, so the cell at (20, 146) is tested.
    case EVENT_DRAG: {
      if (g.dragIndex < 0) return 0;
      // Word 1 is the move since the contact began.
      const int32_t hit = CellAt(c, g.pressX + int16_t(event->words[1] & 0xFFFF), g.pressY + int16_t(event->words[1] >> 16));
      if (hit >= 0 && hit != g.dragIndex) {
        // Both slots are read before the rebuild replaces the pairs. If slot 2 has key 7 and slot
        // 5 has key 3, the app dragged from slot 2 ends up in slot 5 and sorts by 3.
        const int32_t a = g.order[size_t(g.dragIndex)].slot, b = g.order[size_t(hit)].slot;
        CAppInstance* dragged = core->appInstances[a];
        // The instances trade places; the keys stay, so the fixed positions trade as well.
        std::swap(core->appInstances[a], core->appInstances[b]);
        RebuildAppOrder();
        // The drag index follows the app to its new cell, so the next move is compared with where
        // it is now and the corner marks stay on it.
        g.dragIndex = AppDisplayIndex(dragged);
        c->SetSelection(g.dragIndex);
        c->flags |= WINDOW_REDRAW;
      }
      return 1;
    }
    case EVENT_POINTER_UP:
      if (g.dragIndex < 0) return 0;
      g.dragIndex = -1;
      c->flags |= WINDOW_REDRAW;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ---- The display order ----

int32_t RebuildAppOrder() {
  g.order.clear();
  CalcState* core = Core();
  if (!core) return 0;
  const uint32_t mode = AppSortMode(core->persistent);
  const int32_t n = AppListCount(core);
  for (int32_t i = 0; i < n; ++i) {
    if (!AppVisible(core->appInstances[i])) continue;
    // Without a key table the fixed mode falls back to the list position, which leaves the apps in
    // list order.
    const uint32_t key = mode == APP_SORT_FIXED && core->appKeys ? core->appKeys[i] : uint32_t(i);
    g.order.push_back({i, key});
  }
  // The sort is stable, so apps with equal keys stay in list order. The chronological mode needs
  // no sort, because the pairs were pushed in that order.
  if (mode == APP_SORT_FIXED)
    std::stable_sort(g.order.begin(), g.order.end(), [](const AppOrderPair& a, const AppOrderPair& b) { return a.key < b.key; });
  else if (mode == APP_SORT_ALPHABETICAL)
    std::stable_sort(g.order.begin(), g.order.end(), [](const AppOrderPair& a, const AppOrderPair& b) {
      return CompareTextNoCase(NameAt(a.slot), NameAt(b.slot)) > 0;
    });
  return int32_t(g.order.size());
}

int32_t AppOrderCount() { return int32_t(g.order.size()); }

// The pointer holds until the next rebuild or close, both of which change the vector behind it.
const AppOrderPair* AppOrder() { return g.order.data(); }

int32_t AppDisplayIndex(const CAppInstance* instance) {
  CalcState* core = Core();
  for (size_t i = 0; core && i < g.order.size(); ++i)
    if (g.order[i].slot < AppListCount(core) && core->appInstances[g.order[i].slot] == instance) return int32_t(i);
  // A missing instance gives the same answer as the first cell, so callers can't use this to test
  // whether an app is shown.
  return 0;
}

CAppInstance* AppAtDisplayIndex(int32_t displayIndex) {
  CalcState* core = Core();
  if (!core || displayIndex < 0 || size_t(displayIndex) >= g.order.size()) return nullptr;
  const int32_t slot = g.order[size_t(displayIndex)].slot;
  // The slot is checked against the present list because the order may be older than a deletion.
  // This keeps an outdated pair from reading past the end.
  return slot < AppListCount(core) ? core->appInstances[slot] : nullptr;
}

void StartSelectedApp(int32_t start) {
  CalcState* core = Core();
  CAppInstance* app = SelectedApp();
  const int32_t slot = app ? AppInstanceIndex(core, app) : -1;
  if (slot < 0) {
    FlashErrorIcon();
    return;
  }
  if (start) {
    CalcState::StartAppAt(core, slot);
    return;
  }
  CalcState::MoveAppToFront(core, slot);
  // Moving an app to the front changes the slots of others, so the pairs built before it no longer
  // name the right apps.
  RebuildAppOrder();
  CalcState::SetCurrentApp(core, app, 0);
}

// ---- Sorting ----

int32_t SortMenuMarkedEntry(uint32_t mode, uint8_t display) {
  // Turns a mode into its menu position: fixed 0 becomes 2, chronological 1 becomes 0,
  // alphabetical 2 becomes 1. In the two-entry menu the fixed order sits at 1, hence the cap.
  const int32_t entry = int32_t((mode + 2) % 3);
  return display == LIBRARY_DISPLAY_NO_NAME_SORT ? std::min(entry, 1) : entry;
}

uint32_t SortModeOfEntry(int32_t entry, uint8_t display) {
  // The reverse of SortMenuMarkedEntry: entries 0, 1 and 2 give modes 1, 2 and 0. In the short
  // menu entry 1 first comes out as alphabetical and is then turned into fixed, which is what that
  // entry shows.
  const uint32_t mode = uint32_t(entry + 1) % 3;
  return display == LIBRARY_DISPLAY_NO_NAME_SORT && mode == APP_SORT_ALPHABETICAL ? APP_SORT_FIXED : mode;
}

void PickSortEntry(int32_t entry) {
  CalcState* core = Core();
  if (!core || entry < 0) return;
  // Taken before the mode changes, because afterwards the same display index can stand for another
  // app.
  CAppInstance* selected = SelectedApp();
  SetAppSortMode(&core->persistent, SortModeOfEntry(entry, core->persistent.libraryDisplay));
  Refill(selected);
}

// ---- Opening and closing ----

void OpenAppLibrary() {
  // Closing first drops an earlier grid and its order, so opening twice does not leave two
  // choosers behind.
  CloseAppLibrary();
  g.dragIndex = -1;
  g.pending = nullptr;
  CalcState* core = Core();
  if (!gDesktop || !core || RebuildAppOrder() == 0) {
    g.order.clear();
    FlashErrorIcon();
    // Nothing to show: the view gives way to the home screen.
    if (core && core->viewAction && core->viewAction->viewIndex == VIEW_CODE_APP_LIBRARY && core->viewAction->appIndex == -1)
      CalcState::SwitchViewAction(core, nullptr);
    return;
  }
  // The current app starts out selected. When it is hidden the index is 0, so the first cell is
  // selected instead.
  const int32_t selection = AppDisplayIndex(core->currentApp);
  g.chooser = CChoose2FullscreenGrid::Create(gDesktop, &LIBRARY, LibraryOwner, selection, nullptr, CH_UNOWNED | CH_TITLE);
  if (!g.chooser) return;
  g.chooser->pointerHook = LibraryPointer;
  InstallLibraryKeys();
}

void CloseAppLibrary() {
  CChoose2* c = g.chooser;
  // The state is emptied before the chooser is deleted, so code that runs during the deletion
  // finds no open library. With nothing open the delete acts on null and does nothing.
  g.chooser = nullptr;
  g.order.clear();
  g.dragIndex = -1;
  delete c;
}

int32_t AppLibraryViewOpen(const AppViewEntry*) {
  OpenAppLibrary();
  return 1;
}

void AppLibraryViewLeave(const AppViewEntry*) { CloseAppLibrary(); }

CChoose2* AppLibraryChooser() { return g.chooser; }

int32_t AppLibraryDragIndex() { return g.dragIndex; }

const SoftKeySet* AppLibraryKeySet() { return &LIBRARY_KEYS; }
