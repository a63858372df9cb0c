/*
 * Keeps caret and selection positions, each a node plus a character offset, valid while the tree
 * is edited. An edit context points at the positions to maintain; changes reported to it go to its
 * selections and then to its cursors. Hold comes before a group of edits and Release after it: in
 * between, positions still move, but they are not normalised and the selection's range is not
 * rebuilt. Notices about removed nodes must arrive before those nodes are deleted, because the
 * tests walk the live tree.
 */
#include "eqw/formula/eqwcursor.h"

#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace {

int32_t Depth(const CEqw5Node* n) {
  int32_t d = 0;
  for (; n && n->parent; n = n->parent) ++d;
  return d;
}

// Zero or negative steps return n unchanged, so Compare can call this for both nodes and only the
// deeper one climbs.
const CEqw5Node* Up(const CEqw5Node* n, int32_t steps) {
  while (steps-- > 0 && n) n = n->parent;
  return n;
}

// A node counts as part of its own subtree.
bool InSubtree(const CEqw5Node* node, const CEqw5Node* subtree) {
  for (const CEqw5Node* n = node; n; n = n->parent)
    if (n == subtree) return true;
  return false;
}

}  // namespace

// ---- EqwCursor ----

void EqwCursor::Set(CEqw5Node* n, int32_t off) {
  // The hold count is left alone, so a held position can be moved without being normalised early;
  // Init clears the count instead.
  node = n;
  if (off < 0) {
    SetOffset(off);
    return;
  }
  offset = static_cast<uint32_t>(off);
  Normalise();
}

void EqwCursor::Init(CEqw5Node* n, int32_t off) {
  hold = 0;
  node = n;
  offset = 0;
  SetOffset(off);
}

void EqwCursor::SetOffset(int32_t n) {
  if (n >= 0) {
    offset = static_cast<uint32_t>(n);
  } else {
    // With 5 characters, -1 gives 5 - 0 = 5, -2 gives 5 - 1 = 4, and -7 gives -1, which is stored
    // as 0. Signed 64-bit arithmetic lets the result go negative before the clamp.
    int64_t fromEnd = int64_t(TextCount(node)) - (-int64_t(n) - 1);
    offset = fromEnd < 0 ? 0 : static_cast<uint32_t>(fromEnd);
  }
  Normalise();
}

void EqwCursor::Advance(uint32_t n) {
  if (!node) return;
  offset += n;
  Normalise();
}

void EqwCursor::Retreat(uint32_t n) {
  if (!node) return;
  // A larger step stops at the start rather than wrap to the end.
  offset = n > offset ? 0 : offset - n;
  Normalise();
}

void EqwCursor::Copy(const EqwCursor& other) {
  node = other.node;
  offset = other.offset;
  hold = 0;
}

// The deeper node is first lifted to the depth of the other: for depths 5 and 3 the first climbs
// two steps and the second none. Both then climb together until they are siblings, whose index
// decides. A null position sorts before a set one.
int EqwCursor::Compare(const EqwCursor& a, const EqwCursor& b) {
  if (!a.node) return b.node ? -1 : 0;
  if (!b.node) return 1;
  if (a.node == b.node) return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
  int32_t da = Depth(a.node), db = Depth(b.node);
  const CEqw5Node* na = Up(a.node, da - db);
  const CEqw5Node* nb = Up(b.node, db - da);
  if (na == nb) return 0;
  while (na->parent != nb->parent) {
    na = na->parent;
    nb = nb->parent;
    if (!na || !nb) return 2;
  }
  if (!na->parent) return 2;  // two roots
  return na->IndexInParent() < nb->IndexInParent() ? -1 : 1;
}

void EqwCursor::Order(EqwCursor* a, EqwCursor* b) {
  // A result of 2 swaps as well, so the order means nothing across trees; Recompute checks the
  // roots afterwards.
  if (Compare(*a, *b) <= 0) return;
  EqwCursor t = *a;
  *a = *b;
  *b = t;
}

bool EqwCursor::IsInSubtree(const CEqw5Node* subtree) const { return node && InSubtree(node, subtree); }

bool EqwCursor::IsWithin(const EqwCursor& a, const EqwCursor& b, bool strict) const {
  if (!node || !a.node || !b.node) return false;
  if (a.node == b.node) {
    if (node != a.node) return false;
    return strict ? a.offset < offset && offset < b.offset : a.offset <= offset && offset <= b.offset;
  }
  const CEqw5Node* root = CEqw5Node::RootOf(node);
  if (CEqw5Node::RootOf(a.node) != root || CEqw5Node::RootOf(b.node) != root) return false;
  // With sibling ends, a position nested below either end node counts as outside even when not
  // strict: only the end nodes themselves and the subtrees between them are matched. The walk goes
  // forward from a, so a must come first.
  if (a.node->parent && a.node->parent == b.node->parent) {
    if (node == a.node) return strict ? offset > a.offset : offset >= a.offset;
    if (node == b.node) return strict ? offset < b.offset : offset <= b.offset;
    for (const CEqw5Node* s = a.node->next; s && s != b.node; s = s->next)
      if (InSubtree(node, s)) return true;
    return false;
  }
  // Across parents the answer comes from the document order (2, across trees, counts as after).
  int ca = Compare(*this, a), cb = Compare(*this, b);
  if (strict) return ca > 0 && cb < 0;
  return ca >= 0 && (cb <= 0);
}

void EqwCursor::Release() {
  // Holds nest, and only the release that brings the count to 0 normalises.
  if (hold > 0) --hold;
  if (hold == 0) Normalise();
}

void EqwCursor::Normalise() {
  if (hold > 0 || !node) return;
  // A non-zero offset is only clamped to the text length; the move to the previous run happens at
  // offset 0 alone.
  if (offset != 0) {
    uint32_t count = TextCount(node);
    if (offset > count) offset = count;
    return;
  }
  // Between two glued runs the caret belongs to the first, so a word has one position per boundary.
  CEqw5NodeFormattedText* before = AsRun(node->previous);
  // For glued runs "ab" and "cd", offset 0 of "cd" becomes offset 2 of "ab". An empty run is
  // excluded, so a position can stay in it.
  if (AsRun(node) && TextCount(node) > 0 && before && before->spaceAfter <= 0) {
    node = before;
    offset = before->Count();
  }
}

// Looks backwards from offset 0 of a node: the three preceding siblings must be a closing
// parenthesis, a text without characters and an opening parenthesis. Other bracket types give
// null.
CEqw5Node* EqwCursor::EmptyParenthesesText() const {
  if (!node || offset != 0) return nullptr;
  CEqw5NodeBracket* close = AsBracket(node->previous);
  if (!close || close->type != BRACKET_CLOSE_PAREN) return nullptr;
  CEqw5Node* inside = close->previous;
  if (!inside || inside->KindCode() != EQW_KIND_TEXT || TextCount(inside) != 0) return nullptr;
  CEqw5NodeBracket* open = AsBracket(inside->previous);
  if (!open || open->type != BRACKET_OPEN_PAREN) return nullptr;
  return inside;
}

// ---- Notifications on one position ----

void CursorTextChanged(EqwCursor* cursor, CEqw5Node* node, uint32_t position, bool strict, int32_t delta,
                       CEqw5Node* newNode) {
  if (!cursor->node || cursor->node != node) return;
  // Inserting 2 characters at position 3 leaves offset 3 alone when strict and makes it 5 when
  // not. For a split at 4, a delta of -4 with newNode turns offset 6 into offset 2 of the new
  // node.
  if (strict ? cursor->offset <= position : cursor->offset < position) return;
  int64_t moved = int64_t(cursor->offset) + delta;
  cursor->offset = moved < 0 ? 0 : static_cast<uint32_t>(moved);
  // The node changes before Normalise runs, so the offset is clamped to the new node's length.
  if (newNode) cursor->node = newNode;
  cursor->Normalise();
}

void CursorSubtreeRemoved(EqwCursor* cursor, CEqw5Node* node, const EqwCursor& replacement) {
  if (!cursor->IsInSubtree(node)) return;
  cursor->node = replacement.node;
  cursor->offset = replacement.offset;
  cursor->Normalise();
}

void CursorRangeRemoved(EqwCursor* cursor, const EqwCursor& a, const EqwCursor& b, bool strict,
                        const EqwCursor& replacement) {
  if (!cursor->IsWithin(a, b, strict)) return;
  cursor->node = replacement.node;
  cursor->offset = replacement.offset;
  cursor->Normalise();
}

// ---- EqwEditContext ----

void EqwEditContext::Init(EqwCursor* cursor, EqwSelection* selection) {
  // The caret pointer is stored without a null test and Hold dereferences it, so it must be set; a
  // null selection is simply left out.
  cursorCount = 1;
  cursors[0] = cursor;
  cursors[1] = nullptr;
  selectionCount = 0;
  selections[0] = nullptr;
  if (selection) AddSelection(selection);
}

void EqwEditContext::AddCursor(EqwCursor* cursor) {
  if (cursor && cursorCount < MAX_CURSORS) cursors[cursorCount++] = cursor;
}

void EqwEditContext::AddSelection(EqwSelection* selection) {
  if (selection && selectionCount < MAX_SELECTIONS) selections[selectionCount++] = selection;
}

void EqwEditContext::Hold() {
  for (uint32_t i = 0; i < cursorCount; ++i) ++cursors[i]->hold;
  for (uint32_t i = 0; i < selectionCount; ++i) selections[i]->Lock();
}

// Call this once the tree has its final shape: releasing normalises positions against their
// neighbours and rebuilds the selection's range.
void EqwEditContext::Release() {
  for (uint32_t i = 0; i < cursorCount; ++i) cursors[i]->Release();
  for (uint32_t i = 0; i < selectionCount; ++i) selections[i]->Release();
}

void EqwEditContext::RecomputeSelections() {
  for (uint32_t i = 0; i < selectionCount; ++i) selections[i]->Recompute();
}

void EqwEditContext::TextChanged(CEqw5Node* node, uint32_t position, bool strict, int32_t delta,
                                 CEqw5Node* newNode) {
  for (uint32_t i = 0; i < selectionCount; ++i) selections[i]->TextChanged(node, position, strict, delta, newNode);
  for (uint32_t i = 0; i < cursorCount; ++i) CursorTextChanged(cursors[i], node, position, strict, delta, newNode);
}

void EqwEditContext::SubtreeRemoved(CEqw5Node* node, const EqwCursor& replacement) {
  EqwCursor r;
  r.Copy(replacement);  // the replacement may be one of the positions that move
  for (uint32_t i = 0; i < selectionCount; ++i) selections[i]->SubtreeRemoved(node, r);
  for (uint32_t i = 0; i < cursorCount; ++i) CursorSubtreeRemoved(cursors[i], node, r);
}

void EqwEditContext::RangeRemoved(const EqwCursor& a, const EqwCursor& b, bool strict, const EqwCursor& replacement) {
  // All three are copied because any of them may be a position that the loops below change; the
  // bounds would otherwise shift between one position and the next.
  EqwCursor ca, cb, r;
  ca.Copy(a);
  cb.Copy(b);
  r.Copy(replacement);
  for (uint32_t i = 0; i < selectionCount; ++i) selections[i]->RangeRemoved(ca, cb, strict, r);
  for (uint32_t i = 0; i < cursorCount; ++i) CursorRangeRemoved(cursors[i], ca, cb, strict, r);
}

// ---- EqwSelection ----

EqwSelection::EqwSelection(const EqwCursor& a, const EqwCursor& e) : lock(0), range(nullptr) {
  // Copy clears the hold counts, so a selection made from held positions still starts unlocked.
  anchor.Copy(a);
  end.Copy(e);
  Recompute();
}

EqwSelection::~EqwSelection() { delete range; }

void EqwSelection::Recompute() {
  if (lock != 0) return;
  // The old range goes first, so each early return below leaves the selection empty rather than
  // with an outdated range.
  delete range;
  range = nullptr;
  if (anchor.Equals(end) || !anchor.node || !end.node) return;
  EqwCursor first, last;
  first.Copy(anchor);
  last.Copy(end);
  EqwCursor::Order(&first, &last);
  if (CEqw5Node::RootOf(first.node) != CEqw5Node::RootOf(last.node)) return;
  // The lowest common ancestor is asked first, then its ancestors up to the root.
  CEqw5Node* a = first.node;
  CEqw5Node* b = last.node;
  int32_t da = Depth(a), db = Depth(b);
  for (; da > db; --da) a = a->parent;
  for (; db > da; --db) b = b->parent;
  CEqw5Node* asked = a;
  if (a != b) {
    // Both nodes are at equal depth under the same root, so they reach a shared parent before
    // either runs out of parents.
    while (a->parent != b->parent) {
      a = a->parent;
      b = b->parent;
    }
    asked = a->parent;
  }
  // The first ancestor whose CreateRange returns an object ends the search; if none does, range
  // stays null and the selection reads as empty.
  for (; asked && !range; asked = asked->parent) range = asked->CreateRange(this);
}

void EqwSelection::Lock() {
  ++lock;
  ++anchor.hold;
  ++end.hold;
}

void EqwSelection::Release() {
  if (lock > 0) --lock;
  // The ends are released before Recompute so that the range is built from normalised positions.
  anchor.Release();
  end.Release();
  if (lock == 0) Recompute();
}

void EqwSelection::SetEnds(const EqwCursor& a, const EqwCursor& e) {
  // Only node and offset are assigned: copying whole positions would overwrite the hold counts and
  // unbalance a lock in progress.
  anchor.node = a.node;
  anchor.offset = a.offset;
  end.node = e.node;
  end.offset = e.offset;
  Recompute();
}

void EqwSelection::SetAnchor(const EqwCursor& a) { SetEnds(a, end); }

void EqwSelection::SetEnd(const EqwCursor& e) { SetEnds(anchor, e); }

bool EqwSelection::IsEmpty() const { return !range || range->IsEmpty(); }

void EqwSelection::Extent(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
  if (IsEmpty()) {
    *x = *y = *width = *height = 0;
    return;
  }
  range->Extent(x, y, width, height);
}

void EqwSelection::DeleteContent(EqwEditContext* edit) {
  if (!IsEmpty()) range->Delete(edit);
}

CEqw5Node* EqwSelection::CopyTree() const { return IsEmpty() ? nullptr : range->Copy(); }

EqwSelection* EqwSelection::Clone() const {
  // The constructor makes the copy a range of its own through Recompute; a lock on this selection
  // is not carried over.
  auto* copy = new EqwSelection(anchor, end);
  return copy;
}

void EqwSelection::TextChanged(CEqw5Node* node, uint32_t position, bool strict, int32_t delta, CEqw5Node* newNode) {
  // Both ends move before the range is rebuilt. Under a lock Recompute returns at once, and the
  // final Release does the rebuilding.
  CursorTextChanged(&anchor, node, position, strict, delta, newNode);
  CursorTextChanged(&end, node, position, strict, delta, newNode);
  Recompute();
}

void EqwSelection::SubtreeRemoved(CEqw5Node* node, const EqwCursor& replacement) {
  CursorSubtreeRemoved(&anchor, node, replacement);
  CursorSubtreeRemoved(&end, node, replacement);
  Recompute();
}

void EqwSelection::RangeRemoved(const EqwCursor& a, const EqwCursor& b, bool strict, const EqwCursor& replacement) {
  CursorRangeRemoved(&anchor, a, b, strict, replacement);
  CursorRangeRemoved(&end, a, b, strict, replacement);
  Recompute();
}
