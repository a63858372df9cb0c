// The form callbacks that bind items to the current app's data: real values of its state block,
// check boxes and choices on bits of an app flag word, "%.5g" texts against Python, the fields
// filled from value objects, and the settings bindings' slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "numbers/conversions.h"
#include "tests/support/oracle.h"
#include "ui/forms/appformevents.h"
#include "forms_test_support.h"

namespace {

constexpr uint32_t BLOCK_BYTES = 96;
constexpr uint32_t MESSAGE = 671;

// Tests compare doubles but the forms store BcdReal, so these helpers convert at the edge.
BcdReal Real(double v) {
  BcdReal r{};
  DoubleToBcd(v, &r);
  return r;
}
// The index counts 4-byte words, as in the bindings: index 8 is byte 32. Copying with memcpy asks
// no alignment of the byte block.
double At(const uint8_t* block, uint32_t index) {
  BcdReal r{};
  std::memcpy(&r, block + index * 4, sizeof r);
  return BcdToDouble(&r);
}
void Put(uint8_t* block, uint32_t index, double v) {
  const BcdReal r = Real(v);
  std::memcpy(block + index * 4, &r, sizeof r);
}

// Zero counts as refused too, not just negative values.
int32_t Positive(const BcdReal* v) { return BcdToDouble(v) > 0 ? 1 : 0; }

// Three edit fields on the reals at word indices 0, 4 and 8 of the state block.
const AppValueBinding BINDINGS[] = {{0, Positive, MESSAGE}, {4, Positive, 0}, {8, nullptr, 0}};

FormEditField NumericField(int32_t y) {
  FormEditField f;
  f.x = 100, f.y = y, f.width = 100;
  f.flags = FORM_EDIT_NUMERIC;
  return f;
}
// Field i belongs to BINDINGS[i], so both arrays need the same order and length, and the count 3
// passed below has to follow them.
const FormEditField FIELDS[] = {NumericField(30), NumericField(60), NumericField(90)};

// Read when an event arrives, so a test can change the mode for a page that is a constant. A test
// that changes it has to put back 1 for the others.
int32_t g_mode = 1;
int32_t ValuesEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  return AppValuesFormEvents(form, event, a, b, BINDINGS, 3, g_mode);
}
// A lambda called on the spot lets the page be filled by field name and still be const.
const FormPage VALUES_PAGE = [] {
  FormPage p;
  p.editFieldCount = 3;
  p.editFields = FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = ValuesEvents;
  return p;
}();

class AppForms : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    std::memset(state_, 0, sizeof state_);
    std::memset(defaults_, 0, sizeof defaults_);
    // The block is written directly, past the validators: -2 at index 4 would fail Positive, yet
    // it has to be shown as it stands. The defaults below are different numbers, so a test can
    // tell a reset from an untouched value.
    Put(state_, 0, 1.5), Put(state_, 4, -2), Put(state_, 8, 1e20);
    Put(defaults_, 0, 10), Put(defaults_, 4, 20), Put(defaults_, 8, 30);
    header_ = AppHeader{};
    header_.state = defaults_;
    headers_[0] = &header_;
    // The startup services outlive the test, so their header table is kept here and put back in
    // TearDown. Only entry 0 of the replacement is filled, matching appIndex 0 of the app; its
    // state supplies the defaults that resets write.
    savedHeaders_ = Startup().appHeaders;
    MutableStartupServices()->appHeaders = headers_;
    app_.header.appIndex = 0;
    app_.header.state = state_;
    core->currentApp = &app_;
  }
  void TearDown() override {
    // form is null for tests that made none or deleted it themselves, and deleting null does
    // nothing.
    delete form;
    // The block is an array inside this fixture, not memory the app owns, so the app lets go of it
    // here.
    app_.header.state = nullptr;
    core->currentApp = nullptr;
    MutableStartupServices()->appHeaders = savedHeaders_;
    FormTest::TearDown();
  }
  // Reads the form's own copy of a value, where At reads the app's block. Checking both shows that
  // display and storage agree.
  double Shown(uint32_t i) const { return BcdToDouble(&form->state->editReals[i]); }

  Cdialog* form = nullptr;
  uint8_t state_[BLOCK_BYTES] = {};
  uint8_t defaults_[BLOCK_BYTES] = {};
  AppHeader header_{};
  const AppHeader* headers_[18] = {};
  const AppHeader* const* savedHeaders_ = nullptr;
  CAppInstance app_;
};

TEST_F(AppForms, ValuesFillFromTheLastFieldToTheFirst) {
  std::vector<uint32_t> order;
  // A static needs no capture, so the lambda stays free of captures and can serve as a plain
  // callback, like ValuesEvents.
  static std::vector<uint32_t>* seen;
  seen = &order;
  FormPage page = VALUES_PAGE;
  page.event = [](Cdialog* f, int32_t event, intptr_t a, intptr_t b) -> int32_t {
    // For this event b is the field's index. Other events pass through unrecorded.
    if (event == FORM_EVENT_DISPLAY_TEXT) seen->push_back(uint32_t(b));
    return AppValuesFormEvents(f, event, a, b, BINDINGS, 3, 1);
  };
  form = CreateForm(&page, 0);
  ASSERT_GE(order.size(), 3u);
  // Only the last three entries are compared, so display events sent earlier while the form is
  // being created do not matter.
  EXPECT_EQ(std::vector<uint32_t>(order.end() - 3, order.end()), (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_EQ(Shown(0), 1.5);
  EXPECT_EQ(Shown(1), -2);
  EXPECT_EQ(Shown(2), 1e20);
}

TEST_F(AppForms, ARefusingValidatorRefusesOnlyWithAMessage) {
  form = CreateForm(&VALUES_PAGE, 0);
  struct Case {
    uint32_t field;
    double typed;
    int32_t answer;
    uint32_t pending;
    double stored;
  } cases[] = {
      {0, -1, 0, MESSAGE, 1.5},  // refused, the message pending, the value kept
      {0, 7, 1, 0, 7},
      {1, -5, 1, 0, -5},  // refused by a validator without a message: accepted
      {2, -9, 1, 0, -9},  // no validator
  };
  // The rows share one form and run in order: field 0 still holds 1.5 from SetUp when -1 is
  // refused, and only then takes 7.
  for (const Case& c : cases) {
    // Cleared for each row, or the message of the first refusal would still be pending in the rows
    // that expect 0.
    form->pendingRejection = 0;
    form->SelectItem(FORM_ITEM_EDIT, c.field);
    EXPECT_EQ(form->StoreReal(Real(c.typed)), c.answer) << c.field << " " << c.typed;
    EXPECT_EQ(form->pendingRejection, c.pending);
    // The row names a field, the block wants a word index: field 2 is index 8.
    EXPECT_EQ(At(state_, BINDINGS[c.field].index), c.stored);
  }
}

TEST_F(AppForms, ChangesResetsAndClearsMarkTheAppByMode) {
  struct Case {
    int32_t mode;
    int32_t action;  // 0 a typed value, 1 the item reset, 2 the page cleared
    uint32_t flags;
  } cases[] = {
      {1, 0, APP_FLAG_STATE_CHANGED}, {0, 0, APP_FLAG_STATE_CHANGED | APP_FLAG_STATE_WRITTEN},
      {1, 1, APP_FLAG_STATE_CHANGED}, {0, 1, APP_FLAG_STATE_CHANGED | APP_FLAG_STATE_WRITTEN},
      {1, 2, APP_FLAG_STATE_CHANGED}, {0, 2, APP_FLAG_STATE_CHANGED | APP_FLAG_STATE_WRITTEN},
  };
  for (const Case& c : cases) {
    g_mode = c.mode;
    // Earlier rows left 3 or 20 here. The value goes back before the form is created, since the
    // form reads it then.
    Put(state_, 4, -2);
    form = CreateForm(&VALUES_PAGE, 0);
    // Cleared after the form is created, so the check below sees only the marks set by the action
    // itself.
    app_.flags = 0;
    form->SelectItem(FORM_ITEM_EDIT, 1);
    if (c.action == 0) {
      form->StoreReal(Real(3));
      EXPECT_EQ(At(state_, 4), 3);
    } else if (c.action == 1) {
      form->ResetCurrentItem();
      EXPECT_EQ(At(state_, 4), 20);
      EXPECT_EQ(Shown(1), 20);
    } else {
      form->ResetPage(FORM_EVENT_CLEARED);
      // A cleared page resets all three fields, not just the selected one; the selected field is
      // 1, so fields 0 and 2 are the ones checked.
      EXPECT_EQ(At(state_, 0), 10);
      EXPECT_EQ(At(state_, 8), 30);
      EXPECT_EQ(Shown(0), 10);
      EXPECT_EQ(Shown(2), 30);
    }
    EXPECT_EQ(app_.flags, c.flags) << "mode " << c.mode << " action " << c.action;
    delete form;
    // Without this, TearDown would delete the last form a second time.
    form = nullptr;
  }
  g_mode = 1;
}

// ---- The flag word ----

uint32_t g_word = 0;
// Bits 0-3 are the check boxes, bits 4-5 choice 0 and bits 6-7 choice 1. 0xA5 is 10 10 0101 in
// binary: 2, 2 and boxes 0 and 2.
const AppFlagWord FLAGS{&g_word, 0xA5};  // defaults: boxes 0 and 2, choice 0 = 2, choice 1 = 2

// One box more than there are bits for, so that the test can show the fifth leaves the word alone.
const FormCheckBox BOXES[] = {[] { FormCheckBox b; b.x = 40, b.y = 30; return b; }(),
                              [] { FormCheckBox b; b.x = 80, b.y = 30; return b; }(),
                              [] { FormCheckBox b; b.x = 120, b.y = 30; return b; }(),
                              [] { FormCheckBox b; b.x = 160, b.y = 30; return b; }(),
                              [] { FormCheckBox b; b.x = 200, b.y = 30; return b; }()};
const char16_t* Entry(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const t[] = {u"a", u"b", u"c", u"d"};
  // The mask keeps any index inside the four entries, which are also the four values that two bits
  // can hold.
  return t[index & 3];
}
TextRows g_rows(Entry, 4);
FormChoice Pick(int32_t y) {
  FormChoice c;
  c.x = 100, c.y = y, c.width = 80;
  c.entries = &g_rows.list;
  return c;
}
const FormChoice CHOICES[] = {Pick(60), Pick(90), Pick(120)};
int32_t FlagEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // Both handlers run for each event before their answers are joined. Writing this with || would
  // skip the choices whenever the check boxes answered nonzero.
  const int32_t boxes = AppFlagsCheckBoxEvents(form, event, a, b, FLAGS);
  const int32_t choices = AppFlagsChoiceEvents(form, event, a, b, FLAGS);
  return boxes | choices;
}
const FormPage FLAG_PAGE = [] {
  FormPage p;
  p.checkBoxCount = 5;
  p.checkBoxes = BOXES;
  p.choiceCount = 3;
  p.choices = CHOICES;
  p.event = FlagEvents;
  return p;
}();

TEST_F(AppForms, CheckBoxesAndChoicesMoveTheirBitsUnderTheMaskedUpdate) {
  // The upper 24 bits are all set, so an update that wrote more than its own bits would show up in
  // the comparisons.
  g_word = 0xFFFFFF00u | 0x6Au;  // boxes 1 and 3; choice 0 = 2, choice 1 = 1
  form = CreateForm(&FLAG_PAGE, 0);
  EXPECT_EQ(form->state->checked & 0xF, 0xAu);
  EXPECT_EQ(form->state->choiceValues[0], 2u);
  EXPECT_EQ(form->state->choiceValues[1], 1u);
  struct Case {
    uint32_t kind, index, value;
    uint32_t word;
  } cases[] = {
      {FORM_ITEM_CHECK_BOX, 0, 1, 0xFFFFFF6Bu},
      {FORM_ITEM_CHECK_BOX, 3, 0, 0xFFFFFF63u},
      {FORM_ITEM_CHECK_BOX, 4, 1, 0xFFFFFF63u},  // box 4 has no bit
      {FORM_ITEM_CHOICE, 0, 1, 0xFFFFFF53u},
      {FORM_ITEM_CHOICE, 1, 3, 0xFFFFFFD3u},
      {FORM_ITEM_CHOICE, 2, 0, 0xFFFFFFD3u},  // only choice 1 moves bits 6-7
  };
  // Each row starts from the word the row before left. Choice 0 set to 1 turns bits 4-5 from 10 to
  // 01, so 0x63 becomes 0x53; choice 1 set to 3 then fills bits 6-7 and gives 0xD3.
  for (const Case& c : cases) {
    form->SelectItem(c.kind, c.index);
    if (c.kind == FORM_ITEM_CHECK_BOX)
      form->SetCheckBox(int32_t(c.value));
    else
      form->SetChoice(c.value);
    EXPECT_EQ(g_word, c.word) << c.kind << " " << c.index;
  }
  // A reset of one item takes the default flags' bit or value.
  form->SelectItem(FORM_ITEM_CHECK_BOX, 2);  // default on, now off
  // The low four bits were 0x3; the default sets bit 2, giving 0x7. The next reset takes bit 1
  // away again, giving 0x5.
  form->ResetCurrentItem();
  EXPECT_EQ(g_word & 0xF, 0x7u);
  form->SelectItem(FORM_ITEM_CHECK_BOX, 1);  // default off, now on
  form->ResetCurrentItem();
  EXPECT_EQ(g_word & 0xF, 0x5u);
  form->SelectItem(FORM_ITEM_CHOICE, 1);
  form->ResetCurrentItem();
  EXPECT_EQ((g_word >> 6) & 3, 2u);
  // Clearing the page writes bits 0-7 of the defaults and shows them.
  g_word = 0xFFFFFF5Au;
  form->ResetPage(FORM_EVENT_CLEARED);
  // 0x5A is the exact complement of 0xA5, so each of the eight bits has to change, while the upper
  // 24 must stay.
  EXPECT_EQ(g_word, 0xFFFFFFA5u);
  EXPECT_EQ(form->state->checked & 0xF, 0x5u);
  EXPECT_EQ(form->state->choiceValues[0], 2u);
  EXPECT_EQ(form->state->choiceValues[1], 2u);
}

// ---- Formatted numbers, value objects, settings slots ----

TEST_F(AppForms, FormatDoubleIsThePercentPointFiveG) {
  // The values cover signed zero, a subnormal, the largest double and both sides of the switch to
  // an exponent: %.5g writes 12345 plainly but 100000 as 1e+05, and 0.0001 plainly but 1e-5 as
  // 1e-05. 99999.5 crosses that limit only through rounding.
  const double values[] = {0, -0.0, 1, -1, 123456, 12345, 1.23456789, -98765.4321, 1e-5, 0.0001, 3.14159e-300,
                           -2.5e-310, 1e300, 1.7976931348623157e308, 100000, 99999.5, -7, 2.0, 1e15};
  const std::string file = testsupport::TempCaseFile("format-double");
  {
    // The inner block closes the stream, so the whole file is on disk before the oracle reads it.
    std::ofstream out(file);
    // In scientific form this gives 18 significant digits; 17 are enough for any double to be read
    // back exactly.
    out.precision(17);
    for (double v : values) out << std::scientific << v << '\n';
  }
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/ui/oracles/format_double.py", file);
  // Removed before the assertion, which would leave the test and the file behind on failure.
  std::remove(file.c_str());
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  std::istringstream expected(oracle.output);
  for (double v : values) {
    std::string want;
    expected >> want;
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // The low word goes first: 1.0 has the bits 0x3FF0000000000000 and is passed as 0 and
    // 0x3FF00000.
    const char16_t* text = FormatDouble(uint32_t(bits), uint32_t(bits >> 32));
    EXPECT_EQ(std::string(text, text + std::char_traits<char16_t>::length(text)), want) << v;
  }
}

TEST_F(AppForms, SettingsSlotsCountTheEarlierPages) {
  // Page 0: choice, check, text; page 1: two texts, check; page 2: choice, text.
  const uint8_t counts[] = {3, 2, 2};
  const uint8_t kinds[] = {1, 2, 4, 5, 3, 1, 4};
  uint8_t block[256] = {};
  // The 4 is the number of ints over all pages: two on page 0 and one on each of the others. The
  // texts begin behind them, at byte 16.
  const SettingsBinding binding{3, counts, kinds, 4, block};
  EXPECT_EQ(SettingsTextSlot(&binding, 0), block + 16);
  // Text slots are 12 bytes each, so slot 3 is 16 + 3 * 12 = 52, which is also where the texts of
  // page 2 begin.
  EXPECT_EQ(SettingsTextSlot(&binding, 3), block + 16 + 36);
  struct Case {
    uint32_t page;
    ptrdiff_t ints, texts;
  } cases[] = {{0, 0, 16}, {1, 8, 16 + 12}, {2, 12, 16 + 36}};
  // Page 1 starts behind two ints and one text, at bytes 8 and 28. Its two items take up one int
  // and two text slots, which puts page 2 at 12 and 52.
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsPageInts(&binding, c.page) - block, c.ints) << c.page;
    EXPECT_EQ(SettingsPageTexts(&binding, c.page) - block, c.texts) << c.page;
  }
}

}  // namespace
