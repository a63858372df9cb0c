/*
 * Shows the flat PROGRAM_COMMANDS table as a two-level menu. PROGRAM_COMMAND_SPLITS cuts the table
 * into consecutive groups, and the group descriptions carry their number plus one in reserved2,
 * which the row, label and pick callbacks use to get back to a record. A pick closes the menus and
 * sends the record's text event to the window that CloseChoosers returns.
 */
#include "ui/menus/programcommands.h"

#include "core/calcstate.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/menutables.h"

namespace {

constexpr uint32_t MENU_TEXT = 1316, MENU_HELP = 1240;

uint32_t ItemWord(uint32_t kind, uint32_t textId, uint32_t help) {
  return kind | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) | (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
}

// The stored number is one too high on purpose: a description with zero in reserved2 gives -1, not
// group 0.
int32_t GroupOf(const CChoose2* c) { return c && c->description ? int32_t(c->description->reserved2) - 1 : -1; }

// If the splits began 0, 5, 9, row 2 of group 1 would be record 7, and row 4 would reach 9 and
// give -1.
int32_t RecordOf(const CChoose2* c, int32_t index) {
  const int32_t g = GroupOf(c);
  if (g < 0 || index < 0 || PROGRAM_COMMAND_SPLITS[g] + index >= PROGRAM_COMMAND_SPLITS[g + 1]) return -1;
  return PROGRAM_COMMAND_SPLITS[g] + index;
}

const char16_t* LabelCallback(CChoose2* c, int32_t index, int32_t) {
  const int32_t r = RecordOf(c, index);
  return r < 0 ? nullptr : PROGRAM_COMMANDS[r].label;
}

TChooseItem* CommandEntry(CChoose2* c, int32_t index) {
  const int32_t r = RecordOf(c, index);
  if (r < 0 || !gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = LabelCallback;
  e.item = (e.item & ~ITEM_HELP_MASK) | (PROGRAM_COMMANDS[r].helpTopic << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
  return &e;
}

const TChooseItem* const* GroupList() {
  // Static, because the menu keeps pointers to these descriptions after this returns.
  static TChooseItem groups[PROGRAM_COMMAND_GROUP_COUNT];
  static const TChooseItem* list[PROGRAM_COMMAND_GROUP_COUNT];
  for (int32_t g = 0; g < PROGRAM_COMMAND_GROUP_COUNT; ++g) {
    groups[g].item = ItemWord(ITEM_LIST, PROGRAM_COMMAND_GROUP_TEXTS[g], MENU_HELP);
    groups[g].count = uint32_t(PROGRAM_COMMAND_SPLITS[g + 1] - PROGRAM_COMMAND_SPLITS[g]);
    groups[g].getEntry = CommandEntry;
    groups[g].reserved2 = uint32_t(g + 1);
    list[g] = &groups[g];
  }
  return list;
}

int32_t ProgramCommandsOwner(CChoose2* c, int32_t code, intptr_t) {
  // Level 0 is the list of groups, so its picks go back unhandled.
  if ((code != CHOOSE_PICK && code != CHOOSE_RIGHT) || !c || c->level == 0) return code;
  const int32_t r = RecordOf(c, c->Selection());
  if (r < 0) return code;
  WindowEvent e = ProgramCommandEvent(r);
  Cwindow* target = CloseChoosers(c);
  if (target) target->OnText(&e);
  return 0;
}

}  // namespace

const TChooseItem PROGRAM_COMMANDS_MENU = [] {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, MENU_TEXT, MENU_HELP) | ITEM_HAS_TITLE;
  d.count = PROGRAM_COMMAND_GROUP_COUNT;
  d.entries = GroupList();
  return d;
}();

WindowEvent ProgramCommandEvent(int32_t record) {
  if (record < 0 || record >= PROGRAM_COMMAND_COUNT) return MakeTextEvent(u"");
  // The offset is negated: 3 moves the cursor by -3, back into the template.
  return MakeTextEvent(PROGRAM_COMMANDS[record].text, 0, int16_t(-PROGRAM_COMMANDS[record].caretOffset));
}

CChoose2* OpenProgramCommandsMenu(int32_t softKey) {
  if (!gDesktop) return nullptr;
  return CChoose2MenuSelection::Create(gDesktop, &PROGRAM_COMMANDS_MENU, ProgramCommandsOwner, softKey, 0, nullptr,
                                       CH_BAR_STYLE);
}
