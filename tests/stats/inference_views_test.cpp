// The Inference app's forms, results view, import and plot keys with their events sent directly,
// over a desktop of the test's own: the twelve input forms' bindings and refusals, the Symbolic
// form's bits, "Calc" and "OK", the import from the one-variable app's columns, and the level step.
#include <cmath>
#include <cstring>
#include <sstream>

#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/inference/inferenceimport.h"
#include "apps/stats/inference/inferencenumview.h"
#include "apps/stats/inference/inferenceplot.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "numbers/conversions.h"
#include "finance_fixture.h"
#include "tests/support/oracle.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/services/viewswitch.h"

namespace inferencetest {
namespace {

using namespace inference;
using appvarstest::Narrow;
using financetest::Text;
using financetest::Value;

// Drives the app's forms, results view, import dialog and plot by handing events straight to the
// window objects. A test writes the state block, opens a form or plot for the chosen method and
// kind, sends validate, change or key events, and reads back the block, the form's own state or
// the focused window. The forms follow the method and kind, so these are chosen before opening.
// Windows are closed before the desktop, and the desktop before the app is unloaded.
class InferenceViewsTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    InstallInferenceApp();
    Statistics1Var::InstallStatistics1VarApp();
    Statistics2Var::InstallStatistics2VarApp();
    AppVarsTest::SetUp();
    // Stops before the desktop is opened if the base fixture failed; desktop_ then stays null,
    // which TearDown allows for.
    if (HasFatalFailure()) return;
    screen_.Open();
    desktop_ = screen_.desktop;
    InstallViewSwitch();
    core_->menuBar = BuildMenuBar();
    core_->flashSilenced = 1;  // the error icon's flash waits on the frozen clock
    app_ = MakeCurrent(u"Inference");
    ASSERT_NE(app_, nullptr);
  }
  // Closes from the top down: the import dialog, which lies over a form, then the plot and the
  // form, then message boxes still in focus. These need the desktop, so the screen closes only
  // afterwards.
  void TearDown() override {
    if (Cdialog* d = ImportDialog()) CloseImportDialog(d, 0);
    LeaveInferencePlot(nullptr);
    LeaveInferenceForm(nullptr);
    // Closing one box may bring another into focus, so the loop runs until the focused window is
    // no message box.
    while (auto* box = desktop_ ? dynamic_cast<CMessageBox*>(desktop_->GetFocus(0)) : nullptr)
      CMessageBox::Close(box, MESSAGE_CANCEL);
    // The fixture owns the menu bar it put into core_; the pointer is cleared so that nothing
    // reaches the deleted object during the rest of the teardown.
    delete core_->menuBar;
    core_->menuBar = nullptr;
    screen_.Close();
    mirel::host::FreezeClock(false);
    CAppInstance::Unload(FindAppInstance(core_.get(), u"Inference"));
    AppVarsTest::TearDown();
  }
  const void* State() const { return CAppInstance::State(app_); }
  void* Writable() { return CAppInstance::StateForWrite(app_); }
  std::string Slot(uint32_t slot) const { return Text(SlotValue(State(), slot)); }
  void Choose(bool interval, uint32_t kind) { SetMethodAndKind(Writable(), interval, kind); }
  // Returns the open form, or null on failure. It uses EXPECT because a function that returns a
  // value cannot hold an ASSERT.
  Cdialog* OpenNumeric() {
    EXPECT_EQ(OpenNumericForm(nullptr), 1);
    return InferenceForm();
  }
  // Returns 1 if the form accepts the value and 0 if it refuses. The rejection is cleared first,
  // so the number found afterwards belongs to this call. The value travels as an address packed in
  // an integer, and x outlives the call.
  static int32_t Validate(Cdialog* form, uint32_t field, const char* value) {
    BcdReal x = Value(value);
    form->pendingRejection = 0;
    return form->Event(FORM_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&x), intptr_t(field | FORM_INDEX_EDIT));
  }
  // Sends the change without the validation before it, so callers pass values the field would
  // accept.
  static int32_t Change(Cdialog* form, uint32_t field, const char* value) {
    BcdReal x = Value(value);
    return form->Event(FORM_EVENT_CHANGED, reinterpret_cast<intptr_t>(&x), intptr_t(field | FORM_INDEX_EDIT));
  }
  // Data put in the one-variable app's columns through whole language lines, the Inference app
  // current again.
  void Column(const char16_t* line) {
    // The column's name means something only while the statistics app is current. app_ is fetched
    // again on the way back because State and Writable reach the block through it.
    MakeCurrent(u"Zevuruzuro 1Riv");
    RunLanguageLine(line);
    app_ = MakeCurrent(u"Inference");
  }
  // Asks the chooser's entry list itself, as it stands now; an entry without a text function gives
  // an empty string.
  static std::string ChoiceText(Cdialog* d, uint32_t choice, int32_t item) {
    const TChooseItem* list = d->page->choices[choice].entries;
    const TChooseItem* e = list->getEntry(nullptr, item);
    return Narrow(e && e->entryText ? e->entryText(nullptr, item, item) : u"");
  }
  static int32_t ChoiceCount(Cdialog* d, uint32_t choice) {
    const TChooseItem* list = d->page->choices[choice].entries;
    return list->getCount(nullptr, list);
  }
  // Returns 1 when the dialog used the key and 0 when it did not.
  static int32_t Key(Cdialog* d, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return d->Event(FORM_EVENT_KEY, reinterpret_cast<intptr_t>(&e), 0);
  }

  frameworktest::FrozenDesktop screen_;
  // Borrowed from screen_, which opens and closes it.
  CDesktop* desktop_ = nullptr;
  CAppInstance* app_ = nullptr;
};

TEST_F(InferenceViewsTest, EachInputFormBindsItsFieldsToTheirSlots) {
  // Every input slot a value of its own: slot s holds s + 1.
  for (uint32_t s = 0; s <= SLOT_ALPHA; ++s) SetSlot(Writable(), s, IntToBcdValue(int32_t(s + 1)));
  // The numbers are slots in field order. The first row, {0, 2, 11, 4, 13}, must therefore show 1,
  // 3, 12, 5 and 14. Test forms end with slot 13, the α level, and interval forms with slot 12,
  // the confidence.
  struct Case {
    bool interval;
    uint32_t kind;
    std::vector<uint32_t> slots;
    bool pooled;
  } cases[] = {
      {false, 0, {0, 2, 11, 4, 13}, false},       {false, 1, {0, 1, 2, 3, 4, 5, 13}, false},
      {false, 2, {8, 2, 10, 13}, false},          {false, 3, {8, 9, 2, 3, 13}, false},
      {false, 4, {0, 6, 2, 11, 13}, false},       {false, 5, {0, 1, 6, 7, 2, 3, 13}, true},
      {true, 0, {0, 2, 4, 12}, false},            {true, 1, {0, 1, 2, 3, 4, 5, 12}, false},
      {true, 2, {8, 2, 12}, false},               {true, 3, {8, 9, 2, 3, 12}, false},
      {true, 4, {0, 6, 2, 12}, false},            {true, 5, {0, 1, 6, 7, 2, 3, 12}, true},
  };
  for (const Case& c : cases) {
    Choose(c.interval, c.kind);
    Cdialog* form = OpenNumeric();
    ASSERT_NE(form, nullptr);
    // Must hold before the loop below, which indexes the form's values by the expected count.
    ASSERT_EQ(form->page->editFieldCount, c.slots.size()) << c.interval << c.kind;
    EXPECT_EQ(form->page->checkBoxCount, c.pooled ? 1u : 0u);
    for (size_t i = 0; i < c.slots.size(); ++i)
      EXPECT_EQ(Text(form->state->editReals[i]), std::to_string(c.slots[i] + 1)) << c.interval << c.kind << " " << i;
  }
}

// A refused value returns 0 and leaves the number of the message that explains it. A sample size
// must be a whole number above 0, σ above 0 and α strictly between 0 and 1, while a mean may be
// negative.
TEST_F(InferenceViewsTest, TheFieldsRefuseWhatTheirRulesDoNotAllow) {
  Cdialog* form = OpenNumeric();  // Z-Test 1 µ: x̄, n, µ₀, σ, α
  struct Case {
    uint32_t field;
    const char* value;
    uint32_t message;  // 0 accepted
  } cases[] = {
      {1, "0", 204}, {1, "2.5", 204}, {1, "1", 0}, {3, "0", 206}, {3, "-1", 206}, {3, "0.1", 0},
      {4, "1", 207}, {4, "0", 207},   {4, "1.5", 207}, {4, "0.5", 0}, {0, "-1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Validate(form, c.field, c.value), c.message ? 0 : 1) << c.field << " " << c.value;
    EXPECT_EQ(form->pendingRejection, c.message) << c.field << " " << c.value;
  }
  EXPECT_EQ(Narrow(GetLangString(204)), "Value must be an integer>0");
  // The open form belongs to the Z test, so it is left before the kind changes.
  LeaveInferenceForm(nullptr);
  Choose(false, KIND_T1_MEAN);
  form = OpenNumeric();  // n is field 2, above 1
  // The T test needs at least two values, since n − 1 degrees of freedom would be 0 for one; the Z
  // test above takes n = 1.
  EXPECT_EQ(Validate(form, 2, "1"), 0);
  EXPECT_EQ(form->pendingRejection, 205u);
  EXPECT_EQ(Validate(form, 2, "2"), 1);
}

TEST_F(InferenceViewsTest, AChangeStoresAndTheResetRestoresTheDefaults) {
  // This form's fields are slots 0, 1, 6, 7, 2, 3 and 12, so field 4 is n₁.
  Choose(true, KIND_T2_MEAN);
  Cdialog* form = OpenNumeric();
  // Set by hand, so that the change below can be seen to clear it.
  SetFlagBits(Writable(), FLAG_UP_TO_DATE, true);
  EXPECT_EQ(Change(form, 4, "7"), 1);
  EXPECT_EQ(Slot(SLOT_N1), "7");
  EXPECT_FALSE(IsUpToDate(State()));
  // The check box: bit 1.
  SetFlagBits(Writable(), FLAG_UP_TO_DATE, true);
  form->Event(FORM_EVENT_CHANGED, 1, 0);
  EXPECT_TRUE(IsPooled(State()));
  EXPECT_FALSE(IsUpToDate(State()));
  EXPECT_EQ(Narrow(RunLanguageLine(u"Pooled")), "1");
  // Written to the block behind the form's back: the reset has to restore this slot too, not only
  // the fields edited through the form.
  SetSlot(Writable(), SLOT_N2, IntToBcdValue(9));
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(Slot(SLOT_N1), "50");
  EXPECT_EQ(Slot(SLOT_N2), "50");
  EXPECT_FALSE(IsPooled(State()));
  // The reset also refreshes the form's own copy of the values, which is separate from the block.
  EXPECT_EQ(Text(form->state->editReals[4]), "50");
}

TEST_F(InferenceViewsTest, TheSymbolicFormWritesTheMethodKindAndAlternative) {
  ASSERT_EQ(OpenSymbolicForm(nullptr), 1);
  Cdialog* form = InferenceForm();
  // Chooser 0 is the method, 1 the kind and 2 the alternative; the event carries the new item and
  // the chooser's index.
  form->Event(FORM_EVENT_CHANGED, 5, intptr_t(1 | FORM_INDEX_CHOICE));
  form->Event(FORM_EVENT_CHANGED, 2, intptr_t(2 | FORM_INDEX_CHOICE));
  EXPECT_EQ(KindOf(State()), 5u);
  EXPECT_EQ(AlternativeOf(State()), 2u);
  EXPECT_EQ(form->page->choiceCount, 3u);
  form->Event(FORM_EVENT_CHANGED, 1, intptr_t(0 | FORM_INDEX_CHOICE));
  EXPECT_TRUE(IsInterval(State()));
  // The kind sits above the three lowest bits and 0x04 marks an interval, so kind 5 gives 4 + 40 =
  // 44. The equality also shows that no other flag was set.
  EXPECT_EQ(static_cast<const uint8_t*>(State())[FLAGS_BYTE], 0x04 | 5 << 3);
  EXPECT_EQ(form->page->choiceCount, 2u);  // no alternative for an interval
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(static_cast<const uint8_t*>(State())[FLAGS_BYTE], 0);
  EXPECT_EQ(static_cast<const uint8_t*>(State())[ALTERNATIVE_BYTE], 0);
  EXPECT_EQ(form->page->choiceCount, 3u);
}

TEST_F(InferenceViewsTest, CalcOpensTheResultsAndOkReturnsToTheForm) {
  Cdialog* form = OpenNumeric();
  Cmenu* bar = MenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Narrow(SoftKey::Label(bar->KeySet().keys[4])), "Import");
  EXPECT_EQ(CalcAndShowResults(), 1);
  CInferNumView* view = ShownInferNumView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(IsUpToDate(State()));
  // The results lie over the form, which stays open beneath and gets the focus back on "OK".
  EXPECT_EQ(desktop_->GetFocus(0), view);
  EXPECT_EQ(Narrow(view->TitleText()), "Results");
  EXPECT_EQ(Narrow(SoftKey::Label(bar->KeySet().keys[5])), "OK");
  // Runs the key's action directly, with the index of its place in the bar.
  SoftKey::Run(bar->KeySet().keys[5], 5);
  EXPECT_EQ(ShownInferNumView(), nullptr);
  EXPECT_EQ(desktop_->GetFocus(0), form);
  EXPECT_EQ(Narrow(SoftKey::Label(bar->KeySet().keys[5])), "Calc");
  // The proportion kinds import nothing: no key.
  for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
    LeaveInferenceForm(nullptr);
    Choose(kind % 2 == 1, kind);
    OpenNumeric();
    const char16_t* label = SoftKey::Label(bar->KeySet().keys[4]);
    EXPECT_EQ(label ? Narrow(label) : "-", IsProportionKind(kind) ? "-" : "Import") << kind;
  }
  // The loop ends with the two-sample T form open. It does offer the key, but no column holds
  // data, so there is no dialog to show.
  EXPECT_EQ(OpenImportDialog(), nullptr);  // kind 5's form, no data
}

// D1 is listed before D0, and the two-variable app is missing because its columns are empty. The
// first column of the first app is summarised as soon as the dialog opens.
TEST_F(InferenceViewsTest, TheImportListsTheColumnsWithDataAndStoresTheSummary) {
  Column(u"D1:={2.5,3.5,9,1.25}");
  Column(u"D0:={7}");
  Cdialog* form = OpenNumeric();
  ASSERT_NE(form, nullptr);
  const uint8_t* before = static_cast<const uint8_t*>(State());
  // A copy, because the pointer from State leads to the live block and would compare it with
  // itself.
  std::vector<uint8_t> saved(before, before + INFERENCE_STATE_BYTES);
  Cdialog* d = OpenImportDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(InferenceApp(), app_);
  ASSERT_EQ(ChoiceCount(d, 0), 1);
  EXPECT_EQ(ChoiceText(d, 0, 0), "Zevuruzuro 1Riv");
  ASSERT_EQ(ChoiceCount(d, 1), 2);
  EXPECT_EQ(ChoiceText(d, 1, 0), "D1");
  EXPECT_EQ(ChoiceText(d, 1, 1), "D0");
  const testsupport::OracleResult r =
      testsupport::RunOracle("tests/stats/oracles/inference_app.py", "-", "sample 2.5 3.5 9 1.25");
  std::istringstream want(r.output);
  std::string mean, deviation, n;
  want >> mean >> deviation >> n;
  // The summary holds the mean, the sample deviation and the count, in that order, as the oracle
  // prints them.
  const BcdReal* summary = CurrentImportSummary()->values;
  EXPECT_EQ(Text(summary[0]), mean);
  EXPECT_EQ(Text(summary[1]), deviation);
  EXPECT_EQ(Text(summary[2]), n);
  EXPECT_EQ(Text(d->state->editReals[0]), mean);
  // Keys 2 and 12 move between the two choosers.
  EXPECT_EQ(Key(d, 12), 1);
  EXPECT_EQ(d->state->currentIndex, 1u);
  EXPECT_EQ(Key(d, 2), 1);
  EXPECT_EQ(d->state->currentIndex, 0u);
  // With one sample there is a single chooser in each row, so key 7 has nowhere to go and is not
  // used.
  EXPECT_EQ(Key(d, 7), 0);
  // "Cancel" leaves the block as it was.
  EXPECT_EQ(CloseImportDialog(d, 0), 0);
  EXPECT_EQ(ImportDialog(), nullptr);
  EXPECT_EQ(std::memcmp(saved.data(), State(), INFERENCE_STATE_BYTES), 0);
  // "OK" of kind 0 stores x̄ and n, σ kept; the form shows them.
  d = OpenImportDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CloseImportDialog(d, 1), 0);
  EXPECT_EQ(Slot(SLOT_MEAN1), mean);
  EXPECT_EQ(Slot(SLOT_N1), n);
  // The Z test works with a known σ, so the deviation of the imported column must not replace it.
  EXPECT_EQ(Slot(SLOT_SIGMA1), "0.2887");
  EXPECT_EQ(Text(form->state->editReals[0]), mean);
  EXPECT_EQ(InferenceApp(), app_);
}

TEST_F(InferenceViewsTest, AOneEntryColumnGivesItsMeanAndAnUndefinedDeviation) {
  Column(u"D0:={7}");
  Choose(false, KIND_T1_MEAN);
  OpenNumeric();
  Cdialog* d = OpenImportDialog();
  ASSERT_NE(d, nullptr);
  // The sample deviation divides by n − 1, which is 0 for one value, so it is undefined while the
  // mean is still 7.
  const BcdReal* summary = CurrentImportSummary()->values;
  EXPECT_EQ(Text(summary[0]), "7");
  EXPECT_EQ(Text(summary[2]), "1");
  EXPECT_TRUE(BcdIsUndefined(&summary[1]));
  EXPECT_TRUE(BcdIsUndefined(&d->state->editReals[2])) << "the s field shows nothing";
  // Accepting is allowed in this state, and the undefined deviation goes into the block as it is.
  CloseImportDialog(d, 1);
  const BcdReal s = SlotValue(State(), SLOT_S1);
  EXPECT_TRUE(BcdIsUndefined(&s));
}

TEST_F(InferenceViewsTest, WithoutDataTheImportFlashesAndTheAppStaysCurrent) {
  OpenNumeric();
  // Set by hand, so that its clearing below shows the view was opened again.
  SetFlagBits(Writable(), FLAG_UP_TO_DATE, true);
  EXPECT_EQ(OpenImportDialog(), nullptr);
  EXPECT_EQ(ImportDialog(), nullptr);
  EXPECT_EQ(InferenceApp(), app_);
  // The Numeric view opened again, which asks for a fresh computation.
  EXPECT_FALSE(IsUpToDate(State()));
  EXPECT_NE(InferenceForm(), nullptr);
  EXPECT_EQ(core_->viewWindow, InferenceForm());
}

// Key 12 lowers the level by 0.01 and key 2 raises it, between 0.01 and 0.99. A step that would
// leave this range returns 0 and changes nothing. A step that works also computes again, so the
// results stay up to date.
TEST_F(InferenceViewsTest, TheLevelStepsByAHundredthWithinItsLimits) {
  ASSERT_EQ(OpenInferencePlot(nullptr), 1);
  CInferPlot* plot = GetFocusedInferPlot();
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(IsUpToDate(State()));
  plot->ToggleAdjust();
  // The first step of a held key returns 1 and the following ones 50; the third argument is the
  // key.
  EXPECT_EQ(InferenceLevelStep(plot, 0, 12), 1u);
  EXPECT_EQ(Slot(SLOT_ALPHA), "0.04");
  EXPECT_EQ(InferenceLevelStep(plot, 0, 12), 50u);  // the repeats
  EXPECT_EQ(Slot(SLOT_ALPHA), "0.03");
  EXPECT_TRUE(IsUpToDate(State()));
  SetSlot(Writable(), SLOT_ALPHA, Value("0.01"));
  EXPECT_EQ(InferenceLevelStep(plot, 0, 12), 0u);
  EXPECT_EQ(Slot(SLOT_ALPHA), "0.01");
  SetSlot(Writable(), SLOT_ALPHA, Value("0.99"));
  EXPECT_EQ(InferenceLevelStep(plot, 0, 2), 0u);
  EXPECT_EQ(Slot(SLOT_ALPHA), "0.99");
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = 64;
  EXPECT_EQ(plot->OnKey(&e), 1);
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

// The hooks of the numeric view's row carry what lay over the form, the results or the import
// dialog, through a buffer. Each restore is tried on a freshly opened form, since closing the old
// one took the window above it away.
TEST_F(InferenceViewsTest, TheSavedStateReopensTheResultsViewOrTheImportDialog) {
  const AppViewEntry* row = &app_->header.record->views[APP_VIEW_NUMERIC];
  ASSERT_EQ(row->saveHook, SaveNumericViewState);
  OpenNumeric();
  ASSERT_EQ(CalcAndShowResults(), 1);
  uint32_t length = 0;
  const void* buffer = nullptr;
  // The hook returns a buffer the caller owns; it is released with MemFree once the restore has
  // read it.
  row->saveHook(row, &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  LeaveInferenceForm(nullptr);
  EXPECT_EQ(ShownInferNumView(), nullptr);
  OpenNumeric();
  row->restoreHook(row, buffer, length);
  EXPECT_NE(ShownInferNumView(), nullptr);
  MemFree(const_cast<void*>(buffer));
  // The import dialog the same way.
  LeaveInferenceForm(nullptr);
  Column(u"D1:={1,2,3}");
  OpenNumeric();
  ASSERT_NE(OpenImportDialog(), nullptr);
  // Called while the dialog is open, because the buffer records the window shown at that moment.
  row->saveHook(row, &length, &buffer);
  CloseImportDialog(ImportDialog(), 0);
  LeaveInferenceForm(nullptr);
  OpenNumeric();
  row->restoreHook(row, buffer, length);
  EXPECT_NE(ImportDialog(), nullptr);
  // Only the dialog comes back, not the results, so the buffer tells the two apart.
  EXPECT_EQ(ShownInferNumView(), nullptr);
  MemFree(const_cast<void*>(buffer));
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

// Paints a plot from results put in by hand, so that a test can pick any statistic and degrees of
// freedom without finding inputs that lead to them.
class InferencePlotTest : public InferenceViewsTest {
 protected:
  // The plot of a test whose results are given, painted once.
  CInferPlot* Paint(uint32_t kind, const char* score, uint8_t alternative, const char* df = "0") {
    LeaveInferencePlot(nullptr);
    Choose(false, kind);
    void* state = Writable();
    static_cast<uint8_t*>(state)[ALTERNATIVE_BYTE] = alternative;
    SetSlot(state, SLOT_TEST_SCORE, Value(score));
    SetSlot(state, SLOT_DF, Value(df));
    SetSlot(state, SLOT_SCALE, kBcdOne);
    // Without this flag the opening would compute first and overwrite the score and degrees of
    // freedom just stored.
    SetFlagBits(state, FLAG_UP_TO_DATE, true);
    EXPECT_EQ(OpenInferencePlot(nullptr), 1);
    CInferPlot* plot = GetFocusedInferPlot();
    // Marks the whole plot for drawing, so that Paint does its work and fills columnHeight.
    plot->flags |= WINDOW_REDRAW;
    plot->Paint();
    return plot;
  }
};

// The range is −4 to 4 unless the statistic lies further out: then it reaches the statistic, but
// no further than 30. One-sided tests widen the side they look at (6 gives −4 to 6), and two-sided
// ones both (6 gives −6 to 6).
TEST_F(InferencePlotTest, TheRangeFollowsTheStatistic) {
  struct Case {
    const char* score;
    uint8_t alternative;
    double left, right;
  } cases[] = {
      {"1.5", 0, -4, 4}, {"6", 1, -4, 6}, {"50", 1, -4, 30}, {"-6", 0, -6, 4}, {"6", 2, -6, 6}, {"-50", 2, -30, 30},
  };
  for (const Case& c : cases) {
    CInferPlot* plot = Paint(KIND_Z2_MEAN, c.score, c.alternative);
    EXPECT_EQ(plot->left, c.left) << c.score;
    EXPECT_EQ(plot->right, c.right) << c.score;
  }
}

TEST_F(InferencePlotTest, UpToThirtyDegreesOfFreedomTheCurveIsStudentsT) {
  auto heights = [&](const char* df) {
    CInferPlot* plot = Paint(KIND_T2_MEAN, "1", 2, df);
    // Copied out, because the next call to Paint closes this plot.
    return std::vector<int32_t>(plot->columnHeight, plot->columnHeight + PLOT_COLUMNS);
  };
  // 30 and 31 lie on either side of the switch: above 30 the normal curve is drawn whatever the
  // number, so 31 and 500 must match column for column.
  const std::vector<int32_t> t30 = heights("30"), t31 = heights("31"), t500 = heights("500"), t2 = heights("2");
  EXPECT_EQ(t31, t500);  // the normal density
  EXPECT_NE(t30, t31);
  EXPECT_NE(t2, t30);
}

TEST_F(InferencePlotTest, OpeningThePlotAfterAChangeComputesFirst) {
  Cdialog* form = OpenNumeric();
  EXPECT_EQ(Change(form, 0, "0.3"), 1);
  EXPECT_FALSE(IsUpToDate(State()));
  LeaveInferenceForm(nullptr);
  ASSERT_EQ(OpenInferencePlot(nullptr), 1);
  EXPECT_TRUE(IsUpToDate(State()));
  // The changed mean of 0.3 gives a score near −4.9, so a result of 0, a rejection, shows that the
  // new value was computed with.
  EXPECT_EQ(Slot(SLOT_RESULT), "0");
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

TEST_F(InferenceViewsTest, TheTwoSampleDialogMovesByRowsAndColumnsAndStoresBothSamples) {
  Column(u"D1:={1,2,3,4}");
  Column(u"D2:={10,20}");
  Choose(false, KIND_T2_MEAN);
  OpenNumeric();
  // A proportion has no mean and deviation to import, so its kind has no dialog.
  ASSERT_EQ(ImportStatsForm(KIND_Z1_PROP), nullptr);
  Cdialog* d = OpenImportDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->page, ImportStatsForm(KIND_T2_MEAN));
  // 2 and 12 go to the other row, 7 and 8 to the other chooser of the row.
  EXPECT_EQ(Key(d, 12), 1);
  EXPECT_EQ(d->state->currentIndex, 2u);
  EXPECT_EQ(Key(d, 8), 1);
  EXPECT_EQ(d->state->currentIndex, 3u);
  EXPECT_EQ(Key(d, 2), 1);
  EXPECT_EQ(d->state->currentIndex, 1u);
  EXPECT_EQ(Key(d, 7), 1);
  EXPECT_EQ(d->state->currentIndex, 0u);
  // Sample 2 on D2; a new app in chooser 0 puts chooser 1 back and leaves 2 and 3.
  d->state->choiceValues[3] = 1;
  d->SelectItem(FORM_ITEM_CHOICE, 3);
  // The value is put into the state by hand above, and this event lets the dialog act on it. Item
  // 1 of the column chooser is D2.
  d->Event(FORM_EVENT_CHANGED, 1, intptr_t(3 | FORM_INDEX_CHOICE));
  d->state->choiceValues[1] = 1;
  d->SelectItem(FORM_ITEM_CHOICE, 0);
  d->Event(FORM_EVENT_CHANGED, 0, intptr_t(0 | FORM_INDEX_CHOICE));
  // A column index means something only within its own app's list, so choosing an app resets its
  // column. The other sample is chosen separately and keeps its own.
  EXPECT_EQ(d->state->choiceValues[1], 0u);
  EXPECT_EQ(d->state->choiceValues[3], 1u);
  EXPECT_EQ(CloseImportDialog(d, 1), 0);
  EXPECT_EQ(Slot(SLOT_MEAN1), "2.5");
  EXPECT_EQ(Slot(SLOT_N1), "4");
  // The squares about 2.5 add up to 5, and √(5/3) = 1.29099; for the second sample √(50/1) =
  // 7.07107.
  EXPECT_EQ(Slot(SLOT_S1), "1.29099444874");
  EXPECT_EQ(Slot(SLOT_MEAN2), "15");
  EXPECT_EQ(Slot(SLOT_N2), "2");
  EXPECT_EQ(Slot(SLOT_S2), "7.07106781187");
  // "Calc" now computes with them.
  ASSERT_EQ(CalcAndShowResults(), 1);
  // The difference of the imported means, 2.5 − 15.
  EXPECT_EQ(Slot(SLOT_TEST_VALUE), "-12.5");
}

TEST_F(InferenceViewsTest, OnAndEscCloseTheResultsViewAndOtherKeysAreRefused) {
  OpenNumeric();
  // Each pass opens the results again over the same form, as the key before closed them.
  for (uint8_t key : {uint8_t(4), uint8_t(46)}) {
    ASSERT_EQ(CalcAndShowResults(), 1);
    CInferNumView* view = ShownInferNumView();
    ASSERT_NE(view, nullptr);
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = 20;
    // The hook answers 1 for a refused key as well, so the form below does not receive it; the
    // view staying open is what tells the two cases apart.
    EXPECT_EQ(view->keyHook(view, &e, 1), 1);
    EXPECT_EQ(ShownInferNumView(), view);
    e.words[0] = key;
    EXPECT_EQ(view->keyHook(view, &e, 1), 1);
    EXPECT_EQ(ShownInferNumView(), nullptr) << int(key);
  }
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

TEST_F(InferenceViewsTest, BothStatisticsAppsAreOfferedWithTheirColumnLetters) {
  Column(u"D1:={1,2,3}");
  // Columns are kept by each app, so the second app has to be current while its own column is
  // filled.
  MakeCurrent(u"Zirudurozi 2Rev");
  RunLanguageLine(u"C2:={4,6}");
  app_ = MakeCurrent(u"Inference");
  OpenNumeric();
  Cdialog* d = OpenImportDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(ChoiceCount(d, 0), 2);
  EXPECT_EQ(ChoiceText(d, 0, 0), "Zevuruzuro 1Riv");
  EXPECT_EQ(ChoiceText(d, 0, 1), "Zirudurozi 2Rev");
  d->state->choiceValues[0] = 1;
  // Choosing the other app makes chooser 1 list that app's columns and computes the summary of the
  // first one: (4 + 6)/2 = 5.
  d->Event(FORM_EVENT_CHANGED, 1, intptr_t(0 | FORM_INDEX_CHOICE));
  ASSERT_EQ(ChoiceCount(d, 1), 1);
  EXPECT_EQ(ChoiceText(d, 1, 0), "C2");
  EXPECT_EQ(Text(CurrentImportSummary()->values[0]), "5");
  EXPECT_EQ(InferenceApp(), app_);
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

// A statistics app whose state cannot be read back during the walk: the import refuses and the
// Inference app is current again, not the app being examined.
TEST_F(InferenceViewsTest, AColumnReadThatFailsLeavesTheInferenceAppCurrent) {
  Column(u"D1:={1,2,3}");
  OpenNumeric();
  // Unloaded, so that the walk has to load the app again and needs memory for it.
  CAppInstance::Unload(FindAppInstance(core_.get(), u"Zevuruzuro 1Riv"));
  std::vector<ImportSource> sources;
  mirel::host::FailHeapAfter(0);
  // The outcome is kept in a variable so that the heap works again before the test macros run, as
  // these may allocate too.
  const bool built = BuildImportSources(&sources);
  mirel::host::FailHeapAfter(-1);
  EXPECT_FALSE(built);
  EXPECT_EQ(InferenceApp(), app_);
  // Read again, the column is there.
  EXPECT_TRUE(BuildImportSources(&sources));
  // The same vector is used as in the failed call, and one entry shows that nothing was left over
  // from it.
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].columnCount, 1);
  EXPECT_EQ(InferenceApp(), app_);
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

// Which columns the paint filled, read one pixel above the axis.
std::vector<bool> Shaded(CInferPlot* plot) {
  // A column whose curve rises two pixels or less counts as not shaded, because the pixel above
  // the axis says little there. Tests should look at points where the curve is clearly higher.
  const uint16_t fill = DesktopThemeColour(309);
  std::vector<bool> columns(size_t(plot->width), false);
  for (int32_t x = 1; x < plot->width; ++x)
    columns[size_t(x)] = plot->columnHeight[x] > 2 && plot->GetPixel(x, plot->axisY - 1) == fill;
  return columns;
}
// The column that stands for z in standard units.
int32_t ColumnOf(CInferPlot* plot, double z) {
  // Maps left to column 0 and right to width − 1, rounding to the nearest. On a range of −4 to 4,
  // z = 0 falls in the middle column. Values outside the range give no valid index.
  return int32_t((z - plot->left) / (plot->right - plot->left) * (plot->width - 1) + 0.5);
}

TEST_F(InferencePlotTest, TheShadedColumnsFollowTheBounds) {
  // Two-sided, adjust off: both tails beyond ±1.5, whichever side the statistic lies.
  for (const char* score : {"1.5", "-1.5"}) {
    CInferPlot* plot = Paint(KIND_Z2_MEAN, score, 2);
    const std::vector<bool> shaded = Shaded(plot);
    EXPECT_TRUE(shaded[size_t(ColumnOf(plot, -2))]) << score;
    EXPECT_TRUE(shaded[size_t(ColumnOf(plot, 2))]) << score;
    EXPECT_FALSE(shaded[size_t(ColumnOf(plot, 0))]) << score;
    EXPECT_FALSE(shaded[size_t(ColumnOf(plot, -1))]) << score;
  }
  // "<" with adjust on: the left tail up to the critical score.
  SetSlot(Writable(), SLOT_CRIT_SCORE, Value("-1.64"));
  CInferPlot* plot = Paint(KIND_Z2_MEAN, "0.5", 0);
  // Stored again after the opening, so that the repaint below reads this bound.
  SetSlot(Writable(), SLOT_CRIT_SCORE, Value("-1.64"));
  plot->ToggleAdjust();
  plot->Paint();
  const std::vector<bool> shaded = Shaded(plot);
  EXPECT_TRUE(shaded[size_t(ColumnOf(plot, -2))]);
  // −1.5 lies between the critical score −1.64 and the statistic 0.5, so it would be shaded if the
  // statistic were still the bound.
  EXPECT_FALSE(shaded[size_t(ColumnOf(plot, -1.5))]);
  EXPECT_FALSE(shaded[size_t(ColumnOf(plot, 2))]);
}

}  // namespace
}  // namespace inferencetest
namespace inferencetest {
namespace {

// After "Calc" and "OK" the results are up to date; an accepted import makes them stale, so the
// next "Calc" computes with the imported sample.
TEST_F(InferenceViewsTest, AnImportAfterCalcIsWhatTheNextCalcUses) {
  Column(u"D1:={2.5,3.5,9,1.25}");
  OpenNumeric();
  ASSERT_EQ(CalcAndShowResults(), 1);
  EXPECT_EQ(Slot(SLOT_TEST_VALUE), "0.461368");
  CloseInferNumView();
  // Closing the results keeps them marked as valid. Without this the next "Calc" would compute
  // anyway, and the test would not show that the import made them stale.
  ASSERT_TRUE(IsUpToDate(State()));
  Cdialog* d = OpenImportDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CloseImportDialog(d, 1), 0);
  EXPECT_FALSE(IsUpToDate(State()));
  ASSERT_EQ(CalcAndShowResults(), 1);
  // The mean of the imported column, 16.25/4, in place of the default 0.461368.
  EXPECT_EQ(Slot(SLOT_TEST_VALUE), "4.0625");
  EXPECT_EQ(Slot(SLOT_N1), "4");
}

// A step whose computation fails shows the status's message, stops the repeat and leaves the
// plot blank (the results not up to date).
TEST_F(InferenceViewsTest, AFailingLevelStepShowsItsMessageAndStops) {
  Choose(true, KIND_Z1_PROP);
  SetSlot(Writable(), SLOT_X1, kBcdZero);
  // The plot opens even though an interval for a proportion cannot be computed from no successes;
  // the error appears in a box above it.
  ASSERT_EQ(OpenInferencePlot(nullptr), 1);
  auto* box = dynamic_cast<CMessageBox*>(desktop_->GetFocus(0));
  ASSERT_NE(box, nullptr) << "the opening's computation failed";
  // The box holds the focus, and GetFocusedInferPlot finds the plot only once it is gone.
  CMessageBox::Close(box, MESSAGE_CANCEL);
  CInferPlot* plot = GetFocusedInferPlot();
  ASSERT_NE(plot, nullptr);
  plot->ToggleAdjust();
  EXPECT_EQ(InferenceLevelStep(plot, 0, 12), 0u);
  box = dynamic_cast<CMessageBox*>(desktop_->GetFocus(0));
  ASSERT_NE(box, nullptr);
  // A status's message has the string number 647 plus the status, here 706 for status 59.
  EXPECT_EQ(Narrow(box->Text()), Narrow(GetLangString(647 + 59)));
  EXPECT_FALSE(IsUpToDate(State()));
  // The level was stepped from 0.99 before the computation failed, and the new value is kept.
  EXPECT_EQ(Slot(SLOT_CONF), "0.98");
}

TEST_F(InferencePlotTest, AnIntervalSpansItsBoundsAndItsRangeFollowsTheCriticalScore) {
  struct Case {
    uint32_t kind;
    const char* n;
    double left, right;  // the range in standard units
  } cases[] = {
      {KIND_Z1_MEAN, "50", -3.5, 3.5},
      {KIND_T1_MEAN, "50", -3.5, 3.5},
      // t* of two degrees of freedom is about −9.92: the range reaches it on the left only.
      {KIND_T1_MEAN, "3", -9.92484320092, 3.5},
  };
  for (const Case& c : cases) {
    LeaveInferencePlot(nullptr);
    Choose(true, c.kind);
    SetSlot(Writable(), SLOT_N1, Value(c.n));
    // Makes the opening compute with the new sample size instead of drawing the old results.
    SetFlagBits(Writable(), FLAG_UP_TO_DATE, false);
    ASSERT_EQ(OpenInferencePlot(nullptr), 1);
    CInferPlot* plot = GetFocusedInferPlot();
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(IsUpToDate(State()));
    plot->flags |= WINDOW_REDRAW;
    plot->Paint();
    // The left end may come from a computed quantile and gets a tolerance, while the right end is
    // the fixed 3.5.
    EXPECT_NEAR(plot->left, c.left, 1e-9) << c.kind << " n " << c.n;
    EXPECT_EQ(plot->right, c.right) << c.kind << " n " << c.n;
    // Shaded from the lower to the upper bound: |z| up to |CritScore|, none beyond.
    const BcdReal critical = SlotValue(State(), SLOT_CRIT_SCORE);
    const double z = std::fabs(BcdToDouble(&critical));
    const std::vector<bool> shaded = Shaded(plot);
    // For the Z interval z* is about 2.576, so the point is 0.9 · 2.576 = 2.32. For n = 3 the
    // product would be 8.9, where the curve is too flat to read, and 2.5 is taken.
    const double inside = std::min(0.9 * z, 2.5);  // where the curve stands above the axis
    for (double at : {0.0, -inside, inside}) EXPECT_TRUE(shaded[size_t(ColumnOf(plot, at))]) << at;
    // For the Z interval both points, about ±2.83, lie in the range and must be clear. For n = 3
    // they lie near ±10.9, off the plot, and are skipped so that ColumnOf is not asked for a
    // column that does not exist.
    for (double at : {-1.1 * z, 1.1 * z})
      if (at > plot->left && at < plot->right) EXPECT_FALSE(shaded[size_t(ColumnOf(plot, at))]) << at;
  }
}

}  // namespace
}  // namespace inferencetest
