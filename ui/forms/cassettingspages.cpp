/*
 * Describes the two-page CAS settings form in static tables and moves its values to and from the
 * CAS context through a set of optional callbacks. Page 1 holds choices and switches, page 2
 * numeric limits that CheckCasLimit clamps against a table of ranges before they reach the
 * context. Changes take effect at once, because the changed event stores the whole page. A clear
 * fills in the defaults and then stores them the same way. The view functions at the end create
 * the form and take it down with whatever is open above it.
 */
#include "ui/forms/cassettingspages.h"

#include <cmath>

#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "core/uishared/cascontextsettings.h"
#include "numbers/conversions.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/forms/stringchoices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/titlebar/titlebar.h"

namespace {

// Text identifiers of the two pages.
enum : uint32_t {
  TEXT_ANGLE_MEASURE = 17, TEXT_NUMBER_FORMAT = 18, TEXT_RADIANS = 21, TEXT_DEGREES = 22,
  TEXT_CHOOSE_ANGLE = 23, TEXT_STANDARD = 24, TEXT_SCIENTIFIC = 26, TEXT_ENGINEERING = 27,
  TEXT_CHOOSE_FORMAT = 30, TEXT_CHOOSE_DIGITS = 38, TEXT_RECURSIVE_EVALUATION = 39,
  TEXT_RECURSIVE_REPLACEMENT = 41, TEXT_EPSILON = 43, TEXT_RECURSIVE_FUNCTION = 45, TEXT_PROBABILITY = 47,
  TEXT_EXACT = 49, TEXT_EXACT_HELP = 50, TEXT_NEWTON = 52, TEXT_USE_I = 54, TEXT_USE_I_HELP = 55,
  TEXT_COMPLEX = 56, TEXT_COMPLEX_HELP = 57, TEXT_INCREASING = 58, TEXT_INCREASING_HELP = 59,
  TEXT_PRINCIPAL = 60, TEXT_PRINCIPAL_HELP = 61, TEXT_USE_SQRT = 62, TEXT_USE_SQRT_HELP = 63,
  TEXT_APPARENT_INTEGERS_HELP = 64, TEXT_NONE = 483, TEXT_OCTAL = 1700, TEXT_DECIMAL = 1701, TEXT_HEX = 1702,
  TEXT_CHOOSE_BASE = 1703, TEXT_INTEGERS = 1704, TEXT_MAXIMUM = 2091, TEXT_MINIMUM = 2092, TEXT_SIMPLIFY = 2168,
  TEXT_CHOOSE_SIMPLIFY = 2539,
};

// These values index choiceValues and must follow the order of PAGE1_CHOICES.
enum PageOneChoice : uint32_t { CHOICE_ANGLE = 0, CHOICE_FORMAT = 1, CHOICE_DIGITS = 2, CHOICE_BASE = 3, CHOICE_SIMPLIFY = 4 };
constexpr int32_t DIGIT_ENTRIES = 12;
// Boxes 0, 1, 3 and 5. These are states as the user sees them, before the inversion: StorePage1
// turns them into switches 0x2B ^ 0x22 = 0x09.
constexpr uint32_t RESET_CHECKED = 0x2B;
// Bits whose CAS switch means the opposite of the box (approximate results, all solutions).
constexpr uint32_t INVERTED_BITS = 1u << 1 | 1u << 5;

const CasContextSettings& Cas() { return GetCasContextSettings(); }

// ---- Entries of the choices ----

const StringChoices ANGLE_ENTRIES{TEXT_RADIANS, TEXT_DEGREES};
// An entry's position is the very value exchanged with the CAS context, here and in the two lists
// below, so reordering entries changes their meaning.
const StringChoices FORMAT_ENTRIES{TEXT_STANDARD, TEXT_SCIENTIFIC, TEXT_ENGINEERING};
const StringChoices BASE_ENTRIES{TEXT_DECIMAL, TEXT_HEX, TEXT_OCTAL};
const StringChoices SIMPLIFY_ENTRIES{TEXT_NONE, TEXT_MINIMUM, TEXT_MAXIMUM};

// Entry 0 reads "1", so an entry's index is one less than the number of digits. An index outside
// the list gives an empty text.
const char16_t* DigitText(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const texts[DIGIT_ENTRIES] = {u"1", u"2", u"3", u"4",  u"5",  u"6",
                                                       u"7", u"8", u"9", u"10", u"11", u"12"};
  return index >= 0 && index < DIGIT_ENTRIES ? texts[index] : u"";
}
const NumberedChoices DIGIT_ENTRIES_LIST{DigitText, DIGIT_ENTRIES};

// ---- Page 1 ----

constexpr int32_t CHOICE_X = 130, CHOICE_WIDTH = 120, DIGITS_X = 258, DIGITS_WIDTH = 48;
constexpr int32_t ROW_Y = 28, ROW_STEP = 24, LEFT_BOX_X = 110, RIGHT_BOX_X = 270;

FormChoice Choice(int32_t x, int32_t row, int32_t width, const TChooseItem* entries, uint32_t help, uint32_t label) {
  FormChoice c;
  c.x = x;
  // Rows are turned into pixels here; row 2 lies at 28 + 2 × 24 = 76.
  c.y = ROW_Y + row * ROW_STEP;
  c.width = width;
  c.entries = entries;
  c.helpTextId = help;
  c.label.textId = label;
  return c;
}

const FormChoice PAGE1_CHOICES[] = {
    Choice(CHOICE_X, 0, CHOICE_WIDTH, &ANGLE_ENTRIES.list, TEXT_CHOOSE_ANGLE, TEXT_ANGLE_MEASURE),
    Choice(CHOICE_X, 1, CHOICE_WIDTH, &FORMAT_ENTRIES.list, TEXT_CHOOSE_FORMAT, TEXT_NUMBER_FORMAT),
    [] {
      // Shares row 1 with the number format to its left, so it has no label of its own.
      FormChoice c = Choice(DIGITS_X, 1, DIGITS_WIDTH, &DIGIT_ENTRIES_LIST.list, TEXT_CHOOSE_DIGITS, 0);
      // Makes Cdialog::CurrentItemEditable treat this choice as editable, which the other choices
      // of the page are not.
      c.typedValue = 1;
      return c;
    }(),
    Choice(CHOICE_X, 2, CHOICE_WIDTH, &BASE_ENTRIES.list, TEXT_CHOOSE_BASE, TEXT_INTEGERS),
    Choice(CHOICE_X, 3, CHOICE_WIDTH, &SIMPLIFY_ENTRIES.list, TEXT_CHOOSE_SIMPLIFY, TEXT_SIMPLIFY),
};

FormCheckBox Box(int32_t x, int32_t row, uint32_t help, uint32_t label) {
  FormCheckBox b;
  b.x = x;
  b.y = ROW_Y + row * ROW_STEP;
  b.helpTextId = help;
  b.label.textId = label;
  return b;
}

// Box i is bit i of the page's checked mask and stands for CasSwitch(i), so a box's place in this
// array is fixed by its switch and not by its position on the screen.
const FormCheckBox PAGE1_BOXES[] = {
    Box(RIGHT_BOX_X, 2, TEXT_APPARENT_INTEGERS_HELP, 0),
    Box(LEFT_BOX_X, 4, TEXT_EXACT_HELP, TEXT_EXACT),
    Box(RIGHT_BOX_X, 4, TEXT_COMPLEX_HELP, TEXT_COMPLEX),
    Box(LEFT_BOX_X, 5, TEXT_USE_SQRT_HELP, TEXT_USE_SQRT),
    Box(RIGHT_BOX_X, 5, TEXT_USE_I_HELP, TEXT_USE_I),
    Box(LEFT_BOX_X, 6, TEXT_PRINCIPAL_HELP, TEXT_PRINCIPAL),
    Box(RIGHT_BOX_X, 6, TEXT_INCREASING_HELP, TEXT_INCREASING),
};

// ---- Page 2 ----

struct LimitRange {
  double low, high, fallback;
  bool integer;
};
// Indexed by CasLimitField. Integer ranges have whole bounds, so cutting off the fraction of a
// clamped value cannot take it out of its range.
const LimitRange LIMITS[CAS_LIMIT_COUNT] = {
    {1, 100, 25, true}, {1, 100, 1, true}, {0, 100, 100, true},
    {0, 0.01, 1e-12, false}, {0, 1e-4, 1e-15, false}, {10, 100, 20, true},
};

constexpr int32_t FIELD_X = 190, FIELD_WIDTH = 110;

// row is both the line on the screen and the index into LIMITS, so the fields must appear in the
// order of CasLimitField.
FormEditField LimitField(int32_t row, uint32_t label) {
  FormEditField f;
  f.x = FIELD_X;
  f.y = ROW_Y + row * ROW_STEP;
  f.width = FIELD_WIDTH;
  f.flags = FORM_EDIT_NUMERIC;
  // Resetting a single field stores this value, since the page's handler leaves that event to the
  // form.
  DoubleToBcd(LIMITS[row].fallback, &f.defaultReal);
  f.label.textId = label;
  return f;
}

const FormEditField PAGE2_FIELDS[] = {
    LimitField(CAS_FIELD_EVALUATION, TEXT_RECURSIVE_EVALUATION),
    LimitField(CAS_FIELD_REPLACEMENT, TEXT_RECURSIVE_REPLACEMENT),
    LimitField(CAS_FIELD_FUNCTION, TEXT_RECURSIVE_FUNCTION),
    LimitField(CAS_FIELD_EPSILON, TEXT_EPSILON),
    LimitField(CAS_FIELD_PROBABILITY, TEXT_PROBABILITY),
    LimitField(CAS_FIELD_NEWTON, TEXT_NEWTON),
};

// The pages point at each other, so one has to be declared ahead. PAGE1 takes only the address and
// does not read PAGE2 while it is being built.
extern const FormPage PAGE2;

const FormPage PAGE1 = [] {
  FormPage p;
  p.choiceCount = sizeof PAGE1_CHOICES / sizeof PAGE1_CHOICES[0];
  p.choices = PAGE1_CHOICES;
  p.checkBoxCount = sizeof PAGE1_BOXES / sizeof PAGE1_BOXES[0];
  p.checkBoxes = PAGE1_BOXES;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.nextPage = &PAGE2;
  p.event = CasSettingsPage1Events;
  p.titleTextId = TEXT_CAS_SETTINGS;
  p.helpTopic = HELP_TOPIC_GENERAL;
  return p;
}();

const FormPage PAGE2 = [] {
  FormPage p;
  p.editFieldCount = sizeof PAGE2_FIELDS / sizeof PAGE2_FIELDS[0];
  p.editFields = PAGE2_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.previousPage = &PAGE1;
  p.event = CasSettingsPage2Events;
  p.titleTextId = TEXT_CAS_SETTINGS;
  p.helpTopic = HELP_TOPIC_GENERAL;
  return p;
}();

// ---- Page 1's values ----

void LoadPage1(Cdialog* form) {
  FormPageState* s = form->state;
  const CasContextSettings& cas = Cas();
  s->choiceValues[CHOICE_ANGLE] = cas.radians && !cas.radians() ? 1 : 0;
  s->choiceValues[CHOICE_FORMAT] = cas.numberFormat ? uint32_t(cas.numberFormat()) : 0;
  const int32_t digits = cas.digits ? cas.digits() - 1 : DIGIT_ENTRIES - 1;
  // The context counts digits from 1 and the list from 0: 5 digits are entry 4, 0 digits give
  // entry 0 and 20 digits give entry 11.
  s->choiceValues[CHOICE_DIGITS] = uint32_t(digits < 0 ? 0 : digits >= DIGIT_ENTRIES ? DIGIT_ENTRIES - 1 : digits);
  s->choiceValues[CHOICE_BASE] = cas.integerBase ? uint32_t(cas.integerBase()) : 0;
  s->choiceValues[CHOICE_SIMPLIFY] = cas.simplification ? uint32_t(cas.simplification()) : 0;
  uint32_t checked = 0;
  for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i)
    if (cas.switchOn && cas.switchOn(CasSwitch(i))) checked |= 1u << i;
  // With switches 0 and 1 on, 0x03 ^ 0x22 = 0x21, so boxes 0 and 5 are checked and box 1 is not.
  s->checked = checked ^ INVERTED_BITS;
  form->flags |= WINDOW_REDRAW;
}

// Writes the complete page whichever item changed, so the order of the items matters only through
// the shared indices.
void StorePage1(Cdialog* form) {
  const FormPageState* s = form->state;
  const CasContextSettings& cas = Cas();
  if (cas.setRadians) cas.setRadians(s->choiceValues[CHOICE_ANGLE] == 0 ? 1 : 0);
  if (cas.setNumberFormat) cas.setNumberFormat(int32_t(s->choiceValues[CHOICE_FORMAT]));
  if (cas.setDigits) cas.setDigits(int32_t(s->choiceValues[CHOICE_DIGITS]) + 1);
  if (cas.setIntegerBase) cas.setIntegerBase(int32_t(s->choiceValues[CHOICE_BASE]));
  if (cas.setSimplification) cas.setSimplification(int32_t(s->choiceValues[CHOICE_SIMPLIFY]));
  // The same exclusive or as in LoadPage1 turns box states back into switches.
  const uint32_t switches = s->checked ^ INVERTED_BITS;
  for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i)
    if (cas.setSwitch) cas.setSwitch(CasSwitch(i), (switches >> i) & 1);
  // Takes the choice's value as it is, 0 for radians, whereas setRadians above takes 1 for
  // radians.
  SetAngleMode(int32_t(s->choiceValues[CHOICE_ANGLE]));
}

void ResetPage1(Cdialog* form) {
  FormPageState* s = form->state;
  s->choiceValues[CHOICE_ANGLE] = 0;
  s->choiceValues[CHOICE_FORMAT] = 0;
  s->choiceValues[CHOICE_DIGITS] = DIGIT_ENTRIES - 1;
  s->choiceValues[CHOICE_BASE] = 0;
  // The default is read from the flags of the default persistent block, unlike the constants
  // around it.
  s->choiceValues[CHOICE_SIMPLIFY] =
      (DefaultPersistentBlock().flags & CAS_SIMPLIFY_FLAGS_MASK) >> CAS_SIMPLIFY_FLAGS_SHIFT;
  s->checked = RESET_CHECKED;
  SetAngleMode(0);
  form->flags |= WINDOW_REDRAW;
}

// ---- Page 2's values ----

void ShowLimit(Cdialog* form, int32_t field, double value) {
  BcdReal real{};
  DoubleToBcd(value, &real);
  form->SetRealField(uint32_t(field), real);
}

void LoadPage2(Cdialog* form) {
  const CasContextSettings& cas = Cas();
  for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) ShowLimit(form, i, cas.limit ? cas.limit(CasLimit(i)) : LIMITS[i].fallback);
}

void StorePage2(Cdialog* form) {
  for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) {
    // CheckCasLimit overwrites the value it is given, so it gets a copy and updates the field
    // itself.
    BcdReal value = form->state->editReals[i];
    CheckCasLimit(form, i, &value, 1);
  }
}

void ResetPage2(Cdialog* form) {
  for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) ShowLimit(form, i, LIMITS[i].fallback);
}

Cdialog* g_screen = nullptr;

}  // namespace

const FormPage* CasSettingsPages() { return &PAGE1; }

int32_t CasSettingsPage1Events(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  switch (event) {
    case FORM_EVENT_BUILT:
      LoadPage1(form);
      return 1;
    case FORM_EVENT_CHANGED:
      StorePage1(form);
      return 1;
    case FORM_EVENT_CLEARED:
      ResetPage1(form);
      // The reset only prepares the form and the angle mode; this call passes the defaults on to
      // the CAS context.
      StorePage1(form);
      return 1;
    default:
      return 0;
  }
}

int32_t CasSettingsPage2Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  switch (event) {
    case FORM_EVENT_BUILT:
      LoadPage2(form);
      return 1;
    case FORM_EVENT_CHANGED:
      StorePage2(form);
      return 1;
    case FORM_EVENT_CLEARED:
      ResetPage2(form);
      StorePage2(form);
      return 1;
    case FORM_EVENT_VALIDATE: {
      auto* value = reinterpret_cast<BcdReal*>(a);
      if (!value) return 1;
      // Storing is on even for a value that gets refused: 250 in field 0 puts 100 into the context
      // and the field, and the message follows. An accepted 7.9 is stored as 7, put into the field
      // as typed by StoreReal, and cut to 7 again when the changed event runs StorePage2.
      if (CheckCasLimit(form, int32_t(uint32_t(b) & 0xFF), value, 1)) return 1;
      form->pendingRejection = TEXT_VALUE_OUT_OF_RANGE;
      return 0;
    }
    default:
      return 0;
  }
}

int32_t CheckCasLimit(Cdialog* form, int32_t field, BcdReal* value, int32_t store) {
  // An unknown field or a null value counts as within range, so no message is raised for it.
  if (field < 0 || field >= CAS_LIMIT_COUNT || !value) return 1;
  const LimitRange& range = LIMITS[field];
  const double typed = BcdToDouble(value);
  // A NaN would slip through both comparisons below, so it is replaced first. It also equals
  // nothing, which makes within 0 and reports the input as out of range.
  double clamped = std::isnan(typed) ? range.fallback : typed;
  if (clamped < range.low) clamped = range.low;
  if (clamped > range.high) clamped = range.high;
  // Compared before the fraction is cut, so 12.7 in an integer field is stored as 12 and still
  // counts as within range.
  const int32_t within = clamped == typed ? 1 : 0;
  if (range.integer) clamped = std::trunc(clamped);
  if (store) {
    const CasContextSettings& cas = Cas();
    if (cas.setLimit) cas.setLimit(CasLimit(field), clamped);
    if (form) ShowLimit(form, field, clamped);
  }
  // The caller's value is replaced by the clamped one even when store is 0.
  DoubleToBcd(clamped, value);
  return within;
}

int32_t CasSettingsViewOpen(const AppViewEntry*) {
  g_screen = CreateForm(&PAGE1, 0);
  return g_screen ? 1 : 0;
}

void CasSettingsViewLeave(const AppViewEntry*) {
  // The focus is looked up afresh at each step, since closing one window can move it to another.
  if (auto* chooser = FocusedAs<CChoose2>()) CloseChoosers(chooser);
  if (auto* box = FocusedAs<CMessageBox>()) delete box;
  if (gDesktop) {
    // The form, also while the entry line edits one of its fields.
    if (auto* focus = dynamic_cast<Cdialog*>(gDesktop->GetFocus(1))) delete focus;
  }
  g_screen = nullptr;
}
