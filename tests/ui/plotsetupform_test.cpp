// The plot set-up form's hooks over a test form of four number fields and an app whose state
// block starts with its plot window: filling, clearing and resetting from the app, the answers to
// the other messages, and the ranges read back, handed to the form's operation and stored.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/programs/appinstance.h"
#include "numbers/conversions.h"
#include "ui/plotviews/plotsetupform.h"
#include "forms_test_support.h"

namespace {

// Room for the four reals of the plot window with 16 bytes behind them; PutApp and App address
// only the reals.
constexpr uint32_t PLOT_BLOCK_BYTES = 4 * sizeof(BcdReal) + 16;

// Starts from a zeroed real and converts with the library's own routine, so expected values pass
// through the same decimal form as the fields.
BcdReal PlotReal(double v) {
  BcdReal r{};
  DoubleToBcd(v, &r);
  return r;
}

FormEditField PlotField(int32_t y, double preset) {
  FormEditField f;
  f.x = 100, f.y = y, f.width = 100;
  f.flags = FORM_EDIT_NUMERIC;
  f.defaultReal = PlotReal(preset);
  return f;
}
// X min, X max, Y min, Y max; the presets are not the app's.
const FormEditField PLOT_FIELDS[] = {PlotField(30, -1), PlotField(30, 1), PlotField(60, -2), PlotField(60, 2)};

std::vector<PlotRangePair> g_handed;
// Keeps a copy of the ranges rather than the pointer, so a test can still read them once the form
// that handed them over is gone.
void RecordRanges(Cdialog*, const PlotRangePair* ranges) { g_handed.push_back(*ranges); }
const PlotSetupFormOps RECORDING_OPS{RecordRanges};

// A count below 4 leaves the later fields of the table out, which is how a page without a full Y
// pair is made.
FormPage PlotPage(uint32_t fields = 4) {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = fields;
  p.editFields = PLOT_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = PlotSetupMessage;
  p.close = PlotSetupStore;
  return p;
}

class PlotSetupForm : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_handed.clear();
    // These ranges differ from the presets -1, 1, -2 and 2 in each field, so a shown value tells
    // which source it came from.
    PutApp(0, -15.9), PutApp(1, 15.9), PutApp(2, -10.9), PutApp(3, 10.9);
    app_.header.appIndex = 0;
    // The state is an array inside the fixture, not an allocation of its own; TearDown takes the
    // pointer back before app_ is destroyed.
    app_.header.state = block_;
    core->currentApp = &app_;
  }
  void TearDown() override {
    // The form goes first, while its app is still the current one. A test that closes the form
    // itself must set the pointer to null, which makes this delete do nothing.
    delete form;
    app_.header.state = nullptr;
    core->currentApp = nullptr;
    FormTest::TearDown();
  }
  void PutApp(int i, double v) {
    const BcdReal r = PlotReal(v);
    // Copied bytewise because the block is a plain byte array; real i starts at i *
    // sizeof(BcdReal), in the order X min, X max, Y min, Y max.
    std::memcpy(block_ + i * sizeof(BcdReal), &r, sizeof r);
  }
  double App(int i) const {
    BcdReal r;
    std::memcpy(&r, block_ + i * sizeof(BcdReal), sizeof r);
    return BcdToDouble(&r);
  }
  double Shown(uint32_t i) const { return BcdToDouble(&form->state->editReals[i]); }
  std::vector<double> AllShown() const { return {Shown(0), Shown(1), Shown(2), Shown(3)}; }
  Cdialog* Open(const FormPage* page) {
    // The operations travel as the form's integer argument, so the record has to outlive the form;
    // RECORDING_OPS is a constant of the whole file.
    form = CreateForm(page, reinterpret_cast<uintptr_t>(&RECORDING_OPS));
    return form;
  }

  Cdialog* form = nullptr;
  uint8_t block_[PLOT_BLOCK_BYTES] = {};
  CAppInstance app_;
};

using Ranges = std::vector<double>;

TEST_F(PlotSetupForm, FillsBothPairsFromTheAppWhenBuiltAndCleared) {
  const FormPage page = PlotPage();
  Open(&page);
  EXPECT_EQ(AllShown(), (Ranges{-15.9, 15.9, -10.9, 10.9}));
  form->SetRealField(1, PlotReal(99));
  form->SetRealField(2, PlotReal(-99));
  // The app changes behind the open form, so the 5 expected after clearing shows that the ranges
  // are read afresh and not kept from the first fill.
  PutApp(3, 5);
  form->ResetPage(FORM_EVENT_CLEARED);
  EXPECT_EQ(AllShown(), (Ranges{-15.9, 15.9, -10.9, 5}));
}

TEST_F(PlotSetupForm, AnAppWithoutAPlotWindowKeepsThePresets) {
  // Only the index differs from the other tests: the block still holds four ranges, yet none of
  // them may reach the fields.
  app_.header.appIndex = 4;
  const FormPage page = PlotPage();
  Open(&page);
  EXPECT_EQ(AllShown(), (Ranges{-1, 1, -2, 2}));
}

TEST_F(PlotSetupForm, AResetFieldTakesItsPairFromTheApp) {
  const FormPage page = PlotPage();
  Open(&page);
  // The fields become 50, 51, 52 and 53, values found neither in the app nor in the presets, so an
  // untouched pair stands out from a refilled one.
  for (uint32_t i = 0; i < 4; ++i) form->SetRealField(i, PlotReal(50 + i));
  PutApp(2, -7);
  // Field 3 is Y max, but its reset also brings Y min to the app's new -7, while the X pair stays
  // at 50 and 51.
  form->SelectItem(FORM_ITEM_EDIT, 3);
  form->ResetCurrentItem();  // the Y pair refilled, not field 3's preset 2
  EXPECT_EQ(AllShown(), (Ranges{50, 51, -7, 10.9}));
  form->SelectItem(FORM_ITEM_EDIT, 0);
  form->ResetCurrentItem();
  EXPECT_EQ(AllShown(), (Ranges{-15.9, 15.9, -7, 10.9}));
}

TEST_F(PlotSetupForm, AnswersTheOtherMessages) {
  const FormPage page = PlotPage();
  Open(&page);
  const intptr_t junk = 0x5A5A5A5A;  // data is never read
  EXPECT_EQ(PlotSetupMessage(form, FORM_EVENT_CHANGED, junk, 0), 1);
  EXPECT_EQ(PlotSetupMessage(form, FORM_EVENT_BUILT, junk, 0), 0);
  EXPECT_EQ(PlotSetupMessage(form, FORM_EVENT_CLEARED, junk, 0), 0);
  for (int32_t m : {1, 2, 4, 7, 8, 9, 10, 11}) EXPECT_EQ(PlotSetupMessage(form, m, junk, 0), 0) << m;
  // A reset of an item that is not a range field is the form's own.
  EXPECT_EQ(PlotSetupMessage(form, FORM_EVENT_RESET_ITEM, 0, 0 | FORM_ITEM_CHOICE << 8), 0);
  // The last argument holds the item's index in its low byte and its kind from bit 8 up; index 7
  // lies past the page's four fields.
  EXPECT_EQ(PlotSetupMessage(form, FORM_EVENT_RESET_ITEM, 0, 7 | FORM_ITEM_EDIT << 8), 0);
}

TEST_F(PlotSetupForm, OkStoresTheRangesAndCancelOnlyHandsThemOn) {
  const FormPage page = PlotPage();
  Open(&page);
  form->SetRealField(0, PlotReal(-3));
  form->SetRealField(3, PlotReal(4.5));
  // Cancelling ends the form, so the pointer is cleared below to keep TearDown from deleting it
  // again.
  FormCancel();
  form = nullptr;
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_EQ(BcdToDouble(&g_handed[0].x.min), -3);
  EXPECT_EQ(BcdToDouble(&g_handed[0].y.max), 4.5);
  EXPECT_EQ((Ranges{App(0), App(1), App(2), App(3)}), (Ranges{-15.9, 15.9, -10.9, 10.9}));

  Open(&page);
  form->SetRealField(0, PlotReal(-3));
  form->SetRealField(3, PlotReal(4.5));
  // Takes any flag left by earlier steps, so that the 1 read after FormOk can only come from
  // storing the ranges.
  CAppInstance::TakeWrittenFlag(&app_);
  FormOk();
  form = nullptr;
  // The record is not cleared between the two forms: one entry from the cancel and exactly one
  // more from OK make 2.
  ASSERT_EQ(g_handed.size(), 2u);
  EXPECT_EQ((Ranges{App(0), App(1), App(2), App(3)}), (Ranges{-3, 15.9, -10.9, 4.5}));
  EXPECT_EQ(CAppInstance::TakeWrittenFlag(&app_), 1);  // saved with the app
  // The ranges are written into the existing block; the app's state pointer is not replaced.
  EXPECT_EQ(app_.header.state, block_);
}

TEST_F(PlotSetupForm, RangePairsAreTwoNumberFieldsEach) {
  FormEditField textFields[4] = {PLOT_FIELDS[0], PLOT_FIELDS[1], PLOT_FIELDS[2], PLOT_FIELDS[3]};
  // Without the numeric flag field 3 is no number field, so the Y pair fails although all four
  // fields are there.
  textFields[3].flags = 0;
  struct Case {
    uint32_t fields;
    const FormEditField* table;
    bool x, y;
  } cases[] = {{4, PLOT_FIELDS, true, true}, {3, PLOT_FIELDS, true, false}, {1, PLOT_FIELDS, false, false},
               {4, textFields, true, false}};
  for (const Case& c : cases) {
    FormPage page = PlotPage(c.fields);
    page.editFields = c.table;
    Open(&page);
    FormRangeFields out{99, 99};
    EXPECT_EQ(FormRangePair(&out, form, FORM_RANGE_X), c.x) << c.fields;
    EXPECT_EQ(FormRangePair(&out, form, FORM_RANGE_Y), c.y) << c.fields;
    // Only the X and Y selectors name a pair; 2 is refused even on a page with all four number
    // fields.
    EXPECT_FALSE(FormRangePair(&out, form, 2));
    // A form without both pairs stores nothing.
    if (!c.y) {
      PutApp(0, -15.9);
      // The close hook is called directly and still answers 1 when it has nothing to store.
      EXPECT_EQ(PlotSetupStore(form, 1), 1);
      EXPECT_EQ(App(0), -15.9);
    }
    // Each round opens its own form, and Open overwrites the pointer, so the old form has to go
    // before the next round.
    delete form;
    form = nullptr;
  }
}

}  // namespace
