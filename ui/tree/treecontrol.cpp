/*
 * Shows a tree of items as a scrolled list of equal-height rows and changes it by keys, taps and
 * drags. The scroll position is a pair, topItem and topOffset; the offset shifts the first row in
 * pixels and comes to rest at zero or below. BuildRows turns that pair into the row table that
 * painting, hit tests and selection read, so it must run again after the pair or a collapse flag
 * changes. Normalise brings a pair that ran past either end back into range. The collapse flags
 * live in the items themselves, so the item walks follow them directly.
 */
#include "ui/tree/treecontrol.h"

#include <algorithm>
#include <new>

#include "core/memory.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_OK = 30;
constexpr char16_t CHECK_MARK[] = u"\u2713";

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// Null text and a failed allocation both give null, which the control treats as having no title
// strip. The terminator is copied too, and the caller's text need not outlive the control.
char16_t* CopyTitle(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  auto* copy = static_cast<char16_t*>(MemAlloc((n + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  std::copy(text, text + n + 1, copy);
  return copy;
}

int32_t FontSizeSetting() { return GetDefaultFontSize(); }

}  // namespace

CTreeControl::CTreeControl(Cbitmap* parent, const char16_t* titleText, TreeItemCallback itemCallback,
                           TreeItem* treeRoot, int32_t show)
    : Cwindow(parent, 0, 0, parent ? parent->width : 0, parent ? parent->height : 0) {
  backgroundColour = GetThemeColor();
  flags |= WINDOW_NO_TEXT;
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // Set before BuildRows runs, because FirstRowY reads it to place the first row below the strip.
  title = CopyTitle(titleText);
  callback = itemCallback;
  root = treeRoot;
  showRoot = show ? 1 : 0;
  selected = topItem = (showRoot || !root || !root->firstChild) ? root : root->firstChild;
  rowHeight = GetLineHeight(TREE_ROW_FONT_SIZE) + 1;
  // Rounds up so that a partly visible last row counts: height 210 with rows of 20 gives (210 +
  // 19) / 20 = 11.
  rowCount = rowHeight > 0 ? (height + rowHeight - 1) / rowHeight : 0;
  if (rowCount > 0) rows = static_cast<TreeRow*>(MemAlloc(sizeof(TreeRow) * size_t(rowCount)));
  // Without row memory the count of zero makes the loops over rows do nothing; the control still
  // exists but shows no items.
  if (!rows) rowCount = 0;
  BuildRows();
}

CTreeControl* CTreeControl::Create(Cbitmap* parent, const char16_t* titleText, TreeItemCallback itemCallback,
                                   TreeItem* treeRoot, int32_t show) {
  auto* control = new (std::nothrow) CTreeControl(parent, titleText, itemCallback, treeRoot, show);
  // The tree is untouched on this path, so it still belongs to the caller.
  if (!control) return nullptr;
  control->Raise();
  if (gDesktop) gDesktop->SetFocus(control);
  return control;
}

CTreeControl::~CTreeControl() {
  // Destroy frees only the descendants, so the root itself is freed separately.
  if (root) {
    TreeItem::Destroy(root);
    MemFree(root);
  }
  MemFree(rows);
  MemFree(title);
  // The focus is handed back only while this control still holds it; a window that took it in the
  // meantime keeps it.
  if (gDesktop && gDesktop->GetFocus(0) == this && previousFocus) gDesktop->SetFocus(previousFocus);
}

// Used rows fill the table from index 0 without gaps, and the first null item ends them; the other
// loops over rows rely on this. The x positions grow by one row height per depth: at depth 2 with
// rows of 20, the expander is at 40 and the check box at 60.
void CTreeControl::BuildRows() {
  for (int32_t i = 0; i < rowCount; ++i) rows[i] = {-1, -1, -1, nullptr};
  int32_t y = topOffset + FirstRowY();
  TreeItem* p = topItem;
  for (int32_t i = 0; p && i < rowCount && y < height; ++i) {
    const int32_t d = p->depth * rowHeight;
    rows[i] = {y, p->firstChild ? d : -1, TreeItem::HasCheckBox(p) ? d + rowHeight : -1, p};
    p = TreeItem::NextVisible(p);
    y += rowHeight;
  }
}

const TreeRow* CTreeControl::LastUsedRow() const {
  const TreeRow* last = nullptr;
  for (int32_t i = 0; i < rowCount && rows[i].item; ++i) last = &rows[i];
  return last;
}

TreeItem* CTreeControl::LastShown() const {
  TreeItem* p = root;
  if (!p) return nullptr;
  // Follows the display order from the root to its end, so the cost grows with the number of shown
  // items, not with the window height.
  for (TreeItem* next = TreeItem::NextVisible(p); next; next = TreeItem::NextVisible(p)) p = next;
  return p;
}

void CTreeControl::Normalise() {
  // Turns whole rows scrolled off the top into steps of topItem: with rows of 20, an offset of -45
  // becomes -25 and then -5, two items further on.
  while (topOffset < -rowHeight) {
    TreeItem* next = TreeItem::NextVisible(topItem);
    if (!next) {
      topOffset = 0;
      break;
    }
    topItem = next;
    topOffset += rowHeight;
  }
  BuildRows();
  // If the last shown item ends above the window's bottom, the rows move down to close the gap.
  // This can make the offset positive, which the next loop resolves, so the order of the two steps
  // matters.
  if (const TreeRow* last = LastUsedRow()) {
    const int32_t bottom = last->y + rowHeight;
    if (bottom < height && last->item == LastShown()) topOffset += height - bottom;
  }
  // A positive offset means space above the first row. Earlier items fill it, 30 becoming 10 and
  // then -10 with rows of 20, until the first showable item is on top, where the offset is cut to
  // 0. A hidden root must not become the top item.
  while (topOffset > 0) {
    const bool atStart = !topItem->parent || (!topItem->previousSibling && topItem->parent == root && !showRoot);
    if (atStart) {
      topOffset = 0;
      break;
    }
    topItem = TreeItem::PreviousVisible(topItem);
    topOffset -= rowHeight;
  }
  BuildRows();
}

int32_t CTreeControl::Select(TreeItem* item) {
  if (!item || (item == root && !showRoot)) return 0;
  selected = item;
  // Ancestors are opened before the rows are built, or the item could not appear in them.
  for (TreeItem* a = item->parent; a; a = a->parent) a->flags &= ~TREE_ITEM_COLLAPSED;
  BuildRows();
  int32_t index = -1;
  for (int32_t i = 0; i < rowCount && rows[i].item; ++i) {
    if (rows[i].item == item) {
      index = i;
      break;
    }
  }
  // The first row may be partly scrolled off; a zero offset shows it whole.
  if (index == 0) {
    topOffset = 0;
  } else if (rowCount > 0 && rows[0].item && TreeItem::IsBefore(item, rows[0].item)) {
    topItem = item;
    topOffset = 0;
  } else if (index > 0) {
    const int32_t bottom = rows[index].y + rowHeight;
    if (bottom > height) {
      // Moves the rows so that this one ends at the window's bottom.
      topOffset += height - bottom;
      Normalise();
    }
  } else {
    // Below the rows: the item goes on the last full row.
    int32_t space = height - rowHeight - FirstRowY();
    // Walks back from the item until the rows above it fill the space, and the remainder becomes
    // the offset. With height 100, rows of 20 and a first row at 15, the space is 65; four steps
    // back leave -15, so the item starts at 15 - 15 + 80 = 80 and ends exactly at 100.
    TreeItem* top = item;
    while (space > 0) {
      TreeItem* previous = TreeItem::PreviousVisible(top);
      if (!previous || (previous == root && !showRoot)) {
        space = 0;
        break;
      }
      top = previous;
      space -= rowHeight;
    }
    topItem = top;
    topOffset = space;
  }
  BuildRows();
  MarkWindowTreeForRedraw(this);
  return 1;
}

void CTreeControl::CollapseToLevel(int32_t level) {
  if (!root) return;
  level = std::max(level, 1);  // the top level always shows
  for (TreeItem* p = root; p; ) {
    // The walk descends only while the depth is below level - 1. With a root of depth 0 and level
    // 2, the root's children are collapsed, while items below them keep their own flags. Nothing
    // is expanded here.
    if (p->depth >= level - 1 && p->firstChild && p != root) p->flags |= TREE_ITEM_COLLAPSED;
    // Depth first over the whole tree, collapsed or not.
    if (p->firstChild && p->depth < level - 1) {
      p = p->firstChild;
      continue;
    }
    while (p && !p->nextSibling) p = p->parent;
    if (p) p = p->nextSibling;
  }
  // A selection that is no longer shown moves to its shown ancestor.
  TreeItem* shown = selected;
  // The climb goes all the way up, so the last match is the outermost collapsed ancestor, the one
  // that is still shown. The top item is moved by the same rule below.
  for (TreeItem* a = selected ? selected->parent : nullptr; a; a = a->parent) {
    if (TreeItem::IsCollapsed(a)) shown = a;
  }
  if (shown && shown != selected) selected = shown;
  if (topItem) {
    TreeItem* top = topItem;
    for (TreeItem* a = topItem->parent; a; a = a->parent) {
      if (TreeItem::IsCollapsed(a)) top = a;
    }
    topItem = top;
  }
  topOffset = 0;
  Normalise();
  if (selected) Select(selected);
}

// Takes the control from the focus window passed in and ignores any other window type. The result
// is 1 even when the selection could not move.
uint32_t CTreeControl::KeyAction(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  auto* control = dynamic_cast<CTreeControl*>(focus);
  if (!control) return 0;
  control->RunKey(keyCode & 0xFF);
  return 1;
}

int32_t CTreeControl::RunKey(uint32_t key) {
  if (!selected) return 0;
  // Steps for one page: 200 pixels below the strip with rows of 20 give ten.
  const int32_t pageSteps = rowHeight > 0 ? (height - TITLE_STRIP_HEIGHT) / rowHeight : 0;
  auto atStart = [this](TreeItem* p) { return !p || (p == root && !showRoot); };
  switch (key) {
    case KEY_UP: {
      TreeItem* p = TreeItem::PreviousVisible(selected);
      return atStart(p) ? 0 : Select(p);
    }
    case KEY_DOWN:
      return Select(TreeItem::NextVisible(selected));
    case KEY_SHIFT_UP: {
      // The first press only goes to the edge of the current view; a press with the selection
      // already there moves a page. Shift-down mirrors this with the last used row.
      if (selected != topItem) return Select(topItem);
      TreeItem* p = selected;
      for (int32_t i = 0; i < pageSteps; ++i) {
        TreeItem* previous = TreeItem::PreviousVisible(p);
        if (atStart(previous)) break;
        p = previous;
      }
      return Select(p);
    }
    case KEY_SHIFT_DOWN: {
      const TreeRow* last = LastUsedRow();
      if (last && selected != last->item) return Select(last->item);
      TreeItem* p = selected;
      for (int32_t i = 0; i < pageSteps; ++i) {
        TreeItem* next = TreeItem::NextVisible(p);
        if (!next) break;
        p = next;
      }
      return Select(p);
    }
    default:
      return 0;
  }
}

int32_t CTreeControl::OnKey(WindowEvent* event) {
  if (event->type != EVENT_KEY) return 0;
  const uint8_t key = EventKeyCode(*event);
  switch (key) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_SHIFT_UP:
    case KEY_SHIFT_DOWN:
      RunKeyAction(event, this, KeyAction, 0);
      return 1;
    case KEY_LEFT:
      if (!selected) return 1;
      // Left first closes an open item, and only on a closed or childless one goes to the parent.
      // Select refuses a hidden root, so the selection stays at the top level.
      if (selected->firstChild && !TreeItem::IsCollapsed(selected)) {
        selected->flags |= TREE_ITEM_COLLAPSED;
        BuildRows();
        MarkWindowTreeForRedraw(this);
      } else if (selected->parent) {
        Select(selected->parent);
      }
      return 1;
    case KEY_RIGHT:
      // Childless items must keep their collapsed flag, because NextVisible returns null after an
      // expanded item without children and the row list would end there.
      if (selected && selected->firstChild) {
        selected->flags &= ~TREE_ITEM_COLLAPSED;
        BuildRows();
        MarkWindowTreeForRedraw(this);
      }
      return 1;
    case KEY_OK:
      if (callback && selected) callback(selected, TREE_CALLBACK_ACTIVATE);
      return 1;
    case KEY_ALPHA_UP:
      Select(showRoot ? root : (root ? root->firstChild : nullptr));
      return 1;
    case KEY_ALPHA_DOWN:
      Select(LastShown());
      return 1;
    default:
      return IsDialogNavKey(event);
  }
}

void CTreeControl::Tap(int32_t x, int32_t y) {
  const TreeRow* row = nullptr;
  for (int32_t i = 0; i < rowCount && rows[i].item; ++i) {
    // Rows run downwards, so the first one whose bottom lies below y is the hit; a tap under the
    // last row finds none.
    if (rows[i].y + rowHeight > y) {
      row = &rows[i];
      break;
    }
  }
  if (!row) return;
  TreeItem* item = row->item;
  if (item->firstChild && x >= row->expanderX && x < row->expanderX + rowHeight) {
    item->flags ^= TREE_ITEM_COLLAPSED;
    // Closing an item over the selection would hide it, so the item takes the selection.
    if (TreeItem::IsCollapsed(item) && TreeItem::Contains(item, selected)) selected = item;
    Normalise();
  } else if (row->checkX >= 0 && x >= row->checkX && x < row->checkX + rowHeight) {
    // The callback must leave the control alive, since the window is marked for redraw after it
    // returns.
    if (callback) callback(item, TREE_CALLBACK_CHECK);
  } else if (item != selected) {
    Select(item);
  } else if (callback) {
    callback(item, TREE_CALLBACK_ACTIVATE);
  }
  MarkWindowTreeForRedraw(this);
}

int32_t CTreeControl::OnPointer(WindowEvent* event, int32_t) {
  if (event->type == EVENT_TAP) {
    Tap(EventX(*event), EventY(*event));
    return 1;
  }
  if (event->type == EVENT_DRAG) {
    const int32_t dy = int32_t(event->words[1]);
    if (!topItem) return 0;
    const int32_t oldOffset = topOffset;
    TreeItem* oldFirst = rowCount > 0 ? rows[0].item : nullptr;
    topOffset += dy;
    for (int32_t i = 0; i < rowCount && rows[i].item; ++i) rows[i].y += dy;
    Normalise();
    // The offset alone is not enough: with rows of 20, dragging by -20 from offset -5 gives -25,
    // normalised back to -5 but with the next item on top.
    const int32_t changed = (topOffset != oldOffset || (rowCount > 0 && rows[0].item != oldFirst)) ? 1 : 0;
    if (changed) MarkWindowTreeForRedraw(this);
    return changed;
  }
  return 0;
}

void CTreeControl::PaintRow(const TreeRow& row) {
  const int32_t h = rowHeight;
  TreeItem* item = row.item;
  const int32_t top = std::max(row.y, FirstRowY());
  // Part of the row hidden under the title strip. A row at 10 with the strip ending at 15 has a
  // cut of 5, so the viewport starts at 15 and the row is drawn from -5 inside it.
  const int32_t cut = top - row.y;
  const int32_t viewHeight = std::min(h - cut, height - top);
  if (viewHeight <= 0) return;
  PushViewport(width, viewHeight, x, y + top);
  const int32_t ry = -cut;  // the row's y inside the viewport
  const int32_t d = item->depth * h;
  const int32_t c = d + h;
  const int32_t t = TreeItem::HasCheckBox(item) ? c + h : c;
  const uint16_t text = Colour(305);
  const uint16_t background = Colour(307);
  DrawRect(0, ry, width, h, background, background);
  // Called after the background fill, which would otherwise wipe out what the hook draws.
  if (rowHook) rowHook(this, item, 1, d, c, t, ry, h);
  const int32_t mid = ry + h / 2;
  if (item != root) {
    // The line runs on to the row's bottom only when a sibling follows; the last child's line
    // stops at the middle. The loop below continues the lines of ancestors that have later
    // siblings through this row.
    DrawVLine(d + h / 2, ry, item->nextSibling ? ry + h - 1 : mid, text);
    DrawHLine(d + h / 2, d + h, mid, text);
    for (TreeItem* a = item->parent; a; a = a->parent) {
      if (a->nextSibling && a != root) DrawVLine(a->depth * h + h / 2, ry, ry + h - 1, text);
    }
  }
  if (item->firstChild) {
    DrawRect(d + 3, ry + 3, h - 6, h - 6, text, background);
    DrawHLine(d + 5, d + h - 6, mid, text);
    // The horizontal stroke is always there, so this one turns the minus of an open item into a
    // plus.
    if (TreeItem::IsCollapsed(item)) DrawVLine(d + h / 2, ry + 5, ry + h - 6, text);
  }
  const int32_t size = FontSizeSetting();
  const int32_t lineHeight = GetLineHeight(size);
  if (TreeItem::HasCheckBox(item)) {
    int32_t markWidth = 0;
    MeasureText(this, CHECK_MARK, &markWidth, nullptr, TREE_CHECK_MARK_SIZE, 0x7FFFFFFF, 1, 0, 0, 0);
    const int32_t boxX = c + (h - markWidth) / 2;
    DrawRect(boxX, ry + 1, markWidth, h - 2, text, background);
    // An unchecked item shows the empty box; a mixed one gets the same mark as a checked one, in
    // another colour.
    const int32_t state = TreeItem::CheckState(item);
    if (state == TREE_CHECKED || state == TREE_MIXED) {
      const uint16_t markColour = state == TREE_CHECKED ? text : Colour(311);
      const TextStyle style = PackTextStyle(size, TEXT_WIDTH_TO_EDGE, 0, markColour, 0, background, 0, 0, 0, 0,
                                            TEXT_NO_LIMIT, 0, 0, 0, 0, 0, 0);
      DrawText(this, CHECK_MARK, boxX, ry + (h - lineHeight) / 2, style.attributes, style.colours);
    }
  }
  const uint16_t fill = item == selected ? Colour(309) : background;
  // The width goes into a packed style, so it is held between 0 and the largest value the mask can
  // carry, even when deep nesting puts the row start past the window's edge.
  const int32_t field = std::clamp(width - d, 0, int32_t(TEXT_WIDTH_MASK));
  const TextStyle style =
      PackTextStyle(size, field, 0, text, 1, fill, 0, 1, 0, 0, TEXT_NO_LIMIT, 0, 0, 0, 0, 0, 0);
  DrawText(this, item->text, t, ry + (h - lineHeight) / 2, style.attributes, style.colours);
  if (rowHook) rowHook(this, item, 0, d, c, t, ry, h);
  PopViewport();
}

// Rebuilds the rows first, so flags changed from outside show up. The area below the last row is
// cleared because no row paints it.
void CTreeControl::Paint() {
  BuildRows();
  const TreeRow* last = LastUsedRow();
  for (const TreeRow* row = last; row && row >= rows; --row) PaintRow(*row);
  const int32_t below = last ? last->y + rowHeight : FirstRowY();
  if (below < height) DrawRect(0, below, width, height - below, Colour(307), Colour(307));
  if (title) DrawViewTitleBar(this, 0, 0, width, title, nullptr, 1);
}

void CTreeControl::RefreshTitleArea() {
  if (title) RefreshStatusArea(this);
}

CTreeControl* FocusedTreeControl() { return FocusedAs<CTreeControl>(); }
