// The Home Settings form (view 1 of the system view table): page 1 the calculation and entry
// modes, page 2 the font, name, theme, clock and display options, then the exam-mode page and the
// wireless network page; and the Symbolic Setup page, where the current app overrides angle,
// number format and complex mode. Every change takes effect at once.
#pragma once

#include <cstdint>

#include "ui/forms/dialog.h"

struct AppViewEntry;
struct SoftKeySet;

namespace HomeScreen {

constexpr uint32_t HOME_SETTINGS_HELP_TOPIC = 4;
constexpr uint32_t SYMBOLIC_SETUP_HELP_TOPIC = 12;
constexpr int32_t HOME_SETTINGS_VIEW = 1;
constexpr uint32_t EXAM_FEATURE_COMPLEX = 6;

// Field indices of page 1.
enum HomePage1Field : uint32_t {
  P1_ANGLE = 0, P1_FORMAT = 1, P1_DIGITS = 2, P1_DECIMAL_MARK = 3, P1_LANGUAGE = 4, P1_BASE = 5, P1_ENTRY = 6,
  P1_COMPLEX = 7,                          // choosers
  P1_COMPLEX_OUTPUT = 0, P1_SIGNED = 1,    // check boxes
  P1_BITS = 0,                             // edit field
  P1_ANGLE_NOTE = 0, P1_FORMAT_NOTE = 1, P1_COMPLEX_NOTE = 2,  // static texts
};
// Field indices of page 2.
enum HomePage2Field : uint32_t {
  P2_FONT = 0, P2_THEME = 1, P2_SHADE = 2, P2_TIME_FORMAT = 3, P2_DATE_FORMAT = 4,  // choosers
  P2_TEXTBOOK = 0, P2_CLOCK = 1, P2_MENU_NAMES = 2,                                  // check boxes
  P2_NAME = 0, P2_HOUR = 1, P2_MINUTE = 2, P2_DATE_FIRST = 3,                        // edit fields
};

const FormPage* HomeSettingsPage1();
const FormPage* HomeSettingsPage2();
const FormPage* SymbolicSetupPage();
int32_t HomeSettingsPage1Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
int32_t HomeSettingsPage2Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
int32_t SymbolicSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);

// The exam-mode page's two variants (exam not active with its keys, exam active) and the exam
// module's keys shown during an exam; without a variant the wireless page follows page 2.
// InstallHomeSettings gives the exam forms' pages.
void SetHomeSettingsExamPages(const FormPage* inactive, const SoftKeySet* inactiveKeys, const FormPage* active,
                              const SoftKeySet* examKeys);

// The view of row 1.
int32_t HomeSettingsViewOpen(const AppViewEntry* row);
void HomeSettingsViewLeave(const AppViewEntry* next);
void HomeSettingsViewSave(const AppViewEntry* row, uint32_t* length, const void** buffer);
void HomeSettingsViewRestore(const AppViewEntry* row, const void* buffer, uint32_t length);
// The open form, null while the view is not current.
Cdialog* HomeSettingsForm();
// The special view of ON with key 4 or 18: Home Settings.
void SwitchToHomeSettings();

// The Symbolic Setup page over the current app instance, as the app views' shared open hook
// opens it; null without a current app.
Cdialog* OpenSymbolicSetup();

// The exam pages and the wireless page's status lines from the equation writer's wireless texts.
void InstallHomeSettings();

}  // namespace HomeScreen
