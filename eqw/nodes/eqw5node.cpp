/*
 * Keeps the links of the formula tree consistent and supplies the behaviour that node classes
 * inherit when they don't override it. Structural edits first detach a node or a run of siblings,
 * then splice it in as a chain, a single node being a chain of one. Caret moves and deletions
 * alternate between going down into a child and climbing to the parent with the child just left as
 * from. Coordinates are relative to the parent, so each step up or down shifts the point by a
 * node's x and y. Reading dispatches on the kind unit through NODE_READERS and counts the open
 * nodes to bound recursion.
 */
#include "eqw/nodes/eqw5node.h"

#include <cstdint>

#include "eqw/formula/eqwtextbuffer.h"

namespace {

// Checks the upper end only, because the callers here pass sums and differences that are never
// negative.
int32_t ClampDistance(int64_t d) { return d > EQW_FAR ? EQW_FAR : static_cast<int32_t>(d); }

// Links a detached chain first .. last into before's list, directly in front of before.
void LinkChainBefore(CEqw5Node* first, CEqw5Node* last, CEqw5Node* before) {
  // May be null when before heads a loose chain; the new nodes then get no parent either.
  CEqw5Node* p = before->parent;
  // last must be reachable from first through next, since nothing else ends the loop.
  for (CEqw5Node* n = first;; n = n->next) {
    n->parent = p;
    if (n == last) break;
  }
  // The old predecessor has to be picked up here, before the final assignment to before->previous
  // overwrites it.
  first->previous = before->previous;
  if (before->previous)
    before->previous->next = first;
  else if (p)
    p->firstChild = first;
  last->next = before;
  before->previous = last;
}

// The same directly behind after.
void LinkChainAfter(CEqw5Node* first, CEqw5Node* last, CEqw5Node* after) {
  for (CEqw5Node* n = first;; n = n->next) {
    n->parent = after->parent;
    if (n == last) break;
  }
  // Takes over the old successor while after->next still holds it; the order of these four links
  // matters.
  last->next = after->next;
  if (after->next) after->next->previous = last;
  after->next = first;
  first->previous = after;
}

// Makes a detached chain the child list of a parent that has none.
void LinkChainAsList(CEqw5Node* first, CEqw5Node* last, CEqw5Node* parent) {
  for (CEqw5Node* n = first;; n = n->next) {
    n->parent = parent;
    if (n == last) break;
  }
  // The outer ends of a detached chain are already null, so the head pointer is the only link left
  // to set.
  parent->firstChild = first;
}

// Places a detached chain as AddChild places one node.
void PlaceChain(CEqw5Node* first, CEqw5Node* last, CEqw5Node* parent, int32_t position) {
  // An empty parent offers no neighbour to link to, whatever the position says.
  if (!parent->firstChild) {
    LinkChainAsList(first, last, parent);
    return;
  }
  CEqw5Node* target = parent->ChildAt(position);
  if (position >= 0) {
    // In a list of three, position 1 lands before the second child, while position 5 finds no
    // target and goes behind the last.
    if (target)
      LinkChainBefore(first, last, target);
    else
      LinkChainAfter(first, last, parent->LastChild());
  } else {
    // A negative position names the place counted from the end after the insertion: -2 in A B C
    // finds B, links behind it and gives A B X C.
    if (target)
      LinkChainAfter(first, last, target);
    else
      LinkChainBefore(first, last, parent->firstChild);
  }
}

using EnterOp = int (CEqw5Node::*)(int32_t, int32_t, EqwCursor*);
using LeaveOp = int (CEqw5Node::*)(CEqw5Node*, int32_t, int32_t, EqwCursor*);

// The base of the four entering moves: the child nearest to column x receives the same move; a
// node without children passes it on as if it were not there.
int EnterNearest(CEqw5Node* node, int32_t px, int32_t py, EqwCursor* cursor, bool preferLast, EnterOp enter,
                 LeaveOp leave) {
  // The null from tells the leave operation that the move starts at the node itself and not at one
  // of its children.
  if (!node->firstChild) return (node->*leave)(nullptr, px, py, cursor);
  CEqw5Node* c = node->ChildNearestX(px, preferLast, 0);
  return (c->*enter)(px - c->x, py - c->y, cursor);
}

}  // namespace

namespace {
int64_t g_liveNodes = 0;  // nodes are made and destroyed on the main thread only
}  // namespace

CEqw5Node::CEqw5Node() { ++g_liveNodes; }

int64_t CEqw5Node::LiveNodeCount() { return g_liveNodes; }

CEqw5Node::~CEqw5Node() {
  --g_liveNodes;
  // Parent and siblings must drop their pointers before the memory goes, so a node may be deleted
  // while still in a tree.
  Unlink(this);
  // Each child's destruction unlinks it, so the loop ends.
  while (firstChild) delete firstChild;
}

// ---- Base behaviour of the virtual operations ----

int32_t CEqw5Node::PlaceholderKind(CEqw5Node*) { return 1; }

// The same *best is passed through the whole descent, so a hit in one child prunes its later
// siblings. On a tie the earlier hit stays. This base version writes neither cursor nor *best;
// that is left to overrides.
void CEqw5Node::FindNearestPosition(int32_t px, int32_t py, EqwCursor* cursor, int32_t* best) {
  if (*best <= BoxDistance(px, py)) return;
  for (CEqw5Node* c = firstChild; c; c = c->next) c->FindNearestPosition(px - c->x, py - c->y, cursor, best);
}

// The point is in this node's coordinates. A null from, or a from with no previous sibling, sends
// the move up to the parent; at the root the answer is 0 and the caret has not been placed.
int CEqw5Node::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from->previous) {
    CEqw5Node* p = from->previous;
    // With p at (0, 5), the point (13, 6) of this node becomes (13, 1) inside p.
    return p->EnterFromRight(px - p->x, py - p->y, cursor);
  }
  return parent ? parent->LeaveLeft(this, px + x, py + y, cursor) : 0;
}

int CEqw5Node::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  // When two touching children are equally near, preferLast picks the right one, the first to be
  // met when coming from the right.
  return EnterNearest(this, px, py, cursor, true, &CEqw5Node::EnterFromRight, &CEqw5Node::LeaveLeft);
}

int CEqw5Node::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from->next) {
    CEqw5Node* n = from->next;
    return n->EnterFromLeft(px - n->x, py - n->y, cursor);
  }
  return parent ? parent->LeaveRight(this, px + x, py + y, cursor) : 0;
}

int CEqw5Node::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearest(this, px, py, cursor, false, &CEqw5Node::EnterFromLeft, &CEqw5Node::LeaveRight);
}

// Siblings lie side by side by default, so none is tried here; the move climbs until an override
// takes it or the root answers 0.
int CEqw5Node::LeaveDown(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return parent ? parent->LeaveDown(this, px + x, py + y, cursor) : 0;
}

int CEqw5Node::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearest(this, px, py, cursor, false, &CEqw5Node::EnterFromAbove, &CEqw5Node::LeaveDown);
}

int CEqw5Node::LeaveUp(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return parent ? parent->LeaveUp(this, px + x, py + y, cursor) : 0;
}

int CEqw5Node::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearest(this, px, py, cursor, false, &CEqw5Node::EnterFromBelow, &CEqw5Node::LeaveUp);
}

EqwRange* CEqw5Node::CreateRange(EqwSelection*) { return nullptr; }

int CEqw5Node::InsertText(const char16_t*, EqwEditContext*) { return 0; }

// Three cases: continue in the sibling before from, start at the end of this node's own children
// when from is null, or climb with this node as the new from. A first child therefore leads out of
// its parent, not back into it.
int CEqw5Node::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  if (from && from->previous) return from->previous->DeleteBackward(nullptr, edit);
  if (!from && firstChild) return LastChild()->DeleteBackward(nullptr, edit);
  return parent ? parent->DeleteBackward(this, edit) : 0;
}

int CEqw5Node::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  // A from without a next sibling gives null just as a childless node does, and both climb to the
  // parent.
  CEqw5Node* c = from ? from->next : firstChild;
  if (c) return c->DeleteForward(nullptr, edit);
  return parent ? parent->DeleteForward(this, edit) : 0;
}

void CEqw5Node::MergeAdjacentText(EqwEditContext*) {}

// ---- Tree links ----

void CEqw5Node::AddChild(CEqw5Node* child, CEqw5Node* parent, int32_t position) {
  // Unlinking comes first, so position counts the list without child: moving A to position 1 in A
  // B C sees B C and gives B A C.
  Unlink(child);
  if (!parent) return;
  PlaceChain(child, child, parent, position);
}

void CEqw5Node::InsertAfter(CEqw5Node* node, CEqw5Node* after) {
  // Without this test the node would be unlinked and then linked to itself, making a cycle.
  if (node == after) return;
  Unlink(node);
  // With a null after the node stays detached, and the caller has to keep or delete it.
  if (after) LinkChainAfter(node, node, after);
}

void CEqw5Node::InsertBefore(CEqw5Node* node, CEqw5Node* before) {
  if (node == before) return;
  Unlink(node);
  if (before) LinkChainBefore(node, node, before);
}

void CEqw5Node::MoveRunBefore(CEqw5Node* first, CEqw5Node* end, CEqw5Node* before) {
  // before must lie outside the run, or the chain would be linked into itself. If before is null
  // the run stays detached, still chained from first.
  CEqw5Node* last = DetachRange(first, end);
  if (last && before) LinkChainBefore(first, last, before);
}

void CEqw5Node::MoveRunAfter(CEqw5Node* first, CEqw5Node* end, CEqw5Node* after) {
  CEqw5Node* last = DetachRange(first, end);
  if (last && after) LinkChainAfter(first, last, after);
}

void CEqw5Node::MoveRunInto(CEqw5Node* first, CEqw5Node* end, CEqw5Node* parent, int32_t position) {
  // Unlike the two moves above, a missing parent leaves the run where it was.
  if (!parent) return;
  CEqw5Node* last = DetachRange(first, end);
  if (last) PlaceChain(first, last, parent, position);
}

// Takes the node out with its whole subtree, since its own child list is not touched.
void CEqw5Node::Unlink(CEqw5Node* node) {
  if (!node) return;
  CEqw5Node* p = node->parent;
  if (node->previous)
    node->previous->next = node->next;
  else if (p && p->firstChild == node)
    p->firstChild = node->next;
  if (node->next) node->next->previous = node->previous;
  // Cleared links make a second Unlink harmless, which the destructor relies on for nodes already
  // detached.
  node->parent = nullptr;
  node->previous = nullptr;
  node->next = nullptr;
}

// For A B C D with first B and end D, last stops at C, A and D are joined, and C is returned with
// B C still chained. An empty run returns null, which callers must test. An end that is not a
// later sibling makes the run reach the last child.
CEqw5Node* CEqw5Node::DetachRange(CEqw5Node* first, CEqw5Node* end) {
  if (!first || first == end) return nullptr;
  CEqw5Node* p = first->parent;
  CEqw5Node* before = first->previous;
  CEqw5Node* last = first;
  while (last->next && last->next != end) last = last->next;
  CEqw5Node* after = last->next;
  if (before)
    before->next = after;
  else if (p && p->firstChild == first)
    p->firstChild = after;
  if (after) after->previous = before;
  for (CEqw5Node* n = first;; n = n->next) {
    n->parent = nullptr;
    if (n == last) break;
  }
  first->previous = nullptr;
  last->next = nullptr;
  return last;
}

// Both walks stop at null, so an index beyond either end gives null, which PlaceChain reads as out
// of range.
CEqw5Node* CEqw5Node::ChildAt(int32_t index) const {
  if (index >= 0) {
    CEqw5Node* c = firstChild;
    for (; c && index > 0; --index) c = c->next;
    return c;
  }
  CEqw5Node* c = LastChild();
  for (; c && index < -1; ++index) c = c->previous;
  return c;
}

int32_t CEqw5Node::ChildCount() const {
  int32_t n = 0;
  for (CEqw5Node* c = firstChild; c; c = c->next) ++n;
  return n;
}

// Counts the siblings before this node, so a detached node answers 0 like a first child.
int32_t CEqw5Node::IndexInParent() const {
  int32_t n = 0;
  for (CEqw5Node* c = previous; c; c = c->previous) ++n;
  return n;
}

CEqw5Node* CEqw5Node::LastChild() const {
  CEqw5Node* c = firstChild;
  while (c && c->next) c = c->next;
  return c;
}

// The search starts at the parent; the node itself never matches.
CEqw5Node* CEqw5Node::FindAncestorOfKind(int32_t kind) const {
  for (CEqw5Node* a = parent; a; a = a->parent)
    if (a->KindCode() == kind) return a;
  return nullptr;
}

// Returns node itself when it is a direct child of ancestor.
CEqw5Node* CEqw5Node::AncestorBelow(CEqw5Node* node, const CEqw5Node* ancestor) {
  // A root's parent is null, so without this test a null ancestor would match the root.
  if (!ancestor) return nullptr;
  for (CEqw5Node* n = node; n; n = n->parent)
    if (n->parent == ancestor) return n;
  return nullptr;
}

CEqw5Node* CEqw5Node::RootOf(CEqw5Node* node) {
  while (node && node->parent) node = node->parent;
  return node;
}

// Decided by kind code and not by C++ type, so a text class with another code has to be added here
// to count.
bool CEqw5Node::IsTextNode() const {
  int32_t k = KindCode();
  return k == EQW_KIND_TEXT || k == EQW_KIND_MATRIX_EDITING || k == EQW_KIND_FORMATTED_TEXT;
}

// Depth first from the left; a text node answers for itself before its children are looked at.
CEqw5Node* CEqw5Node::FindFirstText(CEqw5Node* node) {
  if (!node) return nullptr;
  if (node->IsTextNode()) return node;
  for (CEqw5Node* c = node->firstChild; c; c = c->next)
    if (CEqw5Node* t = FindFirstText(c)) return t;
  return nullptr;
}

CEqw5Node* CEqw5Node::FindLastText(CEqw5Node* node) {
  if (!node) return nullptr;
  if (node->IsTextNode()) return node;
  for (CEqw5Node* c = node->LastChild(); c; c = c->previous)
    if (CEqw5Node* t = FindLastText(c)) return t;
  return nullptr;
}

// ---- Geometry ----

void CEqw5Node::PositionInRoot(const CEqw5Node* node, int32_t* px, int32_t* py) {
  *px = XInRoot(node);
  *py = YInRoot(node);
}

int32_t CEqw5Node::XInRoot(const CEqw5Node* node) {
  int32_t sum = 0;
  // Stops at the node without a parent, leaving its offset out. With x of 5 at the root, 10 below
  // and 3 below that, this gives 13 where XInFormula gives 18.
  for (const CEqw5Node* n = node; n && n->parent; n = n->parent) sum += n->x;
  return sum;
}

int32_t CEqw5Node::YInRoot(const CEqw5Node* node) {
  int32_t sum = 0;
  for (const CEqw5Node* n = node; n && n->parent; n = n->parent) sum += n->y;
  return sum;
}

int32_t CEqw5Node::XInFormula(const CEqw5Node* node) {
  int32_t sum = 0;
  for (const CEqw5Node* n = node; n; n = n->parent) sum += n->x;
  return sum;
}

int32_t CEqw5Node::YInFormula(const CEqw5Node* node) {
  int32_t sum = 0;
  for (const CEqw5Node* n = node; n; n = n->parent) sum += n->y;
  return sum;
}

int CEqw5Node::MoveCursorDown(CEqw5Node* node, int32_t px, int32_t py, EqwCursor* cursor) {
  return node->LeaveDown(nullptr, px, py, cursor);
}

int CEqw5Node::MoveCursorUp(CEqw5Node* node, int32_t px, int32_t py, EqwCursor* cursor) {
  return node->LeaveUp(nullptr, px, py, cursor);
}

CEqw5Node* CEqw5Node::ChildNearestX(int32_t px, bool preferLast, uint32_t skipMask) const {
  CEqw5Node* kept = nullptr;
  int32_t best = EQW_FAR;
  // The mask shifts in the loop header, so it also advances past skipped children and bit 0 always
  // belongs to c.
  for (CEqw5Node* c = firstChild; c; c = c->next, skipMask >>= 1) {
    if (skipMask & 1) continue;
    int32_t d = IntervalGap(px - c->x, 0, c->width);
    // The strict comparison keeps the earlier child on a tie; preferLast lets a later equal one
    // replace it.
    if (d < best || (d <= best && preferLast)) {
      kept = c;
      best = d;
    }
  }
  return kept;
}

CEqw5Node* CEqw5Node::ChildNearestBox(int32_t px, int32_t py, uint32_t skipMask) const {
  CEqw5Node* kept = nullptr;
  int32_t best = EQW_FAR;
  for (CEqw5Node* c = firstChild; c; c = c->next, skipMask >>= 1) {
    if (skipMask & 1) continue;
    int32_t d = c->BoxDistance(px - c->x, py - c->y);
    // The test on kept accepts the first unskipped child even at distance EQW_FAR, so null means
    // that no child was available.
    if (d < best || !kept) {
      kept = c;
      best = d;
    }
  }
  return kept;
}

CEqw5Node* CEqw5Node::ChildNearestY(int32_t py, uint32_t skipMask) const {
  CEqw5Node* kept = nullptr;
  int32_t best = EQW_FAR;
  for (CEqw5Node* c = firstChild; c; c = c->next, skipMask >>= 1) {
    if (skipMask & 1) continue;
    int32_t d = IntervalGap(py - c->y, 0, c->height);
    if (d < best || !kept) {
      kept = c;
      best = d;
    }
  }
  return kept;
}

int32_t CEqw5Node::BoxDistance(int32_t px, int32_t py) const {
  // For a box 10 wide and 4 high, the point (13, 8) has gaps 3 and 4 and distance 25. The sum is
  // 64-bit because two saturated squares exceed 32 bits.
  int64_t sum = static_cast<int64_t>(SaturatedSquare(IntervalGap(px, 0, width))) +
                SaturatedSquare(IntervalGap(py, 0, height));
  return ClampDistance(sum);
}

// Returns 0 from start up to and including start + length. The end and the differences are formed
// in 64 bits, since coordinates near the limits would overflow.
int32_t CEqw5Node::IntervalGap(int32_t v, int32_t start, int32_t length) {
  int64_t end = static_cast<int64_t>(start) + length;
  if (v < start) return ClampDistance(static_cast<int64_t>(start) - v);
  if (v > end) return ClampDistance(v - end);
  return 0;
}

// The bound is the last root that fits: 46340 squared is 2147395600, while 46341 squared is
// 2147488281, above EQW_FAR.
int32_t CEqw5Node::SaturatedSquare(int32_t a) {
  // Gaps are never negative; a negative argument saturates too rather than overflow.
  return a < 46341 && a > -46341 ? a * a : EQW_FAR;
}

void CEqw5Node::LayoutTree(CEqw5Node* node, Cwindow* window, LayoutContext* context) {
  // Children go first so that a node's Layout can use their finished sizes.
  for (CEqw5Node* c = node->firstChild; c; c = c->next) LayoutTree(c, window, context);
  node->Layout(window, context);
}

void CEqw5Node::PaintTree(CEqw5Node* node, Cwindow* window, int32_t px, int32_t py, uint32_t colour,
                          uint32_t background, LayoutContext* context) {
  int32_t ax = px + node->x;
  int32_t ay = py + node->y;
  // The node's decoration is drawn after its children and so lands on top of them.
  for (CEqw5Node* c = node->firstChild; c; c = c->next) PaintTree(c, window, ax, ay, colour, background, context);
  node->PaintDecoration(window, ax, ay, colour, background, context);
}

void CEqw5Node::SerializeChildren(CEqw5Node* node, EqwTextBuffer* out) {
  for (CEqw5Node* c = node->firstChild; c; c = c->next) c->Serialize(out);
  // ReadChildren needs this unit to find the end of the list. Kind code 0 can therefore not be
  // read back as a child.
  out->AppendUnit(0);
}

// ---- Reading the serialized form ----

CEqw5Node* ReadNode(EqwNodeStream* stream) {
  if (!stream || !stream->position || stream->Left() == 0 || *stream->position == 0) return nullptr;
  char16_t kind = *stream->position++;
  // The range test must come before the table lookup, because the unit comes straight from the
  // stream.
  if (kind >= EQW_KIND_COUNT || !NODE_READERS[kind]) return nullptr;
  // The outermost node is read at depth 0, so 64 nested nodes are accepted and the next level is
  // refused.
  if (stream->depth >= EQW_READ_DEPTH_LIMIT) return nullptr;
  ++stream->depth;
  CEqw5Node* node = NODE_READERS[kind](stream);
  // Runs after failed reads too, so siblings read later start from the right depth.
  --stream->depth;
  return node;
}

CEqw5Node* ReadNode(const char16_t** position, const char16_t* end) {
  if (!position) return nullptr;
  EqwNodeStream stream{*position, end, 0};
  CEqw5Node* node = ReadNode(&stream);
  *position = stream.position;
  return node;
}

int ReadChildren(CEqw5Node* node, EqwNodeStream* stream) {
  for (;;) {
    if (stream->Left() == 0) return 0;  // the list must end with its 0
    if (*stream->position == 0) {
      ++stream->position;
      return 1;
    }
    CEqw5Node* child = ReadNode(stream);
    if (!child) return 0;
    // Attached at once, so a later failure leaves no child without an owner.
    CEqw5Node::AddChild(child, node, -1);
  }
}
