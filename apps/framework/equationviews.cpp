/*
 * Connects the equation apps' state to their Symbolic lists and to the Plot Setup and Num Setup
 * forms. A list or form page is built from an app's kind on first use and kept; its callbacks then
 * read and write the current app's state, finding the kind through a file-wide pointer for the
 * list and through the page's field table for a form. Opening a list also puts in an edit key hook
 * that sends Enter to the commit function, so each opening needs its matching leave call before
 * the next. A separate installer writes the open, leave, save and restore hooks into the app's
 * view rows.
 */
#include "apps/framework/equationviews.h"

#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/numsetupform.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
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
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/colourcell.h"
#include "ui/plotviews/plotforms.h"
#include "ui/plotviews/plotsetupform.h"
#include "ui/services/viewswitch.h"

namespace {

constexpr uint8_t kKeyEnter = 30;
constexpr char16_t APP_NAME_MARK = u'\u25C7';
// Also the divisor that turns a cell index into an expression number, so a list with two lines per
// entry must use exactly this many cells per line.
constexpr int32_t CELLS_PER_LINE = 4;

// Null until the calculator state exists; the callbacks below test for that before they touch an
// app.
CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

// ---- A list as the Symbolic view ----

CEQList* gList = nullptr;
// Set and cleared together with gList. The key hook tests both, so Enter goes to the standing hook
// when either is null.
SymbolicCommit gCommit = nullptr;
// The hook that stood before the list opened. It gets each event that SymbolicEditKeys does not
// take, and it is put back when the list is left.
WindowEventHook gPreviousEditHook = nullptr;

// Enter stores what was typed into the cell being edited; a refused text keeps the line open with
// the error shown. Everything else is the list's standing hook.
int32_t SymbolicEditKeys(Cwindow* line, WindowEvent* event, int32_t phase) {
  const FormServices& s = GetFormServices();
  // Enter is taken in phase 1 and while the field being edited belongs to this list; an edit owned
  // by another window passes on untouched.
  if (phase == 1 && event->type == EVENT_KEY && EventKeyCode(*event) == kKeyEnter && gList && gCommit &&
      s.entryText && s.fieldEditOwner && s.fieldEditOwner() == gList) {
    char16_t* typed = s.entryText();  // a copy, ours to free
    CalcValue* refusal = nullptr;
    // Two results come back. False means the commit function did not handle the text, and the key
    // goes on to the previous hook. True with a refusal keeps the edit open, and true without one
    // ends it. A missing text is passed as an empty string, which CommitDefinition treats as a
    // request to clear the entry.
    const bool taken = gCommit(gList->Entry(), gList->Cell(), typed ? typed : u"", &refusal);
    MemFree(typed);
    if (taken) {
      // Returning here, before endFieldEdit, is what keeps the typed text on the line for
      // correction.
      if (refusal) {
        if (ValueIsError(refusal)) ShowMessageBox(ERROR_MESSAGE_BASE + ErrorCodeOf(refusal), nullptr, nullptr, 0);
        return 1;
      }
      if (s.endFieldEdit) s.endFieldEdit(gList);
      gList->Layout();
      gList->flags |= WINDOW_REDRAW;
      return 1;
    }
  }
  return gPreviousEditHook ? gPreviousEditHook(line, event, phase) : 0;
}

// ---- The equation apps' lists ----

const SymbolicViewKind* gKind = nullptr;  // the app whose list is open

// gKind keeps its value after the list is left, so the app index is compared each time; a late
// callback then finds no app instead of changing another app's entries.
CAppInstance* ListApp() {
  CAppInstance* app = CurrentApp();
  return app && gKind && app->header.appIndex == gKind->appIndex ? app : nullptr;
}
// With a second label, cells 0 to 3 belong to expression 0 and cells 4 to 7 to expression 1: the
// second formula is cell 6, and 6 / 4 = 1. Without one the answer is 0 for every cell, whatever
// the line's length.
int32_t Expression(int32_t cell) { return gKind && gKind->secondLabel ? cell / CELLS_PER_LINE : 0; }

intptr_t CheckState(int32_t entry, int32_t, intptr_t) {
  CAppInstance* app = ListApp();
  return app ? IsEntryChecked(app, entry) : 0;
}
const char16_t* EntryLabel(int32_t, int32_t cell) {
  if (!gKind) return u"";
  return Expression(cell) ? gKind->secondLabel : gKind->label;
}
// The list takes its texts and numbers through one callback type, so the pointer travels as an
// integer. It is an empty string, not null, when there is no descriptor or no text.
intptr_t FormulaText(int32_t entry, int32_t cell, intptr_t mode) {
  const DefinitionDescriptor* d = gKind ? EquationDescriptor(gKind->appIndex) : nullptr;
  const char16_t* text = d ? d->entryText(entry, Expression(cell), mode == EQ_TEXT_EDITING ? 1 : 0) : nullptr;
  return reinterpret_cast<intptr_t>(text ? text : u"");
}
void ClearFormula(int32_t entry, int32_t cell) {
  if (CAppInstance* app = ListApp()) ClearEntry(app, entry, Expression(cell));
}
void StoreFormula(int32_t entry, int32_t cell, CalcValue* value) {
  if (CAppInstance* app = ListApp()) SetEntry(app, entry, Expression(cell), value);
}

// The definition variable of the entry's expression: the one whose slot it is.
const CommandEntry* DefinitionRow(int32_t entry, int32_t expression) {
  const EquationAppLayout* layout = gKind ? EquationLayout(gKind->appIndex) : nullptr;
  if (!layout) return nullptr;
  // Definition parameters hold word indices while the layout counts bytes, hence the division: a
  // first slot at byte 180 is word 45.
  const uint32_t slotWord = EquationSlotOffset(layout, entry, expression) / 4;
  for (int32_t k = 0; k < gKind->definitionCount; ++k) {
    const CommandEntry& e = gKind->definitions[k];
    // Both the entry and the slot word must match, because the two expressions of a pair share the
    // same entry number.
    if (int32_t(DefinitionEntryOf(e.parameter)) == entry && DefinitionSlotWord(e.parameter) == slotWord) return &e;
  }
  return nullptr;
}

// A new definition is checked at once, so that it is shown.
bool CommitDefinition(int32_t entry, int32_t cell, const char16_t* typed, CalcValue** refusal) {
  const int32_t expression = Expression(cell);
  // Enter on an empty line deletes the definition; no store is tried and the entry is not checked.
  if (!*typed) {
    ClearFormula(entry, cell);
    return true;
  }
  *refusal = StoreTypedDefinition(DefinitionRow(entry, expression), ListApp(), typed);
  // A refused text leaves the entry's check mark as it was.
  if (!*refusal)
    if (CAppInstance* app = ListApp()) CheckEntry(app, entry);
  // True even after a refusal: the error travels in refusal, while false would hand the Enter key
  // on to the previous hook.
  return true;
}

// The colour cell serves every equation app's list, its own or made by the app: the entry colours
// are the current app's.
int32_t ColourValue(int32_t entry, int32_t) {
  CAppInstance* app = CurrentApp();
  return app ? NearestPaletteIndex(app, entry) : 0;
}
void SetColour(int32_t entry, int32_t, int32_t index) {
  if (CAppInstance* app = CurrentApp()) SetPaletteColour(app, entry, index);
}
void ResetColour(int32_t entry, int32_t) {
  if (CAppInstance* app = CurrentApp()) SetDefaultColour(app, entry);
}
intptr_t ColourTitle(int32_t, int32_t, intptr_t writer) {
  reinterpret_cast<Utf16TextWriter*>(writer)->AppendString(u"Choose graph color");
  return 0;
}

// In the chooser the palette's cells; in the list's line (no chooser) a swatch on the list itself.
int32_t DrawSwatch(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t paintFlags, int32_t index) {
  if (chooser) return DrawColourCell(entry, chooser, x, y, width, height, paintFlags, index);
  // The swatch is inset by 2 on each side, so a 20 by 16 cell shows a 16 by 12 rectangle, and a
  // side of 4 or less would leave nothing to draw.
  if (!gList || width <= 4 || height <= 4) return 0;
  gList->DrawRect(x + 2, y + 2, width - 4, height - 4, COLOUR_BLACK, ColourCellColour(entry));
  return 1;
}
// A copy of the shared colour cell operations with the draw function replaced. It is static
// because every palette cell keeps a pointer to it.
const ChooseItemOps* SwatchOps() {
  static const ChooseItemOps ops = [] {
    ChooseItemOps o = COLOUR_CELL_OPS;
    o.draw = DrawSwatch;
    return o;
  }();
  return &ops;
}

// The grid points at the pointers array, and that array points at the cells of the same object. A
// copied or moved ColourGrid would still point into the old one, so it has to stay where it was
// constructed.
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
    // Four bytes packed into one word, lowest first: 30, 20, 2 and 5, which makes 0x0502141E.
    grid.extra = uintptr_t(30) | uintptr_t(20) << 8 | uintptr_t(2) << 16 | uintptr_t(5) << 24;
  }
};
const ColourGrid& Colours() {
  // Constructed in place on the first call and kept until the process ends, so the chooser pointer
  // in the colour cell stays valid.
  static const ColourGrid grid;
  return grid;
}

}  // namespace

// One shared description. SymbolicList takes a copy of it, and both the copy and the original
// refer to the same palette grid.
const EquationCellDesc& EquationColourCell() {
  static const EquationCellDesc cell = [] {
    EquationCellDesc c;
    c.kind = EQ_CELL_CHOOSER;
    c.selectable = 1;
    c.width = 1;
    c.text = ColourTitle;
    c.value = ColourValue;
    c.set = SetColour;
    c.clear = ResetColour;
    c.chooser = &Colours().grid;
    return c;
  }();
  return cell;
}

namespace {

int32_t CanCheck(int32_t entry, int32_t) {
  CAppInstance* app = ListApp();
  return app ? CanCheckEntry(app, entry) : 0;
}
void ToggleCheck(int32_t entry, int32_t) {
  if (CAppInstance* app = ListApp()) ToggleEntry(app, entry);
}

// Line 0: check box, label, formula, colour; line 1 (pairs): the second label and formula.
struct SymbolicList {
  // The cells array points at these members and list points at the cells array, so the object must
  // not be copied or moved. EquationSymbolicList allocates it once and keeps it.
  EquationCellDesc check, label, formula, colour, secondIndent, secondLabel, secondFormula;
  const EquationCellDesc* cells[2 * CELLS_PER_LINE] = {};
  EquationListDesc list;
  explicit SymbolicList(const SymbolicViewKind* kind) {
    check.kind = EQ_CELL_CHECK_BOX;
    check.text = CheckState;
    label.kind = EQ_CELL_LABEL;
    label.label = EntryLabel;
    formula.kind = EQ_CELL_FORMULA;
    formula.selectable = 1;
    formula.width = kind->formulaWidth;
    formula.text = FormulaText;
    formula.clear = ClearFormula;
    formula.store = StoreFormula;
    colour = EquationColourCell();
    // An unseen check box keeps the second line's label under the first's.
    secondIndent = check;
    // Copied from the check box so that it takes the same room, and then hidden for every entry.
    secondIndent.visible = [](int32_t, int32_t) { return 0; };
    secondLabel = label;
    secondFormula = formula;
    const bool pairs = kind->secondLabel != nullptr;
    // Pairs force four cells even without colours, because Expression divides by four; cell 3 then
    // stays null. A list with neither pairs nor colours uses three.
    const int32_t perLine = kind->colours || pairs ? CELLS_PER_LINE : 3;
    cells[0] = &check, cells[1] = &label, cells[2] = &formula;
    if (kind->colours) cells[3] = &colour;
    // perLine is 4 here, so these are cells 4, 5 and 6; cell 7 stays null because the colour
    // belongs to the whole entry and is shown on its first line.
    if (pairs) cells[perLine] = &secondIndent, cells[perLine + 1] = &secondLabel, cells[perLine + 2] = &secondFormula;
    list.helpTopic = kind->helpTopic;
    // The count is the same for every kind, so the kind's app needs a layout with ten entries.
    list.entryCount = 10;
    list.cellsPerLine = uint8_t(perLine);
    list.linesPerEntry = pairs ? 2 : 1;
    list.canCheck = CanCheck;
    list.toggleCheck = ToggleCheck;
    list.cells = cells;
  }
};

// ---- Setup forms ----

char16_t gTitle[FORM_TITLE_UNITS + 1];

// The kinds whose pages were made; a page (or a copy of it with another help topic) finds its kind
// by its field table.
constexpr int32_t MAX_SETUP_KINDS = 12;
// Filled from the front without gaps and never emptied, so the first null ends a search. Index k
// here and in the page array of the same form belong together.
const PlotSetupKind* gPlotKinds[MAX_SETUP_KINDS] = {};
const NumSetupKind* gNumKinds[MAX_SETUP_KINDS] = {};

template <typename Kind>
const Kind* KindOf(const Kind* const* kinds, const Cdialog* form) {
  if (!form || !form->page) return nullptr;
  // Tables are compared by address, so if two kinds were made with the same table, the one made
  // first would answer for both.
  for (int32_t k = 0; k < MAX_SETUP_KINDS && kinds[k]; ++k)
    if (kinds[k]->fields == form->page->editFields) return kinds[k];
  return nullptr;
}
// The kind's page, made by make on first use.
template <typename Kind>
const FormPage* PageOf(const Kind** kinds, FormPage** pages, const Kind* kind, FormPage (*make)(const Kind*)) {
  if (!kind) return nullptr;
  // A known kind returns its old page, and a new kind takes the first free place. With all 12
  // places taken by other kinds the answer is null.
  for (int32_t k = 0; k < MAX_SETUP_KINDS; ++k) {
    if (kinds[k] == kind) return pages[k];
    if (kinds[k]) continue;
    // Kept for the rest of the process, so callers may hold the pointer without owning it.
    pages[k] = new FormPage(make(kind));
    kinds[k] = kind;
    return pages[k];
  }
  return nullptr;
}
FormPage* gPlotPages[MAX_SETUP_KINDS] = {};
FormPage* gNumPages[MAX_SETUP_KINDS] = {};

// The text is built in the one shared gTitle buffer, which the next title of either setup form
// overwrites.
const char16_t* PlotSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  return TitleWithAppName(1344, gTitle, FORM_TITLE_UNITS + 1);
}
const char16_t* NumSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  return TitleWithAppName(1345, gTitle, FORM_TITLE_UNITS + 1);
}

void FillOwnFields(Cdialog* form, const PlotSetupKind* kind) {
  CAppInstance* app = CurrentApp();
  if (!app || !kind) return;
  const void* block = CAppInstance::State(app);
  // Word 0 marks a field that the app does not own; its value is left as the shared Plot Setup
  // handling filled it.
  for (uint32_t i = 0; i < kind->fieldCount; ++i)
    if (kind->words[i]) form->SetRealField(i, StateReal(block, kind->words[i]));
}

int32_t PlotSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The shared handler runs first for every event, so that the app's own values, filled in
  // afterwards, are the ones left in the form.
  const int32_t answer = PlotSetupMessage(form, event, a, b);
  const PlotSetupKind* kind = KindOf(gPlotKinds, form);
  CAppInstance* app = CurrentApp();
  switch (event) {
    case FORM_EVENT_BUILT:
    case FORM_EVENT_CLEARED:
      FillOwnFields(form, kind);
      return answer;
    case FORM_EVENT_CHANGED: {
      // b carries the field's index in its low byte, with FORM_INDEX_EDIT set when the change came
      // from an edit field.
      const uint32_t index = uint32_t(b) & 0xFF;
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || !app || !kind || index >= kind->fieldCount) return answer;
      // Fields without a word of their own are part of the shared plot settings and are stored
      // through PlotSetupStore.
      if (!kind->words[index]) {
        PlotSetupStore(form, 1);
        return 1;
      }
      // Copied first, because a refusal refills the form and so overwrites the field this value
      // came from.
      const BcdReal value = form->state->editReals[index];
      if (const char16_t* refusal = kind->refusal ? kind->refusal(index, &value) : nullptr) {
        // The state still holds the last accepted values, so refilling from it undoes the refused
        // entry before the message appears.
        FillOwnFields(form, kind);
        ShowTextMessageBox(refusal);
        return 1;
      }
      SetStateReal(CAppInstance::StateForWrite(app), kind->words[index], value);
      return 1;
    }
    default:
      return answer;
  }
}

int32_t PlotSetupClose(Cdialog* form, int32_t commit) {
  // The app's own fields were already written as each one changed; this stores the shared
  // settings.
  if (commit) PlotSetupStore(form, 1);
  return 1;
}

const char16_t* NumTypeText(CChoose2*, int32_t index, int32_t) { return index ? u"BuildYourOwn" : u"Automatic"; }
struct NumTypeChoices {
  TChooseItem rows[2];
  const TChooseItem* pointers[2];
  TChooseItem list;
  FormChoice choice;
  // The list points at the pointers array, that array at the rows, and the choice at the list, so
  // this object too must stay at its address; NumTypes keeps the single static instance.
  NumTypeChoices() {
    for (int i = 0; i < 2; ++i) {
      rows[i].item = ITEM_TEXT;
      rows[i].entryText = NumTypeText;
      pointers[i] = &rows[i];
    }
    list.item = ITEM_LIST;
    list.entries = pointers;
    list.count = 2;
    choice.x = 130, choice.y = 30, choice.width = 150;
    choice.entries = &list;
    choice.label.literal = u"Num Type";
    choice.helpText = u"Choose table type";
  }
};
const NumTypeChoices& NumTypes() {
  static const NumTypeChoices choices;
  return choices;
}

// Null unless the current app is the one the form was made for, so the form's field words are
// applied to a block of the matching layout.
CAppInstance* NumApp(const NumSetupKind* kind) {
  CAppInstance* app = CurrentApp();
  return app && kind && app->header.appIndex == kind->appIndex ? app : nullptr;
}

void FillNumFields(Cdialog* form, const NumSetupKind* kind) {
  CAppInstance* app = NumApp(kind);
  if (!app) return;
  const void* block = CAppInstance::State(app);
  // Unlike in Plot Setup, word 0 has no special meaning here: each field must name a real in the
  // app's state.
  for (uint32_t i = 0; i < kind->fieldCount; ++i) form->SetRealField(i, StateReal(block, kind->words[i]));
}

int32_t NumSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The shared handler sees every event first; its answer stands for whatever is not handled
  // below, such as a change of the Num Type choice.
  const int32_t answer = NumSetupFormEvents(form, event, a, b);
  const NumSetupKind* kind = KindOf(gNumKinds, form);
  CAppInstance* app = NumApp(kind);
  if (event == FORM_EVENT_BUILT) {
    FillNumFields(form, kind);
    return 1;
  }
  if (event == FORM_EVENT_CLEARED && app) {
    // Clearing resets just the words this form shows to the app's default state; the rest of the
    // block keeps its values. The fields are then filled again from the state.
    const void* defaults = CAppInstance::DefaultState(app);
    void* block = CAppInstance::StateForWrite(app);
    for (uint32_t i = 0; i < kind->fieldCount; ++i) SetStateReal(block, kind->words[i], StateReal(defaults, kind->words[i]));
    FillNumFields(form, kind);
    return 1;
  }
  if (event == FORM_EVENT_CHANGED && (uint32_t(b) & FORM_INDEX_EDIT) && app) {
    const uint32_t index = uint32_t(b) & 0xFF;
    if (index >= kind->fieldCount) return answer;
    const BcdReal value = form->state->editReals[index];
    if (const char16_t* refusal = kind->refusal ? kind->refusal(index, &value) : nullptr) {
      FillNumFields(form, kind);
      ShowTextMessageBox(refusal);
      return 1;
    }
    SetStateReal(CAppInstance::StateForWrite(app), kind->words[index], value);
    return 1;
  }
  return answer;
}

}  // namespace

// ---- The Symbolic view ----

CEQList* OpenSymbolicList(const EquationListDesc* desc, SymbolicCommit commit, void (*prepare)(CEQList*)) {
  if (!desc || !gDesktop || !gCalcState) return nullptr;
  CEQList* list = CEQList::Create(desc, 0);
  if (!list) return nullptr;
  // Both pointers are set before the key hook goes in, since the hook reads them.
  gList = list;
  gCommit = commit;
  list->titleHook = CurrentViewTitle;
  gCalcState->viewWindow = list;
  // The standing hook must be read before it is replaced. A second opening without
  // LeaveSymbolicList in between would save SymbolicEditKeys as its own predecessor, and an event
  // it does not take would then call it without end.
  gPreviousEditHook = EquationListEditKeyHook();
  SetEquationListEditKeyHook(SymbolicEditKeys);
  // The caller's chance to change the list before it gets the focus and a selection.
  if (prepare) prepare(list);
  gDesktop->SetFocus(list);
  list->SelectFirst();
  // The check box leads the line; the cursor starts on the first definition's formula.
  list->Move(0, 0, EQ_MOVE_RIGHT);
  list->UpdateSoftKeys();
  return list;
}

void LeaveSymbolicList(const AppViewEntry* next) {
  // The hook and the pointers are taken back before the view window is left, so no key reaches
  // this list's commit function during or after that.
  SetEquationListEditKeyHook(gPreviousEditHook);
  gPreviousEditHook = nullptr;
  gList = nullptr;
  gCommit = nullptr;
  LeaveViewWindow(next);
}

CEQList* OpenedSymbolicList() { return gList; }

// Returns an error object if the text was refused and null if it was not. Null also comes back
// when there is no definition or no text, in which case nothing is stored.
CalcValue* StoreTypedDefinition(const CommandEntry* definition, CAppInstance* owner, const char16_t* text) {
  if (!definition || !text) return nullptr;
  int32_t length = 0;
  while (text[length]) ++length;
  CalcValue* string = NewStringFromTextN(text, length, false);
  if (!string || ValueIsError(string)) return string;
  // Our own reference keeps the string alive through the store call, whatever the store does with
  // it; it is released once the answer has been examined.
  ValueAddRef(string);
  // The table's entry is const and shared, so the owner is set in a local copy.
  CommandEntry owned = *definition;  // the app's entry, as name lookup gives it
  owned.owner = owner;
  CalcValue* answer = owned.store(&owned, string, nullptr, 0);
  const bool refused = answer && ValueIsError(answer);
  ValueRelease(string);
  return refused ? answer : nullptr;
}

const EquationListDesc* EquationSymbolicList(const SymbolicViewKind* kind) {
  // One list per kind, made on first use.
  constexpr int32_t MAX_KINDS = 8;
  // Keyed by the kind's address, so a kind must be an object that stays in place, not a temporary.
  // After eight different kinds a further one gets null.
  static const SymbolicViewKind* kinds[MAX_KINDS] = {};
  static const SymbolicList* lists[MAX_KINDS] = {};
  if (!kind) return nullptr;
  for (int32_t k = 0; k < MAX_KINDS; ++k) {
    if (kinds[k] == kind) return &lists[k]->list;
    if (!kinds[k]) {
      kinds[k] = kind;
      lists[k] = new SymbolicList(kind);
      return &lists[k]->list;
    }
  }
  return nullptr;
}

int32_t OpenEquationSymbolicView(const SymbolicViewKind* kind) {
  CAppInstance* app = CurrentApp();
  if (!kind || !app || app->header.appIndex != kind->appIndex) return 0;
  const EquationListDesc* desc = EquationSymbolicList(kind);
  if (!desc) return 0;
  // Set before the list is opened, because the list's callbacks find their app, labels and texts
  // through it.
  gKind = kind;
  return OpenSymbolicList(desc, CommitDefinition) ? 1 : 0;
}

void LeaveEquationSymbolicView(const AppViewEntry* next) { LeaveSymbolicList(next); }

void InstallEquationViews(uint32_t appIndex, const EquationViewHooks& hooks) {
  const AppRecord* record = BuiltInAppRecord(appIndex);
  if (!record || !record->views) return;
  // The rows of the built-in record are changed in place, so the new hooks hold for every later
  // opening of the app's views.
  auto* rows = const_cast<AppViewEntry*>(record->views);
  const int32_t count = int32_t(record->viewCount);
  auto set = [&](int32_t view, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
                 AppViewRestoreHook restore) {
    // A view without an open hook keeps its whole row, including the leave, save and restore
    // hooks; the four are replaced together or not at all.
    if (view >= count || !open) return;
    AppViewEntry& row = rows[view];
    row.openHook = open;
    row.leaveHook = leave;
    row.saveHook = save;
    row.restoreHook = restore;
  };
  for (int32_t view = 0; view < 6 && view < count; ++view)
    if (hooks.helpTopics[view] != VIEW_HELP_NONE) rows[view].helpTopic = hooks.helpTopics[view];
  set(APP_VIEW_SYMBOLIC, hooks.symbolic, hooks.symbolicLeave ? hooks.symbolicLeave : LeaveEquationSymbolicView,
      SaveSymbolicViewState, RestoreSymbolicViewState);
  // Rows 6 and 7 open the same plot as the Plot view, so they also need its leave, save and
  // restore hooks.
  for (int32_t view : {APP_VIEW_PLOT, 6, 7})
    set(view, hooks.plot, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  set(APP_VIEW_NUMERIC, hooks.numeric, LeaveNumView, SaveNumViewState, RestoreNumViewState);
  set(APP_VIEW_PLOT_SETUP, hooks.plotSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  set(APP_VIEW_NUM_SETUP, hooks.numSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  // The framework's autoscale and window presets.
  const AppViewOpenHook presets[4] = {Grapher::PlotAutoscaleRow, PlotPresetDecimal, PlotPresetInteger, PlotPresetTrig};
  // The presets take rows 8 to 11 as far as the record has them: with 10 rows, just the first two
  // are set. Only the open hook changes.
  for (int32_t k = 0; k < 4; ++k)
    if (8 + k < count) rows[8 + k].openHook = presets[k];
}

// ---- Setup forms ----

const char16_t* TitleWithAppName(uint32_t textId, char16_t* buffer, int32_t units) {
  Utf16TextWriter sink;
  sink.Init(buffer, units);
  const char16_t* text = GetLangString(textId);
  for (const char16_t* c = text ? text : u""; *c; ++c) {
    // The mark in the language text stands for the app's name, which may be longer or shorter than
    // one character; without a current app it disappears from the title.
    if (*c == APP_NAME_MARK)
      sink.AppendString(CurrentApp() ? AppInstanceDisplayName(CurrentApp()) : u"");
    else
      sink.AppendChar(*c);
  }
  return buffer;
}

FormEditField SetupNumberField(int32_t x, int32_t y, int32_t width, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = x, f.y = y, f.width = width;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

bool IsPositiveReal(const BcdReal& x) {
  const BcdReal zero = IntToBcdValue(0);
  // The undefined test comes first, so an undefined value counts as not positive, as does zero.
  return !BcdIsUndefined(&x) && BcdGreater(&x, &zero);
}

const FormPage* PlotSetupPageOf(const PlotSetupKind* kind) {
  // The lambda runs once per kind; later calls return the stored page, so changes made to the
  // kind's count or help topic after that have no effect on it.
  return PageOf<PlotSetupKind>(gPlotKinds, gPlotPages, kind, [](const PlotSetupKind* k) {
    FormPage p;
    p.editFieldCount = k->fieldCount;
    p.editFields = k->fields;
    p.initialItemKind = FORM_ITEM_EDIT;
    p.event = PlotSetupEvents;
    p.close = PlotSetupClose;
    p.title = PlotSetupTitle;
    p.helpTopic = k->helpTopic;
    p.commitEdit = CommitEditToField;
    return p;
  });
}

const FormPage* NumSetupPageOf(const NumSetupKind* kind) {
  return PageOf<NumSetupKind>(gNumKinds, gNumPages, kind, [](const NumSetupKind* k) {
    FormPage p;
    p.choiceCount = 1;
    p.choices = &NumTypes().choice;
    p.editFieldCount = k->fieldCount;
    p.editFields = k->fields;
    p.initialItemKind = FORM_ITEM_CHOICE;
    p.event = NumSetupEvents;
    p.title = NumSetupTitle;
    p.helpTopic = k->helpTopic;
    return p;
  });
}

// The order is fixed: NumStartStepZoomRefusal takes field 1 as the step and field 2 as the zoom,
// and a kind's words must follow the same order.
const FormEditField NUM_SETUP_START_STEP_ZOOM[3] = {
    SetupNumberField(130, 60, 100, u"Num Start", u"Enter table start value"),
    SetupNumberField(130, 90, 100, u"Num Step", u"Enter table step value"),
    SetupNumberField(130, 120, 100, u"Num Zoom", u"Enter table zoom factor"),
};

const char16_t* NumStartStepZoomRefusal(uint32_t field, const BcdReal* value) {
  const BcdReal one = IntToBcdValue(1);
  // The start, field 0, is accepted whatever it is. A step of 0 is refused and 0.1 passes; a zoom
  // of exactly 1 is refused and 4 passes.
  if (field == 1 && !IsPositiveReal(*value)) return u"Num step must be positive";
  if (field == 2 && (BcdIsUndefined(value) || !BcdGreater(value, &one))) return u"Num zoom must be greater than 1";
  return nullptr;
}
