// The tree control: rows from the top item, selection with scrolling, keys, taps on expanders and
// check boxes, dragging, and the row painting.
#include "ui/tree/treecontrol.h"

#include <string>
#include <vector>

#include "core/memory.h"
#include "ui/fonts/fontengine.h"
#include "ui/windows/keycodes.h"
#include "window_fixture.h"

namespace {

std::vector<std::pair<int16_t, int32_t>> g_calls;

int32_t RecordCall(TreeItem* item, int32_t kind) {
  g_calls.emplace_back(item->id, kind);
  return 1;
}

class TreeControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_calls.clear();
    view = NewWindow(desktop, 0, 0, 320, 220);
    desktop->SetFocus(view);
  }
  void TearDown() override {
    desktop->StopKeyRepeat();
    delete control;
    delete view;
    WindowTest::TearDown();
  }
  static TreeItem* Add(const char16_t* text, TreeItem* parent, int16_t id, int32_t state = TREE_NO_CHECK_BOX) {
    auto* item = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
    TreeItem::Init(item, text, parent, id, state);
    return item;
  }
  // A hidden root over A and B; B holds a chain of depth four, each level with eight leaves.
  TreeItem* MakeTree() {
    TreeItem* root = Add(u"", nullptr, -1);
    root->flags &= ~TREE_ITEM_COLLAPSED;
    root->depth = -1;
    a = Add(u"A", root, 1, TREE_UNCHECKED);
    b = Add(u"B", root, 2);
    TreeItem* level = b;
    for (int16_t d = 0; d < 4; ++d) {
      for (int16_t i = 0; i < 8; ++i) Add(u"leaf", level, int16_t(100 + d * 10 + i));
      level = Add(u"branch", level, int16_t(10 + d));
    }
    deep = Add(u"deep", level, 99);
    return root;
  }
  void Create(TreeItem* root, const char16_t* title = u"Tree") {
    control = CTreeControl::Create(view, title, RecordCall, root, 0);
    ASSERT_NE(control, nullptr);
  }
  int32_t Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    const int32_t r = control->OnKey(&e);
    desktop->StopKeyRepeat();
    return r;
  }
  int32_t Pointer(uint32_t type, int32_t x, int32_t y, int32_t word1 = 0) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    e.words[1] = uint32_t(word1);
    return control->OnPointer(&e, 0);
  }
  const TreeRow* RowOf(const TreeItem* item) const {
    for (int32_t i = 0; i < control->RowCount(); ++i) {
      if (control->Rows()[i].item == item) return &control->Rows()[i];
    }
    return nullptr;
  }

  Cwindow* view = nullptr;
  CTreeControl* control = nullptr;
  TreeItem *a = nullptr, *b = nullptr, *deep = nullptr;
};

TEST_F(TreeControlTest, HiddenRootStartsWithItsFirstChildAndCannotBeSelected) {
  TreeItem* root = MakeTree();
  Create(root);
  EXPECT_EQ(control->RowHeight(), GetLineHeight(4) + 1);
  EXPECT_EQ(control->RowHeight(), 21);
  EXPECT_EQ(control->width, 320);
  EXPECT_EQ(control->height, 220);
  EXPECT_EQ(control->RowCount(), (220 + 20) / 21);
  EXPECT_EQ(desktop->GetFocus(0), control);
  EXPECT_EQ(control->Rows()[0].item, a);
  EXPECT_EQ(control->Rows()[0].y, 20);  // below the title
  EXPECT_EQ(control->Rows()[1].item, b);
  EXPECT_EQ(control->Rows()[2].item, nullptr);  // B is collapsed
  EXPECT_EQ(control->Rows()[2].y, -1);
  EXPECT_EQ(control->Rows()[0].checkX, 21);  // depth 0: check box at one row height
  EXPECT_EQ(control->Rows()[0].expanderX, -1);
  EXPECT_EQ(control->Rows()[1].expanderX, 0);
  EXPECT_EQ(control->Selected(), a);

  EXPECT_EQ(control->Select(root), 0);
  EXPECT_EQ(control->Select(nullptr), 0);
  EXPECT_EQ(control->Selected(), a);
  Key(KEY_DOWN);
  EXPECT_EQ(control->Selected(), b);
  Key(KEY_ALPHA_UP);  // 104
  EXPECT_EQ(control->Selected(), a);
  Key(KEY_UP);  // the hidden root lies above A
  EXPECT_EQ(control->Selected(), a);
}

TEST_F(TreeControlTest, SelectingADeepItemExpandsItsAncestorsAndPutsItOnTheLastFullRow) {
  Create(MakeTree());
  ASSERT_EQ(control->Select(deep), 1);
  for (TreeItem* p = deep->parent; p; p = p->parent) EXPECT_FALSE(TreeItem::IsCollapsed(p));
  const TreeRow* row = RowOf(deep);
  ASSERT_NE(row, nullptr);
  const int32_t h = control->RowHeight();
  EXPECT_EQ(row->y + h, control->height);  // ends at the bottom: the last full row
  EXPECT_EQ(control->LastUsedRow()->item, deep);

  // Back to the top item: it becomes the first row with offset 0.
  Key(KEY_ALPHA_UP);
  EXPECT_EQ(control->TopItem(), a);
  EXPECT_EQ(control->TopOffset(), 0);
  // 114 selects the last shown item, which is deep again.
  Key(KEY_ALPHA_DOWN);
  EXPECT_EQ(control->Selected(), deep);
  EXPECT_EQ(RowOf(deep)->y + h, control->height);
}

TEST_F(TreeControlTest, LeftCollapsesOrGoesToTheParentAndCollapsingMovesTheSelection) {
  Create(MakeTree());
  TreeItem* firstLeaf = b->firstChild;
  ASSERT_EQ(control->Select(firstLeaf), 1);
  EXPECT_FALSE(TreeItem::IsCollapsed(b));
  Key(KEY_LEFT);  // a leaf: its parent
  EXPECT_EQ(control->Selected(), b);
  Key(KEY_LEFT);  // expanded with children: collapsed
  EXPECT_TRUE(TreeItem::IsCollapsed(b));
  EXPECT_EQ(control->Selected(), b);
  Key(KEY_LEFT);  // collapsed, its parent is the hidden root: nothing changes
  EXPECT_EQ(control->Selected(), b);
  EXPECT_TRUE(TreeItem::IsCollapsed(b));
  Key(KEY_RIGHT);
  EXPECT_FALSE(TreeItem::IsCollapsed(b));

  // A tap on B's expander box collapses B, which holds the selection: B is selected.
  ASSERT_EQ(control->Select(firstLeaf->nextSibling), 1);
  const TreeRow* row = RowOf(b);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Pointer(EVENT_TAP, row->expanderX + 2, row->y + 2), 1);
  EXPECT_TRUE(TreeItem::IsCollapsed(b));
  EXPECT_EQ(control->Selected(), b);
  // And again: expanded, the selection stays.
  EXPECT_EQ(Pointer(EVENT_TAP, row->expanderX + 2, row->y + 2), 1);
  EXPECT_FALSE(TreeItem::IsCollapsed(b));
  EXPECT_EQ(control->Selected(), b);
}

TEST_F(TreeControlTest, TapsOnCheckBoxesTextsAndTheSelectedItemReachTheCallback) {
  Create(MakeTree());
  const TreeRow* rowA = RowOf(a);
  const TreeRow* rowB = RowOf(b);
  Pointer(EVENT_TAP, rowA->checkX + 3, rowA->y + 5);  // A's check box
  Pointer(EVENT_TAP, 200, rowB->y + 5);               // B's text: selected only
  EXPECT_EQ(control->Selected(), b);
  Pointer(EVENT_TAP, 200, rowB->y + 5);  // the selected item: activated
  Key(30);                                // OK activates too
  const std::vector<std::pair<int16_t, int32_t>> expected = {{1, TREE_CALLBACK_CHECK}, {2, TREE_CALLBACK_ACTIVATE},
                                                             {2, TREE_CALLBACK_ACTIVATE}};
  EXPECT_EQ(g_calls, expected);
  // A tap below the last item hits no row.
  Pointer(EVENT_TAP, 200, 200);
  EXPECT_EQ(control->Selected(), b);
  EXPECT_EQ(g_calls.size(), 3u);
  // Presses and other pointer types are not the control's.
  EXPECT_EQ(Pointer(EVENT_POINTER_DOWN, 10, 30), 0);
  // A key the control does not use answers whether it is a dialog navigation key.
  EXPECT_EQ(Key(KEY_SHIFT_UP + 100), 0);
}

TEST_F(TreeControlTest, DraggingScrollsAndIsPulledBackAtBothEnds) {
  Create(MakeTree());
  ASSERT_EQ(control->Select(deep), 1);
  const int32_t h = control->RowHeight();
  // A drag upwards past the end leaves no empty space below the last item.
  Pointer(EVENT_DRAG, 100, 100, -300);
  EXPECT_EQ(control->LastUsedRow()->item, deep);
  EXPECT_EQ(control->LastUsedRow()->y + h, control->height);
  EXPECT_EQ(Pointer(EVENT_DRAG, 100, 100, -50), 0);  // nothing moves any more

  // Down by a part of a row, then far down: the top item comes back with offset 0.
  EXPECT_EQ(Pointer(EVENT_DRAG, 100, 100, 7), 1);
  Pointer(EVENT_DRAG, 100, 100, 2000);
  EXPECT_EQ(control->TopItem(), a);
  EXPECT_EQ(control->TopOffset(), 0);
  EXPECT_EQ(control->Rows()[0].y, 20);
}

TEST_F(TreeControlTest, PageKeysMoveBySelectionThenByAWindowOfRows) {
  Create(MakeTree());
  Key(KEY_RIGHT);  // nothing: A is a leaf
  ASSERT_EQ(control->Select(b), 1);
  Key(KEY_RIGHT);
  Key(KEY_SHIFT_DOWN);  // to the last used row
  const TreeItem* last = control->LastUsedRow()->item;
  EXPECT_EQ(control->Selected(), last);
  Key(KEY_SHIFT_DOWN);  // then (220 − 20) / 21 = 9 items on
  const TreeItem* p = last;
  for (int i = 0; i < 9 && TreeItem::NextVisible(p); ++i) p = TreeItem::NextVisible(p);
  EXPECT_EQ(control->Selected(), p);
  Key(KEY_SHIFT_UP);  // to the top item
  EXPECT_EQ(control->Selected(), control->TopItem());
}

TEST_F(TreeControlTest, CollapsingToALevelKeepsTwoLevelsAndMovesAHiddenSelection) {
  Create(MakeTree());
  ASSERT_EQ(control->Select(deep), 1);
  control->CollapseToLevel(2);
  EXPECT_FALSE(TreeItem::IsCollapsed(control->Root()));
  EXPECT_FALSE(TreeItem::IsCollapsed(b));  // depth 0 stays open: its children show
  TreeItem* branch = b->firstChild;
  while (branch->nextSibling) branch = branch->nextSibling;
  EXPECT_TRUE(TreeItem::IsCollapsed(branch));  // depth 1 is closed
  EXPECT_EQ(control->Selected(), branch);
}

TEST_F(TreeControlTest, DestroyingGivesTheFocusBack) {
  Create(MakeTree());
  delete control;
  control = nullptr;
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(TreeControlTest, PaintsRowsWithSelectionConnectorsAndBoxes) {
  Create(MakeTree());
  ASSERT_EQ(control->Select(b->firstChild), 1);
  a->flags |= TREE_CHECKED << TREE_ITEM_CHECK_SHIFT;
  control->Paint();
  const int32_t h = control->RowHeight();
  const TreeRow* rowB = RowOf(b);
  const TreeRow* leaf = RowOf(b->firstChild);
  const uint16_t text = DesktopThemeColour(305), back = DesktopThemeColour(307), sel = DesktopThemeColour(309);
  // B's expander box: its border, a minus sign (expanded).
  EXPECT_EQ(control->GetPixel(3, rowB->y + 3), text);
  EXPECT_EQ(control->GetPixel(h / 2, rowB->y + h / 2), text);
  EXPECT_EQ(control->GetPixel(h / 2, rowB->y + 6), back);
  // A leaf of B: the vertical connector of its level and the horizontal one into the row.
  EXPECT_EQ(control->GetPixel(h + h / 2, leaf->y + 1), text);
  EXPECT_EQ(control->GetPixel(h + h - 3, leaf->y + h / 2), text);
  // The selected leaf's text stands on the selection colour.
  int32_t selected = 0;
  for (int32_t x = 2 * h; x < 320; ++x) selected += control->GetPixel(x, leaf->y + 1) == sel;
  EXPECT_GT(selected, 10);
  // Below the last row: the background.
  EXPECT_EQ(control->GetPixel(100, control->height - 1), back);
  EXPECT_EQ(DumpPng(desktop, "u10-tree.png"), "");
}

}  // namespace
