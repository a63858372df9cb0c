// Event callbacks that bind a form's items to the current app's data: edit fields to real values
// of its state block, check boxes and choices to bits of an app flag word, fields filled from
// value objects or from formatted numbers, and the slots of the settings bindings.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/forms/dialog.h"

// One edit field's binding: the value's word index in the app's state block (a 16-byte real at
// byte 4 × index), a validation callback (non-zero: acceptable) or null, and the message shown
// when the callback refuses (0: none, and the value is then accepted).
struct AppValueBinding {
  uint32_t index = 0;
  int32_t (*validate)(const BcdReal* value) = nullptr;
  uint32_t messageId = 0;
};

// The app flag word a page hands in: the word and the app's default flags. Every change goes
// through the masked update.
struct AppFlagWord {
  uint32_t* word = nullptr;
  uint32_t defaults = 0;
};
// new = (value AND mask) OR (old AND NOT mask)
inline uint32_t MaskedUpdate(uint32_t old, uint32_t value, uint32_t mask) { return (value & mask) | (old & ~mask); }

// mode non-zero: a change marks the current app's state changed; 0: changed and written.
int32_t AppValuesFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b, const AppValueBinding* table,
                            uint32_t count, int32_t mode);
// Check boxes 0 to 3 mirror bits 0 to 3 of the word.
int32_t AppFlagsCheckBoxEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b, const AppFlagWord& flags);
// Choice 0 mirrors bits 4-5, choice 1 bits 6-7.
int32_t AppFlagsChoiceEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b, const AppFlagWord& flags);

// What AppPairsFormReset shows: four doubles (each as its two 32-bit halves) for edit fields 0 to
// 3, and the app's values behind check boxes 0 to 3.
struct AppPairsValues {
  uint32_t doubles[4][2] = {};  // low word, high word
  int32_t first = 0;
  int32_t second = 0;
  uint8_t stateByte = 0;
};
void AppPairsFormReset(Cdialog* form, const AppPairsValues& values);

// The double of the two halves as "%.5g" formats it, in a shared buffer of 20 units.
const char16_t* FormatDouble(uint32_t low, uint32_t high);
// Edit field index of the focused form set to that text.
void FormatDoubleField(uint32_t index, uint32_t low, uint32_t high);

// Event 0: edit field i shows the value at position i + 1 of the form's user data (a list).
int32_t FieldsFromUserValues(Cdialog* form, int32_t event);
// Event 0: edit field 0 shows the text its opener left in the global text buffer.
int32_t FieldFromGlobalText(Cdialog* form, int32_t event);
constexpr uint32_t FORM_GLOBAL_TEXT_UNITS = 256;
char16_t* FormGlobalText();

// ---- Settings bindings ----
// Item kinds: 1 a choice value, 2 and 3 check boxes (one integer slot each), 4 one text, 5 two.
constexpr uint8_t SETTINGS_ITEM_CHOICE = 1;
constexpr uint8_t SETTINGS_ITEM_CHECK = 2;
constexpr uint8_t SETTINGS_ITEM_CHECK_ALT = 3;
constexpr uint8_t SETTINGS_ITEM_TEXT = 4;
constexpr uint8_t SETTINGS_ITEM_TWO_TEXTS = 5;
constexpr uint32_t SETTINGS_INT_SLOT_BYTES = 4;
constexpr uint32_t SETTINGS_TEXT_SLOT_BYTES = 12;

struct SettingsBinding {
  uint32_t pageCount = 0;
  const uint8_t* itemCounts = nullptr;  // per page
  const uint8_t* kinds = nullptr;       // every item of every page, in order
  uint32_t intSlotCount = 0;
  uint8_t* slots = nullptr;  // the integer slots, then the text slots
};
uint8_t* SettingsTextSlot(const SettingsBinding* binding, uint32_t n);
uint8_t* SettingsPageTexts(const SettingsBinding* binding, uint32_t page);
uint8_t* SettingsPageInts(const SettingsBinding* binding, uint32_t page);
