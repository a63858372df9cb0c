#include "apps/graphing/implicit/implicitviews.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/function/functionviews.h"
#include "apps/graphing/implicit/implicitnumviews.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "eqw/views/equationlist.h"
#include "language/cmds/commandentry.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotforms.h"
#include "ui/services/viewswitch.h"
#include "ui/choosers/chooser.h"
#include "core/langtext.h"
#include "core/textwriter.h"

namespace implicitapp {

namespace {

constexpr int32_t ENTRIES = 10;
constexpr uint8_t kKeyEnter = 30;

CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == IMPLICIT_APP_INDEX ? app : nullptr;
}

const DefinitionDescriptor* Descriptor() { return EquationDescriptor(IMPLICIT_APP_INDEX); }

CEQList* gList = nullptr;
WindowEventHook gPreviousEditHook = nullptr;

intptr_t CheckState(int32_t entry, int32_t, intptr_t) {
  CAppInstance* app = App();
  return app ? IsEntryChecked(app, entry) : 0;
}
const char16_t* EntryLabel(int32_t, int32_t) { return u"V\u25C7:"; }
intptr_t FormulaText(int32_t entry, int32_t, intptr_t mode) {
  const char16_t* text = Descriptor()->entryText(entry, 0, mode == EQ_TEXT_EDITING ? 1 : 0);
  return reinterpret_cast<intptr_t>(text ? text : u"");
}
void ClearFormula(int32_t entry, int32_t) {
  if (CAppInstance* app = App()) ClearEntry(app, entry, 0);
}
void StoreFormula(int32_t entry, int32_t, CalcValue* value) {
  if (CAppInstance* app = App()) SetEntry(app, entry, 0, value);
}
int32_t CanCheck(int32_t entry, int32_t) {
  CAppInstance* app = App();
  return app ? CanCheckEntry(app, entry) : 0;
}
void ToggleCheck(int32_t entry, int32_t) {
  if (CAppInstance* app = App()) ToggleEntry(app, entry);
}

// What the user typed goes through V1 … V0's own store (the text kept, a parse error answered).
CalcValue* StoreTyped(int32_t entry, const char16_t* text) {
  const CommandEntry* row = nullptr;
  for (const CommandEntry& e : RAZEDEVI_DEFINITION_ENTRIES)
    if (int32_t(DefinitionEntryOf(e.parameter)) == entry) row = &e;
  if (!row || !text) return nullptr;
  int32_t length = 0;
  while (text[length]) ++length;
  CalcValue* string = NewStringFromTextN(text, length, false);
  if (!string || ValueIsError(string)) return string;
  ValueAddRef(string);
  CommandEntry owned = *row;
  owned.owner = App();
  CalcValue* answer = owned.store(&owned, string, nullptr, 0);
  const bool refused = answer && ValueIsError(answer);
  ValueRelease(string);
  return refused ? answer : nullptr;
}

struct SymbolicList {
  EquationCellDesc check, label, formula;
  const EquationCellDesc* cells[3];
  EquationListDesc list;
  SymbolicList() {
    check.kind = EQ_CELL_CHECK_BOX;
    check.text = CheckState;
    label.kind = EQ_CELL_LABEL;
    label.label = EntryLabel;
    formula.kind = EQ_CELL_FORMULA;
    formula.selectable = 1;
    formula.width = 7;
    formula.text = FormulaText;
    formula.clear = ClearFormula;
    formula.store = StoreFormula;
    cells[0] = &check, cells[1] = &label, cells[2] = &formula;
    list.helpTopic = IMPLICIT_SYMBOLIC_HELP;
    list.entryCount = ENTRIES;
    list.cellsPerLine = 3;
    list.linesPerEntry = 1;
    list.canCheck = CanCheck;
    list.toggleCheck = ToggleCheck;
    list.cells = cells;
  }
};

// Enter stores what was typed into the selected relation and checks it; a refused text keeps the
// line open with the error shown.
int32_t SymbolicEditKeys(Cwindow* line, WindowEvent* event, int32_t phase) {
  const FormServices& s = GetFormServices();
  if (phase == 1 && event->type == EVENT_KEY && EventKeyCode(*event) == kKeyEnter && gList && s.entryText &&
      s.fieldEditOwner && s.fieldEditOwner() == gList) {
    char16_t* typed = s.entryText();
    const int32_t entry = gList->Entry();
    CalcValue* refusal = typed && *typed ? StoreTyped(entry, typed) : nullptr;
    if (typed && !*typed)
      ClearFormula(entry, 0);
    else if (!refusal)
      if (CAppInstance* app = App()) CheckEntry(app, entry);
    MemFree(typed);
    if (refusal) {
      if (ValueIsError(refusal)) ShowMessageBox(ERROR_MESSAGE_BASE + ErrorCodeOf(refusal), nullptr, nullptr, 0);
      return 1;
    }
    if (s.endFieldEdit) s.endFieldEdit(gList);
    gList->Layout();
    gList->flags |= WINDOW_REDRAW;
    return 1;
  }
  return gPreviousEditHook ? gPreviousEditHook(line, event, phase) : 0;
}

// The Function app's plot setup page with this app's help topic: the state words are the same.
const FormPage* PlotSetupPage() {
  static const FormPage page = [] {
    FormPage p = *functionapp::FunctionPlotSetupPage();
    p.helpTopic = IMPLICIT_PLOT_SETUP_HELP;
    return p;
  }();
  return &page;
}

// ---- The num setup form ----

constexpr uint32_t WORD_NUM_TYPE = 86;
constexpr uint32_t NUM_WORDS[6] = {66, 92, 70, 96, 74, 100};  // X, Y start; X, Y step; X, Y zoom
const char16_t* const NUM_REFUSALS[6] = {nullptr,
                                         nullptr,
                                         u"Num X step must be positive",
                                         u"Num Y step must be positive",
                                         u"Num X zoom must be greater than 1",
                                         u"Num Y zoom must be greater than 1"};

FormEditField NumField(int32_t x, int32_t y, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = x, f.y = y, f.width = 90;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

const FormEditField NUM_FIELDS[6] = {
    NumField(110, 60, u"Num X Start", u"Enter table horizontal start value"),
    NumField(110, 85, u"Num Y Start", u"Enter table vertical start value"),
    NumField(110, 110, u"Num X Step", u"Enter table horizontal step value"),
    NumField(110, 135, u"Num Y Step", u"Enter table vertical step value"),
    NumField(110, 160, u"Num X Zoom", u"Enter table horizontal zoom factor"),
    NumField(110, 185, u"Num Y Zoom", u"Enter table vertical zoom factor"),
};

const char16_t* NumTypeText(CChoose2*, int32_t index, int32_t) { return index ? u"BuildYourOwn" : u"Automatic"; }
struct NumTypeChoices {
  TChooseItem rows[2];
  const TChooseItem* pointers[2];
  TChooseItem list;
  NumTypeChoices() {
    for (int i = 0; i < 2; ++i) {
      rows[i].item = ITEM_TEXT;
      rows[i].entryText = NumTypeText;
      pointers[i] = &rows[i];
    }
    list.item = ITEM_LIST;
    list.entries = pointers;
    list.count = 2;
  }
};
FormChoice NumTypeChoice() {
  static const NumTypeChoices choices;
  FormChoice c;
  c.x = 110, c.y = 30, c.width = 150;
  c.entries = &choices.list;
  c.label.literal = u"Num Type";
  c.helpText = u"Choose table type";
  return c;
}

void FillNumFields(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const void* block = CAppInstance::State(app);
  for (uint32_t i = 0; i < 6; ++i) form->SetRealField(i, StateReal(block, NUM_WORDS[i]));
  form->state->choiceValues[0] = StateWordAt(block, 4 * WORD_NUM_TYPE);
  form->flags |= WINDOW_REDRAW;
}

char16_t gNumTitle[FORM_TITLE_UNITS + 1];
const char16_t* NumSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  Utf16TextWriter sink;
  sink.Init(gNumTitle, FORM_TITLE_UNITS + 1);
  const char16_t* text = GetLangString(1345);
  for (const char16_t* c = text ? text : u""; *c; ++c)
    if (*c == u'\u25C7')
      sink.AppendString(gCalcState && gCalcState->currentApp ? AppInstanceDisplayName(gCalcState->currentApp) : u"");
    else
      sink.AppendChar(*c);
  return gNumTitle;
}

}  // namespace

const char16_t* NumSetupRefusal(uint32_t field, const BcdReal& value) {
  if (field < 2 || field >= 6) return nullptr;
  const BcdReal bound = IntToBcdValue(field < 4 ? 0 : 1);
  return BcdIsUndefined(&value) || !BcdGreater(&value, &bound) ? NUM_REFUSALS[field] : nullptr;
}

// Loaded, the chooser shows NumType; a choice is written at once; a reset makes it 0; the fields'
// accepted values reach the app at once, a refused one puts the app's value back.
int32_t ImplicitNumSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = App();
  if (!app || !form || !form->state) return 0;
  const uint32_t index = uint32_t(b) & 0xFF;
  switch (event) {
    case FORM_EVENT_BUILT:
      FillNumFields(form);
      return 1;
    case FORM_EVENT_CLEARED: {
      const void* defaults = CAppInstance::DefaultState(app);
      void* block = CAppInstance::StateForWrite(app);
      if (!block) return 1;
      for (uint32_t word : NUM_WORDS) SetStateReal(block, word, StateReal(defaults, word));
      SetStateWordAt(block, 4 * WORD_NUM_TYPE, 0);
      FillNumFields(form);
      return 1;
    }
    case FORM_EVENT_CHANGED:
      if (uint32_t(b) & FORM_INDEX_CHOICE) {
        if (index == 0)
          if (void* block = CAppInstance::StateForWrite(app)) SetStateWordAt(block, 4 * WORD_NUM_TYPE, uint32_t(a) ? 1 : 0);
        return 1;
      }
      if ((uint32_t(b) & FORM_INDEX_EDIT) && index < 6) {
        const BcdReal value = form->state->editReals[index];
        if (const char16_t* refusal = NumSetupRefusal(index, value)) {
          FillNumFields(form);
          ShowTextMessageBox(refusal);
          return 1;
        }
        if (void* block = CAppInstance::StateForWrite(app)) SetStateReal(block, NUM_WORDS[index], value);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

const FormPage* ImplicitNumSetupPage() {
  static const FormChoice choices[1] = {NumTypeChoice()};
  static const FormPage page = [] {
    FormPage p;
    p.choiceCount = 1;
    p.choices = choices;
    p.editFieldCount = 6;
    p.editFields = NUM_FIELDS;
    p.initialItemKind = FORM_ITEM_CHOICE;
    p.event = ImplicitNumSetupEvents;
    p.title = NumSetupTitle;
    p.helpTopic = IMPLICIT_NUM_SETUP_HELP;
    return p;
  }();
  return &page;
}

int32_t OpenImplicitNumSetup(const AppViewEntry*) { return App() && OpenViewForm(ImplicitNumSetupPage()) ? 1 : 0; }

const EquationListDesc* ImplicitSymbolicList() {
  static const SymbolicList list;
  return &list.list;
}

int32_t OpenImplicitSymbolicView(const AppViewEntry*) {
  if (!App() || !gDesktop || !gCalcState) return 0;
  gList = CEQList::Create(ImplicitSymbolicList(), 0);
  if (!gList) return 0;
  gList->titleHook = CurrentViewTitle;
  gCalcState->viewWindow = gList;
  gPreviousEditHook = EquationListEditKeyHook();
  SetEquationListEditKeyHook(SymbolicEditKeys);
  gDesktop->SetFocus(gList);
  gList->SelectFirst();
  gList->Move(0, 0, EQ_MOVE_RIGHT);
  gList->UpdateSoftKeys();
  return 1;
}

void LeaveImplicitSymbolicView(const AppViewEntry* next) {
  SetEquationListEditKeyHook(gPreviousEditHook);
  gPreviousEditHook = nullptr;
  gList = nullptr;
  LeaveViewWindow(next);
}

int32_t OpenImplicitPlotView(const AppViewEntry* row) {
  if (!App() || !gCalcState) return 0;
  InstallImplicitPlotModel(gCalcState, new ImplicitPlotModel(), row && row->viewIndex == 6 ? 1 : 0);
  return 1;
}

int32_t OpenImplicitPlotSetup(const AppViewEntry*) { return App() && OpenViewForm(PlotSetupPage()) ? 1 : 0; }

void InstallImplicitApp() {
  const AppRecord* record = BuiltInAppRecord(IMPLICIT_APP_INDEX);
  if (!record || !record->views || record->viewCount < 7) return;
  auto* rows = const_cast<AppViewEntry*>(record->views);
  auto set = [](AppViewEntry& row, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
                AppViewRestoreHook restore) {
    row.openHook = open;
    row.leaveHook = leave;
    row.saveHook = save;
    row.restoreHook = restore;
  };
  set(rows[APP_VIEW_SYMBOLIC], OpenImplicitSymbolicView, LeaveImplicitSymbolicView, SaveSymbolicViewState,
      RestoreSymbolicViewState);
  for (int32_t view : {APP_VIEW_PLOT, 6})
    set(rows[view], OpenImplicitPlotView, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  set(rows[APP_VIEW_NUMERIC], OpenImplicitNumericView, LeaveNumView, SaveNumViewState, RestoreNumViewState);
  InstallImplicitNumViews();
  set(rows[APP_VIEW_PLOT_SETUP], OpenImplicitPlotSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  set(rows[APP_VIEW_NUM_SETUP], OpenImplicitNumSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
}

}  // namespace implicitapp
