// The exam configuration form's event dispatch to its model, the chooser of the configuration
// list's actions, and the program name form that the program catalogue's "New" opens.
#pragma once

#include <cstdint>

#include "ui/forms/dialog.h"

class CChoose2;
struct ExamConfig;
struct ExamConfigForm;
struct SoftKeySet;

constexpr uint32_t TEXT_INSUFFICIENT_MEMORY = 685;

// The model the open exam configuration form edits.
ExamConfigForm* ExamFormModel();
// Items of the form: check box 0 "Erase memory", 1 "Blink LED"; choice 0 the configuration,
// 1 the timeout, 2 the default angle; edit field 0 the configuration name, 1 the password. A name
// typed into field 0 keeps the edited settings as the configuration of that name (found or made)
// and selects it, as the new configuration prompt does.
int32_t ExamFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);

// The exam-mode page of the Home Settings form while no exam is in force: the configuration form's
// items over ExamFormEvents.
const FormPage* ExamModePage();
// Its keys: the form's own, "Config" (the feature tree of the selected configuration, which the
// form carries as its user data) and "Start".
const SoftKeySet* ExamModePageKeys();
// The page while an exam is in force: the password that ends it (Enter leaves exam mode).
const FormPage* ExamActivePage();
// The exam-mode keys shown while an exam is in force: "OK" leaves exam mode with the password of
// the active exam page, and opens the password form from any other page.
const SoftKeySet* ExamModeKeys();
// The timer hook of the name field while it is edited, which the exam screens supply; event 11
// and the new configuration form install it.
void SetExamNameTimerHook(WindowEventHook hook);
// The page of the new configuration form (its edit field 0 is the name) and of the form itself,
// supplied by the exam screens; until they are, index 0 of the chooser opens nothing.
void SetExamFormPages(const FormPage* newConfiguration);
// The chooser of the configuration list's actions: 0 new configuration, 1 delete or reset.
int32_t ExamChooserPick(CChoose2* chooser, int32_t code, intptr_t index);
void ExamSelectConfig(int32_t index);
int32_t ExamSelectedConfig();
void ExamConfigSetFlags(ExamConfig* config, uint8_t value);

// The program name form: refused under exam feature 10; with mode 0 the catalogue entry under the
// selection must be smaller than the free user memory (else 685); the form's user data is the
// entry's address plus the mode, its edit field 0 the entry's name.
void OpenProgramNameForm(int32_t mode);
// The page of the program name form (the program catalogue's, which creates or renames the
// program when it closes); until it is set the form does not open.
void SetProgramNameFormPage(const FormPage* page);
