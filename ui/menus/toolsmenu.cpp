/*
 * Extends a command menu with one or two link rows at its end. The command menu's data is built
 * for one category, then its count is raised and its entry callback replaced by ToolsEntry. Both
 * ToolsEntry and ToolsPick ask LinkOfRow whether a row is a link; other rows go to the command
 * menu's own functions with their index unchanged.
 */
#include "ui/menus/toolsmenu.h"

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/keyboard/menukeys.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/keymenus.h"
#include "ui/windows/windowflags.h"

namespace {

constexpr uint16_t UNITS_TEXT = 855, CONSTANTS_HELP = 1081, UNITS_HELP = 1080;

enum ToolsLink : int32_t { LINK_CONSTANTS = 0, LINK_UNITS = 1 };

const char16_t* ConstantsRowText(CChoose2*, int32_t, int32_t) { return u"Constants"; }

void SetHelp(TChooseItem* r, uint32_t textId, uint32_t help) {
  r->item = (r->item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
            (help << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
}

// The commands keep their own row numbers (their texts are looked up by row); the links follow.
int32_t LinkOfRow(CChoose2* chooser, int32_t index) {
  const auto* d = static_cast<const CommandMenuData*>(ChooserData(chooser));
  // With 12 commands, row 12 is link 0 and row 13 is link 1; row 11 gives -1 and is treated as a
  // command.
  const int32_t link = d ? index - d->leadingCount : -1;
  return link >= 0 && link < ToolsMenuLinkRows() ? link : -1;
}

TChooseItem* ToolsEntry(CChoose2* chooser, int32_t index) {
  const int32_t link = LinkOfRow(chooser, index);
  if (link < 0) return CommandMenuEntry(static_cast<const CommandMenuData*>(ChooserData(chooser)), -1, index);
  if (!gCalcState) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  if (link == LINK_CONSTANTS) {
    r.entryText = ConstantsRowText;
    SetHelp(&r, 0, CONSTANTS_HELP);
  } else {
    SetHelp(&r, UNITS_TEXT, UNITS_HELP);
  }
  return &r;
}

int32_t ToolsPick(CChoose2* chooser, int32_t code, intptr_t) {
  if ((code != CHOOSE_PICK && code != CHOOSE_RIGHT) || !chooser || !gCalcState) return code;
  const int32_t index = chooser->Selection(), link = LinkOfRow(chooser, index);
  if (index < 0) return code;
  if (link >= 0) {
    // The right key does not open a link; its code is passed back.
    if (code != CHOOSE_PICK) return code;
    const int32_t menu = link == LINK_CONSTANTS ? MENU_KEY_CONSTANTS : MENU_KEY_UNITS;
    CloseChoosers(chooser);  // Tools is remembered as closed first, then the other menu opens
    OpenKeyMenu(menu, MenuKeyPage(gCalcState, menu));
    return 0;
  }
  const auto* d = static_cast<const CommandMenuData*>(ChooserData(chooser));
  uint16_t entry = 0;
  // A row without an entry code leaves the pick unhandled, as does a failed typing below.
  if (!MenuEntryCode(d, -1, index, &entry)) return code;
  return TypeCommandPick(chooser, d, entry) ? 0 : code;
}

}  // namespace

// Units is the last link, so a count of 1 drops it and leaves the number of Constants unchanged.
int32_t ToolsMenuLinkRows() { return IsDisabledByExamMode(EXAM_FEATURE_UNITS_GROUP) ? 1 : 2; }

CChoose2* OpenToolsMenu(uint32_t initialSelection) {
  if (!gCalcState || !gDesktop) return nullptr;
  CommandMenuOptions o;
  o.categoryFilter = TOOLS_COMMAND_CATEGORY;
  CommandMenuData* d = BuildCommandMenuData(0, 0, nullptr, 0, o);
  if (!d) return nullptr;
  // No text names the menu: it shows no title, as the constants menu.
  d->description.item &= ~ITEM_HAS_TITLE;
  d->description.count += uint32_t(ToolsMenuLinkRows());
  d->description.getEntry = ToolsEntry;
  // The description lies inside d, so d must last as long as the menu; WINDOW_OWNS_BUFFER hands it
  // to the window.
  return CChoose2MenuSelection::Create(gDesktop, &d->description, ToolsPick, 0, int32_t(initialSelection), d,
                                       WINDOW_OWNS_BUFFER | CH_BAR_STYLE);
}
