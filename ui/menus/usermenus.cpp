#include "ui/menus/usermenus.h"

#include "core/calcstate.h"
#include "numbers/vars.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t FUNCTIONS_TEXT = 200, VARIABLES_TEXT = 201, MENU_HELP = 1187;
constexpr uint32_t USER_FUNCTIONS_TEXT = 1741, USER_VARIABLES_TEXT = 1740;
constexpr uint8_t KEY_DELETE = 19, KEY_CLEAR = 70;
constexpr uint8_t SOFT_KEY_0_CODE = 210;

bool IsFunction(const UserVariable& v) { return v.value && (v.value->typeByte & 0x0F) == VALUE_TYPE_USER_FUNCTION; }

uint32_t ItemWord(uint32_t kind, uint32_t textId) {
  return kind | (textId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) | (MENU_HELP << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
}

bool FunctionsGroup(const TChooseItem* d) { return d && d->reserved2 == 1; }

const char16_t* UserNameText(CChoose2* c, int32_t index, int32_t) {
  const CalcState* core = gCalcState;
  const int32_t i = UserEntryIndex(core, FunctionsGroup(c ? c->description : nullptr), index);
  if (i < 0) return nullptr;
  return core->userVariables[i].name;
}

TChooseItem* UserNameEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  r.entryText = UserNameText;
  return &r;
}

int32_t UserNameCount(CChoose2*, const TChooseItem* d) { return UserEntryCount(gCalcState, FunctionsGroup(d)); }

// The group record: reserved word 1 for the functions, 2 for the variables.
TChooseItem* GroupRecord(bool functions) {
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  r.item = (r.item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) |
           ((functions ? USER_FUNCTIONS_TEXT : USER_VARIABLES_TEXT) << ITEM_TEXT_ID_SHIFT) |
           (MENU_HELP << ITEM_HELP_SHIFT);
  r.getEntry = UserNameEntry;
  r.getCount = UserNameCount;
  r.reserved2 = functions ? 1 : 2;
  return &r;
}

TChooseItem* FunctionsTop(CChoose2*, int32_t index) {
  return gCalcState && index == 0 && UserEntryCount(gCalcState, true) ? GroupRecord(true) : nullptr;
}
TChooseItem* VariablesTop(CChoose2*, int32_t index) {
  return gCalcState && index == 0 && UserEntryCount(gCalcState, false) ? GroupRecord(false) : nullptr;
}
int32_t FunctionsTopCount(CChoose2*, const TChooseItem*) { return gCalcState && UserEntryCount(gCalcState, true) ? 1 : 0; }
int32_t VariablesTopCount(CChoose2*, const TChooseItem*) {
  return gCalcState && UserEntryCount(gCalcState, false) ? 1 : 0;
}

TChooseItem Top(uint32_t textId, ChooseEntryCallback entry, ChooseCountCallback count) {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, textId) | ITEM_HAS_TITLE;
  d.getEntry = entry;
  d.getCount = count;
  return d;
}
const TChooseItem FUNCTIONS_MENU = Top(FUNCTIONS_TEXT, FunctionsTop, FunctionsTopCount);
const TChooseItem VARIABLES_MENU = Top(VARIABLES_TEXT, VariablesTop, VariablesTopCount);

// Keys 19 and 70 on a user entry delete it; the submenu closes when its group is empty, the menu
// when nothing is left.
int32_t UserMenuOwner(CChoose2* c, int32_t code, intptr_t argument) {
  if (code != CHOOSE_KEY || !c || !gCalcState) return code;
  const auto* event = reinterpret_cast<const WindowEvent*>(argument);
  const uint8_t key = event ? EventKeyCode(*event) : 0;
  if (key != KEY_DELETE && key != KEY_CLEAR) return code;
  const uint32_t group = c->description ? c->description->reserved2 : 0;
  if (c->level == 0 && c->Count() == 0) {
    CloseChoosers(c);
    CalcState::PostAndDispatch(gCalcState, SOFT_KEY_0_CODE);
    return 0;
  }
  if (c->level == 0 || (group != 1 && group != 2)) {
    FlashUiError();
    return 0;
  }
  const int32_t i = UserEntryIndex(gCalcState, group == 1, c->Selection());
  if (i < 0) {
    FlashUiError();
    return 0;
  }
  DeleteUserVariable(gCalcState, i);
  if (UserEntryCount(gCalcState, group == 1) > 0) {
    c->Reload();
    return 0;
  }
  CChoose2* parent = dynamic_cast<CChoose2*>(c->previousFocus);
  delete c;
  if (parent) {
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
  if (!gDesktop || !gCalcState) return nullptr;
  return CChoose2MenuSelection::Create(gDesktop, menu, UserMenuOwner, softKey, 0, nullptr, CH_BAR_STYLE);
}

}  // namespace

int32_t UserEntryCount(const CalcState* core, bool functions) {
  if (!core || !core->userVariables) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < core->userVariableCount; ++i)
    if (IsFunction(core->userVariables[i]) == functions) ++n;
  return n;
}

int32_t UserEntryIndex(const CalcState* core, bool functions, int32_t n) {
  if (!core || !core->userVariables || n < 0) return -1;
  for (int32_t i = 0; i < core->userVariableCount; ++i)
    if (IsFunction(core->userVariables[i]) == functions && n-- == 0) return i;
  return -1;
}

CChoose2* OpenProgramFunctionsMenu(int32_t softKey) { return Open(&FUNCTIONS_MENU, softKey); }
CChoose2* OpenProgramVariablesMenu(int32_t softKey) { return Open(&VARIABLES_MENU, softKey); }
