// The Linear Solver's Numeric view: a 2 × 2 or 3 × 3 form of the augmented matrix's entries with
// the result line under it, and the size menu that switches between the two.
#include <array>

#include "apps/framework/apprecord.h"
#include "apps/graphing/linearsolver/linearsolver.h"
#include "apps/graphing/solverforms.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/eventloop/windowevent.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"

namespace {

// Ties a grid of numeric edit fields to the app's state block. A built form is filled from the
// block; an edit or a clear comes back as a form event, is written through StateForWrite, and
// Rebuild then solves the system anew and asks for a repaint, which draws the text kept in
// g_result. The size keys convert the block and open a new form on the page of the other size.
// g_form and g_result are shared by the form, the size keys and the view functions, so whoever
// deletes the form must also clear the pointer.
constexpr uint32_t TITLE_LINEAR_SOLVER = 484;
constexpr uint32_t HELP_LINEAR_SOLVER_FORM = 356;
constexpr uint32_t TEXT_2X2_CURRENT = 513, TEXT_2X2 = 515, TEXT_3X3_CURRENT = 516, TEXT_3X3 = 514;
constexpr uint8_t KEY_ALTERNATE_FORM = 18;
constexpr int32_t FIRST_ROW_Y = 36, ROW_PITCH = 30, RESULT_X = 8;

Cdialog* g_form = nullptr;
std::u16string g_result;

CAppInstance* App() { return gCalcState ? gCalcState->currentApp : nullptr; }

constexpr FormEditField Field(int32_t x, int32_t y, int32_t width, const char16_t* label) {
  FormEditField f{};
  f.x = x;
  f.y = y;
  f.width = width;
  f.flags = FORM_EDIT_NUMERIC | FORM_EDIT_NO_COLON;
  f.label.literal = label;
  return f;
}

// Each row reads as its equation: [a] X+ [b] Y= [c], the labels before the fields they follow.
template <uint32_t N>
constexpr std::array<FormEditField, N*(N + 1)> Fields() {
  // Row by row, so field i shows entry i of the state block. LoadFields and the change event rely
  // on this and use one index for both.
  std::array<FormEditField, N*(N + 1)> fields{};
  constexpr const char16_t* LABELS_2[3] = {u"", u"X+", u"Y="};
  constexpr const char16_t* LABELS_3[4] = {u"", u"X+", u"Y+", u"Z="};
  // With N = 2 the columns start at 12, 120 and 228, with N = 3 at 8, 90, 172 and 254. The last
  // column is stretched to end at x = 310, so it is 82 or 56 wide.
  const int32_t width = N == 2 ? 80 : 56, pitch = N == 2 ? 108 : 82, left = N == 2 ? 12 : 8;
  for (uint32_t r = 0; r < N; ++r)
    for (uint32_t c = 0; c <= N; ++c)
      fields[r * (N + 1) + c] = Field(left + int32_t(c) * pitch, FIRST_ROW_Y + int32_t(r) * ROW_PITCH,
                                      c == N ? 310 - (left + int32_t(c) * pitch) : width,
                                      N == 2 ? LABELS_2[c] : LABELS_3[c]);
  return fields;
}
constexpr auto FIELDS_2 = Fields<2>();
constexpr auto FIELDS_3 = Fields<3>();

constexpr FormPage Page(const FormEditField* fields, uint32_t count) {
  FormPage p{};
  p.editFieldCount = count;
  p.editFields = fields;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = LinearSolverFormEvents;
  p.titleTextId = TITLE_LINEAR_SOLVER;
  p.helpTopic = HELP_LINEAR_SOLVER_FORM;
  return p;
}
const FormPage PAGE_2 = Page(FIELDS_2.data(), uint32_t(FIELDS_2.size()));
const FormPage PAGE_3 = Page(FIELDS_3.data(), uint32_t(FIELDS_3.size()));

uint32_t CurrentRows() {
  CAppInstance* app = App();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  // Without a state the answer is 3, the size of the default block.
  return state ? LinearSystemRows(state) : 3;
}

const char16_t* SizeLabel2(const SoftKey*) { return GetLangString(CurrentRows() == 2 ? TEXT_2X2_CURRENT : TEXT_2X2); }
const char16_t* SizeLabel3(const SoftKey*) { return GetLangString(CurrentRows() == 3 ? TEXT_3X3_CURRENT : TEXT_3X3); }
void Choose2(const SoftKey*, int32_t) { ChooseLinearSystemSize(2); }
void Choose3(const SoftKey*, int32_t) { ChooseLinearSystemSize(3); }

const SoftKey KEY_SIZE_2{SizeLabel2, 0, {}, Choose2, nullptr};
const SoftKey KEY_SIZE_3{SizeLabel3, 0, {}, Choose3, nullptr};
const SoftKeySet KEYS{{&SOLVER_EDIT_KEY, &KEY_SIZE_2, &KEY_SIZE_3, nullptr, nullptr, nullptr}, 0, nullptr};

void Rebuild(Cdialog* form) {
  // Not a mere read: for a unique solution this call also stores X, Y and Z in the home variables,
  // so opening the form does so too.
  g_result = LinearSolverResultText(App(), gCalcState);
  if (form) form->flags |= WINDOW_REDRAW;
}

void LoadFields(Cdialog* form, const void* state) {
  const uint32_t rows = LinearSystemRows(state);
  // Bounded by the page's field count as well, so a block of the larger size cannot run past the
  // fields of the 2 × 2 page.
  for (uint32_t i = 0; i < rows * (rows + 1) && i < form->page->editFieldCount; ++i)
    form->SetRealField(i, LinearSystemEntry(state, i));
}

Cdialog* OpenForm() {
  // Opened with the flag of a window that owns its buffer, as the form views are.
  g_form = CreateForm(CurrentRows() == 2 ? &PAGE_2 : &PAGE_3, 0);
  // On failure g_form is already null and the soft keys stay as they were.
  if (!g_form) return nullptr;
  g_form->flags |= WINDOW_OWNS_BUFFER;
  SetSoftKeys(&KEYS);
  return g_form;
}

}  // namespace

int32_t LinearSolverFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = App();
  if (!form || !app) return 0;
  switch (event) {
    case FORM_EVENT_BUILT: {
      const void* state = CAppInstance::State(app);
      if (!state) return 0;
      LoadFields(form, state);
      break;
    }
    case FORM_EVENT_CHANGED: {
      // b carries the edit flag and, in its low byte, the field's index; a points to the new
      // value.
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || !a) return 0;
      void* state = CAppInstance::StateForWrite(app);
      if (!state) return 0;
      SetLinearSystemEntry(state, uint32_t(b) & 0xFF, *reinterpret_cast<const BcdReal*>(a));
      break;
    }
    case FORM_EVENT_RESET_ITEM:
      // Here the item kind sits in bits 8 to 15 of b and the index in the low byte.
      if ((uint32_t(b) >> 8 & 0xFF) != FORM_ITEM_EDIT) return 0;
      // StoreReal takes no index, so the field has to be selected first.
      form->SelectItem(FORM_ITEM_EDIT, uint32_t(b) & 0xFF);
      form->StoreReal(kBcdZero);  // which reports the change, stored there
      return 1;
    case FORM_EVENT_CLEARED: {
      void* state = CAppInstance::StateForWrite(app);
      if (!state) return 0;
      // Zeroes all twelve entries but keeps the size, so the open page still fits the block.
      ClearLinearSystem(state);
      LoadFields(form, state);
      break;
    }
    case FORM_EVENT_KEY: {
      const auto* key = reinterpret_cast<const WindowEvent*>(a);
      if (!key || EventKeyCode(*key) != KEY_ALTERNATE_FORM) return 0;
      void* state = CAppInstance::StateForWrite(app);
      if (!state) return 0;
      // Flips the display bit alone; the rest of the type byte stays. Rebuild then writes the same
      // result in the other number form.
      SetLinearSystemTypeByte(state, LinearSystemTypeByte(state) ^ LINEAR_SYSTEM_DISPLAY_BIT);
      break;
    }
    case FORM_EVENT_PAINTED: {
      // Counted from the page, not the block, so the text lies under the rows really drawn: y =
      // 104 for two rows, 134 for three.
      const int32_t rows = int32_t(form->page->editFieldCount == FIELDS_2.size() ? 2 : 3);
      DrawFormTextLines(form, g_result, RESULT_X, FIRST_ROW_Y + rows * ROW_PITCH + 8, 320 - 2 * RESULT_X);
      return 1;
    }
    default:
      return 0;
  }
  // Reached by the events that loaded or altered the block; the others have returned above.
  Rebuild(form);
  return 1;
}

void ChooseLinearSystemSize(uint32_t rows) {
  CAppInstance* app = App();
  if (!app || rows == CurrentRows()) return;
  void* state = CAppInstance::StateForWrite(app);
  if (!state) return;
  // Must come before OpenForm, which picks its page by the size in the block.
  ConvertLinearSystem(state, rows);
  // OpenForm overwrites g_form, so the old form has to be deleted while the pointer still leads to
  // it.
  delete g_form;
  g_form = nullptr;
  OpenForm();
}

int32_t LinearSolverStart(CAppInstance*) {
  if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 0;  // the Numeric view instead of view 0
}

int32_t OpenLinearSolverForm(const AppViewEntry*) { return OpenForm() ? 1 : 0; }

void LeaveLinearSolverForm(const AppViewEntry*) {
  delete g_form;
  g_form = nullptr;
}

Cdialog* LinearSolverForm() { return g_form; }
const std::u16string& LinearSolverShownResult() { return g_result; }
