/*
 * Runs a full-screen chooser whose rows are kinds of stored data, over four variable lists held in
 * one state shared by the whole screen. Opening closes an earlier screen, builds the lists and
 * then creates the chooser; the order matters because the number of rows and the kind behind each
 * depend on which lists are empty. Picks and soft keys go to the shared memory actions, which
 * reach back through the selection, list and edit functions handed over on opening. Leaving the
 * view and the chooser's own closing both end in clearing the chooser pointer and releasing the
 * lists.
 */
#include "home/catalogues/memorymanager.h"

#include <algorithm>
#include <string>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/menus/memoryrows.h"
#include "home/define.h"
#include "home/listedit/listedit.h"
#include "home/matedit/editorgrid.h"
#include "home/matedit/matrixedit.h"
#include "home/memorymanagerkeys.h"
#include "language/cas/casbridge.h"
#include "language/printer/printer.h"
#include "numbers/values.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/messagewindow.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/memoryactions.h"
#include "ui/services/textservices.h"
#include "ui/titlebar/titlestrip.h"

namespace HomeScreen {
namespace {

constexpr uint32_t TEXT_SEND = 119;
// Indices into the desktop theme, turned into colours by DesktopThemeColour at each painting.
constexpr uint32_t C_TEXT = 305, C_BACKGROUND = 307, C_SELECTED = 309, C_SEPARATOR = 312;
constexpr uint8_t VALUE_USER_FUNCTION = 11;
// The size text takes the right 60 of a row's width and the label what is left of it.
constexpr int32_t SIZE_FIELD = 60, LABEL_X = 2;
constexpr int32_t TEXT_MARGIN = 4;

// The callbacks share this state. The chooser pointer also tells the live screen's events from
// those of a chooser being created or deleted, and the lists are indexed by MemoryManagerList.
struct ScreenState {
  CChoose2* chooser = nullptr;
  VariableList* lists[4] = {};
  MemoryManagerHooks hooks;
  TitledTextShower shower = nullptr;
};
ScreenState g;

void FreeLists() { ReleaseMemoryLists(g.lists); }

// The user variables (the values the user variable table holds), or the CAS variables.
VariableList* AllVariables(bool cas) {
  // No kinds are named here, so the list comes back broad and is narrowed below.
  VariableList* list = CasHomeVariable(0, nullptr, cas, true, true, false);
  // Going from the last record down keeps a removal from disturbing the indices still to be
  // visited. A null list starts at −1 and skips the loop.
  for (int32_t i = list ? int32_t(list->count) - 1 : -1; i >= 0; --i) {
    const VariableListEntry& e = list->entries[i];
    const bool keep = cas ? e.kind == VARIABLE_KIND_CAS
                          : e.kind != VARIABLE_KIND_CAS && e.value &&
                                CalcState::FindUserVariableByValue(gCalcState, *static_cast<CalcValue**>(e.value)) >= 0;
    if (!keep) VariableListRemove(list, uint32_t(i));
  }
  return list;
}

// The result can hold CAS records beside the home ones, which is what lets OneRecordList find a
// CAS vector in it.
VariableList* KindList(int32_t kind) {
  const int32_t kinds[1] = {kind};
  return CasHomeVariable(1, kinds, true, true);
}

// Releases the old set before making the new one, so opening and refreshing can both call it.
void BuildLists() {
  FreeLists();
  g.lists[MEMORY_USER_LIST] = AllVariables(false);
  g.lists[MEMORY_CAS_LIST] = AllVariables(true);
  g.lists[MEMORY_LIST_LIST] = KindList(VALUE_LIST);
  g.lists[MEMORY_MATRIX_LIST] = KindList(VALUE_MATRIX);
}

// A list that could not be made counts as empty, so its row is hidden like that of a list without
// records.
bool ListEmpty(int32_t which) { return !g.lists[which] || g.lists[which]->count == 0; }

// ---- Rows ----

void PaintPlainKind(CChoose2* chooser, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                    int32_t entry) {
  CalcState* core = gCalcState;
  const uint16_t ink = DesktopThemeColour(C_TEXT);
  const uint16_t fill = DesktopThemeColour((flags & PAINT_SELECTED) ? C_SELECTED : C_BACKGROUND);
  FillRect(chooser, x, y, w, h, fill);
  if (entry > 0) chooser->DrawHLine(x, x + w, y, DesktopThemeColour(C_SEPARATOR));
  MemoryRow row{};
  // Kinds keep a place for the user variables, while the rows of MemoryScreenRow close that gap
  // when the table is empty. Without user variables, entry 7 is kind 8 and is turned back into row
  // 7 here.
  const int32_t n = kind >= MEMORY_USER_VARIABLES && core && core->userVariableCount <= 0 ? kind - 1 : kind;
  // The background and the separator are painted by now, so a row without data shows blank and not
  // what was there before.
  if (!core || !MemoryScreenRow(core, n, &row)) return;
  const int32_t size = GetDefaultFontSize();
  // Centres the line in the row: height 20 with a line height of 14 starts the text 3 below the
  // top.
  const int32_t ty = y + (h - GetLineHeight(size)) / 2;
  // The text colour goes in the low 16 bits and the background in the high 16.
  const uint32_t colours = uint32_t(ink) | uint32_t(fill) << 16;
  DrawText(chooser, row.label, x + LABEL_X, ty, matedit::GridTextAttributes(size, w - SIZE_FIELD - LABEL_X, TEXT_CLIP),
           colours);
  char16_t bytes[KILOBYTES_TEXT_UNITS];
  FormatKilobytes(row.bytes, bytes);
  DrawText(chooser, bytes, x + w - SIZE_FIELD, ty, matedit::GridTextAttributes(size, SIZE_FIELD - 2, TEXT_RIGHT),
           colours);
}

int32_t DrawRow(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                int32_t index) {
  // The chooser counts the entries shown, which are not kinds once a list is empty, so the index
  // is translated first; one outside the entries paints nothing.
  const int32_t kind = MemoryManagerKindOfEntry(index);
  if (kind < 0) return 1;
  (g.hooks.paintKind ? g.hooks.paintKind : PaintPlainKind)(chooser, kind, x, y, w, h, flags, index);
  return 1;
}

const ChooseItemOps ROW_OPS{nullptr, DrawRow, nullptr, nullptr};

// All rows share the one item in the calculator state, reset on each call. DrawRow tells them
// apart by its index alone, so nothing about a certain row may be kept in the item.
TChooseItem* Entry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.ops = &ROW_OPS;
  return &e;
}

int32_t Count(CChoose2*, const TChooseItem*) { return MemoryManagerEntryCount(); }

const TChooseItem SCREEN = [] {
  TChooseItem d;
  // A shift binds tighter than the mask, so each number is moved to its field and then cut to it;
  // one too large loses its top bits and cannot spill into the next field.
  d.item = ITEM_LIST | (TEXT_MEMORY_MANAGER << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (uint32_t(MEMORY_MANAGER_HELP_TOPIC) << ITEM_HELP_SHIFT & ITEM_HELP_MASK) | ITEM_HAS_TITLE;
  d.getEntry = Entry;
  d.getCount = Count;
  return d;
}();

// ---- Keys ----

const SoftKey KEY_CLONE{nullptr, TEXT_MEMORY_CLONE, {}, MemoryCloneAction, nullptr};
// The label comes from a function, so it can change with the selection; ScreenOwner marks the bar
// for redraw for that reason.
const SoftKey KEY_SEND{MemorySendLabel, TEXT_SEND, {}, MemorySendAction, nullptr};
const SoftKey KEY_VIEW{nullptr, TEXT_MEMORY_VIEW, {}, MemoryViewAction, nullptr};
const SoftKeySet SCREEN_KEYS{{nullptr, nullptr, &KEY_CLONE, &KEY_SEND, nullptr, &KEY_VIEW},
                             0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT, nullptr};

int32_t ScreenOwner(CChoose2* c, int32_t code, intptr_t argument) {
  // During CreatePopup the pointer is still null, and MemoryManagerViewLeave clears it before
  // deleting, so events from either moment pass through without touching the state.
  if (c != g.chooser) return code;
  switch (code) {
    case CHOOSE_CLOSING:
      // Reached when the chooser closes by itself. With the pointer gone, SelectedEntry gives −1
      // and a later refresh leaves the window alone.
      g.chooser = nullptr;
      FreeLists();
      return code;
    case CHOOSE_PICK:
      // Choosing a kind opens its view.
      MemoryViewAction(nullptr, 0);
      return 0;
    case CHOOSE_KEY:
      if (MemoryManagerKeyHook(*reinterpret_cast<const WindowEvent*>(argument))) return 0;
      break;
    default:
      break;
  }
  // The "Send" label follows the selection.
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  return code;
}

int32_t SelectedEntry() { return g.chooser ? g.chooser->Selection() : -1; }
int32_t HasUserVariables() { return ListEmpty(MEMORY_USER_LIST) ? 0 : 1; }
// Makes a new list on each call, apart from those the screen holds; every argument but
// MEMORY_LIST_CAS gives the user variables.
VariableList* FreshVariables(int32_t which) { return AllVariables(which == MEMORY_LIST_CAS); }

// ---- The text with a title ----

// A message window whose title is a text of its own.
class CTitledTextWindow : public CMessageWindow {
 public:
  // The title is copied, but Paint reads the text through the description, so the description and
  // its text must outlive the window.
  CTitledTextWindow(const MessageWindowDescription* d, const char16_t* title)
      : CMessageWindow(MessageWindowRecord(), d, 0), title_(title ? title : u"") {}
  // Copies at most capacity − 1 units and ends the text: with capacity 4, "Data1" becomes "Dat".
  // Without a usable buffer nothing is written, and the result is still 1.
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override {
    if (!buffer || capacity <= 0) return 1;
    int32_t i = 0;
    for (; i < int32_t(title_.size()) && i < capacity - 1; ++i) buffer[i] = title_[size_t(i)];
    buffer[i] = 0;
    return 1;
  }
  void Paint() override {
    Clear(backgroundColour);
    DrawViewTitleBar(this, 0, 0, width, title_.c_str(), nullptr, 1);
    const uint16_t ink = GetThemeTextColour();
    // The width leaves the margin free on both sides: a window 320 wide gives the text 312.
    DrawText(this, description->text, TEXT_MARGIN, TITLE_BACKGROUND_HEIGHT + 2 + TEXT_MARGIN,
             matedit::GridTextAttributes(GetDefaultFontSize(), width - 2 * TEXT_MARGIN, 0), uint32_t(ink) | 0x80000000u);
  }

 private:
  std::u16string title_;
};

void ShowInMessageWindow(const char16_t* title, const char16_t* text) {
  if (!gDesktop) return;
  // One window at a time: the description and its text live until the next one.
  static std::u16string shown;
  static MessageWindowDescription description;
  // Copied because MemoryManagerEditRecord frees its text as soon as this returns. The description
  // must take its pointer after this assignment, which may move the string's storage.
  shown = text ? text : u"";
  description = MessageWindowDescription{};
  description.text = shown.c_str();
  auto* window = new CTitledTextWindow(&description, title);
  window->Show();
  MarkWindowTreeForRedraw(window);
  gDesktop->SetFocus(window);
}

// A one-record list of the variable of that name, taken from a fresh list of the kind.
VariableList* OneRecordList(int32_t kind, const char16_t* name) {
  VariableList* list = KindList(kind);
  int32_t keep = -1;
  for (uint32_t i = 0; list && i < list->count && keep < 0; ++i)
    if (list->entries[i].name && std::u16string(list->entries[i].name) == name) keep = int32_t(i);
  if (keep < 0) {
    FreeVariableList(list);
    return nullptr;
  }
  // Counting down keeps the index of the wanted record valid until the loop has passed it: of five
  // records with 2 to keep, 4 and 3 go first, then 1 and 0.
  for (int32_t i = int32_t(list->count) - 1; i >= 0; --i)
    if (i != keep) VariableListRemove(list, uint32_t(i));
  return list;
}

}  // namespace

int32_t OpenMemoryManager(const AppViewEntry*) {
  // Closes a screen that is still open, so that opening twice loses neither a window nor its
  // lists.
  MemoryManagerViewLeave(nullptr);
  if (!gDesktop || !gCalcState) return 0;
  // These functions read the state when they are called, so they can be handed over before the
  // chooser exists.
  SetMemoryManagerScreen({SelectedEntry, HasUserVariables, FreshVariables, MemoryManagerEditRecord});
  BuildLists();
  g.chooser = CChoose2Fullscreen::CreatePopup(gDesktop, &SCREEN, ScreenOwner, 0, nullptr,
                                              MEMORY_MANAGER_FLAGS | CH_TITLE);
  // The screen's keys replace the bar's without being pushed.
  if (Cmenu* bar = MenuBar(); g.chooser && bar) {
    bar->SetKeySet(&SCREEN_KEYS, 0);
    bar->MarkForRedraw();
  }
  return 1;
}

void MemoryManagerViewLeave(const AppViewEntry*) {
  CChoose2* c = g.chooser;
  // Cleared before the delete, so that a closing event raised by it no longer matches in
  // ScreenOwner. With nothing open, the delete does nothing.
  g.chooser = nullptr;
  delete c;
  FreeLists();
}

CChoose2* MemoryManagerChooser() { return g.chooser; }

VariableList* MemoryManagerList(int32_t which) { return which >= 0 && which < 4 ? g.lists[which] : nullptr; }

int32_t MemoryManagerEntryCount() {
  // With user variables but no CAS variables, 9 kinds give 9 − 0 − 1 = 8 entries.
  return MEMORY_KIND_COUNT - (ListEmpty(MEMORY_USER_LIST) ? 1 : 0) - (ListEmpty(MEMORY_CAS_LIST) ? 1 : 0);
}

int32_t MemoryManagerKindOfEntry(int32_t entry) {
  if (entry < 0 || entry >= MemoryManagerEntryCount()) return -1;
  // Only missing user variables shift the numbering. An empty CAS list just makes the count one
  // shorter, which drops the last kind.
  return MemoryKindOfEntry(entry, HasUserVariables());
}

void MemoryManagerRefresh() {
  BuildLists();
  CChoose2* c = g.chooser;
  if (!c) return;
  // Read before Reload and cut to the new last entry: selection 8 becomes 7 when 9 entries shrink
  // to 8. An empty selection of −1 is raised to 0 below.
  const int32_t selected = std::min(c->Selection(), MemoryManagerEntryCount() - 1);
  c->Reload();
  c->SetSelection(std::max(0, selected));
  MarkWindowTreeForRedraw(c);
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

void InstallMemoryManagerHooks(const MemoryManagerHooks& hooks) { g.hooks = hooks; }
const MemoryManagerHooks& GetMemoryManagerHooks() { return g.hooks; }

void ShowTextWithTitle(const char16_t* title, const char16_t* text) {
  (g.shower ? g.shower : ShowInMessageWindow)(title, text);
}

void SetTitledTextShower(TitledTextShower shower) { g.shower = shower; }

int32_t MemoryManagerEditRecord(const VariableList* list, int32_t index) {
  if (!list || index < 0 || uint32_t(index) >= list->count) return 0;
  const VariableListEntry& e = list->entries[index];
  const char16_t* name = e.name ? e.name : u"";
  if (e.kind == VARIABLE_KIND_CAS) {
    // A negative count means the CAS value is no vector; an empty vector still counts as one and
    // goes to an editor.
    if (CasVectorCount(e.value) >= 0) {
      // A CAS list is listed among the lists; any other vector among the matrices.
      if (VariableList* one = OneRecordList(VALUE_LIST, name)) {
        listview::RunListEditorModal(0, one);
        return 1;
      }
      if (VariableList* one = OneRecordList(VALUE_MATRIX, name)) {
        matedit::RunMatrixEditorModal(0, one);
        return 1;
      }
    }
    char16_t* text = CasValueText(e.value);
    ShowTextWithTitle(name, text ? text : u"");
    MemFree(text);
    return 1;
  }
  // A home record points at the variable's slot, so the value lies one pointer further; a CAS
  // record's pointer is used as the value itself.
  CalcValue* value = e.value ? *static_cast<CalcValue**>(e.value) : nullptr;
  const uint8_t type = value ? ValueTypeOf(value) : 0;
  // For a record inside the list, this is the one case that can return 0, namely when the form
  // does not open.
  if (value && type == VALUE_USER_FUNCTION) return OpenDefineFormFor(name) ? 1 : 0;
  if (value && (type == VALUE_LIST || type == VALUE_MATRIX)) {
    if (VariableList* one = OneRecordList(type, name)) {
      if (type == VALUE_LIST)
        listview::RunListEditorModal(0, one);
      else
        matedit::RunMatrixEditorModal(0, one);
      return 1;
    }
  }
  // Lists and matrices that could not be found again by name end up here too, and a record without
  // a value shows an empty text.
  char16_t* text = value ? ObjectToText(value, -1, -1, -1) : nullptr;
  ShowTextWithTitle(name, text ? text : u"");
  MemFree(text);
  return 1;
}

}  // namespace HomeScreen
