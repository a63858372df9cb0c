/*
 * Supplies the data editor's soft keys, one set for moving among cells and one for typing into a
 * cell. The same tests on the editor's cursor decide both whether a key shows its label and
 * whether its action runs, so the two stay in agreement. Actions that work on columns pass through
 * OverColumns, which installs the column access first. The open editor is looked up on each call,
 * so the key sets hold no editor state.
 */
#include "apps/stats/stateditor/editorkeys.h"

#include "apps/stats/stateditor/editorforms.h"
#include "apps/stats/stateditor/editortexts.h"
#include "apps/stats/stateditor/stateditor.h"
#include "core/langtext.h"
#include "language/menucallbacks/dataeditoractions.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/focusactions.h"
#include "ui/services/uilinks.h"

namespace statistics {

namespace {

constexpr uint32_t TEXT_EDIT = 13, TEXT_INSERT = 426, TEXT_SORT = 118, TEXT_SIZE = 308, TEXT_CANCEL = 5, TEXT_OK = 6;

CStatEditor* Editor() { return OpenStatEditor(); }
const StatEditorCursor* Cursor() {
  CStatEditor* editor = Editor();
  return editor ? &editor->model->cursor : nullptr;
}

// When each key can act: "Edit" and "Make" on a data column, "Ins" anywhere but the corner,
// "Sort" on a data column of two entries or more.
bool EditAllowed() { return Cursor() && Cursor()->column >= 0; }
// Column -1 holds the row numbers and row -1 lies above the data, so only the cell where both are
// negative is refused.
bool InsertAllowed() { return Cursor() && !(Cursor()->column < 0 && Cursor()->row < 0); }
// EditAllowed goes first because it also proves that an editor is open, which the call to EndRow
// relies on.
bool SortAllowed() { return EditAllowed() && Editor()->EndRow() >= 2; }

const char16_t* EditLabel(const SoftKey*) { return EditAllowed() ? GetLangString(TEXT_EDIT) : u""; }
const char16_t* InsertLabel(const SoftKey*) { return InsertAllowed() ? GetLangString(TEXT_INSERT) : u""; }
const char16_t* SortLabel(const SoftKey*) { return SortAllowed() ? GetLangString(TEXT_SORT) : u""; }
const char16_t* MakeLabel(const SoftKey*) { return EditAllowed() ? MAKE_KEY_TEXT : u""; }
const char16_t* StatsLabel(const SoftKey*) {
  CStatEditor* editor = Editor();
  return editor && editor->model->label ? editor->model->label() : u"Stats";
}

// "Edit": the entry line opened on the cell's own text.
void EditAction(const SoftKey*, int32_t) {
  CStatEditor* editor = Editor();
  if (!editor || !EditAllowed() || !editor->EditCurrentCell()) FlashUiError();
}
// The action over the editor's columns when the key may act; else the error flash.
void OverColumns(bool allowed, void (*action)()) {
  if (!allowed) {
    FlashUiError();
    return;
  }
  InstallEditorColumnAccess(Editor());
  action();
}
void InsertAction(const SoftKey*, int32_t) {
  OverColumns(InsertAllowed(), [] { InsertDataRow(); });  // it flashes when the row cannot go in
}
void SortAction(const SoftKey*, int32_t) {
  OverColumns(SortAllowed(), [] { OpenEditorSortForm(); });
}
// Changes only the display, so it needs neither a test of the cursor nor the column access;
// without an editor the chooser itself flashes.
void SizeAction(const SoftKey*, int32_t keyIndex) { OpenEditorSizeChooser(keyIndex); }
void MakeAction(const SoftKey*, int32_t) {
  OverColumns(EditAllowed(), [] { OpenEditorMakeForm(); });
}
void StatsAction(const SoftKey*, int32_t) {
  CStatEditor* editor = Editor();
  if (editor && editor->model->openStatistics)
    editor->model->openStatistics();
  else
    FlashUiError();
}

void CancelEditAction(const SoftKey*, int32_t) {
  const FormServices& forms = GetFormServices();
  CStatEditor* editor = Editor();
  // The service is optional, so it is tested before use; the redraw is requested even when it is
  // absent.
  if (editor && forms.endFieldEdit) forms.endFieldEdit(editor);
  if (editor) editor->flags |= WINDOW_REDRAW;
}
void StoreEditAction(const SoftKey*, int32_t) { StatEditorStore(); }

SoftKey Key(const char16_t* (*label)(const SoftKey*), void (*action)(const SoftKey*, int32_t), uint32_t textId = 0) {
  SoftKey k;
  k.label = label;
  k.labelTextId = textId;
  k.action = action;
  return k;
}

// Both sets store the addresses of keys in this same object, so a copy would still point into the
// original. The order within set must match the SOFT_KEY_ constants.
struct Keys {
  SoftKey edit = Key(EditLabel, EditAction);
  SoftKey insert = Key(InsertLabel, InsertAction);
  SoftKey sort = Key(SortLabel, SortAction);
  SoftKey size = Key(nullptr, SizeAction, TEXT_SIZE);
  SoftKey make = Key(MakeLabel, MakeAction);
  SoftKey stats = Key(StatsLabel, StatsAction);
  SoftKey cancel = Key(nullptr, CancelEditAction, TEXT_CANCEL);
  SoftKey ok = Key(nullptr, StoreEditAction, TEXT_OK);
  SoftKeySet set{{&edit, &insert, &sort, &size, &make, &stats}};
  SoftKeySet editing{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &cancel, &ok}, 0x0F};
};

// Returns a reference to one object made on first use, which keeps the key addresses valid until
// the program ends.
const Keys& TheKeys() {
  static const Keys keys;
  return keys;
}

}  // namespace

const SoftKeySet& StatEditorKeys() { return TheKeys().set; }
const SoftKeySet& StatEditorEditKeys() { return TheKeys().editing; }

}  // namespace statistics
