// Prints the constant tables the help store's topics are made from, one record a line, for
// ui/services/make_help_store.py: the English interface texts, the command menus with their groups
// and entries, the command tables, the program templates, the relation palette and the apps. Texts are
// written as hexadecimal UTF-16 (little-endian) so that no character needs quoting. Into the file
// named by the argument, else to the standard output.
#include <cstdio>
#include <string>

#include "apps/framework/apprecord.h"
#include <memory>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "language/cas/cascommandtable.h"
#include "language/cmds/commandtable.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/menutables.h"
#include "ui/menus/palettes.h"

namespace {

std::string Hex(const char16_t* text) {
  std::string out;
  char pair[8];
  for (; text && *text; ++text) {
    std::snprintf(pair, sizeof pair, "%02x%02x", unsigned(*text & 0xFF), unsigned(*text >> 8));
    out += pair;
  }
  return out.empty() ? "-" : out;
}

struct KeyMenu {
  const char* name;
  uint16_t titleId;
  uint16_t helpTopic;
  const MenuGroup* groups;
  int32_t groupCount;
  int32_t casMode;
};

// The menus of the Math, CAS and Home Vars keys and the program editor's command menu.
const KeyMenu KEY_MENUS[] = {
    {"math", 275, 438, MATH_GROUPS, MATH_GROUP_COUNT, 0},
    {"cas", 274, 438, CAS_GROUPS, CAS_GROUP_COUNT, 1},
    {"vars", 203, 1083, HOME_VARS_GROUPS, HOME_VARS_GROUP_COUNT, 0},
    {"cmds", 1394, 1187, CMDS_GROUPS, CMDS_GROUP_COUNT, 0},
};

void PrintMenu(const KeyMenu& m) {
  std::printf("menu %s %u %u\n", m.name, unsigned(m.titleId), unsigned(m.helpTopic));
  CommandMenuOptions o;
  o.casMode = m.casMode;
  CommandMenuData* d = BuildCommandMenuData(m.titleId, m.helpTopic, m.groups, m.groupCount, o);
  if (!d) return;
  for (int32_t g = 0; g < m.groupCount; ++g) {
    const MenuGroup& group = m.groups[g];
    std::printf("group %s %d %u %u %u %u\n", m.name, g, unsigned(group.textId), unsigned(group.helpTopic),
                unsigned(group.category), unsigned(group.parentCategory));
    for (int32_t i = 0; i < MenuGroupEntryCount(d, g); ++i) {
      uint16_t code = 0;
      if (!MenuEntryCode(d, g, i, &code)) {
        std::printf("entry %s %d link %u\n", m.name, g, unsigned(code & ~MENU_CODE_LINK));
      } else if (code & MENU_CODE_CAS) {
        std::printf("entry %s %d cas %u\n", m.name, g, unsigned(code & MENU_CODE_CAS_INDEX_MASK));
      } else {
        std::printf("entry %s %d builtin %u\n", m.name, g, unsigned(code));
      }
    }
  }
  MemFree(d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::freopen(argv[1], "w", stdout)) {
    std::perror(argv[1]);
    return 1;
  }
  auto core = std::make_unique<CalcState>();  // the palettes' items are filled into its shared record
  gCalcState = core.get();
  for (uint32_t i = 1; i < LANG_LAST_INDEX; ++i)
    if (const char16_t* s = GetLangString(LangTextId(LANG_ENGLISH, i))) std::printf("text %u %s\n", i, Hex(s).c_str());
  const std::span<const CommandEntry> builtin = BuiltinEntries();
  for (size_t n = 0; n < builtin.size(); ++n) {
    const CommandEntry& e = builtin[n];
    if (EntryIsEnd(&e)) continue;
    std::printf("command %zu %s %u %u %u %u\n", n, Hex(e.name).c_str(), unsigned(e.minArgs), unsigned(e.maxArgs),
                unsigned(e.helpTopic), unsigned(e.menuLabel));
  }
  const std::span<const CasCommandEntry> cas = CasCommandRows();
  for (size_t r = 0; r < cas.size(); ++r)
    std::printf("cascommand %zu %s %u %u %u\n", r, Hex(cas[r].name).c_str(), unsigned(cas[r].argument),
                unsigned(cas[r].helpTopic), unsigned(cas[r].descriptiveText));
  for (const KeyMenu& m : KEY_MENUS) PrintMenu(m);
  for (int32_t g = 0; g < PROGRAM_COMMAND_GROUP_COUNT; ++g) {
    std::printf("programgroup %d %u\n", g, unsigned(PROGRAM_COMMAND_GROUP_TEXTS[g]));
    for (int32_t k = PROGRAM_COMMAND_SPLITS[g]; k < PROGRAM_COMMAND_SPLITS[g + 1]; ++k)
      std::printf("program %d %s %s %u\n", g, Hex(PROGRAM_COMMANDS[k].label).c_str(), Hex(PROGRAM_COMMANDS[k].text).c_str(),
                  unsigned(PROGRAM_COMMANDS[k].helpTopic));
  }
  for (const AppHeader* h : BUILT_IN_APP_HEADERS) {
    if (!h || !h->record) continue;
    const AppRecord& r = *h->record;
    std::printf("app %u %u %u\n", unsigned(r.appIndex), unsigned(r.nameTextId), unsigned(r.helpTopic));
  }
  for (int32_t i = 0; i < RELATION_PALETTE_COUNT; ++i) {
    const TChooseItem* item = RelationPaletteItem(nullptr, i);
    std::printf("relation %d %s %u\n", i, Hex(RelationPaletteText(i)).c_str(),
                unsigned(item ? (item->item & ITEM_HELP_MASK) >> ITEM_HELP_SHIFT : 0));
  }
  gCalcState = nullptr;
  return 0;
}
