/*
 * Runs the Numeric view as a dialog over the calculator's variables, with all working data in the
 * single object g. Opening collects the names, sizes the flag array, builds linked pages and then
 * opens the form on them. From then on SolveNumFormEvents carries edits to the variables and check
 * marks to the flags, and LoadPage brings values back to the fields. Leaving stores the row, page
 * and selected name in the state block before the form and its pages are destroyed. The form
 * points into g.pages, so it must be deleted before they are.
 */
#include "apps/graphing/solveapp/solvenumview.h"

#include <memory>

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/solveapp/solveequations.h"
#include "apps/graphing/solveapp/solvesolving.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/fonts/measuretext.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace solveapp {

namespace {

constexpr int32_t ROW_PITCH = 26, FIRST_ROW_Y = 24;
constexpr char16_t ELLIPSIS = u'\u2026';

// One page of the form: its description and what its items point at.
struct Page {
  // Its field and check box pointers lead into the vectors below, which must not grow once
  // BuildPage has set them.
  FormPage page;
  int32_t first = 0;  // the index of its first variable
  std::vector<FormEditField> edits;
  std::vector<FormCheckBox> boxes;
  std::vector<std::u16string> labels;
};

struct NumView {
  std::vector<std::u16string> names;
  bool several = false;
  // Held by pointer so that a page keeps its address as this vector grows; the open form, the
  // links between pages and PageOf all depend on that address.
  std::vector<std::unique_ptr<Page>> pages;
  Cdialog* form = nullptr;
};
NumView g;

// ---- State bytes ----

uint8_t* WritableState() {
  CAppInstance* app = CurrentSolveApp();
  return app ? static_cast<uint8_t*>(CAppInstance::StateForWrite(app)) : nullptr;
}
const uint8_t* ReadState() {
  CAppInstance* app = CurrentSolveApp();
  return app ? static_cast<const uint8_t*>(CAppInstance::State(app)) : nullptr;
}

// The flag array holds a byte per variable; a new count renews it with every flag 1.
void EnsureFlags(size_t n) {
  const uint8_t* state = ReadState();
  if (!state) return;
  // Flags go by position, not by name, so a different set of variables of the same number keeps
  // the present choices.
  if (StateWordAt(state, SOLVE_FLAG_COUNT) == n && (StatePointer(state, SOLVE_FLAGS) || n == 0)) return;
  uint8_t* w = WritableState();
  if (!w) return;
  // The new array is obtained before the old one is freed, so a failed allocation leaves the flags
  // and their count as they were.
  auto* flags = static_cast<uint8_t*>(MemAlloc(n ? n : 1));
  if (!flags) return;
  for (size_t k = 0; k < n; ++k) flags[k] = 1;
  MemFree(StatePointer(w, SOLVE_FLAGS));
  if (!SetStatePointer(w, SOLVE_FLAGS, flags)) {
    MemFree(flags);
    SetStateWordAt(w, SOLVE_FLAG_COUNT, 0);
    return;
  }
  SetStateWordAt(w, SOLVE_FLAG_COUNT, uint32_t(n));
}

bool Selected(size_t k) {
  const uint8_t* state = ReadState();
  if (!state || k >= StateWordAt(state, SOLVE_FLAG_COUNT)) return false;
  const auto* flags = static_cast<const uint8_t*>(StatePointer(state, SOLVE_FLAGS));
  return flags && flags[k];
}

void SetSelected(size_t k, bool on) {
  const uint8_t* state = ReadState();
  // An index past the stored count is ignored, and an unchanged flag returns before the state is
  // asked for writing.
  if (!state || k >= StateWordAt(state, SOLVE_FLAG_COUNT) || Selected(k) == on) return;
  uint8_t* w = WritableState();
  auto* flags = w ? static_cast<uint8_t*>(StatePointer(w, SOLVE_FLAGS)) : nullptr;
  if (flags) flags[k] = on ? 1 : 0;
}

void SetStateByte(uint32_t offset, uint8_t value) {
  const uint8_t* state = ReadState();
  if (!state || state[offset] == value) return;
  if (uint8_t* w = WritableState()) w[offset] = value;
}

// Each unit is stored low byte first, so the bytes 0x41, 0x00 read as "A". Reading stops at a zero
// unit or after SOLVE_NAME_UNITS units.
std::u16string StoredName() {
  const uint8_t* state = ReadState();
  std::u16string name;
  for (uint32_t k = 0; state && k < SOLVE_NAME_UNITS; ++k) {
    const char16_t c = char16_t(state[SOLVE_SELECTED_NAME + 2 * k] | state[SOLVE_SELECTED_NAME + 2 * k + 1] << 8);
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

void StoreName(const std::u16string& name) {
  if (name == StoredName()) return;
  uint8_t* w = WritableState();
  if (!w) return;
  // Writes 66 units, the last always zero, so a longer name is cut and a shorter one leaves no old
  // text behind. The bytes run from 260 to 391, right up to SOLVE_ROW at 392.
  for (uint32_t k = 0; k <= SOLVE_NAME_UNITS; ++k) {
    const char16_t c = k < name.size() && k < SOLVE_NAME_UNITS ? name[k] : 0;
    w[SOLVE_SELECTED_NAME + 2 * k] = uint8_t(c);
    w[SOLVE_SELECTED_NAME + 2 * k + 1] = uint8_t(c >> 8);
  }
}

// ---- The form ----

const Page* PageOf(const FormPage* page) {
  // Matches by address, so a form showing some other page gives null and the callbacks leave it
  // alone.
  for (const auto& p : g.pages)
    if (&p->page == page) return p.get();
  return nullptr;
}

const char16_t* LabelText(Cdialog* form, int32_t index) {
  const Page* p = PageOf(form ? form->page : nullptr);
  return p && index >= 0 && size_t(index) < p->labels.size() ? p->labels[size_t(index)].c_str() : u"";
}

const char16_t* PageTitle(Cdialog* form, uint32_t, FormTitleRequest*) {
  // Static because the caller reads the text after the return; the next call overwrites it.
  static char16_t title[FORM_TITLE_UNITS + 1];
  CurrentViewTitle(form, title, FORM_TITLE_UNITS + 1);
  return title;
}

int32_t ScreenWidth() { return gDesktop ? gDesktop->Width() : FORM_WIDTH; }

std::unique_ptr<Page> BuildPage(int32_t first) {
  auto p = std::make_unique<Page>();
  p->first = first;
  const int32_t n = int32_t(g.names.size()), W = ScreenWidth();
  // With 14 variables the first page takes 0 to 11 and the second 12 and 13. The layout calls
  // below get the overall index and total, so the short last page keeps two columns.
  const int32_t last = std::min(n, first + SOLVE_FIELDS_PER_PAGE);
  for (int32_t i = first; i < last; ++i) {
    const SolveFieldPlace place = PlaceSolveField(i, n, W);
    FormEditField f;
    f.x = place.x, f.y = place.y, f.width = place.width;
    f.flags = FORM_EDIT_NUMERIC;
    f.helpTextId = TEXT_VALUE_PROMPT;
    f.label.callback = LabelText;
    p->edits.push_back(f);
    p->labels.push_back(FitSolveLabel(g.names[size_t(i)], SolveLabelRoom(i, n, W, g.several)));
    if (g.several) {
      FormCheckBox b;
      // The room without a box is the field's x less the column's left edge less 6, so the box
      // always lands 4 pixels into its column: x = 4 in the first, 164 in the second on a screen
      // 320 wide.
      b.x = place.x - SolveLabelRoom(i, n, W, false) - 2;
      b.y = place.y;
      b.helpTextId = TEXT_SELECT_PROMPT;
      b.label.literal = u"";
      b.flags = FORM_CHECK_NO_COLON;
      p->boxes.push_back(b);
    }
  }
  FormPage& page = p->page;
  page.editFieldCount = uint32_t(p->edits.size());
  // Taken only after the loop, because push_back may move the elements.
  page.editFields = p->edits.data();
  page.checkBoxCount = uint32_t(p->boxes.size());
  page.checkBoxes = p->boxes.empty() ? nullptr : p->boxes.data();
  page.initialItemKind = FORM_ITEM_EDIT;
  page.event = SolveNumFormEvents;
  page.titleTextId = TEXT_NUMERIC_TITLE;
  page.title = PageTitle;
  page.helpTopic = SOLVE_NUMERIC_HELP;
  return p;
}

void BuildPages() {
  g.pages.clear();
  for (int32_t first = 0; first < int32_t(g.names.size()); first += SOLVE_FIELDS_PER_PAGE)
    g.pages.push_back(BuildPage(first));
  // Linking needs a second pass, since a page's successor does not exist yet while the page is
  // being built.
  for (size_t k = 0; k < g.pages.size(); ++k) {
    g.pages[k]->page.previousPage = k > 0 ? &g.pages[k - 1]->page : nullptr;
    g.pages[k]->page.nextPage = k + 1 < g.pages.size() ? &g.pages[k + 1]->page : nullptr;
  }
}

// Each shown variable's value into its field; one without a real value is created as 0.
void LoadPage(Cdialog* form) {
  const Page* p = PageOf(form ? form->page : nullptr);
  if (!p) return;
  for (size_t k = 0; k < p->edits.size(); ++k) {
    const std::u16string& name = g.names[size_t(p->first) + k];
    BcdReal x;
    if (!SolveVariableValue(name, &x)) {
      // The assignment goes through the evaluator as text, such as "X:=0". If the variable still
      // has no real value afterwards, the field just shows zero.
      EvaluateSolveText(name + u":=0");
      if (!SolveVariableValue(name, &x)) x = kBcdZero;
    }
    form->SetRealField(uint32_t(k), x);
    // Check boxes exist only when several equations are checked, so there is nothing to mark
    // otherwise.
    if (g.several) form->ForceCheck(uint32_t(k), Selected(size_t(p->first) + k) ? 1 : 0);
  }
  form->flags |= WINDOW_REDRAW;
}

// The page next to the form's, loaded while the form still shows its own.
void LoadNeighbour(Cdialog* form, bool forward) {
  const FormPage* target = forward ? form->page->nextPage : form->page->previousPage;
  FormPageState* targetState = forward ? form->state->next : form->state->previous;
  if (!target || !targetState) return;
  // LoadPage finds its page through form->page, so page and state are swapped together for the
  // call and then put back. At either end of the pages there is no target and nothing happens.
  const FormPage* keepPage = form->page;
  FormPageState* keepState = form->state;
  form->page = target;
  form->state = targetState;
  LoadPage(form);
  form->page = keepPage;
  form->state = keepState;
}

int32_t PageIndex(Cdialog* form) { return form ? form->PageNumber() - 1 : 0; }

void CloseForm() {
  if (g.form) {
    // The calculator's pointer is cleared first, and only if it is this form, so it neither
    // dangles nor drops another view's window.
    if (gCalcState && gCalcState->viewWindow == g.form) gCalcState->viewWindow = nullptr;
    delete g.form;
  }
  g.form = nullptr;
  // The pages go after the form, which points into them. The names stay, so SolveNumNames still
  // answers once the form is closed.
  g.pages.clear();
}

// ---- Soft keys ----

void InfoAction(const SoftKey*, int32_t) { SolveInfo(); }
void DefnAction(const SoftKey*, int32_t) { ShowSolveDefinitions(); }
void SolveAction(const SoftKey*, int32_t) { SolveAppSolve(); }

SoftKey Key(const char16_t* label, void (*action)(const SoftKey*, int32_t)) {
  SoftKey k;
  // A label too long for the inline space is cut, leaving the last unit as SoftKey initialised it.
  for (int i = 0; label[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) k.inlineLabel[i] = label[i];
  k.action = action;
  return k;
}
const SoftKey INFO_KEY = Key(u"Info", InfoAction);
const SoftKey DEFN_KEY = Key(u"Defn", DefnAction);
const SoftKey SOLVE_KEY = Key(u"Solve", SolveAction);

// A message whose "Symb" key opens the Symbolic view.
void SymbAction(const SoftKey*, int32_t) {
  // The message box is closed before the view changes, so the Symbolic view does not open beneath
  // it.
  if (auto* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, MESSAGE_OK);
  if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_SYMBOLIC, u"Symb");
}
const SoftKey SYMB_KEY = Key(u"Symb", SymbAction);
void ShowWithSymb(uint32_t textId) {
  if (!ShowMessageBox(textId, nullptr, nullptr, 0)) return;
  Cmenu* bar = MenuBar();
  if (!bar) return;
  // The box's own OK stays; "Symb" joins it.
  static SoftKeySet keys;
  // Read once the box is up, so the copy holds the keys in force then; only slot 4 is replaced.
  keys = bar->KeySet();
  keys.keys[4] = &SYMB_KEY;
  bar->SetKeySet(&keys, 0);
}


}  // namespace

// ---- Layout ----

SolveFieldPlace PlaceSolveField(int32_t i, int32_t n, int32_t W) {
  // On a screen 320 wide, field 5 of 6 lies at x 60, y 154, width 235. Above six variables, even
  // indexes go left and odd ones right: field 3 of 8 is at x 200, y 50, width 105. The row wraps
  // after six, so field 13 of 14 is at y 24 on its own page.
  if (n <= SOLVE_ONE_COLUMN_MOST) return {60, FIRST_ROW_Y + ROW_PITCH * i, W - 85};
  return {40 + (W / 2) * (i % 2), FIRST_ROW_Y + ROW_PITCH * ((i / 2) % 6), W / 2 - 55};
}

int32_t SolveLabelRoom(int32_t i, int32_t n, int32_t W, bool checkBoxes) {
  const SolveFieldPlace place = PlaceSolveField(i, n, W);
  // For field 1 of 8 on a screen 320 wide the column starts at 160 and the field at 200, which
  // leaves 34 pixels. In one column the room is 54.
  const int32_t columnLeft = n <= SOLVE_ONE_COLUMN_MOST ? 0 : (W / 2) * (i % 2);
  // The label ends 4 pixels before its field and keeps 2 from the column's edge.
  const int32_t room = place.x - 4 - columnLeft - 2;
  return checkBoxes ? room - CheckBoxSize() - 3 : room;
}

std::u16string FitSolveLabel(const std::u16string& name, int32_t room) {
  // Measures with the colon, because the form draws it after the label.
  auto width = [](const std::u16string& s) {
    int32_t w = 0;
    MeasureText(nullptr, (s + u":").c_str(), &w, nullptr, FORM_SMALL_FONT, 1 << 20, 1 << 20, 0, 0, 0);
    return w;
  };
  if (width(name) <= room) return name;
  std::u16string cut = name;
  while (!cut.empty() && width(cut + ELLIPSIS) > room) cut.pop_back();
  // When not even one character fits, the result is the ellipsis alone, whatever the room.
  return cut + ELLIPSIS;
}

// ---- The view ----

int32_t OpenSolveNumView(const AppViewEntry*) {
  CAppInstance* app = CurrentSolveApp();
  if (!app || !gCalcState) return 0;
  // A form left from an earlier opening goes first, because rebuilding the pages would pull them
  // from under it.
  CloseForm();
  if (CheckedEquationCount(app) == 0) {
    ShowWithSymb(TEXT_NO_EQUATION);
    return 0;
  }
  g.names = CheckedEquationNames(app);
  if (g.names.empty()) {
    ShowWithSymb(TEXT_NO_VARIABLE);
    return 0;
  }
  // The names, this flag and the selection flags must be ready before the form opens: BuildPages
  // needs the first two, and LoadPage reads all three when the form reports that it is built.
  g.several = CheckedEquationCount(app) > 1;
  EnsureFlags(g.names.size());
  BuildPages();
  auto* form = static_cast<Cdialog*>(OpenViewForm(&g.pages.front()->page));
  if (!form) {
    g.pages.clear();
    return 0;
  }
  g.form = form;
  form->flags |= WINDOW_OWNS_BUFFER;
  SetSoftKeys(SolveNumKeys());
  const uint8_t* state = ReadState();
  // The stored page may come from a larger set of variables. A stored 1 with only five variables
  // is brought down to page 0, and a stored row past the shown page's fields is ignored below.
  const int32_t page = std::min<int32_t>(state ? state[SOLVE_PAGE] : 0, int32_t(g.pages.size()) - 1);
  FormStepToPage(form, page);
  const Page* shown = PageOf(form->page);
  const uint32_t row = state ? state[SOLVE_ROW] : 0;
  if (shown && row < shown->edits.size()) form->SelectItem(FORM_ITEM_EDIT, row);
  return 1;
}

void CloseSolveNumView(const AppViewEntry*) {
  if (g.form) {
    // Must be read before CloseForm, which discards the form and the pages it is worked out from.
    const int32_t selected = SelectedSolveVariable();
    SetStateByte(SOLVE_ROW, uint8_t(g.form->state->currentIndex));
    SetStateByte(SOLVE_PAGE, uint8_t(PageIndex(g.form)));
    if (selected >= 0) StoreName(g.names[size_t(selected)]);
  }
  CloseForm();
}

Cdialog* SolveNumForm() { return g.form; }
const std::vector<std::u16string>& SolveNumNames() { return g.names; }

int32_t SelectedSolveVariable() {
  if (!g.form) return -1;
  const Page* p = PageOf(g.form->page);
  if (!p) return -1;
  // The form's index counts within its page: row 1 of the second page, which starts at 12, is
  // variable 13.
  const size_t index = size_t(p->first) + g.form->state->currentIndex;
  return index < g.names.size() ? int32_t(index) : -1;
}

int32_t SolveNumFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  const Page* p = PageOf(form ? form->page : nullptr);
  if (!p || !CurrentSolveApp()) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      LoadPage(form);
      return 1;
    case FORM_EVENT_SOFT_KEYS:
      SetSoftKeys(SolveNumKeys());
      return 1;
    case FORM_EVENT_CHANGED: {
      // The low byte of b is the item's index on the page, and higher bits tell which kind of item
      // changed. Choice fields are not handled.
      const uint32_t index = uint32_t(b) & 0xFF;
      if (uint32_t(b) & FORM_INDEX_CHOICE) return 0;
      if (index >= p->edits.size()) return 0;
      const size_t k = size_t(p->first) + index;
      if (uint32_t(b) & FORM_INDEX_EDIT) {
        // For an edit field a is the address of the new number, and null assigns nothing. The page
        // is then reloaded, so the fields show what the variables really hold. For a check box a
        // is the new mark.
        if (a) AssignSolveVariable(g.names[k], *reinterpret_cast<const BcdReal*>(a));
        LoadPage(form);
      } else {
        SetSelected(k, a != 0);
      }
      return 1;
    }
    case FORM_EVENT_PAGE_FORWARD:
    case FORM_EVENT_PAGE_BACK: {
      const bool forward = event == FORM_EVENT_PAGE_FORWARD;
      // The form still shows the page being left, so the stored index is that page's plus or minus
      // one.
      SetStateByte(SOLVE_PAGE, uint8_t(PageIndex(form) + (forward ? 1 : -1)));
      LoadNeighbour(form, forward);
      return 0;
    }
    case FORM_EVENT_CLEARED:
      // Clears only the variables on the shown page; those on other pages keep their values.
      for (size_t k = 0; k < p->edits.size(); ++k) AssignSolveVariable(g.names[size_t(p->first) + k], kBcdZero);
      LoadPage(form);
      return 1;
    case FORM_EVENT_RESET_ITEM: {
      const uint32_t index = uint32_t(b) & 0xFF;
      // The second byte of b is the item kind, so a reset of a check box is left unhandled.
      if ((uint32_t(b) >> 8 & 0xFF) != FORM_ITEM_EDIT || index >= p->edits.size()) return 0;
      AssignSolveVariable(g.names[size_t(p->first) + index], kBcdZero);
      LoadPage(form);
      return 1;
    }
    default:
      return 0;
  }
}

bool IsSolveVariableChosen(size_t k) { return Selected(k); }

void RefreshSolveNumView() {
  // Does nothing without an open form, so callers need not check first.
  if (g.form) LoadPage(g.form);
}

const SoftKeySet* SolveNumKeys() {
  // Built on the first call and then shared. The first two keys are the form's own, and slot 4
  // keeps its default.
  static const SoftKeySet keys = [] {
    SoftKeySet set;
    const SoftKeySet* form = FormSoftKeys();
    set.keys[0] = form->keys[0];  // Edit
    set.keys[1] = form->keys[1];  // the check box's mark
    set.keys[2] = &INFO_KEY;
    set.keys[3] = &DEFN_KEY;
    set.keys[5] = &SOLVE_KEY;
    return set;
  }();
  return &keys;
}

}  // namespace solveapp
