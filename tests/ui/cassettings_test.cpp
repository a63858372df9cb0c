// The "CAS Settings" pages on a fake CAS context: what page 1 loads, stores and resets, page 2's
// ranges against Python's decimal, the rejection of a value out of range, the leave hook, and the
// pictures of both pages after a reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/uishared/cascontextsettings.h"
#include "numbers/conversions.h"
#include "numbers/numbertext.h"
#include "tests/support/oracle.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/cassettingspages.h"
#include "ui/forms/formentries.h"
#include "ui/messagebox/messagebox.h"
#include "forms_test_support.h"

namespace {

// The tests here drive the settings form against one global record, g_cas, which the installed
// getters read and the setters write. A test puts values into g_cas, opens the form on page 1,
// changes or resets it, and then compares the form's page state with g_cas. Setters also append to
// a log, which shows the order of the stores and the home angle at each one. The fixture refills
// g_cas before every test, and page 2 is reached only by stepping on from page 1.
struct FakeCas {
  int32_t radians = 1, format = 0, digits = 12, base = 0, simplify = 0;
  int32_t switches[CAS_SWITCH_COUNT] = {};
  double limits[CAS_LIMIT_COUNT] = {25, 1, 100, 1e-12, 1e-15, 20};
  std::vector<std::string> log;  // each setter call, with the home angle it saw
};
// The lambdas in FakeSettings capture nothing, so the state they share has to live at namespace
// scope.
FakeCas g_cas;

// The text is compared literally, and %.12g prints whole numbers without a decimal point: storing
// 12 digits at home angle 1 gives "digits 12 angle 1". The angle reads -1 when there is no
// calculator state.
void Note(const std::string& what, double value) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %.12g angle %d", what.c_str(), value,
                gCalcState ? int(gCalcState->persistent.homeAngle) : -1);
  g_cas.log.push_back(line);
}

CasContextSettings FakeSettings() {
  CasContextSettings s;
  s.radians = [] { return g_cas.radians; };
  s.setRadians = [](int32_t v) { g_cas.radians = v, Note("radians", v); };
  s.numberFormat = [] { return g_cas.format; };
  s.setNumberFormat = [](int32_t v) { g_cas.format = v, Note("format", v); };
  s.digits = [] { return g_cas.digits; };
  s.setDigits = [](int32_t v) { g_cas.digits = v, Note("digits", v); };
  s.integerBase = [] { return g_cas.base; };
  s.setIntegerBase = [](int32_t v) { g_cas.base = v, Note("base", v); };
  s.simplification = [] { return g_cas.simplify; };
  s.setSimplification = [](int32_t v) { g_cas.simplify = v, Note("simplify", v); };
  s.switchOn = [](CasSwitch w) { return g_cas.switches[w]; };
  s.setSwitch = [](CasSwitch w, int32_t v) { g_cas.switches[w] = v, Note("switch" + std::to_string(w), v); };
  s.limit = [](CasLimit w) { return g_cas.limits[w]; };
  s.setLimit = [](CasLimit w, double v) { g_cas.limits[w] = v, Note("limit" + std::to_string(w), v); };
  return s;
}

class CasSettings : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The global outlives a test, so this drops the values and the log the previous one left.
    g_cas = FakeCas{};
    InstallCasContextSettings(FakeSettings());
  }
  // Whatever lies over the form is closed before the form is deleted, and the base fixture goes
  // last because the earlier steps still use its windows.
  void TearDown() override {
    CloseMessages();
    while (auto* chooser = FocusedAs<CChoose2>()) CloseChoosers(chooser);
    // Still null in a test that never called Open, where the delete does nothing.
    delete form;
    InstallCasContextSettings({});
    FormTest::TearDown();
  }
  void Open() { form = CreateForm(CasSettingsPages(), 0); }
  // Page and state are parallel chains and must advance together. Call it after Open, while page 1
  // is shown.
  void GoToPage2() { form->GoToPage(form->page->nextPage, form->state->next); }
  std::u16string ChoiceShown(uint32_t i) const {
    return ChoiceEntryText(form->page->choices[i].entries, form->state->choiceValues[i]);
  }
  // Bit i of the mask is switch i: 0x41 turns on switches 0 and 6 and turns the others off.
  static void SetSwitches(uint32_t mask) {
    for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i) g_cas.switches[i] = (mask >> i) & 1;
  }
  // The inverse of SetSwitches; a nonzero switch counts as set.
  static uint32_t Switches() {
    uint32_t mask = 0;
    for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i) mask |= uint32_t(g_cas.switches[i] != 0) << i;
    return mask;
  }
  Cdialog* form = nullptr;
};

TEST_F(CasSettings, PageOneLoadsTheContextWithTheExactAndPrincipalBoxesInverted) {
  struct Case {
    int32_t radians, format, digits, base, simplify;
    uint32_t switches;
    // What the form should show. The angle entry is 0 for radians and 1 otherwise; the digits
    // entry is digits - 1 held to 0..11, so 5 gives 4 and 15 gives 11. Boxes 1 and 5 are inverted,
    // so checked is switches ^ 0x22: 0x7F gives 0x5D.
    uint32_t angle, digitEntry, checked;
  } cases[] = {
      {1, 0, 12, 0, 0, 0x00, 0, 11, 0x22},
      {0, 2, 5, 2, 2, 0x7F, 1, 4, 0x5D},
      {1, 1, 1, 1, 1, 0x02, 0, 0, 0x20},   // one digit or less: the first entry
      {1, 0, 0, 0, 0, 0x20, 0, 0, 0x02},
      {0, 0, 15, 0, 0, 0x41, 1, 11, 0x63},  // twelve or more: the last
  };
  for (const Case& c : cases) {
    g_cas.radians = c.radians, g_cas.format = c.format, g_cas.digits = c.digits;
    g_cas.base = c.base, g_cas.simplify = c.simplify;
    SetSwitches(c.switches);
    Open();
    const FormPageState* s = form->state;
    EXPECT_EQ(s->choiceValues[0], c.angle);
    EXPECT_EQ(s->choiceValues[1], uint32_t(c.format));
    EXPECT_EQ(s->choiceValues[2], c.digitEntry);
    EXPECT_EQ(s->choiceValues[3], uint32_t(c.base));
    EXPECT_EQ(s->choiceValues[4], uint32_t(c.simplify));
    EXPECT_EQ(s->checked, c.checked) << "switches " << c.switches;
    EXPECT_TRUE(g_cas.log.empty());  // loading writes nothing
    delete form;
    // Cleared so that TearDown does not delete the same form again.
    form = nullptr;
  }
}

TEST_F(CasSettings, AChangeStoresThePageInOrderWithTheAngleModeLast) {
  // Starts away from the radians value 0, so the log can show when it changes.
  core->persistent.homeAngle = 1;
  g_cas.radians = 0;
  Open();
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  form->SetChoice(0);  // radians
  // One change stores all twelve settings of the page. Every line still sees angle 1, although the
  // home angle is 0 afterwards, so it is written after the last setter.
  const std::vector<std::string> want = {
      "radians 1 angle 1", "format 0 angle 1",  "digits 12 angle 1", "base 0 angle 1",
      "simplify 0 angle 1", "switch0 0 angle 1", "switch1 0 angle 1", "switch2 0 angle 1",
      "switch3 0 angle 1", "switch4 0 angle 1",  "switch5 0 angle 1", "switch6 0 angle 1",
  };
  EXPECT_EQ(g_cas.log, want);
  EXPECT_EQ(core->persistent.homeAngle, 0);
  // The digits entry stores its index + 1; the boxes store through the inversion.
  g_cas.log.clear();
  form->SelectItem(FORM_ITEM_CHOICE, 2);
  form->SetChoice(4);
  EXPECT_EQ(g_cas.digits, 5);
  form->SelectItem(FORM_ITEM_CHECK_BOX, 1);
  form->SetCheckBox(1);  // "Exact" on: approximate off
  form->SelectItem(FORM_ITEM_CHECK_BOX, 6);
  form->SetCheckBox(1);
  // All switches were 0, so the page loaded with checked 0x22 and box 1 already on. Adding box 6
  // gives 0x62, and 0x62 ^ 0x22 leaves only switch 6.
  EXPECT_EQ(Switches(), 0x40u);
}

TEST_F(CasSettings, PageOneResetShowsTheDefaultsAndStoresThem) {
  core->persistent.homeAngle = 1;
  // Each of these differs from its default, so a setting the reset skipped would show up below.
  g_cas.radians = 0, g_cas.format = 2, g_cas.digits = 3, g_cas.base = 1, g_cas.simplify = 2;
  SetSwitches(0x7F);
  Open();
  form->ResetPage(FORM_EVENT_CLEARED);
  EXPECT_EQ(ChoiceShown(0), u"Radians");
  EXPECT_EQ(ChoiceShown(1), u"Standard");
  EXPECT_EQ(ChoiceShown(2), u"12");
  EXPECT_EQ(ChoiceShown(3), u"Decimal");
  EXPECT_EQ(ChoiceShown(4), u"None");  // bits 9 and 10 of the default flag word
  EXPECT_EQ(form->state->checked, 0x2Bu);
  EXPECT_EQ(g_cas.radians, 1);
  EXPECT_EQ(g_cas.format, 0);
  EXPECT_EQ(g_cas.digits, 12);
  EXPECT_EQ(g_cas.base, 0);
  EXPECT_EQ(g_cas.simplify, 0);
  // The inversion again: 0x2B ^ 0x22 is 0x09, switches 0 and 3.
  EXPECT_EQ(Switches(), 0x2Bu ^ 0x22u);
  EXPECT_EQ(core->persistent.homeAngle, 0);
}

TEST_F(CasSettings, PageTwoClampsEachValueToItsRangeAsDecimalDoes) {
  struct Case {
    int32_t field;
    const char* typed;
  } cases[] = {
      {CAS_FIELD_NEWTON, "0"},          {CAS_FIELD_NEWTON, "50"},         {CAS_FIELD_NEWTON, "1000"},
      {CAS_FIELD_EVALUATION, "1000"},   {CAS_FIELD_EVALUATION, "1"},      {CAS_FIELD_EVALUATION, "-3"},
      {CAS_FIELD_REPLACEMENT, "0"},     {CAS_FIELD_REPLACEMENT, "2.5"},   {CAS_FIELD_FUNCTION, "0"},
      {CAS_FIELD_FUNCTION, "101"},      {CAS_FIELD_EPSILON, "-1"},        {CAS_FIELD_EPSILON, "0.5"},
      {CAS_FIELD_EPSILON, "1E-13"},     {CAS_FIELD_EPSILON, "0.01"},      {CAS_FIELD_PROBABILITY, "1"},
      {CAS_FIELD_PROBABILITY, "1E-20"}, {CAS_FIELD_PROBABILITY, "-1E-9"},
  };
  const std::string file = testsupport::TempCaseFile("cas-limits");
  {
    // The inner scope closes the stream, so the cases are flushed to disk before the oracle reads
    // them.
    std::ofstream out(file);
    for (const Case& c : cases) out << c.field << ' ' << c.typed << '\n';
  }
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/ui/oracles/cas_limits.py", file);
  // Removed before the assertion, which would otherwise return early and leave the file behind.
  std::remove(file.c_str());
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  std::istringstream expected(oracle.output);
  Open();
  GoToPage2();
  // The oracle's answers are read in the order the cases were written, one value and one in-range
  // flag per case. All cases share one open form.
  for (const Case& c : cases) {
    std::string want;
    // If the oracle's output runs short, want stays empty and the case fails instead of reusing an
    // earlier answer.
    int within = -1;
    expected >> want >> within;
    BcdReal typed{};
    ASSERT_EQ(ParseBcdText(c.typed, &typed, nullptr, 1, '.', 0), 0) << c.typed;
    EXPECT_EQ(CheckCasLimit(form, c.field, &typed, 1), within) << c.field << " " << c.typed;
    char stored[40], shown[40];
    // Twelve significant digits hide the last-place noise of converting between BCD and double.
    // Context and edit field must both hold the clamped value.
    std::snprintf(stored, sizeof stored, "%.12g", g_cas.limits[c.field]);
    std::snprintf(shown, sizeof shown, "%.12g", BcdToDouble(&form->state->editReals[c.field]));
    EXPECT_EQ(stored, want) << c.field << " " << c.typed;
    EXPECT_EQ(shown, want) << c.field << " " << c.typed;
  }
}

TEST_F(CasSettings, AValueOutOfRangeIsReportedWithTheRangeMessage) {
  Open();
  GoToPage2();
  // StoreReal below is given no field index, so the selection has to be on this field.
  form->SelectItem(FORM_ITEM_EDIT, CAS_FIELD_NEWTON);
  BcdReal zero{};
  DoubleToBcd(0.0, &zero);
  EXPECT_EQ(form->Event(FORM_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&zero), CAS_FIELD_NEWTON | FORM_INDEX_EDIT), 0);
  EXPECT_EQ(form->pendingRejection, TEXT_VALUE_OUT_OF_RANGE);
  // The rejected 0 is not simply dropped: the limit moves from 25 to 10, the low end of the range.
  EXPECT_EQ(g_cas.limits[CAS_LIMIT_NEWTON], 10);
  // Cleared by hand so that the later check proves the accepted 50 raised no rejection of its own.
  form->pendingRejection = 0;
  BcdReal fifty{};
  DoubleToBcd(50.0, &fifty);
  EXPECT_EQ(form->StoreReal(fifty), 1);
  EXPECT_EQ(form->pendingRejection, 0u);
  EXPECT_EQ(g_cas.limits[CAS_LIMIT_NEWTON], 50);
}

TEST_F(CasSettings, PageTwoResetShowsTheDefaults) {
  // Only these three leave their defaults; limits 1, 2 and 4 already hold them.
  g_cas.limits[0] = 7, g_cas.limits[3] = 0.001, g_cas.limits[5] = 99;
  Open();
  GoToPage2();
  EXPECT_EQ(BcdToDouble(&form->state->editReals[0]), 7);  // loaded
  form->ResetPage(FORM_EVENT_CLEARED);
  const char* const want[CAS_LIMIT_COUNT] = {"25", "1", "100", "1e-12", "1e-15", "20"};
  for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) {
    char shown[40], stored[40];
    std::snprintf(shown, sizeof shown, "%.12g", BcdToDouble(&form->state->editReals[i]));
    std::snprintf(stored, sizeof stored, "%.12g", g_cas.limits[i]);
    EXPECT_STREQ(shown, want[i]) << i;
    EXPECT_STREQ(stored, want[i]) << i;
  }
}

TEST_F(CasSettings, LeavingClosesTheDropDownOrTheMessageBoxAndTheForm) {
  // Round 0 leaves with a drop-down on top, round 1 with a message box. The second round also
  // shows that the view opens again after a leave.
  for (int32_t over = 0; over < 2; ++over) {
    ASSERT_EQ(CasSettingsViewOpen(nullptr), 1);
    ASSERT_NE(GetFocusedDialog(), nullptr);
    if (over == 0) {
      ActivateCurrentItem();
      ASSERT_NE(FocusedAs<CChoose2>(), nullptr);
    } else {
      CMessageBox::ShowText(u"note", nullptr, nullptr, 0);
      ASSERT_NE(FocusedAs<CMessageBox>(), nullptr);
    }
    // The view made its own form and the fixture's pointer is null, so this call alone has to
    // remove it.
    CasSettingsViewLeave(nullptr);
    EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
    EXPECT_EQ(GetFocusedDialog(), nullptr);
  }
}

TEST_F(CasSettings, PicturesOfBothPagesAfterAReset) {
  view->SetFlags(WINDOW_HIDDEN, 1);
  Open();
  form->ResetPage(FORM_EVENT_CLEARED);
  // Marks the whole window tree and clears the unchanged flag first, so the picture does not
  // depend on which windows the reset happened to mark.
  auto repaint = [&] {
    MarkWindowTreeForRedraw(desktop);
    desktop->SetFlags(DESKTOP_UNCHANGED, 0);
    desktop->PaintTree();
  };
  repaint();
  EXPECT_EQ(DumpPng(desktop, "u16-cas1.png"), "");
  GoToPage2();
  form->ResetPage(FORM_EVENT_CLEARED);
  repaint();
  EXPECT_EQ(DumpPng(desktop, "u16-cas2.png"), "");
}

}  // namespace
