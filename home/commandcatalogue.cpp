/*
 * Shows the command list as a titled chooser and types the picked command into the window that
 * opened it. One catalogue is held at a time in g: opening another deletes the chooser, takes new
 * codes and builds the menu data whose pick rules turn a code into text. The chooser draws its
 * rows through Row and RowText, and Owner hears of its picks and its closing. The text and help
 * lookups depend only on a code and the tables passed in.
 */
#include "home/commandcatalogue.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/hometexts.h"
#include "home/titledchooser.h"
#include "home/toolboxkeys.h"
#include "language/cmds/commandtable.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/keymenus.h"
#include "ui/windows/window.h"

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

namespace {

// The menu data is owned here and freed by Forget. The tables are borrowed and must outlive the
// catalogue; null means the firmware's.
struct CatalogueState {
  CChoose2* chooser = nullptr;
  std::vector<uint32_t> codes;
  const CommandMenuTables* tables = nullptr;
  CommandMenuData* menu = nullptr;  // the command menus' pick rules over the same tables
};
CatalogueState g;

const CommandMenuTables& Tables() { return g.tables ? *g.tables : FirmwareCommandTables(); }

uint32_t CodeAt(int32_t index) {
  // UINT32_MAX stands for an index outside the list; TypePick refuses it because it is above
  // UINT16_MAX.
  return index >= 0 && size_t(index) < g.codes.size() ? g.codes[size_t(index)] : UINT32_MAX;
}

const char16_t* RowText(CChoose2*, int32_t index, int32_t) { return CommandCatalogueText(CodeAt(index), Tables()); }

TChooseItem* Row(CChoose2*, int32_t index) {
  // A negative index turns into a huge size_t and is refused too. The item returned is the
  // calculator state's shared one, so the next row overwrites it.
  if (!gCalcState || size_t(index) >= g.codes.size()) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = RowText;
  const uint32_t topic = CommandCatalogueHelpTopic(CodeAt(index), Tables());
  // The old topic bits are cleared first, and the second mask keeps a wide topic out of the item's
  // other bits.
  e.item = (e.item & ~ITEM_HELP_MASK) | ((topic << ITEM_HELP_SHIFT) & ITEM_HELP_MASK);
  return &e;
}

int32_t RowCount(CChoose2*, const TChooseItem*) { return int32_t(g.codes.size()); }
const char16_t* Title(CChoose2*, int32_t, int32_t) { return HomeText(HomeTextId::Catalog); }

const TChooseItem CATALOGUE = HomeScreen::TitledList(Row, RowCount, Title);

void Forget() {
  g.chooser = nullptr;
  MemFree(g.menu);
  g.menu = nullptr;
}

// The command's pick text typed into the window that opened the chooser, the choosers closed.
bool TypePick(CChoose2* chooser, const CommandMenuData* menu, uint32_t entry) {
  CommandPickText pick;
  // The range test must come before the cast: 65536 would otherwise become entry 0.
  if (!gCalcState || entry > UINT16_MAX || !BuildCommandPickText(menu, uint16_t(entry), gCalcState, &pick)) return false;
  WindowEvent text = MakeTextEvent(gCalcState->textBuffer, pick.flags, pick.cursorAdjust);
  // The text is built before this, since closing can bring CHOOSE_CLOSING to Owner, which frees
  // the menu.
  Cwindow* target = CloseChoosers(chooser);
  if (target) target->OnText(&text);
  return true;
}

int32_t Owner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code == CHOOSE_CLOSING) {
    // Only the chooser recorded in g clears the state; the closing of another one leaves it alone.
    if (chooser == g.chooser) Forget();
    return code;
  }
  if (code != CHOOSE_PICK || !gCalcState) return code;
  return TypePick(chooser, g.menu, CodeAt(chooser->Selection())) ? 0 : code;
}

}  // namespace

std::vector<uint32_t> CommandCatalogueCodes() { return BuildCatalogueList(0, true); }

const char16_t* CommandCatalogueText(uint32_t code, const CommandMenuTables& t) {
  // The CAS bit selects the table: with it the masked low bits index the CAS commands, without it
  // the whole code indexes the built-in ones.
  if (code & CAS_COMMAND_NUMBER_BASE) {
    const size_t i = code & MENU_CODE_CAS_INDEX_MASK;
    if (i >= t.cas.size()) return nullptr;
    const char16_t* label = t.cas[i].descriptiveText ? GetLangString(t.cas[i].descriptiveText) : nullptr;
    return label && label[0] ? label : t.cas[i].name;
  }
  if (code >= t.builtin.size()) return nullptr;
  const CommandEntry& e = t.builtin[code];
  const char16_t* label = e.menuLabel ? GetLangString(e.menuLabel) : nullptr;
  return label && label[0] ? label : e.name;
}

uint32_t CommandCatalogueHelpTopic(uint32_t code, const CommandMenuTables& t) {
  if (code & CAS_COMMAND_NUMBER_BASE) {
    const size_t i = code & MENU_CODE_CAS_INDEX_MASK;
    return i < t.cas.size() ? t.cas[i].helpTopic : 0;
  }
  return code < t.builtin.size() ? t.builtin[code].helpTopic : 0;
}

CChoose2* OpenCommandCatalogue(int32_t softKey, uint32_t row, const std::vector<uint32_t>* codes,
                               const CommandMenuTables* tables) {
  if (!gDesktop || !gCalcState) return nullptr;
  // The former chooser goes first, because its rows read the codes replaced below.
  delete g.chooser;
  Forget();
  g.tables = tables;
  g.codes = codes ? *codes : CommandCatalogueCodes();
  CommandMenuOptions options;
  options.tables = tables;
  g.menu = BuildCommandMenuData(0, 0, nullptr, 0, options);
  if (!g.menu) return nullptr;
  g.chooser = CChoose2MenuSelection::Create(gDesktop, &CATALOGUE, Owner, softKey, int32_t(row), nullptr, CH_BAR_STYLE);
  if (!g.chooser) Forget();
  return g.chooser;
}

CChoose2* CommandCatalogueChooser() { return g.chooser; }

bool CommandCatalogueTypeCode(CChoose2* chooser, uint32_t code, bool casEntry) {
  CommandMenuOptions options;
  options.casMode = casEntry ? 1 : -1;
  // A menu of its own is built because the catalogue's carries no casMode; TypePick does not free
  // it.
  CommandMenuData* menu = BuildCommandMenuData(0, 0, nullptr, 0, options);
  if (!menu) return false;
  const bool typed = TypePick(chooser, menu, code);
  MemFree(menu);
  return typed;
}

void InstallCommandCatalogue() {
  KeyMenuLinks links;
  links.openCatalogue = [](int32_t softKey, uint32_t row) { return OpenCommandCatalogue(softKey, row); };
  links.toolboxKeys = ToolboxKeySet();
  InstallKeyMenuLinks(links);
}
