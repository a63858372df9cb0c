// The equation list of an app's Symbolic view: entries (F1 to F0, X1/Y1 pairs, U1 to U9…) drawn as
// lines of cells (labels, formulas, check boxes, value choosers) with one cell selected. The list
// knows nothing of apps: a constant description whose cell records carry the app's callbacks
// reads and changes the app's data, so one window serves every graphing, statistics and solver app.
#pragma once

#include <cstdint>

#include "ui/menubar/softkeys.h"
#include "ui/windows/viewwords.h"
#include "ui/windows/window.h"

class CEQList;
struct CalcValue;
struct SoftKey;
struct TChooseItem;
struct Utf16TextWriter;

// Cell kinds.
constexpr uint8_t EQ_CELL_LABEL = 0;
constexpr uint8_t EQ_CELL_FORMULA = 1;
constexpr uint8_t EQ_CELL_CHECK_BOX = 2;
constexpr uint8_t EQ_CELL_CHOOSER = 3;

// A label's place-holder for the entry's digit: (entry + 1) mod 10.
constexpr char16_t EQ_ENTRY_DIGIT_MARK = u'\u25C7';

// Text callback modes of a formula cell.
constexpr intptr_t EQ_TEXT_DISPLAY = 0;
constexpr intptr_t EQ_TEXT_EDITING = 1;

// One cell of a line (constant, supplied by the app). "cell" in the callbacks is the cell's index in
// its entry: line × cells per line + cell.
struct EquationCellDesc {
  uint8_t kind = EQ_CELL_LABEL;
  uint8_t selectable = 0;  // 0: the cursor skips the cell
  uint8_t width = 0;       // labels, check boxes: fixed pixels when non-zero; formulas, choosers: weight
  uint8_t tabOrder = 0;    // the cells of a line are placed in increasing tab order
  uint32_t labelText = 0;  // language text of a label
  const char16_t* (*label)(int32_t entry, int32_t cell) = nullptr;  // replaces the text number
  // Four records, each null when not set: the first two replace soft keys 3 and 4 (viewing and
  // editing), the last two keys 1 and 2 while editing.
  const SoftKey* const* keys = nullptr;
  // Formula: answers its text (const char16_t*), mode EQ_TEXT_DISPLAY or EQ_TEXT_EDITING. Check
  // box: answers the state (non-zero ticked). Chooser: mode is a Utf16TextWriter* that it fills
  // with the chooser's title.
  intptr_t (*text)(int32_t entry, int32_t cell, intptr_t mode) = nullptr;
  int32_t (*visible)(int32_t entry, int32_t cell) = nullptr;  // check box: 0 hides it
  int32_t (*value)(int32_t entry, int32_t cell) = nullptr;    // chooser: the current item index
  void (*set)(int32_t entry, int32_t cell, int32_t index) = nullptr;  // chooser: selects the item
  void (*clear)(int32_t entry, int32_t cell) = nullptr;  // formula: clears it; chooser: resets the value
  const TChooseItem* chooser = nullptr;  // chooser: its items
  const TChooseItem* (*chooserOf)(int32_t entry, int32_t cell) = nullptr;  // replaces chooser
  // Formula: stores a value as the cell's definition (a reference taken when it is kept).
  void (*store)(int32_t entry, int32_t cell, CalcValue* value) = nullptr;
  // Null, or the prompt that the bottom line shows after the column's label while the cell is
  // selected (as a form shows its field's prompt).
  const char16_t* prompt = nullptr;
};

// The description of a list (constant, supplied by the app).
struct EquationListDesc {
  uintptr_t reserved[2] = {};
  uint32_t helpTopic = 0;
  uint8_t entryCount = 0;
  uint8_t cellsPerLine = 0;
  uint8_t linesPerEntry = 0;
  uint8_t reserved2 = 0;
  // Null or non-zero: the entry may be ticked; 0: the check key shows no label and refuses.
  int32_t (*canCheck)(int32_t entry, int32_t cell) = nullptr;
  void (*toggleCheck)(int32_t entry, int32_t cell) = nullptr;
  void (*fullScreen)(int32_t entry, int32_t cell) = nullptr;  // replaces the "Show" viewer
  // A list used as a dialog: Enter and Cancel call it with 1, key 46 with 0; a non-zero answer to
  // "OK" or "Cancel" closes the list.
  int32_t (*dialog)(CEQList* list, int32_t ok) = nullptr;
  // linesPerEntry × cellsPerLine records; cell c of line k at k × cellsPerLine + c; null: no cell.
  const EquationCellDesc* const* cells = nullptr;
  // Replaces the copy of a definition with the app functions it calls written out (the entry).
  void (*copyDefinition)(int32_t entry) = nullptr;
};

// The three state words a view keeps of its list, and an entry-line text to replay.
struct EquationListState {
  int32_t entry = 0;
  int32_t cell = 0;
  int32_t scroll = 0;
  const char16_t* text = nullptr;  // null: the list was not editing
};

struct EquationCellBox {
  uint16_t x = 0;
  uint16_t width = 0;
};

// Directions of Move.
enum EquationMove : int32_t { EQ_MOVE_UP = 0, EQ_MOVE_DOWN = 1, EQ_MOVE_RIGHT = 2, EQ_MOVE_LEFT = 3 };

constexpr int32_t EQ_LIST_TOP = 20;        // the title strip above the lines
constexpr int32_t EQ_CHECK_GAP = 3;        // beside the tick's width
constexpr int32_t EQ_LINE_PADDING = 6;     // above and below a line's tallest content
constexpr int32_t EQ_WEIGHTED_GAP = 3;     // after a weighted cell
constexpr int32_t EQ_SCROLL_BAR_WIDTH = 5;
constexpr uint32_t EQ_TEXT_TICK = 16;
constexpr uint32_t EQ_TEXT_CLEAR_ALL = 715;

class CEQList : public Cwindow, public ViewWordsSource {
 public:
  // Over the desktop above the soft-key bar. With adoptFocus the list keeps the focused window to
  // give the focus back to and takes the focus. The list's soft keys are pushed.
  static CEQList* Create(const EquationListDesc* descriptor, int32_t adoptFocus);
  ~CEQList() override;

  // The activity mark of one cell (all 1 at creation); 0 greys the cell and the cursor skips it.
  void SetMark(int32_t entry, int32_t line, int32_t cell);
  void ClearMark(int32_t entry, int32_t line, int32_t cell);
  int32_t IsMarked(int32_t entry, int32_t line, int32_t cell) const;
  void RestoreState(const EquationListState& state);
  EquationListState SaveState() const { return {entry_, cell_, scroll_, nullptr}; }
  // The same three words for the view's query.
  void ViewWords(uint32_t (&words)[3]) const override {
    words[0] = uint32_t(entry_);
    words[1] = uint32_t(cell_);
    words[2] = uint32_t(scroll_);
  }

  // Lays the lines out again: heights, content height, the scroll's clamp, the bar, the cell boxes.
  void Layout();
  // cell + 256 × entry of the cell at (x, y) of the window, −1 on nothing.
  int32_t HitTest(int32_t x, int32_t y) const;
  // Moves the selection from (entry, cell); with no qualifying cell in reach it stays.
  void Move(int32_t entry, int32_t cell, EquationMove direction);
  void MakeSelectionVisible();
  void SelectFirst();
  void SelectLast();
  // The soft keys of the selected cell.
  void UpdateSoftKeys();

  // The soft-key actions on the selected cell.
  void EditAction();
  void ToggleCheckAction();
  void ShowAction();
  void ClearAll();
  // Steps a chooser's value by ±1 with wrap; 0 when the cell is no chooser.
  int32_t StepChooser(int32_t step);

  // ---- Window operations ----
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;
  void RefreshTitleArea() override;
  int32_t BeginEdit(void* record) override;

  // ---- Reading ----
  const EquationListDesc* Descriptor() const { return descriptor_; }
  int32_t Entry() const { return entry_; }
  int32_t Cell() const { return cell_; }
  int32_t Scroll() const { return scroll_; }
  int32_t ContentHeight() const { return contentHeight_; }
  int32_t SavedHeight() const { return savedHeight_; }
  int32_t NeedsScrollBar() const { return needsScrollBar_; }
  int32_t CheckMarkWidth() const { return checkWidth_; }
  int32_t LineHeight(int32_t entry, int32_t line) const;
  EquationCellBox Box(int32_t entry, int32_t cell) const;
  int32_t CellsPerEntry() const;
  const EquationCellDesc* CellDesc(int32_t cell) const;
  // The selection frame of the last paint (x, y, width, height; −1 when not drawn).
  const int32_t* SelectionFrame() const { return frame_; }
  int32_t FirstVisibleLine() const { return firstVisible_; }
  int32_t LastVisibleLine() const { return lastVisible_; }
  // The label text of a cell with the entry's digit in place of the mark.
  void LabelText(int32_t entry, int32_t cell, char16_t* buffer, int32_t capacity) const;
  // Non-null: the text of a formula cell in the mode, or of a chooser's current item.
  const char16_t* FormulaText(int32_t entry, int32_t cell, intptr_t mode) const;
  const TChooseItem* ChooserOf(int32_t entry, int32_t cell) const;
  int32_t Qualifies(int32_t entry, int32_t cell) const;
  // The largest useful scroll: font 3's height + content height − window height + 20.
  int32_t ScrollLimit() const;
  // The split of the height between the list and the entry line while it edits.
  static void SplitHeight(Cwindow* list, Cwindow* line, int32_t requested);

 private:
  explicit CEQList(const EquationListDesc* descriptor);
  void SetSelection(int32_t entry, int32_t cell);
  void FollowTextFlag();
  void StepLines(int32_t* entry, int32_t* line, int32_t step) const;
  int32_t NearestInLine(int32_t entry, int32_t line, int32_t referenceX) const;
  int32_t LineTop(int32_t globalLine) const;  // in content coordinates
  void PaintCell(int32_t entry, int32_t cell, int32_t y, int32_t lineHeight);

  const EquationListDesc* descriptor_ = nullptr;
  int32_t entry_ = 0;
  int32_t cell_ = 0;
  int32_t scroll_ = 0;
  int32_t frame_[4] = {-1, -1, -1, -1};
  int32_t firstVisible_ = 0, lastVisible_ = 0;
  uint8_t firstPartlyHidden_ = 0, lastPartlyHidden_ = 0, needsScrollBar_ = 0;
  int32_t contentHeight_ = 0;
  int32_t savedHeight_ = 0;
  uint16_t* lineHeights_ = nullptr;
  uint8_t* marks_ = nullptr;
  EquationCellBox* boxes_ = nullptr;
  int32_t checkWidth_ = 0;
  int32_t layoutWidth_ = -1, layoutHeight_ = -1;  // the size the boxes were laid out for
  uint8_t pushedKeys_ = 0;
  SoftKeySet keys_{};  // the installed view or edit set, kept while the bar points at it
};

// The focused window when it is an equation list, else null.
CEQList* GetFocusedEquationList();
// An equation list for the description over the desktop, focused: the pop-up window of a view.
CEQList* OpenPopupWindow(const EquationListDesc* descriptor);

// The key hook the entry line runs while it edits a formula cell (phase 1 first). A view that stores
// what was typed installs its own; the default ends the edit on Enter and escape and refuses the
// navigation keys.
void SetEquationListEditKeyHook(WindowEventHook hook);
WindowEventHook EquationListEditKeyHook();
// The Eval key's evaluation by the app; null: the key refuses.
void SetEquationListEvalAction(void (*action)(CEQList* list));
// The core's entry-line links: an edit that ends gives the focused list its selection back.
void InstallEquationListLinks();
