/*
 * Supplies the two-variable app's Symbolic view, its Plot setup form and the "Fit" key. Edits go
 * from a cell, field or form callback into the app's state, and a changed definition, type or
 * equation also marks the computed results as out of date. The fit word of an analysis is shared:
 * it holds the fit type, the plot mark and the flags telling a computed equation from a typed one,
 * so a writer must keep the bits it does not own. The list pointer and the saved edit hook serve
 * the Symbolic view between its open and leave handlers.
 */
#include "apps/stats/statistics2var/stat2varviews.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics/statsymbolic.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "eqw/views/equationlist.h"
#include "home/entrylineaccess.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotforms.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/plotsetupform.h"
#include "ui/plotviews/sketch.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"

namespace Statistics2Var {

using namespace statistics;

const char16_t* const MARK_NAMES[MARK_COUNT] = {u"\u25A1", u"\u25C7", u"+", u"\u2237", u"\u00D7"};

namespace {

constexpr int32_t FIT_SLOT = 2;

// Null unless the two-variable app is the current one. The callbacks below test it before using
// the state, whose layout is this app's own.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == APP_INDEX ? app : nullptr;
}

// Set while the Symbolic view is open and null after it is left, so users such as SetFitTypeField
// must test it.
CEQList* gList = nullptr;
// Filled in when the view opens and handed back when it is left; between the two, SymbolicEditKeys
// passes it on with its events.
WindowEventHook gPreviousEditHook = nullptr;

// ---- The Symbolic view's cells ----

const char16_t* AnalysisLabel(int32_t, int32_t) { return u"S\u25C7:"; }
const char16_t* TypeLabel(int32_t, int32_t) { return u"Type\u25C7:"; }
const char16_t* FitLabel(int32_t, int32_t) { return u"Fit\u25C7:"; }

// Anything but the X cell maps to slot 1, so the fit cell must be sorted out before this is
// called, or its text would land in the dependent column.
int32_t SlotOfCell(int32_t cell) { return cell == SYMB_CELL_X ? 0 : 1; }

// The text pointer travels as an integer, and an absent text becomes an empty string, so the list
// does not receive null.
intptr_t DefinitionText(int32_t entry, int32_t cell, intptr_t mode) {
  CAppInstance* app = App();
  const char16_t* text = app ? EntryText(app, entry, SlotOfCell(cell), mode == EQ_TEXT_EDITING ? 1 : 0) : nullptr;
  return reinterpret_cast<intptr_t>(text ? text : u"");
}

// To be called after a definition or type has changed. The column buffers were filled from the old
// definition and the results computed from them, so both have to go.
void Changed(CAppInstance* app, int32_t analysis) {
  if (void* state = CAppInstance::StateForWrite(app)) FreeStatColumnBuffers(state, *StatLayoutOf(APP_INDEX), analysis);
  ClearResultsCurrent(app);
}

void StoreDefinitionCell(int32_t entry, int32_t cell, CalcValue* value) {
  CAppInstance* app = App();
  if (!app) return;
  // An error value empties the definition instead of being stored. Both branches end in Changed,
  // since the old columns no longer apply either way.
  if (value && ValueIsError(value))
    ClearEntry(app, entry, SlotOfCell(cell));
  else
    SetEntry(app, entry, SlotOfCell(cell), value);
  Changed(app, entry);
}
void ClearDefinitionCell(int32_t entry, int32_t cell) {
  CAppInstance* app = App();
  if (!app) return;
  ClearEntry(app, entry, SlotOfCell(cell));
  Changed(app, entry);
}

intptr_t FitText(int32_t entry, int32_t, intptr_t mode) {
  return reinterpret_cast<intptr_t>(FitFieldText(entry, mode == EQ_TEXT_EDITING));
}
// Unlike a definition cell, a null or error value is ignored here and the present equation stays.
// The column buffers are kept too, because the equation does not alter the data.
void StoreFitCell(int32_t entry, int32_t, CalcValue* value) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state || !value || ValueIsError(value)) return;
  // Slots lie in one row, three to an analysis: for S2 (entry 1) the fit slot is number 3 * 1 + 2
  // = 5, counted from 0.
  EquationEmptySlot(state, STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(3 * entry + FIT_SLOT));
  // The flags change only if the value was stored. Typed replaces computed, and the mark and fit
  // type in the same word are left as they were.
  if (SetSlotValue(app, entry, FIT_SLOT, value))
    SetFitWord(state, entry, static_cast<uint16_t>((FitWordOf(state, entry) & ~FIT_COMPUTED) | FIT_TYPED));
  ClearResultsCurrent(app);
}
void ClearFitCell(int32_t entry, int32_t) { ClearFitField(entry); }

int32_t TypeValue(int32_t entry, int32_t) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::State(app) : nullptr;
  return state ? ShownFitType(FitWordOf(state, entry)) : 0;
}
void SetType(int32_t entry, int32_t, int32_t index) { SetFitTypeField(entry, index); }
void ResetType(int32_t entry, int32_t) { SetFitTypeField(entry, FIT_LINEAR); }
constexpr const char16_t* TYPE_HELP = u"Choose fit type";
// For this callback the third argument is a writer passed as an integer: the title is appended to
// it and not returned.
intptr_t TypeTitle(int32_t, int32_t, intptr_t writer) {
  reinterpret_cast<Utf16TextWriter*>(writer)->AppendString(TYPE_HELP);
  return 0;
}
const char16_t* TypeEntryText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < FIT_TYPE_COUNT ? FIT_TYPES[index].name : u"";
}
TChooseItem* TypeEntry(CChoose2*, int32_t) { return StatChooserTextEntry(TypeEntryText); }

// The descriptors point at each other inside the object (cells at its own members, list at cells,
// type at types), so it must not be copied or moved. Stat2VarSymbolicList keeps the one instance
// in static storage.
struct SymbolicList {
  EquationCellDesc check, label, x, y, typeLabel, type, fitLabel, fit;
  TChooseItem types = StatChooserList(FIT_TYPE_COUNT, TypeEntry);
  const EquationCellDesc* cells[8];
  EquationListDesc list;
  SymbolicList() {
    check = StatCheckCell();
    label = StatLabelCell(AnalysisLabel);
    x = StatFormulaCell(2, DefinitionText, ClearDefinitionCell, StoreDefinitionCell, u"Enter independent column");
    y = StatFormulaCell(2, DefinitionText, ClearDefinitionCell, StoreDefinitionCell, u"Enter dependent column");
    typeLabel = StatLabelCell(TypeLabel);
    type = StatChooserCell(2, TypeTitle, TypeValue, SetType, ResetType, &types);
    type.prompt = TYPE_HELP;
    fitLabel = StatLabelCell(FitLabel);
    fit = StatFormulaCell(3, FitText, ClearFitCell, StoreFitCell, u"Enter function");
    cells[0] = &check, cells[1] = &label, cells[2] = &x, cells[3] = &y;
    cells[4] = &typeLabel, cells[5] = &type, cells[6] = &fitLabel, cells[7] = &fit;
    list.helpTopic = VIEW_HELP_NONE;
    list.entryCount = ANALYSIS_COUNT;
    // Four cells on each of two lines account for all eight: check, label, X and Y above, then
    // type label, type, fit label and fit below.
    list.cellsPerLine = 4;
    list.linesPerEntry = 2;
    SetStatCheckRules(&list);
    list.cells = cells;
  }
};

// The check mark and the type chooser are left out, as neither is edited as text.
bool TakesTyping(int32_t cell) { return cell == SYMB_CELL_X || cell == SYMB_CELL_Y || cell == SYMB_CELL_FIT; }

void ClearTyped(int32_t entry, int32_t cell) {
  if (cell == SYMB_CELL_FIT)
    ClearFitField(entry);
  else
    ClearDefinitionCell(entry, cell);
}

CalcValue* StoreTyped(int32_t entry, int32_t cell, const char16_t* typed) {
  // The fit cell is taken first because SlotOfCell would turn it into slot 1.
  if (cell == SYMB_CELL_FIT) return StoreFitField(entry, typed);
  return StoreTypedDefinition(entry, SlotOfCell(cell), typed);
}

int32_t SymbolicEditKeys(Cwindow* line, WindowEvent* event, int32_t phase) {
  // Static so that the table outlives a single event.
  static const StatSymbolicTyping typing = {TakesTyping, StoreTyped, ClearTyped};
  return StatSymbolicEditKeys(gList, typing, gPreviousEditHook, line, event, phase);
}

}  // namespace

const EquationListDesc* Stat2VarSymbolicList() {
  static const SymbolicList list;
  return &list.list;
}

CEQList* Stat2VarSymbolicView() { return gList; }

// ---- The fit field ----

const char16_t* FitFieldText(int32_t analysis, int32_t editing) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return u"";
  const uint16_t word = FitWordOf(state, analysis);
  // The slot's text is used only if a flag says it holds a computed or typed equation.
  if (word & (FIT_COMPUTED | FIT_TYPED)) {
    const char16_t* text = EntryText(app, analysis, FIT_SLOT, editing);
    if (text) return text;
  }
  // Without an equation, the display shows the general model of the fit type, while the editor
  // starts empty so that the model is not taken for the user's input.
  return editing ? u"" : FIT_TYPES[FitTypeOfWord(word)].model;
}

// Returns null on success or when the app is not current, and otherwise what went wrong. The typed
// text must end in a zero, which is how its length is found.
CalcValue* StoreFitField(int32_t analysis, const char16_t* typed) {
  CAppInstance* app = App();
  if (!app) return nullptr;
  int32_t length = 0;
  while (typed[length]) ++length;
  CalcValue* string = NewStringFromTextN(typed, length, false);
  if (!string || ValueIsError(string)) return string;
  // The reference keeps the string alive through the store call, and the release after it balances
  // this one on success and failure alike.
  ValueAddRef(string);
  CalcValue* answer = StoreStatAnalysisSlot(app, analysis, FIT_SLOT, string);
  ValueRelease(string);
  if (answer && ValueIsError(answer)) return answer;
  // The user's own equation is kept through later computations.
  void* state = CAppInstance::StateForWrite(app);
  if (state)
    SetFitWord(state, analysis, static_cast<uint16_t>((FitWordOf(state, analysis) & ~FIT_COMPUTED) | FIT_TYPED));
  return nullptr;
}

// With the slot empty and both flags off, FitFieldText falls back to the model of the chosen type,
// and the next computation has no typed equation to respect.
void ClearFitField(int32_t analysis) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  EquationEmptySlot(state, STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(3 * analysis + FIT_SLOT));
  SetFitWord(state, analysis, static_cast<uint16_t>(FitWordOf(state, analysis) & ~(FIT_COMPUTED | FIT_TYPED)));
  ClearResultsCurrent(app);
}

// A type outside 0 to FIT_TYPE_COUNT - 1 is ignored. The whole list is redrawn because the fit
// cell's text depends on the type as well.
void SetFitTypeField(int32_t analysis, int32_t type) {
  CAppInstance* app = App();
  if (!app || type < 0 || type >= FIT_TYPE_COUNT) return;
  SetFitType(app, analysis, type);
  Changed(app, analysis);
  if (gList) gList->flags |= WINDOW_REDRAW;
}

// ---- The Symbolic view ----

int32_t OpenStat2VarSymbolicView(const AppViewEntry*) {
  if (!App()) return 0;
  // The list comes back null on failure, and gList then stays null as if the view had never
  // opened.
  gList = OpenStatSymbolicList(Stat2VarSymbolicList(), SymbolicEditKeys, &gPreviousEditHook, nullptr);
  return gList ? 1 : 0;
}

void LeaveStat2VarSymbolicView(const AppViewEntry* next) {
  // Cleared before the shared leave code runs, so nothing called from there can reach the list
  // through gList.
  gList = nullptr;
  LeaveStatSymbolicList(next, &gPreviousEditHook);
}

// ---- The Plot setup form ----

namespace {

constexpr int32_t MARK_ROW_Y[2] = {24, 50};
constexpr int32_t MARK_X[3] = {72, 175, 279};
constexpr int32_t MARK_WIDTH = 36;
// A pair fills the row: 62 + 125 = 187, so the second field starts one pixel on at 188 and ends at
// 313. A single field ends at 62 + 250 = 312.
constexpr int32_t FIELD_X = 62, SECOND_X = 188, SINGLE_WIDTH = 250, PAIR_WIDTH = 125;
constexpr uint32_t EDIT_COUNT = 6;

const char16_t* MarkEntryText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < MARK_COUNT ? MARK_NAMES[index] : u"";
}
TChooseItem* MarkEntry(CChoose2*, int32_t) { return StatChooserTextEntry(MarkEntryText); }
const TChooseItem MARK_LIST = StatChooserList(MARK_COUNT, MarkEntry);

// Marks are laid out three to a row: k = 4 gives column 4 % 3 = 1 and row 4 / 3 = 1, so x = 175
// and y = 50. The default entry is k itself, so the analyses start with different marks.
FormChoice Mark(int32_t k, const char16_t* label) {
  FormChoice c;
  c.x = MARK_X[k % 3];
  c.y = MARK_ROW_Y[k / 3];
  c.width = MARK_WIDTH;
  c.defaultEntry = k;
  c.entries = &MARK_LIST;
  c.label.literal = label;
  c.helpText = u"Choose mark for scatter plot";
  return c;
}

const FormChoice MARKS[ANALYSIS_COUNT] = {Mark(0, u"S1 Mark"), Mark(1, u"S2 Mark"), Mark(2, u"S3 Mark"),
                                          Mark(3, u"S4 Mark"), Mark(4, u"S5 Mark")};

// A null label is allowed for the second field of a pair, which shares the label of the first.
FormEditField Field(int32_t x, int32_t y, int32_t width, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = x, f.y = y, f.width = width;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

const FormEditField FIELDS[EDIT_COUNT] = {
    Field(FIELD_X, 76, PAIR_WIDTH, u"X Rng", u"Enter minimum horizontal value"),
    Field(SECOND_X, 76, PAIR_WIDTH, nullptr, u"Enter maximum horizontal value"),
    Field(FIELD_X, 102, PAIR_WIDTH, u"Y Rng", u"Enter minimum vertical value"),
    Field(SECOND_X, 102, PAIR_WIDTH, nullptr, u"Enter maximum vertical value"),
    Field(FIELD_X, 128, SINGLE_WIDTH, u"X Tick", u"Enter horizontal tick spacing"),
    Field(FIELD_X, 154, SINGLE_WIDTH, u"Y Tick", u"Enter vertical tick spacing"),
};
// Fields 0 to 3 are the ranges, and 4 and 5 are the ticks. Subtracting this gives the index into
// TICK_WORDS and TICK_REFUSALS, so moving a field in FIELDS means changing it here too.
constexpr uint32_t TICK_FIELD = 4;
constexpr uint32_t TICK_WORDS[2] = {PLOT_XTICK, PLOT_YTICK};
const char16_t* const TICK_REFUSALS[2] = {u"X tick must be positive", u"Y tick must be positive"};

// An undefined value is ruled out before the comparison, and zero is refused along with negatives.
bool Positive(const BcdReal& x) { return !BcdIsUndefined(&x) && BcdGreater(&x, &kBcdZero); }

// Copies the ticks and marks from the app's state into the form, so it also serves to undo a
// refused entry. The choice items are numbered like the analyses, hence the shared index a.
void FillOwnItems(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const void* state = CAppInstance::State(app);
  for (uint32_t t = 0; t < 2; ++t) form->SetRealField(TICK_FIELD + t, StateReal(state, TICK_WORDS[t]));
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a)
    form->state->choiceValues[a] = static_cast<uint32_t>(MarkOfWord(FitWordOf(state, a)));
  form->flags |= WINDOW_REDRAW;
}

// The marks of the default state.
void ResetMarks() {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  const void* defaults = CAppInstance::DefaultState(app);
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a)
    SetFitWord(state, a, WithMark(FitWordOf(state, a), MarkOfWord(FitWordOf(defaults, a))));
}

int32_t PlotSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The shared handler sees the event first, and its answer is returned wherever this page has
  // nothing of its own to add.
  const int32_t answer = PlotSetupMessage(form, event, a, b);
  CAppInstance* app = App();
  switch (event) {
    case FORM_EVENT_BUILT:
      FillOwnItems(form);
      return answer;
    case FORM_EVENT_CLEARED:
      // The marks must be reset in the state before FillOwnItems reads them back into the form.
      ResetMarks();
      FillOwnItems(form);
      return answer;
    case FORM_EVENT_CHANGED: {
      // For a change, b holds the item's index in its low eight bits and its kind in flags above
      // them, while a is the chosen entry.
      const uint32_t index = uint32_t(b) & 0xFF;
      void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
      if (!state) return answer;
      if (uint32_t(b) & FORM_INDEX_CHOICE) {
        if (index >= static_cast<uint32_t>(ANALYSIS_COUNT)) return answer;
        // A choice outside the mark list falls back to mark 0, so the fit word cannot receive a
        // number without a name in MARK_NAMES.
        const int32_t mark = a >= 0 && a < MARK_COUNT ? static_cast<int32_t>(a) : 0;
        SetFitWord(state, static_cast<int32_t>(index), WithMark(FitWordOf(state, static_cast<int32_t>(index)), mark));
        return 1;
      }
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || index >= EDIT_COUNT) return answer;
      // The four range fields are stored by the shared plot setup code, and just the two ticks are
      // handled below. Index 5 means Y tick, 5 - 4 = 1.
      if (index < TICK_FIELD) {
        PlotSetupStore(form, 1);
        return 1;
      }
      const BcdReal value = form->state->editReals[index];
      if (!Positive(value)) {
        // The state still holds the last good tick, so refilling puts it back in the field before
        // the message appears.
        FillOwnItems(form);
        ShowTextMessageBox(TICK_REFUSALS[index - TICK_FIELD]);
        return 1;
      }
      SetStateReal(state, TICK_WORDS[index - TICK_FIELD], value);
      return 1;
    }
    default:
      return answer;
  }
}

// Both pages use this handler, and the page test limits the store to the first one. It answers 1
// whether or not anything was stored.
int32_t PlotSetupClose(Cdialog* form, int32_t commit) {
  if (commit && form->page == Stat2VarPlotSetupPage()) PlotSetupStore(form, 1);
  return 1;
}

FormPage MakeFirstPage() {
  FormPage p;
  p.choiceCount = ANALYSIS_COUNT;
  p.choices = MARKS;
  p.editFieldCount = EDIT_COUNT;
  p.editFields = FIELDS;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.event = PlotSetupEvents;
  p.close = PlotSetupClose;
  p.title = StatPlotSetupTitle;
  p.helpTopic = VIEW_HELP_NONE;
  p.commitEdit = CommitEditToField;
  return p;
}

// The pages hold each other's addresses, so the pair must stay in one place, which the static in
// Stat2VarPlotSetupPage provides. The first page is declared ahead of the options page because the
// latter is built from its address.
struct PlotSetupPages {
  FormPage first = MakeFirstPage();
  FormPage options = MakeStatPlotOptionsPage(&first, true);
  PlotSetupPages() {
    first.nextPage = &options;
    options.close = PlotSetupClose;
  }
};

}  // namespace

const FormPage* Stat2VarPlotSetupPage() {
  static const PlotSetupPages pages;
  return &pages.first;
}

int32_t OpenStat2VarPlotSetup(const AppViewEntry*) { return App() && OpenViewForm(Stat2VarPlotSetupPage()) ? 1 : 0; }

// ---- The "Fit" key ----

bool ToggleShowFit() {
  CAppInstance* app = App();
  // The key needs this app and a visible desktop. Otherwise it flashes an error and leaves the
  // flag alone.
  void* state = app && gDesktop && gDesktop->IsVisible() ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) {
    FlashUiError();
    return false;
  }
  // Exclusive-or flips this one flag and keeps the others. It comes before the redraw so that the
  // drawing and FitKeyLabel find the new setting.
  SetStateWordAt(state, STAT_FLAGS_WORD, StateWordAt(state, STAT_FLAGS_WORD) ^ FLAG_SHOW_FIT);
  // The plot is drawn anew, with or without the fits; an equation list or the command line shows
  // nothing of it.
  const Cwindow* focus = gDesktop->GetFocus(0);
  const bool commandLine = focus && focus == HomeEntryLine();
  // The flag has been changed by now, so this still counts as success; only the redraw is skipped.
  if (GetFocusedEquationList() || commandLine) return true;
  if (Grapher::CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr) {
    for (Grapher::CSketch* s : {model->mainSketch, model->secondSketch})
      if (s) {
        // Clearing comes before marking, otherwise a fit just switched off could remain in the old
        // picture.
        s->ClearPicture();
        s->MarkForRedraw();
      }
    // Clearing the picture affects what the trace was showing, so a trace that is on is worked out
    // again for the main sketch.
    if (model->mainSketch && (gCalcState->traceWord & Grapher::TRACE_ON)) model->mainSketch->RetraceColumn();
  }
  if (Cwindow* view = gCalcState ? gCalcState->viewWindow : nullptr) view->flags |= WINDOW_REDRAW;
  return true;
}

namespace {

// Reads the flag at every call, so the bullet follows ToggleShowFit without a copy to keep in
// step.
const char16_t* FitKeyLabel(const SoftKey*) {
  CAppInstance* app = App();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  return state && (StateWordAt(state, STAT_FLAGS_WORD) & FLAG_SHOW_FIT) ? u"Fit\u2022" : u"Fit";
}
void FitKeyAction(const SoftKey*, int32_t) { ToggleShowFit(); }

}  // namespace

const SoftKey* FitSoftKey() {
  // Built once on first use, so callers receive the same address each time and may keep it.
  static const SoftKey key = [] {
    SoftKey k;
    k.label = FitKeyLabel;
    k.action = FitKeyAction;
    return k;
  }();
  return &key;
}

// The Symbolic view has a leave handler of its own because it must give back the edit hook and
// drop gList. The form keeps nothing here, so the general one is enough.
void InstallStatistics2VarViews() {
  SetViewRowHooks(APP_INDEX, APP_VIEW_SYMBOLIC, OpenStat2VarSymbolicView, LeaveStat2VarSymbolicView, VIEW_HELP_NONE);
  SetViewRowHooks(APP_INDEX, APP_VIEW_PLOT_SETUP, OpenStat2VarPlotSetup, LeaveViewWindow, VIEW_HELP_NONE);
}

}  // namespace Statistics2Var
