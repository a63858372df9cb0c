/*
 * Runs the program catalogue: it lists the app's program, the user programs and the CAS functions,
 * and edits, runs, debugs, sends, sorts, deletes or clears them. One state record holds the
 * chooser and the list. Keys and labels start from the selected entry and find a user program by
 * its name in the calculator state. Editing, running or debugging moves that program to the front
 * of the program array, so an index must not be kept across these calls. Entry pointers lead into
 * the list and end with a rebuild, a removal or the closing of the catalogue.
 */
#include "ui/catalogues/programcatalog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/program/program.h"
#include "ui/catalogues/applibrary.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/programnameform.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t TEXT_EDIT = 13, TEXT_MORE = 12, TEXT_SEND = 119, TEXT_DEBUG = 1393, TEXT_RUN = 120;
constexpr uint32_t TEXT_SORT = 118, TEXT_DELETE = 496, TEXT_CLEAR = 1392, TEXT_CHOOSE_FUNCTION = 1395;
constexpr uint32_t TEXT_ASK_DELETE = 1329, TEXT_ASK_CLEAR = 642;
constexpr uint32_t TEXT_SAVE = 115, TEXT_RENAME = 1421;
constexpr uint8_t KEY_DELETE = 19, KEY_BACKSPACE = 70, KEY_CLEAR = 55;
constexpr int32_t MORE_KEY = 2, DEBUG_KEY = 4, RUN_KEY = 5;
constexpr uint32_t KEYS_THROUGH_LIST = 0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT;
constexpr char16_t START_FUNCTION[] = u"START";

struct CatalogState {
  CChoose2* chooser = nullptr;
  std::unique_ptr<ProgramCatalogList> list;
  // Replaceable through SetCasFunctionSource. The runner below has no default, and until one is
  // set Run and Debug end in the error icon.
  CasFunctionSource casSource = CasFunctionsOfBridge;
  ProgramFunctionRunner runner = nullptr;
  // The function chooser's program, its items and whether it debugs.
  ProgramRecord* choosing = nullptr;
  // FunctionItemText hands out pointers into these strings, so they must not change while the
  // function chooser shows them.
  std::vector<std::u16string> items;
  int32_t debug = 0;
};
CatalogState g;

CalcState* Core() { return gCalcState; }
bool Alphabetical() { return Core() && Core()->persistent.programSort != 0; }

// Null for the app's program and for CAS functions, so callers use the result as the test for a
// user program too. The lookup goes by name each time, because positions in the program array
// change.
ProgramRecord* UserProgram(const ProgramCatalogEntry* e) {
  return e && e->kind == PROGRAM_ENTRY_USER && Core() ? CalcState::FindProgram(Core(), e->name) : nullptr;
}

void MarkBar() {
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

void Reload() {
  if (!g.chooser) return;
  g.chooser->Reload();
  g.chooser->flags |= WINDOW_REDRAW;
  MarkBar();
}

void FillList() {
  if (!g.list) g.list = std::make_unique<ProgramCatalogList>();
  // A null source stands for no CAS functions.
  BuildProgramList(g.list.get(), Core(), g.casSource ? g.casSource() : std::vector<CasFunctionInfo>{}, Alphabetical());
}

// ---- Deleting ----

// The user program or CAS variable of the entry deleted; the entry removed from the list.
void DeleteEntry(const ProgramCatalogEntry* e) {
  CalcState* core = Core();
  if (!core || !e) return;
  if (e->kind == PROGRAM_ENTRY_USER) {
    // A program that is no longer in the store is skipped here, but its entry still leaves the
    // list below.
    const int32_t i = CalcState::FindProgramIndex(core, e->name);
    if (i >= 0) CalcState::DeletePrograms(core, i, 0);
  } else if (e->kind == PROGRAM_ENTRY_CAS) {
    CasVariableRemove(e->name);
  }
  // The entry is removed last: its name is needed above, and e must not be used after this call.
  RemoveProgramListEntry(g.list.get(), e, Alphabetical());
}

// The entry the open question is about. It points into the list, so the list must not be rebuilt
// before the answer arrives.
const ProgramCatalogEntry* g_deleting = nullptr;

int32_t DeleteAnswered(Cwindow*, int32_t result, void*) {
  const ProgramCatalogEntry* e = g_deleting;
  // Cleared before the answer is looked at, so a refusal leaves no pointer behind.
  g_deleting = nullptr;
  if (result != 1 || !g.list) return 1;
  DeleteEntry(e);
  Reload();
  return 1;
}

void AskDelete() {
  const ProgramCatalogEntry* e = SelectedProgramEntry();
  // The app's own program cannot be deleted, and neither can a missing selection; both only flash
  // the icon.
  if (!e || e->kind == PROGRAM_ENTRY_APP) {
    FlashErrorIcon();
    return;
  }
  g_deleting = e;
  ShowMessageBox(TEXT_ASK_DELETE, &IMAGE_QUESTION_ICON, DeleteAnswered, 1);
}

int32_t ClearAnswered(Cwindow*, int32_t result, void*) {
  if (result != 1 || !g.list) return 1;
  // Every entry but the first (the app's program) from the last one up.
  while (g.list->entries.size() > 1) DeleteEntry(&g.list->entries.back());
  // When the remaining first entry is not the app's program it goes as well, which leaves an empty
  // list.
  if (g.list->entries.size() == 1 && g.list->entries[0].kind != PROGRAM_ENTRY_APP) DeleteEntry(&g.list->entries[0]);
  Reload();
  return 1;
}

void AskClear() { ShowMessageBox(TEXT_ASK_CLEAR, &IMAGE_QUESTION_ICON, ClearAnswered, 1); }

// ---- Opening an entry ----

void OpenEntry(const ProgramCatalogEntry* e) {
  CalcState* core = Core();
  if (!core || !e) return;
  if (e->kind == PROGRAM_ENTRY_USER) {
    const int32_t i = CalcState::FindProgramIndex(core, e->name);
    // A position of 0 is already the front and a negative one means the program was not found;
    // neither needs a move.
    if (i > 0) {
      ProgramRecord* p = core->programs[i];
      // For programs A B C and i = 2, C is saved first, A and B move to slots 1 and 2, and C goes
      // into slot 0. The ranges overlap, hence memmove, and saving p must come first because slot
      // i is overwritten.
      std::memmove(core->programs + 1, core->programs, size_t(i) * sizeof(ProgramRecord*));
      core->programs[0] = p;
    }
  }
  // The kind and name are copied before the switch: leaving the catalogue's view closes it, and
  // that frees the list e points into.
  core->editorProgramKind = e->kind & 3;
  WideCopyN(core->editorProgramName, e->name, PROGRAM_ENTRY_NAME_UNITS);
  const auto* editor = static_cast<const AppViewEntry*>(
      Startup().specialViewRecord ? Startup().specialViewRecord(VIEW_CODE_PROGRAM_EDITOR) : nullptr);
  // A missing editor view, a view without an open hook and a refused switch all end in the same
  // flash.
  if (!editor || !editor->openHook || !CalcState::SwitchViewAction(core, editor)) FlashErrorIcon();
}

// ---- Run and Debug ----

int32_t FunctionOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return code;
  const int32_t i = c->Selection();
  ProgramRecord* program = g.choosing;
  // The name is copied, so it stays valid for the runner even if the items are refilled meanwhile.
  // An index outside the items gives an empty name and ends in the error icon.
  const std::u16string name = i >= 0 && size_t(i) < g.items.size() ? g.items[size_t(i)] : std::u16string();
  CloseChoosers(c);
  if (program && !name.empty() && g.runner) g.runner(program, name.c_str(), g.debug);
  else FlashErrorIcon();
  return 0;
}

const char16_t* FunctionItemText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && size_t(index) < g.items.size() ? g.items[size_t(index)].c_str() : nullptr;
}

// Borrows the shared menu record that the catalogue rows use as well; the text for a row comes
// from FunctionItemText by its index.
TChooseItem* FunctionItem(CChoose2*, int32_t) {
  if (!Core()) return nullptr;
  TChooseItem& e = Core()->menuItem;
  e.InitText();
  e.entryText = FunctionItemText;
  return &e;
}

int32_t FunctionCount(CChoose2*, const TChooseItem*) { return int32_t(g.items.size()); }

const TChooseItem FUNCTION_MENU = [] {
  TChooseItem d;
  d.item = ITEM_LIST | (TEXT_CHOOSE_FUNCTION << ITEM_TEXT_ID_SHIFT) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT) |
           ITEM_HAS_TITLE;
  d.getEntry = FunctionItem;
  d.getCount = FunctionCount;
  return d;
}();

void RunOrDebug(int32_t debug, int32_t key) {
  CalcState* core = Core();
  ProgramRecord* program = UserProgram(SelectedProgramEntry());
  if (!core || !program) {
    FlashErrorIcon();
    return;
  }
  // The same move to the front as in OpenEntry. Only the array of pointers is shifted, so program
  // stays valid, and since this precedes the syntax check, a program with errors moves as well.
  const int32_t i = CalcState::FindProgramIndex(core, program->name);
  if (i > 0) {
    std::memmove(core->programs + 1, core->programs, size_t(i) * sizeof(ProgramRecord*));
    core->programs[0] = program;
  }
  if (ReportProgramSyntaxError(program)) return;
  // The first item is present even when no such function exists. A program P that exports only F
  // and G gives START, F, G; the START that cannot be found is then erased and F, G remain.
  g.items = ProgramFunctionItems(program, program->name);
  // A program without the function its first item names offers only the others.
  if (!g.items.empty() && !ProgramFindExport(program, g.items[0].c_str())) g.items.erase(g.items.begin());
  if (g.items.empty()) {
    FlashErrorIcon();
    return;
  }
  // Kept in the state because FunctionOwner has no other way to learn which program was chosen and
  // whether to debug it.
  g.choosing = program;
  g.debug = debug;
  // Two or more functions open the chooser; a single one runs at once.
  if (g.items.size() > 1) {
    CChoose2MenuSelection::Create(gDesktop, &FUNCTION_MENU, FunctionOwner, key, 0, nullptr, CH_BAR_STYLE);
    return;
  }
  if (g.runner) g.runner(program, g.items[0].c_str(), debug);
  else FlashErrorIcon();
}

// ---- The "More" menu ----

TChooseItem List(uint32_t textId, const TChooseItem* const* entries, uint32_t count) {
  TChooseItem d;
  d.item = ITEM_LIST | (textId << ITEM_TEXT_ID_SHIFT) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT) | ITEM_HAS_TITLE;
  d.entries = entries;
  d.count = count;
  return d;
}
const TChooseItem* const MORE_USER[] = {&MORE_SAVE_ENTRY, &MORE_RENAME_ENTRY, &CATALOG_SORT_MENU, &MORE_DELETE_ENTRY,
                                        &MORE_CLEAR_ENTRY};
const TChooseItem* const MORE_OTHER[] = {&CATALOG_SORT_MENU, &MORE_CLEAR_ENTRY};
// The counts here and in the next line are written by hand and must match the two arrays.
const TChooseItem MORE_MENU_USER = List(TEXT_MORE, MORE_USER, 5);
const TChooseItem MORE_MENU_OTHER = List(TEXT_MORE, MORE_OTHER, 2);

int32_t SortOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || c->Selection() < 0 || !Core()) return code;
  // The position in the menu decides, not the text id: entry 1 is the alphabetical one.
  Core()->persistent.programSort = c->Selection() == 1 ? 1 : 0;
  CloseChoosers(c);
  if (g.list) RebuildProgramOrder(g.list.get(), Alphabetical());
  Reload();
  return 0;
}

// The sort in force is passed both as the first selection and as the second one, and the latter
// needs a chooser that was really created.
void OpenSortMenu() {
  const int32_t current = Alphabetical() ? 1 : 0;
  CChoose2* c = CChoose2MenuSelection::Create(gDesktop, &CATALOG_SORT_MENU, SortOwner, MORE_KEY, current, nullptr,
                                              CH_MARKS | CH_BAR_STYLE);
  if (c) c->SetSecondSelection(current);
}

int32_t MoreOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || c->Selection() < 0) return code;
  const TChooseItem* picked = c->CurrentItem();
  // The id is taken before the menus close, so picked is not read afterwards. No current item
  // gives 0, which falls to the default case and flashes.
  const uint32_t id = picked ? picked->TextId() : 0;
  CloseChoosers(c);
  switch (id) {
    // A pick of "Sort" opens a separate menu here, so its picks go to SortOwner; the note
    // catalogue hands the code back instead.
    case TEXT_SORT: OpenSortMenu(); break;
    case TEXT_DELETE: AskDelete(); break;
    case TEXT_CLEAR: AskClear(); break;
    case TEXT_SAVE:
    case TEXT_RENAME:
      if (ProgramNameFormOpener open = GetProgramNameFormOpener())
        open(id == TEXT_SAVE ? int32_t(PROGRAM_FORM_SAVE_AS) : int32_t(PROGRAM_FORM_RENAME));
      else
        FlashErrorIcon();
      break;
    default: FlashErrorIcon(); break;
  }
  return 0;
}

// ---- Soft keys ----

bool SelectedIsUser() { return UserProgram(SelectedProgramEntry()) != nullptr; }

// A null label answers for entries that are not user programs, so the label depends on the
// selection and the bar must be redrawn when that moves.
const char16_t* UserOnly(uint32_t textId) { return SelectedIsUser() ? GetLangString(textId) : nullptr; }
const char16_t* SendLabel(const SoftKey* key) { return SelectedIsUser() ? SendKeyLabel(key) : nullptr; }
const char16_t* DebugLabel(const SoftKey*) { return UserOnly(TEXT_DEBUG); }
const char16_t* RunLabel(const SoftKey*) { return UserOnly(TEXT_RUN); }

void EditAction(const SoftKey*, int32_t) { OpenEntry(SelectedProgramEntry()); }
void MoreAction(const SoftKey*, int32_t) {
  // The menu is chosen at the moment of the press; without a user program selected it offers
  // neither saving, renaming nor deleting.
  const TChooseItem* menu = SelectedIsUser() ? &MORE_MENU_USER : &MORE_MENU_OTHER;
  CChoose2MenuSelection::Create(gDesktop, menu, MoreOwner, MORE_KEY, 0, nullptr, CH_BAR_STYLE);
}
void SendAction(const SoftKey*, int32_t) {
  const ProgramRecord* program = UserProgram(SelectedProgramEntry());
  const auto send = GetLinkObjectServices().sendObject;
  // The tests run from left to right, so the send service is called only when there is a program,
  // sending is allowed and the service is set. A failed send flashes like the rest.
  if (!program || !SendingAllowed() || !send || !send(program->name, FILE_PROGRAM, LIBRARY_SEND_TIMEOUT_MS, 0, 0))
    FlashErrorIcon();
}
void DebugAction(const SoftKey*, int32_t) { RunOrDebug(1, DEBUG_KEY); }
void RunAction(const SoftKey*, int32_t) { RunOrDebug(0, RUN_KEY); }

const SoftKey KEY_EDIT{nullptr, TEXT_EDIT, {}, EditAction, nullptr};
const SoftKey KEY_MORE{nullptr, TEXT_MORE, {}, MoreAction, DrawMenuKey};
const SoftKey KEY_SEND{SendLabel, TEXT_SEND, {}, SendAction, nullptr};
const SoftKey KEY_DEBUG{DebugLabel, TEXT_DEBUG, {}, DebugAction, DrawMenuKey};
const SoftKey KEY_RUN{RunLabel, TEXT_RUN, {}, RunAction, DrawMenuKey};
const SoftKeySet CATALOG_KEYS{{&KEY_EDIT, &NEW_PROGRAM_KEY, &KEY_MORE, &KEY_SEND, &KEY_DEBUG, &KEY_RUN},
                              KEYS_THROUGH_LIST, nullptr};

int32_t CatalogOwner(CChoose2* c, int32_t code, intptr_t argument) {
  switch (code) {
    case CHOOSE_PICK:
      OpenEntry(SelectedProgramEntry());
      return 0;
    case CHOOSE_KEY: {
      const uint8_t key = EventKeyCode(*reinterpret_cast<const WindowEvent*>(argument));
      // Both keys only ask; the deletion itself waits for DeleteAnswered.
      if (key == KEY_DELETE || key == KEY_BACKSPACE) {
        AskDelete();
        return 0;
      }
      if (key == KEY_CLEAR) {
        AskClear();
        return 0;
      }
      return code;
    }
    case CHOOSE_CLOSING:
      // Only the catalogue's own chooser takes the list with it. During CloseProgramCatalog the
      // pointer is already null, so the list is not dropped here while the chooser is being
      // deleted.
      if (c == g.chooser) {
        g.chooser = nullptr;
        g.list.reset();
      }
      return code;
    default:
      // Other notices may follow a moved selection, on which the Send, Debug and Run labels
      // depend.
      MarkBar();
      return code;
  }
}

}  // namespace

std::vector<CasFunctionInfo> CasFunctionsOfBridge() {
  std::vector<CasFunctionInfo> out;
  CasNameGroup groups[2];
  // A failed call gives an empty result, and the groups are then not freed.
  if (!CasProgramList(groups)) return out;
  const int32_t kinds[] = {14};
  VariableList* sizes = CasHomeVariable(1, kinds, true, true, false, false);
  for (uint32_t i = 0; i < groups[0].count; ++i) {
    const std::u16string name = groups[0].names[i];
    uint32_t size = 0;
    // Sizes are matched by name. A function without a match, or a missing size list, gets size 0,
    // and with repeated names the last match counts.
    for (uint32_t k = 0; sizes && k < sizes->count; ++k)
      if (sizes->entries[k].name && name == sizes->entries[k].name) size = sizes->entries[k].size;
    out.push_back({name, size});
  }
  // Both lists are released only after the loop, which reads names from each of them.
  if (sizes) FreeVariableList(sizes);
  FreeCasProgramList(groups);
  return out;
}

void SetCasFunctionSource(CasFunctionSource source) { g.casSource = source; }
void SetProgramFunctionRunner(ProgramFunctionRunner runner) { g.runner = runner; }

std::vector<std::u16string> ProgramFunctionItems(ProgramRecord* program, const char16_t* displayName) {
  std::vector<std::u16string> items;
  if (!program) return items;
  const std::u16string own = displayName ? displayName : u"";
  // A null or empty display name cannot match an export, so the first item is then START.
  const bool ownExported = !own.empty() && ProgramFindExport(program, own.c_str());
  items.push_back(ownExported ? own : std::u16string(START_FUNCTION));
  const uint32_t n = NameTableEntryCount(program);
  for (uint32_t i = 0; i < n; ++i) {
    const char16_t* name = NameTableName(program, i);
    // The first item is skipped here so that it is not offered twice.
    if (!name || !NameTableEntryExported(program, i) || items[0] == name) continue;
    // A name has to pass both tests, the exported flag in the name table and a lookup that finds
    // the function.
    if (ProgramFindExport(program, name)) items.emplace_back(name);
  }
  return items;
}

ProgramCatalogList* ProgramCatalogData() { return g.list.get(); }

const ProgramCatalogEntry* ProgramCatalogEntryAt(int32_t displayIndex) {
  // The index counts rows in display order, which differs from the position in entries once the
  // list is sorted.
  if (!g.list || displayIndex < 0 || size_t(displayIndex) >= g.list->order.size()) return nullptr;
  return g.list->order[size_t(displayIndex)];
}

const ProgramCatalogEntry* SelectedProgramEntry() {
  return g.chooser ? ProgramCatalogEntryAt(g.chooser->Selection()) : nullptr;
}

// With the catalogue closed there is nothing to refresh, as opening it fills the list anyway.
// Entry pointers taken before this call must not be used after it.
void RebuildProgramCatalog() {
  if (!g.chooser) return;
  FillList();
  Reload();
}

void OpenProgramCatalog() {
  CloseProgramCatalog();
  if (!gDesktop || !Core()) return;
  // The list has to be filled before the popup is created, because the count and the rows are read
  // from it.
  FillList();
  // With 4 entries the selection starts on row 1, with a single entry on row 0.
  const int32_t first = g.list->entries.size() > 1 ? 1 : 0;
  g.chooser = CChoose2Fullscreen::CreatePopup(gDesktop, &PROGRAM_CATALOG, CatalogOwner, first, nullptr,
                                              CH_UNOWNED | CH_TITLE);
  if (g.chooser) SetSoftKeys(&CATALOG_KEYS);
}

void CloseProgramCatalog() {
  CChoose2* c = g.chooser;
  // The pointer is cleared first so that CatalogOwner ignores the closing notice; the list is
  // freed after the chooser, whose callbacks read it.
  g.chooser = nullptr;
  delete c;
  g.list.reset();
}

int32_t ProgramCatalogViewOpen(const AppViewEntry*) {
  OpenProgramCatalog();
  return 1;
}

void ProgramCatalogViewLeave(const AppViewEntry*) { CloseProgramCatalog(); }

CChoose2* ProgramCatalogChooser() { return g.chooser; }

const SoftKeySet* ProgramCatalogKeySet() { return &CATALOG_KEYS; }
