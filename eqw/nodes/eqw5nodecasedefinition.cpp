/*
 * Handles a piecewise definition whose children alternate between value and condition, each pair
 * forming one line behind a curly brace. Layout, Strokes and WriteTextForm walk the children two
 * at a time, and the caret moves and deletions use the parity of a row's index to know its column.
 * The number of children must therefore stay even: Read refuses an odd count, and deletion takes
 * out a whole pair.
 */
#include "eqw/nodes/eqw5nodecasedefinition.h"

#include <algorithm>
#include <cstdint>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"
#include "eqw/nodes/nodemetrics.h"
#include "eqw/nodes/textformsink.h"

namespace {

// Values have even indices and conditions odd ones. The row must not be null.
bool IsCondition(const CEqw5Node* row) { return row->IndexInParent() % 2 == 1; }

// Positive places go forward and negative ones back. Two places lead to the same column of a
// neighbouring line; running off either end, or starting from null, gives null.
CEqw5Node* Step(CEqw5Node* row, int32_t places) {
  for (; row && places > 0; --places) row = row->next;
  for (; row && places < 0; ++places) row = row->previous;
  return row;
}

}  // namespace

int32_t CEqw5NodePiecewise::KindCode() const { return EQW_KIND_PIECEWISE; }

CEqw5Node* CEqw5NodePiecewise::CloneShallow() const { return new CEqw5NodePiecewise(); }

// Only the last condition is optional, since an empty one there stands for all other cases.
int32_t CEqw5NodePiecewise::PlaceholderKind(CEqw5Node* child) { return child && !child->next ? 2 : 1; }

void CEqw5NodePiecewise::Layout(Cwindow*, LayoutContext* context) {
  int32_t size = StyleFontSize(context);
  int32_t valW = 0, condW = 0;
  // The widest value must be known before any condition is placed, because the conditions share
  // one left edge; hence a first pass for widths only.
  for (CEqw5Node* v = firstChild; v && v->next; v = v->next->next) {
    valW = std::max(valW, v->width);
    condW = std::max(condW, v->next->width);
  }
  int32_t ifW = TextWidth(u" if ", size);
  width = TextWidth(u" ", size) + valW + ifW + condW + 4;
  int32_t top = 1;
  for (CEqw5Node* v = firstChild; v && v->next; v = v->next->next) {
    CEqw5Node* k = v->next;
    // Value and condition meet on one baseline. With baselines of 10 and 16 and heights of 14 and
    // 20, the value sits 6 lower than the condition and the next line starts 16 + 4 + 1 = 21
    // further down.
    int32_t a = std::max(v->baseline, k->baseline);
    v->x = 4;
    v->y = top + a - v->baseline;
    k->x = valW + ifW + 4;
    k->y = top + a - k->baseline;
    top += a + std::max(v->height - v->baseline, k->height - k->baseline) + 1;
  }
  height = top;
  baseline = height / 2;
}

void CEqw5NodePiecewise::Strokes(int32_t px, int32_t py, const LayoutContext* context, EqwStrokeList* out) const {
  int32_t size = StyleFontSize(context);
  int32_t ifW = TextWidth(u" if ", size);
  AddCurlyBraceLeft(out, px, py, 4, height);
  for (CEqw5Node* v = firstChild; v && v->next; v = v->next->next) {
    CEqw5Node* k = v->next;
    // The word is left out only for a last line with an empty condition outside editing; Layout
    // keeps its width all the same.
    if (k->next || !IsNodeTextEmpty(k) || (context && context->editing))
      AddGlyphs(out, u" if ", px + k->x - ifW, py + k->y + k->baseline - TextBaseline(size));
  }
}

// The text puts each condition before its value, the reverse of the screen: lines "a if p" and "b"
// become p, a, b.
void CEqw5NodePiecewise::WriteTextForm(TextFormSink* sink) {
  sink->Literal(u"PIECEWISE(");
  for (CEqw5Node* v = firstChild; v && v->next; v = v->next->next) {
    CEqw5Node* k = v->next;
    if (k->next) {
      sink->Node(k);
      sink->Separator();
      sink->Node(v);
      sink->Separator();
    } else {
      // The final value stands alone when its condition is empty: the value for all other cases.
      const NodeTextScratch condition(k);
      if (!condition.Empty()) {
        sink->Node(k, condition);
        sink->Separator();
      }
      sink->Node(v);
    }
  }
  sink->Literal(u")");
}

int CEqw5NodePiecewise::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), &CEqw5Node::EnterFromRight, px, py, cursor);
}
int CEqw5NodePiecewise::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), &CEqw5Node::EnterFromLeft, px, py, cursor);
}
int CEqw5NodePiecewise::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), &CEqw5Node::EnterFromAbove, px, py, cursor);
}
int CEqw5NodePiecewise::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), &CEqw5Node::EnterFromBelow, px, py, cursor);
}

// A condition leads back to the value on its own line; a value leaves the node and doesn't go up
// to the line before.
int CEqw5NodePiecewise::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && IsCondition(from)) return EnterChild(from->previous, &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

int CEqw5NodePiecewise::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && !IsCondition(from) && from->next)
    return EnterChild(from->next, &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

int CEqw5NodePiecewise::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (CEqw5Node* below = Step(from, 2)) return EnterChild(below, &CEqw5Node::EnterFromAbove, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveDown, px, py, cursor);
}

int CEqw5NodePiecewise::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (CEqw5Node* above = Step(from, -2)) return EnterChild(above, &CEqw5Node::EnterFromBelow, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveUp, px, py, cursor);
}

// Both callers pass a value as first, so its next is the condition of the same line. The text must
// lie outside the pair, as the caret is moved there. The edit context is told of both rows before
// they are deleted, while the pointers are still valid.
int CEqw5NodePiecewise::RemovePair(CEqw5Node* first, CEqw5Node* text, EqwEditContext* edit) {
  CEqw5Node* second = first->next;
  edit->Hold();
  edit->cursors[0]->Set(text, -1);
  EqwCursor there;
  there.Init(text, static_cast<int32_t>(TextCount(text)));
  edit->SubtreeRemoved(first, there);
  edit->SubtreeRemoved(second, there);
  delete first;
  delete second;
  edit->Release();
  return 1;
}

int CEqw5NodePiecewise::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  bool ready = edit && edit->cursors[0];
  // A value after the first line goes together with its condition, and the caret lands in the last
  // text of the condition before. If that row doesn't end in text, the base class handles the
  // deletion.
  if (ready && from && from->previous && !IsCondition(from)) {
    CEqw5Node* last = from->previous->LastChild();
    if (AsText(last)) return RemovePair(from, last, edit);
  }
  // Nothing in this node precedes the first value, so the deletion passes to the node before it.
  if (ready && from && from == firstChild && previous) return previous->DeleteBackward(nullptr, edit);
  return CEqw5Node::DeleteBackward(from, edit);
}

// From a condition with a line after it, the condition's own line is removed and the caret moves
// to the first text of the following value.
int CEqw5NodePiecewise::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  if (edit && edit->cursors[0] && from && IsCondition(from) && from->next) {
    CEqw5Node* first = from->next->firstChild;
    if (AsText(first)) return RemovePair(from->previous, first, edit);
  }
  return CEqw5Node::DeleteForward(from, edit);
}

CEqw5Node* CEqw5NodePiecewise::Read(EqwNodeStream* stream) {
  CEqw5Node* node = ReadTemplateRows(new CEqw5NodePiecewise(), stream, 2, INT32_MAX);
  // An odd count would leave a value without a condition, which the pairwise loops would pass
  // over, so the node is deleted and null returned.
  if (node && node->ChildCount() % 2 != 0) {
    delete node;
    return nullptr;
  }
  return node;
}
