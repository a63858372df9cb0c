// The Num Setup copy as the Num Setup form uses it: the confirmation's text, the copy into the
// state and the form's start and step fields once confirmed, nothing otherwise; and the form's
// NumType field kept in step with the app's NumType word.
#include <fstream>

#include "appvars_fixture.h"
#include "frozen_desktop.h"
#include "apps/framework/numsetupform.h"
#include "core/eventloop/messagequeue.h"
#include "core/langtext.h"
#include "core/locks.h"
#include "core/timers/timerlist.h"
#include "tests/support/oracle.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/messagebox/messagebox.h"

namespace appvarstest {
namespace {

// The order matters: the tests read text field 0 as the start and text field 1 as the step.
const FormEditField NUM_FIELDS[2] = {
    {10, 20, 100, nullptr, 0, nullptr, {}, FORM_EDIT_NUMERIC, 0, {nullptr, 0, u"Start"}, nullptr},
    {10, 40, 100, nullptr, 0, nullptr, {}, FORM_EDIT_NUMERIC, 0, {nullptr, 0, u"Step"}, nullptr},
};
const FormChoice NUM_TYPE_FIELD[1] = {{10, 60, 100, 0, nullptr, 0, 0, {nullptr, 0, u"Type"}, nullptr}};
// Installs NumSetupFormEvents as the page's event handler, so the handler under test runs on these
// small fields. The page keeps pointers to the arrays above, which therefore have to outlive it.
FormPage NumPage() {
  FormPage page;
  page.choiceCount = 1;
  page.choices = NUM_TYPE_FIELD;
  page.editFieldCount = 2;
  page.editFields = NUM_FIELDS;
  page.initialItemKind = FORM_ITEM_EDIT;
  page.event = NumSetupFormEvents;
  return page;
}
const FormPage NUM_PAGE = NumPage();

class NumSetupForm : public AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    screen_.Open();
    desktop_ = screen_.desktop;
  }
  // The apps are looked up through core_, so they are unloaded before the base teardown runs.
  void TearDown() override {
    screen_.Close();
    for (CAppInstance* app : {FindAppInstance(core_.get(), u"Function"), FindAppInstance(core_.get(), u"Parametric"),
                              FindAppInstance(core_.get(), u"Polar"), FindAppInstance(core_.get(), u"Sequence")})
      CAppInstance::Unload(app);
    AppVarsTest::TearDown();
  }
  // Runs a line through the language and narrows its result, so a variable, a literal and a
  // field's text can all be compared as plain strings.
  static std::string Line(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  // A null field text reads as empty, which lets a test compare an untouched field with u"".
  static std::u16string Field(Cdialog* form, uint32_t i) {
    const char16_t* text = form->GetTextField(i);
    return text ? text : u"";
  }

  frameworktest::FrozenDesktop screen_;
  CDesktop* desktop_ = nullptr;
};

TEST_F(NumSetupForm, TheConfirmationShowsFunctionsStartAndItsStepRoundedToTwelveDigits) {
  struct Window {
    const char16_t* xmin;
    const char16_t* xmax;
  };
  // The widths are 20, 10.5, 1E-7 and 31.8, giving whole, fractional and very small ranges. Each
  // xmin is spelled as the box should print it, because the start is compared as text, not as a
  // number.
  const Window windows[] = {{u"-10", u"10"}, {u"-3", u"7.5"}, {u"0", u"1E-7"}, {u"-15.9", u"15.9"}};
  MakeCurrent(u"Function");
  const std::u16string start = u"Num Start ", step = u"Num Step ";
  const std::string cases = testsupport::TempCaseFile("a1-numsetup");
  std::ofstream out(cases);
  for (const Window& w : windows) {
    RunLanguageLine(u"Xmin:=" + std::u16string(w.xmin));
    RunLanguageLine(u"Xmax:=" + std::u16string(w.xmax));
    CMessageBox* box = ShowNumSetupCopy();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(desktop_->GetFocus(0), box);
    EXPECT_NE(box->Callback(), nullptr);
    const std::u16string text = box->Text();
    // The line feed splits the two labelled values: the first window must give "Num Start", a
    // space and -10 before it, and the "Num Step" line after it.
    const size_t feed = text.find(u'\n');
    ASSERT_NE(feed, std::u16string::npos);
    ASSERT_EQ(text.compare(0, start.size(), start), 0);
    ASSERT_EQ(text.compare(feed + 1, step.size(), step), 0);
    std::u16string shownStart = text.substr(start.size(), feed - start.size());
    // The box may print the minus as U+2212; turning it into an ASCII hyphen lets the shown start
    // match the typed xmin.
    for (char16_t& c : shownStart)
      if (c == u'\u2212') c = u'-';
    EXPECT_EQ(Narrow(shownStart), Narrow(w.xmin));
    // Each case is one line of xmin, xmax and the shown step, separated by spaces.
    out << Narrow(w.xmin) << " " << Narrow(w.xmax) << " ";
    // The step as shown, UTF-8 for the oracle.
    for (char16_t c : text.substr(feed + 1 + step.size())) {
      // Only ASCII, the U+2212 minus and the small capital E (U+1D07) are passed on; anything else
      // becomes '?', so an unexpected character stays visible in the case file.
      if (c < 0x80) out << char(c);
      else if (c == u'\u2212') out << "\xE2\x88\x92";
      else if (c == u'\u1D07') out << "\xE1\xB4\x87";
      else out << '?';
    }
    out << "\n";
    CMessageBox::Close(box, MESSAGE_CANCEL);
  }
  // Closing flushes the cases to disk before the oracle reads them.
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/numsetup_step.py", cases);
  std::remove(cases.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Apps without the copy have no confirmation.
  MakeCurrent(u"Solve");
  EXPECT_EQ(ShowNumSetupCopy(), nullptr);
}

TEST_F(NumSetupForm, ConfirmedOverTheFormTheCopyFillsStateAndFields) {
  struct App {
    const char16_t* name;
    const char16_t* start;  // the variable the start comes from
    const char16_t* step;   // the variable the step comes from, or its value
  };
  // Sequence has the literal 1 as its step. Line() evaluates it like a variable's name, so the
  // same checks serve all three apps.
  const App apps[] = {{u"Parametric", u"Tmin", u"Tstep"}, {u"Polar", u"θmin", u"θstep"}, {u"Sequence", u"Nmin", u"1"}};
  for (const App& a : apps) {
    SCOPED_TRACE(Narrow(a.name));
    MakeCurrent(a.name);
    // Known values that the copy has to replace: for Sequence the step must go from 7 to 1, so a
    // copy that did nothing would fail.
    RunLanguageLine(u"NumStart:=123");
    RunLanguageLine(u"NumStep:=7");
    // The form is created before the box opens, so it is the dialog that should have the focus
    // again once the box closes.
    Cdialog* form = CreateForm(&NUM_PAGE, 0);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(GetFocusedDialog(), form);
    // Cancelled: nothing changes.
    CMessageBox* box = ShowNumSetupCopy();
    ASSERT_NE(box, nullptr);
    CMessageBox::Close(box, MESSAGE_CANCEL);
    EXPECT_EQ(Line(u"NumStart"), "123");
    EXPECT_EQ(Field(form, 0), u"");
    // Confirmed: the form's fields and the state.
    box = ShowNumSetupCopy();
    ASSERT_NE(box, nullptr);
    CMessageBox::Close(box, MESSAGE_OK);
    EXPECT_EQ(GetFocusedDialog(), form);
    EXPECT_EQ(Line(u"NumStart"), Line(a.start));
    EXPECT_EQ(Line(u"NumStep"), Line(a.step));
    EXPECT_EQ(Narrow(Field(form, 0)), Line(a.start));
    EXPECT_EQ(Narrow(Field(form, 1)), Line(a.step));
    delete form;
    // Another window focused: nothing changes.
    RunLanguageLine(u"NumStart:=123");
    // With the form deleted and the desktop itself focused, the copy is called directly, without a
    // box. NumStart was put back to 123 first, since the confirmed copy had overwritten it.
    desktop_->SetFocus(desktop_);
    ApplyNumSetupCopy(1);
    EXPECT_EQ(Line(u"NumStart"), "123");
  }
}

TEST_F(NumSetupForm, TheNumTypeFieldFollowsTheWordAndWritesItBack) {
  MakeCurrent(u"Function");
  // Set before the form exists and different from the default 0, so a 1 in the field shows that it
  // was loaded from the word.
  RunLanguageLine(u"NumType:=1");
  Cdialog* form = CreateForm(&NUM_PAGE, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->state->choiceValues[0], 1u);  // loaded from the word
  // SetChoice takes a value but no field index, so the choice field is selected first.
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  form->SetChoice(0);
  EXPECT_EQ(Line(u"NumType"), "0");
  form->SetChoice(1);
  EXPECT_EQ(Line(u"NumType"), "1");
  // A reset of the field, and of the page, give the default back to the word.
  form->Event(FORM_EVENT_RESET_ITEM, 0, intptr_t(0 | FORM_ITEM_CHOICE << 8));
  // The reset's argument holds the item index in the low byte and the item kind above it; the
  // shift binds tighter than the OR.
  EXPECT_EQ(Line(u"NumType"), "0");
  EXPECT_EQ(form->state->choiceValues[0], 0u);
  // The first reset left the word at 0, so it is set to 1 again; otherwise the page reset would
  // have nothing to change and the check would pass regardless.
  RunLanguageLine(u"NumType:=1");
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(Line(u"NumType"), "0");
  delete form;
}

}  // namespace
}  // namespace appvarstest
