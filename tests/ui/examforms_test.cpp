// The exam configuration form's dispatch to its model, the chooser of the configuration list's
// actions, and the program name form's checks before it opens.
#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "core/exammode.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "core/testmodeconfiguration.h"
#include "numbers/values.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/forms/examformevents.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/textservices.h"
#include "forms_test_support.h"

namespace {

// Runs the exam form's events, the configuration chooser and the program name form on small pages
// built here as static data. The fixture appends two configurations, index 0 the default and index
// 1 one with its own options, duration and password. Memory use is a plain number reported through
// a registered callback, so a case sets the free memory by one assignment. Pages and hooks are
// installed through setters and taken back in TearDown. The hook here does nothing: the cases only
// compare its address with the one set on the entry line.
int32_t TimerHook(Cwindow*, WindowEvent*, int32_t) { return 0; }

// The index decides what a box controls: 0 is the erase option, 1 the blink option. Each lambda
// runs at once and leaves the fields it doesn't name at their defaults.
const FormCheckBox BOXES[] = {[] { FormCheckBox b; b.x = 100, b.y = 30; return b; }(),
                              [] { FormCheckBox b; b.x = 200, b.y = 30; return b; }()};
const char16_t* Entry(CChoose2*, int32_t, int32_t) { return u"x"; }
TextRows g_rows(Entry, 8);
FormChoice Pick(int32_t y) {
  FormChoice c;
  c.x = 100, c.y = y, c.width = 100;
  // All the choices share one list, which must live as long as the pages that point to it.
  c.entries = &g_rows.list;
  return c;
}
// The order matters to ExamFormEvents: choice 0 picks the configuration, 1 the timeout and 2 the
// angle unit.
const FormChoice CHOICES[] = {Pick(60), Pick(90), Pick(120)};
FormEditField Field(int32_t y) {
  FormEditField f;
  f.x = 100, f.y = y, f.width = 100;
  f.defaultText = u"";
  return f;
}
// Field 0 is the name and field 1 the password.
const FormEditField FIELDS[] = {Field(150), Field(180)};
const FormPage EXAM_PAGE = [] {
  FormPage p;
  p.checkBoxCount = 2;
  p.checkBoxes = BOXES;
  p.choiceCount = 3;
  p.choices = CHOICES;
  p.editFieldCount = 2;
  p.editFields = FIELDS;
  p.event = ExamFormEvents;
  return p;
}();
// Uses only the first entry of FIELDS and starts on it; no event handler is set here.
const FormPage NAME_PAGE = [] {
  FormPage p;
  p.editFieldCount = 1;
  p.editFields = FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  return p;
}();

uint64_t g_used = 0;
// Counts against a total of 256 × 1024 = 262144 bytes; when g_used equals that, nothing is free.
uint64_t UsedBytes() { return g_used; }

class ExamForms : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ExamConfig base{}, own{};
    InitExamConfig(&base, u"Default Exam");
    InitExamConfig(&own, u"Chem");
    own.options = EXAM_OPTION_BLINK | EXAM_OPTION_DEGREES;
    own.duration = 60;
    WideCopyN(own.password, u"pw", EXAM_PASSWORD_UNITS);
    // The order of the two calls fixes the indexes: the default must be entry 0, which the chooser
    // offers to reset and not to delete.
    AppendExamConfig(core.get(), base);
    AppendExamConfig(core.get(), own);
    SetExamNameTimerHook(TimerHook);
    AddUserMemorySource(UsedBytes);
    g_used = 0;
  }
  void TearDown() override {
    MemFree(core->examConfigs);  // the configurations SetUp appended
    core->examConfigs = nullptr;
    core->examConfigCount = 0;
    CloseMessages();
    RestoreEntryTimerHook();
    while (Cdialog* f = GetFocusedDialog()) delete f;
    CloseProgramCatalog();
    RemoveUserMemorySource(UsedBytes);
    SetExamNameTimerHook(nullptr);
    SetExamFormPages(nullptr);
    SetProgramNameFormPage(nullptr);
    ExamSelectConfig(0);
    // The array belongs to a case's stack frame that is already gone, so the pointer is dropped
    // and not freed.
    core->programs = nullptr;
    core->programCount = 0;
    FormTest::TearDown();
  }
};

TEST_F(ExamForms, TheFormLoadsChangesAndHooksTheNameField) {
  // Chosen before the form is created, because the form loads the values of the selected
  // configuration.
  ExamSelectConfig(1);
  Cdialog* form = CreateForm(&EXAM_PAGE, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->IsChecked(0), 0);
  EXPECT_EQ(form->IsChecked(1), 1);
  EXPECT_EQ(form->state->choiceValues[0], 1u);
  EXPECT_EQ(form->state->choiceValues[1], uint32_t(ExamTimeoutChoiceFor(60)));
  EXPECT_EQ(form->state->choiceValues[2], uint32_t(EXAM_ANGLE_DEGREES));
  EXPECT_EQ(std::u16string(form->GetTextField(1)), u"pw");
  // Changes reach the configuration.
  form->SelectItem(FORM_ITEM_CHECK_BOX, 0);
  form->SetCheckBox(1);
  form->SelectItem(FORM_ITEM_CHOICE, 2);
  form->SetChoice(EXAM_ANGLE_RADIANS);
  form->SelectItem(FORM_ITEM_EDIT, 1);
  form->StoreText(u"secret");
  const ExamConfig* own = GetExamConfig(core.get(), 1);
  // The mask keeps the erase bit and the angle bits only; equality shows that radians replaced
  // degrees and was not merely added to it.
  EXPECT_EQ(own->options & (EXAM_OPTION_ERASE | EXAM_OPTION_ANGLE_MASK), EXAM_OPTION_ERASE | EXAM_OPTION_RADIANS);
  EXPECT_EQ(std::u16string(own->password), u"secret");
  // Choosing the other configuration shows it.
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  // Choice 0 reloads the other items: the default has neither the blink option nor a password.
  form->SetChoice(0);
  EXPECT_EQ(form->IsChecked(1), 0);
  EXPECT_EQ(std::u16string(form->GetTextField(1)), u"");
  // Editing the name field installs the name hook; any other item restores the line's own.
  const WindowEventHook before = line->textHook;
  form->SelectItem(FORM_ITEM_EDIT, 0);
  // The last argument packs the item: index in the low byte, kind from bit 8 up. The shift binds
  // tighter than the OR, so field 1 below is 1 | (kind << 8).
  EXPECT_EQ(form->Event(FORM_EVENT_EDIT, 0, 0 | FORM_ITEM_EDIT << 8), 0);
  EXPECT_EQ(line->textHook, &TimerHook);
  form->SelectItem(FORM_ITEM_EDIT, 1);
  form->Event(FORM_EVENT_EDIT, 0, 1 | FORM_ITEM_EDIT << 8);
  EXPECT_EQ(line->textHook, before);
  delete form;
}

TEST_F(ExamForms, TheChooserOpensTheNewFormOrAsksBeforeDeletingOrResetting) {
  SetExamFormPages(&NAME_PAGE);
  ExamSelectConfig(1);
  EXPECT_EQ(ExamChooserPick(nullptr, CHOOSE_PICK, 0), 0);
  Cdialog* created = GetFocusedDialog();
  ASSERT_NE(created, nullptr);
  // The new form is tied to the selected configuration by that entry's address in the core's list.
  EXPECT_EQ(created->stateWord, reinterpret_cast<uintptr_t>(GetExamConfig(core.get(), 1)));
  EXPECT_EQ(line->textHook, &TimerHook);
  delete created;
  RestoreEntryTimerHook();
  g_used = 256 * 1024;  // no user memory left
  ExamChooserPick(nullptr, CHOOSE_PICK, 0);
  EXPECT_EQ(MessageShown(), u"Error: Insufficient memory");
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  CloseMessages();
  // The same action asks a different question depending on the selection: delete for entry 1,
  // reset for entry 0.
  struct Case {
    int32_t selected;
    const char16_t* asked;
  } cases[] = {{1, u"Are you sure you want to delete this exam configuration?"},
               {0, u"Are you sure you want to reset the default exam configuration?"}};
  for (const Case& c : cases) {
    ExamSelectConfig(c.selected);
    ExamChooserPick(nullptr, CHOOSE_PICK, 1);
    EXPECT_EQ(MessageShown(), c.asked);
    CloseMessages();  // declined: nothing changes
    EXPECT_EQ(core->examConfigCount, 2);
  }
  // A code other than CHOOSE_PICK is handed back unchanged.
  EXPECT_EQ(ExamChooserPick(nullptr, 7, 1), 7);  // other codes go on
}

TEST_F(ExamForms, TheProgramNameFormChecksTheExamAndTheFreeMemory) {
  ProgramRecord programs[2];
  ProgramRecord* list[2] = {&programs[0], &programs[1]};
  const char16_t* names[] = {u"SMALL", u"BIG"};
  const int32_t sizes[] = {300, 2000};
  for (int32_t i = 0; i < 2; ++i) {
    programs[i] = ProgramRecord{};
    WideCopyN(programs[i].name, names[i], PROGRAM_NAME_UNITS);
    programs[i].cachedSize = sizes[i];
  }
  core->programs = list;
  core->programCount = 2;
  OpenProgramCatalog();
  SetProgramNameFormPage(&NAME_PAGE);
  // 262144 - 1000 bytes are used, so SMALL with 300 fits and BIG with 2000 does not.
  g_used = 256 * 1024 - 1000;  // 1000 bytes free
  // Mode 0 needs room for the program's size; mode 1 does not, so BIG is refused in the first and
  // opens in the second.
  struct Case {
    int32_t row, mode;
    bool opens;
  } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    ProgramCatalogChooser()->SetSelection(c.row);
    const ProgramCatalogEntry* entry = SelectedProgramEntry();
    ASSERT_NE(entry, nullptr);
    OpenProgramNameForm(c.mode);
    Cdialog* form = GetFocusedDialog();
    if (!c.opens) {
      EXPECT_EQ(form, nullptr);
      EXPECT_EQ(MessageShown(), u"Error: Insufficient memory");
      CloseMessages();
      continue;
    }
    ASSERT_NE(form, nullptr) << c.row;
    EXPECT_EQ(std::u16string(form->GetTextField(0)), std::u16string(entry->name));
    // One word carries both values: the entry's address plus the mode, so mode 1 gives the address
    // one byte further on.
    EXPECT_EQ(form->stateWord, reinterpret_cast<uintptr_t>(entry) + uintptr_t(c.mode));
    delete form;
  }
  // Under an exam that locks programs the error icon flashes and nothing opens.
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  // The block's bitmap is addressed by bytes: feature / 8 picks the byte and feature % 8 the bit,
  // so a feature numbered 10 would be bit 2 of byte 1.
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_NEW_NOTES_PROGRAMS / 8] |= uint8_t(1u << (EXAM_FEATURE_NEW_NOTES_PROGRAMS % 8));
  const int32_t flashes = Doubles().errorFlashes;
  // BIG is still selected, and mode 1 opened it just before, so only the exam can be the cause of
  // this refusal.
  OpenProgramNameForm(1);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
}

}  // namespace
