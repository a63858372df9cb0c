/*
 * Opens the menu that belongs to a menu key and follows it until it closes. OpenKeyMenu creates
 * the chooser for a variant, and Adopt puts KeyMenuOwner in front of the chooser's own owner,
 * which is kept in g_owner. Events pass through to that owner; when the top-level chooser closes,
 * the variant and its selection are also reported through MenuKeyClosed. InstallMenuKeyLinks must
 * run before the core can reach these functions through its links.
 */
#include "ui/menus/keymenus.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/menukeys.h"
#include "core/menus/textpicks.h"
#include "ui/menus/appmenus.h"
#include "ui/menus/casvarsmenu.h"
#include "ui/menus/colourmenus.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/menutables.h"
#include "ui/menus/palettes.h"
#include "ui/menus/toolboxpopup.h"
#include "ui/menus/toolsmenu.h"
#include "ui/menus/unitsmenu.h"
#include "ui/menus/usermenus.h"

namespace {

constexpr uint16_t MATH_TEXT = 275, CAS_TEXT = 274, HOME_VARS_TEXT = 203;
constexpr uint16_t TOOLBOX_HELP = 438, HOME_VARS_HELP = 1083;

// The one key menu open at a time: its variant and the owner its picks go to.
int32_t g_menu = MENU_KEY_NONE;
ChooserOwnerCallback g_owner = nullptr;

// The CAS variables the "CAS Vars" menu lists, read when it opens and freed when it closes.
CasNameGroup g_casGroups[2] = {};
CasVarsData g_casData;

void FreeCasVars() {
  // The groups pointer doubles as the mark that a list is loaded, so a repeated call frees nothing
  // twice.
  if (g_casData.groups) FreeCasProgramList(g_casGroups);
  g_casData = CasVarsData{};
}

CChoose2* OpenCasVars(uint32_t page) {
  // A list left from an earlier opening is released before g_casGroups is filled again.
  FreeCasVars();
  if (!CasProgramList(g_casGroups)) return nullptr;
  g_casData.groups = g_casGroups;
  g_casData.groupCount = 2;
  CChoose2* c = OpenCasVarsMenu(&g_casData, 0, int32_t(page));
  // A menu that failed to open sends no closing event through KeyMenuOwner, so the list is freed
  // here.
  if (!c) FreeCasVars();
  return c;
}

int32_t KeyMenuOwner(CChoose2* c, int32_t code, intptr_t argument) {
  // Submenus share the owner but have a deeper level; their closing is only passed on.
  if (code == CHOOSE_CLOSING && c && c->level == 0 && g_menu != MENU_KEY_NONE) {
    const int32_t menu = g_menu;
    // Cleared before the calls below, so another closing event arriving meanwhile is forwarded but
    // not reported again.
    g_menu = MENU_KEY_NONE;
    // The selection serves as the page to reopen at; no selection (negative) is reported as page
    // 0.
    MenuKeyClosed(menu, uint32_t(c->Selection() < 0 ? 0 : c->Selection()));
    const int32_t answer = g_owner ? g_owner(c, code, argument) : code;
    // Freed only after the owner has answered, as it may still need the names.
    if (menu == MENU_KEY_CAS_VARS) FreeCasVars();
    return answer;
  }
  return g_owner ? g_owner(c, code, argument) : code;
}

KeyMenuLinks g_links;

CChoose2* WithToolboxKeys(CChoose2* c) {
  if (c) LayKeysOverBar(g_links.toolboxKeys);
  return c;
}

// The opened chooser takes the key menu's owner in front of its own.
int32_t Adopt(CChoose2* c, int32_t menu) {
  if (!c) return 0;
  if (menu == MENU_KEY_UNITS || menu == MENU_KEY_CONSTANTS) WithToolboxKeys(c);
  g_menu = menu;
  // Saved before it is replaced. A chooser without an owner leaves null here, and KeyMenuOwner
  // then returns each code unchanged.
  g_owner = c->owner;
  c->owner = KeyMenuOwner;
  return 1;
}

CChoose2* CommandMenu(uint16_t title, uint16_t help, const MenuGroup* groups, int32_t count, int32_t softKey,
                      uint32_t page) {
  CommandMenuOptions o;
  o.softKey = softKey;
  o.initialSelection = int32_t(page);
  return CreateCommandMenu(title, help, groups, count, o);
}

int32_t OpenFocusContextMenu(Cwindow* focus, int32_t x, int32_t y) { return OpenToolboxPopup(focus, x, y) ? 1 : 0; }

}  // namespace

int32_t OpenKeyMenu(int32_t menu, uint32_t page) {
  switch (menu) {
    case MENU_KEY_MATH:
      return Adopt(CommandMenu(MATH_TEXT, TOOLBOX_HELP, MATH_GROUPS, MATH_GROUP_COUNT, 0, page), menu);
    case MENU_KEY_CAS:
      return Adopt(CommandMenu(CAS_TEXT, TOOLBOX_HELP, CAS_GROUPS, CAS_GROUP_COUNT, 1, page), menu);
    case MENU_KEY_CATALOG:
      // With no catalogue installed, Adopt receives null and the key reports that nothing opened.
      return Adopt(g_links.openCatalogue ? g_links.openCatalogue(0, page) : nullptr, menu);
    case MENU_KEY_HOME_VARS:
      return Adopt(CommandMenu(HOME_VARS_TEXT, HOME_VARS_HELP, HOME_VARS_GROUPS, HOME_VARS_GROUP_COUNT, 0, page), menu);
    case MENU_KEY_UNITS:
      return Adopt(OpenUnitsMenu(1, UnitPick, page), menu);
    case MENU_KEY_TOOLS:
      return Adopt(OpenToolsMenu(page), menu);
    case MENU_KEY_CONSTANTS:
      return Adopt(OpenConstantsMenu(2, ToolboxConstantPick, page), menu);
    case MENU_KEY_USER_FUNCTIONS:
      return Adopt(OpenProgramFunctionsMenu(0), menu);
    case MENU_KEY_USER_VARS:
      return Adopt(OpenProgramVariablesMenu(0), menu);
    case MENU_KEY_APP_FUNCTIONS:
      return Adopt(OpenAppFunctionsMenu(0, int32_t(page)), menu);
    case MENU_KEY_APP_VARS:
      return Adopt(OpenAppVarsMenu(0, int32_t(page)), menu);
    case MENU_KEY_CAS_VARS:
      return Adopt(OpenCasVars(page), menu);
    case MENU_KEY_RELATIONS:
      return Adopt(OpenPalette(&RELATION_PALETTE, int32_t(page)), menu);
    // Key 65's palette of templates: the templates the system has are those of the math palette.
    case MENU_KEY_TEMPLATES:
    case MENU_KEY_MATH_TEMPLATE_PALETTE:
      return Adopt(OpenPalette(&TEMPLATE_PALETTE, int32_t(page)), menu);
    case MENU_KEY_SPECIAL_CHARACTERS:
      return Adopt(OpenPalette(&SPECIAL_CHAR_PALETTE, int32_t(page)), menu);
    default:
      return 0;
  }
}

void InstallKeyMenuLinks(const KeyMenuLinks& links) { g_links = links; }

void InstallMenuKeyLinks() {
  // Works on a copy of the current links and replaces three fields, so those installed by others
  // survive.
  CoreLinks links = Links();
  links.openKeyMenu = OpenKeyMenu;
  links.openContextMenu = OpenFocusContextMenu;
  links.contextMenuAnchor = ToolboxAnchor;
  InstallCoreLinks(links);
}
