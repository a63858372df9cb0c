// Tree items: creation and links, the display-order walks, tri-state checking with its upward walk,
// search and destruction.
#include "ui/tree/treeitem.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"

namespace {

class TreeItemTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (root_) {
      TreeItem::Destroy(root_);
      MemFree(root_);
    }
  }
  TreeItem* Add(const char16_t* text, TreeItem* parent, int16_t id, int32_t state = TREE_NO_CHECK_BOX) {
    auto* item = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
    EXPECT_NE(item, nullptr);
    TreeItem::Init(item, text, parent, id, state);
    if (!parent) root_ = item;
    return item;
  }
  static void Expand(TreeItem* item) { item->flags &= ~TREE_ITEM_COLLAPSED; }

  TreeItem* root_ = nullptr;
};

TEST_F(TreeItemTest, InitLinksTheItemAsLastChildWithDepthFlagsAndText) {
  TreeItem* root = Add(u"root", nullptr, -1);
  TreeItem* a = Add(u"A", root, 1, TREE_CHECKED);
  TreeItem* b = Add(u"B", root, 2, TREE_MIXED);
  TreeItem* b1 = Add(u"B1", b, 3, TREE_UNCHECKED);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(root->depth, 0);
  EXPECT_EQ(root->firstChild, a);
  EXPECT_EQ(a->nextSibling, b);
  EXPECT_EQ(b->previousSibling, a);
  EXPECT_EQ(a->previousSibling, nullptr);
  EXPECT_EQ(b->nextSibling, nullptr);
  EXPECT_EQ(b1->parent, b);
  EXPECT_EQ(b1->depth, 2);
  EXPECT_EQ(root->flags, TREE_ITEM_COLLAPSED);              // no check box
  EXPECT_EQ(a->flags, TREE_ITEM_COLLAPSED | 0x01 | 0x02);   // check box, checked
  EXPECT_EQ(b->flags, TREE_ITEM_COLLAPSED | 0x01 | 0x04);   // check box, mixed
  EXPECT_EQ(b1->flags, TREE_ITEM_COLLAPSED | 0x01);         // check box, unchecked
  EXPECT_EQ(std::u16string(a->text), u"A");
  EXPECT_EQ(a->id, 1);

  // A label keeps at most 40 units; the text id variant looks the label up.
  TreeItem* longer = Add(u"0123456789012345678901234567890123456789ABCDEF", root, 4);
  EXPECT_EQ(std::u16string(longer->text), u"0123456789012345678901234567890123456789");
  auto* byId = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
  TreeItem::Init(byId, 1750u, root, 5, TREE_NO_CHECK_BOX);
  EXPECT_EQ(std::u16string(byId->text), u"Default Exam");
  EXPECT_EQ(longer->nextSibling, byId);
}

// root
//   A
//     A1
//     A2
//       A2x
//   B
//     B1
class TreeWalkTest : public TreeItemTest {
 protected:
  void SetUp() override {
    root = Add(u"root", nullptr, -1);
    a = Add(u"A", root, 1);
    a1 = Add(u"A1", a, 2);
    a2 = Add(u"A2", a, 3);
    a2x = Add(u"A2x", a2, 4);
    b = Add(u"B", root, 5);
    b1 = Add(u"B1", b, 6);
  }
  std::vector<const TreeItem*> Forward(const TreeItem* from) {
    std::vector<const TreeItem*> shown;
    for (const TreeItem* p = from; p && shown.size() < 20; p = TreeItem::NextVisible(p)) shown.push_back(p);
    return shown;
  }
  TreeItem *root, *a, *a1, *a2, *a2x, *b, *b1;
};

TEST_F(TreeWalkTest, NextAndPreviousVisibleFollowTheExpandedItems) {
  // Everything collapsed: the root's next shown item is its sibling, of which it has none.
  EXPECT_EQ(TreeItem::NextVisible(root), nullptr);
  Expand(root);
  Expand(a);
  EXPECT_EQ(Forward(root), (std::vector<const TreeItem*>{root, a, a1, a2, b}));
  EXPECT_EQ(TreeItem::PreviousVisible(b), a2);  // A2 is collapsed: its child is not shown
  EXPECT_EQ(TreeItem::PreviousVisible(a2), a1);
  EXPECT_EQ(TreeItem::PreviousVisible(a1), a);  // no previous sibling: the parent
  EXPECT_EQ(TreeItem::PreviousVisible(a), root);
  EXPECT_EQ(TreeItem::PreviousVisible(root), nullptr);

  Expand(a2);
  Expand(b);
  EXPECT_EQ(Forward(root), (std::vector<const TreeItem*>{root, a, a1, a2, a2x, b, b1}));
  // From the deepest last item the walk climbs to the nearest ancestor with a next sibling.
  EXPECT_EQ(TreeItem::NextVisible(a2x), b);
  EXPECT_EQ(TreeItem::PreviousVisible(b), a2x);
  EXPECT_EQ(TreeItem::NextVisible(b1), nullptr);
  // An expanded item without children ends the walk.
  Expand(a1);
  EXPECT_EQ(TreeItem::NextVisible(a1), nullptr);
}

TEST_F(TreeWalkTest, IsBeforeContainsAndFindById) {
  struct Case {
    const TreeItem* other;
    const TreeItem* item;
    bool before;
  };
  const Case cases[] = {
      {a1, a2, true},    // previous sibling
      {a, a2x, true},    // ancestor
      {root, b1, true},  // ancestor two levels up
      {a2x, b, true},    // inside a previous sibling's subtree
      {a1, b1, true},    // inside the parent's previous sibling
      {b, a1, false},    // comes later
      {b1, b, false},    // a child is after its parent
      {a2, a2, false},   // not before itself
      {nullptr, a, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TreeItem::IsBefore(c.other, c.item), c.before) << (c.other ? c.other->id : 0) << " " << c.item->id;

  EXPECT_TRUE(TreeItem::Contains(a, a2x));
  EXPECT_TRUE(TreeItem::Contains(root, b1));
  EXPECT_FALSE(TreeItem::Contains(a, a));
  EXPECT_FALSE(TreeItem::Contains(a, b1));
  EXPECT_FALSE(TreeItem::Contains(a2x, a));

  EXPECT_EQ(TreeItem::FindById(root, -1), root);
  EXPECT_EQ(TreeItem::FindById(root, 4), a2x);
  EXPECT_EQ(TreeItem::FindById(root, 6), b1);
  EXPECT_EQ(TreeItem::FindById(a, 6), nullptr);  // only the item's own subtree
  b1->id = 3;                                    // the first match, depth first
  EXPECT_EQ(TreeItem::FindById(root, 3), a2);
}

TEST_F(TreeWalkTest, DestroyUnlinksAndFreesTheSubtree) {
  TreeItem::Destroy(a);
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(a->firstChild, nullptr);
  EXPECT_EQ(root->firstChild, b);
  EXPECT_EQ(b->previousSibling, nullptr);
  MemFree(a);
  // A middle child: its neighbours join.
  TreeItem* c = Add(u"C", root, 7);
  TreeItem* d = Add(u"D", root, 8);
  TreeItem::Destroy(c);
  MemFree(c);
  EXPECT_EQ(b->nextSibling, d);
  EXPECT_EQ(d->previousSibling, b);
  EXPECT_EQ(TreeItem::FindById(root, 4), nullptr);
}

// A group P with children C1, C2, C3 under a group G.
class TreeCheckTest : public TreeItemTest {
 protected:
  void SetUp() override {
    g = Add(u"G", nullptr, -1, TREE_CHECKED);
    p = Add(u"P", g, -2, TREE_CHECKED);
    for (int16_t i = 0; i < 3; ++i) c[i] = Add(u"C", p, static_cast<int16_t>(10 + i), TREE_CHECKED);
    leaf = Add(u"L", c[0], 20, TREE_CHECKED);
  }
  static int32_t State(const TreeItem* item) { return TreeItem::CheckState(item); }
  TreeItem *g, *p, *c[3], *leaf;
};

TEST_F(TreeCheckTest, ToggleMakesTheParentMixedAndCheckingTheLastChildMakesItChecked) {
  TreeItem::SetCheck(c[1], TREE_TOGGLE, nullptr);
  EXPECT_EQ(State(c[1]), TREE_UNCHECKED);
  EXPECT_EQ(State(p), TREE_MIXED);
  EXPECT_EQ(State(g), TREE_MIXED);
  EXPECT_EQ(State(c[0]), TREE_CHECKED);

  // The item's subtree takes the state.
  TreeItem::SetCheck(c[0], TREE_UNCHECKED, nullptr);
  EXPECT_EQ(State(leaf), TREE_UNCHECKED);
  TreeItem::SetCheck(c[2], TREE_TOGGLE, nullptr);
  EXPECT_EQ(State(p), TREE_UNCHECKED);
  EXPECT_EQ(State(g), TREE_UNCHECKED);

  // Checking the children one by one: the parent stays mixed until the last one is checked.
  TreeItem::SetCheck(c[0], TREE_TOGGLE, nullptr);
  TreeItem::SetCheck(c[1], TREE_CHECKED, nullptr);
  EXPECT_EQ(State(p), TREE_MIXED);
  TreeItem::SetCheck(c[2], TREE_TOGGLE, nullptr);
  EXPECT_EQ(State(p), TREE_CHECKED);
  EXPECT_EQ(State(g), TREE_CHECKED);

  // A mixed item toggles to checked, for its whole subtree.
  TreeItem::SetCheck(c[1], TREE_UNCHECKED, nullptr);
  TreeItem::SetCheck(p, TREE_TOGGLE, nullptr);
  for (TreeItem* child : c) EXPECT_EQ(State(child), TREE_CHECKED);
  EXPECT_EQ(State(leaf), TREE_CHECKED);
}

TEST_F(TreeCheckTest, TheUpwardWalkStopsAtTheHookAndAtAnUnchangedAncestor) {
  // An ancestor whose state does not change ends the walk: G keeps a state its children do not give.
  TreeItem::SetCheck(c[1], TREE_UNCHECKED, nullptr);
  ASSERT_EQ(State(p), TREE_MIXED);
  g->flags = static_cast<uint8_t>((g->flags & ~TREE_ITEM_CHECK_MASK) | (TREE_UNCHECKED << TREE_ITEM_CHECK_SHIFT));
  TreeItem::SetCheck(c[2], TREE_UNCHECKED, nullptr);  // P stays mixed
  EXPECT_EQ(State(p), TREE_MIXED);
  EXPECT_EQ(State(g), TREE_UNCHECKED);

  // A hook that refuses ancestors with a non-negative id stops at C1, so P is not recomputed.
  static std::vector<std::pair<int16_t, int32_t>> asked;
  asked.clear();
  auto hook = [](TreeItem* ancestor, int32_t state) -> int32_t {
    asked.emplace_back(ancestor->id, state);
    return ancestor->id >= 0;
  };
  TreeItem::SetCheck(leaf, TREE_UNCHECKED, hook);
  EXPECT_EQ(asked, (std::vector<std::pair<int16_t, int32_t>>{{10, TREE_UNCHECKED}}));
  EXPECT_EQ(State(c[0]), TREE_CHECKED);
  // With negative ids all the way up the hook lets every ancestor be recomputed.
  asked.clear();
  TreeItem::SetCheck(c[0], TREE_UNCHECKED, hook);
  EXPECT_EQ(asked, (std::vector<std::pair<int16_t, int32_t>>{{-2, TREE_UNCHECKED}, {-1, TREE_UNCHECKED}}));
  EXPECT_EQ(State(p), TREE_UNCHECKED);
  EXPECT_EQ(State(g), TREE_UNCHECKED);

  // An item without a check box is left alone.
  TreeItem* plain = Add(u"plain", p, 30);
  TreeItem::SetCheck(plain, TREE_CHECKED, nullptr);
  EXPECT_EQ(State(plain), TREE_UNCHECKED);
  EXPECT_EQ(State(p), TREE_UNCHECKED);
}

}  // namespace
