/*
 * Runs the data editor's sort form, make-column form and size chooser, and lends the editor's
 * columns to general data-editor actions. InstallEditorColumnAccess registers the callbacks and
 * must run before an action that works on columns: LentColumn hands out records and marks them,
 * and WriteBackLentColumns stores the marked ones when the action refreshes the editor. The sort
 * form keeps its settings in g_sort, whose pending table of companion columns is rebuilt when the
 * key changes and freed when the form closes. The make-column form instead steers its action by
 * moving the editor's cursor.
 */
#include "apps/stats/stateditor/editorforms.h"

#include "apps/stats/stateditor/editortexts.h"
#include "apps/stats/stateditor/stateditor.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics/statsymbolic.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/menucallbacks/dataeditoractions.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formvalues.h"
#include "ui/forms/messagewindow.h"
#include "ui/services/focusactions.h"
#include "ui/services/uilinks.h"

namespace statistics {

namespace {

constexpr uint32_t TEXT_SORT = 118, TEXT_SIZE = 308, TEXT_ASCENDING = 475, TEXT_DESCENDING = 476;
constexpr uint32_t TEXT_INVALID_INPUT = 671;

CStatEditor* Editor() { return OpenStatEditor(); }

// ---- The columns lent to the data-editor actions ----

// The actions change a column through its record; the records they asked for are written back
// into the app's columns when they refresh the editor.
struct LentColumns {
  DataEditorColumn columns[STAT_COLUMN_COUNT];
  uint32_t lent = 0;  // bit k: column k was handed out since the action began
};
LentColumns g_lent;

// Drops the marks of columns handed out earlier, so that the next write-back covers only what the
// coming action asks for.
void BeginLending() { g_lent.lent = 0; }

// Gives the state only while the app on screen is the one the editor belongs to; otherwise a write
// would use the wrong app's layout.
void* WritableState(CStatEditor* editor) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!editor || !app || app->header.appIndex != editor->model->appIndex) return nullptr;
  return CAppInstance::StateForWrite(app);
}

// Points the record at the app's own entries, read anew on each call, and marks the column for
// write-back even if the caller only looks at it. Null means no editor, no writable state or an
// index outside the columns; a column without entries gets count 0.
DataEditorColumn* LentColumn(int32_t index) {
  CStatEditor* editor = Editor();
  const StatLayout* layout = editor ? StatLayoutOf(editor->model->appIndex) : nullptr;
  void* state = WritableState(editor);
  if (!state || !layout || index < 0 || index >= STAT_COLUMN_COUNT) return nullptr;
  DataEditorColumn& c = g_lent.columns[index];
  c.values = ColumnEntries(state, *layout, index);
  c.count = c.values ? ColumnCount(state, *layout, index) : 0;
  g_lent.lent |= 1u << index;
  return &c;
}

int32_t LentCurrentColumn() {
  CStatEditor* editor = Editor();
  return editor ? editor->model->cursor.column : DATA_NO_COLUMN;
}
int32_t LentCursorRow() {
  CStatEditor* editor = Editor();
  return editor && editor->model->cursor.row >= 0 ? editor->model->cursor.row : -1;
}

// Stores each marked column, where a count of 0 or null values empties it. The marks are cleared
// afterwards so that a second refresh does not store the same records again.
void WriteBackLentColumns() {
  CStatEditor* editor = Editor();
  const StatLayout* layout = editor ? StatLayoutOf(editor->model->appIndex) : nullptr;
  void* state = WritableState(editor);
  if (!state || !layout) return;
  for (int32_t k = 0; k < STAT_COLUMN_COUNT; ++k) {
    if (!(g_lent.lent >> k & 1)) continue;
    const DataEditorColumn& c = g_lent.columns[k];
    if (c.count == 0 || !c.values)
      ClearColumnData(state, *layout, k);
    else
      SetColumnData(state, *layout, k, c.values, c.count);
  }
  g_lent.lent = 0;
  // The statistics were computed from the old columns, so they are marked as out of date before
  // the editor is redrawn.
  ClearResultsCurrent(gCalcState->currentApp);
  editor->UpdateRowCount();
  editor->Refresh();
}

// ---- Column names ----

char16_t ColumnLetter() {
  CStatEditor* editor = Editor();
  return editor && editor->model->cursor.dataSet ? u'D' : u'C';
}

// The name lives in one static buffer that the next call overwrites. The digit wraps at ten:
// column 2 gives 3, and column 9 gives 0.
const char16_t* ColumnName(int32_t column) {
  static char16_t name[3];
  name[0] = ColumnLetter();
  name[1] = char16_t(u'0' + (column + 1) % 10);
  name[2] = 0;
  return name;
}

// "D3", "d3" or "3" → column 2; −1 for anything else.
int32_t ParseColumnName(const char16_t* text) {
  if (!text) return -1;
  const char16_t letter = ColumnLetter();
  // Only the letter of the open editor is accepted, in either case; with D columns, "C3" fails the
  // digit test below.
  if (*text == letter || *text == char16_t(letter + (u'a' - u'A'))) ++text;
  if (text[0] < u'0' || text[0] > u'9' || text[1] != 0) return -1;
  // Undoes the digit of ColumnName: "3" gives (3 + 9) % 10 = 2, and "0" gives 9.
  return (text[0] - u'0' + 9) % 10;
}

// ---- The sort form ----

SortSetup g_sort;

const int32_t* CompanionTable() { return static_cast<const int32_t*>(g_sort.pending); }

// Frees the old table first, so an early return leaves "None" as the sole companion. The columns
// are synced before their counts are compared. With key column 1 holding 5 entries and columns 0,
// 2 and 3 holding 5, 3 and 8, the rest being empty, the table starts 2, 0, 3: two companions,
// columns 0 and 3.
void RefillCompanions(SortSetup* setup) {
  MemFree(setup->pending);
  setup->pending = nullptr;
  setup->pendingFlag = 0;
  CStatEditor* editor = Editor();
  if (!editor || setup->keyColumn < 0) return;
  editor->SyncColumns();
  const uint32_t keyCount = editor->columns[setup->keyColumn].count;
  auto* table = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * (STAT_COLUMN_COUNT + 1)));
  if (!table) return;
  // Entry 0 counts the columns that follow: a companion as long as the key, never the key itself.
  int32_t n = 0;
  for (int32_t k = 0; k < STAT_COLUMN_COUNT; ++k)
    if (k != setup->keyColumn && editor->columns[k].count >= keyCount) table[1 + n++] = k;
  table[0] = n;
  setup->pending = table;
  setup->pendingFlag = 1;
}

const char16_t* KeyText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < STAT_COLUMN_COUNT ? ColumnName(index) : u"";
}
const char16_t* OrderText(CChoose2*, int32_t index, int32_t) {
  return GetLangString(index == 1 ? TEXT_DESCENDING : TEXT_ASCENDING);
}
const char16_t* CompanionText(CChoose2*, int32_t index, int32_t) {
  const char16_t* text = index >= 0 && index < SortCompanionCount() ? ColumnKeyLabel(index) : nullptr;
  return text ? text : u"";
}
TChooseItem* KeyEntry(CChoose2*, int32_t) { return StatChooserTextEntry(KeyText); }
TChooseItem* OrderEntry(CChoose2*, int32_t) { return StatChooserTextEntry(OrderText); }
TChooseItem* CompanionEntry(CChoose2*, int32_t) { return StatChooserTextEntry(CompanionText); }

TChooseItem CompanionList() {
  TChooseItem list = StatChooserList(0, CompanionEntry);
  // The length is asked for through a callback because the companion table changes with the key
  // while this list stays constant.
  list.getCount = [](CChoose2*, const TChooseItem*) { return SortCompanionCount(); };
  return list;
}
const TChooseItem KEY_LIST = StatChooserList(STAT_COLUMN_COUNT, KeyEntry);
const TChooseItem ORDER_LIST = StatChooserList(2, OrderEntry);
const TChooseItem COMPANION_LIST = CompanionList();

const FormChoice SORT_CHOICES[3] = {
    LiteralFormChoice(110, 40, 120, &KEY_LIST, SORT_KEY_LABEL, SORT_KEY_HELP),
    LiteralFormChoice(110, 70, 120, &ORDER_LIST, SORT_ORDER_LABEL, SORT_ORDER_HELP),
    LiteralFormChoice(110, 100, 120, &COMPANION_LIST, SORT_COMPANION_LABEL, SORT_COMPANION_HELP),
};

// Acts only on a change of the key choice; b carries the kind of item in its flags and the
// choice's index in its low byte. The chosen companion is remembered as a column, not as an index,
// because the refill renumbers the entries. If column 3 was entry 2 of the table 2, 0, 3 and the
// new table is 1, 3, it is found again as entry 1. A companion that is now too short falls back to
// entry 0, "None".
int32_t SortFormEvent(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form || event != FORM_EVENT_CHANGED || !(uint32_t(b) & FORM_INDEX_CHOICE)) return 0;
  if ((uint32_t(b) & 0xFF) != SORT_CHOICE_KEY) return 0;
  // A new key column: the companions offered are those at least as long as it.
  const int32_t companion = SortCompanionColumn(int32_t(form->state->choiceValues[SORT_CHOICE_COMPANION]));
  g_sort.keyColumn = int32_t(a);
  SortSetupCallback(&g_sort, SORT_SETUP_KIND_CHANGED);
  uint32_t kept = 0;
  for (int32_t i = 1; i < SortCompanionCount(); ++i)
    if (SortCompanionColumn(i) == companion) kept = uint32_t(i);
  form->state->choiceValues[SORT_CHOICE_COMPANION] = kept;
  form->flags |= WINDOW_REDRAW;
  return 1;
}

int32_t CloseSortForm(Cdialog* form, int32_t accepted) {
  if (accepted && form) {
    g_sort.keyColumn = int32_t(form->state->choiceValues[SORT_CHOICE_KEY]);
    g_sort.descending = form->state->choiceValues[SORT_CHOICE_ORDER] == 1 ? 1 : 0;
    // The choice is an index into the companion table, so it has to be turned into a column before
    // the table is freed below.
    g_sort.companions[0] = SortCompanionColumn(int32_t(form->state->choiceValues[SORT_CHOICE_COMPANION]));
    g_sort.companions[1] = DATA_NO_COLUMN;
    BeginLending();
    SortSetupCallback(&g_sort, SORT_SETUP_ACCEPT);
  }
  // Reached on cancel as well as on accept, so the table does not outlive the form; the null
  // pointer makes SortCompanionCount fall back to 1.
  MemFree(g_sort.pending);
  g_sort.pending = nullptr;
  g_sort.pendingFlag = 0;
  return 1;
}

FormPage SortPage() {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.choiceCount = 3;
  p.choices = SORT_CHOICES;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.close = CloseSortForm;
  p.event = SortFormEvent;
  p.titleTextId = TEXT_SORT;
  return p;
}
const FormPage SORT_PAGE = SortPage();

// ---- The make-column form ----

constexpr const char16_t* MAKE_DEFAULTS[MAKELIST_FIELD_COUNT] = {u"", u"X", u"1", u"", u"1"};

MessageField MakeField(uint32_t index) {
  MessageField f;
  f.kind = MESSAGE_FIELD_TEXT;
  f.x = 8;
  f.y = 28 + 26 * int32_t(index);
  f.width = 304;
  f.labelWidth = 100;
  f.label = MAKE_FIELD_LABELS[index];
  f.helpText = MAKE_FIELD_HELP[index];
  f.hasReset = 1;
  // The defaults cover only MAKELIST's own fields, so the column field, index 5, resets to empty
  // text.
  f.resetText = index < MAKELIST_FIELD_COUNT ? MAKE_DEFAULTS[index] : u"";
  return f;
}
const MessageField MAKE_FIELDS[6] = {MakeField(0), MakeField(1), MakeField(2),
                                     MakeField(3), MakeField(4), MakeField(5)};

int32_t MakeFormEvent(CMessageWindow*, int32_t event, intptr_t value) {
  if (event != MESSAGE_EVENT_VALIDATE) return 0;
  auto* edit = reinterpret_cast<MessageFieldEdit*>(value);
  // Only the column name is checked at this stage; errors in the other fields come out when
  // MakeListIntoColumn runs.
  if (edit && edit->index == MAKE_FIELD_COLUMN && ParseColumnName(edit->text) < 0)
    edit->refusal = GetLangString(TEXT_INVALID_INPUT);
  return 1;
}

// Returning 0 after an error keeps the form open with its entries. FieldText hands over a buffer
// that is freed here as soon as the name has been parsed.
int32_t CloseMakeForm(CMessageWindow* form, int32_t accepted) {
  CStatEditor* editor = Editor();
  if (!accepted || !editor) return 1;
  char16_t* columnText = form->FieldText(MAKE_FIELD_COLUMN);
  const int32_t column = ParseColumnName(columnText);
  MemFree(columnText);
  if (column < 0) {
    FlashUiError();
    return 0;
  }
  // The list replaces the selected column: the cursor goes to the column the form names.
  StatEditorCursor& cursor = editor->model->cursor;
  // Kept so that a failed attempt puts the cursor back where the user left it; after a success it
  // stays on the filled column.
  const int32_t before = cursor.column;
  cursor.column = column;
  if (!MakeListIntoColumn(form, 1)) {
    cursor.column = before;
    return 0;  // the message says why; the form stays for a correction
  }
  // The form is destroyed here rather than by the caller, so nothing may use it after this line.
  delete form;
  return 0;
}

MessageWindowDescription MakeDescription() {
  MessageWindowDescription d;
  d.flags = MESSAGE_WINDOW_MODAL;
  d.fieldCount = 6;
  d.fields = MAKE_FIELDS;
  d.callback = MakeFormEvent;
  d.close = CloseMakeForm;
  d.title = MAKE_TITLE;
  return d;
}
const MessageWindowDescription MAKE_DESCRIPTION = MakeDescription();

// ---- The size chooser ----

const char16_t* SizeText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < 3 ? SIZE_ENTRY_TEXTS[index] : u"";
}
TChooseItem* SizeEntry(CChoose2*, int32_t) { return StatChooserTextEntry(SizeText); }
TChooseItem SizeMenu() {
  TChooseItem menu = StatChooserList(3, SizeEntry);
  menu.item |= TEXT_SIZE << ITEM_TEXT_ID_SHIFT | ITEM_HAS_TITLE;
  return menu;
}
const TChooseItem SIZE_MENU = SizeMenu();

int32_t SizeChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !chooser) return code;
  // The selection is read before CloseChoosers, after which the chooser must not be used. Codes
  // other than a pick were handed back unchanged above.
  const int32_t index = chooser->Selection();
  CloseChoosers(chooser);
  if (CStatEditor* editor = Editor()) editor->SetTextSize(index == 1 || index == 2 ? index : 0);
  return 0;
}

// The column chooser labels of the editor: the sort form's companion table.
int32_t CompanionLabelColumn(int32_t index) { return SortCompanionColumn(index); }
int32_t TwoVariableColumns() { return ColumnLetter() == u'C' ? 1 : 0; }

}  // namespace

// The callbacks look up the open editor each time they run, so the argument is not needed and no
// editor pointer is stored that could go stale.
void InstallEditorColumnAccess(CStatEditor*) {
  DataEditorAccess access;
  access.column = LentColumn;
  access.currentColumn = LentCurrentColumn;
  access.cursorRow = LentCursorRow;
  access.refresh = WriteBackLentColumns;
  InstallDataEditorAccess(access);
  ColumnLabelSource labels;
  labels.column = CompanionLabelColumn;
  labels.twoVariable = TwoVariableColumns;
  SetColumnLabelSource(labels);
  g_sort.refillChoices = RefillCompanions;
}

int32_t SortCompanionCount() {
  const int32_t* table = CompanionTable();
  return 1 + (table ? table[0] : 0);
}

// Entry 0 is "None" and has no column; an index past the table, or a missing table, gives the same
// answer.
int32_t SortCompanionColumn(int32_t index) {
  const int32_t* table = CompanionTable();
  return table && index >= 1 && index <= table[0] ? table[index] : DATA_NO_COLUMN;
}

Cdialog* OpenEditorSortForm() {
  CStatEditor* editor = Editor();
  if (!editor || editor->model->cursor.column < 0 || editor->EndRow() < 2) {
    FlashUiError();
    return nullptr;
  }
  // The blank setup also wipes refillChoices, so it is set again before the callbacks run. The
  // second callback prepares the companions for the key chosen by the first.
  g_sort = SortSetup{};
  g_sort.refillChoices = RefillCompanions;
  SortSetupCallback(&g_sort, SORT_SETUP_OPEN);
  SortSetupCallback(&g_sort, SORT_SETUP_KIND_CHANGED);
  Cdialog* form = CreateForm(&SORT_PAGE, 0);
  // Without a form CloseSortForm will not run, so the companion table has to be freed here.
  if (!form) {
    MemFree(g_sort.pending);
    g_sort.pending = nullptr;
    return nullptr;
  }
  form->state->choiceValues[SORT_CHOICE_KEY] = uint32_t(g_sort.keyColumn);
  form->flags |= WINDOW_REDRAW;
  return form;
}

CMessageWindow* OpenEditorMakeForm() {
  CStatEditor* editor = Editor();
  // Starts as "no column", so the test below also catches the case where MakeColumnDataOpen leaves
  // it untouched.
  int32_t column = DATA_NO_COLUMN;
  MakeColumnDataOpen(&column);
  if (!editor || column < 0) {
    FlashUiError();
    return nullptr;
  }
  CMessageWindow* form = CreateMessageWindow(&MAKE_DESCRIPTION, 0);
  if (!form) return nullptr;
  for (uint32_t i = 0; i < MAKELIST_FIELD_COUNT; ++i) form->SetFieldText(i, MAKE_DEFAULTS[i]);
  form->SetFieldText(MAKE_FIELD_COLUMN, ColumnName(column));
  form->flags |= WINDOW_REDRAW;
  return form;
}

CChoose2* OpenEditorSizeChooser(int32_t softKey) {
  CStatEditor* editor = Editor();
  if (!editor) {
    FlashUiError();
    return nullptr;
  }
  return CreateMenuChooser(&SIZE_MENU, softKey, SizeChosen, editor->TextSize(), nullptr, 0);
}

}  // namespace statistics
