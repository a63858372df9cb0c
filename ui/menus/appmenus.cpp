#include "ui/menus/appmenus.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/cmds/commandentry.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/menurecords.h"
#include "ui/services/viewswitch.h"

namespace {

constexpr uint32_t APP_FUNCTIONS_TEXT = 425, APP_FUNCTIONS_HELP = 1217;
constexpr uint32_t GRID_COLUMNS_SHIFT = 0, GRID_ROWS_SHIFT = 8, GRID_WIDTH_SHIFT = 16, GRID_HEIGHT_SHIFT = 24;

// Records of these menus: which level they describe (reserved2) and, below the first, the app (reserved1).
enum AppMenuLevel : uint32_t {
  APPS_OF_COMMANDS = 1,
  APPS_OF_VARIABLES,
  APP_COMMANDS,
  APP_VAR_GROUPS,
  APP_VARS,
  APP_COMMAND_GROUPS,  // an app whose catalogue has several command groups
  APP_GROUP_COMMANDS,
};

int32_t AppCount(const CalcState* core) {
  return core && core->appInstances ? int32_t(core->persistent.appEntryCount) : 0;
}

CAppInstance* AppAt(int32_t n) {
  const CalcState* core = gCalcState;
  return n >= 0 && n < AppCount(core) ? core->appInstances[n] : nullptr;
}

uint32_t LevelOf(const CChoose2* c) { return c && c->description ? c->description->reserved2 : 0; }
// The app a submenu belongs to and (in a variable group's submenu) the group, in reserved1: app + group << 16
// (extra holds a grid's bytes).
uint32_t Key(int32_t app, int32_t group) { return uint32_t(app) | uint32_t(group) << 16; }
int32_t AppOfKey(uint32_t key) { return int32_t(key & 0xFFFF); }
int32_t GroupOfKey(uint32_t key) { return int32_t(key >> 16); }
int32_t AppOf(const CChoose2* c) { return c && c->description ? AppOfKey(c->description->reserved1) : -1; }
int32_t GroupOf(const CChoose2* c) { return c && c->description ? GroupOfKey(c->description->reserved1) : -1; }

const AppVarGroup* GroupAt(int32_t app, bool commands, int32_t g) {
  const AppVarGroup* groups = nullptr;
  const int32_t n = AppMenuGroups(AppAt(app), commands, &groups);
  return g >= 0 && g < n ? &groups[g] : nullptr;
}

// The command list of an app is its one command group; its entries are walked to the first empty one.
int32_t EntryCount(const AppVarGroup* group) {
  if (!group || !group->entries) return 0;
  int32_t n = 0;
  while (uint32_t(n) < group->entryCount && !EntryIsEnd(&group->entries[n])) ++n;
  return n;
}

// The entry list a submenu record of that level and key stands for.
const AppVarGroup* ListAt(uint32_t level, uint32_t key) {
  if (level == APP_COMMANDS) return GroupAt(AppOfKey(key), true, 0);
  return GroupAt(AppOfKey(key), level == APP_GROUP_COMMANDS, GroupOfKey(key));
}

const AppVarGroup* ListOf(const CChoose2* c) { return c && c->description ? ListAt(LevelOf(c), c->description->reserved1) : nullptr; }

const char16_t* EntryName(CChoose2* c, int32_t index, int32_t) {
  const AppVarGroup* group = ListOf(c);
  return index >= 0 && index < EntryCount(group) ? group->entries[index].name : nullptr;
}

TChooseItem* EntryRecord(CChoose2* c, int32_t index) {
  const AppVarGroup* group = ListOf(c);
  if (!gCalcState || index < 0 || index >= EntryCount(group)) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  if (group->menuGrid) r.InitCell(); else r.InitText();
  r.entryText = EntryName;
  SetItemTextAndHelp(&r, 0, group->entries[index].helpTopic ? group->entries[index].helpTopic : ITEM_HELP_FROM_OWNER);
  return &r;
}

int32_t ListCount(CChoose2*, const TChooseItem* d) { return d ? EntryCount(ListAt(d->reserved2, d->reserved1)) : 0; }

// A variable or command group of the app: a list, or a grid by the group's menu grid word.
TChooseItem* GroupRecord(CChoose2* c, int32_t index) {
  const int32_t app = AppOf(c);
  const bool commands = LevelOf(c) == APP_COMMAND_GROUPS;
  const AppVarGroup* group = GroupAt(app, commands, index);
  if (!gCalcState || !group) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  if (group->menuGrid) {
    r.InitGrid();
    // The group's word orders columns, rows, width, height; the record cell width, cell height,
    // visible rows, columns.
    const uint32_t g = group->menuGrid;
    r.extra = uintptr_t((g >> GRID_WIDTH_SHIFT) & 0xFF) | uintptr_t((g >> GRID_HEIGHT_SHIFT) & 0xFF) << 8 |
              uintptr_t((g >> GRID_ROWS_SHIFT) & 0xFF) << 16 | uintptr_t((g >> GRID_COLUMNS_SHIFT) & 0xFF) << 24;
  } else {
    r.InitList();
  }
  SetItemTextAndHelp(&r, group->captionTextId, ITEM_HELP_FROM_OWNER);
  r.reserved2 = commands ? APP_GROUP_COMMANDS : APP_VARS;
  r.reserved1 = Key(app, index);
  r.getEntry = EntryRecord;
  r.getCount = ListCount;
  return &r;
}

int32_t GroupCount(CChoose2*, const TChooseItem* d) {
  const AppVarGroup* groups = nullptr;
  return d ? AppMenuGroups(AppAt(AppOfKey(d->reserved1)), d->reserved2 == APP_COMMAND_GROUPS, &groups) : 0;
}

const char16_t* AppName(CChoose2*, int32_t index, int32_t) {
  const CAppInstance* app = AppAt(index);
  return app ? AppInstanceDisplayName(app) : nullptr;
}

TChooseItem* AppRecordAt(CChoose2* c, int32_t index) {
  if (!gCalcState || !AppAt(index)) return nullptr;
  const bool commands = LevelOf(c) == APPS_OF_COMMANDS;
  const AppVarGroup* groups = nullptr;
  // One command group is the app's command list itself; several are submenus, as variable groups are.
  const bool oneList = commands && AppMenuGroups(AppAt(index), true, &groups) <= 1;
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  r.text = AppName;
  r.reserved2 = oneList ? APP_COMMANDS : commands ? APP_COMMAND_GROUPS : APP_VAR_GROUPS;
  r.reserved1 = Key(index, 0);
  r.getEntry = oneList ? EntryRecord : GroupRecord;
  r.getCount = oneList ? ListCount : GroupCount;
  return &r;
}

int32_t AppsCount(CChoose2*, const TChooseItem*) { return AppCount(gCalcState); }

// An app's catalogue hook holds the one menu it built until it is told to free it: a menu opened
// anew asks for fresh rows, and asking for the other kind frees the kind held first.
struct HeldHookMenu {
  CAppInstance* instance = nullptr;
  bool commands = false;
};
HeldHookMenu g_held;

void ReleaseHeldHookMenu() {
  const HeldHookMenu held = g_held;
  g_held = {};
  bool listed = false;  // an instance deleted since is not asked
  for (int32_t n = 0; n < AppCount(gCalcState) && !listed; ++n) listed = AppAt(n) == held.instance;
  const AppRecord* record = listed ? held.instance->header.record : nullptr;
  if (record && record->catalogueHook)
    record->catalogueHook(held.instance, held.commands ? APP_CATALOGUE_FREE_COMMAND_GROUPS : APP_CATALOGUE_FREE_VAR_GROUPS,
                          nullptr, 0, nullptr);
}

TChooseItem* AppLevel(bool commands) {
  if (!gCalcState) return nullptr;
  ReleaseHeldHookMenu();
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  if (commands) {
    SetItemTextAndHelp(&r, APP_FUNCTIONS_TEXT, APP_FUNCTIONS_HELP);
    r.item |= ITEM_HAS_TITLE;
  }
  r.reserved2 = commands ? APPS_OF_COMMANDS : APPS_OF_VARIABLES;
  r.reserved1 = 0;
  r.getEntry = AppRecordAt;
  r.getCount = AppsCount;
  return &r;
}

CChoose2* Open(TChooseItem* level, int32_t softKey, int32_t selection) {
  if (!gDesktop || !level) return nullptr;
  // The chooser keeps its own copy: the shared record is refilled by the entry callbacks.
  static TChooseItem descriptions[2];
  TChooseItem* copy = &descriptions[level->reserved2 == APPS_OF_COMMANDS ? 0 : 1];
  *copy = *level;
  return CChoose2MenuSelection::Create(gDesktop, copy, nullptr, softKey, selection, nullptr, CH_BAR_STYLE);
}

}  // namespace

int32_t AppMenuGroups(CAppInstance* instance, bool commands, const AppVarGroup** groups) {
  *groups = nullptr;
  const AppRecord* record = instance ? instance->header.record : nullptr;
  if (!record) return 0;
  if (record->catalogueHook) {
    if (g_held.instance && (g_held.instance != instance || g_held.commands != commands)) ReleaseHeldHookMenu();
    const void* out = nullptr;
    const int32_t n = record->catalogueHook(instance, commands ? APP_CATALOGUE_COMMAND_GROUPS : APP_CATALOGUE_VAR_GROUPS,
                                            &out, 0, nullptr);
    if (n >= 0) {
      g_held = {instance, commands};
      *groups = n > 0 ? static_cast<const AppVarGroup*>(out) : nullptr;
      return *groups ? n : 0;
    }
  }
  *groups = commands ? record->commandGroup : record->varGroups;
  const uint32_t n = commands ? record->commandGroupCount : record->varGroupCount;
  return *groups ? int32_t(n) : 0;
}

TChooseItem* AppCommandsChooser() { return AppLevel(true); }
TChooseItem* AppVarsChooser() { return AppLevel(false); }

CChoose2* OpenAppFunctionsMenu(int32_t softKey, int32_t selection) {
  return Open(AppCommandsChooser(), softKey, selection);
}
CChoose2* OpenAppVarsMenu(int32_t softKey, int32_t selection) { return Open(AppVarsChooser(), softKey, selection); }
