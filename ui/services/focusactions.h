// Small actions that soft keys, menu entries and view records run on whatever window has the
// focus, the key hooks of the Inference numeric view and of the statistics editor's field edit,
// and the spreadsheet's scroll to its cursor.
#pragma once

#include <cstddef>
#include <cstdint>

class CChoose2;
class Cwindow;
struct BcdReal;
struct SoftKey;
struct WindowEvent;

// ---- Focused-window actions ----
// Deletes the focused window (the entry line's owner while it edits) when there is one; 1.
int32_t CloseFocusedWindow();
// The focused window's cancel hook with the focused window as the origin; 0 without one.
int32_t RunFocusedCancelHook();
// The store arrow U+25B6 typed into the focused window.
void TypeStoreArrow();
// The paste list's chooser callback: on a pick the entry's number goes into the clipboard block's
// form word, the chooser closes and the block is offered to the focused window's InsertObject;
// refused, its text goes as a text event. Other codes pass on.
int32_t PasteAsChosen(CChoose2* chooser, int32_t code);
// The form position query of the focused form (or the form a chooser or box serves).
int32_t FormViewQuery(const uint32_t* request, int32_t* size, uint8_t** record);
// The plot-view record: two caller words (0 here), then the window's three view words; 0 for a
// window that keeps none or without memory. The record is the caller's (MemFree).
constexpr int32_t PLOT_VIEW_RECORD_BYTES = 20;
int32_t PlotViewQuery(Cwindow* window, int32_t* size, uint8_t** record);
// The query of views that keep view words: the window taken as FormViewQuery takes it, its
// plot-view record with the request's two caller words; else the 8-byte record of those words.
int32_t ViewDataQuery(const uint32_t* request, int32_t* size, uint8_t** record);

// Column key labels: "None" (483) for index 0, else "C" or "D" (by the current data set) and the
// digit of (column + 1) mod 10, in the core's text buffer. The statistics apps give the columns.
struct ColumnLabelSource {
  int32_t (*column)(int32_t index) = nullptr;  // the column table's entry
  int32_t (*twoVariable)() = nullptr;          // non-zero: the data set is a two-variable one ("C")
};
void SetColumnLabelSource(const ColumnLabelSource& source);
const char16_t* ColumnKeyLabel(int32_t index);

// ---- The Inference numeric view ----
constexpr size_t INFERENCE_RESULT_TABLE_BYTES = 104;
constexpr uint32_t INFERENCE_RESULT_WORDS = INFERENCE_RESULT_TABLE_BYTES / 4;
// The key hook: phase 0 answers 0; before the view's own handling every key is taken (1): on and
// escape close the view, any other key flashes the error icon.
int32_t InferenceNumViewKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
// A new result table (MemAlloc): words 0, 4, 7, 8, 12, 15, 16, 19 = 0x1000000 (undefined
// values), word 11 = 0x4000000, word 22 = 1, the rest 0; null when the heap is full.
uint32_t* NewInferenceResultTable();
// What the view needs of the Inference app: its numeric view made over the table, and closed.
struct InferenceViewLinks {
  Cwindow* (*createView)(uint32_t* table) = nullptr;
  void (*closeNumView)() = nullptr;  // CloseCurrentNumView(0, 0)
};
void SetInferenceViewLinks(const InferenceViewLinks& links);
// The table kept in the core's current-view data, the view made, its key hook installed, keys 0
// and 4 of the bar emptied, raised and focused: the view, or null.
Cwindow* OpenInferenceNumView();

// ---- The statistics editor's field edit ----
struct StatEditorOps {
  // The entry line's value as a real: its kind byte (0 = empty) and the value.
  int32_t (*readEntryReal)(BcdReal* out) = nullptr;
  int32_t (*currentColumn)() = nullptr;  // −1 = the row-number column
  int32_t (*rowCount)() = nullptr;
  void (*setCurrentRow)(int32_t row) = nullptr;
  int32_t (*storeCell)(int32_t column, const BcdReal& value) = nullptr;  // 0 refused
  void (*clampScroll)() = nullptr;
  void (*endFieldEdit)() = nullptr;
  int32_t (*entryTextEmpty)() = nullptr;
};
void SetStatEditorOps(const StatEditorOps& ops);
// Enter: the value stored (a row to go to on the row-number column, clamped to the rows there
// are); a refused store or an empty entry changes nothing.
void StatEditorStore();
// The entry line's key hook while it edits a cell (phase 1 only).
int32_t StatEditorFieldKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);

// ---- The spreadsheet ----
// The view state (rows and columns from 1) and the geometry the scroll reads.
struct SpreadsheetView {
  int32_t firstRow = 1, firstColumn = 1;
  int32_t cursorRow = 1, cursorColumn = 1;
  int32_t rowOffset = 0, columnOffset = 0;  // pixels of the first visible row and column
  bool selecting = false;
  int32_t cornerRow = 0, cornerColumn = 0;  // the selection's moving corner; 0 = whole columns / rows
};
struct SpreadsheetGeometry {
  int32_t width = 0, height = 0;      // the window
  int32_t entryLineHeight = 0;        // subtracted while the entry line is open (0 otherwise)
  int32_t headerHeight = 0;           // the column headers
  int32_t rowNumberWidth = 0;         // the row numbers
  int32_t (*rowHeight)(int32_t row) = nullptr;  // 0 for a hidden row
  int32_t (*columnWidth)(int32_t column) = nullptr;  // 0 for a hidden column
};
constexpr int32_t SPREADSHEET_ROWS = 10000, SPREADSHEET_COLUMNS = 702;
// Keeps the cursor cell in view (the four steps: cursor at or above the first cell, rows, columns,
// the selection corner as the cursor).
void SpreadsheetScrollToCursor(SpreadsheetView* view, const SpreadsheetGeometry& geometry);
