// The chooser window behind every list, menu, grid and soft-key menu: entries come from a constant
// description (TChooseItem) or its callbacks, and every event runs through one chain: the
// description's event override, the owner's callback, then the built-in behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/uishared/chooseitem.h"
#include "ui/choosers/chooserflags.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/window.h"
#include "ui/windows/windowgone.h"

class CChoose2;
class RecordStream;

// Non-zero lets the event go on.
using ChooserOwnerCallback = int32_t (*)(CChoose2* chooser, int32_t code, intptr_t argument);
// The entry its opener counts as current, from 1 (0 none).
using ChooserSelectionCallback = int32_t (*)(CChoose2* chooser);

constexpr int32_t CHOOSER_NO_SELECTION = -1;  // 0xFFFF in saved state
constexpr int32_t CHOOSER_ROW_HEIGHT = 21;
constexpr int32_t CHOOSER_TITLE_HEIGHT = 20;
constexpr int32_t CHOOSER_MAX_HEIGHT = 192;
constexpr int32_t CHOOSER_FULL_HEIGHT = 219;
constexpr int32_t CHOOSER_SCREEN_WIDTH = 320;
constexpr int32_t CHOOSER_BAR_TOP = 214;  // soft-key menus sit on it; the 5-pixel tab joins the bar
constexpr int32_t CHOOSER_TAB_GAP = 5;
constexpr int32_t CHOOSER_SCROLLBAR_WIDTH = 5;
constexpr int32_t CHOOSER_SHORTCUT_WIDTH = 7;
constexpr int32_t CHOOSER_SHORTCUT_LIMIT = 24;
constexpr int32_t CHOOSER_GRID_SHORTCUT_LIMIT = 16;
constexpr uint32_t TYPE_AHEAD_RESTART_MS = 1500;

// Sizes and positions in pixels; kept 32 bits wide in memory (long lists pass 65,535 pixels).
struct ChooserState {
  uint8_t clipFirst = 0, clipLast = 0;
  int32_t windowHeight = 0, windowWidth = 0;
  int32_t scroll = 0;
  int32_t selection = CHOOSER_NO_SELECTION;
  int32_t secondSelection = CHOOSER_NO_SELECTION;
  int32_t count = 0;
  int32_t titleHeight = 0;
  int32_t contentWidth = 0, contentHeight = 0;
  int32_t visibleHeight = 0, visibleWidth = 0;
  std::vector<int32_t> rowBottoms;
  std::vector<uint32_t> marks;  // multi-choice only
};

class CChoose2 : public Cwindow, private WindowGoneListener {
 public:
  CChoose2(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner, int32_t x, int32_t y,
           int32_t width, int32_t height);
  ~CChoose2() override;

  // Window operations.
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;
  void RefreshTitleArea() override;
  // The text shown for the highlighted entry (the preview of the variables' values).
  virtual void SetPreviewText(const char16_t* text);
  const std::u16string& PreviewText() const { return preview_; }

  // The creation steps.
  void AttachToFocus();
  void Init(const TChooseItem* description, int32_t initialSelection);
  int32_t Place(int32_t anchorWidth, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  // The creation steps before Init: flags, attach to the focus, background check, data, modal.
  void BeginCreation(uint32_t addFlags, void* data);
  // Those after it: Place, geometry, save-under, scroll the selection into view, SHOWN.
  void PlaceAndShow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t anchorWidth, bool centreOnScreen = false);
  int32_t ContentBoxWidth() const { return leftInset + state.contentWidth + rightInset; }
  int32_t ContentBoxHeight() const { return topInset + state.contentHeight + bottomInset; }
  // The four grid bytes of the description: cell width, cell height, visible rows, columns.
  void TakeGridBytes();

  // The chain; 0 when the event was consumed.
  int32_t Notify(int32_t code, intptr_t argument);

  bool IsGrid() const { return description && description->Kind() == ITEM_GRID; }
  bool IsList() const { return description && description->Kind() == ITEM_LIST; }
  int32_t Count() const { return state.count; }
  int32_t Selection() const { return state.selection; }
  const TChooseItem* EntryAt(int32_t index);
  const TChooseItem* CurrentItem();
  const char16_t* CurrentItemText();
  const char16_t* EntryText(int32_t index);
  int32_t RowTop(int32_t index) const;
  int32_t RowHeight(int32_t index) const { return RowBottom(index) - RowTop(index); }
  int32_t RowBottom(int32_t index) const;
  int32_t ContentTop() const { return topInset + state.titleHeight; }
  int32_t LastRowBottom() const { return state.rowBottoms.empty() ? 0 : state.rowBottoms.back(); }

  void SetSelection(int32_t index);
  void SelectIndex(int32_t index);
  void SetSecondSelection(int32_t index);
  void ScrollSelectionIntoView();
  void ScrollToSelection() { ScrollSelectionIntoView(); }
  void SetMark(int32_t index);
  int32_t IsMarked(int32_t index) const;
  int32_t PickIndex(int32_t index);
  void Reload();
  void ExchangeState(RecordStream* stream);

  // Input helpers.
  int32_t DirectSelect(const WindowEvent* event);
  int32_t ListHitTest(int32_t y) const;
  int32_t GridHitTest(int32_t x, int32_t y) const;

  ChooserOwnerCallback owner = nullptr;
  int32_t topInset = 0, rightInset = 0, leftInset = 0, bottomInset = 0;
  int32_t requestedX = 0, requestedY = 0;
  int16_t softKey = -1;
  uint16_t cellWidth = 0, cellHeight = 0, visibleRows = 0, columns = 0;
  std::vector<uint16_t> columnWidths;
  uint8_t hasSubmenus = 0;
  int32_t lastCode = CHOOSE_INIT;
  const TChooseItem* description = nullptr;
  uint8_t savedAlpha[3] = {};
  char16_t typeAhead[8] = {};
  uint32_t typeAheadTime = 0;
  ChooserState state;
  int32_t level = 0;
  TitleIconCallback titleCallback = nullptr;  // the title row's icons
  ChooserSelectionCallback selectionCallback = nullptr;

 private:
  friend int32_t ChooserBuiltin(CChoose2* chooser, int32_t code, intptr_t argument);
  friend void PaintList(CChoose2* chooser, uint32_t paintFlags);
  // Entries that read the window handed over as the data (a toolbox's owner) stop reading it.
  void WindowGone(Cwindow* window) override;
  void BuildState();
  void LayOutColumns(int32_t width);
  // To the next selectable entry step away, wrapping, at most count tries.
  int32_t MoveSelection(int32_t step);
  int32_t OpenSubmenu(const TChooseItem* entry);
  int32_t PickText(const char16_t* text);
  int32_t OnPointerInside(WindowEvent* event, int32_t localX, int32_t localY);
  int32_t OnPointerOutside(WindowEvent* event, int32_t screenX, int32_t screenY);
  std::u16string preview_;
  std::u16string pickedText_;
};

// The built-in stage of the chain (the list and grid behaviour); 0 when handled.
int32_t ChooserBuiltin(CChoose2* chooser, int32_t code, intptr_t argument);
// The data pointer handed over at creation (a submenu's is its parent's).
void* ChooserData(const CChoose2* chooser);
// The size of one entry row: the description's measure override, else by kind.
int32_t TChooseItemMeasure(CChoose2* chooser, const TChooseItem* description, const TChooseItem* entry,
                           int32_t index, int32_t* width, int32_t* height);
// A submenu (list or grid by the description) of parent at (x, y), owning block.
CChoose2* CreateSubmenu(CChoose2* parent, const TChooseItem* description, int32_t x, int32_t y, void* block);

// Paint flags of the draw routines.
constexpr uint32_t PAINT_SIZE_MASK = 0xFF;
constexpr uint32_t PAINT_SELECTED = 0x200;
constexpr uint32_t PAINT_SECOND = 0x400;
constexpr uint32_t PAINT_MARK_COLUMN = 0x800;
constexpr uint32_t PAINT_WHOLE = 0x1000;
constexpr uint32_t PAINT_FOCUSED = 0x2000;
constexpr uint32_t PAINT_MULTI = 0x8000;
constexpr uint32_t PAINT_MANY = 0x10000;
uint32_t MakeItemPaintFlags(int32_t fontSize, int32_t selected, int32_t second, int32_t markColumn, int32_t whole,
                            int32_t focused, int32_t multi, int32_t many);
// The entry's draw override, else the built-in look by kind (a description with PAINT_WHOLE: the
// whole chooser).
int32_t TChooseItemDraw(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width,
                        int32_t height, uint32_t paintFlags, int32_t index);
// The shortcut label of entry index in the 7-pixel column at (x, y).
void DrawShortcutLabel(CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height, int32_t index);
// The label character of entry index (0 for none).
char16_t ShortcutLabel(const CChoose2* chooser, int32_t index);

// The entry index of a description (get-entry callback, else the entries array); null outside.
const TChooseItem* ChooserGetItem(const TChooseItem* description, CChoose2* chooser, int32_t index);
int32_t ChooserItemCount(const TChooseItem* description, CChoose2* chooser);
// An entry of a list or grid description; any other record is its own entry.
const TChooseItem* EntryOf(const TChooseItem* description, int32_t index);
// The entry's text by kind; null for no text.
const char16_t* MenuItemText(const TChooseItem* entry, CChoose2* chooser, int32_t index);
// A copy with control characters shown as arrows; empty for a null text.
std::u16string MakeDisplayText(const char16_t* text);
// Type-ahead on a description: the index found from start on, or start.
int32_t FindByPrefix(const TChooseItem* description, int32_t start, char16_t* buffer, uint32_t* time,
                     const char16_t* text);
// Destroys the chooser and its owners down to level 0; the window that opened the menu.
Cwindow* CloseChoosers(CChoose2* chooser);
void CloseFocusedChoosers();
CChoose2* GetFocusedChooser();
