// The exam configurations: the list in the core object, the file "testmodes" (no header, one
// 216-byte record per configuration, in list order) and the operations of the configuration form.
// Configuration 0 is the default configuration: it cannot be deleted and is the only one reset.
#pragma once

#include <cstdint>

#include "core/exammode.h"

class CalcState;
struct TreeItem;

constexpr const char16_t* EXAM_CONFIGS_FILE = u"testmodes";
constexpr uint32_t TEXT_DEFAULT_EXAM = 1750;            // "Default Exam"
constexpr uint32_t TEXT_CONFIRM_DELETE_EXAM = 1751;     // asked before ExamConfigDelete
constexpr uint32_t TEXT_CONFIRM_RESET_EXAM = 1752;      // asked before ExamConfigResetDefault
constexpr uint32_t TEXT_ERROR_INVALID_INPUT = 671;      // "Error: Invalid input"

// ---- The list ----
// The configuration at index, or null when the index is negative or not below the count.
ExamConfig* GetExamConfig(CalcState* core, int32_t index);
// Index of the configuration whose name equals the text exactly, else −1.
int32_t FindExamConfigIndex(const char16_t* name);
ExamConfig* FindExamConfigByName(const char16_t* name);
// Removes the configuration at index and closes the gap; an index out of range does nothing.
void DeleteExamConfig(CalcState* core, int32_t index);
// Name (at most 31 units), bitmap cleared, password empty, duration 0, flags 0.
void InitExamConfig(ExamConfig* config, const char16_t* name);
// A copy of config at the end of the list; null (nothing changed) when the list cannot grow.
ExamConfig* AppendExamConfig(CalcState* core, const ExamConfig& config);

// ---- "testmodes" ----
// Replaces the list by the file's records (a record that is not 216 bytes long is skipped); when
// the list is then empty, one configuration named "Default Exam" is made and the file written.
void LoadExamConfigurations();
// Writes every configuration as one 216-byte record; 0, or −1 when the file cannot be written.
int32_t SaveExamConfigurations();
// Brings the list up to date with the file before the Home settings open.
void UpdateExamConfigurations(CalcState* core);

// ---- Form choices ----
struct ExamTimeoutChoice {
  const char16_t* label;
  uint16_t minutes;
};
constexpr int32_t EXAM_TIMEOUT_CHOICE_COUNT = 9;
extern const ExamTimeoutChoice EXAM_TIMEOUT_CHOICES[EXAM_TIMEOUT_CHOICE_COUNT];
// The earliest choice whose minutes are not smaller than the duration; the last choice when none is.
int32_t ExamTimeoutChoiceFor(uint16_t duration);

enum ExamAngleChoice : int32_t { EXAM_ANGLE_NO_CHANGE = 0, EXAM_ANGLE_RADIANS = 1, EXAM_ANGLE_DEGREES = 2 };
constexpr int32_t EXAM_ANGLE_CHOICE_COUNT = 3;
extern const char16_t* const EXAM_ANGLE_CHOICE_LABELS[EXAM_ANGLE_CHOICE_COUNT];
// The option flags with the angle bits as the choice sets them (other bits kept; never both).
uint8_t ExamAngleOptions(uint8_t options, int32_t choice);
// The choice the angle bits show.
int32_t ExamAngleChoiceOf(uint8_t options);
// The password as the form stores it: at most 10 units, a longer text cut; null is empty.
void ExamConfigSetPassword(ExamConfig* config, const char16_t* text);

// ---- The configuration form ----
// Fields: page 0 "Erase memory", "Blink LED"; page 1 "Configuration", "Timeout", "Default Angle";
// page 2 "Password".
enum ExamFormField : int32_t {
  EXAM_FIELD_ERASE = 0,
  EXAM_FIELD_BLINK = 1,
  EXAM_FIELD_CONFIGURATION = 2,
  EXAM_FIELD_TIMEOUT = 3,
  EXAM_FIELD_ANGLE = 4,
  EXAM_FIELD_PASSWORD = 5,
};

// The values of the form's fields; the window system's form shows and edits them.
struct ExamConfigForm {
  int32_t configuration = 0;  // the list entry selected on page 1
  uint8_t erase = 0;
  uint8_t blink = 0;
  int32_t timeout = 0;  // index into EXAM_TIMEOUT_CHOICES
  int32_t angle = EXAM_ANGLE_NO_CHANGE;
  char16_t password[EXAM_PASSWORD_ENTRY_MAX + 1] = {};

  // The configuration selected on page 1 (null when it is no longer in the list).
  static ExamConfig* Current(const ExamConfigForm* form);
  // The configuration that the form edits: the one selected on page 1.
  static ExamConfig* Edited(const ExamConfigForm* form);
  // Fills the fields from the selected configuration.
  static void Load(ExamConfigForm* form);
  // Stores a page-1 field into the edited configuration.
  static void Apply(ExamConfigForm* form, int32_t field);
  // Stores the changed field of any page, then saves "testmodes".
  static void Change(ExamConfigForm* form, int32_t field);
};

// The "New Exam Configuration" prompt: 1 when the prompt closes, 0 when it stays open (an empty
// entry, a leading space, or a name that is not a valid variable name, which shows "Error: Invalid
// input"). A declined prompt closes with nothing done.
int32_t ExamConfigNewName(ExamConfigForm* form, const char16_t* name, int32_t accepted);
// With the default configuration selected: its bitmap, duration, password and flags cleared,
// "testmodes" saved, the form reloaded.
void ExamConfigResetDefault(ExamConfigForm* form, int32_t accepted);
// With another configuration selected: it is deleted, the selection moved to the last one when it
// fell off the end, "testmodes" saved, the form reloaded.
void ExamConfigDelete(ExamConfigForm* form, int32_t accepted);

// The feature tree's check states into the edited configuration's bitmap: an item with a feature
// id (not negative) and a check box sets its bit when checked, clears it when unchecked and leaves
// it alone when mixed; groups (negative ids) are never written. Then "testmodes" is saved and the
// tree screen closed.
void ExamConfigSave(const ExamConfigForm* form, const TreeItem* root);
