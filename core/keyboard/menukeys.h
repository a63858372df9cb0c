// The menu keys: each reopens the variant its key used last, at the page it had when it closed
// (the remembered menu state of the persistent block). The menus themselves belong to the window
// system, reached through CoreLinks::openKeyMenu; the paste key opens the core's paste chooser.
#pragma once

#include <cstdint>

class CalcState;

// The menus and their variants.
enum MenuKeyMenu : int32_t {
  MENU_KEY_NONE = -1,  // refused: the remembered variant has nothing to show
  // Toolbox (key 15).
  MENU_KEY_MATH = 0,
  MENU_KEY_CAS,
  MENU_KEY_APP_FUNCTIONS,
  MENU_KEY_USER_FUNCTIONS,
  MENU_KEY_CATALOG,
  // Vars (key 14).
  MENU_KEY_HOME_VARS,
  MENU_KEY_APP_VARS,
  MENU_KEY_USER_VARS,
  MENU_KEY_CAS_VARS,
  // Units and constants (key 67).
  MENU_KEY_TOOLS,
  MENU_KEY_UNITS,
  MENU_KEY_CONSTANTS,
  // One variant each.
  MENU_KEY_PASTE,                 // 64
  MENU_KEY_TEMPLATES,             // 65
  MENU_KEY_MATH_TEMPLATE_PALETTE, // 16
  MENU_KEY_SPECIAL_CHARACTERS,    // 85
  MENU_KEY_RELATIONS,             // 90
  MENU_KEY_COUNT
};

constexpr int32_t KEY_CODE_VARS = 14;
constexpr int32_t KEY_CODE_TOOLBOX = 15;
constexpr int32_t KEY_CODE_MATH_TEMPLATES = 16;
constexpr int32_t KEY_CODE_PASTE = 64;
constexpr int32_t KEY_CODE_TEMPLATES = 65;
constexpr int32_t KEY_CODE_UNITS = 67;
constexpr int32_t KEY_CODE_SPECIAL_CHARACTERS = 85;
constexpr int32_t KEY_CODE_RELATIONS = 90;

// 1 for the eight menu key codes.
int32_t IsMenuKeyCode(int32_t code);
// The menu that key code opens now, from the remembered state and what exists; MENU_KEY_NONE for
// the user functions when no user program exports a function, for paste with nothing to paste,
// and for a code that is no menu key.
int32_t ToolboxMenu(const CalcState* core, int32_t code);
// Opens the menu of the key code at its remembered page → 1; 0 with the refusal icon when there
// is nothing to show.
int32_t MenuKeyChooser(CalcState* core, int32_t code);
// Before one of its variants opens: the remembered variant of the Toolbox (15), Vars (14) or Units
// (67) key is cleared to the first (Math, Home Vars, Tools); the pages stay. Other codes change nothing.
void ClearMenuVariant(CalcState* core, int32_t code);
// A key menu closed showing that variant at that page: both remembered for the next opening.
void MenuKeyClosed(int32_t menu, uint32_t page);
// The remembered page of a variant.
uint32_t MenuKeyPage(const CalcState* core, int32_t menu);

// The View menu of the current app (key 9, and STARTVIEW 7): its "Views" chooser → 1; 0 with the
// refusal icon when the app offers no view from 6 on.
int32_t OpenAppViewMenu(CalcState* core);
