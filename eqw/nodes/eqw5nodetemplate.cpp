/*
 * Supplies the default behaviour of formula nodes built from a fixed set of child rows. Text
 * output and offset lookup both run the derived class's WriteTextForm, with a sink set up for the
 * one or the other. Caret movement passes down into a child or up to the parent, the point being
 * converted to the receiver's coordinates at each step. Deletions walk the slots in an order the
 * derived class gives and leave through the parent at either end.
 */
#include "eqw/nodes/eqw5nodetemplate.h"

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/textformsink.h"

// A skipped null leaves no gap: with a, null, c the third argument becomes child 1. Code that
// addresses slots by index must allow for this.
CEqw5NodeTemplate::CEqw5NodeTemplate(CEqw5Node* a, CEqw5Node* b, CEqw5Node* c, CEqw5Node* d) {
  for (CEqw5Node* n : {a, b, c, d})
    if (n) AddChild(n, this, -1);
}

void CEqw5NodeTemplate::AppendText(EqwTextBuffer* out, TextMark* mark) {
  TextFormSink sink(out, mark);
  WriteTextForm(&sink);
}

// The sink receives the same sequence of calls as in AppendText, which keeps the offsets in step
// with the written text.
int CEqw5NodeTemplate::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  TextFormSink sink(target, count, cursor);
  WriteTextForm(&sink);
  return sink.Answer();
}

void CEqw5NodeTemplate::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(static_cast<char16_t>(KindCode()));
  SerializeChildren(this, out);
}

void CEqw5NodeTemplate::PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) {}

void CEqw5NodeTemplate::Strokes(int32_t, int32_t, const LayoutContext*, EqwStrokeList*) const {}

// With order {1, 0}, going forward from child 1 leads to child 0, and from there to the parent. A
// null from enters the template at the first slot, or at the last when going backward.
int CEqw5NodeTemplate::DeleteInSlotOrder(CEqw5Node* from, EqwEditContext* edit, const int32_t* order, int32_t n,
                                         bool forward) {
  int32_t at = -1;
  if (from) {
    int32_t index = from->IndexInParent();
    for (int32_t i = 0; i < n; ++i)
      if (order[i] == index) at = i;
  }
  int32_t step = forward ? 1 : -1;
  int32_t next = from ? at + step : (forward ? 0 : n - 1);
  // Without this, at = -1 going forward would give 0 and lead back into the first slot.
  if (from && at < 0) next = n;  // not a slot: leave the template
  if (next >= 0 && next < n) {
    // A slot that does not exist falls through to the parent.
    if (CEqw5Node* slot = ChildAt(order[next]))
      return forward ? slot->DeleteForward(nullptr, edit) : slot->DeleteBackward(nullptr, edit);
  }
  if (!parent) return 0;
  // Passing this as from tells the parent which child the deletion comes out of.
  return forward ? parent->DeleteForward(this, edit) : parent->DeleteBackward(this, edit);
}

// A missing child answers 0 and leaves the cursor alone.
int CEqw5NodeTemplate::EnterChild(CEqw5Node* child, EnterOp enter, int32_t px, int32_t py, EqwCursor* cursor) {
  if (!child) return 0;
  return (child->*enter)(px - child->x, py - child->y, cursor);
}

int CEqw5NodeTemplate::LeaveToParent(LeaveOp leave, int32_t px, int32_t py, EqwCursor* cursor) {
  // Adding this node's own x and y reverses the subtraction in EnterChild.
  return parent ? (parent->*leave)(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeTemplate::EnterNearestY(EnterOp enter, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestY(py, 0), enter, px, py, cursor);
}

int CEqw5NodeTemplate::EnterNearerNeighbour(int32_t px, int32_t py, EqwCursor* cursor, bool down) {
  // The siblings' boxes are in the parent's coordinates, so the point is converted before it is
  // compared.
  int32_t rx = px + x, ry = py + y;
  CEqw5Node* target = NearerNeighbour(this, rx, ry);
  // Takes px and py, not rx and ry, because LeaveToParent adds the node's position itself.
  if (!target) return LeaveToParent(down ? &CEqw5Node::LeaveDown : &CEqw5Node::LeaveUp, px, py, cursor);
  return down ? target->EnterFromAbove(rx - target->x, ry - target->y, cursor)
              : target->EnterFromBelow(rx - target->x, ry - target->y, cursor);
}

// The four entries differ only in the operation handed to the chosen row; all of them pick it by
// y.
int CEqw5NodeStacked::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearestY(&CEqw5Node::EnterFromRight, px, py, cursor);
}
int CEqw5NodeStacked::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearestY(&CEqw5Node::EnterFromLeft, px, py, cursor);
}
int CEqw5NodeStacked::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearestY(&CEqw5Node::EnterFromAbove, px, py, cursor);
}
int CEqw5NodeStacked::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearestY(&CEqw5Node::EnterFromBelow, px, py, cursor);
}

int CEqw5NodeStacked::LeaveLeft(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

int CEqw5NodeStacked::LeaveRight(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

int CEqw5NodeStacked::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  // Only the first row has one below it; from the second, or from a lone row, the caret leaves the
  // node.
  if (from && from == firstChild && from->next)
    return EnterChild(from->next, &CEqw5Node::EnterFromAbove, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveDown, px, py, cursor);
}

int CEqw5NodeStacked::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  // Whatever is not the first child goes up into it.
  if (from && from != firstChild) return EnterChild(firstChild, &CEqw5Node::EnterFromBelow, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveUp, px, py, cursor);
}

// Takes over node: after a failure the pointer passed in is dead, so callers must go on with the
// result alone.
CEqw5Node* ReadTemplateRows(CEqw5Node* node, EqwNodeStream* stream, int32_t minimum, int32_t maximum) {
  bool ok = ReadChildren(node, stream) != 0;
  int32_t count = node->ChildCount();
  if (count < minimum || count > maximum) ok = false;
  for (CEqw5Node* c = node->firstChild; ok && c; c = c->next)
    if (c->KindCode() != EQW_KIND_LINE) ok = false;
  if (!ok) {
    delete node;
    return nullptr;
  }
  return node;
}

CEqw5Node* NewEmptySlot() { return new CEqw5NodeLine(new CEqw5NodeText()); }

int32_t PointBoxDistance(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Added in 64 bits, since two saturated squares could overflow 32 bits before the limit is
  // applied. Gaps of 3 and 4 give 9 + 16 = 25.
  int64_t sum = int64_t(CEqw5Node::SaturatedSquare(CEqw5Node::IntervalGap(px, x, w))) +
                CEqw5Node::SaturatedSquare(CEqw5Node::IntervalGap(py, y, h));
  return sum > EQW_FAR ? EQW_FAR : static_cast<int32_t>(sum);
}

CEqw5Node* NearerNeighbour(CEqw5Node* node, int32_t px, int32_t py) {
  CEqw5Node* before = node->previous;
  CEqw5Node* after = node->next;
  // With one sibling missing the other is taken at any distance.
  if (!before || !after) return after ? after : before;
  int32_t b = PointBoxDistance(px, py, before->x, before->y, before->width, before->height);
  int32_t a = PointBoxDistance(px, py, after->x, after->y, after->width, after->height);
  return b < a ? before : after;
}
