#include "apps/graphing/function/functionviews.h"

#include <cstring>

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/numsetupform.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "eqw/views/equationlist.h"
#include "language/cmds/commandentry.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "core/eventloop/windowevent.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/colourcell.h"
#include "ui/plotviews/plotforms.h"
#include "ui/plotviews/plotsetupform.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"

namespace functionapp {

namespace {

constexpr uint32_t FUNCTION_APP_INDEX = 0;
constexpr uint32_t TEXT_INDEPENDENT_X = 310;
constexpr uint32_t FUNCTION_NUMERIC_HELP = 59;
constexpr int32_t ENTRIES = 10;
constexpr uint32_t TEXT_PLOT_SETUP_TITLE = 1344, TEXT_NUM_SETUP_TITLE = 1345;
constexpr uint32_t WORD_XTICK = 24, WORD_YTICK = 28;
constexpr uint32_t WORD_NUM_START = 86, WORD_NUM_STEP = 90, WORD_NUM_ZOOM = 94;
constexpr char16_t APP_NAME_MARK = u'\u25C7';
constexpr uint8_t kKeyEnter = 30;

CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == FUNCTION_APP_INDEX ? app : nullptr;
}

// The plot setup block lies at the same words in every app whose form this is.
CAppInstance* PlotApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

// ---- The Symbolic view ----

const SymbolicViewKind FUNCTION_KIND{FUNCTION_APP_INDEX, FUNCTION_DEFINITION_ENTRIES, u"F\u25C7(X)=",
                                     FUNCTION_SYMBOLIC_HELP};

CEQList* gList = nullptr;
WindowEventHook gPreviousEditHook = nullptr;
const SymbolicViewKind* gKind = &FUNCTION_KIND;  // the app whose list is open

CAppInstance* ListApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == gKind->appIndex ? app : nullptr;
}
const DefinitionDescriptor* Descriptor() { return EquationDescriptor(gKind->appIndex); }

intptr_t CheckState(int32_t entry, int32_t, intptr_t) {
  CAppInstance* app = ListApp();
  return app ? IsEntryChecked(app, entry) : 0;
}
const char16_t* EntryLabel(int32_t, int32_t) { return gKind->label; }
intptr_t FormulaText(int32_t entry, int32_t, intptr_t mode) {
  const char16_t* text = Descriptor()->entryText(entry, 0, mode == EQ_TEXT_EDITING ? 1 : 0);
  return reinterpret_cast<intptr_t>(text ? text : u"");
}
void ClearFormula(int32_t entry, int32_t) {
  if (CAppInstance* app = ListApp()) ClearEntry(app, entry, 0);
}
// What the user typed goes through F1 … F0's own store (the text kept, a parse error answered).
const CommandEntry* DefinitionRow(int32_t entry) {
  for (int32_t k = 0; k < ENTRIES; ++k) {
    const CommandEntry& e = gKind->definitions[k];
    if (int32_t(DefinitionEntryOf(e.parameter)) == entry) return &e;
  }
  return nullptr;
}
CalcValue* StoreTyped(int32_t entry, const char16_t* text) {
  const CommandEntry* row = DefinitionRow(entry);
  if (!row || !text) return nullptr;
  int32_t length = 0;
  while (text[length]) ++length;
  CalcValue* string = NewStringFromTextN(text, length, false);
  if (!string || ValueIsError(string)) return string;
  ValueAddRef(string);
  CommandEntry owned = *row;  // the app's entry, as name lookup gives it
  owned.owner = ListApp();
  CalcValue* answer = owned.store(&owned, string, nullptr, 0);
  const bool refused = answer && ValueIsError(answer);
  ValueRelease(string);
  return refused ? answer : nullptr;
}
void StoreFormula(int32_t entry, int32_t, CalcValue* value) {
  if (CAppInstance* app = ListApp()) SetEntry(app, entry, 0, value);
}

int32_t ColourValue(int32_t entry, int32_t) {
  CAppInstance* app = ListApp();
  return app ? NearestPaletteIndex(app, entry) : 0;
}
void SetColour(int32_t entry, int32_t, int32_t index) {
  if (CAppInstance* app = ListApp()) SetPaletteColour(app, entry, index);
}
void ResetColour(int32_t entry, int32_t) {
  if (CAppInstance* app = ListApp()) SetDefaultColour(app, entry);
}
intptr_t ColourTitle(int32_t, int32_t, intptr_t writer) {
  reinterpret_cast<Utf16TextWriter*>(writer)->AppendString(u"Choose graph color");
  return 0;
}

// In the chooser the palette's cells; in the list's line (no chooser) a swatch on the list itself.
int32_t DrawSwatch(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t paintFlags, int32_t index) {
  if (chooser) return DrawColourCell(entry, chooser, x, y, width, height, paintFlags, index);
  if (!gList || width <= 4 || height <= 4) return 0;
  gList->DrawRect(x + 2, y + 2, width - 4, height - 4, COLOUR_BLACK, ColourCellColour(entry));
  return 1;
}
const ChooseItemOps* SwatchOps() {
  static const ChooseItemOps ops = [] {
    ChooseItemOps o = COLOUR_CELL_OPS;
    o.draw = DrawSwatch;
    return o;
  }();
  return &ops;
}

struct ColourGrid {
  TChooseItem cells[EQ_PALETTE_SIZE];
  const TChooseItem* pointers[EQ_PALETTE_SIZE];
  TChooseItem grid;
  ColourGrid() {
    for (uint32_t k = 0; k < EQ_PALETTE_SIZE; ++k) {
      cells[k].item = ITEM_CELL;
      cells[k].ops = SwatchOps();
      SetColourCellColour(&cells[k], EQ_PALETTE[k]);
      pointers[k] = &cells[k];
    }
    grid.item = ITEM_GRID;
    grid.entries = pointers;
    grid.count = EQ_PALETTE_SIZE;
    grid.extra = uintptr_t(30) | uintptr_t(20) << 8 | uintptr_t(2) << 16 | uintptr_t(5) << 24;
  }
};
const ColourGrid& Colours() {
  static const ColourGrid grid;
  return grid;
}

int32_t CanCheck(int32_t entry, int32_t) {
  CAppInstance* app = ListApp();
  return app ? CanCheckEntry(app, entry) : 0;
}
void ToggleCheck(int32_t entry, int32_t) {
  if (CAppInstance* app = ListApp()) ToggleEntry(app, entry);
}

struct SymbolicList {
  EquationCellDesc check, label, formula, colour;
  const EquationCellDesc* cells[4];
  EquationListDesc list;
  explicit SymbolicList(const SymbolicViewKind* kind) {
    check.kind = EQ_CELL_CHECK_BOX;
    check.text = CheckState;
    label.kind = EQ_CELL_LABEL;
    label.label = EntryLabel;
    formula.kind = EQ_CELL_FORMULA;
    formula.selectable = 1;
    formula.width = 6;
    formula.text = FormulaText;
    formula.clear = ClearFormula;
    formula.store = StoreFormula;
    colour.kind = EQ_CELL_CHOOSER;
    colour.selectable = 1;
    colour.width = 1;
    colour.text = ColourTitle;
    colour.value = ColourValue;
    colour.set = SetColour;
    colour.clear = ResetColour;
    colour.chooser = &Colours().grid;
    cells[0] = &check, cells[1] = &label, cells[2] = &formula, cells[3] = &colour;
    list.helpTopic = kind->helpTopic;
    list.entryCount = ENTRIES;
    list.cellsPerLine = 4;
    list.linesPerEntry = 1;
    list.canCheck = CanCheck;
    list.toggleCheck = ToggleCheck;
    list.cells = cells;
  }
};

// Enter stores what was typed into the selected definition; a refused text keeps the line open
// with the error shown. Everything else is the list's standing hook.
int32_t SymbolicEditKeys(Cwindow* line, WindowEvent* event, int32_t phase) {
  const FormServices& s = GetFormServices();
  if (phase == 1 && event->type == EVENT_KEY && EventKeyCode(*event) == kKeyEnter && gList && s.entryText &&
      s.fieldEditOwner && s.fieldEditOwner() == gList) {
    char16_t* typed = s.entryText();  // a copy, ours to free
    const int32_t entry = gList->Entry();
    CalcValue* refusal = typed && *typed ? StoreTyped(entry, typed) : nullptr;
    if (typed && !*typed)
      ClearFormula(entry, 0);
    else if (!refusal)
      if (CAppInstance* app = ListApp()) CheckEntry(app, entry);  // a new definition is shown at once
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

// ---- The plot setup form ----

const char16_t* TitleWithAppName(uint32_t textId, char16_t* buffer, int32_t units) {
  Utf16TextWriter sink;
  sink.Init(buffer, units);
  const char16_t* text = GetLangString(textId);
  for (const char16_t* c = text ? text : u""; *c; ++c) {
    if (*c == APP_NAME_MARK)
      sink.AppendString(gCalcState && gCalcState->currentApp ? AppInstanceDisplayName(gCalcState->currentApp) : u"");
    else
      sink.AppendChar(*c);
  }
  return buffer;
}

char16_t gTitle[FORM_TITLE_UNITS + 1];
const char16_t* PlotSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  return TitleWithAppName(TEXT_PLOT_SETUP_TITLE, gTitle, FORM_TITLE_UNITS + 1);
}
const char16_t* NumSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  return TitleWithAppName(TEXT_NUM_SETUP_TITLE, gTitle, FORM_TITLE_UNITS + 1);
}

FormEditField Field(int32_t x, int32_t y, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = x, f.y = y, f.width = 100;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

const FormEditField PLOT_SETUP_FIELDS[6] = {
    Field(110, 30, u"X Rng", u"Enter minimum horizontal value"),
    Field(215, 30, nullptr, u"Enter maximum horizontal value"),
    Field(110, 60, u"Y Rng", u"Enter minimum vertical value"),
    Field(215, 60, nullptr, u"Enter maximum vertical value"),
    Field(110, 90, u"X Tick", u"Enter horizontal tick spacing"),
    Field(110, 120, u"Y Tick", u"Enter vertical tick spacing"),
};

bool Positive(const BcdReal& x) {
  const BcdReal zero = IntToBcdValue(0);
  return !BcdIsUndefined(&x) && BcdGreater(&x, &zero);
}

void FillTicks(Cdialog* form) {
  CAppInstance* app = PlotApp();
  if (!app) return;
  const void* block = CAppInstance::State(app);
  form->SetRealField(4, StateReal(block, WORD_XTICK));
  form->SetRealField(5, StateReal(block, WORD_YTICK));
}

// Each accepted change reaches the app at once: ranges through the plot setup's store, ticks into
// their words; a refused tick puts the app's value back.
int32_t PlotSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  const int32_t answer = PlotSetupMessage(form, event, a, b);
  CAppInstance* app = PlotApp();
  switch (event) {
    case FORM_EVENT_BUILT:
    case FORM_EVENT_CLEARED:
      FillTicks(form);
      return answer;
    case FORM_EVENT_CHANGED: {
      const uint32_t index = uint32_t(b) & 0xFF;
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || !app) return answer;
      if (index < 4) {
        PlotSetupStore(form, 1);
        return 1;
      }
      const BcdReal value = form->state->editReals[index];
      if (const char16_t* refusal = PlotSetupRefusal(index, &value)) {
        FillTicks(form);
        ShowTextMessageBox(refusal);
        return 1;
      }
      SetStateReal(CAppInstance::StateForWrite(app), index == 4 ? WORD_XTICK : WORD_YTICK, value);
      return 1;
    }
    default:
      return answer;
  }
}

int32_t PlotSetupClose(Cdialog* form, int32_t commit) {
  if (commit) PlotSetupStore(form, 1);
  return 1;
}

FormPage MakePlotSetupPage() {
  FormPage p;
  p.editFieldCount = 6;
  p.editFields = PLOT_SETUP_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = PlotSetupEvents;
  p.close = PlotSetupClose;
  p.title = PlotSetupTitle;
  p.helpTopic = FUNCTION_PLOT_SETUP_HELP;
  p.commitEdit = CommitEditToField;
  return p;
}

// ---- The num setup form ----

const FormEditField NUM_SETUP_FIELDS[3] = {
    Field(130, 60, u"Num Start", u"Enter table start value"),
    Field(130, 90, u"Num Step", u"Enter table step value"),
    Field(130, 120, u"Num Zoom", u"Enter table zoom factor"),
};
const uint32_t NUM_SETUP_WORDS[3] = {WORD_NUM_START, WORD_NUM_STEP, WORD_NUM_ZOOM};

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
const NumTypeChoices& NumTypes() {
  static const NumTypeChoices choices;
  return choices;
}
FormChoice NumTypeChoice() {
  FormChoice c;
  c.x = 130, c.y = 30, c.width = 150;
  c.entries = &NumTypes().list;
  c.label.literal = u"Num Type";
  c.helpText = u"Choose table type";
  return c;
}

const char16_t* NumSetupRefusal(uint32_t field, const BcdReal& value) {
  const BcdReal one = IntToBcdValue(1);
  if (field == 1 && !Positive(value)) return u"Num step must be positive";
  if (field == 2 && (BcdIsUndefined(&value) || !BcdGreater(&value, &one))) return u"Num zoom must be greater than 1";
  return nullptr;
}

void FillNumFields(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const void* block = CAppInstance::State(app);
  for (uint32_t i = 0; i < 3; ++i) form->SetRealField(i, StateReal(block, NUM_SETUP_WORDS[i]));
}

int32_t NumSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  const int32_t answer = NumSetupFormEvents(form, event, a, b);
  CAppInstance* app = App();
  if (event == FORM_EVENT_BUILT) {
    FillNumFields(form);
    return 1;
  }
  if (event == FORM_EVENT_CLEARED && app) {
    const void* defaults = CAppInstance::DefaultState(app);
    void* block = CAppInstance::StateForWrite(app);
    for (uint32_t word : NUM_SETUP_WORDS) SetStateReal(block, word, StateReal(defaults, word));
    FillNumFields(form);
    return 1;
  }
  if (event == FORM_EVENT_CHANGED && (uint32_t(b) & FORM_INDEX_EDIT) && app) {
    const uint32_t index = uint32_t(b) & 0xFF;
    if (index >= 3) return answer;
    const BcdReal value = form->state->editReals[index];
    if (const char16_t* refusal = NumSetupRefusal(index, value)) {
      FillNumFields(form);
      ShowTextMessageBox(refusal);
      return 1;
    }
    SetStateReal(CAppInstance::StateForWrite(app), NUM_SETUP_WORDS[index], value);
    return 1;
  }
  return answer;
}

FormPage MakeNumSetupPage() {
  static const FormChoice choices[1] = {NumTypeChoice()};
  FormPage p;
  p.choiceCount = 1;
  p.choices = choices;
  p.editFieldCount = 3;
  p.editFields = NUM_SETUP_FIELDS;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.event = NumSetupEvents;
  p.title = NumSetupTitle;
  p.helpTopic = FUNCTION_NUM_SETUP_HELP;
  return p;
}

int32_t OpenForm(const FormPage* page) { return App() && OpenViewForm(page) ? 1 : 0; }

}  // namespace

const EquationListDesc* FunctionSymbolicList() { return EquationSymbolicList(&FUNCTION_KIND); }

const EquationListDesc* EquationSymbolicList(const SymbolicViewKind* kind) {
  // One list per kind, made on first use: Function and Solve.
  static const SymbolicViewKind* kinds[2] = {};
  static const SymbolicList* lists[2] = {};
  for (int k = 0; k < 2; ++k) {
    if (kinds[k] == kind) return &lists[k]->list;
    if (!kinds[k]) {
      kinds[k] = kind;
      lists[k] = new SymbolicList(kind);
      return &lists[k]->list;
    }
  }
  return nullptr;
}

const FormPage* FunctionPlotSetupPage() {
  static const FormPage page = MakePlotSetupPage();
  return &page;
}

const FormPage* FunctionNumSetupPage() {
  static const FormPage page = MakeNumSetupPage();
  return &page;
}

const char16_t* PlotSetupRefusal(uint32_t field, const BcdReal* value) {
  if (field == 4 && !Positive(*value)) return u"X tick must be positive";
  if (field == 5 && !Positive(*value)) return u"Y tick must be positive";
  return nullptr;
}

int32_t OpenFunctionSymbolicView(const AppViewEntry*) { return OpenEquationSymbolicView(&FUNCTION_KIND); }

int32_t OpenEquationSymbolicView(const SymbolicViewKind* kind) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!kind || !app || app->header.appIndex != kind->appIndex || !gDesktop) return 0;
  const EquationListDesc* desc = EquationSymbolicList(kind);
  if (!desc) return 0;
  gKind = kind;
  gList = CEQList::Create(desc, 0);
  if (!gList) return 0;
  gList->titleHook = CurrentViewTitle;
  gCalcState->viewWindow = gList;
  gPreviousEditHook = EquationListEditKeyHook();
  SetEquationListEditKeyHook(SymbolicEditKeys);
  gDesktop->SetFocus(gList);
  gList->SelectFirst();
  // The check box leads the line; the cursor starts on the first definition's formula.
  gList->Move(0, 0, EQ_MOVE_RIGHT);
  gList->UpdateSoftKeys();
  return 1;
}

void LeaveFunctionSymbolicView(const AppViewEntry* next) {
  SetEquationListEditKeyHook(gPreviousEditHook);
  gPreviousEditHook = nullptr;
  gList = nullptr;
  LeaveViewWindow(next);
}

int32_t OpenFunctionPlotView(const AppViewEntry* row) {
  if (!App() || !gCalcState) return 0;
  const uint32_t mode = row && row->viewIndex == 6   ? PLOT_START_DETAIL
                        : row && row->viewIndex == 7 ? PLOT_START_TABLE
                                                     : PLOT_START_FULL;
  InstallFunctionPlotModel(gCalcState, new CFunctionPlotModel(), mode);
  return 1;
}

int32_t OpenFunctionNumericView(const AppViewEntry*) {
  if (!App()) return 0;
  return OpenAppNumView(NUM_START_WORD_FUNCTION, u"X", TEXT_INDEPENDENT_X, FUNCTION_NUMERIC_HELP) ? 1 : 0;
}

int32_t OpenFunctionPlotSetup(const AppViewEntry*) { return OpenForm(FunctionPlotSetupPage()); }
int32_t OpenFunctionNumSetup(const AppViewEntry*) { return OpenForm(FunctionNumSetupPage()); }

void InstallFunctionViews() {
  AppViewEntry* rows = FUNCTION_VIEWS;
  auto set = [](AppViewEntry& row, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
                AppViewRestoreHook restore) {
    row.openHook = open;
    row.leaveHook = leave;
    row.saveHook = save;
    row.restoreHook = restore;
  };
  set(rows[APP_VIEW_SYMBOLIC], OpenFunctionSymbolicView, LeaveFunctionSymbolicView, SaveSymbolicViewState,
      RestoreSymbolicViewState);
  for (int32_t view : {APP_VIEW_PLOT, 6, 7})
    set(rows[view], OpenFunctionPlotView, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  set(rows[APP_VIEW_NUMERIC], OpenFunctionNumericView, LeaveNumView, SaveNumViewState, RestoreNumViewState);
  set(rows[APP_VIEW_PLOT_SETUP], OpenFunctionPlotSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  set(rows[APP_VIEW_NUM_SETUP], OpenFunctionNumSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  // The framework's autoscale and window presets.
  rows[8].openHook = Grapher::PlotAutoscaleRow;
  rows[9].openHook = PlotPresetDecimal;
  rows[10].openHook = PlotPresetInteger;
  rows[11].openHook = PlotPresetTrig;
}

}  // namespace functionapp
