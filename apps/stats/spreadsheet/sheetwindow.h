// The Spreadsheet's Numeric view: the grid of the app's cell store with row and column headers, a
// cursor over cells and headers, a selection, and entries typed on the shared edit line. The sheet
// lives in the state block; the window keeps only gesture state.
#pragma once

#include <cstdint>

#include "apps/stats/spreadsheet/cellstore.h"
#include "home/matedit/editorgrid.h"
#include "ui/services/focusactions.h"
#include "ui/windows/window.h"

struct AppViewEntry;
class CFormula;

namespace spreadsheet {

constexpr int32_t SHEET_TITLE_HEIGHT = 20;
constexpr int32_t SHEET_VIEW_TYPE = 16, SHEET_VIEW_SUBTYPE = 2;
constexpr uint32_t SHEET_DOUBLE_TAP_MS = 999;

class CSpreadsheet : public Cwindow, public matedit::CellEditor {
 public:
  CSpreadsheet();
  ~CSpreadsheet() override;

  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  int32_t GetHelpTopic() override;
  // The clipboard pasted as the paste chooser picked (its choice in the block's second word).
  int32_t InsertObject(void* record) override;

  // ---- Fields beyond the window ----
  uint8_t selectionDrag = 0;
  uint32_t lastTap = 0;
  int32_t autoScrollTimer = -1;
  int32_t lastX = 0, lastY = 0;
  int32_t gestureAxis = 0;  // 0 none, 1 row height, 2 column width
  int32_t gestureSize = 0;
  uint8_t casEntry = 0;     // the edit line's "CAS" toggle
  uint8_t tapped = 0;       // a tap was seen (lastTap counts)
  int32_t autoRowStep = 0, autoColumnStep = 0;  // the auto-scroll's direction

  CSpreadsheetCells* Cells() const;
  // The store's view fields as the shared scroll routine reads them, and back.
  SpreadsheetView View() const;
  void SetView(const SpreadsheetView& view);
  SpreadsheetGeometry Geometry() const;
  // Keeps the cursor in view through the one shared routine.
  void ScrollIntoView();
  void Changed();
  void InstallSoftKeys();

  // ---- Geometry ----
  int32_t HeaderHeight() const;
  int32_t RowHeaderWidth() const;
  int32_t RowHeightOf(int32_t row) const;
  int32_t ColumnWidthOf(int32_t column) const;
  // The cell (or header: 0) at a window point; false outside the grid.
  bool CellAt(int32_t px, int32_t py, int32_t* row, int32_t* column) const;

  // ---- Editing ----
  void BeginEntry(WindowEvent* first);
  void EditCurrentCell();
  int32_t Commit() override;
  void EndCellEdit() override;
  bool Editing() const;
  void ToggleSelect();
  void ToggleDirection();
  void DeleteSelection(bool keepFormats);
  void FitHeader(int32_t row, int32_t column);
  // The two-finger gesture: the selected rows' heights or columns' widths from the first one's size.
  void ResizeByGesture(int32_t dx, int32_t dy);
  // A selecting drag at a window point: over a header, in the last tenth of the width or below the
  // usable height the 200 ms timer runs, elsewhere it stops.
  void AutoScrollAt(int32_t px, int32_t py);
  void StopAutoScroll();
  void CopySelection();
};

// A cell value's one-line text in a resolved format (a string bare when its string display is
// 1); MemFree it.
char16_t* CellValueText(const CalcValue* value, const CellRecord& format);
// A list, matrix or expression in a format with two-dimensional display, laid out by the equation
// writer in the format's number format, digits and font size for the window; null for a value
// drawn as one line of text. DeleteFormula it.
CFormula* CellFormula(const CalcValue* value, const CellRecord& format, Cwindow* window);
// The width (with the cell's insets) and height a value takes as the grid draws it.
void MeasureCellValue(Cwindow* window, const CalcValue* value, const CellRecord& format, int32_t* width,
                      int32_t* height);
// The resolved format of a cell with the calculator's defaults.
CellRecord ResolvedCellFormat(CSpreadsheetCells* cells, int32_t row, int32_t column);

// "Go To": a whole reference moves the cursor (1) or selects a range with the cursor on its first
// cell (2); 0 for anything else.
int32_t GoToReference(CAppInstance* app, const char16_t* text);
void OpenGoToForm();
// The Format form of the selection (the sheet, rows, columns or cells).
void OpenFormatForm();
// The "Sort" pop-up of the selection's columns.
void OpenSortMenu();
// The typed text as the name of a position's record, created if needed (empty removes it); a text
// that is not the position's own name must be a valid name of at most 8 units: 0 refused, *errorAt
// where.
int32_t NamePosition(CAppInstance* app, int32_t row, int32_t column, const char16_t* text, int32_t* errorAt);
// The same for the cursor cell (the edit line's "Name").
int32_t NameCursorCell(CAppInstance* app, const char16_t* text, int32_t* errorAt);
// The Format form's small forms: "Name" for the target's first position, and the row height or
// column width of the target; "Invalid input" keeps them open. The forms' texts applied as their
// OK applies them (0: refused, nothing changed).
void OpenNameForm();
void OpenSizeForm(bool rows);
int32_t ApplyNameFormText(CAppInstance* app, const char16_t* text);
int32_t ApplySizeFormText(CAppInstance* app, bool rows, const char16_t* text);

// The open window of the view, else null.
CSpreadsheet* OpenSpreadsheetWindow();

// The app's views table, start hook and the view-kind query (16, 2 while the grid is current).
int32_t SpreadsheetViewOpen(const AppViewEntry* row);
void SpreadsheetViewLeave(const AppViewEntry* next);
int32_t SpreadsheetStart(CAppInstance* instance);
int32_t SpreadsheetViewKind(int32_t* type, int32_t* subtype);
void InstallSpreadsheetViews();

}  // namespace spreadsheet
