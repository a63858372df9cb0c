// The matrix editor: a grid over one record of the matrix variable list (a home matrix, a matrix
// held by Ans, a user or program variable). A cell cursor moves over the elements and one row and
// one column past them; a value typed into the shared entry line is evaluated and stored in the
// cell, and a value stored past the last row or column grows the matrix. A vector is one column.
// The editor runs as system view 6 or modally (EDITMAT, the Memory Manager).
#pragma once

#include <cstdint>

#include "home/matedit/editorgrid.h"
#include "ui/windows/window.h"

struct AppViewEntry;
struct CalcValue;
struct SoftKeySet;
struct VariableList;

namespace matedit {

constexpr int32_t MATRIX_EDIT_VIEW = 6;
constexpr int32_t MATRIX_EDIT_HELP_TOPIC = 1184;
constexpr int32_t MATRIX_EDIT_TITLE_HEIGHT = 20;
constexpr int32_t MATRIX_EDIT_ROW_NUMBER_WIDTH = 50;
constexpr int32_t MATRIX_EDIT_NAME_WIDTH = 49;
constexpr int32_t MATRIX_EDIT_ROW_NUMBER_CUT = 46;
constexpr int32_t MATRIX_EDIT_HEADER_FONT = 3;
constexpr int32_t MATRIX_EDIT_DEFAULT_COLUMNS = 3;  // column-count index: four columns
constexpr int32_t MATRIX_EDIT_CELL_UNITS = 100;     // painted cells
constexpr int32_t MATRIX_EDIT_COPY_UNITS = 300;     // "Edit" and copy
constexpr int32_t MATRIX_EDIT_HOME_RECORDS = 10;    // records 0-8 are M1-M9, record 9 is M0
constexpr uint32_t MATRIX_EDIT_STATE_HEAD = 56;

// Pixels of one data column by column-count index (one to four visible columns).
constexpr int32_t MATRIX_COLUMN_WIDTHS[4] = {270, 135, 90, 67};
// Font size codes by font index (small, medium, large).
constexpr int32_t MATRIX_FONT_SIZES[3] = {2, 3, 4};

enum AdvanceDirection : int32_t { ADVANCE_STAY = 0, ADVANCE_RIGHT = 1, ADVANCE_DOWN = 2 };

// The record that the view's save hook hands out: the 56-byte head, then the entry line's text.
struct MatrixEditState {
  int32_t record = 0;
  int32_t firstRow = 0, firstColumn = 0;
  int32_t cursorRow = 0, cursorColumn = 0;
  int32_t visibleRows = 0;
  int32_t columnIndex = MATRIX_EDIT_DEFAULT_COLUMNS;
  int32_t advance = ADVANCE_RIGHT;
  int32_t fontIndex = 0;
  int32_t editing = 0;
  int32_t caret = 0;
};

class CMatrixEdit : public Cwindow, public CellEditor {
 public:
  // Over the desktop at its full width and the height above the soft-key bar. list null: a fresh
  // list of the matrix variables; the editor owns the list. An index outside the list opens 0.
  CMatrixEdit(int32_t recordIndex, VariableList* list, int32_t helpTopic);
  ~CMatrixEdit() override;

  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  // Text events start a cell edit with the text as its first content.
  int32_t OnText(WindowEvent* event) override;
  void RefreshTitleArea() override;

  // ---- Fields, in order ----
  int32_t helpTopic;
  int32_t originColumn = 0, originRow = 0, originColumnIndex = 0;  // at touch-down
  uint8_t modal = 0;
  int32_t cursorRow = 0, cursorColumn = 0;  // relative to the first visible row and column
  int32_t visibleRows = 1;
  int32_t firstRow = 0, firstColumn = 0;
  int32_t columnIndex = MATRIX_EDIT_DEFAULT_COLUMNS;
  int32_t paintedRows = 1;
  int32_t fontIndex = 0;
  int32_t advance = ADVANCE_RIGHT;
  int32_t rows = 1, columns = 1;
  uint8_t isVector = 0;
  uint8_t isCas = 0;
  VariableList* list;
  int32_t record = 0;

  uint8_t* doneByte = nullptr;  // the modal loop's exit byte, set by Close
  // A pair of size bytes in a record the editor is given (null: none); the size getters answer
  // 32 units for each unit of a byte.
  const uint8_t* sizePair = nullptr;
  int32_t FirstSize() const { return sizePair ? 32 * sizePair[0] : 0; }
  int32_t SecondSize() const { return sizePair ? 32 * sizePair[1] : 0; }

  // ---- The edited object ----
  // The slot of the edited numeric value (null for a CAS record).
  CalcValue** Slot() const;
  CalcValue* Value() const;
  const char16_t* RecordName() const;
  void LoadDimensions();
  // "Matrix": a one-element object of the same kind, element zero.
  int32_t ClearObject();
  // One row of zeros before row r, or (column) one column before c; 0 when refused.
  int32_t InsertRowColumn(int32_t index, int32_t column);
  int32_t DeleteRowColumn(int32_t index, int32_t column);
  // The element's text into buffer (capacity units with the terminator); empty outside the object.
  void CellText(int32_t row, int32_t column, char16_t* buffer, int32_t capacity) const;
  bool CellExists() const { return AbsoluteRow() < rows && AbsoluteColumn() < columns; }
  int32_t AbsoluteRow() const { return firstRow + cursorRow; }
  int32_t AbsoluteColumn() const { return firstColumn + cursorColumn; }
  int32_t ColumnWidth() const { return MATRIX_COLUMN_WIDTHS[columnIndex]; }
  int32_t FontSize() const { return MATRIX_FONT_SIZES[fontIndex]; }
  int32_t LineHeight() const;
  int32_t HeaderHeight() const;

  // ---- Cursor ----
  int32_t RowDown();
  int32_t RowUp();
  int32_t ColumnRight();
  int32_t ColumnLeft();
  void ClampCursor();
  void NextAdvance();
  // The cell under the cursor zeroed (K_Bksp).
  void ZeroCell();
  // A vector loses its element; a matrix gets the "Delete" pop-up.
  void DeleteKey();
  void DeleteAt(int32_t choice);  // 0 row, 1 column, 2 the whole matrix
  void InsertAt(int32_t choice);  // 0 row, 1 column
  void SetColumnIndex(int32_t index);
  void SetFontIndex(int32_t index);

  // ---- Cell edits ----
  // Hands the entry line to the editor (event: the first text, or null) with the typing keys.
  void BeginCellEdit(WindowEvent* first);
  void EditExistingCell();
  // The entry line's value stored in the cell under the cursor: 1 when stored.
  int32_t Commit() override;
  // value (real, integer or complex) into the cell, growing the object first: 0 when refused.
  int32_t StoreValue(const CalcValue* value);
  // The entry line's text evaluated by the CAS into the cell of a CAS object, growing it first.
  int32_t StoreCasText(const char16_t* text);
  // The edited record's CAS copy (null for a numeric record).
  void* CasObject() const;
  void EndCellEdit() override;
  bool Editing() const;

  // ---- Soft keys ----
  void InstallSoftKeys();
  void Changed();

  // ---- State ----
  MatrixEditState SaveState() const;
  void RestoreState(const MatrixEditState& state, const char16_t* text);

  // ---- Running ----
  // Modal: the OK key and a nested loop until the editor is closed (it is gone on return).
  void RunModal();
  // Ends a cell edit, sets the done byte, gives the focus back (unless the next view takes it)
  // and destroys the editor.
  void Close(bool restoreFocus = true);

 private:
  Cwindow* previousFocus_ = nullptr;
  void Replace(CalcValue* value);
  // A structural result of the number engine made the object: 0 when it refused (status above 1).
  int32_t TakeEngineResult(int status, CalcValue* out);
  // The record's CAS copy replaced (the old one released) and assigned to its CAS variable.
  int32_t ReplaceCas(void* fresh);
  void LoadCasDimensions();
  int32_t ClearCas();
  int32_t InsertCas(int32_t index, int32_t column);
  int32_t DeleteCas(int32_t index, int32_t column);
  void Advance();
  void AfterStructureChange();
};

// The editor that has the focus, else null.
CMatrixEdit* FocusedMatrixEditor();
// The open editor of view 6, else null.
CMatrixEdit* ViewMatrixEditor();
void ForgetViewMatrixEditor();

// The saved state as bytes: 56 + 2 × (text length + 1); text may be null (empty).
uint32_t EncodeMatrixEditState(const MatrixEditState& state, const char16_t* text, uint8_t* out, uint32_t capacity);
// false when the record is too short or not the matrix editor's; text points into the buffer's
// copy (owned by the caller's vector).
bool DecodeMatrixEditState(const uint8_t* bytes, uint32_t length, MatrixEditState* state, char16_t* text,
                           uint32_t textCapacity);

// View 6's hooks and the modal runs.
int32_t MatrixEditViewOpen(const ::AppViewEntry* row);
void MatrixEditViewLeave(const ::AppViewEntry* next);
void MatrixEditViewSave(const ::AppViewEntry* row, uint32_t* length, const void** buffer);
void MatrixEditViewRestore(const ::AppViewEntry* row, const void* buffer, uint32_t length);
// Home matrix slot k (M1-M9 slots 0-8, M0 slot 9) edited modally.
void RunMatrixEditorOnSlot(int32_t slot);
// Any record of the list, modally (the Memory Manager's "Edit"); the editor owns list.
void RunMatrixEditorModal(int32_t record, VariableList* list);
// Installs the EDITMAT opener.
void InstallMatrixEditor();

}  // namespace matedit
