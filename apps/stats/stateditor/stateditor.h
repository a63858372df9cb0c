// The statistics apps' data editor: a grid of the ten data columns (D1 … D0 or C1 … C0) with a
// row-number column and a header row. The cell cursor moves by keys and touch; numbers typed go
// through the shared entry line and land in the app's state block; cells are deleted, columns
// cleared, a cell's text copied and the text zoomed between three sizes.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/plotviews/statcells.h"
#include "ui/windows/window.h"

struct CAppInstance;

namespace statistics {

struct StatLayout;

constexpr int32_t EDITOR_MAX_ROW = 998;        // the last row the cursor reaches
constexpr int32_t EDITOR_ROWS = 999;           // the grid's extent
constexpr int32_t EDITOR_HEADER_HEIGHT = 20;
constexpr int32_t EDITOR_VISIBLE_COLUMNS = 4;
constexpr uint32_t EDITOR_SIZE_MEDIUM = 0x2000;  // window flags of the text size
constexpr uint32_t EDITOR_SIZE_LARGE = 0x1000;
constexpr int32_t EDITOR_COPY_UNITS = 99;
constexpr uint32_t EDITOR_MENU_ONE_VAR = 239, EDITOR_MENU_TWO_VAR = 271;

// What the app gives the editor: the cursor (its column, row, letter and the ten columns) and its
// statistics key.
struct StatEditorModel {
  StatEditorCursor cursor;
  uint32_t appIndex = 0;
  const char16_t* (*label)() = nullptr;  // the statistics key's label
  void (*openStatistics)() = nullptr;
};

// The layout of the current text size.
struct StatEditorLayout {
  int32_t lineHeight = 0, rowHeight = 0, gridHeight = 0;
  int32_t rowNumberWidth = 0, columnWidth = 0;
  int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

class CStatEditor : public Cwindow {
 public:
  // The window over the desktop above the soft keys, the model owned; it becomes the core's
  // numeric window.
  CStatEditor(StatEditorModel* model, uint32_t menuId);
  ~CStatEditor() override;

  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  // A text event (a half-typed entry given back with the view) starts the field edit with it.
  int32_t BeginEdit(void* record) override;

  // The largest count of the ten columns, at least 1, at most 998.
  void UpdateRowCount();
  // The cursor row past the current column's entries (the row count on the row-number column).
  bool IsPastEnd();
  // After a change of column: the cursor on the column's end row when it lies past it, scrolled.
  void Refresh();
  // The layout recomputed and the cursor cell scrolled into view.
  void ClampScroll();
  // The value into the current cell of column → 0 (with "Size limit reached") when refused.
  int32_t StoreCell(const BcdReal& value, int32_t column);
  // The current cell deleted → false (flashed) when there is none.
  bool DeleteCell();
  // Mode 1: every column; 0: the current column, or every column when it is empty; else the
  // current column.
  void ClearStatColumns(int32_t mode);
  // The current data column's data replaced by buffer (count entries, owned from now on) → false
  // when it could not be.
  bool ReplaceColumn(PackedReal* buffer, uint32_t count);
  // The text size 0 small, 1 medium, 2 large.
  int32_t TextSize() const;
  void SetTextSize(int32_t size);
  void Pinch(int32_t scale);

  StatEditorLayout Layout();
  // The cursor's column's count (the row count on the row-number column).
  int32_t EndRow();
  // The ten columns read again from the app's state block.
  void SyncColumns();
  void InstallSoftKeys();
  // The entry line opened on the current data cell's text → false on the row-number column.
  bool EditCurrentCell();

  StatEditorModel* model;
  StatDataColumn columns[STAT_COLUMN_COUNT];
  int32_t rowCount = 1;
  int32_t scrollX = 0, scrollY = 0;
  StatEditorLayout layout;
  uint32_t menuId = 0;

 private:
  bool MoveKey(uint8_t key);
  void Select(int32_t x, int32_t y);
  CAppInstance* App() const;
  const StatLayout* ColumnLayout() const;
  int32_t dragStartX_ = 0, dragStartY_ = 0;
};

// The open editor (null when none).
CStatEditor* OpenStatEditor();
// The Numeric view of the statistics app appIndex: the editor with its model (letter "D" for the
// one-variable app), the results no longer current → 1, or 0 without the app.
int32_t OpenStatEditorView(uint32_t appIndex, void (*openStatistics)());
// The window layer's services (the cursor, the clear menu, the field edit) pointed at the editor.
void InstallStatEditorServices();

}  // namespace statistics
