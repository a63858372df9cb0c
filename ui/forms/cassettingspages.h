// The "CAS Settings" screen: a two-page form whose pages load their values from the CAS context's
// settings, store them back and reset them.
#pragma once

#include <cstdint>

#include "ui/forms/dialog.h"

struct AppViewEntry;

constexpr uint32_t TEXT_CAS_SETTINGS = 37;
// The system view of the screen, the one Shift+CAS switches to.
constexpr int32_t CAS_SETTINGS_VIEW = 13;

// Page 2's fields, in the form's order.
enum CasLimitField : int32_t {
  CAS_FIELD_EVALUATION = 0,
  CAS_FIELD_REPLACEMENT = 1,
  CAS_FIELD_FUNCTION = 2,
  CAS_FIELD_EPSILON = 3,
  CAS_FIELD_PROBABILITY = 4,
  CAS_FIELD_NEWTON = 5,
};

// The first of the two pages (the second follows it).
const FormPage* CasSettingsPages();
int32_t CasSettingsPage1Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
int32_t CasSettingsPage2Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
// Clamps a page-2 value to its field's range; with store, the clamped value goes into the CAS
// context and the field. 1 when the value was within the range, 0 when it was clamped.
int32_t CheckCasLimit(Cdialog* form, int32_t field, BcdReal* value, int32_t store);

// The screen as a view: the form over the two pages, and its leave hook, which destroys an open
// drop-down, then a message box, then the form.
int32_t CasSettingsViewOpen(const AppViewEntry* row);
void CasSettingsViewLeave(const AppViewEntry* next);
