// The editor's object: opening on a record, its dimensions, structural changes and cell values.
#include "home/matedit/matrixedit.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/homeerrorbox.h"
#include "language/cas/casbridge.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/menubar/menubar.h"
#include "ui/titlebar/titlestrip.h"

namespace matedit {
namespace {

// Keeps the edited record and the grid's idea of it in step: opens on one entry of a variable
// list, reads its size, and applies row, column and cell changes. A numeric change ends in
// Replace, which takes over one hold on the new value and puts it in the record's slot;
// LoadDimensions then rereads the size where it may have changed. CAS records have no slot, so the
// methods test CasObject and branch to the CAS calls. The grid shows a vector as one column while
// the value stores it as one row, and ElementPosition turns one into the other.
constexpr int32_t MATRIX_KIND = VALUE_MATRIX;
constexpr uint32_t ERROR_TEXT_BASE = 647;  // the message of error code n is text 647 + n

VariableList* NewMatrixList() {
  const int32_t kinds[1] = {MATRIX_KIND};
  return CasHomeVariable(1, kinds, true, true);
}

// The home matrix number of a record's slot, or −1: a list of one record (the Memory Manager's)
// holds a home matrix at any index.
int32_t HomeMatrixOfSlot(CalcValue** slot) {
  for (int32_t n = 0; gCalcState && slot && n < MATRIX_EDIT_HOME_RECORDS; ++n)
    if (slot == &gCalcState->matrices[n]) return n;
  return -1;
}

// The position of the editor's (row, column) in the value: a vector is one row of elements.
void ElementPosition(const CalcValue* m, int32_t row, int32_t column, uint32_t* r, uint32_t* c) {
  // Element 3 of a vector is grid cell (3, 0) and value position (0, 3); the grid column is
  // ignored.
  if (AsMatrix(m)->shape == MATRIX_SHAPE_VECTOR) {
    *r = 0;
    *c = uint32_t(row);
  } else {
    *r = uint32_t(row);
    *c = uint32_t(column);
  }
}

// A matrix held once by the caller, grown by one row (a vector one element) or one column at
// the end: 0, or the engine's refusal with holder unchanged.
int GrowHeld(CalcValue** holder, bool column) {
  CalcValue* grown = nullptr;
  // The growing dimension gets the pair 1, 0 and the other 0, 0, unlike InsertRowColumn, which
  // names a position as at, at + 1.
  const int status = column ? MatrixInsertRowsCols(*holder, 0, 0, 1, 0, &grown)
                            : MatrixInsertRowsCols(*holder, 1, 0, 0, 0, &grown);
  // Statuses 0 and 1 both count as success; 1 is answered as 0, so callers can test the result as
  // a plain yes or no.
  if (status > 1) {
    if (grown) ValueDestroyIfUnused(grown);
    return status;
  }
  // The caller's single hold moves from the old matrix to the grown one.
  ValueAddRef(grown);
  ValueRelease(*holder);
  *holder = grown;
  return 0;
}

// A printed text cut into the buffer, then freed.
void TakeText(char16_t* text, char16_t* buffer, int32_t capacity) {
  int32_t n = 0;
  // A null text gives an empty buffer. One unit is kept for the terminator, so a capacity of 100
  // takes at most 99 units; the capacity must be at least 1.
  while (text && n < capacity - 1 && text[n]) {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
  MemFree(text);
}

}  // namespace

CMatrixEdit::CMatrixEdit(int32_t recordIndex, VariableList* givenList, int32_t topic)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->Width() : 320, EditorWindowHeight()),
      helpTopic(topic),
      list(givenList ? givenList : NewMatrixList()) {
  flags &= ~WINDOW_NO_TEXT;
  backgroundColour = GetThemeColor();
  fontIndex = EditorFontIndex();
  // With an empty list the index still becomes 0; Slot and RecordName check the count again, so
  // nothing is read from it.
  if (recordIndex < 0 || !list || uint32_t(recordIndex) >= list->count) recordIndex = 0;
  record = recordIndex;
  // Comes before the hold count is tested, so that the test sees the slot as this call leaves it.
  if (const int32_t n = HomeMatrixOfSlot(Slot()); n >= 0) GetHomeMatrixSlot(gCalcState, n);
  // Edits change the value in place: a value that another holder shares is copied first.
  if (CalcValue** slot = Slot(); slot && *slot && (*slot)->refCount > 1) {
    if (CalcValue* copy = MatrixCopy(*slot)) {
      // The slot's hold passes to the copy; the other holders keep the old value untouched by the
      // edits.
      ValueAddRef(copy);
      ValueRelease(*slot);
      *slot = copy;
    }
  }
  LoadDimensions();
  // Read before the editor takes the focus below, or it would remember itself.
  previousFocus_ = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  Raise();
  Show();
  if (gDesktop) gDesktop->SetFocus(this);
  InstallSoftKeys();
}

CMatrixEdit::~CMatrixEdit() {
  // Forgotten first, so that ViewMatrixEditor no longer answers an editor that is gone.
  if (ViewMatrixEditor() == this) ForgetViewMatrixEditor();
  FreeVariableList(list);
  list = nullptr;
}

int32_t CMatrixEdit::GetHelpTopic() { return helpTopic; }

void CMatrixEdit::RefreshTitleArea() { RefreshStatusArea(this); }

CalcValue** CMatrixEdit::Slot() const {
  // The cast also catches a negative record: −1 becomes 4294967295, which is past any count.
  if (!list || uint32_t(record) >= list->count) return nullptr;
  const VariableListEntry& e = list->entries[record];
  // A CAS entry's value is the CAS object itself, not the address of a slot, so it must not be
  // cast to one.
  return e.kind == VARIABLE_KIND_CAS ? nullptr : static_cast<CalcValue**>(e.value);
}

CalcValue* CMatrixEdit::Value() const {
  CalcValue** slot = Slot();
  CalcValue* v = slot ? *slot : nullptr;
  return v && ValueTypeOf(v) == VALUE_MATRIX ? v : nullptr;
}

const char16_t* CMatrixEdit::RecordName() const {
  if (!list || uint32_t(record) >= list->count) return u"";
  return list->entries[record].name ? list->entries[record].name : u"";
}

int32_t CMatrixEdit::LineHeight() const { return GetLineHeight(FontSize()); }
int32_t CMatrixEdit::HeaderHeight() const { return GetLineHeight(MATRIX_EDIT_HEADER_FONT); }

void CMatrixEdit::LoadDimensions() {
  isCas = 0;
  const CalcValue* m = Value();
  // Tested before the null value, because Value is null for a CAS record too.
  if (CasObject()) {
    LoadCasDimensions();
  } else if (!m) {
    isVector = 0;
    rows = columns = 1;
  } else if (AsMatrix(m)->shape == MATRIX_SHAPE_VECTOR) {
    isVector = 1;
    columns = 1;
    // A vector of 5 elements is stored as 1 × 5 and shown as 5 rows of one column.
    rows = int32_t(AsMatrix(m)->columns);
  } else {
    isVector = 0;
    rows = int32_t(AsMatrix(m)->rows);
    columns = int32_t(AsMatrix(m)->columns);
  }
  // One column needs only the widest setting (index 0, 270 pixels), and there is no cell to the
  // right to advance to.
  if (isVector) {
    columnIndex = 0;
    if (advance == ADVANCE_RIGHT) advance = ADVANCE_DOWN;
  }
}

void CMatrixEdit::Replace(CalcValue* value) {
  CalcValue** slot = Slot();
  if (!slot) {
    // The caller's hold is used up on every path, so callers never release the value after this
    // call.
    ValueRelease(value);
    return;
  }
  if (*slot != value) {
    ValueRelease(*slot);
    *slot = value;
  } else {
    ValueRelease(value);  // the caller's extra hold on the slot's own value
  }
  // Marked even when the value is the same one, since it may have been changed in place.
  if (const int32_t n = HomeMatrixOfSlot(slot); n >= 0) CalcState::MarkMatrixChanged(gCalcState, n);
}

void CMatrixEdit::AfterStructureChange() {
  LoadDimensions();
  // A single cell leaves nothing to scroll to; the test needs the sizes just reloaded.
  if (rows == 1 && columns == 1) firstRow = firstColumn = cursorRow = cursorColumn = 0;
  ClampCursor();
  Changed();
}

int32_t CMatrixEdit::ClearObject() {
  if (CasObject()) {
    const int32_t ok = ClearCas();
    LoadDimensions();
    return ok;
  }
  const CalcValue* m = Value();
  if (!m) return 0;
  const bool vector = AsMatrix(m)->shape == MATRIX_SHAPE_VECTOR;
  // The new object keeps the old one's shape and stays complex if it was.
  CalcValue* fresh = NewMatrixValue(vector ? MATRIX_SHAPE_VECTOR : MATRIX_SHAPE_MATRIX, 1, 1, 1, MatrixIsComplex(m));
  if (!fresh) return 0;
  ValueAddRef(fresh);
  Replace(fresh);
  LoadDimensions();
  return 1;
}

int32_t CMatrixEdit::TakeEngineResult(int status, CalcValue* out) {
  // A refusal leaves the slot as it was; an unused result is destroyed here.
  if (status > 1 || !out) {
    if (out) ValueDestroyIfUnused(out);
    return 0;
  }
  ValueAddRef(out);
  Replace(out);
  LoadDimensions();
  return 1;
}

int32_t CMatrixEdit::InsertRowColumn(int32_t index, int32_t column) {
  if (CasObject()) {
    const int32_t ok = index >= 0 ? InsertCas(index, column) : 0;
    LoadDimensions();
    return ok;
  }
  const CalcValue* m = Value();
  if (!m || index < 0) return 0;
  CalcValue* out = nullptr;
  const uint32_t at = uint32_t(index);
  int status;
  // A vector's elements are inserted through the row pair. It takes no column: 57 is above 1, so
  // TakeEngineResult answers 0.
  if (isVector)
    status = column ? 57 : MatrixInsertRowsCols(m, at, at + 1, 0, 0, &out);
  else
    status = column ? MatrixInsertRowsCols(m, 0, 0, at, at + 1, &out) : MatrixInsertRowsCols(m, at, at + 1, 0, 0, &out);
  return TakeEngineResult(status, out);
}

int32_t CMatrixEdit::DeleteRowColumn(int32_t index, int32_t column) {
  const CalcValue* m = Value();
  // The cursor can stand one past the end, where index equals rows or columns; there is nothing to
  // delete there.
  if (index < 0 || (column ? index >= columns : index >= rows)) return 0;
  if (column && isVector) return 0;
  if (CasObject()) {
    const int32_t ok = DeleteCas(index, column);
    LoadDimensions();
    return ok;
  }
  if (!m) return 0;
  // Nothing left: the object is cleared, keeping its kind (the engine would answer a 1 × 1 matrix).
  if (column ? columns == 1 : rows == 1) return ClearObject();
  CalcValue* out = nullptr;
  // The line to delete is given as index, index + 1, so row 2 is 2, 3. The other dimension is −1,
  // 0 for a matrix and 0, 0 for a vector.
  int status;
  if (isVector)
    status = MatrixDeleteRowsCols(m, index, index + 1, 0, 0, &out);
  else if (column)
    status = MatrixDeleteRowsCols(m, -1, 0, index, index + 1, &out);
  else
    status = MatrixDeleteRowsCols(m, index, index + 1, -1, 0, &out);
  return TakeEngineResult(status, out);
}

void CMatrixEdit::CellText(int32_t row, int32_t column, char16_t* buffer, int32_t capacity) const {
  if (!buffer || capacity <= 0) return;
  // Emptied first, so that each early return leaves an empty text.
  buffer[0] = 0;
  const CalcValue* m = Value();
  if (row < 0 || column < 0 || row >= rows || column >= columns) return;
  if (void* cas = CasObject()) {
    // For a vector this element is the cell; for a matrix it is the row, and the cell is taken out
    // of it.
    void* element = CasVectorElement(cas, row);
    void* cell = isVector ? nullptr : CasVectorElement(element, column);
    char16_t* text = CasValueText(isVector ? element : cell);
    CasValueRelease(cell);
    CasValueRelease(element);
    TakeText(text, buffer, capacity);
    return;
  }
  if (!m) return;
  uint32_t r, c;
  ElementPosition(m, row, column, &r, &c);
  if (MatrixIsComplex(m)) {
    BcdComplex z{};
    Matrix::GetAt(m, r, c, &z);
    CalcValue* v = NewComplex(&z, 0);
    char16_t* text = v ? ObjectToText(v, -1, -1, -1) : nullptr;
    // The temporary value was never held, so it is destroyed once its text is made.
    if (v) ValueDestroyIfUnused(v);
    TakeText(text, buffer, capacity);
    return;
  }
  BcdReal x{};
  Matrix::GetRealAt(m, r, c, &x);
  CalcState::FormatReal(gCalcState, &x, buffer, capacity);
}

void CMatrixEdit::ZeroCell() {
  CalcValue* m = Value();
  if (!CellExists()) return;
  if (void* cas = CasObject()) {
    bool ok;
    if (isVector) {
      ok = CasVectorSet(cas, AbsoluteRow(), nullptr);
    } else {
      void* row = CasVectorElement(cas, AbsoluteRow());
      // The changed row is written back into the outer vector.
      ok = row && CasVectorSet(row, AbsoluteColumn(), nullptr) && CasVectorSet(cas, AbsoluteRow(), row);
      CasValueRelease(row);
    }
    if (ok) ReplaceCas(cas);
    Changed();
    return;
  }
  if (!m) return;
  uint32_t r, c;
  ElementPosition(m, AbsoluteRow(), AbsoluteColumn(), &r, &c);
  PackedReal zero[2] = {PackedReal{0}, PackedReal{0}};
  if (MatrixIsComplex(m))
    MatrixSetPackedElement(m, r, c, zero);
  else
    *MatrixPackedAt(m, r, c) = zero[0];
  // The value is changed in place; Replace drops this extra hold instead of the slot's own, and
  // marks a home matrix as changed.
  ValueAddRef(m);
  Replace(m);
  Changed();
}

int32_t CMatrixEdit::StoreValue(const CalcValue* value) {
  CalcValue* m = Value();
  BcdComplex z{};
  if (!m || !value || !ValueToBcdComplex(value, &z)) return 0;
  // Worked on a holder of our own, so that a refusal leaves the object as it was.
  CalcValue* work = m;
  ValueAddRef(work);
  int status = 0;
  // With the cursor at (2, 2) of a 2 × 2 matrix, this makes it 3 × 2 and the next step 3 × 3.
  // After a refusal the later steps are skipped.
  if (AbsoluteRow() >= rows) status = GrowHeld(&work, false);
  if (!status && !isVector && AbsoluteColumn() >= columns) status = GrowHeld(&work, true);
  // Only a non-zero imaginary part turns a real matrix complex; a matrix already complex stays so.
  const bool imaginary = !BcdIsZero(&z.im);
  if (!status && imaginary && !MatrixIsComplex(work)) status = MatrixMakeComplex(&work);
  if (status) {
    // Drops only the working hold; the slot still has the old matrix at its old size.
    ValueRelease(work);
    // The language's own text: at the memory limit nothing may be left to print an error value.
    HomeScreen::ShowErrorText(GetLangString(ERROR_TEXT_BASE + uint32_t(status)));
    return 0;
  }
  uint32_t r, c;
  ElementPosition(work, AbsoluteRow(), AbsoluteColumn(), &r, &c);
  if (MatrixIsComplex(work))
    Matrix::SetComplexAt(work, r, c, &z);
  else
    *MatrixPackedAt(work, r, c) = PackedReal{BcdToPacked(&z.re)};
  Replace(work);
  LoadDimensions();
  return 1;
}

MatrixEditState CMatrixEdit::SaveState() const {
  MatrixEditState s;
  s.record = record;
  s.firstRow = firstRow;
  s.firstColumn = firstColumn;
  s.cursorRow = cursorRow;
  s.cursorColumn = cursorColumn;
  s.visibleRows = visibleRows;
  s.columnIndex = columnIndex;
  s.advance = advance;
  s.fontIndex = fontIndex;
  return s;
}

}  // namespace matedit
