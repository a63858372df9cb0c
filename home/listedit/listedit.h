// The list editor: one to four lists of the list variables side by side as columns (home lists
// L1-L9, L0, lists of Ans, user and program variables, CAS lists). A cell cursor moves over the
// elements and the row just past each list's end; a value typed into the shared entry line is
// evaluated and stored in the element, or appended on that extra row. The editor runs as system
// view 8 or modally (EDITLIST, the Memory Manager).
#pragma once

#include <cstdint>

#include "home/matedit/editorgrid.h"
#include "ui/windows/window.h"

struct AppViewEntry;
struct CalcValue;
struct VariableList;

namespace listview {

constexpr int32_t LIST_EDIT_VIEW = 8;
constexpr int32_t LIST_EDIT_HELP_TOPIC = 1182;
constexpr int32_t LIST_EDIT_TITLE_HEIGHT = 20;
constexpr int32_t LIST_EDIT_ROW_NUMBER_WIDTH = 50;
constexpr int32_t LIST_EDIT_ROW_NUMBER_CUT = 46;
constexpr int32_t LIST_EDIT_HEADER_FONT = 3;
constexpr int32_t LIST_EDIT_CELL_UNITS = 256;  // painted cells, the bottom line, "Edit" and copy
constexpr int32_t LIST_EDIT_HOME_RECORDS = 10;  // records 0-8 are L1-L9, record 9 is L0
constexpr uint32_t LIST_EDIT_STATE_HEAD = 48;

// Pixels of one list column by visible-lists index (one to four lists shown).
constexpr int32_t LIST_COLUMN_WIDTHS[4] = {270, 135, 90, 67};
constexpr int32_t LIST_FONT_SIZES[3] = {2, 3, 4};

// The view's saved state: the 48-byte head, then the entry line's text.
struct ListEditState {
  int32_t firstList = 0, firstRow = 0;
  int32_t cursorRow = 0, cursorColumn = 0;
  int32_t visibleRows = 0;
  int32_t listsIndex = 0;
  int32_t fontIndex = 0;
  int32_t editing = 0;
  int32_t caret = 0;
};

class CListEdit : public Cwindow, public matedit::CellEditor {
 public:
  // Over the desktop at its full width and the editors' height; list null: a fresh list of the
  // list variables, owned by the editor. firstList is kept within the list.
  CListEdit(int32_t firstList, VariableList* list, int32_t helpTopic);
  ~CListEdit() override;

  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  // Text events start a cell edit with the text as its first content.
  int32_t OnText(WindowEvent* event) override;
  void RefreshTitleArea() override;

  // ---- Fields, in order ----
  int32_t helpTopic;
  int32_t originList = 0, originRow = 0, originListsIndex = 0;  // at touch-down
  VariableList* list;
  uint8_t modal = 0;
  int32_t cursorRow = 0, cursorColumn = 0;  // relative to the first visible row and list
  int32_t visibleRows = 1;
  int32_t firstRow = 0, firstList = 0;
  int32_t listsIndex = 0;
  int32_t fontIndex = 0;

  uint8_t* doneByte = nullptr;  // the modal loop's exit byte, set by Close

  // ---- The lists ----
  int32_t ListCount() const;
  int32_t CurrentList() const { return firstList + cursorColumn; }
  int32_t CurrentElement() const { return firstRow + cursorRow; }
  // Elements of list k (a home list's count, a CAS list's length); 0 outside.
  int32_t Length(int32_t k) const;
  bool ElementExists() const { return CurrentElement() < Length(CurrentList()); }
  const char16_t* ListName(int32_t k) const;
  // The slot of a calculator list (null for a CAS record) and the CAS copy (null otherwise).
  CalcValue** Slot(int32_t k) const;
  void* CasList(int32_t k) const;
  // Element i's text into buffer (capacity units with the terminator); empty outside the list.
  void ElementText(int32_t k, int32_t i, char16_t* buffer, int32_t capacity) const;
  int32_t ColumnWidth() const { return LIST_COLUMN_WIDTHS[listsIndex]; }
  int32_t FontSize() const { return LIST_FONT_SIZES[fontIndex]; }
  int32_t LineHeight() const;
  int32_t HeaderHeight() const;
  // Rows of a page for the alpha-shifted Up and Down keys.
  int32_t PageRows() const;

  // ---- Edits of the current list ----
  // A zero before the current element (appended on the extra row): 0 when refused.
  int32_t InsertZero();
  // The current element removed (nothing on the extra row).
  int32_t DeleteElement();
  // The current list emptied, the cursor and the view at the top.
  int32_t ClearList();
  // value stored in the current element (a zero appended first on the extra row): 0 when refused.
  int32_t StoreValue(CalcValue* value);
  int32_t StoreCasText(const char16_t* text);

  // ---- Cursor ----
  int32_t RowDown();
  int32_t RowUp();
  int32_t ListRight();
  int32_t ListLeft();
  // After a list move: the row onto the new list.
  void RowFollowsList();
  void ClampCursor();
  void SetListsIndex(int32_t index);
  void SetFontIndex(int32_t index);

  // ---- Cell edits ----
  void BeginCellEdit(WindowEvent* first);
  void EditExistingElement();
  int32_t Commit() override;
  void EndCellEdit() override;
  bool Editing() const;

  void InstallSoftKeys();
  void Changed();

  ListEditState SaveState() const;
  void RestoreState(const ListEditState& state, const char16_t* text);

  // Modal: the OK key and a nested loop until the editor is closed (it is gone on return).
  void RunModal();
  // Ends a cell edit, sets the done byte, gives the focus back and destroys the editor.
  void Close(bool restoreFocus = true);

 private:
  Cwindow* previousFocus_ = nullptr;
  // The current home list replaced by made (an error value: refused, the list stays).
  int32_t ReplaceList(CalcValue* made);
  int32_t ReplaceCas(int32_t k, void* fresh);
  void MarkChanged(int32_t k);
};

// The editor registered at construction (cleared by its destructor), else null; the editor's
// menus and callbacks act on it.
CListEdit* CurrentListEditor();
// The open editor of view 8, else null.
CListEdit* ViewListEditor();

uint32_t EncodeListEditState(const ListEditState& state, const char16_t* text, uint8_t* out, uint32_t capacity);
bool DecodeListEditState(const uint8_t* bytes, uint32_t length, ListEditState* state, char16_t* text,
                         uint32_t textCapacity);

// View 8's hooks.
int32_t ListEditViewOpen(const ::AppViewEntry* row);
void ListEditViewLeave(const ::AppViewEntry* next);
void ListEditViewSave(const ::AppViewEntry* row, uint32_t* length, const void** buffer);
void ListEditViewRestore(const ::AppViewEntry* row, const void* buffer, uint32_t length);
// The list editor modally over list (null: every list) with that first visible list; the editor
// owns the list.
void RunListEditorModal(int32_t firstList, VariableList* list);
// EDITLIST on Ln: every list, first visible list n − 1 (9 for L0).
void RunListEditorOnSlot(int32_t slot);
void InstallListEditor();

}  // namespace listview
