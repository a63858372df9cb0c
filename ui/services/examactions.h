// The keys of the exam screens: leaving exam mode with its password, the password form, the
// "Config" key that opens the feature tree of the focused configuration form, and a label.
#pragma once

#include <cstdint>

class Cdialog;
struct ExamConfigForm;
struct FormPage;
struct SoftKey;
struct SoftKeySet;

// The password the focused form's field 0 holds (at most 32 units) against the active exam's:
// when the stored one is not empty and both are equal, exam mode ends and the algebraic home
// opens (1); otherwise the error icon (0). Nothing without a focused form (0).
int32_t LeaveExamMode();
// The password form's events: the standard form keys on events 1 and 2; Enter (event 9, key 30)
// as "OK" (1).
int32_t ExamPasswordFormEvent(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
extern const FormPage EXAM_PASSWORD_FORM;
// The dialog by which the user leaves exam mode: the password form, focused; null when it cannot
// be made.
Cdialog* ExamExitDialog();

// "Config": the feature tree (of those sources) of the configuration that the focused form (its
// user data, an ExamConfigForm) edits, with the screen's keys pushed; null when there is none.
struct CTreeControl* OpenFocusedExamConfig(const struct ExamTreeSources& sources);
// The key's action: the tree of the built-in apps and commands.
void ExamConfigKeyAction(const SoftKey* key, int32_t keyIndex);
// The screen's keys: "Check" toggles the selected item, "OK" writes the tree into the
// configuration and closes the screen.
const SoftKeySet* ExamTreeKeySet();
// The option field's label: "Random" (1893) while the configuration's mode is 2 and its value 0,
// else null (the default label).
const char16_t* ExamOptionLabel(int32_t mode, int32_t value);
