/*
 * Runs the one-variable app's views: the Symbolic list with two lines per analysis, the first page
 * of the Plot setup form, and the openers of the data editor and the plot. The cell callbacks
 * write to the current app's state and then call Changed, which frees the analysis' buffered
 * columns and marks the results stale. The plot type decides whether an analysis takes a
 * frequency, so a new type also updates the mark on the frequency cell. The list pointer and the
 * saved key hook are shared by the Symbolic view's functions from opening to leaving.
 * InstallStatistics1VarViews ties the openers to the app's view rows.
 */
#include "apps/stats/statistics1var/stat1varviews.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/stateditor/stateditor.h"
#include "apps/stats/stat1varmodels.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/stats/statplotmenus.h"
#include "apps/stats/statistics1var/statsview.h"
#include "apps/stats/statistics/statsymbolic.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "eqw/views/equationlist.h"
#include "language/errors.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "ui/display/desktop.h"
#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/forms/formrecords.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotforms.h"
#include "ui/plotviews/plotsetupform.h"
#include "ui/services/viewswitch.h"

namespace Statistics1Var {

namespace {

// State reals are addressed by 4-byte word, so byte offsets 320, 336 and 352 become words 80, 84
// and 88.
constexpr uint32_t WORD_HWIDTH = HWIDTH_OFFSET / 4, WORD_HMIN = HMIN_OFFSET / 4, WORD_HMAX = HMAX_OFFSET / 4;

// Null while another app is current; the callbacks below test for that before they touch any
// state.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == APP_INDEX ? app : nullptr;
}

// Set when the Symbolic view opens and null again once it is left.
CEQList* gList = nullptr;
// The entry line's key hook that was in place before this view's own; it gets the events
// SymbolicEditKeys does not handle and is put back on leaving.
WindowEventHook gPreviousEditHook = nullptr;

// ---- The Symbolic view's cells ----

const char16_t* AnalysisLabel(int32_t, int32_t) { return u"H\u25C7:"; }
const char16_t* PlotLabel(int32_t, int32_t) { return u"Plot\u25C7:"; }

intptr_t DataText(int32_t entry, int32_t, intptr_t mode) {
  CAppInstance* app = App();
  const char16_t* text = app ? EntryText(app, entry, 0, mode == EQ_TEXT_EDITING ? 1 : 0) : nullptr;
  return reinterpret_cast<intptr_t>(text ? text : u"");
}

// Must follow every change of a definition made here: without it the next computation could use
// the old column buffers or the cached results.
void Changed(CAppInstance* app, int32_t analysis) {
  if (void* state = CAppInstance::StateForWrite(app))
    statistics::FreeStatColumnBuffers(state, *statistics::StatLayoutOf(APP_INDEX), analysis);
  statistics::ClearResultsCurrent(app);
}

void StoreData(int32_t entry, int32_t, CalcValue* value) {
  CAppInstance* app = App();
  if (!app) return;
  // An error value empties the definition and is not stored in it.
  if (value && ValueIsError(value)) {
    ClearEntry(app, entry, 0);
  } else {
    SetEntry(app, entry, 0, value);
  }
  Changed(app, entry);
}
void ClearData(int32_t entry, int32_t) {
  CAppInstance* app = App();
  if (!app) return;
  ClearEntry(app, entry, 0);
  Changed(app, entry);
}

intptr_t FreqText(int32_t entry, int32_t, intptr_t mode) {
  return reinterpret_cast<intptr_t>(FrequencyFieldText(entry, mode == EQ_TEXT_EDITING));
}
void StoreFreq(int32_t entry, int32_t, CalcValue* value) { StoreFrequencyField(entry, value); }
void ClearFreq(int32_t entry, int32_t) { ClearFrequencyField(entry); }

int32_t PlotValue(int32_t entry, int32_t) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::State(app) : nullptr;
  return state ? PlotType(state, entry) : 0;
}
void SetPlot(int32_t entry, int32_t, int32_t index) { SetPlotTypeField(entry, index); }
void ResetPlot(int32_t entry, int32_t) { ResetPlotTypeField(entry); }
// The last argument carries a text writer in integer form; the title is appended to it and not
// returned.
intptr_t PlotTitle(int32_t, int32_t, intptr_t writer) {
  reinterpret_cast<Utf16TextWriter*>(writer)->AppendString(u"Choose plot type");
  return 0;
}

const char16_t* PlotEntryText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < PLOT_TYPE_COUNT ? PLOT_TYPE_NAMES[index] : u"";
}
TChooseItem* PlotEntry(CChoose2*, int32_t) { return statistics::StatChooserTextEntry(PlotEntryText); }

// Holds the cell records and the list that points at them. Since list.cells, the cell array and
// plot.chooser all point into this same object, it must not be copied or moved.
struct SymbolicList {
  EquationCellDesc check, label, data, freq, plotLabel, plot;
  TChooseItem plotTypes;
  const EquationCellDesc* cells[8];
  EquationListDesc list;
  SymbolicList() {
    check = statistics::StatCheckCell();
    label = statistics::StatLabelCell(AnalysisLabel);
    data = statistics::StatFormulaCell(3, DataText, ClearData, StoreData, u"Enter independent column");
    freq = statistics::StatFormulaCell(2, FreqText, ClearFreq, StoreFreq, u"Enter frequency column");
    plotLabel = statistics::StatLabelCell(PlotLabel);
    plotTypes.item = ITEM_LIST;
    plotTypes.count = PLOT_TYPE_COUNT;
    plotTypes.getEntry = PlotEntry;
    plot.kind = EQ_CELL_CHOOSER;
    plot.selectable = 1;
    plot.width = 3;
    plot.text = PlotTitle;
    plot.value = PlotValue;
    plot.set = SetPlot;
    plot.clear = ResetPlot;
    plot.chooser = &plotTypes;
    // Two lines of four places each; a null leaves a place empty. Other code finds the data and
    // frequency cells by SYMB_CELL_DATA and SYMB_CELL_FREQ, so a move here has to be matched
    // there.
    cells[0] = &check, cells[1] = &label, cells[2] = &data, cells[3] = &freq;
    cells[4] = nullptr, cells[5] = &plotLabel, cells[6] = &plot, cells[7] = nullptr;
    list.helpTopic = VIEW_HELP_NONE;
    list.entryCount = statistics::ANALYSIS_COUNT;
    list.cellsPerLine = 4;
    list.linesPerEntry = 2;
    statistics::SetStatCheckRules(&list);
    list.cells = cells;
  }
};

}  // namespace

// One static instance, built on the first call, keeps the addresses inside the list valid.
const EquationListDesc* Stat1VarSymbolicList() {
  static const SymbolicList list;
  return &list.list;
}

CEQList* Stat1VarSymbolicView() { return gList; }

// ---- The frequency field ----

void UpdateFrequencyMark(CEQList* list, int32_t analysis) {
  // Types 0 and 1 set the mark and the others clear it, so this has to run again whenever the type
  // changes. A null list is accepted, which lets callers use it while the view is closed.
  CAppInstance* app = App();
  void* state = app ? CAppInstance::State(app) : nullptr;
  if (!list || !state) return;
  if (PlotTypeTakesFrequency(PlotType(state, analysis)))
    list->SetMark(analysis, 0, SYMB_CELL_FREQ);
  else
    list->ClearMark(analysis, 0, SYMB_CELL_FREQ);
}

void StoreFrequencyField(int32_t analysis, CalcValue* value) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state || !PlotTypeTakesFrequency(PlotType(state, analysis))) return;
  // Each analysis has two slots, data at 2a and frequency at 2a + 1: H3 is analysis 2, so its
  // frequency is slot 5. The slot is emptied before the value is examined, so a null or error
  // value leaves the field cleared.
  EquationEmptySlot(state, statistics::STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(2 * analysis + 1));
  Changed(app, analysis);
  if (!value || ValueIsError(value)) return;
  // Only plain values are compared with 1; an unevaluated call skips the test and goes on to
  // SetSlotValue.
  int32_t n = 0;
  // A frequency of 1 is what no frequency means: the slot stays empty.
  if (ValueTypeOf(value) != VALUE_CALL && ObjectToInt(value, &n, false) && n == 1) return;
  SetSlotValue(app, analysis, 1, value);
}

void ClearFrequencyField(int32_t analysis) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  // Clearing works for every plot type, while storing is ignored for types that take no frequency.
  if (!state) return;
  EquationEmptySlot(state, statistics::STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(2 * analysis + 1));
  Changed(app, analysis);
}

const char16_t* FrequencyFieldText(int32_t analysis, int32_t editing) {
  CAppInstance* app = App();
  void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return u"";
  const bool takes = PlotTypeTakesFrequency(PlotType(state, analysis));
  const char16_t* text = takes ? EntryText(app, analysis, 1, editing) : nullptr;
  if (text) return text;
  if (editing) return u"";
  // Outside editing, a field without text shows "Freq" if the type takes no frequency or the
  // analysis has data; an analysis still without data shows a blank.
  return !takes || EntryValue(app, analysis, 0) ? u"Freq" : u"";
}

void SetPlotTypeField(int32_t analysis, int32_t type) {
  CAppInstance* app = App();
  // An index outside the table is ignored here, before SetPlotType could turn it into 0.
  if (!app || type < 0 || type >= PLOT_TYPE_COUNT) return;
  SetPlotType(app, analysis, static_cast<uint16_t>(type));
  Changed(app, analysis);
  // gList is null when the type is changed with the view closed, and the call then does nothing.
  UpdateFrequencyMark(gList, analysis);
}

void ResetPlotTypeField(int32_t analysis) { SetPlotTypeField(analysis, 0); }

// ---- The Symbolic view ----

namespace {

// What was typed into a data field goes through H1 … H5's store (the text kept); into a frequency
// field through the field's own rules. A refused text keeps the line open with the error shown.
bool TakesTyping(int32_t cell) { return cell == SYMB_CELL_DATA || cell == SYMB_CELL_FREQ; }

// Treating every other cell as the frequency is enough, because TakesTyping admits only these two.
void ClearTyped(int32_t entry, int32_t cell) {
  if (cell == SYMB_CELL_DATA)
    ClearData(entry, cell);
  else
    ClearFrequencyField(entry);
}

// A null answer means there is no error to show; an error value is handed back for the key hook to
// display.
CalcValue* StoreTypedText(int32_t entry, int32_t cell, const char16_t* typed) {
  if (!App()) return nullptr;
  if (cell == SYMB_CELL_DATA) return statistics::StoreTypedDefinition(entry, 0, typed);
  const char16_t* errorAt = nullptr;
  CalcValue* value = ParseText(typed, &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!value || ValueIsError(value)) return value;
  // The added reference keeps the parsed value alive throughout the store and is dropped right
  // after it.
  ValueAddRef(value);
  StoreFrequencyField(entry, value);
  ValueRelease(value);
  return nullptr;
}

int32_t SymbolicEditKeys(Cwindow* line, WindowEvent* event, int32_t phase) {
  static const statistics::StatSymbolicTyping typing = {TakesTyping, StoreTypedText, ClearTyped};
  return statistics::StatSymbolicEditKeys(gList, typing, gPreviousEditHook, line, event, phase);
}

}  // namespace

namespace {

// Uses the list it is given, because the marks are set during opening, before gList has been
// assigned.
void SetFrequencyMarks(CEQList* list) {
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a) UpdateFrequencyMark(list, a);
}

}  // namespace

int32_t OpenStat1VarSymbolicView(const AppViewEntry*) {
  if (!App()) return 0;
  gList = statistics::OpenStatSymbolicList(Stat1VarSymbolicList(), SymbolicEditKeys, &gPreviousEditHook,
                                           SetFrequencyMarks);
  return gList ? 1 : 0;
}

void LeaveStat1VarSymbolicView(const AppViewEntry* next) {
  // Cleared before the shared leave routine runs, so a type change made during leaving finds no
  // list to mark.
  gList = nullptr;
  statistics::LeaveStatSymbolicList(next, &gPreviousEditHook);
}

// ---- The Plot setup form ----

namespace {

FormEditField Field(int32_t x, int32_t y, int32_t width, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = x, f.y = y, f.width = width;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

constexpr int32_t ROW_Y[6] = {24, 50, 76, 102, 128, 154};
// The second field of a pair starts at 62 + 125 + 1 = 188, a gap of 1 after the first.
constexpr int32_t FIELD_X = 62, SECOND_X = 188, SINGLE_WIDTH = 250, PAIR_WIDTH = 125;

// The position in this table is the field index used by FIELD_WORDS, the change event and
// Stat1VarPlotSetupRefusal, so reordering means changing all of them. The second field of each
// pair has no label of its own.
const FormEditField PLOT_SETUP_FIELDS[9] = {
    Field(FIELD_X, ROW_Y[0], SINGLE_WIDTH, u"H Width", u"Enter bar width for histogram"),
    Field(FIELD_X, ROW_Y[1], PAIR_WIDTH, u"H Rng", u"Enter minimum histogram value"),
    Field(SECOND_X, ROW_Y[1], PAIR_WIDTH, nullptr, u"Enter maximum histogram value"),
    Field(FIELD_X, ROW_Y[2], PAIR_WIDTH, u"X Rng", u"Enter minimum horizontal value"),
    Field(SECOND_X, ROW_Y[2], PAIR_WIDTH, nullptr, u"Enter maximum horizontal value"),
    Field(FIELD_X, ROW_Y[3], PAIR_WIDTH, u"Y Rng", u"Enter minimum vertical value"),
    Field(SECOND_X, ROW_Y[3], PAIR_WIDTH, nullptr, u"Enter maximum vertical value"),
    Field(FIELD_X, ROW_Y[4], SINGLE_WIDTH, u"X Tick", u"Enter horizontal tick spacing"),
    Field(FIELD_X, ROW_Y[5], SINGLE_WIDTH, u"Y Tick", u"Enter vertical tick spacing"),
};
// The state word of each field that is not a range field (0: a range field).
constexpr uint32_t FIELD_WORDS[9] = {WORD_HWIDTH, WORD_HMIN, WORD_HMAX, 0, 0, 0, 0, PLOT_XTICK, PLOT_YTICK};

// Fills only the fields that have a state word; the four X and Y range fields are skipped and left
// to the framework's plot setup code.
void FillOwnFields(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const void* block = CAppInstance::State(app);
  for (uint32_t i = 0; i < 9; ++i)
    if (FIELD_WORDS[i]) form->SetRealField(i, StateReal(block, FIELD_WORDS[i]));
}

int32_t PlotSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The framework's handler runs first on each event, so the app's own fields are filled after it
  // when the form is built or cleared.
  const int32_t answer = PlotSetupMessage(form, event, a, b);
  CAppInstance* app = App();
  switch (event) {
    case FORM_EVENT_BUILT:
    case FORM_EVENT_CLEARED:
      FillOwnFields(form);
      return answer;
    case FORM_EVENT_CHANGED: {
      // The low byte of b is the field index and FORM_INDEX_EDIT tells edit fields from other
      // items. Index 3, the X minimum, has word 0 and so goes to PlotSetupStore as a range field.
      const uint32_t index = uint32_t(b) & 0xFF;
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || !app || index >= 9) return answer;
      if (!FIELD_WORDS[index]) {
        PlotSetupStore(form, 1);
        return 1;
      }
      const BcdReal value = form->state->editReals[index];
      if (const char16_t* refusal = Stat1VarPlotSetupRefusal(index, &value)) {
        // Nothing has been stored yet, so refilling from the state brings the previous value back
        // before the message is shown.
        FillOwnFields(form);
        ShowTextMessageBox(refusal);
        return 1;
      }
      SetStateReal(CAppInstance::StateForWrite(app), FIELD_WORDS[index], value);
      return 1;
    }
    default:
      return answer;
  }
}

int32_t PlotSetupClose(Cdialog* form, int32_t commit) {
  // The app's own fields were written as each one changed, so only the framework's store remains
  // to be run, and only on a commit.
  if (commit) PlotSetupStore(form, 1);
  return 1;
}

FormPage MakePlotSetupPage() {
  FormPage p;
  // Must match the length of PLOT_SETUP_FIELDS and FIELD_WORDS and the bound of 9 in FillOwnFields
  // and PlotSetupEvents.
  p.editFieldCount = 9;
  p.editFields = PLOT_SETUP_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = PlotSetupEvents;
  p.close = PlotSetupClose;
  p.title = statistics::StatPlotSetupTitle;
  p.helpTopic = VIEW_HELP_NONE;
  p.commitEdit = CommitEditToField;
  return p;
}

bool Positive(const BcdReal& x) {
  BcdReal zero{};
  BcdFromInt(&zero, 0);
  // The undefined test comes first, so an undefined value is never compared; zero is not positive.
  return !BcdIsUndefined(&x) && BcdGreater(&x, &zero);
}

}  // namespace

// The first page and the shared second one.
struct PlotSetupPages {
  // Declared before options because options is made from its address, and members are initialised
  // in declaration order. The constructor then links the two, so the object has to stay where it
  // was built.
  FormPage first = MakePlotSetupPage();
  FormPage options = statistics::MakeStatPlotOptionsPage(&first, false);
  PlotSetupPages() { first.nextPage = &options; }
};

const FormPage* Stat1VarPlotSetupPage() {
  static const PlotSetupPages pages;
  return &pages.first;
}

// Answers null for a value that may be stored. Only the bar width and the two tick fields have a
// rule: 0 in field 8 gives the Y tick message.
const char16_t* Stat1VarPlotSetupRefusal(uint32_t field, const BcdReal* value) {
  if (field == 0 && !Positive(*value)) return u"H width must be positive";
  if (field == 7 && !Positive(*value)) return u"X tick must be positive";
  if (field == 8 && !Positive(*value)) return u"Y tick must be positive";
  return nullptr;
}

int32_t OpenStat1VarPlotSetup(const AppViewEntry*) { return App() && OpenViewForm(Stat1VarPlotSetupPage()) ? 1 : 0; }

namespace {
// Gives the editor a callback without arguments that opens the statistics view.
void OpenStatistics() { OpenStat1VarStatsView(); }
}  // namespace

int32_t OpenStat1VarEditor(const AppViewEntry*) { return statistics::OpenStatEditorView(APP_INDEX, OpenStatistics); }

// The lowest checked analysis decides: a check word of 6 has bits 1 and 2 set, so the type of H2
// is returned. Without state or any check mark the answer is a histogram.
uint16_t FirstCheckedPlotType(const void* state) {
  const uint32_t check = state ? StateWordAt(state, statistics::STAT_CHECK_WORD) : 0;
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a)
    if ((check >> a) & 1) return PlotType(state, a);
  return STAT_TYPE_HISTOGRAM;
}

int32_t OpenStat1VarPlotView(const AppViewEntry* row) {
  CAppInstance* app = App();
  if (!app || !gDesktop) return 0;
  Stat1VarPlotModel* model = NewStat1VarPlotModel(FirstCheckedPlotType(CAppInstance::State(app)));
  CreatePlotModelBase(model);
  // One opener serves the plot row and row 6; only row 6 starts the split view with detail.
  const bool split = row && row->viewIndex == 6;
  // The menu is told whether this model describes a Go To form, and it is set before StartPlot
  // runs.
  model->viewMenu = statistics::StatPlotMenu(split, model->FormDescription(STAT_PLOT_GO_TO_FORM) != nullptr);
  model->StartPlot(split ? PLOT_START_DETAIL : PLOT_START_FULL);
  return 1;
}

void InstallStatistics1VarViews() {
  SetViewRowHooks(APP_INDEX, APP_VIEW_NUMERIC, OpenStat1VarEditor, LeaveNumView, VIEW_HELP_NONE);
  SetViewRowHooks(APP_INDEX, APP_VIEW_PLOT, OpenStat1VarPlotView, LeavePlotView, VIEW_HELP_NONE);
  // The row number 6 must stay equal to the one OpenStat1VarPlotView tests for.
  SetViewRowHooks(APP_INDEX, 6, OpenStat1VarPlotView, LeavePlotView, VIEW_HELP_NONE);
  // Row 7 runs the autoscale routine and has no leave hook.
  SetViewRowHooks(APP_INDEX, 7, Grapher::PlotAutoscaleRow, nullptr, VIEW_HELP_NONE);
  SetViewRowHooks(APP_INDEX, APP_VIEW_SYMBOLIC, OpenStat1VarSymbolicView, LeaveStat1VarSymbolicView, VIEW_HELP_NONE);
  SetViewRowHooks(APP_INDEX, APP_VIEW_PLOT_SETUP, OpenStat1VarPlotSetup, LeaveViewWindow, VIEW_HELP_NONE);
}

}  // namespace Statistics1Var
