/*
 * Puts the home list classes to work as a history pop-up by registering a creator, a fill step, a
 * key hook and an entry counter with the window system and the toolbox. The creator chooses the
 * class, the fill step selects an entry and lends the menu bar its soft keys, and the hook then
 * gets the keys ahead of the list. Several key actions delete the list, so code that follows them
 * must not use it again.
 */
#include "home/homepopup.h"

#include "core/calcstate.h"
#include "home/homealg.h"
#include "home/homecas.h"
#include "home/homerpn.h"
#include "home/hometexts.h"
#include "language/cas/casbridge.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/menus/toolboxpopup.h"

namespace HomeScreen {

constexpr uint32_t TEXT_OK_LABEL = 6;

Cwindow* NewHomeListPopup(Cbitmap* parent, int32_t mode) {
  if (mode == HOME_LIST_MODE_CAS) {
    // The settings are loaded before the list is built, because the list shows the history that
    // comes with them.
    LoadCasSettingsOnce(gCalcState);
    return new CHomeCAS(parent, HOME_LIST_X, HOME_LIST_Y, HOME_LIST_WIDTH, HOME_LIST_HEIGHT, mode);
  }
  if (mode != HOME_LIST_MODE_HOME) return nullptr;
  if (gCalcState && CalcState::IsRpnEntryActive(gCalcState))
    return new CHomeRPN(parent, HOME_LIST_X, HOME_LIST_Y, HOME_LIST_WIDTH, HOME_LIST_HEIGHT, mode);
  return new CHomeAlg(parent, HOME_LIST_X, HOME_LIST_Y, HOME_LIST_WIDTH, HOME_LIST_HEIGHT, mode);
}

namespace {

// Null also when the focus is on the full home list (popup 0), so the soft keys below then do
// nothing.
CHomeList* FocusedPopup() {
  auto* list = FocusedAs<CHomeList>();
  return list && list->popup ? list : nullptr;
}

const char16_t* OtherHistoryLabel(const SoftKey*) {
  CHomeList* list = FocusedPopup();
  return HomeText(list && list->popupKind == HOME_LIST_MODE_CAS ? HomeTextId::CasShown : HomeTextId::Cas);
}

// Key 1: the pop-up of the other history instead of this one.
void OtherHistory(const SoftKey*, int32_t) {
  CHomeList* list = FocusedPopup();
  if (!list) return;
  // The kind is read before the delete, since the list is gone afterwards.
  const int32_t other = list->popupKind == HOME_LIST_MODE_CAS ? HOME_LIST_MODE_HOME : HOME_LIST_MODE_CAS;
  delete list;
  CreateHomeList(gDesktop, other);
}

void TakeEntry(const SoftKey*, int32_t) {
  if (CHomeList* list = FocusedPopup()) list->TakeSelectedEntry();
}

const SoftKey OTHER_HISTORY_KEY{OtherHistoryLabel, 0, {}, OtherHistory, nullptr};
const SoftKey TAKE_KEY{nullptr, TEXT_OK_LABEL, {}, TakeEntry, nullptr};
const SoftKeySet POPUP_KEYS{{&OTHER_HISTORY_KEY, nullptr, nullptr, nullptr, nullptr, &TAKE_KEY}, 0, nullptr};

}  // namespace

void FillHomeListPopup(Cwindow* window, int32_t) {
  auto* list = dynamic_cast<CHomeList*>(window);
  if (!list) return;
  // An empty history keeps selection at -1.
  if (list->EntryCount() > 0) list->Select(0, 0);
  list->flags |= WINDOW_REDRAW;
  if (Cmenu* bar = MenuBar()) {
    bar->SetKeySet(&POPUP_KEYS, 1);  // given back when the pop-up goes
    list->filled = 1;
  }
}

int32_t HomeListKeyHook(Cwindow* window, WindowEvent* event, int32_t phase) {
  auto* list = dynamic_cast<CHomeList*>(window);
  if (!list || !list->popup || phase != 1 || event->type != EVENT_KEY) return 0;
  if (list->NavigationKey(event)) return 1;
  // Copied out before any branch deletes the list; the view key branch still posts it afterwards.
  const uint8_t key = EventKeyCode(*event);
  if (key == K_ENTER) {
    list->TakeSelectedEntry();
    return 1;
  }
  if (key == KEY_ON || key == KEY_ESCAPE) {
    delete list;
    return 1;
  }
  if (IsDialogNavKey(event)) {
    delete list;
    if (gCalcState) CalcState::PostAndDispatch(gCalcState, key);
    return 1;
  }
  return 0;
}

// "Get from CAS" is offered while the CAS history, read from "cas.settings" first, holds entries.
static int32_t CasHistoryEntries() {
  LoadCasSettingsOnce(gCalcState);
  const int32_t count = CasHistoryCount();
  // A negative count is reported as 0, that is, as no entries.
  return count > 0 ? count : 0;
}

void InstallHomeListPopup() {
  // Both tables are fetched, changed in a few fields and put back whole, so that entries installed
  // by others survive.
  ToolboxPopupLinks toolbox = GetToolboxPopupLinks();
  toolbox.casHistoryEntries = CasHistoryEntries;
  InstallToolboxPopupLinks(toolbox);
  FormServices s = GetFormServices();
  s.newHomeList = NewHomeListPopup;
  s.fillHomeList = FillHomeListPopup;
  s.homeListKeyHook = HomeListKeyHook;
  InstallFormServices(s);
}

}  // namespace HomeScreen
