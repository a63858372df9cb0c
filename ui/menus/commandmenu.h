// Command menus: soft-key menus built from a table of menu groups and the categories that the
// commands of the built-in and CAS command tables carry. Groups become submenus, commands become
// entries produced on demand into the core object's shared record; a pick types the command's
// name into the window that opened the menu, or runs an action of the caller's table.
#pragma once

#include <cstdint>
#include <span>

#include "language/cas/cascommandtable.h"
#include "language/cmds/commandentry.h"
#include "ui/choosers/chooser.h"
#include "ui/menus/menugroup.h"

class CalcState;

// Entry code bits.
constexpr uint16_t MENU_CODE_CAS = 0x4000;           // a CAS-table command, its row in the low 13 bits
constexpr uint16_t MENU_CODE_CAS_FUNCTION = 0x2000;  // that command is a function of the CAS library
constexpr uint16_t MENU_CODE_LINK = 0x8000;          // a link to another group, its slot in the low bits
constexpr uint16_t MENU_CODE_CAS_INDEX_MASK = 0x1FFF;

// The tables a command menu reads (the firmware's own, or a test's).
struct CommandMenuTables {
  std::span<const CommandEntry> builtin;  // walked to its second empty entry
  std::span<const CasCommandEntry> cas;   // ended by an empty name
  // Names the CAS library spells in upper case for calculator commands.
  int32_t (*upperCaseName)(const char16_t* name) = nullptr;
  // The run handlers of L0-L9 and M0-M9: picks of those names get no "()".
  RunHandler listVariableRun = nullptr;
  RunHandler matrixVariableRun = nullptr;
  // The number of the last built-in entry that is an operator word (" AND ").
  uint32_t lastOperatorWord = 33;
};
const CommandMenuTables& FirmwareCommandTables();

// One row of a caller's action table: its text, help and category, and what a pick runs.
struct MenuAction {
  uint16_t textId = 0;
  uint16_t helpTopic = 0;
  uint16_t category = 0;
  void (*function)(intptr_t argument) = nullptr;
  intptr_t argument = 0;
};

struct CommandMenuOptions {
  ChooserOwnerCallback owner = nullptr;  // null: the standard command pick
  int32_t softKey = 0;
  int32_t initialSelection = 0;
  int32_t casMode = -1;  // -1 from the core object, 1 CAS, other values not CAS
  std::span<const MenuAction> actions;  // empty: commands
  uint16_t categoryFilter = 0;          // 0: none
  bool withoutBarStyle = false;
  const CommandMenuTables* tables = nullptr;  // null: the firmware's
};

// The data block the menu chooser owns (window flag 0x200); submenus point to it too.
struct CommandMenuData {
  const MenuGroup* groups = nullptr;
  int32_t groupCount = 0;
  int32_t leadingCount = 0;
  TChooseItem description;
  const MenuAction* actions = nullptr;
  int32_t actionCount = 0;
  uint8_t casMode = 0;
  const CommandMenuTables* tables = nullptr;
  int32_t codeCount = 0;
  uint16_t codes[1];  // leading codes, one count slot per group, then each group's codes

  const uint16_t* GroupSlots() const { return codes + leadingCount; }
};

// The block for a group table (freed with MemFree), or null when the heap refuses.
CommandMenuData* BuildCommandMenuData(uint16_t titleId, uint16_t helpTopic, const MenuGroup* groups, int32_t groupCount,
                                      const CommandMenuOptions& options);
// Builds the block and opens the soft-key menu; null when it cannot.
CChoose2* CreateCommandMenu(uint16_t titleId, uint16_t helpTopic, const MenuGroup* groups, int32_t groupCount,
                            const CommandMenuOptions& options);

// The code of entry index of group (-1: the top level) → 1 for a command, 0 for a link (or none).
int32_t MenuEntryCode(const CommandMenuData* data, int32_t group, int32_t index, uint16_t* code);
// The number of entries of a group (-1: the top level).
int32_t MenuGroupEntryCount(const CommandMenuData* data, int32_t group);
// The entry's text: an action's text, a command's name or (descriptive, with the setting's bit
// 0x8) its descriptive text, a group's title.
const char16_t* CommandMenuText(const CommandMenuData* data, int32_t group, int32_t index, bool descriptive);
// The shared record filled for entry index of group (-1: the top level); null outside.
TChooseItem* CommandMenuEntry(const CommandMenuData* data, int32_t group, int32_t index);

// What a pick of code types: the text (in core->textBuffer), its insertion flags and cursor
// adjustment. 0 for a code that names no command.
struct CommandPickText {
  uint32_t flags = 0;
  int16_t cursorAdjust = 0;
};
int32_t BuildCommandPickText(const CommandMenuData* data, uint16_t code, CalcState* core, CommandPickText* out);
// Closes the menu and types the command of entry into the window that opened it → 1; 0 when the
// entry names no command.
int32_t TypeCommandPick(CChoose2* chooser, const CommandMenuData* data, uint16_t entry);
// The standard pick handler (the owner callback when the options give none).
int32_t CommandMenuPick(CChoose2* chooser, int32_t code, intptr_t argument);
// The group a chooser of a command menu shows (-1: the top level).
int32_t CommandMenuGroupOf(const CChoose2* chooser);
// The CAS flag of the core object: its CAS home, or the current view 15.
int32_t CoreCasMode(const CalcState* core);

// The formula drawing that command menus and unit cells use, lent by the equation writer: measure
// and draw text as a laid-out formula of the cache at a size setting. Null entries: text rows.
struct MenuFormulaLinks {
  int32_t (*measure)(const char16_t* text, int32_t size, int32_t* width, int32_t* height) = nullptr;
  void (*draw)(const char16_t* text, int32_t size, Cwindow* window, int32_t x, int32_t y, int32_t left, int32_t top,
               int32_t right, int32_t bottom, uint32_t colour) = nullptr;
};
const MenuFormulaLinks& GetMenuFormulaLinks();
void InstallMenuFormulaLinks(const MenuFormulaLinks& links);
// The ops of formula rows: width + 4 (+ 7 with shortcut labels) by height + 8, drawn centred.
extern const ChooseItemOps FORMULA_ROW_OPS;
