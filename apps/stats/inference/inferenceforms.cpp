// The Inference app's two forms: the Symbolic view's choice of method, kind and alternative, and
// the Numeric view's input form of the chosen method and kind with its "Calc" key.
#include <array>

#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/inference/inferencechoosers.h"
#include "apps/stats/inference/inferenceimport.h"
#include "apps/stats/inference/inferencenumview.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/forms/appformevents.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/windows/recordstream.h"

namespace inference {
namespace {

// Runs the app's two forms, with at most one open at a time in g_form. The Symbolic form writes
// method, kind and alternative to the state's flag bytes, and the Numeric form uses the first two
// to pick one of twelve pages whose edit fields are bound to the input slots. A choice or accepted
// edit clears the up-to-date bit, so that Calc computes again before it opens the results view.
// That view and the import dialog stand over the Numeric form, and its saved state records whether
// they were open.
constexpr uint32_t TEXT_SYMBOLIC_TITLE = 1340, TEXT_NUMERIC_TITLE = 1342;
constexpr uint32_t HELP_INFERENCE = 301;

// Owned here and deleted by OpenForm and LeaveInferenceForm; gCalcState->viewWindow only borrows
// it.
Cdialog* g_form = nullptr;
// Tells which form g_form is. Code meant for the Numeric form tests it before using g_form.
bool g_symbolic = false;

// Accepts null, so the result of InferenceStateForWrite can be passed straight in. Clearing the
// bit makes EnsureInferenceResults compute again.
void MarkStale(void* state) {
  if (state) SetFlagBits(state, FLAG_UP_TO_DATE, false);
}

// ---- The Symbolic view ----
constexpr uint32_t CHOICE_METHOD = 0, CHOICE_KIND = 1, CHOICE_ALTERNATIVE = 2;
const char16_t* const METHOD_NAMES[2] = {u"Hypothesis test", u"Confidence interval"};

// Texts depend on the state as it is now: the kind names follow the method, and the alternatives
// follow the kind. An index out of range or a missing state gives an empty text.
const char16_t* ChoiceText(uint32_t choice, int32_t index) {
  const void* state = InferenceState();
  if (!state || index < 0) return u"";
  switch (choice) {
    case CHOICE_METHOD: return index < 2 ? METHOD_NAMES[index] : u"";
    case CHOICE_KIND: return index < int32_t(KIND_COUNT) ? KindName(IsInterval(state), uint32_t(index)) : u"";
    default: return index < int32_t(ALTERNATIVE_COUNT) ? AlternativeText(KindOf(state), uint32_t(index)) : u"";
  }
}

// The callback receives no hint of which list is asking, so the choice is fixed at compile time
// and each list gets its own function.
template <uint32_t CHOICE>
const char16_t* EntryText(CChoose2*, int32_t index, int32_t) {
  return ChoiceText(CHOICE, index);
}
// ChooserEntry fills the one shared menuItem for these lists, so an entry holds its text only
// until the next entry is asked for.
const TChooseItem METHOD_LIST = ChooserList<EntryText<CHOICE_METHOD>>(2);
const TChooseItem KIND_LIST = ChooserList<EntryText<CHOICE_KIND>>(KIND_COUNT);
const TChooseItem ALTERNATIVE_LIST = ChooserList<EntryText<CHOICE_ALTERNATIVE>>(ALTERNATIVE_COUNT);

FormChoice Choice(int32_t y, const TChooseItem* list, const char16_t* label, const char16_t* help) {
  return LiteralFormChoice(120, y, 190, list, label, help);
}
// The order must match CHOICE_METHOD, CHOICE_KIND and CHOICE_ALTERNATIVE, which index choiceValues
// and are compared with the index in change events. The alternative has to stay last, because the
// interval page drops it by using a count of 2.
const FormChoice SYMBOLIC_CHOICES[3] = {
    Choice(40, &METHOD_LIST, u"Method", u"Choose the inference method"),
    Choice(70, &KIND_LIST, u"Type", u"Choose the type of test or interval"),
    Choice(100, &ALTERNATIVE_LIST, u"Alt Hypoth", u"Choose the alternative hypothesis"),
};

int32_t SymbolicEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);

FormPage SymbolicPage(uint32_t choices) {
  FormPage p;
  p.choiceCount = choices;
  p.choices = SYMBOLIC_CHOICES;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.event = SymbolicEvents;
  p.titleTextId = TEXT_SYMBOLIC_TITLE;
  p.helpTopic = HELP_INFERENCE;
  return p;
}
// Tests choose their alternative too; intervals have none.
const FormPage SYMBOLIC_TEST_PAGE = SymbolicPage(3);
const FormPage SYMBOLIC_INTERVAL_PAGE = SymbolicPage(2);

void LoadSymbolic(Cdialog* form) {
  const void* state = InferenceState();
  if (!state) return;
  const FormPage* page = IsInterval(state) ? &SYMBOLIC_INTERVAL_PAGE : &SYMBOLIC_TEST_PAGE;
  // The page is switched before the values are set, so that they land on the page that will be
  // shown. Changing Method from test to interval takes this path; changing only the kind does not.
  if (form->page != page) form->GoToPage(page, form->state);
  form->state->choiceValues[CHOICE_METHOD] = IsInterval(state) ? 1 : 0;
  form->state->choiceValues[CHOICE_KIND] = KindOf(state);
  // Set on the interval page too, where no choice shows it; the stored alternative survives a
  // switch to intervals and back.
  form->state->choiceValues[CHOICE_ALTERNATIVE] = AlternativeOf(state);
  form->flags |= WINDOW_REDRAW;
}

int32_t SymbolicEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      LoadSymbolic(form);
      return 1;
    case FORM_EVENT_CHANGED: {
      // The second argument carries the item's type as a flag and its index in the low byte.
      if (!(uint32_t(b) & FORM_INDEX_CHOICE)) return 0;
      void* state = InferenceStateForWrite();
      if (!state) return 0;
      const uint32_t choice = uint32_t(b) & 0xFF, value = uint32_t(a);
      if (choice == CHOICE_METHOD) SetMethodAndKind(state, value == 1, KindOf(state));
      if (choice == CHOICE_KIND) SetMethodAndKind(state, IsInterval(state), value);
      // The remainder keeps the byte within the three alternatives.
      if (choice == CHOICE_ALTERNATIVE) static_cast<uint8_t*>(state)[ALTERNATIVE_BYTE] = uint8_t(value % 3);
      MarkStale(state);
      // Reloading is needed after each choice, since a new method may need the other page and a
      // new kind changes the alternatives' texts.
      LoadSymbolic(form);
      return 1;
    }
    case FORM_EVENT_CLEARED:
      if (void* state = InferenceStateForWrite()) {
        // Zeroing the whole byte selects the hypothesis test, KIND_Z1_MEAN and no pooling, and
        // also clears the up-to-date bit, so MarkStale is not needed. The input slots are left as
        // they are.
        static_cast<uint8_t*>(state)[FLAGS_BYTE] = 0;
        static_cast<uint8_t*>(state)[ALTERNATIVE_BYTE] = 0;
      }
      LoadSymbolic(form);
      return 1;
    default:
      return 0;
  }
}

// ---- The Numeric view's input forms ----
enum Rule : uint8_t { ANY = 0, POSITIVE_INTEGER, INTEGER_ABOVE_ONE, POSITIVE, FRACTION };
constexpr uint32_t TEXT_RULE[5] = {0, 204, 205, 206, 207};

int32_t ValidPositiveInteger(const BcdReal* x) { return BcdIsPositiveFiniteInteger(x); }
int32_t ValidIntegerAboveOne(const BcdReal* x) { return BcdIsIntegerAboveOne(x); }
int32_t ValidPositive(const BcdReal* x) { return BcdIsFinite(x) && BcdGreater(x, &kBcdZero); }
// Both ends are excluded: 0.05 passes, while 0 and 1 are refused.
int32_t ValidFraction(const BcdReal* x) { return BcdGreater(x, &kBcdZero) && BcdLess(x, &kBcdOne); }
constexpr int32_t (*const VALIDATORS[5])(const BcdReal*) = {nullptr, ValidPositiveInteger, ValidIntegerAboveOne,
                                                              ValidPositive, ValidFraction};

struct FieldSpec {
  const char16_t* label;
  uint8_t slot;
  Rule rule;
  const char16_t* help;
  uint8_t column, row;  // column 0 full width, 1 left, 2 right
};
// The two-sample mean forms need all seven; their Pooled box is not counted, as it is a check box
// and not an edit field.
constexpr uint32_t MAX_FIELDS = 7;
struct FormSpec {
  uint8_t count;
  FieldSpec fields[MAX_FIELDS];
  bool pooledBox;
};

// The sample-level fields, one and two samples.
constexpr FieldSpec XBAR{u"\uE000", SLOT_MEAN1, ANY, u"Sample mean", 0, 0};
constexpr FieldSpec XBAR1{u"\uE000\u2081", SLOT_MEAN1, ANY, u"Sample mean for population 1", 1, 0};
constexpr FieldSpec XBAR2{u"\uE000\u2082", SLOT_MEAN2, ANY, u"Sample mean for population 2", 2, 0};
// The row varies because the forms place n differently. The T forms pass INTEGER_ABOVE_ONE, since
// a sample deviation has n - 1 degrees of freedom and a sample of 1 would leave none.
constexpr FieldSpec N_AT(uint8_t row, Rule rule = POSITIVE_INTEGER) {
  return {u"n", SLOT_N1, rule, u"Sample size", 0, row};
}
constexpr FieldSpec N1_AT(uint8_t row, Rule rule = POSITIVE_INTEGER) {
  return {u"n\u2081", SLOT_N1, rule, u"Sample size for population 1", 1, row};
}
constexpr FieldSpec N2_AT(uint8_t row, Rule rule = POSITIVE_INTEGER) {
  return {u"n\u2082", SLOT_N2, rule, u"Sample size for population 2", 2, row};
}
constexpr FieldSpec SIGMA_AT(uint8_t row) {
  return {u"\u03C3", SLOT_SIGMA1, POSITIVE, u"Population standard deviation", 0, row};
}
constexpr FieldSpec SIGMA1{u"\u03C3\u2081", SLOT_SIGMA1, POSITIVE, u"Population 1 standard deviation", 1, 2};
constexpr FieldSpec SIGMA2{u"\u03C3\u2082", SLOT_SIGMA2, POSITIVE, u"Population 2 standard deviation", 2, 2};
constexpr FieldSpec S_AT1{u"s", SLOT_S1, POSITIVE, u"Sample standard deviation", 0, 1};
constexpr FieldSpec S1{u"s\u2081", SLOT_S1, POSITIVE, u"Sample 1 standard deviation", 1, 1};
constexpr FieldSpec S2{u"s\u2082", SLOT_S2, POSITIVE, u"Sample 2 standard deviation", 2, 1};
constexpr FieldSpec X{u"x", SLOT_X1, POSITIVE_INTEGER, u"Success count", 0, 0};
constexpr FieldSpec X1{u"x\u2081", SLOT_X1, POSITIVE_INTEGER, u"Success count for sample 1", 1, 0};
constexpr FieldSpec X2{u"x\u2082", SLOT_X2, POSITIVE_INTEGER, u"Success count for sample 2", 2, 0};
constexpr FieldSpec MU0_AT(uint8_t row) {
  return {u"\u00B5\u2080", SLOT_MU0, ANY, u"Null hypothesis population mean", 0, row};
}
constexpr FieldSpec PI0{u"\u03C0\u2080", SLOT_PI0, FRACTION, u"Null hypothesis population proportion", 0, 2};
// Two-sample forms pass column 1. In the T form this leaves the right half of row 3 free for the
// Pooled box.
constexpr FieldSpec ALPHA_AT(uint8_t row, uint8_t column = 0) {
  return {u"\u03B1", SLOT_ALPHA, FRACTION, u"Significance level", column, row};
}
constexpr FieldSpec CONF_AT(uint8_t row, uint8_t column = 0) {
  return {u"C", SLOT_CONF, FRACTION, u"Confidence Level", column, row};
}

// Indexed by InferenceKind, as is INTERVAL_FORMS, so the rows must follow the order of that enum.
constexpr FormSpec TEST_FORMS[KIND_COUNT] = {
    {5, {XBAR, N_AT(1), MU0_AT(2), SIGMA_AT(3), ALPHA_AT(4)}, false},
    {7, {XBAR1, XBAR2, N1_AT(1), N2_AT(1), SIGMA1, SIGMA2, ALPHA_AT(3, 1)}, false},
    {4, {X, N_AT(1), PI0, ALPHA_AT(3)}, false},
    {5, {X1, X2, N1_AT(1), N2_AT(1), ALPHA_AT(2, 1)}, false},
    {5, {XBAR, S_AT1, N_AT(2, INTEGER_ABOVE_ONE), MU0_AT(3), ALPHA_AT(4)}, false},
    {7, {XBAR1, XBAR2, S1, S2, N1_AT(2, INTEGER_ABOVE_ONE), N2_AT(2, INTEGER_ABOVE_ONE), ALPHA_AT(3, 1)}, true},
};
constexpr FormSpec INTERVAL_FORMS[KIND_COUNT] = {
    {4, {XBAR, N_AT(1), SIGMA_AT(2), CONF_AT(3)}, false},
    {7, {XBAR1, XBAR2, N1_AT(1), N2_AT(1), SIGMA1, SIGMA2, CONF_AT(3, 1)}, false},
    {3, {X, N_AT(1), CONF_AT(2)}, false},
    {5, {X1, X2, N1_AT(1), N2_AT(1), CONF_AT(2, 1)}, false},
    {4, {XBAR, S_AT1, N_AT(2, INTEGER_ABOVE_ONE), CONF_AT(3)}, false},
    {7, {XBAR1, XBAR2, S1, S2, N1_AT(2, INTEGER_ABOVE_ONE), N2_AT(2, INTEGER_ABOVE_ONE), CONF_AT(3, 1)}, true},
};

const FormSpec& SpecOf(bool interval, uint32_t kind) {
  const FormSpec* specs = interval ? INTERVAL_FORMS : TEST_FORMS;  // see MethodRow
  return specs[kind % KIND_COUNT];
}

constexpr int32_t TOP_Y = 30, PITCH = 30;

struct BuiltForm {
  FormEditField fields[MAX_FIELDS];
  AppValueBinding bindings[MAX_FIELDS];
  FormCheckBox pooled;
  FormPage page;
};

int32_t NumericEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);

// The twelve pages, built from their specs on first use.
BuiltForm& Built(bool interval, uint32_t kind) {
  static std::array<BuiltForm, 2 * KIND_COUNT> forms = [] {
    std::array<BuiltForm, 2 * KIND_COUNT> all{};
    for (uint32_t m = 0; m < 2; ++m)
      for (uint32_t k = 0; k < KIND_COUNT; ++k) {
        const FormSpec& spec = SpecOf(m == 1, k);
        BuiltForm& f = all[m * KIND_COUNT + k];
        for (uint32_t i = 0; i < spec.count; ++i) {
          const FieldSpec& s = spec.fields[i];
          FormEditField& e = f.fields[i];
          // Full-width fields start at 90 and are 200 wide; paired ones start at 50 and 210 and
          // are 100 wide. Row 3 lies at y = 30 + 30 * 3 = 120.
          e.x = s.column == 2 ? 210 : s.column == 1 ? 50 : 90;
          e.y = TOP_Y + PITCH * s.row;
          e.width = s.column == 0 ? 200 : 100;
          e.flags = FORM_EDIT_NUMERIC;
          e.label.literal = s.label;
          e.helpText = s.help;
          e.defaultReal = DefaultSlotValue(s.slot);
          // The binding addresses the state in 32-bit words, like the app's variables: SLOT_ALPHA
          // is slot 13, so its offset is 52.
          f.bindings[i] = {uint32_t(s.slot) * 4, VALIDATORS[s.rule], TEXT_RULE[s.rule]};
        }
        f.pooled.x = 210 - 8;
        f.pooled.y = TOP_Y + PITCH * 3;
        f.pooled.label.literal = u"Pooled";
        f.pooled.helpText = u"Pool the variances";
        // The box is set up for each form, but only the two-sample T forms count it and so show
        // it.
        f.page.checkBoxCount = spec.pooledBox ? 1 : 0;
        f.page.checkBoxes = &f.pooled;
        f.page.editFieldCount = spec.count;
        f.page.editFields = f.fields;
        f.page.initialItemKind = FORM_ITEM_EDIT;
        f.page.event = NumericEvents;
        f.page.titleTextId = TEXT_NUMERIC_TITLE;
        f.page.helpTopic = HELP_INFERENCE;
      }
    return all;
  }();
  // Tests fill the first six places and intervals the last six: the two-sample T interval is 6 + 5
  // = 11.
  return forms[(interval ? KIND_COUNT : 0) + kind % KIND_COUNT];
}

// Identifies the form by the address of its page, which works because Built hands out the same
// static objects on each call. A page that is not one of the twelve gives null.
const BuiltForm* FormOf(const Cdialog* form) {
  for (uint32_t m = 0; m < 2; ++m)
    for (uint32_t k = 0; k < KIND_COUNT; ++k)
      if (&Built(m == 1, k).page == form->page) return &Built(m == 1, k);
  return nullptr;
}

// ---- Soft keys ----
void CalcAction(const SoftKey*, int32_t) { CalcAndShowResults(); }
// Only the mean kinds import sample statistics.
const char16_t* ImportLabel(const SoftKey*) {
  const void* state = InferenceState();
  return state && !IsProportionKind(KindOf(state)) ? u"Import" : nullptr;
}
void ImportAction(const SoftKey*, int32_t) { OpenImportDialog(); }
const SoftKey KEY_IMPORT{ImportLabel, 0, {}, ImportAction, nullptr};
const SoftKey KEY_CALC{nullptr, 0, {u'C', u'a', u'l', u'c'}, CalcAction, nullptr};

const SoftKeySet* NumericKeys() {
  static SoftKeySet keys = [] {
    SoftKeySet s;
    // The first two keys are the ones shared by forms; only places 4 and 5 are the app's own. The
    // set is built once and then reused.
    s.keys[0] = FormSoftKeys()->keys[0];
    s.keys[1] = FormSoftKeys()->keys[1];
    s.keys[4] = &KEY_IMPORT;
    s.keys[5] = &KEY_CALC;
    return s;
  }();
  return &keys;
}

int32_t NumericEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  const BuiltForm* built = form ? FormOf(form) : nullptr;
  if (!built || !InferenceApp()) return 0;
  const uint32_t count = built->page.editFieldCount;
  switch (event) {
    case FORM_EVENT_SOFT_KEYS:
      SetSoftKeys(NumericKeys());
      return 1;
    case FORM_EVENT_BUILT:
      AppValuesFormEvents(form, event, a, b, built->bindings, count, 1);
      // The bindings cover only the edit fields, so the check box is loaded from the flag byte
      // separately.
      if (built->page.checkBoxCount)
        if (const void* state = InferenceState()) form->ForceCheck(0, IsPooled(state) ? 1 : 0);
      return 1;
    case FORM_EVENT_CHANGED:
      // A change that is neither an edit field nor a choice comes from the Pooled box, the only
      // other item on these pages.
      if (!(uint32_t(b) & (FORM_INDEX_EDIT | FORM_INDEX_CHOICE))) {
        if (void* state = InferenceStateForWrite()) {
          SetFlagBits(state, FLAG_POOLED, a != 0);
          MarkStale(state);
        }
        return 1;
      }
      // A value that is not accepted returns here, before the results are marked stale, so they
      // keep their up-to-date bit.
      if (!AppValuesFormEvents(form, event, a, b, built->bindings, count, 1)) return 0;
      MarkStale(InferenceStateForWrite());
      return 1;
    case FORM_EVENT_CLEARED:
      AppValuesFormEvents(form, event, a, b, built->bindings, count, 1);
      if (void* state = InferenceStateForWrite()) {
        MarkStale(state);
        // The pooled flag is shared by all kinds, so clearing a form without the box leaves the
        // flag alone.
        if (built->page.checkBoxCount) SetFlagBits(state, FLAG_POOLED, false);
      }
      if (built->page.checkBoxCount) form->ForceCheck(0, 0);
      return 1;
    case FORM_EVENT_RESET_ITEM:
    case FORM_EVENT_VALIDATE:
      return AppValuesFormEvents(form, event, a, b, built->bindings, count, 1);
    default:
      return 0;
  }
}

// The Numeric view's state: the form's, then whether the results view and the import dialog were
// open over it; reading it back reopens them (the results as they stand, not computed again).
void ExchangeNumericState(void* object, RecordStream* stream) {
  auto* form = static_cast<Cdialog*>(object);
  // The same code writes and reads, so the order of form, results byte and import byte is the
  // record's layout and must be the same in both directions.
  form->SerializeState(stream);
  // These values matter when writing; when reading, the transfers below replace them with the
  // saved ones.
  uint8_t results = ShownInferNumView() ? 1 : 0, import = ImportDialog() ? 1 : 0;
  RecordStream::Transfer(stream, 1, &results);
  RecordStream::Transfer(stream, 1, &import);
  // Windows are reopened only after a complete read; when saving, the work ends here.
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  if (results) OpenInferNumView();
  if (import) OpenImportDialog();
}

int32_t OpenForm(const FormPage* page, bool symbolic) {
  // Tested before anything is closed, so a refused page leaves the present form open.
  if (!InferenceApp() || !Cdialog::DescriptionFits(page)) return 0;
  // The results view stands over the form and is closed before the form beneath it is deleted.
  CloseInferNumView();
  delete g_form;
  g_symbolic = symbolic;
  // Opening either view asks for a fresh computation.
  MarkStale(InferenceStateForWrite());
  g_form = new Cdialog(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, page, 0);
  if (gCalcState) gCalcState->viewWindow = g_form;
  return 1;
}

}  // namespace

int32_t OpenSymbolicForm(const AppViewEntry*) {
  const void* state = InferenceState();
  if (!state) return 0;
  return OpenForm(IsInterval(state) ? &SYMBOLIC_INTERVAL_PAGE : &SYMBOLIC_TEST_PAGE, true);
}

// The page is picked from the method and kind at the moment of opening. With no state nothing is
// opened and 0 is returned.
int32_t OpenNumericForm(const AppViewEntry*) {
  const void* state = InferenceState();
  if (!state) return 0;
  return OpenForm(&Built(IsInterval(state), KindOf(state)).page, false);
}

void LeaveInferenceForm(const AppViewEntry*) {
  CloseInferNumView();
  // Cleared only if it still points at this form, so that a window set by someone else is kept.
  // This comes before the delete, which would leave the pointer dangling.
  if (gCalcState && gCalcState->viewWindow == g_form) gCalcState->viewWindow = nullptr;
  delete g_form;
  // A null form turns later calls of CalcAndShowResults and RestoreNumericKeys into no-ops.
  g_form = nullptr;
}

// Returns a borrowed pointer to whichever of the two forms is open, or null; it must not be kept
// after the view is left.
Cdialog* InferenceForm() { return g_form; }

// Passes null while the Symbolic form is open, so that its contents are not saved as Numeric view
// state.
void SaveNumericViewState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  SaveViewState(row, length, buffer, ExchangeNumericState, g_symbolic ? nullptr : g_form);
}

// Reads into the form that is already open and does not create one, so OpenNumericForm has to come
// first.
void RestoreNumericViewState(const AppViewEntry* row, const void* buffer, uint32_t length) {
  RestoreViewState(row, buffer, length, ExchangeNumericState, g_symbolic ? nullptr : g_form);
}

int32_t CalcAndShowResults() {
  CAppInstance* app = InferenceApp();
  if (!app || !g_form || g_symbolic) return 0;
  // On failure the error has already been shown, and the form stays as it was with no results view
  // opened.
  if (!EnsureInferenceResults(app)) return 0;
  return OpenInferNumView() ? 1 : 0;
}

// Puts Import and Calc back on the menu bar; it does nothing without an open Numeric form.
void RestoreNumericKeys() {
  if (g_form && !g_symbolic) SetSoftKeys(NumericKeys());
}

}  // namespace inference
