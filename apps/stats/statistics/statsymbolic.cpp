/*
 * Supplies what the two statistics apps share in their symbolic views: cell descriptions for the
 * equation list, opening and leaving that list, and the Enter key that stores a typed definition.
 * It also builds the second plot setup page, whose boxes and choices are bit fields of one flags
 * word in the app's state. The callbacks look up the current app afresh on each call and do
 * nothing useful when it is not a statistics app. Opening saves the previous edit key hook through
 * a caller's pointer, and leaving needs that same pointer to put it back.
 */
#include "apps/stats/statistics/statsymbolic.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/statistics/statcolumns.h"
#include "ui/display/desktop.h"
#include "apps/stats/statistics/statanalyses.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"

namespace statistics {

namespace {

constexpr uint8_t KEY_ENTER = 30;
constexpr uint32_t TEXT_PLOT_SETUP_TITLE = 1344;
constexpr char16_t APP_NAME_MARK = u'\u25C7';

}  // namespace

EquationCellDesc StatLabelCell(const char16_t* (*label)(int32_t, int32_t)) {
  EquationCellDesc c;
  c.kind = EQ_CELL_LABEL;
  c.label = label;
  return c;
}

EquationCellDesc StatFormulaCell(uint8_t width, intptr_t (*text)(int32_t, int32_t, intptr_t),
                                 void (*clear)(int32_t, int32_t), void (*store)(int32_t, int32_t, CalcValue*),
                                 const char16_t* prompt) {
  EquationCellDesc c;
  c.kind = EQ_CELL_FORMULA;
  c.prompt = prompt;
  c.selectable = 1;
  c.width = width;
  c.text = text;
  c.clear = clear;
  c.store = store;
  return c;
}

EquationCellDesc StatChooserCell(uint8_t width, intptr_t (*title)(int32_t, int32_t, intptr_t),
                                 int32_t (*value)(int32_t, int32_t), void (*set)(int32_t, int32_t, int32_t),
                                 void (*reset)(int32_t, int32_t), const TChooseItem* items) {
  EquationCellDesc c;
  c.kind = EQ_CELL_CHOOSER;
  c.selectable = 1;
  c.width = width;
  c.text = title;
  c.value = value;
  c.set = set;
  c.clear = reset;
  c.chooser = items;
  return c;
}

namespace {

CAppInstance* StatApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return StatAnalysisAppOf(app) ? app : nullptr;
}

intptr_t CheckState(int32_t entry, int32_t, intptr_t) {
  CAppInstance* app = StatApp();
  return app ? IsEntryChecked(app, entry) : 0;
}
int32_t CanCheck(int32_t entry, int32_t) {
  CAppInstance* app = StatApp();
  return app ? CanCheckEntry(app, entry) : 0;
}
void ToggleCheck(int32_t entry, int32_t) {
  if (CAppInstance* app = StatApp()) ToggleEntry(app, entry);
}

}  // namespace

EquationCellDesc StatCheckCell() {
  EquationCellDesc c;
  c.kind = EQ_CELL_CHECK_BOX;
  c.text = CheckState;
  return c;
}

void SetStatCheckRules(EquationListDesc* list) {
  list->canCheck = CanCheck;
  list->toggleCheck = ToggleCheck;
}

TChooseItem* StatChooserTextEntry(ChooseTextCallback text) {
  if (!gCalcState) return nullptr;
  // There is one shared entry in gCalcState, so each call overwrites the text callback of the one
  // before; use the result before asking for another.
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = text;
  return &e;
}

CEQList* OpenStatSymbolicList(const EquationListDesc* desc, WindowEventHook editKeys, WindowEventHook* previous,
                              void (*marks)(CEQList* list)) {
  CAppInstance* app = StatApp();
  if (!app || !gDesktop || !gCalcState) return nullptr;
  // Runs before the list is created, so the list is built over a state that already has its first
  // definitions.
  EnsureFirstDefinitions(app);
  // Definitions can change while this list is open, so results computed earlier no longer count as
  // current.
  ClearResultsCurrent(app);
  CEQList* list = CEQList::Create(desc, 0);
  if (!list) return nullptr;
  list->titleHook = CurrentViewTitle;
  gCalcState->viewWindow = list;
  *previous = EquationListEditKeyHook();
  // The old hook has just been saved in *previous. Each opening needs its LeaveStatSymbolicList
  // before the next one, or the saved hook would be editKeys itself.
  SetEquationListEditKeyHook(editKeys);
  if (marks) marks(list);
  gDesktop->SetFocus(list);
  list->SelectFirst();
  list->Move(0, 0, EQ_MOVE_RIGHT);
  list->UpdateSoftKeys();
  return list;
}

void LeaveStatSymbolicList(const AppViewEntry* next, WindowEventHook* previous) {
  SetEquationListEditKeyHook(*previous);
  *previous = nullptr;
  LeaveViewWindow(next);
}

TChooseItem StatChooserList(uint32_t count, ChooseEntryCallback entry) {
  TChooseItem list;
  list.item = ITEM_LIST;
  list.count = count;
  list.getEntry = entry;
  return list;
}

// Acts on Enter in phase 1 alone, and only while this list owns the line being edited and the cell
// accepts typed text. Every other event goes to the previous hook, or is reported as not handled
// when there is none.
int32_t StatSymbolicEditKeys(CEQList* list, const StatSymbolicTyping& typing, WindowEventHook previous,
                             Cwindow* line, WindowEvent* event, int32_t phase) {
  const FormServices& s = GetFormServices();
  if (phase == 1 && event->type == EVENT_KEY && EventKeyCode(*event) == KEY_ENTER && list && s.entryText &&
      s.fieldEditOwner && s.fieldEditOwner() == list && typing.takes(list->Cell())) {
    char16_t* typed = s.entryText();  // a copy, ours to free
    const int32_t entry = list->Entry(), cell = list->Cell();
    CalcValue* refusal = nullptr;
    // Enter on an empty line clears the cell instead of storing an empty definition.
    if (!typed || !*typed)
      typing.clear(entry, cell);
    else
      refusal = typing.store(entry, cell, typed);
    MemFree(typed);
    // A refused text returns before endFieldEdit, so the edit is not ended here and the cell is
    // not laid out again. The key still counts as handled.
    if (refusal) {
      if (ValueIsError(refusal)) ShowMessageBox(ERROR_MESSAGE_BASE + ErrorCodeOf(refusal), nullptr, nullptr, 0);
      return 1;
    }
    if (s.endFieldEdit) s.endFieldEdit(list);
    list->Layout();
    list->flags |= WINDOW_REDRAW;
    return 1;
  }
  return previous ? previous(line, event, phase) : 0;
}

// Wraps the typed text in a string value and stores it in the analysis' slot. An error value comes
// back to the caller as the refusal; any other answer from the store is dropped and null reported,
// which StatSymbolicEditKeys takes as success.
CalcValue* StoreTypedDefinition(int32_t analysis, int32_t slot, const char16_t* typed) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!StatAnalysisAppOf(app)) return nullptr;
  int32_t length = 0;
  while (typed[length]) ++length;
  CalcValue* string = NewStringFromTextN(typed, length, false);
  if (!string || ValueIsError(string)) return string;
  // This reference keeps the string alive across the store; it is released on both outcomes,
  // before the answer is passed on.
  ValueAddRef(string);
  CalcValue* answer = StoreStatAnalysisSlot(app, analysis, slot, string);
  const bool refused = answer && ValueIsError(answer);
  ValueRelease(string);
  if (refused) return answer;
  CheckEntry(app, analysis);  // a new definition is used at once
  return nullptr;
}

const char16_t* StatPlotSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  // The title lives in one static buffer, so the next call overwrites it.
  static char16_t title[FORM_TITLE_UNITS + 1];
  Utf16TextWriter sink;
  sink.Init(title, FORM_TITLE_UNITS + 1);
  const char16_t* text = GetLangString(TEXT_PLOT_SETUP_TITLE);
  // Copies the language text character by character, putting the app's display name where the mark
  // stands, or nothing when no app is current. A missing text gives an empty title.
  for (const char16_t* c = text ? text : u""; *c; ++c) {
    if (*c == APP_NAME_MARK)
      sink.AppendString(gCalcState && gCalcState->currentApp ? AppInstanceDisplayName(gCalcState->currentApp) : u"");
    else
      sink.AppendChar(*c);
  }
  return title;
}

// ---- The second page ----
namespace {

// PLOT_FLAGS counts 32-bit words, while the state accessors take a byte offset.
constexpr uint32_t FLAGS_BYTE = PLOT_FLAGS * 4;
constexpr uint32_t CONNECT_BIT = 0x40000;
enum Box : uint32_t { BOX_AXES = 0, BOX_LABELS, BOX_GRID_DOTS, BOX_GRID_LINES, BOX_CONNECT, BOX_COUNT };
enum Choice : uint32_t { CHOICE_CURSOR = 0, CHOICE_METHOD, CHOICE_COUNT };
// Indexed by Box, in the same order as BOXES; the two tables must change together.
constexpr uint32_t BOX_BITS[BOX_COUNT] = {0x1, 0x2, 0x4, 0x8, CONNECT_BIT};
// Each choice takes two bits: Cursor bits 4-5, Method bits 6-7. Blinking (2) with Fixed-Step
// Segments (1) is 0x20 | 0x40 = 0x60.
constexpr uint32_t CHOICE_SHIFT[CHOICE_COUNT] = {4, 6};

const char16_t* const CURSOR_NAMES[3] = {u"Standard", u"Inverting", u"Blinking"};
const char16_t* const METHOD_NAMES[3] = {u"Adaptive", u"Fixed-Step Segments", u"Fixed-Step Dots"};

// The chooser callback has no parameter for a name table, so the table is a template argument and
// each list gets its own function.
template <const char16_t* const* NAMES>
const char16_t* NameText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < 3 ? NAMES[index] : u"";
}
template <const char16_t* const* NAMES>
TChooseItem* NameEntry(CChoose2*, int32_t) {
  return StatChooserTextEntry(NameText<NAMES>);
}

const TChooseItem CURSOR_LIST = StatChooserList(3, NameEntry<CURSOR_NAMES>);
const TChooseItem METHOD_LIST = StatChooserList(3, NameEntry<METHOD_NAMES>);

constexpr int32_t BOX_X = 140, CHOICE_X = 100, ROW_Y = 24, ROW_STEP = 26;

FormCheckBox Box(int32_t row, const char16_t* label, const char16_t* help) {
  FormCheckBox b;
  b.x = BOX_X;
  // Row 4 lands at 24 + 4 * 26 = 128.
  b.y = ROW_Y + row * ROW_STEP;
  b.label.literal = label;
  b.helpText = help;
  return b;
}

const FormCheckBox BOXES[BOX_COUNT] = {
    Box(0, u"Axes", u"Draw axes"),           Box(1, u"Labels", u"Label the axes"),
    Box(2, u"Grid Dots", u"Draw grid dots"), Box(3, u"Grid Lines", u"Draw grid lines"),
    Box(4, u"Connect", u"Connect data points"),
};

FormChoice Choice(int32_t row, const char16_t* label, const char16_t* help, const TChooseItem* list) {
  FormChoice c;
  c.x = CHOICE_X;
  c.y = ROW_Y + row * ROW_STEP;
  c.width = 200;
  c.entries = list;
  c.label.literal = label;
  c.helpText = help;
  return c;
}

uint32_t FlagsOf(const void* state) { return StateWordAt(state, FLAGS_BYTE); }

void FillOptions(Cdialog* form) {
  CAppInstance* app = StatApp();
  if (!app) return;
  const uint32_t flags = FlagsOf(CAppInstance::State(app));
  // The loops run to the page's own counts, so the one-variable page never reads the Connect or
  // Method bits.
  for (uint32_t i = 0; i < form->page->checkBoxCount; ++i) form->ForceCheck(i, (flags & BOX_BITS[i]) ? 1 : 0);
  for (uint32_t i = 0; i < form->page->choiceCount; ++i) form->state->choiceValues[i] = (flags >> CHOICE_SHIFT[i]) & 3;
  form->flags |= WINDOW_REDRAW;
}

// The page's bits back to the app's defaults.
void ResetOptions(Cdialog* form) {
  CAppInstance* app = StatApp();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  // Collects just the bits this page shows: 0x3F for one variable, 0x400FF for two. Flags outside
  // the mask keep their present value when the defaults are merged in.
  uint32_t mask = 0;
  for (uint32_t i = 0; i < form->page->checkBoxCount; ++i) mask |= BOX_BITS[i];
  for (uint32_t i = 0; i < form->page->choiceCount; ++i) mask |= 3u << CHOICE_SHIFT[i];
  const uint32_t defaults = FlagsOf(CAppInstance::DefaultState(app));
  SetStateWordAt(state, FLAGS_BYTE, (FlagsOf(state) & ~mask) | (defaults & mask));
  FillOptions(form);
}

int32_t OptionEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = StatApp();
  switch (event) {
    case FORM_EVENT_BUILT:
      FillOptions(form);
      return 1;
    case FORM_EVENT_CLEARED:
      ResetOptions(form);
      return 1;
    case FORM_EVENT_CHANGED: {
      void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
      // The low byte of b is the control's index on the page; higher bits tell a choice or an edit
      // field from a check box.
      const uint32_t index = uint32_t(b) & 0xFF;
      if (!state) return 0;
      uint32_t flags = FlagsOf(state);
      if (uint32_t(b) & FORM_INDEX_CHOICE) {
        if (index >= form->page->choiceCount) return 0;
        // The two-bit field could hold 3, but there are three names, so anything outside 0-2
        // becomes 0. A negative value turns into a large unsigned one and is caught too.
        const uint32_t value = static_cast<uint32_t>(a) > 2 ? 0 : static_cast<uint32_t>(a);
        // Clears the old field before setting the new one: with flags 0x5F, Method 2 gives 0x1F |
        // 0x80 = 0x9F.
        flags = (flags & ~(3u << CHOICE_SHIFT[index])) | value << CHOICE_SHIFT[index];
      } else if (!(uint32_t(b) & FORM_INDEX_EDIT) && index < form->page->checkBoxCount) {
        flags = a ? flags | BOX_BITS[index] : flags & ~BOX_BITS[index];
      } else {
        return 0;
      }
      SetStateWordAt(state, FLAGS_BYTE, flags);
      // Refills the controls from the stored word, so a choice forced to 0 shows as such.
      FillOptions(form);
      return 1;
    }
    default:
      return 0;
  }
}

const FormChoice CHOICES[CHOICE_COUNT] = {
    Choice(5, u"Cursor", u"Choose cursor type", &CURSOR_LIST),
    Choice(6, u"Method", u"Choose plot method", &METHOD_LIST),
};
// The one-variable page has no Connect box and no Method, and its Cursor sits under the grids.
const FormChoice ONE_VAR_CHOICES[1] = {Choice(4, u"Cursor", u"Choose cursor type", &CURSOR_LIST)};

}  // namespace

FormPage MakeStatPlotOptionsPage(const FormPage* first, bool twoVariable) {
  FormPage p;
  // BOX_CONNECT is 4 and serves here as a count: it keeps the four boxes before Connect. Connect
  // must therefore stay last in Box and BOXES.
  p.checkBoxCount = twoVariable ? uint32_t{BOX_COUNT} : uint32_t{BOX_CONNECT};
  p.checkBoxes = BOXES;
  p.choiceCount = twoVariable ? uint32_t{CHOICE_COUNT} : 1u;
  // Cursor comes first in both tables, so index 0 means the same bits on either page.
  p.choices = twoVariable ? CHOICES : ONE_VAR_CHOICES;
  p.initialItemKind = FORM_ITEM_CHECK_BOX;
  p.previousPage = first;
  p.event = OptionEvents;
  p.title = StatPlotSetupTitle;
  p.helpTopic = first ? first->helpTopic : 0;
  return p;
}

}  // namespace statistics
