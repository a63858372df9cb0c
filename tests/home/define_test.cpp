// The "Define" form: name classification and its messages, the variables of the function text,
// storing user functions that the home screen then calls, and "Choose" over the user functions.
#include <gtest/gtest.h>

#include <string>

#include "core/langtext.h"
#include "core/memory.h"
#include "home/define.h"
#include "home/hometexts.h"
#include "home_fixture.h"
#include "numbers/values.h"
#include "numbers/containers.h"
#include "numbers/vars.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

using namespace HomeScreen;

namespace {

// Drives the Define form as a user would and checks what ends up in the core's user variables.
// Fill finishes an edit in a field, which can load a function, list its variables or queue a
// message. The message box appears when the per-turn hook runs; Shown runs that hook, reads the
// box and closes it. FormOk or DefineStore stores the function. TearDown closes the windows left
// open, from the chooser down to the form, and then clears the hook and the user variables while
// the core still exists.
class Define : public HomeTest {
 protected:
  void TearDown() override {
    CloseFocusedChoosers();
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    while (Cdialog* form = FocusedAs<Cdialog>()) delete form;
    core->perTurnHook = nullptr;
    while (core->userVariableCount) DeleteUserVariable(core.get(), 0);
    HomeTest::TearDown();
  }
  Cdialog* Open() {
    // EXPECT is used because ASSERT needs a function returning void; without a focused form the
    // result is null, which callers can check.
    EXPECT_EQ(OpenDefineForm(), 1);
    return FocusedAs<Cdialog>();
  }
  // The field's text stored as a finished edit stores it.
  void Fill(Cdialog* form, uint32_t field, const char16_t* text) {
    // StoreText takes no field number, so the field has to be selected first.
    form->SelectItem(FORM_ITEM_EDIT, field);
    form->StoreText(text);
  }
  // What the per-turn hook shows: the box's text and whether it has the information icon; the box
  // closed again.
  std::string Shown(bool* information = nullptr) {
    if (!core->perTurnHook) return "";
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);  // nothing shown before the turn
    core->perTurnHook(core->hookArgument);
    EXPECT_EQ(core->perTurnHook, nullptr);
    CMessageBox* box = FocusedAs<CMessageBox>();
    if (!box) return "<none>";
    std::string text = Narrow(box->Text());
    // Written just when a box is shown, so callers set it to false beforehand.
    if (information) *information = box->Image() == &IMAGE_INFORMATION_ICON;
    CMessageBox::Close(box, 1);
    return text;
  }
  std::u16string Names() {
    std::u16string s;
    for (uint32_t i = 0; i < DefineVariableCount(); ++i) s += std::u16string(DefineVariableName(i)) + u" ";
    return s;
  }
  const FunctionValue* Stored(const char16_t* name) {
    int32_t i = FindUserVariable(core.get(), name);
    if (i < 0) return nullptr;
    CalcValue* v = core->userVariables[i].value;
    // The type is checked before the cast, so an integer variable gives null. The pointer is to
    // the core's own value, not to a copy.
    return v && ValueTypeOf(v) == VALUE_FUNCTION ? reinterpret_cast<const FunctionValue*>(v) : nullptr;
  }
};

TEST_F(Define, NamesAreClassifiedAndLeavingTheNameFieldQueuesItsMessage) {
  struct Case {
    const char16_t* name;
    const char* message;
    bool information;
  } cases[] = {
      {u"SIN", "Function already exists", true},
      {u"1a", "Invalid input", false},
      {u"", "Invalid input", false},
      {u"FX", "", false},
      {u"A", "Function already exists", true},  // the home real variables A-Z are names of the system
  };
  // Pins the language text that the expected messages spell out.
  ASSERT_EQ(std::string(Narrow(GetLangString(TEXT_INVALID_INPUT_MESSAGE))), "Invalid input");
  for (const Case& c : cases) {
    Cdialog* form = Open();
    ASSERT_NE(form, nullptr);
    Fill(form, DEFINE_NAME_FIELD, c.name);
    bool information = false;
    EXPECT_EQ(Shown(&information), c.message) << Narrow(c.name);
    EXPECT_EQ(information, c.information) << Narrow(c.name);
    if (*c.message) {
      // The focus is back on the form, at the function field.
      EXPECT_EQ(FocusedAs<Cdialog>(), form);
      EXPECT_EQ(form->state->currentKind, FORM_ITEM_EDIT);
      EXPECT_EQ(form->state->currentIndex, DEFINE_FUNCTION_FIELD);
    }
    delete form;
  }
  EXPECT_EQ(ClassifyFunctionName(core.get(), u"FX"), DEFINE_NAME_FREE);
  EXPECT_EQ(ClassifyFunctionName(core.get(), u"SIN"), DEFINE_NAME_EXISTS);
}

TEST_F(Define, TheFunctionTextListsItsVariablesAllChecked) {
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  Fill(form, DEFINE_FUNCTION_FIELD, u"X^2+1");
  EXPECT_EQ(Names(), u"X ");
  EXPECT_EQ(form->state->visibleCheckBoxes, 1u);
  EXPECT_TRUE(form->IsChecked(0));
  Fill(form, DEFINE_FUNCTION_FIELD, u"Y*X");
  // Names stand in the order of the text, not sorted, and the list of the former text is replaced.
  EXPECT_EQ(Names(), u"Y X ");
  // One bit per box: one variable shows 1, two show binary 11, which is 3.
  EXPECT_EQ(form->state->visibleCheckBoxes, 3u);
  EXPECT_TRUE(form->IsChecked(0) && form->IsChecked(1));
  // Each box carries the help line of an input variable.
  for (uint32_t i = 0; i < form->page->checkBoxCount; ++i)
    EXPECT_EQ(std::u16string(form->page->checkBoxes[i].helpText), u"Check if you want this to be an input variable");
}

TEST_F(Define, OkStoresAUserFunctionThatTheHomeScreenCalls) {
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  Fill(form, DEFINE_NAME_FIELD, u"FX");
  Fill(form, DEFINE_FUNCTION_FIELD, u"X^2+1");
  FormOk();
  EXPECT_EQ(FocusedAs<Cdialog>(), nullptr);  // the form closed
  const FunctionValue* f = Stored(u"FX");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->head.count, 1);
  EXPECT_EQ(std::u16string(f->names), u"FX");
  // The names lie one after another, each with its terminator: "FX" fills units 0 to 2, so the
  // parameter begins at 3.
  EXPECT_EQ(std::u16string(f->names + 3), u"X");
  Enter(u"FX(3)");
  // 3^2 + 1 = 10, so the argument reached X.
  EXPECT_EQ(Narrow(EntryValueText(0)), "10");
  // X unchecked: a function without parameters, over the global X.
  form = Open();
  Fill(form, DEFINE_NAME_FIELD, u"GX");
  Fill(form, DEFINE_FUNCTION_FIELD, u"X^2+1");
  form->ForceCheck(0, 0);
  FormOk();
  f = Stored(u"GX");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->head.count, 0);
}

TEST_F(Define, ABadFunctionOrNameKeepsTheForm) {
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  Fill(form, DEFINE_NAME_FIELD, u"FX");
  // The exponent is missing, so the text is no complete formula.
  Fill(form, DEFINE_FUNCTION_FIELD, u"X^");
  FormOk();
  // The form still has the focus because the message is just queued; its box appears when the hook
  // runs.
  EXPECT_EQ(FocusedAs<Cdialog>(), form);
  EXPECT_EQ(Shown(), "Invalid input");
  EXPECT_EQ(Stored(u"FX"), nullptr);
  Fill(form, DEFINE_FUNCTION_FIELD, u"X+1");
  // Set directly and not through Fill, so the message checked below comes from FormOk and not from
  // leaving the name field.
  form->SetTextField(DEFINE_NAME_FIELD, u"SIN");
  FormOk();
  EXPECT_EQ(FocusedAs<Cdialog>(), form);
  EXPECT_EQ(Shown(), "Function already exists");
}

TEST_F(Define, ChooseListsTheUserFunctionsLoadsAndDeletesThem) {
  const SoftKey* choose = nullptr;
  {
    Cdialog* form = Open();
    ASSERT_NE(form, nullptr);
    choose = MenuBar()->KeySet().keys[2];
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(SoftKey::Label(choose), nullptr);  // no user functions yet
    const int32_t flashes = Doubles().errorFlashes;
    DefineChooseUserFunction();
    // The refusal is one error flash and no chooser, since there is nothing to list.
    EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
    EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
    for (const char16_t* name : {u"PF", u"QF"}) {
      Fill(form, DEFINE_NAME_FIELD, name);
      Fill(form, DEFINE_FUNCTION_FIELD, u"2*X");
      // DefineStore leaves the form open, so the loop stores PF and QF from the same one.
      ASSERT_EQ(DefineStore(form), 1);
    }
    delete form;
  }
  StoreUserVariable(core.get(), u"VV", NewInteger(5, 0, 8, 0));  // not a function: not listed
  Cdialog* form = Open();
  EXPECT_EQ(std::u16string(SoftKey::Label(MenuBar()->KeySet().keys[2])), std::u16string(GetLangString(14)));
  // Leaving the name field on a user function loads its definition and its variables.
  Fill(form, DEFINE_NAME_FIELD, u"QF");
  EXPECT_EQ(Narrow(form->GetTextField(DEFINE_FUNCTION_FIELD)), "2*X");
  EXPECT_EQ(Names(), u"X ");
  EXPECT_TRUE(form->IsChecked(0));
  // Emptied so that the text found after the pick below must have come from the pick.
  form->SetTextField(DEFINE_FUNCTION_FIELD, u"");
  DefineChooseUserFunction();
  CChoose2* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), 2);
  EXPECT_EQ(std::u16string(chooser->EntryText(0)), u"PF");
  EXPECT_EQ(std::u16string(chooser->EntryText(1)), u"QF");
  // Backspace deletes the highlighted one; the chooser closes with the last.
  chooser->SetSelection(0);
  QueueMessage m;
  // The same event serves again further down to delete the last function.
  m.event = Key(K_BKSP);
  chooser->HandleEvent(&m);
  EXPECT_EQ(FindUserVariable(core.get(), u"PF"), -1);
  // One function is left, so the same chooser stays open with it.
  ASSERT_EQ(FocusedAs<CChoose2>(), chooser);
  EXPECT_EQ(chooser->Count(), 1);
  // A pick loads it into the form.
  chooser->SetSelection(0);
  chooser->Notify(CHOOSE_PICK, 0);
  EXPECT_EQ(FocusedAs<Cdialog>(), form);
  EXPECT_EQ(Narrow(form->GetTextField(DEFINE_NAME_FIELD)), "QF");
  EXPECT_EQ(Narrow(form->GetTextField(DEFINE_FUNCTION_FIELD)), "2*X");
  DefineChooseUserFunction();
  chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  // Deletes QF, the last function, and with it the chooser closes.
  chooser->HandleEvent(&m);
  EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
  EXPECT_EQ(UserFunctionCount(core.get()), 0);
}

TEST_F(Define, OpeningForANameLoadsItsUserFunctionOrAnswersZero) {
  // An unknown name answers 0, and so does VV below, a variable that is no function; neither opens
  // a form.
  EXPECT_EQ(OpenDefineFormFor(u"FX"), 0);
  StoreUserVariable(core.get(), u"VV", NewInteger(5, 0, 8, 0));
  EXPECT_EQ(OpenDefineFormFor(u"VV"), 0);
  EXPECT_EQ(FocusedAs<Cdialog>(), nullptr);
  Cdialog* form = Open();
  Fill(form, DEFINE_NAME_FIELD, u"HF");
  Fill(form, DEFINE_FUNCTION_FIELD, u"Y*X");
  // Unchecks Y, the first variable, so the stored function takes X alone. Reopening must bring
  // this choice back: box 0 off, box 1 on.
  form->ForceCheck(0, 0);
  ASSERT_EQ(DefineStore(form), 1);
  delete form;
  ASSERT_EQ(OpenDefineFormFor(u"HF"), 1);
  form = FocusedAs<Cdialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Narrow(form->GetTextField(DEFINE_FUNCTION_FIELD)), "Y*X");
  EXPECT_FALSE(form->IsChecked(0));
  EXPECT_TRUE(form->IsChecked(1));
}

}  // namespace
