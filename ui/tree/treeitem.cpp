/*
 * Builds and edits a tree linked by parent, first child and sibling pointers, and walks it in
 * display order. Init appends items, Destroy takes them out, and both keep the sibling links
 * consistent in the two directions. The visible walks depend on the collapse flag in each item,
 * while the search and containment walks ignore it. SetCheck pushes a state down through a subtree
 * and then recomputes the ancestors from their children.
 */
#include "ui/tree/treeitem.h"

#include <cstring>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"

namespace {

// Replaces only the two state bits: flags 0x09 with state 2 become 0x0D, so the check-box and
// collapse bits survive.
void SetState(TreeItem* item, int32_t state) {
  item->flags = static_cast<uint8_t>((item->flags & ~TREE_ITEM_CHECK_MASK) |
                                     ((state << TREE_ITEM_CHECK_SHIFT) & TREE_ITEM_CHECK_MASK));
}

void SetSubtreeState(TreeItem* item, int32_t state) {
  SetState(item, state);
  for (TreeItem* child = item->firstChild; child; child = child->nextSibling) SetSubtreeState(child, state);
}

// The state all children share, or mixed when they differ.
int32_t CommonChildState(const TreeItem* item) {
  // Only direct children are read, which is enough once their own states are up to date. States 1,
  // 1, 0 give mixed, and so does a single mixed child.
  const TreeItem* child = item->firstChild;
  if (!child) return TreeItem::CheckState(item);
  int32_t common = TreeItem::CheckState(child);
  for (child = child->nextSibling; child; child = child->nextSibling)
    if (TreeItem::CheckState(child) != common) return TREE_MIXED;
  return common;
}

}  // namespace

void TreeItem::Init(TreeItem* item, const char16_t* text, TreeItem* parent, int16_t id, int32_t checkState) {
  // Everything is overwritten, links included, so an item that is already in a tree must not be
  // passed here.
  std::memset(item, 0, sizeof *item);
  WideCopyN(item->text, text, TREE_ITEM_TEXT_UNITS + 1);
  item->id = id;
  item->flags = TREE_ITEM_COLLAPSED;
  if (checkState != TREE_NO_CHECK_BOX) {
    item->flags |= TREE_ITEM_HAS_CHECK;
    SetState(item, checkState);
  }
  item->parent = parent;
  item->depth = parent ? static_cast<int8_t>(parent->depth + 1) : 0;
  if (!parent) return;
  // The sibling list is walked to its end for each append, so items keep the order in which they
  // are added. The parent's check state is not recomputed.
  TreeItem* last = parent->firstChild;
  if (!last) {
    parent->firstChild = item;
    return;
  }
  while (last->nextSibling) last = last->nextSibling;
  last->nextSibling = item;
  item->previousSibling = last;
}

void TreeItem::Init(TreeItem* item, uint32_t textId, TreeItem* parent, int16_t id, int32_t checkState) {
  Init(item, GetLangString(textId), parent, id, checkState);
}

TreeItem* TreeItem::FindById(TreeItem* item, int16_t id) {
  if (!item) return nullptr;
  if (item->id == id) return item;
  for (TreeItem* child = item->firstChild; child; child = child->nextSibling)
    if (TreeItem* found = FindById(child, id)) return found;
  return nullptr;
}

// Climbs from other towards the root, so the cost is the depth of other rather than the size of
// the subtree.
bool TreeItem::Contains(const TreeItem* item, const TreeItem* other) {
  if (!item || !other) return false;
  for (const TreeItem* up = other->parent; up; up = up->parent)
    if (up == item) return true;
  return false;
}

bool TreeItem::IsBefore(const TreeItem* other, const TreeItem* item) {
  if (!other || !item) return false;
  // At each level, from the item upwards, looks through the earlier siblings and their subtrees,
  // then at the parent. Collapsed items count too, and an item is not before itself.
  for (const TreeItem* at = item; at; at = at->parent) {
    for (const TreeItem* before = at->previousSibling; before; before = before->previousSibling)
      if (before == other || Contains(before, other)) return true;
    if (at->parent == other) return true;
  }
  return false;
}

TreeItem* TreeItem::NextVisible(const TreeItem* item) {
  if (!item) return nullptr;
  if (!IsCollapsed(item)) return item->firstChild;
  for (const TreeItem* at = item; at; at = at->parent)
    if (at->nextSibling) return at->nextSibling;
  return nullptr;
}

TreeItem* TreeItem::PreviousVisible(const TreeItem* item) {
  if (!item) return nullptr;
  TreeItem* shown = item->previousSibling;
  // The parent is returned even when it is a root the control does not show, so callers must check
  // for that.
  if (!shown) return item->parent;
  while (!IsCollapsed(shown) && shown->firstChild) {
    shown = shown->firstChild;
    while (shown->nextSibling) shown = shown->nextSibling;
  }
  return shown;
}

void TreeItem::SetCheck(TreeItem* item, int32_t state, TreeCheckHook hook) {
  if (!item || !HasCheckBox(item)) return;
  // A mixed item toggles to checked.
  if (state == TREE_TOGGLE) state = CheckState(item) == TREE_CHECKED ? TREE_UNCHECKED : TREE_CHECKED;
  SetSubtreeState(item, state);
  for (TreeItem* up = item->parent; up; up = up->parent) {
    // The hook is asked before the ancestor changes and gets the state set on the item, not the
    // ancestor's own; stopping leaves this ancestor and those above it as they were.
    if (hook && hook(up, state)) return;
    int32_t common = CommonChildState(up);
    // Ancestors further up depend on this one's state alone, so when it stays the same they need
    // no update.
    if (common == CheckState(up)) return;
    SetState(up, common);
  }
}

void TreeItem::Destroy(TreeItem* item) {
  if (!item) return;
  // Destroying a child unlinks it, which moves firstChild on to the next sibling; that is how the
  // loop advances and why the child is freed only afterwards.
  while (TreeItem* child = item->firstChild) {
    Destroy(child);
    MemFree(child);
  }
  if (item->previousSibling)
    item->previousSibling->nextSibling = item->nextSibling;
  else if (item->parent && item->parent->firstChild == item)
    item->parent->firstChild = item->nextSibling;
  if (item->nextSibling) item->nextSibling->previousSibling = item->previousSibling;
  // The neighbours were already joined to each other, so the item can now be freed without leaving
  // pointers to it in the tree.
  item->parent = item->nextSibling = item->previousSibling = nullptr;
}
