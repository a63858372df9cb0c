/*
 * Carries out the memory manager's actions on its selected entry: opening its view, sending,
 * cloning and erasing, and runs the full-screen list of user or CAS variables. The shared state g
 * holds the hooks given to SetMemoryManagerScreen, which must be set before the actions can do
 * anything with a selection, and the open chooser with the list it shows. OpenVariableScreen
 * builds the list and then the chooser, whose row callbacks read g; its events return through
 * VariableOwner. The list is freed when the chooser closes or the view is left.
 */
#include "ui/services/memoryactions.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "core/testmode.h"
#include "language/cas/casbridge.h"
#include "language/menucallbacks/chooseractions.h"
#include "language/program/programrecord.h"
#include "ui/catalogues/catalogentries.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint8_t KEY_DELETE = 19, KEY_BACKSPACE = 70, KEY_CLEAR = 55;
constexpr int32_t SEND_LAST_ENTRY = 4;
constexpr uint32_t VARIABLE_SCREEN_FLAGS = 0x20100000;
constexpr uint32_t TEXT_EDIT = 13;
constexpr uint32_t OBJECT_LIST = FILE_LIST, OBJECT_MATRIX = FILE_MATRIX;
// The link object type of each kind that "Send" offers (entries 0 to 4).
constexpr uint32_t SEND_TYPES[SEND_LAST_ENTRY + 1] = {FILE_APP, FILE_PROGRAM, FILE_NOTE, OBJECT_MATRIX, OBJECT_LIST};
constexpr uint32_t CLONE_TYPES[] = {OBJECT_LIST, OBJECT_MATRIX, FILE_PROGRAM, FILE_NOTE, FILE_APP};

struct MemoryActionsState {
  MemoryManagerScreen screen;
  CChoose2* chooser = nullptr;
  VariableList* list = nullptr;  // the variable screen's own
  int32_t which = MEMORY_LIST_USER;
};
MemoryActionsState g;

// Null when the startup services provide no view record lookup.
const AppViewEntry* SystemRow(int32_t code) {
  const StartupServices& s = Startup();
  return s.specialViewRecord ? static_cast<const AppViewEntry*>(s.specialViewRecord(code)) : nullptr;
}

// Gives -1 without a selection. When the user variable hook is not set, the entry is taken to be
// there.
int32_t SelectedKind() {
  const int32_t index = g.screen.selected ? g.screen.selected() : -1;
  const int32_t user = g.screen.hasUserVariables ? g.screen.hasUserVariables() : 1;
  return index < 0 ? -1 : MemoryKindOfEntry(index, user);
}

// The negative test must come before the unsigned comparison. The name belongs to the list, so it
// is valid only while the list lives.
const char16_t* VariableName(CChoose2*, int32_t index, int32_t) {
  return g.list && index >= 0 && uint32_t(index) < g.list->count ? g.list->entries[index].name : nullptr;
}

// A CAS variable's row shows its value's type and size beside the name.
int32_t DrawCasVariable(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t paintFlags, int32_t index) {
  if (!g.list || index < 0 || uint32_t(index) >= g.list->count) return 0;
  return MemoryManagerRow(chooser, g.list->entries[index], x, y, width, height, paintFlags, index);
}

const ChooseItemOps CAS_VARIABLE_OPS{nullptr, DrawCasVariable, nullptr, nullptr};

// Refills the one item kept in the calculator state, so each call overwrites what the previous one
// returned. Only the CAS list gets its own row drawing.
TChooseItem* VariableEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = VariableName;
  if (g.which == MEMORY_LIST_CAS) e.ops = &CAS_VARIABLE_OPS;
  e.item = (e.item & ~ITEM_HELP_MASK) | (MEMORY_MANAGER_HELP << ITEM_HELP_SHIFT);
  return &e;
}

int32_t VariableCount(CChoose2*, const TChooseItem*) { return g.list ? int32_t(g.list->count) : 0; }

const TChooseItem VARIABLE_SCREEN = [] {
  TChooseItem d;
  d.item = ITEM_LIST | (TEXT_MEMORY_MANAGER << ITEM_TEXT_ID_SHIFT) | (MEMORY_MANAGER_HELP << ITEM_HELP_SHIFT) |
           ITEM_HAS_TITLE;
  d.getEntry = VariableEntry;
  d.getCount = VariableCount;
  return d;
}();

// Only the first slot is filled; the others are null and skipped. g.list is cleared before the
// release, so no callback can reach a freed list.
void FreeScreenList() {
  VariableList* lists[MEMORY_LIST_COUNT] = {g.list};
  g.list = nullptr;
  ReleaseMemoryLists(lists);
}

// The icon flashes both when something is missing and when the edit hook answers 0.
void EditSelected() {
  if (!g.chooser || !g.list || !g.screen.editEntry || !g.screen.editEntry(g.list, g.chooser->Selection()))
    FlashErrorIcon();
}

void EditAction(const SoftKey*, int32_t) { EditSelected(); }

const SoftKey KEY_EDIT{nullptr, TEXT_EDIT, {}, EditAction, nullptr};
const SoftKeySet VARIABLE_SCREEN_KEYS{{&KEY_EDIT, nullptr, nullptr, nullptr, nullptr, nullptr},
                                      0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT, nullptr};

// Returning 0 takes the event, returning code passes it on. Events of a chooser other than
// g.chooser are passed on untouched, which keeps one being deleted by LeaveVariableScreen from
// freeing the list here.
int32_t VariableOwner(CChoose2* c, int32_t code, intptr_t argument) {
  if (c != g.chooser) return code;
  switch (code) {
    case CHOOSE_KEY:
      return VariableScreenKey(*reinterpret_cast<const WindowEvent*>(argument)) ? 0 : code;
    case CHOOSE_PICK:
      EditSelected();
      return 0;
    case CHOOSE_CLOSING:
      // The chooser is already closing, so it is only forgotten, not deleted; the list goes with
      // it.
      g.chooser = nullptr;
      FreeScreenList();
      return code;
    default:
      return code;
  }
}

int32_t OpenVariableScreen(int32_t which) {
  // g has room for one chooser and one list, so the earlier screen must go before they are
  // overwritten.
  LeaveVariableScreen(nullptr);
  if (!gDesktop || !g.screen.buildList) return 0;
  // The list and its kind are set before the chooser is made, because the row callbacks read them
  // from g.
  g.list = g.screen.buildList(which);
  g.which = which;
  if (!g.list) return 0;
  g.chooser = CChoose2Fullscreen::CreatePopup(gDesktop, &VARIABLE_SCREEN, VariableOwner, 0, nullptr,
                                              VARIABLE_SCREEN_FLAGS | CH_TITLE);
  // Without a chooser no closing event would come to free the list, so it is freed here.
  if (!g.chooser) {
    FreeScreenList();
    return 0;
  }
  SetSoftKeys(&VARIABLE_SCREEN_KEYS);
  return 1;
}

// The link's send with the catalogues' time-out and report; 0 while the link is not there.
int32_t SendOne(const char16_t* name, uint32_t type) {
  const auto send = GetLinkObjectServices().sendObject;
  return send ? send(name, type, MEMORY_SEND_TIMEOUT_MS, 1, 0) : 0;
}

// Kinds 7 and 8 are the two variable screens; the others are system views.
const AppViewEntry USER_VARIABLE_ROW{OpenUserVariableScreen, LeaveVariableScreen, nullptr, -1, VIEW_CODE_USER_VARIABLES,
                                     nullptr, 0, MEMORY_MANAGER_HELP, nullptr, 0};
const AppViewEntry CAS_VARIABLE_ROW{OpenCasVariableScreen, LeaveVariableScreen, nullptr, -1, VIEW_CODE_CAS_VARIABLES,
                                    nullptr, 0, MEMORY_MANAGER_HELP, nullptr, 0};
// Indexed by kind, so the order must follow the kind numbers; kinds 5 and 6 ask for code 0.
constexpr int32_t KIND_VIEW_CODES[MEMORY_KIND_COUNT] = {
    VIEW_CODE_APP_LIBRARY, VIEW_CODE_PROGRAM_CATALOG, VIEW_CODE_NOTES_CHOOSER, VIEW_CODE_MATRIX_CATALOG,
    VIEW_CODE_LIST_CATALOG, 0, 0, VIEW_CODE_USER_VARIABLES, VIEW_CODE_CAS_VARIABLES};

}  // namespace

void SetMemoryManagerScreen(const MemoryManagerScreen& screen) { g.screen = screen; }

// Without user variables their row is absent and later rows move up by one: entry 7 is then kind
// 8, while entry 6 stays kind 6.
int32_t MemoryKindOfEntry(int32_t index, int32_t hasUserVariables) {
  return !hasUserVariables && index >= MEMORY_USER_VARIABLES ? index + 1 : index;
}

// The range test also guards the code table against a kind of -1.
const AppViewEntry* MemoryKindView(int32_t kind) {
  if (kind < 0 || kind >= MEMORY_KIND_COUNT) return nullptr;
  if (kind == MEMORY_USER_VARIABLES) return &USER_VARIABLE_ROW;
  if (kind == MEMORY_CAS_VARIABLES) return &CAS_VARIABLE_ROW;
  return SystemRow(KIND_VIEW_CODES[kind]);
}

void MemoryViewAction(const SoftKey*, int32_t) {
  CalcState* core = gCalcState;
  const int32_t kind = SelectedKind();
  if (!core || kind < 0 || kind >= MEMORY_KIND_COUNT) return;
  // The two histories differ here only in this flag, which must be set before the view is
  // switched. Other kinds leave it as it was.
  if (kind == MEMORY_HOME_HISTORY) core->persistent.casFlag = 0;
  if (kind == MEMORY_CAS_HISTORY) core->persistent.casFlag = 1;
  CalcState::SwitchViewAction(core, MemoryKindView(kind));
}

// Tests the same range as MemorySendAction, so the label shows only on entries that can be sent.
const char16_t* MemorySendLabel(const SoftKey* key) {
  const int32_t index = g.screen.selected ? g.screen.selected() : -1;
  return index >= 0 && index <= SEND_LAST_ENTRY ? SendKeyLabel(key) : nullptr;
}

// Marks a link request pending, then sends each object of the type by name. A refused send does
// not stop the rest; the answer is that of the last send, or 0 when there was nothing to send.
int32_t SendAllOfType(uint32_t type) {
  CalcState* core = gCalcState;
  if (!core) return 0;
  core->linkRequestPending = 1;
  int32_t result = 0;
  switch (type) {
    case FILE_APP:
      for (int32_t i = 0; core->appInstances && i < core->persistent.appEntryCount; ++i)
        if (core->appInstances[i]) result = SendOne(core->appInstances[i]->name, type);
      break;
    case OBJECT_LIST:
    case OBJECT_MATRIX:
      // Lists and matrices are sent by their fixed names, L0 to L9 or M0 to M9, ten sends in all.
      for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        const char16_t name[3] = {type == OBJECT_LIST ? u'L' : u'M', digit, 0};
        result = SendOne(name, type);
      }
      break;
    case FILE_PROGRAM:
      for (int32_t i = 0; core->programs && i < core->programCount; ++i)
        if (core->programs[i]) result = SendOne(core->programs[i]->name, type);
      break;
    case FILE_NOTE:
      for (int32_t i = 0; core->notes && i < core->noteCount; ++i) result = SendOne(core->notes[i].name, type);
      break;
    default:
      break;
  }
  return result;
}

void MemorySendAction(const SoftKey*, int32_t) {
  const int32_t index = g.screen.selected ? g.screen.selected() : -1;
  // Checked before the link, so an entry that cannot be sent never triggers the adapter check.
  if (index < 0 || index > SEND_LAST_ENTRY) return;
  // Without a usable link nothing is sent (the adapter check tells the user).
  if (!SendingAllowed()) return;
  SendAllOfType(SEND_TYPES[index]);
}

// The link is checked once, before the first type, not between types.
void MemoryCloneAction(const SoftKey*, int32_t) {
  if (!SendingAllowed()) return;
  for (uint32_t type : CLONE_TYPES) SendAllOfType(type);
}

// The kind is read when the answer arrives, so the selection must not move while the question is
// open. Anything but OK erases nothing.
int32_t MemoryDeleteAllAnswered(Cwindow*, int32_t result, void*) {
  const int32_t kind = SelectedKind();
  if (result == MESSAGE_OK && kind >= 0) EraseCategory(kind);
  return 1;
}

// Takes ownership of the lists and sets each slot to null, so a second call on the same array does
// nothing.
void ReleaseMemoryLists(VariableList* lists[MEMORY_LIST_COUNT]) {
  for (int32_t i = 0; i < MEMORY_LIST_COUNT; ++i) {
    VariableList* list = lists[i];
    if (!list) continue;
    // The value slots are the variables' own; the list's copies of CAS values go with the list.
    for (uint32_t k = 0; k < list->count; ++k)
      if (list->entries[k].kind != VARIABLE_KIND_CAS) list->entries[k].value = nullptr;
    FreeVariableList(list);
    lists[i] = nullptr;
  }
}

int32_t OpenUserVariableScreen(const AppViewEntry*) { return OpenVariableScreen(MEMORY_LIST_USER); }
int32_t OpenCasVariableScreen(const AppViewEntry*) { return OpenVariableScreen(MEMORY_LIST_CAS); }

// g.chooser is cleared before the delete so that VariableOwner ignores events from it, and the
// list is freed last because the chooser's rows read from it. With nothing open this does nothing.
void LeaveVariableScreen(const AppViewEntry*) {
  CChoose2* c = g.chooser;
  g.chooser = nullptr;
  delete c;
  FreeScreenList();
}

CChoose2* VariableScreenChooser() { return g.chooser; }

// Answers 1 for the three deleting keys even when no screen is open, and 0 for the others so that
// the chooser handles them.
int32_t VariableScreenKey(const WindowEvent& event) {
  const uint8_t key = EventKeyCode(event);
  if (key != KEY_DELETE && key != KEY_BACKSPACE && key != KEY_CLEAR) return 0;
  if (!g.chooser || !g.list) return 1;
  ResetCatalogEntry(g.list, g.chooser->Selection());
  // An emptied list leads back to the memory manager. Leaving the screen frees g.list, so nothing
  // after the switch may use it.
  if (g.list->count == 0) CalcState::SwitchViewAction(gCalcState, SystemRow(VIEW_CODE_MEMORY_MANAGER));
  return 1;
}
