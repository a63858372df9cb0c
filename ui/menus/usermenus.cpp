/*
 * Builds both menus from callbacks, so rows are worked out from the core's programs and user
 * variables when the chooser asks for them. A top description leads to TopEntry, which fills the
 * core's shared menuItem as a program submenu or a user group and tags it in reserved2. The
 * callbacks of that submenu read the tag back from the chooser's description to know what to list.
 * UserMenuOwner receives the chooser's codes: picks go through VarsMenuPick to the core, and
 * delete keys remove a user entry, then refresh or close the choosers.
 */
#include "ui/menus/usermenus.h"

#include <string>
#include <string_view>

#include "core/calcstate.h"
#include "core/menus/programvaritems.h"
#include "core/menus/textpicks.h"
#include "core/programs/appinstance.h"
#include "language/program/program.h"
#include "numbers/vars.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/menurecords.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t FUNCTIONS_TEXT = 200, VARIABLES_TEXT = 201, MENU_HELP = 1187;
constexpr uint32_t USER_FUNCTIONS_TEXT = 1741, USER_VARIABLES_TEXT = 1740;
constexpr uint8_t KEY_DELETE = 19, KEY_CLEAR = 70;
constexpr uint8_t SOFT_KEY_0_CODE = 210;
constexpr std::u16string_view START_NAME = u"START";

// The low four bits decide: 0x1B & 0x0F is 0x0B, a function. An entry without a value counts as a
// variable, so the two groups together cover the whole list.
bool IsFunction(const UserVariable& v) { return v.value && (v.value->typeByte & 0x0F) == VALUE_TYPE_USER_FUNCTION; }

// What a record of these menus describes (reserved2); a program's submenu also names the program
// (reserved1: its index in the core's programs).
enum UserMenuRecord : uint32_t {
  // Numbering starts at 1 because 0 stands for a missing description in VarsMenuPick and
  // UserMenuOwner and must match no kind.
  USER_FUNCTIONS_GROUP = 1,
  USER_VARIABLES_GROUP,
  PROGRAM_FUNCTIONS,
  PROGRAM_VARIABLES,
  FUNCTIONS_TOP,
  VARIABLES_TOP
};

bool FunctionsGroup(const TChooseItem* d) { return d && d->reserved2 == USER_FUNCTIONS_GROUP; }

// The programs that export functions (variables), in list order.
int32_t ExportingProgramIndex(const CalcState* core, bool functions, int32_t n) {
  if (!core || !core->programs || n < 0) return -1;
  // n counts down only on programs that have exports, because && tests it last. With exports in
  // programs 1 and 4 and n = 1, program 1 lowers n to 0 and program 4 is returned.
  for (int32_t i = 0; i < core->programCount; ++i)
    if (core->programs[i] && ProgramExportCount(core->programs[i], functions) > 0 && n-- == 0) return i;
  return -1;
}
int32_t ExportingProgramCount(const CalcState* core, bool functions) {
  // Probes ordinals until one fails, so the count cannot disagree with what ExportingProgramIndex
  // finds.
  int32_t n = 0;
  while (ExportingProgramIndex(core, functions, n) >= 0) ++n;
  return n;
}

// Gives null for the top level and the user groups, which ProgramLabel relies on to tell a
// program's submenu from the top menu.
const ProgramRecord* ProgramOf(const TChooseItem* d) {
  const CalcState* core = gCalcState;
  if (!core || !d || (d->reserved2 != PROGRAM_FUNCTIONS && d->reserved2 != PROGRAM_VARIABLES)) return nullptr;
  // The record holds an index, not a pointer, so it is checked against the current program count
  // each time it is used.
  return int32_t(d->reserved1) < core->programCount ? core->programs[d->reserved1] : nullptr;
}

bool VariablesSubmenu(const TChooseItem* d) { return d && d->reserved2 == PROGRAM_VARIABLES; }

// A program's variables submenu shows the core's program variable items; its functions submenu
// the exported functions.
const char16_t* ExportText(CChoose2* c, int32_t index, int32_t) {
  const TChooseItem* d = c ? c->description : nullptr;
  if (VariablesSubmenu(d)) return ProgramVarItemText(ProgramOf(d), index);
  return ProgramExportName(ProgramOf(d), true, index);
}

// Fixed rows of a variables submenu have a text number and get a string record of their own; the
// others share one entry whose text comes from ExportText. A row without text gives null. The
// record filled here is the same menuItem that the group records use, so a later fill overwrites
// it.
TChooseItem* ExportEntry(CChoose2* c, int32_t index) {
  const TChooseItem* d = c ? c->description : nullptr;
  if (VariablesSubmenu(d) && ProgramOf(d) && gCalcState) {
    if (const uint32_t id = ProgramVarFixedTextId(index)) {
      TChooseItem& r = gCalcState->menuItem;
      r.Reset(ITEM_STRING);
      SetItemTextAndHelp(&r, id, MENU_HELP);
      return &r;
    }
  }
  return ExportText(c, index, index) ? SharedTextEntry(ExportText) : nullptr;
}

int32_t ExportCount(CChoose2*, const TChooseItem* d) {
  if (VariablesSubmenu(d)) return ProgramVarItemCount(ProgramOf(d));
  return ProgramExportCount(ProgramOf(d), true);
}

// The label of a program's row at the top, or the title of its own submenu.
const char16_t* ProgramLabel(CChoose2* c, int32_t index, int32_t) {
  const CalcState* core = gCalcState;
  const TChooseItem* d = c ? c->description : nullptr;
  if (!core || !d) return nullptr;
  if (const ProgramRecord* p = ProgramOf(d)) return ProgramGetName(p);
  const int32_t i = ExportingProgramIndex(core, d->reserved2 == FUNCTIONS_TOP, index);
  return i < 0 ? nullptr : ProgramGetName(core->programs[i]);
}

TChooseItem* ProgramGroupRecord(bool functions, int32_t programIndex) {
  // gCalcState is used unchecked here and in GroupRecord; TopEntry, which calls both, has already
  // returned when there is no core.
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  // The old help number is masked out before the new one is or-ed in, otherwise the bits of both
  // would mix.
  r.item = (r.item & ~ITEM_HELP_MASK) | (MENU_HELP << ITEM_HELP_SHIFT);
  r.text = ProgramLabel;
  r.getEntry = ExportEntry;
  r.getCount = ExportCount;
  r.reserved1 = uint32_t(programIndex);
  r.reserved2 = functions ? PROGRAM_FUNCTIONS : PROGRAM_VARIABLES;
  return &r;
}

// The result points into the core's user variables, so a caller that may change them has to copy
// the name first, as VarsMenuPick does.
const char16_t* UserNameText(CChoose2* c, int32_t index, int32_t) {
  const CalcState* core = gCalcState;
  const int32_t i = UserEntryIndex(core, FunctionsGroup(c ? c->description : nullptr), index);
  if (i < 0) return nullptr;
  return core->userVariables[i].name;
}

TChooseItem* UserNameEntry(CChoose2*, int32_t) { return SharedTextEntry(UserNameText); }

int32_t UserNameCount(CChoose2*, const TChooseItem* d) { return UserEntryCount(gCalcState, FunctionsGroup(d)); }

// The group record: reserved word 1 for the functions, 2 for the variables.
TChooseItem* GroupRecord(bool functions) {
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  // The title is a fixed text number here, so the text field is cleared along with the help field;
  // a program's record takes its title from ProgramLabel instead.
  r.item = (r.item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) |
           ((functions ? USER_FUNCTIONS_TEXT : USER_VARIABLES_TEXT) << ITEM_TEXT_ID_SHIFT) |
           (MENU_HELP << ITEM_HELP_SHIFT);
  r.getEntry = UserNameEntry;
  r.getCount = UserNameCount;
  r.reserved2 = functions ? USER_FUNCTIONS_GROUP : USER_VARIABLES_GROUP;
  return &r;
}

// The top level: one submenu per exporting program, then the user group when it has entries.
TChooseItem* TopEntry(bool functions, int32_t index) {
  const CalcState* core = gCalcState;
  if (!core) return nullptr;
  const int32_t programs = ExportingProgramCount(core, functions);
  // With two exporting programs, rows 0 and 1 are their submenus, row 2 is the user group if it
  // has entries, and row 3 gives null. TopCount must follow the same layout.
  if (index >= 0 && index < programs) return ProgramGroupRecord(functions, ExportingProgramIndex(core, functions, index));
  return index == programs && UserEntryCount(core, functions) ? GroupRecord(functions) : nullptr;
}
int32_t TopCount(bool functions) {
  const CalcState* core = gCalcState;
  return core ? ExportingProgramCount(core, functions) + (UserEntryCount(core, functions) ? 1 : 0) : 0;
}

TChooseItem* FunctionsTop(CChoose2*, int32_t index) { return TopEntry(true, index); }
TChooseItem* VariablesTop(CChoose2*, int32_t index) { return TopEntry(false, index); }
int32_t FunctionsTopCount(CChoose2*, const TChooseItem*) { return TopCount(true); }
int32_t VariablesTopCount(CChoose2*, const TChooseItem*) { return TopCount(false); }

TChooseItem Top(uint32_t textId, ChooseEntryCallback entry, ChooseCountCallback count, UserMenuRecord kind) {
  TChooseItem d = TitledList(textId, MENU_HELP, entry, count);
  // The kind tells ProgramLabel whether the top rows stand for programs exporting functions or
  // variables.
  d.reserved2 = kind;
  return d;
}
const TChooseItem FUNCTIONS_MENU = Top(FUNCTIONS_TEXT, FunctionsTop, FunctionsTopCount, FUNCTIONS_TOP);
const TChooseItem VARIABLES_MENU = Top(VARIABLES_TEXT, VariablesTop, VariablesTopCount, VARIABLES_TOP);

// A pick (or a move right) on a variable or a program's function types its name through the core's
// Vars pick (a program's function with its brackets); the fixed rows of a program's submenu have
// no action.
int32_t VarsMenuPick(CChoose2* c, int32_t code) {
  const TChooseItem* d = c->description;
  const uint32_t group = d ? d->reserved2 : 0;
  // Codes from the top level and from the user functions group are handed back unchanged, as are
  // the refusals below; the paths that deal with the pick return 0.
  if (group != PROGRAM_VARIABLES && group != USER_VARIABLES_GROUP && group != PROGRAM_FUNCTIONS) return code;
  const int32_t s = c->Selection();
  const TChooseItem* e = c->CurrentItem();
  if (s < 0 || !e || (e->Kind() != ITEM_TEXT && e->Kind() != ITEM_STRING)) return code;
  // Swallows the pick and leaves the menu open, before a name is looked up for a row that has none
  // to type.
  if (group == PROGRAM_VARIABLES && ProgramVarFixedTextId(s)) return 0;
  const char16_t* name = group == PROGRAM_VARIABLES   ? ProgramVarItemName(ProgramOf(d), s)
                         : group == PROGRAM_FUNCTIONS ? ProgramExportName(ProgramOf(d), true, s)
                                                      : UserNameText(c, s, s);
  if (!name) return code;
  const std::u16string text = name;  // the menu and what it lists may go with it
  // From here on c and d may be gone; the code below uses just the copied text and the local
  // group.
  CloseChoosers(c);
  VarsPick(gCalcState, text.c_str(), group == PROGRAM_FUNCTIONS ? 1 : 0);
  return 0;
}

// Keys 19 and 70 on a user entry delete it; the submenu closes when its group is empty, the menu
// when nothing is left.
int32_t UserMenuOwner(CChoose2* c, int32_t code, intptr_t argument) {
  if ((code == CHOOSE_PICK || code == CHOOSE_RIGHT) && c && gCalcState) return VarsMenuPick(c, code);
  if (code != CHOOSE_KEY || !c || !gCalcState) return code;
  const auto* event = reinterpret_cast<const WindowEvent*>(argument);
  // A missing event gives code 0, which is neither delete key, so the code goes back unchanged.
  const uint8_t key = event ? EventKeyCode(*event) : 0;
  if (key != KEY_DELETE && key != KEY_CLEAR) return code;
  const uint32_t group = c->description ? c->description->reserved2 : 0;
  // An empty top menu has nothing to delete, so the key closes it; this has to come before the
  // refusal of level 0 below.
  if (c->level == 0 && c->Count() == 0) {
    CloseChoosers(c);
    CalcState::PostAndDispatch(gCalcState, SOFT_KEY_0_CODE);
    return 0;
  }
  // Program submenus and the rows of a top level that has any are not deletable here; the key is
  // used up with an error flash.
  if (c->level == 0 || (group != USER_FUNCTIONS_GROUP && group != USER_VARIABLES_GROUP)) {
    FlashUiError();
    return 0;
  }
  const bool functions = group == USER_FUNCTIONS_GROUP;
  // The selection is an ordinal within the group, while DeleteUserVariable needs the position in
  // the whole list.
  const int32_t i = UserEntryIndex(gCalcState, functions, c->Selection());
  if (i < 0) {
    FlashUiError();
    return 0;
  }
  DeleteUserVariable(gCalcState, i);
  if (UserEntryCount(gCalcState, functions) > 0) {
    c->Reload();
    return 0;
  }
  // The parent has to be read before c is deleted. The cast gives null when the focus came from
  // something other than a chooser, and then nothing is left to refresh.
  CChoose2* parent = dynamic_cast<CChoose2*>(c->previousFocus);
  delete c;
  if (parent) {
    // The last user entry may go while programs still export: one exporting program leaves a count
    // of 1 and the parent is reloaded; none leaves 0 and the menu closes.
    if (ChooserItemCount(parent->description, parent) == 0) {
      CloseChoosers(parent);
      CalcState::PostAndDispatch(gCalcState, SOFT_KEY_0_CODE);
    } else {
      parent->Reload();
    }
  }
  return 0;
}

CChoose2* Open(const TChooseItem* menu, int32_t softKey) {
  // Without a desktop or a core nothing is opened and the caller gets null.
  if (!gDesktop || !gCalcState) return nullptr;
  return CChoose2MenuSelection::Create(gDesktop, menu, UserMenuOwner, softKey, 0, nullptr, CH_BAR_STYLE);
}

}  // namespace

// Without a program, a core or a current app the answer is false, which hides "START".
bool StartIsListed(const ProgramRecord* program) {
  const CalcState* core = gCalcState;
  const CAppInstance* app = core ? core->currentApp : nullptr;
  uint32_t index = 0;
  return program && app && ProgramFindFunction(program, ProgramGetName(&app->program), &index);
}

// Must apply the same test as UserEntryIndex, so that ordinals 0 to count − 1 are exactly those
// that can be found.
int32_t UserEntryCount(const CalcState* core, bool functions) {
  if (!core || !core->userVariables) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < core->userVariableCount; ++i)
    if (IsFunction(core->userVariables[i]) == functions) ++n;
  return n;
}

int32_t UserEntryIndex(const CalcState* core, bool functions, int32_t n) {
  if (!core || !core->userVariables || n < 0) return -1;
  // Positions after a deleted entry can shift, so the index is looked up afresh for each use. With
  // function, variable, function in the list, functions 1 and n = 1 give position 2.
  for (int32_t i = 0; i < core->userVariableCount; ++i)
    if (IsFunction(core->userVariables[i]) == functions && n-- == 0) return i;
  return -1;
}

int32_t ProgramExportCount(const ProgramRecord* program, bool functions) {
  int32_t n = 0;
  while (ProgramExportName(program, functions, n)) ++n;
  return n;
}

const char16_t* ProgramExportName(const ProgramRecord* program, bool functions, int32_t n) {
  if (!program || n < 0) return nullptr;
  if (!functions) return ProgramExportedVariableName(program, n);
  // Exported functions follow the variables in the name table: with 3 variables and 2 exported
  // functions they are entries 3 and 4.
  const uint32_t variables = NameTableVariableCount(program);
  const uint32_t end = variables + NameTableExportedFunctionCount(program);
  const bool keepStart = StartIsListed(program);
  for (uint32_t i = variables; i < end; ++i) {
    const char16_t* name = NameTableName(program, i);
    // A skipped name does not use up an ordinal: if entry 3 is a hidden "START", n = 0 yields
    // entry 4. Unnamed entries are passed over likewise, so ProgramExportCount does not stop early
    // at them.
    if (!name || (!keepStart && std::u16string_view(name) == START_NAME)) continue;
    if (n-- == 0) return name;
  }
  return nullptr;
}

CChoose2* OpenProgramFunctionsMenu(int32_t softKey) { return Open(&FUNCTIONS_MENU, softKey); }
CChoose2* OpenProgramVariablesMenu(int32_t softKey) { return Open(&VARIABLES_MENU, softKey); }
