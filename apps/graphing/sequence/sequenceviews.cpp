/*
 * Supplies the Sequence app's views: the two setup forms, the Symbolic list, the Plot view and the
 * Numeric view. InstallSequenceViews hands the open and leave functions to the app framework, and
 * the forms and the list then call back into the helpers here. Those helpers look the running app
 * up again through App() and read or write its state block, so they keep no copy of the
 * definitions. Typed formulas go through CommitPart to StoreSequenceText, and table cells through
 * Cell to SequenceValueAt. The Symbolic view's cursor place is saved in the state on leaving and
 * restored on the next opening.
 */
#include "apps/graphing/sequence/sequenceviews.h"

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/equationviews.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/sequence/sequenceanalysis.h"
#include "apps/graphing/sequence/sequenceplotmodel.h"
#include "apps/graphing/sequence/sequencevariables.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "eqw/views/equationlist.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/forms/stringchoices.h"
#include "ui/menubar/softkeys.h"
#include "ui/plotviews/numview.h"
#include "ui/plotviews/numviewcreate.h"

namespace sequenceapp {

namespace {

constexpr uint32_t TEXT_INDEPENDENT_N = 1366;

// Null unless the running app is Sequence. The state offsets used below belong to that app's
// block, so callers test the result before they touch the state.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == SEQUENCE_APP_INDEX ? app : nullptr;
}

// The column counts checked sequences, not definitions: with U1 and U3 checked, column 1 skips k =
// 0 and shows k = 2, which is U3.
void Cell(BcdReal* out, int32_t column, const BcdReal& n) { SequenceValueAt(out, column, n); }

// ---- The setup forms ----

// X and Y ranges first (the range store's pairs), then the N range and the ticks.
const FormEditField PLOT_SETUP_FIELDS[8] = {
    SetupNumberField(110, 30, 100, u"X Rng", u"Enter minimum horizontal value"),
    SetupNumberField(215, 30, 100, nullptr, u"Enter maximum horizontal value"),
    SetupNumberField(110, 60, 100, u"Y Rng", u"Enter minimum vertical value"),
    SetupNumberField(215, 60, 100, nullptr, u"Enter maximum vertical value"),
    SetupNumberField(110, 90, 100, u"N Rng", u"Enter minimum N value"),
    SetupNumberField(215, 90, 100, nullptr, u"Enter maximum N value"),
    SetupNumberField(110, 120, 100, u"X Tick", u"Enter horizontal tick spacing"),
    SetupNumberField(110, 150, 100, u"Y Tick", u"Enter vertical tick spacing"),
};
// Matched by position with PLOT_SETUP_FIELDS. PlotSetupRefusal also tests fields 4 to 7 by number,
// so a change of order has to be made in all three places.
const uint32_t PLOT_SETUP_WORDS[8] = {0, 0, 0, 0, WORD_NMIN, WORD_NMAX, PLOT_XTICK, PLOT_YTICK};

// The undefined test comes before ObjectToInt, so an undefined number is refused without being
// converted. The temporary object is held by a reference of its own until the result is known. 1
// is the smallest value accepted, as sequence terms start at U(1).
bool IsPositiveInteger(const BcdReal& x) {
  int32_t n = 0;
  CalcValue* v = BcdToObject(&x, 0, 1);
  ValueAddRef(v);
  const bool whole = !BcdIsUndefined(&x) && ObjectToInt(v, &n, false) && n >= 1;
  ValueRelease(v);
  return whole;
}

// Null accepts the value. Fields 0 to 3, the X and Y ranges, get no refusal from here.
const char16_t* PlotSetupRefusal(uint32_t field, const BcdReal* value) {
  if (field == 4 && !IsPositiveInteger(*value)) return u"Minimum N value must be a positive integer";
  if (field == 5 && !IsPositiveInteger(*value)) return u"Maximum N value must be a positive integer";
  if (field == 6 && !IsPositiveReal(*value)) return u"X tick must be positive";
  if (field == 7 && !IsPositiveReal(*value)) return u"Y tick must be positive";
  return nullptr;
}

const PlotSetupKind PLOT_SETUP{PLOT_SETUP_FIELDS, 8, PLOT_SETUP_WORDS, PlotSetupRefusal, SEQUENCE_PLOT_SETUP_HELP};

const char16_t* PlotTypeText(CChoose2*, int32_t index, int32_t) { return index ? u"Cobweb" : u"Stairstep"; }
FormChoice PlotTypeChoice() {
  // Static because the returned choice keeps a pointer to types.list, which has to outlive this
  // call.
  static const NumberedChoices types(PlotTypeText, 2);
  FormChoice c;
  c.x = 110, c.y = 180, c.width = 150;
  c.entries = &types.list;
  c.label.literal = u"Seq Plot";
  c.helpText = u"Choose sequence plot type";
  return c;
}

// The shared form's events, then the "Seq Plot" chooser over bit 0 of the plot type word.
int32_t PlotSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The shared handler sees each event first, and its answer is passed on except for a change of
  // the plot type chooser. It is fetched from the shared page, not from PlotSetupPage, whose
  // handler is this function and would call itself without end.
  const int32_t answer = PlotSetupPageOf(&PLOT_SETUP)->event(form, event, a, b);
  CAppInstance* app = App();
  if (!app) return answer;
  switch (event) {
    case FORM_EVENT_CLEARED:
      // Clearing goes back to 0, Stairstep, then falls through so that the chooser shows the value
      // just written.
      SetStateWordAt(CAppInstance::StateForWrite(app), SEQUENCE_PLOT_TYPE, 0);
      [[fallthrough]];
    case FORM_EVENT_BUILT:
      form->state->choiceValues[0] = StateWordAt(CAppInstance::State(app), SEQUENCE_PLOT_TYPE) & 1;
      return answer;
    case FORM_EVENT_CHANGED:
      // b carries a kind flag and, in its low byte, the index of the control. Choice 0 is the plot
      // type, the only choice on this page.
      if ((uint32_t(b) & FORM_INDEX_CHOICE) && (uint32_t(b) & 0xFF) == 0) {
        const uint32_t type = uint32_t(a) & 1;
        // Choosing the type already in force leaves the state unwritten.
        if ((StateWordAt(CAppInstance::State(app), SEQUENCE_PLOT_TYPE) & 1) != type)
          SetStateWordAt(CAppInstance::StateForWrite(app), SEQUENCE_PLOT_TYPE, type);
        return 1;
      }
      return answer;
    default:
      return answer;
  }
}

const FormPage* PlotSetupPage() {
  // Built before the page, which stores its address. Both are static, so the pointers in the page
  // stay valid after the return.
  static const FormChoice choice = PlotTypeChoice();
  static const FormPage page = [] {
    // Works on a copy, so the shared page keeps its own event handler and choices.
    FormPage p = *PlotSetupPageOf(&PLOT_SETUP);
    p.choiceCount = 1;
    p.choices = &choice;
    p.event = PlotSetupEvents;
    return p;
  }();
  return &page;
}

// Three consecutive state words, four apart. The first is also the word OpenSequenceNumericView
// passes when it opens the table.
const uint32_t NUM_SETUP_WORDS[3] = {NUM_START_WORD_SEQUENCE, NUM_START_WORD_SEQUENCE + 4, NUM_START_WORD_SEQUENCE + 8};
const NumSetupKind NUM_SETUP{SEQUENCE_APP_INDEX, NUM_SETUP_START_STEP_ZOOM, 3, NUM_SETUP_WORDS, NumStartStepZoomRefusal,
                             SEQUENCE_NUM_SETUP_HELP};

int32_t OpenForm(const FormPage* page) { return App() && page && OpenViewForm(page) ? 1 : 0; }

// ---- The Symbolic view ----

constexpr int32_t CELLS_PER_LINE = 4;
constexpr int32_t LINES = 3;  // U(1), U(2), the general term
constexpr char16_t DIGIT = EQ_ENTRY_DIGIT_MARK;

int32_t LineOf(int32_t cell) { return cell / CELLS_PER_LINE; }

intptr_t CheckState(int32_t entry, int32_t, intptr_t) {
  CAppInstance* app = App();
  return app ? IsEntryChecked(app, entry) : 0;
}
// One check box an entry, on its general term's line.
int32_t CheckVisible(int32_t, int32_t cell) { return LineOf(cell) == GENERAL_TERM; }
const char16_t* RowLabel(int32_t, int32_t cell) {
  // DIGIT holds the place of the sequence's digit, so the same three texts serve all ten entries.
  static const char16_t labels[LINES][7] = {{u'U', DIGIT, u'(', u'1', u')', u'=', 0},
                                             {u'U', DIGIT, u'(', u'2', u')', u'=', 0},
                                             {u'U', DIGIT, u'(', u'N', u')', u'=', 0}};
  return labels[LineOf(cell) % LINES];
}
// The list takes the text as an integer-sized pointer. A missing app or text becomes an empty
// string, never null.
intptr_t FormulaText(int32_t entry, int32_t cell, intptr_t mode) {
  CAppInstance* app = App();
  const char16_t* text = app ? EntryText(app, entry, LineOf(cell), mode == EQ_TEXT_EDITING ? 1 : 0) : nullptr;
  return reinterpret_cast<intptr_t>(text ? text : u"");
}
void ClearFormula(int32_t entry, int32_t cell) {
  if (CAppInstance* app = App()) ClearEntry(app, entry, LineOf(cell));
}
void StoreFormula(int32_t entry, int32_t cell, CalcValue* value) {
  if (CAppInstance* app = App()) SetEntry(app, entry, LineOf(cell), value);
}
int32_t CanCheck(int32_t entry, int32_t) {
  CAppInstance* app = App();
  return app ? CanCheckEntry(app, entry) : 0;
}
void ToggleCheck(int32_t entry, int32_t) {
  if (CAppInstance* app = App()) ToggleEntry(app, entry);
}

// What the menu types while a formula is edited: the selected sequence's name, "(N-1)", "(N-2)".
const char16_t* SequenceNameLabel(const SoftKey*) {
  // One static buffer, rewritten at each call, so the text is good only until the next one. Entry
  // 0 gives U1 and entry 9 gives (9 + 1) % 10 = 0, hence U0; with no list open the name is U1.
  static char16_t name[3] = {u'U', u'1', 0};
  CEQList* list = OpenedSymbolicList();
  const int32_t entry = list ? list->Entry() : 0;
  name[1] = char16_t(u'0' + (entry + 1) % 10);
  return name;
}
SoftKey TypingKey(const char16_t* text) {
  SoftKey key;
  // The text is copied into the key itself and cut one unit short of the array, which leaves the
  // last unit for the terminator.
  for (int32_t i = 0; text[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) key.inlineLabel[i] = text[i];
  return key;
}
struct TypingKeys {
  // The array below points at these members, so a copied object would still refer to the
  // original's keys. Keys() therefore returns a reference to a single static object.
  SoftKey name, previous = TypingKey(u"(N-1)"), beforePrevious = TypingKey(u"(N-2)");
  // Keys 3 and 4 in the view and while editing, then key 1 while editing.
  const SoftKey* keys[4] = {&name, &previous, &beforePrevious, nullptr};
  // The name is a function rather than fixed text because it follows the selected entry.
  TypingKeys() { name.label = SequenceNameLabel; }
};
const TypingKeys& Keys() {
  static const TypingKeys keys;
  return keys;
}

// The cell table points at descriptors inside the same object, so it must stay where it was built;
// SymbolicList keeps one static instance. One descriptor serves several lines, and the callbacks
// tell them apart by the cell number.
struct SequenceList {
  EquationCellDesc check, label, formula, colour;
  const EquationCellDesc* cells[LINES * CELLS_PER_LINE] = {};
  EquationListDesc list;
  SequenceList() {
    check.kind = EQ_CELL_CHECK_BOX;
    check.text = CheckState;
    check.visible = CheckVisible;
    label.kind = EQ_CELL_LABEL;
    label.label = RowLabel;
    formula.kind = EQ_CELL_FORMULA;
    formula.selectable = 1;
    formula.width = 6;
    formula.text = FormulaText;
    formula.clear = ClearFormula;
    formula.store = StoreFormula;
    formula.keys = Keys().keys;
    colour = EquationColourCell();
    for (int32_t line = 0; line < LINES; ++line) {
      cells[line * CELLS_PER_LINE] = &check;
      cells[line * CELLS_PER_LINE + 1] = &label;
      cells[line * CELLS_PER_LINE + 2] = &formula;
    }
    // Only cell 2 * 4 + 3 = 11 has a colour; cells 3 and 7 stay null.
    cells[GENERAL_TERM * CELLS_PER_LINE + 3] = &colour;
    list.helpTopic = SEQUENCE_SYMBOLIC_HELP;
    list.entryCount = SEQUENCE_COUNT;
    list.cellsPerLine = CELLS_PER_LINE;
    list.linesPerEntry = LINES;
    list.canCheck = CanCheck;
    list.toggleCheck = ToggleCheck;
    list.cells = cells;
  }
};
const EquationListDesc* SymbolicList() {
  // The address of this one descriptor also identifies the list: EnableSequenceRows and
  // LeaveSequenceSymbolicView compare against it before they touch an open list.
  static const SequenceList list;
  return &list.list;
}

// Enter stores the typed text into the part of the row; a new definition is checked at once when
// it can be evaluated, so that it is shown.
bool CommitPart(int32_t entry, int32_t cell, const char16_t* typed, CalcValue** refusal) {
  CAppInstance* app = App();
  // False means the text was not handled here. A refused definition still returns true, and the
  // caller learns of it through refusal.
  if (!app || LineOf(cell) >= LINES) return false;
  const int32_t part = LineOf(cell);
  // Empty text removes the part instead of being parsed.
  if (!*typed) {
    ClearEntry(app, entry, part);
  } else {
    *refusal = StoreSequenceText(app, entry, part, typed);
    // Checked only after a successful store, which has already analysed the new definitions.
    if (!*refusal) CheckEntry(app, entry);
  }
  SequenceRowMask(app);
  return true;
}

void RestoreDisplayBytes(CEQList* list) {
  CAppInstance* app = App();
  if (!app) return;
  const auto* bytes = static_cast<const uint8_t*>(CAppInstance::State(app)) + SEQUENCE_DISPLAY_BYTES;
  // A fresh block's zero bytes name the check box cell, which the cursor never takes.
  if (bytes[0] < SEQUENCE_COUNT && bytes[1] < LINES * CELLS_PER_LINE && list->Qualifies(bytes[0], bytes[1])) {
    list->RestoreState(EquationListState{bytes[0], bytes[1], bytes[2], nullptr});
    list->MakeSelectionVisible();
    list->UpdateSoftKeys();
  }
}

}  // namespace

void EnableSequenceRows(int32_t k, bool first, bool second) {
  CEQList* list = OpenedSymbolicList();
  if (!list || list->Descriptor() != SymbolicList()) return;
  for (int32_t line = 0; line < GENERAL_TERM; ++line)
    for (int32_t cell = 1; cell <= 2; ++cell) {
      if (line == 0 ? first : second)
        list->SetMark(k, line, cell);
      else
        list->ClearMark(k, line, cell);
    }
  list->flags |= WINDOW_REDRAW;
}

int32_t OpenSequenceSymbolicView(const AppViewEntry*) {
  if (!App()) return 0;
  // The rows are enabled before the cursor goes to the first one it may take.
  CEQList* list = OpenSymbolicList(SymbolicList(), CommitPart, [](CEQList*) { SequenceRowMask(App()); });
  if (!list) return 0;
  // Comes after the opening, which has already placed the cursor, so that the saved place wins.
  RestoreDisplayBytes(list);
  return 1;
}

void LeaveSequenceSymbolicView(const AppViewEntry* next) {
  CEQList* list = OpenedSymbolicList();
  if (CAppInstance* app = App(); app && list && list->Descriptor() == SymbolicList()) {
    // Read before LeaveSymbolicList below, while the list is still open.
    const EquationListState s = list->SaveState();
    if (void* state = CAppInstance::StateForWrite(app)) {
      auto* bytes = static_cast<uint8_t*>(state) + SEQUENCE_DISPLAY_BYTES;
      bytes[0] = uint8_t(s.entry);
      bytes[1] = uint8_t(s.cell);
      // Scroll is kept in one byte, so it is clamped: -5 becomes 0 and 300 becomes 255 instead of
      // wrapping to 44.
      bytes[2] = uint8_t(s.scroll < 0 ? 0 : s.scroll > 255 ? 255 : s.scroll);
    }
  }
  // Runs even when nothing could be saved, so the list is left in every case.
  LeaveSymbolicList(next);
}

int32_t OpenSequencePlotView(const AppViewEntry* row) {
  if (!App()) return 0;
  // The new model is handed over and no pointer to it is kept here. Without a view row the
  // ordinary Plot view is opened.
  Grapher::OpenPlotModel(new CSequencePlotModel(), row ? row->viewIndex : APP_VIEW_PLOT, false);
  return 1;
}

int32_t OpenSequenceNumericView(const AppViewEntry*) {
  if (!App()) return 0;
  // The columns are the checked sequences' terms, at whole indices only.
  ABCNumView* view = OpenAppNumView(NUM_START_WORD_SEQUENCE, u"N", TEXT_INDEPENDENT_N, SEQUENCE_NUMERIC_HELP,
                                    SequenceItemsDescriptor());
  // The integer flag and the cell callback are set only on a CNumView. Another kind of view still
  // counts as opened and returns 1; null returns 0.
  auto* table = dynamic_cast<CNumView*>(view);
  if (!table) return view ? 1 : 0;
  table->flags |= NUMVIEW_INTEGER;
  table->cellValue = Cell;
  return 1;
}

int32_t OpenSequencePlotSetup(const AppViewEntry*) { return OpenForm(PlotSetupPage()); }
int32_t OpenSequenceNumSetup(const AppViewEntry*) { return OpenForm(NumSetupPageOf(&NUM_SETUP)); }

void InstallSequenceViews() {
  // The Symbolic view keeps its place in the state's display bytes when it is left.
  EquationViewHooks hooks{OpenSequenceSymbolicView, OpenSequencePlotView,  OpenSequenceNumericView,
                          OpenSequencePlotSetup,    OpenSequenceNumSetup, {}, LeaveSequenceSymbolicView};
  // The topics are set before the hooks are passed on, since the empty braces above leave them at
  // zero.
  for (uint32_t& topic : hooks.helpTopics) topic = VIEW_HELP_NONE;
  InstallEquationViews(SEQUENCE_APP_INDEX, hooks);
}

}  // namespace sequenceapp
