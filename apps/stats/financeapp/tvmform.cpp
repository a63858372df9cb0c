// The Finance app's Numeric view, the "Time Value of Money" form: N, I%/YR, PV, PMT and FV on the
// left, P/YR, C/YR, the End check box and the group size on the right; "Solve" solves the focused
// quantity and "Amort" opens the amortisation table over the form.
#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/financeapp/amortview.h"
#include "apps/stats/financeapp/financeapp.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/finance.h"
#include "numbers/integerfunctions.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

namespace financeapp {
namespace {

constexpr uint32_t HELP_TVM_FORM = 391;
constexpr int32_t LEFT_X = 62, RIGHT_X = 256, TOP_Y = 34, PITCH = 30, LEFT_WIDTH = 104, RIGHT_WIDTH = 60;
// The first five fields stand in the order of TvmUnknown, which lets DoTvmCommand cast a field
// index straight to the unknown. Reordering the fields would solve for the wrong quantity.
constexpr uint32_t SOLVABLE_FIELDS = 5;
constexpr int32_t FIELD_TEXT_UNITS = 40;

// The open form, owned here: OpenTvmForm creates it and LeaveTvmForm deletes it. It is null while
// the view is closed, so users of it must test it.
Cdialog* g_form = nullptr;

// The slot of each edit field.
constexpr uint32_t FIELD_SLOTS[TVM_FIELD_COUNT] = {SLOT_N,  SLOT_IYR,  SLOT_PV,   SLOT_PMT,
                                                   SLOT_FV, SLOT_PPYR, SLOT_CPYR, SLOT_GROUP};
// Indices into FIELDS, not slots. The two numberings agree for fields 0 to 6 and part at the group
// size, which is field 7 but slot 13.
constexpr uint32_t FIELD_PPYR = 5, FIELD_CPYR = 6;

constexpr FormEditField Field(int32_t x, int32_t y, int32_t width, const char16_t* label, const char16_t* help,
                              bool twelve) {
  FormEditField f{};
  f.x = x;
  f.y = y;
  f.width = width;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  // The reset shows 12 (payments and compounding per year, payments per row) or 0.
  f.defaultReal = twelve ? MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0120000000000000ull) : MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
  return f;
}

constexpr FormEditField FIELDS[TVM_FIELD_COUNT] = {
    Field(LEFT_X, TOP_Y, LEFT_WIDTH, u"N", u"Enter number of payments or solve", false),
    Field(LEFT_X, TOP_Y + PITCH, LEFT_WIDTH, u"I%/YR", u"Enter yearly interest rate or solve", false),
    Field(LEFT_X, TOP_Y + 2 * PITCH, LEFT_WIDTH, u"PV", u"Enter present value or solve", false),
    Field(LEFT_X, TOP_Y + 3 * PITCH, LEFT_WIDTH, u"PMT", u"Enter payment amount or solve", false),
    Field(LEFT_X, TOP_Y + 4 * PITCH, LEFT_WIDTH, u"FV", u"Enter future value or solve", false),
    Field(RIGHT_X, TOP_Y, RIGHT_WIDTH, u"P/YR", u"Enter number of payments per year", true),
    Field(RIGHT_X, TOP_Y + PITCH, RIGHT_WIDTH, u"C/YR", u"Enter number of compound payments per year", true),
    Field(RIGHT_X, TOP_Y + 3 * PITCH, RIGHT_WIDTH, u"Group Size", u"Enter the group size (1\u2264size\u2264N)", true),
};

constexpr FormCheckBox EndBox() {
  FormCheckBox b{};
  b.x = RIGHT_X - 8;
  b.y = TOP_Y + 2 * PITCH;
  b.defaultState = 1;
  b.label.literal = u"End";
  b.helpText = u"Make payment at end of period";
  return b;
}
constexpr FormCheckBox CHECK_BOXES[1] = {EndBox()};

constexpr FormPage MakePage() {
  FormPage p{};
  p.checkBoxCount = 1;
  p.checkBoxes = CHECK_BOXES;
  p.editFieldCount = TVM_FIELD_COUNT;
  p.editFields = FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = TvmFormEvents;
  p.helpTopic = HELP_TVM_FORM;
  p.title = [](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Time Value of Money"; };
  return p;
}
const FormPage PAGE = MakePage();

void* State() {
  CAppInstance* app = FinanceApp();
  return app ? CAppInstance::State(app) : nullptr;
}
void* StateForWrite() {
  CAppInstance* app = FinanceApp();
  return app ? CAppInstance::StateForWrite(app) : nullptr;
}

// Copies the state block into the form, the reverse of StoreField. It serves both when the form is
// built and after a reset; a missing form or block leaves everything as it is.
void LoadFields(Cdialog* form) {
  const void* state = State();
  if (!form || !state) return;
  for (uint32_t i = 0; i < TVM_FIELD_COUNT; ++i) form->SetRealField(i, SlotValue(state, FIELD_SLOTS[i]));
  const BcdReal timing = SlotValue(state, SLOT_TIMING);
  form->ForceCheck(0, BcdIsZero(&timing) ? 0 : 1);
  form->flags |= WINDOW_REDRAW;
}

// A new N keeps the group size within it.
void KeepGroupWithinN(void* state, const BcdReal& oldN, const BcdReal& newN) {
  // Two cases change the group. If the new N falls below it, the group becomes the whole part of
  // N, at least 1: group 12 with N 6 gives 6. If the group had filled the old N and the new N is
  // larger, it goes back to P/YR or to N if that is smaller: from N 6 and group 6, N 360 with P/YR
  // 12 gives 12. Otherwise it stays.
  const BcdReal group = SlotValue(state, SLOT_GROUP);
  BcdReal whole;
  BcdIntPart(&newN, &whole);
  if (BcdLess(&newN, &group)) {
    SetSlot(state, SLOT_GROUP, BcdLess(&whole, &kBcdOne) ? kBcdOne : whole);
  } else if (BcdGreaterEqual(&group, &oldN) && BcdLess(&group, &newN)) {
    const BcdReal ppyr = SlotValue(state, SLOT_PPYR);
    SetSlot(state, SLOT_GROUP, BcdLess(&whole, &ppyr) ? whole : ppyr);
  }
}

// Writes an edited field to its slot and carries the change on to the values that depend on it, in
// the block and on the form together.
void StoreField(Cdialog* form, uint32_t index, const BcdReal& value) {
  void* state = StateForWrite();
  if (!state) return;
  // The old N has to be read before the slot is overwritten, because KeepGroupWithinN compares the
  // group with both values.
  const BcdReal oldN = SlotValue(state, SLOT_N);
  SetSlot(state, FIELD_SLOTS[index], value);
  // Compounding follows the payments: entering 4 for P/YR sets C/YR to 4 as well. Editing C/YR
  // alone does not change P/YR, so a different C/YR has to be entered afterwards.
  if (index == FIELD_PPYR) {
    SetSlot(state, SLOT_CPYR, value);
    form->SetRealField(FIELD_CPYR, value);
  }
  if (index == UNKNOWN_N) {
    KeepGroupWithinN(state, oldN, value);
    form->SetRealField(TVM_FIELD_GROUP, SlotValue(state, SLOT_GROUP));
  }
}

// ---- Soft keys ----
Cdialog* ShownForm() {
  if (Cdialog* f = GetFocusedDialog()) return f;
  return g_form;
}
// Besides the field range, the dialog in focus must be this form; with another dialog in front,
// its field index would say nothing about the finance quantities.
bool OnSolvableField() {
  Cdialog* f = ShownForm();
  return f && f == g_form && f->state->currentKind == FORM_ITEM_EDIT && f->state->currentIndex < SOLVABLE_FIELDS;
}
const char16_t* SolveLabel(const SoftKey*) { return OnSolvableField() ? u"Solve" : nullptr; }
// The condition is tested again on the key press, since a key without a label can still arrive
// here; it then flashes an error and does not solve.
void SolveAction(const SoftKey*, int32_t) {
  if (OnSolvableField())
    DoTvmCommand(g_form->state->currentIndex);
  else
    FlashUiError();
}
void AmortAction(const SoftKey*, int32_t) { OpenAmortisation(); }
const SoftKey KEY_SOLVE{SolveLabel, 0, {}, SolveAction, nullptr};
const SoftKey KEY_AMORT{nullptr, 0, {u'A', u'm', u'o', u'r', u't'}, AmortAction, nullptr};

// The form's own Edit and check keys, then "Amort" and "Solve".
const SoftKeySet* TvmKeys() {
  // Built on the first use and kept, because callers receive a pointer to it. Positions 2 and 3
  // stay empty.
  static SoftKeySet keys = [] {
    SoftKeySet s;
    s.keys[0] = FormSoftKeys()->keys[0];
    s.keys[1] = FormSoftKeys()->keys[1];
    s.keys[4] = &KEY_AMORT;
    s.keys[5] = &KEY_SOLVE;
    return s;
  }();
  return &keys;
}

void ShowStatus(int status) {
  const char16_t* text = ErrorMessage(uint8_t(status));
  CMessageBox::ShowText(text ? text : u"", &IMAGE_ERROR_ICON, nullptr, 0);
}

// A whole, finite number of at least 1: 12 passes, while 0, 0.5 and infinity do not.
bool IsFrequency(const BcdReal& x) { return BcdIsInteger(&x) && !BcdLess(&x, &kBcdOne) && BcdIsFinite(&x); }

}  // namespace

int32_t TvmFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form || !FinanceApp()) return 0;
  // The low byte of b is the item's index; the bits tested below tell an edit field from a choice
  // or a check box.
  const uint32_t index = uint32_t(b) & 0xFF;
  switch (event) {
    case FORM_EVENT_SOFT_KEYS:
      SetSoftKeys(TvmKeys());
      return 1;
    case FORM_EVENT_BUILT:
      LoadFields(form);
      return 1;
    case FORM_EVENT_CHANGED:
      // For an edit field a is a pointer to the new real. For the check box it is the new state
      // itself, so the same argument is read as true or false further down.
      if (uint32_t(b) & FORM_INDEX_EDIT) {
        if (!a || index >= TVM_FIELD_COUNT) return 0;
        StoreField(form, index, *reinterpret_cast<const BcdReal*>(a));
        return 1;
      }
      if (uint32_t(b) & FORM_INDEX_CHOICE) return 0;
      if (void* state = StateForWrite()) SetSlot(state, SLOT_TIMING, a ? kBcdOne : kBcdZero);
      return 1;
    case FORM_EVENT_DISPLAY_TEXT: {
      // Amounts read in the app's own number format (Fixed 2 unless changed), not the editor's.
      static char16_t text[FIELD_TEXT_UNITS + 1];
      if (!a || index >= TVM_FIELD_COUNT) return 0;
      FormatAppReal(text, &form->state->editReals[index], FIELD_TEXT_UNITS, 0);
      *reinterpret_cast<const char16_t**>(a) = text;
      return 1;
    }
    case FORM_EVENT_CLEARED:
      // The block is reset first and the fields are then read back from it, so the form and the
      // stored values agree.
      if (void* state = StateForWrite()) ResetTvmValues(state);
      LoadFields(form);
      return 1;
    default:
      return 0;
  }
}

int32_t DoTvmCommand(uint32_t field) {
  CAppInstance* app = FinanceApp();
  if (!app || field >= SOLVABLE_FIELDS) return 0;
  BcdReal result;
  const int status = SolveAndStore(app, static_cast<TvmUnknown>(field), &result);
  // On failure the message is shown and the field keeps its old value, matching the slot, which
  // SolveAndStore has not touched either.
  if (status >= 2) {
    ShowStatus(status);
    return 0;
  }
  if (g_form) g_form->SetRealField(field, result);
  return 1;
}

// The order of the tests decides which message appears when several values are wrong: frequencies,
// then N, then the rate. N may be fractional here, and a rate of −99.99 passes while −100 does
// not.
int AmortisationCheck(const void* state) {
  if (!state) return TVM_INVALID_INPUT;
  const BcdReal ppyr = SlotValue(state, SLOT_PPYR), cpyr = SlotValue(state, SLOT_CPYR);
  if (!IsFrequency(ppyr) || !IsFrequency(cpyr)) return TVM_INVALID_PYR;
  const BcdReal n = SlotValue(state, SLOT_N);
  if (!BcdGreater(&n, &kBcdZero)) return TVM_INVALID_N;
  const BcdReal iyr = SlotValue(state, SLOT_IYR), lowest = IntToBcdValue(-100);
  if (!BcdGreater(&iyr, &lowest)) return TVM_INVALID_RATE;
  return 0;
}

int32_t OpenAmortisation() {
  const int status = AmortisationCheck(State());
  if (status) {
    ShowStatus(status);
    return 0;
  }
  return OpenAmortView(g_form) ? 1 : 0;
}

int32_t FinanceStart(CAppInstance*) {
  // Starting the app runs the Numeric view's action, which leads to the form.
  if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 0;  // the Numeric view instead of view 0
}

int32_t OpenTvmForm(const AppViewEntry*) {
  // Both tests come before the old form is deleted, so a refused opening leaves the existing form
  // in place.
  if (!FinanceApp() || !Cdialog::DescriptionFits(&PAGE)) return 0;
  delete g_form;
  g_form = new Cdialog(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, &PAGE, 0);
  if (gCalcState) gCalcState->viewWindow = g_form;
  return 1;
}

void LeaveTvmForm(const AppViewEntry*) {
  // The table was opened over this form and was given its pointer, so it is closed before the form
  // is deleted.
  CloseAmortView();
  if (gCalcState && gCalcState->viewWindow == g_form) gCalcState->viewWindow = nullptr;
  delete g_form;
  g_form = nullptr;
}

Cdialog* TvmForm() { return g_form; }

}  // namespace financeapp
