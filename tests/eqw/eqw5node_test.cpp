// The equation writer's node tree: links, ownership, geometry and the base behaviour of the
// navigation, hit-test and deletion protocols, on a small node class of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eqw/nodes/eqw5node.h"

namespace {

int g_live = 0;
std::string g_log;  // what the nodes were asked, in order

// A node named by one letter. A caret node stands for a text run: moves and deletions that reach
// it stop there, and a hit test measures its box.
class TestNode : public CEqw5Node {
 public:
  TestNode(char name, int32_t kind = EQW_KIND_LINE, bool caret = false) : name(name), kind(kind), caret(caret) {
    ++g_live;
  }
  ~TestNode() override { --g_live; }
  int32_t KindCode() const override { return kind; }
  void AppendText(EqwTextBuffer*, TextMark*) override {}
  int LocateTextOffset(uint32_t, int32_t*, EqwCursor*) override { return 0; }
  void Serialize(EqwTextBuffer*) override {}
  CEqw5Node* CloneShallow() const override { return new TestNode(name, kind, caret); }
  void Layout(Cwindow*, LayoutContext*) override { g_log += name; }
  void PaintDecoration(Cwindow*, int32_t px, int32_t py, uint32_t, uint32_t, LayoutContext*) override {
    g_log += std::string(1, name) + "@" + std::to_string(px) + "," + std::to_string(py) + " ";
  }
  int EnterFromRight(int32_t px, int32_t py, EqwCursor* c) override {
    return caret ? Land("R", px, py) : CEqw5Node::EnterFromRight(px, py, c);
  }
  int EnterFromLeft(int32_t px, int32_t py, EqwCursor* c) override {
    return caret ? Land("L", px, py) : CEqw5Node::EnterFromLeft(px, py, c);
  }
  int EnterFromAbove(int32_t px, int32_t py, EqwCursor* c) override {
    return caret ? Land("A", px, py) : CEqw5Node::EnterFromAbove(px, py, c);
  }
  int EnterFromBelow(int32_t px, int32_t py, EqwCursor* c) override {
    return caret ? Land("B", px, py) : CEqw5Node::EnterFromBelow(px, py, c);
  }
  int DeleteBackward(CEqw5Node* from, EqwEditContext* e) override {
    if (!caret) return CEqw5Node::DeleteBackward(from, e);
    g_log += std::string("del<") + name;
    return 1;
  }
  int DeleteForward(CEqw5Node* from, EqwEditContext* e) override {
    if (!caret) return CEqw5Node::DeleteForward(from, e);
    g_log += std::string("del>") + name;
    return 1;
  }
  void FindNearestPosition(int32_t px, int32_t py, EqwCursor* c, int32_t* best) override {
    if (!caret) return CEqw5Node::FindNearestPosition(px, py, c, best);
    int32_t d = BoxDistance(px, py);
    if (d < *best) {
      *best = d;
      g_log = std::string(1, name);
    }
  }

  char name;
  int32_t kind;
  bool caret;

 private:
  int Land(const char* how, int32_t px, int32_t py) {
    g_log += std::string(how) + name + "(" + std::to_string(px) + "," + std::to_string(py) + ")";
    return 1;
  }
};

TestNode* Node(char name, CEqw5Node* parent = nullptr, int32_t x = 0, int32_t width = 0, bool caret = false,
               int32_t kind = EQW_KIND_LINE) {
  auto* n = new TestNode(name, kind, caret);
  n->x = x;
  n->width = width;
  if (parent) CEqw5Node::AddChild(n, parent, -1);
  return n;
}

// The children's names in order; the links are checked on the way (both directions, parents).
std::string Order(const CEqw5Node* parent) {
  std::string s;
  const CEqw5Node* prev = nullptr;
  for (const CEqw5Node* c = parent->firstChild; c; prev = c, c = c->next) {
    EXPECT_EQ(c->parent, parent);
    EXPECT_EQ(c->previous, prev);
    s += static_cast<const TestNode*>(c)->name;
  }
  return s;
}

// Names along a detached chain starting at first.
std::string Chain(const CEqw5Node* first) {
  std::string s;
  for (const CEqw5Node* c = first; c; c = c->next) {
    EXPECT_EQ(c->parent, nullptr);
    s += static_cast<const TestNode*>(c)->name;
  }
  return s;
}

class Eqw5NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  void TearDown() override { EXPECT_EQ(g_live, 0) << "nodes left alive"; }
};

TEST_F(Eqw5NodeTest, AddChildPositions) {
  struct Case {
    int32_t position;
    const char* order;
  } cases[] = {{0, "DABC"}, {1, "ADBC"}, {2, "ABDC"}, {3, "ABCD"}, {9, "ABCD"},
               {-1, "ABCD"}, {-2, "ABDC"}, {-3, "ADBC"}, {-4, "DABC"}, {-9, "DABC"}};
  for (const Case& c : cases) {
    TestNode row('r');
    TestNode* a = Node('A', &row);
    Node('B', &row);
    Node('C', &row);
    TestNode* d = Node('D');
    CEqw5Node::AddChild(d, &row, c.position);
    EXPECT_EQ(Order(&row), c.order) << c.position;
    EXPECT_EQ(row.ChildAt(0), row.firstChild);
    EXPECT_EQ(d->IndexInParent(), static_cast<int32_t>(std::string(c.order).find('D')));
    // Moving a child within its own list: it is unlinked before it is placed.
    CEqw5Node::AddChild(a, &row, -1);
    EXPECT_EQ(Order(&row).back(), 'A');
  }
  TestNode empty('e');
  EXPECT_EQ(empty.ChildAt(0), nullptr);
  EXPECT_EQ(empty.ChildAt(-1), nullptr);
  TestNode* only = Node('O', &empty);
  EXPECT_EQ(empty.ChildAt(-1), only);
  EXPECT_EQ(empty.ChildAt(1), nullptr);
  EXPECT_EQ(empty.ChildAt(-2), nullptr);
  // A null parent only unlinks.
  CEqw5Node::AddChild(only, nullptr, 0);
  EXPECT_EQ(empty.firstChild, nullptr);
  EXPECT_EQ(only->parent, nullptr);
  delete only;
}

TEST_F(Eqw5NodeTest, InsertBeforeAndAfterMoveAcrossLists) {
  TestNode left('l'), right('r');
  TestNode* a = Node('A', &left);
  TestNode* b = Node('B', &left);
  TestNode* x = Node('X', &right);
  CEqw5Node::InsertBefore(b, x);  // before a first child: b begins right's list
  EXPECT_EQ(Order(&left), "A");
  EXPECT_EQ(Order(&right), "BX");
  CEqw5Node::InsertAfter(a, x);
  EXPECT_EQ(left.firstChild, nullptr);
  EXPECT_EQ(Order(&right), "BXA");
  CEqw5Node::InsertAfter(b, a);
  EXPECT_EQ(Order(&right), "XAB");
  CEqw5Node::InsertBefore(x, nullptr);  // null only unlinks
  EXPECT_EQ(Order(&right), "AB");
  EXPECT_EQ(x->parent, nullptr);
  delete x;
}

TEST_F(Eqw5NodeTest, RunsDetachAndMove) {
  TestNode row('r'), other('o');
  TestNode* a = Node('A', &row);
  TestNode* b = Node('B', &row);
  TestNode* c = Node('C', &row);
  TestNode* d = Node('D', &row);
  Node('E', &row);
  TestNode* y = Node('Y', &other);

  CEqw5Node* last = CEqw5Node::DetachRange(b, d);
  EXPECT_EQ(last, c);
  EXPECT_EQ(Order(&row), "ADE");
  EXPECT_EQ(b->previous, nullptr);
  EXPECT_EQ(Chain(b), "BC");

  CEqw5Node::InsertAfter(b, a);
  CEqw5Node::InsertAfter(c, b);  // row is ABCDE again
  CEqw5Node::MoveRunBefore(b, d, y);
  EXPECT_EQ(Order(&row), "ADE");
  EXPECT_EQ(Order(&other), "BCY");
  CEqw5Node::MoveRunAfter(b, y, a);  // b .. c back behind a
  EXPECT_EQ(Order(&row), "ABCDE");
  CEqw5Node::MoveRunAfter(d, nullptr, y);  // end null: to the last child
  EXPECT_EQ(Order(&row), "ABC");
  EXPECT_EQ(Order(&other), "YDE");

  struct Case {
    int32_t position;
    const char* order;
  } cases[] = {{0, "BCYDE"}, {2, "YDBCE"}, {7, "YDEBC"}, {-1, "YDEBC"}, {-3, "YBCDE"}, {-7, "BCYDE"}};
  for (const Case& k : cases) {
    CEqw5Node::MoveRunInto(b, nullptr, &other, k.position);  // b, c end the row
    EXPECT_EQ(Order(&other), k.order) << k.position;
    CEqw5Node::MoveRunAfter(b, c->next, a);  // back to ABC
    EXPECT_EQ(Order(&row), "ABC");
  }
  // Into a parent without children, the run becomes the child list; a null parent does nothing.
  TestNode empty('e');
  CEqw5Node::MoveRunInto(b, nullptr, &empty, 5);
  EXPECT_EQ(Order(&empty), "BC");
  CEqw5Node::MoveRunInto(b, nullptr, nullptr, 0);
  EXPECT_EQ(Order(&empty), "BC");
  // A run moved to a null place stays detached and is its holder's to destroy.
  CEqw5Node::MoveRunBefore(b, nullptr, nullptr);
  EXPECT_EQ(empty.firstChild, nullptr);
  EXPECT_EQ(Chain(b), "BC");
  delete c;
  delete b;
}

TEST_F(Eqw5NodeTest, DestroyingANodeDestroysItsSubtreeOnly) {
  auto* root = new TestNode('r');
  Node('A', root);
  TestNode* b = Node('B', root);
  Node('C', root);
  TestNode* inner = Node('i', b);
  Node('x', inner);
  Node('y', inner);
  Node('z', b);
  EXPECT_EQ(g_live, 8);
  delete b;
  EXPECT_EQ(g_live, 3);
  EXPECT_EQ(Order(root), "AC");
  EXPECT_EQ(root->ChildCount(), 2);
  delete root;  // TearDown: nothing left
}

TEST_F(Eqw5NodeTest, AncestorsAndTextSearch) {
  TestNode root('r', EQW_KIND_LINE);
  TestNode* frac = Node('f', &root, 0, 0, false, EQW_KIND_FRACTION);
  TestNode* num = Node('n', frac);
  TestNode* t1 = Node('1', num, 0, 0, false, EQW_KIND_TEXT);
  TestNode* den = Node('d', frac);
  Node('p', den, 0, 0, false, EQW_KIND_POWER);
  TestNode* t2 = Node('2', den, 0, 0, false, EQW_KIND_FORMATTED_TEXT);
  EXPECT_EQ(t1->FindAncestorOfKind(EQW_KIND_FRACTION), frac);
  EXPECT_EQ(frac->FindAncestorOfKind(EQW_KIND_FRACTION), nullptr);  // proper ancestors only
  EXPECT_EQ(CEqw5Node::AncestorBelow(t1, &root), frac);
  EXPECT_EQ(CEqw5Node::AncestorBelow(frac, &root), frac);
  EXPECT_EQ(CEqw5Node::AncestorBelow(t1, den), nullptr);
  EXPECT_EQ(CEqw5Node::RootOf(t2), &root);
  EXPECT_EQ(CEqw5Node::RootOf(&root), &root);
  EXPECT_EQ(CEqw5Node::FindFirstText(&root), t1);
  EXPECT_EQ(CEqw5Node::FindLastText(&root), t2);
  EXPECT_EQ(CEqw5Node::FindFirstText(den), t2);
  EXPECT_EQ(CEqw5Node::FindLastText(num), t1);
  EXPECT_EQ(CEqw5Node::FindFirstText(frac->ChildAt(1)->firstChild), nullptr);
}

TEST_F(Eqw5NodeTest, PositionsAndDistances) {
  TestNode root('r');
  root.x = 100;  // the scroll offset counts only within the formula
  root.y = 50;
  TestNode* a = Node('a', &root, 10);
  a->y = 5;
  TestNode* b = Node('b', a, 3);
  b->y = 4;
  int32_t px = 0, py = 0;
  CEqw5Node::PositionInRoot(b, &px, &py);
  EXPECT_EQ(px, 13);
  EXPECT_EQ(py, 9);
  EXPECT_EQ(CEqw5Node::XInRoot(&root), 0);
  EXPECT_EQ(CEqw5Node::XInFormula(b), 113);
  EXPECT_EQ(CEqw5Node::YInFormula(b), 59);

  TestNode box('x');
  box.width = 10;
  box.height = 20;
  struct Case {
    int32_t x, y, distance;
  } cases[] = {
      {10, 20, 0},                 // the right and bottom edges belong to the box
      {5, 5, 0},    {-3, 5, 9},   {13, 24, 25},
      {10 + 46340, 0, 46340 * 46340},
      {10 + 46341, 0, EQW_FAR},    // one axis too far
      {10 + 40000, 20 + 40000, EQW_FAR},  // the sum would overflow
      {-2147483647, 0, EQW_FAR},
  };
  for (const Case& c : cases) EXPECT_EQ(box.BoxDistance(c.x, c.y), c.distance) << c.x << "," << c.y;
}

TEST_F(Eqw5NodeTest, ChildNearestXTiesAndSkips) {
  TestNode row('r');
  TestNode* a = Node('a', &row, 0, 10);
  TestNode* b = Node('b', &row, 5, 10);  // overlaps a over 5 .. 10
  TestNode* c = Node('c', &row, 30, 10);
  EXPECT_EQ(row.ChildNearestX(7, false, 0), a);
  EXPECT_EQ(row.ChildNearestX(7, true, 0), b);
  EXPECT_EQ(row.ChildNearestX(22, false, 0), b);  // gap 7 to b, 8 to c
  EXPECT_EQ(row.ChildNearestX(7, false, 0b001), b);
  EXPECT_EQ(row.ChildNearestX(7, false, 0b011), c);
  EXPECT_EQ(row.ChildNearestX(7, false, 0b111), nullptr);
}

// A row A [empty] B of text runs: a move passes over the node without children.
TEST_F(Eqw5NodeTest, MovesPassOverChildlessNodes) {
  TestNode row('r');
  TestNode* a = Node('A', &row, 0, 10, true);
  TestNode* empty = Node('e', &row, 10, 6, false, EQW_KIND_FRACTION);
  TestNode* b = Node('B', &row, 16, 10, true);
  EXPECT_EQ(a->LeaveRight(nullptr, 10, 3, nullptr), 1);
  EXPECT_EQ(g_log, "LB(-6,3)");
  g_log.clear();
  EXPECT_EQ(b->LeaveLeft(nullptr, 0, 3, nullptr), 1);
  EXPECT_EQ(g_log, "RA(16,3)");
  g_log.clear();
  EXPECT_EQ(empty->EnterFromAbove(2, 0, nullptr), 0);  // passes down to the root: nowhere to go
  EXPECT_EQ(CEqw5Node::MoveCursorUp(a, 0, 0, nullptr), 0);
  EXPECT_EQ(a->LeaveLeft(nullptr, 0, 0, nullptr), 0);  // the left end of the formula
  EXPECT_EQ(b->LeaveRight(nullptr, 10, 0, nullptr), 0);
  EXPECT_EQ(g_log, "");
}

// Entering a row whose children overlap the column equally: left picks the last, the others the first.
TEST_F(Eqw5NodeTest, EnteringARowPicksByDirection) {
  TestNode outer('o');
  TestNode* before = Node('P', &outer, 0, 5, true);
  TestNode* row = Node('r', &outer, 5, 20);
  Node('A', row, 0, 10, true);
  Node('B', row, 5, 10, true);
  TestNode* after = Node('N', &outer, 25, 5, true);
  EXPECT_EQ(after->LeaveLeft(nullptr, 0, 1, nullptr), 1);  // column 25 in outer = 20 in row
  EXPECT_EQ(g_log, "RB(15,1)");
  g_log.clear();
  EXPECT_EQ(row->EnterFromRight(7, 1, nullptr), 1);  // column 7 lies in both A and B
  EXPECT_EQ(row->EnterFromLeft(7, 1, nullptr), 1);
  EXPECT_EQ(row->EnterFromAbove(7, 0, nullptr), 1);
  EXPECT_EQ(row->EnterFromBelow(7, 9, nullptr), 1);
  EXPECT_EQ(g_log, "RB(2,1)LA(7,1)AA(7,0)BA(7,9)");
  g_log.clear();
  EXPECT_EQ(before->LeaveRight(nullptr, 5, 1, nullptr), 1);
  EXPECT_EQ(g_log, "LA(0,1)");
}

TEST_F(Eqw5NodeTest, HitTestFirstOfEqualDistancesWinsAndFarBoxesAreSkipped) {
  TestNode root('r');
  root.width = 100;
  root.height = 20;
  TestNode* left = Node('L', &root, 0, 10, true);
  left->height = 10;
  TestNode* right = Node('R', &root, 30, 10, true);
  right->height = 10;
  int32_t best = EQW_FAR;
  root.FindNearestPosition(20, 5, nullptr, &best);  // 10 from each
  EXPECT_EQ(g_log, "L");
  EXPECT_EQ(best, 100);
  best = 4;  // a position nearer than the whole root box was found already
  g_log = "-";
  root.FindNearestPosition(200, 5, nullptr, &best);
  EXPECT_EQ(g_log, "-");
}

TEST_F(Eqw5NodeTest, DeletionReachesTheNearestTextRun) {
  TestNode row('r');
  Node('A', &row, 0, 0, true);
  TestNode* frac = Node('f', &row, 0, 0, false, EQW_KIND_FRACTION);
  Node('n', frac, 0, 0, true);
  TestNode* den = Node('d', frac);
  Node('t', den, 0, 0, true);
  TestNode* b = Node('B', &row, 0, 0, true);
  EXPECT_EQ(row.DeleteBackward(b, nullptr), 1);  // into the fraction's last line
  EXPECT_EQ(frac->DeleteForward(nullptr, nullptr), 1);
  EXPECT_EQ(den->DeleteForward(nullptr, nullptr), 1);
  EXPECT_EQ(row.DeleteForward(b, nullptr), 0);  // nothing after B
  TestNode lone('z');
  EXPECT_EQ(lone.DeleteBackward(nullptr, nullptr), 0);
  EXPECT_EQ(g_log, "del<tdel>ndel>t");
}

TEST_F(Eqw5NodeTest, LayoutIsPostOrderAndPaintingAbsolute) {
  TestNode root('r');
  root.x = 1;
  TestNode* a = Node('a', &root, 10);
  a->y = 2;
  Node('b', a, 3);
  Node('c', &root, 20);
  CEqw5Node::LayoutTree(&root, nullptr, nullptr);
  EXPECT_EQ(g_log, "bacr");
  g_log.clear();
  CEqw5Node::PaintTree(&root, nullptr, 100, 200, 0, 0, nullptr);
  EXPECT_EQ(g_log, "b@114,202 a@111,202 c@121,200 r@101,200 ");
  // A shallow clone has no children and no links.
  CEqw5Node* copy = a->CloneShallow();
  EXPECT_EQ(copy->firstChild, nullptr);
  EXPECT_EQ(copy->parent, nullptr);
  delete copy;
}

}  // namespace
