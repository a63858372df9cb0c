/*
 * Turns a menu key into the menu it opens now, and remembers in the persistent menuState bytes
 * which variant and page to show next time. On a press, ToolboxMenu reads the key's variant byte,
 * MenuKeyPage unpacks the page, and MenuKeyChooser passes both to the window system, or runs the
 * paste chooser. Closing goes the other way: MenuKeyClosed writes variant and page back through
 * the same MENU_STATE table. That table is indexed by the MenuKeyMenu value, so its rows must keep
 * the order of that enum.
 */
#include "core/keyboard/menukeys.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/entry/pastechooser.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/menus/menuopentests.h"
#include "core/programs/appinstance.h"
#include "language/cas/casbridge.h"
#include "language/program/program.h"

namespace {

constexpr int32_t NO_BYTE = -1;
constexpr uint32_t FIRST_FURTHER_VIEW = 6;  // views from here on are offered by the View menu

// Where a variant keeps itself in the remembered state.
struct MenuStateField {
  int32_t variantByte;  // the key's variant byte, or NO_BYTE
  uint8_t variant;
  int32_t pageByte;     // or NO_BYTE
  // The page is (byte >> shift) & mask, so the mask counts from bit 0 and two variants can share a
  // byte: Tools at page 3 and Constants at page 2 are stored together as 0x32.
  uint8_t shift;
  uint8_t mask;
};

constexpr MenuStateField MENU_STATE[MENU_KEY_COUNT] = {
    /* Math */ {MENU_STATE_TOOLBOX_VARIANT, 0, MENU_STATE_MATH_PAGE, 1, 0x1F},
    /* CAS */ {MENU_STATE_TOOLBOX_VARIANT, 1, MENU_STATE_CAS_PAGE, 0, 0x1F},
    /* App Functions */ {MENU_STATE_TOOLBOX_VARIANT, 2, MENU_STATE_APP_FUNCTIONS_PAGE, 0, 0xFF},
    /* user functions */ {MENU_STATE_TOOLBOX_VARIANT, 3, MENU_STATE_USER_FUNCTIONS_PAGE, 0, 0xFF},
    /* Catalog */ {MENU_STATE_TOOLBOX_VARIANT, 4, MENU_STATE_CATALOG_PAGE, 0, 0xFF},
    /* Home Vars */ {MENU_STATE_VARS_VARIANT, 0, MENU_STATE_HOME_VARS_PAGE, 0, 0x0F},
    /* App Vars */ {MENU_STATE_VARS_VARIANT, 1, MENU_STATE_APP_VARS_PAGE, 0, 0xFF},
    /* user variables */ {MENU_STATE_VARS_VARIANT, 2, MENU_STATE_USER_VARS_PAGE, 0, 0xFF},
    /* CAS variables */ {MENU_STATE_VARS_VARIANT, 3, MENU_STATE_CAS_VARS_PAGE, 0, 0xFF},
    /* Tools */ {MENU_STATE_UNITS_VARIANT, 0, MENU_STATE_CONSTANTS_TOOLS_PAGE, 4, 0x0F},
    /* units */ {MENU_STATE_UNITS_VARIANT, 1, MENU_STATE_UNITS_PAGE, 0, 0x03},
    /* Constants */ {MENU_STATE_UNITS_VARIANT, 2, MENU_STATE_CONSTANTS_TOOLS_PAGE, 0, 0x0F},
    /* paste */ {NO_BYTE, 0, NO_BYTE, 0, 0},
    /* templates */ {NO_BYTE, 0, NO_BYTE, 0, 0},
    /* math template palette */ {NO_BYTE, 0, NO_BYTE, 0, 0},
    /* special characters */ {NO_BYTE, 0, NO_BYTE, 0, 0},
    /* relations */ {NO_BYTE, 0, NO_BYTE, 0, 0},
};

}  // namespace

int32_t IsMenuKeyCode(int32_t code) {
  switch (code) {
    case KEY_CODE_VARS: case KEY_CODE_TOOLBOX: case KEY_CODE_MATH_TEMPLATES: case KEY_CODE_PASTE:
    case KEY_CODE_TEMPLATES: case KEY_CODE_UNITS: case KEY_CODE_SPECIAL_CHARACTERS: case KEY_CODE_RELATIONS:
      return 1;
    default: return 0;
  }
}

int32_t ToolboxMenu(const CalcState* core, int32_t code) {
  const uint8_t* state = core->persistent.menuState;
  switch (code) {
    case KEY_CODE_TOOLBOX:
      // Variant 0 and unknown values give Math. User functions with nothing exported are refused
      // outright, while the Vars and units keys fall back to their first variant.
      switch (state[MENU_STATE_TOOLBOX_VARIANT]) {
        case 2: return MENU_KEY_APP_FUNCTIONS;
        case 1: return MENU_KEY_CAS;
        case 3: return SomeProgramExportsFunction(core) ? MENU_KEY_USER_FUNCTIONS : MENU_KEY_NONE;
        case 4: return MENU_KEY_CATALOG;
        default: return MENU_KEY_MATH;
      }
    // A remembered variant that is empty now gives Home Vars, but its byte is left alone, so it
    // comes back once such a variable exists again.
    case KEY_CODE_VARS: {
      uint8_t v = state[MENU_STATE_VARS_VARIANT];
      if (v == 1) return MENU_KEY_APP_VARS;
      if (v == 2 && UserVariableExists(core)) return MENU_KEY_USER_VARS;
      if (v == 3 && CasVariableCount() > 0) return MENU_KEY_CAS_VARS;
      return MENU_KEY_HOME_VARS;
    }
    case KEY_CODE_UNITS: {
      uint8_t v = state[MENU_STATE_UNITS_VARIANT];
      if (v == 2) return MENU_KEY_CONSTANTS;
      // Exam mode can close the units; the key then shows Tools without forgetting the choice.
      if (v == 1 && !IsDisabledByExamMode(EXAM_FEATURE_UNITS_GROUP)) return MENU_KEY_UNITS;
      return MENU_KEY_TOOLS;
    }
    case KEY_CODE_PASTE: return CountPasteSources(core) ? MENU_KEY_PASTE : MENU_KEY_NONE;
    case KEY_CODE_TEMPLATES: return MENU_KEY_TEMPLATES;
    case KEY_CODE_MATH_TEMPLATES: return MENU_KEY_MATH_TEMPLATE_PALETTE;
    case KEY_CODE_SPECIAL_CHARACTERS: return MENU_KEY_SPECIAL_CHARACTERS;
    case KEY_CODE_RELATIONS: return MENU_KEY_RELATIONS;
    default: return MENU_KEY_NONE;
  }
}

uint32_t MenuKeyPage(const CalcState* core, int32_t menu) {
  if (!core || menu < 0 || menu >= MENU_KEY_COUNT) return 0;
  const MenuStateField& f = MENU_STATE[menu];
  // Menus without a page byte, such as paste and the templates, open at page 0.
  if (f.pageByte == NO_BYTE) return 0;
  return uint32_t(core->persistent.menuState[f.pageByte] >> f.shift) & f.mask;
}

int32_t MenuKeyChooser(CalcState* core, int32_t code) {
  int32_t menu = ToolboxMenu(core, code);
  const CoreLinks& links = Links();
  int32_t opened = 0;
  if (menu == MENU_KEY_PASTE)
    opened = PasteChooser(core);
  else if (menu != MENU_KEY_NONE && links.openKeyMenu)
    opened = links.openKeyMenu(menu, MenuKeyPage(core, menu));
  // An absent window link, an empty menu and a menu that did not open all end in the same refusal.
  if (!opened) {
    FlashRefusal();
    return 0;
  }
  return 1;
}

void ClearMenuVariant(CalcState* core, int32_t code) {
  if (!core) return;
  switch (code) {
    case KEY_CODE_TOOLBOX: core->persistent.menuState[MENU_STATE_TOOLBOX_VARIANT] = 0; break;
    case KEY_CODE_VARS: core->persistent.menuState[MENU_STATE_VARS_VARIANT] = 0; break;
    case KEY_CODE_UNITS: core->persistent.menuState[MENU_STATE_UNITS_VARIANT] = 0; break;
    default: break;
  }
}

void MenuKeyClosed(int32_t menu, uint32_t page) {
  CalcState* core = gCalcState;
  if (!core || menu < 0 || menu >= MENU_KEY_COUNT) return;
  const MenuStateField& f = MENU_STATE[menu];
  uint8_t* state = core->persistent.menuState;
  // The row's own variant number is stored, so the next press of that key leads ToolboxMenu back
  // to this row.
  if (f.variantByte != NO_BYTE) state[f.variantByte] = f.variant;
  if (f.pageByte != NO_BYTE) {
    // Only this variant's bits are replaced, which keeps the page of a variant sharing the byte.
    // For Tools, bits is 0xF0, so page 5 turns 0x32 into 0x52. A page wider than the mask loses
    // its upper bits.
    uint8_t bits = uint8_t(f.mask << f.shift);
    state[f.pageByte] = uint8_t((state[f.pageByte] & ~bits) | ((page & f.mask) << f.shift));
  }
}

int32_t OpenAppViewMenu(CalcState* core) {
  CAppInstance* app = core ? core->currentApp : nullptr;
  const AppRecord* record = app ? app->header.record : nullptr;
  // The app's program may declare views of its own.
  bool further = app && NameTableViewCount(&app->program) > 0;
  // Views 0 to 5 have keys of their own and do not count here; a later view counts only when it
  // has a caption. One is enough, so the loop stops at the first.
  if (record && record->views)
    for (uint32_t i = FIRST_FURTHER_VIEW; i < record->viewCount && !further; ++i)
      further = record->views[i].captionTextId != 0;
  const CoreLinks& links = Links();
  // The chooser is asked last, after it is known that there is something to offer.
  if (!further || !links.openViewsChooser || !links.openViewsChooser(app)) {
    FlashRefusal();
    return 0;
  }
  return 1;
}
