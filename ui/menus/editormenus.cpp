/*
 * Opens the "Cmds" command menu, and handles a pick that types a backquote pair into the window
 * beneath the menus.
 */
#include "ui/menus/editormenus.h"

#include "core/eventloop/windowevent.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/menutables.h"

namespace {

constexpr uint16_t CMDS_TEXT = 1394, CMDS_HELP = 1187;
constexpr int32_t INSERT_FORMULA = 0;

}  // namespace

CChoose2* OpenCmdsMenu(int32_t softKey) {
  CommandMenuOptions o;
  o.softKey = softKey;
  o.withoutBarStyle = true;
  return CreateCommandMenu(CMDS_TEXT, CMDS_HELP, CMDS_GROUPS, CMDS_GROUP_COUNT, o);
}

int32_t BackquotePick(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !c) return code;
  // Read while the chooser is still open; CloseChoosers then yields the window that gets the text.
  const int32_t index = c->Selection();
  Cwindow* target = CloseChoosers(c);
  if (index == INSERT_FORMULA && target) {
    WindowEvent e = MakeTextEvent(u"``", 0, -1);
    target->OnText(&e);
  }
  return 0;
}
