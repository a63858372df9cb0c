// The tree control: a window that fills its parent and shows a tree of items one per row, with
// connector lines, expand boxes, optional check boxes and a selection, browsed by the arrow keys and
// the touch screen. It owns the item tree from its creation on.
#pragma once

#include <cstdint>

#include "ui/tree/treeitem.h"
#include "ui/windows/window.h"

class CTreeControl;

// Kind 1: the item's check box was tapped; kind 0: the selected item was activated.
using TreeItemCallback = int32_t (*)(TreeItem* item, int32_t kind);
constexpr int32_t TREE_CALLBACK_ACTIVATE = 0;
constexpr int32_t TREE_CALLBACK_CHECK = 1;
// Drawn over a row: phase 1 before the row's own drawing, 0 after it; x positions of the expander,
// the check box and the text, the row's y inside its viewport and the row height.
using TreeRowHook = void (*)(CTreeControl* control, TreeItem* item, int32_t phase, int32_t expanderX, int32_t checkX,
                             int32_t textX, int32_t y, int32_t rowHeight);

constexpr int32_t TREE_ROW_FONT_SIZE = 4;  // the row height is this size's line height + 1
constexpr int32_t TREE_CHECK_MARK_SIZE = 3;

struct TreeRow {
  int32_t y;          // −1: an empty row
  int32_t expanderX;  // −1: the item has no children
  int32_t checkX;     // −1: the item has no check box
  TreeItem* item;
};

class CTreeControl : public Cwindow {
 public:
  // Covers the parent, raises itself and takes the focus; selects the root when it is shown or has
  // no children, else its first child. title may be null (no title bar).
  static CTreeControl* Create(Cbitmap* parent, const char16_t* title, TreeItemCallback callback, TreeItem* root,
                              int32_t showRoot);
  ~CTreeControl() override;

  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  void RefreshTitleArea() override;

  // 0 for a null item or the hidden root; else it is selected, its ancestors expanded, scrolled
  // into view → 1.
  int32_t Select(TreeItem* item);
  // Items of depth level − 1 and deeper are collapsed, so that level rows of depth stay open; a
  // selection that this hides moves to its shown ancestor.
  void CollapseToLevel(int32_t level);
  void BuildRows();

  int32_t RowHeight() const { return rowHeight; }
  int32_t FirstRowY() const { return title ? TITLE_STRIP_HEIGHT : 0; }
  TreeItem* Root() const { return root; }
  TreeItem* Selected() const { return selected; }
  TreeItem* TopItem() const { return topItem; }
  int32_t TopOffset() const { return topOffset; }
  const TreeRow* Rows() const { return rows; }
  int32_t RowCount() const { return rowCount; }
  // The last row that holds an item, or null.
  const TreeRow* LastUsedRow() const;

  TreeRowHook rowHook = nullptr;  // set by the owner after creation

 private:
  CTreeControl(Cbitmap* parent, const char16_t* title, TreeItemCallback callback, TreeItem* root, int32_t showRoot);
  void Normalise();
  void Tap(int32_t x, int32_t y);
  int32_t RunKey(uint32_t key);
  static uint32_t KeyAction(Cwindow* focus, uintptr_t argument, uint32_t keyCode);
  TreeItem* LastShown() const;
  void PaintRow(const TreeRow& row);

  int32_t rowHeight = 0;
  uint8_t showRoot = 0;
  TreeItem* selected = nullptr;
  TreeItem* topItem = nullptr;
  char16_t* title = nullptr;  // owned copy
  TreeItemCallback callback = nullptr;
  int32_t topOffset = 0;
  TreeRow* rows = nullptr;
  int32_t rowCount = 0;
  TreeItem* root = nullptr;
};

// The focused window when it is a tree control, else null.
CTreeControl* FocusedTreeControl();
