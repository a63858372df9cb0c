// One item of a tree control: its links, its label, the owner's id and the check and collapse
// flags. Pure data and the item walks; drawing and input belong to the control.
// Items come from the system heap (MemAlloc); Destroy frees an item's descendants with MemFree.
#pragma once

#include <cstdint>

constexpr int32_t TREE_ITEM_TEXT_UNITS = 40;

// Flags.
constexpr uint8_t TREE_ITEM_HAS_CHECK = 0x01;  // the item has a check box
constexpr uint8_t TREE_ITEM_CHECK_MASK = 0x06;  // bits 1-2: the check state
constexpr int32_t TREE_ITEM_CHECK_SHIFT = 1;
constexpr uint8_t TREE_ITEM_COLLAPSED = 0x08;  // its children are not shown

// Check states; NO_CHECK_BOX is only an argument of Init, TOGGLE only one of SetCheck.
constexpr int32_t TREE_NO_CHECK_BOX = -1;
constexpr int32_t TREE_TOGGLE = -1;
constexpr int32_t TREE_UNCHECKED = 0;
constexpr int32_t TREE_CHECKED = 1;
constexpr int32_t TREE_MIXED = 2;

struct TreeItem;
// Asked for each ancestor on the way up from a changed item; a non-zero answer ends the walk.
using TreeCheckHook = int32_t (*)(TreeItem* ancestor, int32_t state);

struct TreeItem {
  TreeItem* parent;  // null for the root
  TreeItem* firstChild;
  TreeItem* nextSibling;
  TreeItem* previousSibling;
  // The label; the unit after the 40 label units is always 0, so the text is always terminated.
  char16_t text[TREE_ITEM_TEXT_UNITS + 1];
  int16_t id;  // the owner's identifier
  uint8_t flags;
  int8_t depth;  // 0 without a parent, else the parent's depth + 1

  // Appends item as the last child of parent (a root when parent is null), with at most 40 units of
  // text, the id, the depth and the flags: check state −1 gives no check box, 0, 1 or 2 a check box
  // in that state; every new item is collapsed.
  static void Init(TreeItem* item, const char16_t* text, TreeItem* parent, int16_t id, int32_t checkState);
  // The same with the label looked up by language text identifier.
  static void Init(TreeItem* item, uint32_t textId, TreeItem* parent, int16_t id, int32_t checkState);

  // The item itself when its id matches, else the first match in its subtree, depth first; or null.
  static TreeItem* FindById(TreeItem* item, int16_t id);
  // Whether other lies in item's subtree (item itself excluded).
  static bool Contains(const TreeItem* item, const TreeItem* other);
  // Whether other comes before item in display order or is one of its ancestors.
  static bool IsBefore(const TreeItem* other, const TreeItem* item);
  // The item shown after item: the first child when item is expanded (null for an expanded item
  // without children), else the next sibling of item or of its nearest ancestor that has one.
  static TreeItem* NextVisible(const TreeItem* item);
  // The item shown before item: the previous sibling's last shown descendant, or the parent.
  static TreeItem* PreviousVisible(const TreeItem* item);
  // Items with a check box only. State −1 toggles (checked becomes unchecked, anything else
  // checked). The item and its subtree take the state; then each ancestor in turn, unless the hook
  // stops the walk, takes the common state of its children (mixed when they differ), and the walk
  // ends at the first ancestor whose state does not change.
  static void SetCheck(TreeItem* item, int32_t state, TreeCheckHook hook);
  // Unlinks item from its parent and siblings and destroys and frees its descendants; the caller
  // frees item itself.
  static void Destroy(TreeItem* item);

  static bool HasCheckBox(const TreeItem* item) { return (item->flags & TREE_ITEM_HAS_CHECK) != 0; }
  static int32_t CheckState(const TreeItem* item) { return (item->flags & TREE_ITEM_CHECK_MASK) >> TREE_ITEM_CHECK_SHIFT; }
  static bool IsCollapsed(const TreeItem* item) { return (item->flags & TREE_ITEM_COLLAPSED) != 0; }
};
