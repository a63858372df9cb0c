/*
 * Drives the matrix catalogue and the list catalogue with one chooser and one variable list in a
 * shared state, where a flag says which of the two is showing. Opening closes what was there,
 * collects the variables and starts at the row remembered in the calculator state, which leaving
 * writes back. Rows are drawn straight from the list, so an action that changes a record must
 * refresh the chooser afterwards. Sending and changing between vector and matrix work only on home
 * variables within the first CATALOG_HOME_ROWS rows; CAS records can be edited and deleted.
 */
#include "home/catalogues/varcatalogs.h"

#include <algorithm>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "home/catalogues/chooserviewstate.h"
#include "home/hometexts.h"
#include "home/listedit/listedit.h"
#include "home/matedit/editorgrid.h"
#include "home/matedit/matrixedit.h"
#include "home/systemviews.h"
#include "language/cas/casbridge.h"
#include "numbers/matrixvalues.h"
#include "numbers/values.h"
#include "ui/catalogues/catalogentries.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace HomeScreen {
namespace {

constexpr uint32_t TEXT_EDIT = 13, TEXT_DELETE = 496, TEXT_SEND = 119, TEXT_MATRICES = 601;
constexpr uint32_t TEXT_DELETE_ALL_MATRICES = 643, TEXT_DELETE_ALL_LISTS = 1328;
constexpr uint8_t KEY_BKSP = 19, KEY_SHIFT_ESC = 55, KEY_SHIFT_BKSP = 70;
constexpr uint32_t OBJECT_LIST = 3, OBJECT_MATRIX = 4;
constexpr int32_t KIND_MATRIX = 4;
constexpr uint32_t KEYS_THROUGH_LIST = 0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT;

// Only one catalogue is open at a time, so a single set of fields serves both.
struct CatalogState {
  CChoose2* chooser = nullptr;
  VariableList* list = nullptr;
  // Closing leaves this as it was, so VariableCatalogKeys goes on answering for the catalogue
  // opened last.
  bool matrices = true;
  // The row a delete question is about while it waits for its answer, otherwise −1.
  int32_t deleting = -1;
};
CatalogState g;

CalcState* Core() { return gCalcState; }

void MarkBar() {
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

void Refresh() {
  if (!g.chooser) return;
  g.chooser->Reload();
  g.chooser->flags |= WINDOW_REDRAW;
  MarkBar();
}

int32_t Selected() { return g.chooser ? g.chooser->Selection() : -1; }

// Does the range check for the row functions: a missing list, the −1 of an empty selection and a
// row past the end all give null.
const VariableListEntry* EntryAt(int32_t n) {
  return g.list && n >= 0 && uint32_t(n) < g.list->count ? &g.list->entries[n] : nullptr;
}

// Gives the slot and not the value, so that ToggleVector can put a new value in the variable's
// place. CAS records have no such slot.
CalcValue** HomeSlotAt(int32_t n) {
  const VariableListEntry* e = n < CATALOG_HOME_ROWS ? EntryAt(n) : nullptr;
  return e && e->kind != VARIABLE_KIND_CAS ? static_cast<CalcValue**>(e->value) : nullptr;
}

const CalcValue* HomeMatrixAt(int32_t n) {
  CalcValue** slot = HomeSlotAt(n);
  return slot && *slot && ValueTypeOf(*slot) == VALUE_MATRIX ? *slot : nullptr;
}

// ---- Rows ----

const char16_t* EntryName(CChoose2*, int32_t index, int32_t) {
  const VariableListEntry* e = EntryAt(index);
  return e ? e->name : nullptr;
}

int32_t DrawRow(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                int32_t index) {
  // The last argument makes the list catalogue show sizes without the head of a list record.
  if (const VariableListEntry* e = EntryAt(index)) DrawVariableRow(chooser, *e, x, y, w, h, flags, index, !g.matrices);
  return 1;
}

const ChooseItemOps ROW_OPS{nullptr, DrawRow, nullptr, nullptr};

// One item in the calculator state serves every row; name and painting both go by the index they
// are given.
TChooseItem* Entry(CChoose2*, int32_t) {
  if (!Core()) return nullptr;
  TChooseItem& e = Core()->menuItem;
  e.InitText();
  e.entryText = EntryName;
  e.ops = &ROW_OPS;
  return &e;
}

int32_t Count(CChoose2*, const TChooseItem*) { return g.list ? int32_t(g.list->count) : 0; }

TChooseItem Catalog(uint32_t titleId, int32_t help) {
  TChooseItem d;
  d.item = ITEM_LIST | (titleId << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (uint32_t(help) << ITEM_HELP_SHIFT & ITEM_HELP_MASK) | ITEM_HAS_TITLE;
  d.getEntry = Entry;
  d.getCount = Count;
  return d;
}

const TChooseItem MATRIX_CATALOG = Catalog(TEXT_MATRICES, matedit::MATRIX_EDIT_HELP_TOPIC);
const TChooseItem LIST_CATALOG = [] {
  // The title number is 0 because the text function supplies this title.
  TChooseItem d = Catalog(0, listview::LIST_EDIT_HELP_TOPIC);
  d.text = [](CChoose2*, int32_t, int32_t) { return HomeText(HomeTextId::Lists); };
  return d;
}();

// ---- Actions ----

void OpenSelected() {
  CalcState* core = Core();
  const int32_t row = Selected();
  if (!core || row < 0) return;
  // The two editors count differently: a matrix is passed as its row from 0, a list as its row
  // plus 1 in OpenListItemView.
  if (!g.matrices) {
    OpenListItemView(g.chooser);
    return;
  }
  // Must be set before the switch, so that the editor's view opens on this row.
  core->editorTarget = row;
  if (!CalcState::SwitchViewAction(core, &SystemViewTable()[matedit::MATRIX_EDIT_VIEW])) FlashErrorIcon();
}

int32_t ResetRecord(int32_t n) { return g.matrices ? MatrixRecordReset(g.list, n) : ListRecordReset(g.list, n); }

int32_t DeleteAnswered(Cwindow*, int32_t result, void*) {
  const int32_t n = g.deleting;
  // Cleared on any answer, so a refused question leaves no row behind.
  g.deleting = -1;
  // The catalogue may have closed while the question was open, so the list is tested again; the
  // reset functions check the row against its present length.
  if (result == 1 && g.list && ResetRecord(n)) Refresh();
  return 1;
}

int32_t DeleteAllAnswered(Cwindow*, int32_t result, void*) {
  if (result != 1 || !g.list) return 1;
  // From the last row down, so that a record taken out on the way cannot make the loop skip its
  // neighbour. Records that refuse the reset are passed over, and one refresh at the end covers
  // them all.
  for (int32_t n = int32_t(g.list->count) - 1; n >= 0; --n) ResetRecord(n);
  Refresh();
  return 1;
}

void AskDelete() {
  if (!EntryAt(Selected())) return;
  // Kept here because the answer arrives later, in a callback that is not told the row.
  g.deleting = Selected();
  matedit::AskQuestion(HomeText(g.matrices ? HomeTextId::DeleteMatrixQuestion : HomeTextId::DeleteListQuestion),
                       DeleteAnswered);
}

void AskDeleteAll() {
  ShowMessageBox(g.matrices ? TEXT_DELETE_ALL_MATRICES : TEXT_DELETE_ALL_LISTS, &IMAGE_QUESTION_ICON,
                 DeleteAllAnswered, 1);
}

// A vector of n elements becomes a 1 × n matrix, an r × c matrix a vector of r·c elements in row
// order: nothing is lost either way.
void ToggleVector() {
  CalcState* core = Core();
  const int32_t row = Selected();
  CalcValue** slot = HomeSlotAt(row);
  const CalcValue* m = HomeMatrixAt(row);
  // A CAS matrix has no home slot and is therefore refused here, as is a home variable that holds
  // no matrix.
  if (!core || !slot || !m || !g.matrices) {
    FlashErrorIcon();
    return;
  }
  const MatrixValue* mv = AsMatrix(m);
  const bool vector = mv->shape == MATRIX_SHAPE_VECTOR;
  // A vector is treated as a single row, so the copy below serves both directions.
  const uint32_t rows = vector ? 1 : mv->rows, columns = mv->columns;
  CalcValue* made = vector ? NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, columns, 1, MatrixIsComplex(m))
                           : NewMatrixValue(MATRIX_SHAPE_VECTOR, 1, rows * columns, 1, MatrixIsComplex(m));
  if (!made) {
    FlashErrorIcon();
    return;
  }
  // The target index counts along the rows: element (1, 2) of a 2 × 3 matrix goes to 1·3 + 2 = 5.
  // For a vector r stays 0 and the index is just c.
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < columns; ++c) MatrixCopyElement(made, 0, r * columns + c, m, r, c);
  // The new value has its reference before it enters the slot. The old one may end with the
  // release, so neither m nor mv may be read after that.
  ValueAddRef(made);
  ValueRelease(*slot);
  *slot = made;
  // Row 0 is number 1, row 1 is number 2 and so on, but the last home row is number 0.
  const int32_t number = row == CATALOG_HOME_ROWS - 1 ? 0 : row + 1;
  CalcState::MarkMatrixChanged(core, number);
  VariableListEntry& e = g.list->entries[row];
  // Takes the old size out of the total before the new one goes in; the minimum keeps the unsigned
  // total from wrapping below zero. The record still points at the same slot, so nothing else in
  // it changes.
  g.list->totalSize -= std::min(g.list->totalSize, e.size);
  e.size = ValueStorageSize(made);
  g.list->totalSize += e.size;
  Refresh();
}

void SendSelected() {
  CalcState* core = Core();
  const VariableListEntry* e = Selected() < CATALOG_HOME_ROWS ? EntryAt(Selected()) : nullptr;
  if (!core || !e || e->kind == VARIABLE_KIND_CAS) return;
  // Without a usable link nothing is sent (the adapter check tells the user).
  if (!SendingAllowed()) return;
  const auto send = GetLinkObjectServices().sendObject;
  // Tested before the pending mark is set, so a missing service leaves no request marked that
  // nothing would carry out.
  if (!send) return;
  core->linkRequestPending = 1;
  send(e->name, g.matrices ? OBJECT_MATRIX : OBJECT_LIST, CATALOG_SEND_TIMEOUT_MS, 1, 0);
}

// ---- Soft keys ----

bool HomeRow() { return Selected() >= 0 && Selected() < CATALOG_HOME_ROWS && HomeSlotAt(Selected()); }

// No label for rows that cannot be changed. A home row that holds no matrix still gets the plain
// one.
const char16_t* VectorLabel(const SoftKey*) {
  if (!g.matrices || !HomeRow()) return nullptr;
  const CalcValue* m = HomeMatrixAt(Selected());
  const bool vector = m && AsMatrix(m)->shape == MATRIX_SHAPE_VECTOR;
  return HomeText(vector ? HomeTextId::VectOn : HomeTextId::Vect);
}
const char16_t* SendLabel(const SoftKey*) { return HomeRow() ? GetLangString(TEXT_SEND) : nullptr; }

void EditAction(const SoftKey*, int32_t) { OpenSelected(); }
void DeleteAction(const SoftKey*, int32_t) { AskDelete(); }
// Repeats the label's row test, so a press on a CAS row does nothing, where ToggleVector would
// flash the error icon.
void VectorAction(const SoftKey*, int32_t) {
  if (HomeRow()) ToggleVector();
}
void SendAction(const SoftKey*, int32_t) {
  if (HomeRow()) SendSelected();
}

const SoftKey KEY_EDIT{nullptr, TEXT_EDIT, {}, EditAction, nullptr};
const SoftKey KEY_DELETE{nullptr, TEXT_DELETE, {}, DeleteAction, nullptr};
const SoftKey KEY_VECTOR{VectorLabel, 0, {}, VectorAction, nullptr};
const SoftKey KEY_SEND{SendLabel, TEXT_SEND, {}, SendAction, nullptr};
const SoftKeySet MATRIX_KEYS{{&KEY_EDIT, &KEY_DELETE, &KEY_VECTOR, &KEY_SEND, nullptr, nullptr}, KEYS_THROUGH_LIST,
                             nullptr};
// The vector key's place stays empty, which keeps "Send" in the same place in both catalogues.
const SoftKeySet LIST_KEYS{{&KEY_EDIT, &KEY_DELETE, nullptr, &KEY_SEND, nullptr, nullptr}, KEYS_THROUGH_LIST, nullptr};

int32_t CatalogOwner(CChoose2* c, int32_t code, intptr_t argument) {
  switch (code) {
    case CHOOSE_PICK:
      OpenSelected();
      return 0;
    case CHOOSE_KEY: {
      // For this code the argument is a pointer to the key event.
      const uint8_t key = EventKeyCode(*reinterpret_cast<const WindowEvent*>(argument));
      if (key == KEY_BKSP || key == KEY_SHIFT_BKSP) {
        AskDelete();
        return 0;
      }
      if (key == KEY_SHIFT_ESC) {
        AskDeleteAll();
        return 0;
      }
      return code;
    }
    case CHOOSE_CLOSING:
      // Close clears the pointer before it deletes, so a closing event from there does not match
      // and the list is released only once.
      if (c == g.chooser) {
        g.chooser = nullptr;
        FreeVariableList(g.list);
        g.list = nullptr;
      }
      return code;
    default:
      // Other events may have moved the selection, on which the vector and "Send" labels depend.
      MarkBar();
      return code;
  }
}

void Close() {
  CChoose2* c = g.chooser;
  g.chooser = nullptr;
  delete c;
  FreeVariableList(g.list);
  g.list = nullptr;
}

int32_t Open(bool matrices) {
  // Comes before the checks, so an opening that fails leaves no earlier catalogue showing.
  Close();
  CalcState* core = Core();
  if (!gDesktop || !core) return 0;
  const int32_t kinds[1] = {matrices ? int32_t(VALUE_MATRIX) : int32_t(VALUE_LIST)};
  g.list = CasHomeVariable(1, kinds, true, true);
  if (!g.list) return 0;
  // Set before the chooser is created, because drawing a row and the owner's actions read it.
  g.matrices = matrices;
  const int32_t remembered = matrices ? core->matrixCatalogRow : core->listCatalogRow;
  // Records may have gone since the row was remembered: row 9 with 4 records left starts at 3, and
  // an empty list at 0.
  const int32_t first = std::clamp(remembered, 0, std::max(0, int32_t(g.list->count) - 1));
  g.chooser = CChoose2Fullscreen::CreatePopup(gDesktop, matrices ? &MATRIX_CATALOG : &LIST_CATALOG, CatalogOwner, first,
                                              nullptr, CH_UNOWNED | CH_TITLE);
  if (g.chooser) SetSoftKeys(matrices ? &MATRIX_KEYS : &LIST_KEYS);
  return 1;
}

void Save(bool matrices, uint32_t* length, const void** buffer) {
  // While the other catalogue is showing, its state must not be saved under this view, so null is
  // passed and the result is empty.
  SaveChooserViewState(g.chooser && g.matrices == matrices ? g.chooser : nullptr, length, buffer);
}

void Restore(bool matrices, const void* buffer, uint32_t length) {
  // The state can only be read into the right catalogue, so that one is opened first if it is not
  // showing.
  if (!g.chooser || g.matrices != matrices) Open(matrices);
  RestoreChooserViewState(g.chooser, buffer, length);
  MarkBar();
}

void Leave() {
  CalcState* core = Core();
  // Must come before Close, which clears the chooser that Selected asks. An empty selection is
  // remembered as row 0.
  if (core && g.chooser) (g.matrices ? core->matrixCatalogRow : core->listCatalogRow) = std::max(0, Selected());
  Close();
}

}  // namespace

int32_t MatrixCatalogViewOpen(const AppViewEntry*) { return Open(true); }
void MatrixCatalogViewLeave(const AppViewEntry*) { Leave(); }
int32_t ListCatalogViewOpen(const AppViewEntry*) { return Open(false); }
void ListCatalogViewLeave(const AppViewEntry*) { Leave(); }
void MatrixCatalogViewSave(const AppViewEntry*, uint32_t* length, const void** buffer) { Save(true, length, buffer); }
void MatrixCatalogViewRestore(const AppViewEntry*, const void* buffer, uint32_t length) {
  Restore(true, buffer, length);
}
void ListCatalogViewSave(const AppViewEntry*, uint32_t* length, const void** buffer) { Save(false, length, buffer); }
void ListCatalogViewRestore(const AppViewEntry*, const void* buffer, uint32_t length) {
  Restore(false, buffer, length);
}

CChoose2* VariableCatalogChooser() { return g.chooser; }
VariableList* VariableCatalogList() { return g.list; }
bool VariableCatalogIsMatrices() { return g.matrices; }
const SoftKeySet* VariableCatalogKeys() { return g.matrices ? &MATRIX_KEYS : &LIST_KEYS; }

int32_t MatrixRecordReset(VariableList* list, int32_t n) {
  if (!list || n < 0 || uint32_t(n) >= list->count) return 0;
  VariableListEntry& e = list->entries[n];
  // The list was collected earlier, so a CAS variable may have gone since; such a record is left
  // alone and gives 0.
  if (e.kind == VARIABLE_KIND_CAS) return CasVariableExists(e.name) ? ResetCatalogEntry(list, n) : 0;
  // Every record of a matrix list holds a matrix (Ans and app variables are listed with kind −1):
  // a value it keeps becomes the zero matrix.
  e.kind = KIND_MATRIX;
  return ResetCatalogEntry(list, n);
}

int32_t ListRecordReset(VariableList* list, int32_t n) {
  if (!list || n < 0 || uint32_t(n) >= list->count) return 0;
  const VariableListEntry& e = list->entries[n];
  if (e.kind == VARIABLE_KIND_CAS && !CasVariableExists(e.name)) return 0;
  // Deletes where the matrix catalogue resets, and leaves the record's kind as it was listed.
  return DeleteCatalogEntry(list, n);
}

void OpenListItemView(CChoose2* chooser) {
  CalcState* core = Core();
  // Only the open list catalogue may lead to the editor, and only while it has the focus, so
  // nothing opens from behind another window.
  if (!core || !chooser || chooser != g.chooser || g.matrices || !gDesktop || !gDesktop->IsFocused(chooser)) return;
  // Counted from 1, so row 0 is passed as 1.
  core->editorTarget = chooser->Selection() + 1;
  if (!CalcState::SwitchViewAction(core, &SystemViewTable()[listview::LIST_EDIT_VIEW])) FlashErrorIcon();
}

}  // namespace HomeScreen
