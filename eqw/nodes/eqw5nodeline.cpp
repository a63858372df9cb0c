/*
 * Lays sibling nodes out on one baseline and turns them into text, cursor moves, deletions and
 * copies. One bracket scan feeds both the writing of the text and the search for a text offset, so
 * both count the same added brackets. Layout reads sizes the children already hold, gives
 * brackets, powers and "where" nodes theirs, then sets positions. Deletions, ranges and moves lean
 * on texts standing between structures, which reading a stored row checks. Deletions tell the edit
 * context what goes before the nodes are deleted, between its Hold and Release.
 */
#include "eqw/nodes/eqw5nodeline.h"

#include <algorithm>
#include <vector>

#include "eqw/build/eqwtextparser.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/formatstate.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/nodemetrics.h"
#include "ui/fonts/fontengine.h"

namespace {

enum Family : uint8_t { PARENTHESIS = 0, BRACE = 1 };

// Relies on the order of the bracket types: those up to BRACKET_CLOSE_PAREN are parentheses, those
// above it braces.
Family FamilyOf(const CEqw5NodeBracket* b) { return b->type <= BRACKET_CLOSE_PAREN ? PARENTHESIS : BRACE; }

// The bracket balance of a row's text form: the opening characters written before everything for
// closers with nothing open, and the families left open at the end.
struct BracketBalance {
  uint32_t leadingOpeners = 0;
  std::vector<Family> leading;
  std::vector<Family> open;
};

// Keeps the open brackets on a stack, innermost last. For ")" then "(", leading and open get one
// parenthesis each, and the row is written "()()".
BracketBalance ScanBrackets(const CEqw5Node* row) {
  BracketBalance balance;
  for (CEqw5Node* c = row->firstChild; c; c = c->next) {
    CEqw5NodeBracket* b = AsBracket(c);
    if (!b) continue;
    Family f = FamilyOf(b);
    if (IsOpeningBracket(b)) {
      balance.open.push_back(f);
    } else if (balance.open.empty()) {
      balance.leading.push_back(f);
    } else if (balance.open.back() != f) {
      // "(" then "}": the balancing stops and completes neither.
      balance.open.clear();
      break;
    } else {
      balance.open.pop_back();
    }
  }
  return balance;
}

// The greatest baseline (from start) and descent (from 0) of the siblings first .. stop.
void SpanMetrics(CEqw5Node* first, CEqw5Node* stop, bool forward, int32_t* maxBaseline, int32_t* maxDescent) {
  // The stop node itself is left out, and a null stop runs the span to the row's edge. The maxima
  // are only raised, so the caller's starting values act as a floor.
  for (CEqw5Node* n = first; n && n != stop; n = forward ? n->next : n->previous) {
    *maxBaseline = std::max(*maxBaseline, n->baseline);
    *maxDescent = std::max(*maxDescent, n->height - n->baseline);
  }
}

void SizeBracket(CEqw5Node* bracket, int32_t maxBaseline, int32_t maxDescent) {
  // One unit clear above and below the contents: baseline 10 and descent 4 give baseline 11 and
  // height 4 + 11 + 1 = 16.
  bracket->baseline = maxBaseline + 1;
  bracket->height = maxDescent + bracket->baseline + 1;
}

// The node a power or "where" is placed against: the previous sibling, skipping an empty text that
// has a sibling before it.
CEqw5Node* BaseOf(CEqw5Node* node) {
  CEqw5Node* base = node->previous;
  if (base && base->KindCode() == EQW_KIND_TEXT && TextCount(base) == 0 && base->previous) base = base->previous;
  return base;
}

int32_t HeightOf(const CEqw5Node* n) { return n ? n->height : 0; }
int32_t BaselineOf(const CEqw5Node* n) { return n ? n->baseline : 0; }

// A move down (or up) from beside a node of kind enters that node.
int EnterBeside(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor, int32_t kind) {
  if (!from || cursor->node != from) return -1;
  CEqw5Node* target = nullptr;
  // In an empty text both tests can hold; the next sibling then wins.
  if (cursor->offset >= TextCount(from) && from->next && from->next->KindCode() == kind)
    target = from->next;
  else if (cursor->offset == 0 && from->previous && from->previous->KindCode() == kind)
    target = from->previous;
  if (!target) return -1;
  return target->EnterFromBelow(px - target->x, py - target->y, cursor);
}

// Removes a structure out of which a deletion ran, the caret going to the neighbouring text.
int RemoveStructure(CEqw5Node* structure, CEqw5Node* text, bool atEnd, EqwEditContext* edit) {
  // Both callers have tested that cursors[0] is set and that text stands right beside the
  // structure.
  EqwCursor* caret = edit->cursors[0];
  edit->Hold();
  caret->Set(text, atEnd ? -1 : 0);
  EqwCursor there;
  there.Init(text, atEnd ? static_cast<int32_t>(TextCount(text)) : 0);
  // Reported before the delete, while the structure's nodes still exist, with the place where
  // cursors inside it should go.
  edit->SubtreeRemoved(structure, there);
  delete structure;
  // With the structure gone two texts can stand side by side; merging them inside the hold keeps
  // it part of the same edit.
  text->MergeAdjacentText(edit);
  edit->Release();
  return 1;
}

// Just the first character counts: in "+a!" the factorial belongs to a, not to the power.
bool FollowedByFactorial(const CEqw5Node* power) {
  const CEqw5NodeText* t = AsText(power->next);
  return t && t->Count() > 0 && t->text.Data()[0] == u'!';
}

// "!" after a power applies to the whole power: its operand and the power go between
// parentheses, the "(" before the last operand of the row's text so far.
void AppendWrappedPower(CEqw5Node* power, uint32_t rowStart, EqwTextBuffer* out, TextMark* mark) {
  // Only this row's part of the output is searched, so the "(" cannot land in text written before
  // the row.
  EqwTextBuffer sofar;
  sofar.InitFromChars(out->Data() + rowStart, out->length - rowStart);
  int32_t operand = LastOperandStart(sofar.Data());
  sofar.Free();
  // With row text "a+x" and the operand found at 2, the "(" goes in at rowStart + 2 and gives
  // "a+(x"; a result of 0 or less means the row's start.
  uint32_t at = rowStart + static_cast<uint32_t>(operand > 0 ? operand : 0);
  out->InsertAt(at, u"(", 1);
  // The insertion pushes a mark beyond this place one to the right; a mark exactly at it stays in
  // front of the "(".
  if (mark && mark->offset >= 0 && static_cast<uint32_t>(mark->offset) > at) ++mark->offset;
  power->AppendText(out, mark);
  out->AppendUnit(u')');
}

}  // namespace

CEqw5NodeLine::CEqw5NodeLine(CEqw5Node* a, CEqw5Node* b, CEqw5Node* c, CEqw5Node* d) {
  for (CEqw5Node* n : {a, b, c, d})
    if (n) AddChild(n, this, -1);
}

int32_t CEqw5NodeLine::KindCode() const { return EQW_KIND_LINE; }

void CEqw5NodeLine::AppendText(EqwTextBuffer* out, TextMark* mark) {
  BracketBalance balance = ScanBrackets(this);
  for (Family f : balance.leading) out->AppendUnit(f == PARENTHESIS ? u'(' : u'{');
  // Taken after the added openers, so that a wrapped power's "(" cannot go in front of them.
  uint32_t start = out->length;
  for (CEqw5Node* c = firstChild; c; c = c->next) {
    if (c->KindCode() == EQW_KIND_POWER && FollowedByFactorial(c))
      AppendWrappedPower(c, start, out, mark);
    else
      c->AppendText(out, mark);
  }
  // Innermost first: "(" then "{" left open are closed with "})".
  for (auto f = balance.open.rbegin(); f != balance.open.rend(); ++f) out->AppendUnit(*f == PARENTHESIS ? u')' : u'}');
}

// The added brackets take up offsets that belong to no child, so they are counted around the
// children. Returns 1 as soon as a child takes the target, else 0 with the count moved past the
// row.
int CEqw5NodeLine::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  BracketBalance balance = ScanBrackets(this);
  *count += static_cast<int32_t>(balance.leading.size());
  for (CEqw5Node* c = firstChild; c; c = c->next)
    if (c->LocateTextOffset(target, count, cursor)) return 1;
  *count += static_cast<int32_t>(balance.open.size());
  return 0;
}

void CEqw5NodeLine::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_LINE);
  SerializeChildren(this, out);
}

// A row begins and ends with a text and has a text on each side of every other child: the
// editing code relies on it, so a stored row that breaks it is refused.
bool RowIsWellFormed(const CEqw5Node* row) {
  if (!AsText(row->firstChild) || !AsText(row->LastChild())) return false;
  // Two texts may stand next to each other; only the other children need one on both sides.
  for (const CEqw5Node* c = row->firstChild; c; c = c->next) {
    if (!c->IsTextNode() && (!AsText(c->previous) || !AsText(c->next))) return false;
    // Documents, their paragraphs, lines and runs live only in a document.
    if (c->KindCode() >= EQW_KIND_DOCUMENT && c->KindCode() <= EQW_KIND_FORMATTED_TEXT) return false;
  }
  return true;
}

CEqw5Node* CEqw5NodeLine::Read(EqwNodeStream* stream) {
  auto* row = new CEqw5NodeLine();
  if (!ReadChildren(row, stream) || !RowIsWellFormed(row)) {
    delete row;
    return nullptr;
  }
  return row;
}

int CEqw5NodeLine::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  // A result of 0 or more is final; -1 means no such neighbour, and the base class handles the
  // move.
  int entered = EnterBeside(from, px, py, cursor, EQW_KIND_WHERE);
  return entered >= 0 ? entered : CEqw5Node::LeaveDown(from, px, py, cursor);
}

int CEqw5NodeLine::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int entered = EnterBeside(from, px, py, cursor, EQW_KIND_POWER);
  return entered >= 0 ? entered : CEqw5Node::LeaveUp(from, px, py, cursor);
}

EqwRange* CEqw5NodeLine::CreateRange(EqwSelection* selection) {
  EqwCursor start, end;
  start.Copy(selection->anchor);
  end.Copy(selection->end);
  // The anchor may lie after the end, and the widening below needs them in order.
  EqwCursor::Order(&start, &end);
  CEqw5Node* startChild = AncestorBelow(start.node, this);
  CEqw5Node* endChild = AncestorBelow(end.node, this);
  if (!startChild || !endChild) return nullptr;
  // An end inside a structure takes in the whole structure.
  if (end.node != endChild) {
    // A selection running from a text into the fraction after it ends at offset 0 of the text
    // behind that fraction.
    if (!AsText(endChild->next)) return nullptr;
    end.Init(endChild->next, 0);
  }
  if (start.node != startChild) {
    if (!AsText(startChild->previous)) return nullptr;
    start.Init(startChild->previous, -1);
  }
  return new LineRange(selection, start, end, this);
}

int CEqw5NodeLine::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  // A text child, or a call without an edit context or caret, goes to the base class instead.
  if (edit && edit->cursors[0] && from && !from->IsTextNode() && AsText(from->previous))
    return RemoveStructure(from, from->previous, true, edit);
  return CEqw5Node::DeleteBackward(from, edit);
}

int CEqw5NodeLine::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  if (edit && edit->cursors[0] && from && !from->IsTextNode() && AsText(from->next))
    return RemoveStructure(from, from->next, false, edit);
  return CEqw5Node::DeleteForward(from, edit);
}

CEqw5Node* CEqw5NodeLine::CloneShallow() const { return new CEqw5NodeLine(); }

// Three passes. The first runs left to right, so that a power's base and inner bracket pairs are
// sized before what depends on them. The second runs right to left for openers without a closer,
// and the third places the children.
void CEqw5NodeLine::Layout(Cwindow*, LayoutContext* context) {
  int32_t h = GetLineHeight(StyleFontSize(context));
  for (CEqw5Node* c = firstChild; c; c = c->next) {
    int32_t kind = c->KindCode();
    if (kind == EQW_KIND_BRACKET) {
      auto* b = static_cast<CEqw5NodeBracket*>(c);
      // The closer sizes both brackets alike. An opener must come in with height 0, as that is how
      // the second pass knows that no closer sized it.
      if (IsOpeningBracket(b)) continue;
      CEqw5NodeBracket* match = MatchingBracket(b);
      int32_t maxBaseline = b->baseline, maxDescent = 0;
      SpanMetrics(b->previous, match, false, &maxBaseline, &maxDescent);
      SizeBracket(b, maxBaseline, maxDescent);
      if (match) {
        match->height = b->height;
        match->baseline = b->baseline;
      }
    } else if (kind == EQW_KIND_POWER) {
      CEqw5Node* base = BaseOf(c);
      // The exponent overlaps the top of its base by two fifths of a line. With h = 20, an
      // exponent 14 high and a base 20 high with baseline 15, raise is 14 - 8 = 6, height 26 and
      // baseline 21.
      int32_t raise = HeightOf(c->firstChild) - (2 * h) / 5;
      c->height = HeightOf(base) + raise;
      c->baseline = raise + BaselineOf(base);
    } else if (kind == EQW_KIND_POWER_TEXT) {
      CEqw5Node* base = BaseOf(c);
      int32_t s = h / 2;
      c->height = HeightOf(base) + s;
      c->baseline = s + BaselineOf(base);
    } else if (kind == EQW_KIND_WHERE) {
      CEqw5Node* base = BaseOf(c);
      int32_t s = h / 2;
      // The base's y is the one of the previous layout.
      int32_t baseBottom = base ? base->y + base->height : 0;
      int32_t childBottom = 0;
      if (c->firstChild) {
        // The child starts half a line above the base's bottom edge: a base 20 high and s = 10 put
        // it at 10.
        c->firstChild->y = HeightOf(base) - s;
        childBottom = c->firstChild->y + c->firstChild->height;
      }
      c->height = std::max(baseBottom, childBottom);
      c->baseline = BaselineOf(base);
    }
  }
  int32_t rowBaseline = 0, rowDescent = 0;
  for (CEqw5Node* c = LastChild(); c; c = c->previous) {
    CEqw5NodeBracket* b = AsBracket(c);
    // Going right to left, a later unmatched opener already has its size when an earlier one spans
    // it.
    if (b && IsOpeningBracket(b) && b->height == 0) {
      int32_t maxBaseline = b->baseline, maxDescent = 0;
      SpanMetrics(b->next, nullptr, true, &maxBaseline, &maxDescent);
      SizeBracket(b, maxBaseline, maxDescent);
    }
    // Baseline and descent may come from different children: 21 and 5 from one, 15 and 8 from
    // another make a row 21 + 8 = 29 high.
    rowBaseline = std::max(rowBaseline, c->baseline);
    rowDescent = std::max(rowDescent, c->height - c->baseline);
  }
  height = rowBaseline + rowDescent;
  baseline = rowBaseline;
  int32_t running = 0;
  for (CEqw5Node* c = firstChild; c; c = c->next) {
    c->x = running;
    running += c->width;
    // Brings the baselines level: a child with baseline 15 in a row with 21 starts 6 down.
    c->y = rowBaseline - c->baseline;
  }
  width = running;
}

void CEqw5NodeLine::PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) {
  // A row has no strokes of its own.
}

// ---- LineRange ----

LineRange::LineRange(EqwSelection* selection, const EqwCursor& s, const EqwCursor& e, CEqw5Node* row)
    : selection(selection), row(row) {
  start.Copy(s);
  end.Copy(e);
}

EqwRange* LineRange::Clone(EqwSelection* other) const { return new LineRange(other, start, end, row); }

int LineRange::IsEmpty() const { return start.Equals(end) ? 1 : 0; }

void LineRange::Extent(int32_t* px, int32_t* py, int32_t* pw, int32_t* ph) const {
  const CEqw5NodeText* s = AsText(start.node);
  const CEqw5NodeText* e = AsText(end.node);
  // Both edges are measured from the root, not the row; the 1 added to the width keeps an empty
  // range visible as one unit.
  int32_t left = CEqw5Node::XInRoot(start.node) + (s ? s->CharX(start.offset) : 0);
  int32_t right = CEqw5Node::XInRoot(end.node) + (e ? e->CharX(end.offset) : 0);
  *px = left;
  *pw = right - left + 1;
  *py = CEqw5Node::YInRoot(row);
  *ph = row->height;
}

void LineRange::Delete(EqwEditContext* edit) {
  if (IsEmpty()) return;
  // This range belongs to the selection and goes when the selection is recomputed: everything it
  // needs is copied first, and the selection's lock keeps it alive to the end.
  EqwSelection* sel = selection;
  EqwCursor s, e;
  s.Copy(start);
  e.Copy(end);
  auto* first = AsText(s.node);
  auto* last = AsText(e.node);
  sel->Lock();
  // Collapsed first, so that the selection no longer points at nodes about to be deleted.
  sel->SetEnds(s, s);
  edit->Hold();
  edit->RangeRemoved(s, e, false, s);
  if (first == last) {
    // Removing 2 to 5 is reported at offset 5 with a shift of 2 - 5 = -3.
    edit->TextChanged(e.node, e.offset, true, static_cast<int32_t>(s.offset) - static_cast<int32_t>(e.offset),
                      nullptr);
    first->text.Erase(s.offset, e.offset - s.offset);
  } else {
    uint32_t tail = last->Count() - e.offset;
    EqwTextBuffer joined;
    // What stays on both sides: a start at 4 and an end at 1 in a text of 6 give 4 + 5 = 9
    // characters.
    joined.InitFromChars(first->text.data, s.offset);
    joined.AppendRange(last->text, e.offset, tail);
    while (first->next && first->next != last) delete first->next;
    // A shorter result means the tail was not taken whole, and the first text must not be replaced
    // by it.
    if (joined.length == s.offset + tail) {
      edit->TextChanged(e.node, e.offset, true,
                        static_cast<int32_t>(s.offset) - static_cast<int32_t>(e.offset), s.node);
      first->text.MoveFrom(&joined);
      delete last;
    } else {
      // No room to join: the end's remaining characters stay in a node of their own.
      joined.Free();
      edit->TextChanged(e.node, e.offset, true, -static_cast<int32_t>(e.offset), nullptr);
      first->text.Erase(s.offset, UINT32_MAX);
      last->text.Erase(0, e.offset);
    }
  }
  edit->Release();
  sel->Release();  // may destroy this range
}

CEqw5Node* LineRange::Copy() const {
  if (IsEmpty()) return nullptr;
  CEqw5Node* startChild = CEqw5Node::AncestorBelow(start.node, row);
  CEqw5Node* endChild = CEqw5Node::AncestorBelow(end.node, row);
  if (!startChild || !endChild) return nullptr;
  // The copy consists of other nodes, so the two ends are carried over to it as child indexes.
  int32_t startIndex = startChild->IndexInParent();
  int32_t endIndex = endChild->IndexInParent();
  CEqw5Node* copy = DeepCopy(row);
  // The end is trimmed before the start, since removing leading children would shift endIndex.
  // With both ends in one text the order matters too: "abcdef" from 2 to 4 becomes "abcd", then
  // "cd".
  CEqw5Node* last = copy->ChildAt(endIndex);
  while (last->next) delete last->next;
  if (CEqw5NodeText* t = AsText(last)) t->text.Erase(end.offset, UINT32_MAX);
  CEqw5Node* first = copy->ChildAt(startIndex);
  while (first->previous) delete first->previous;
  if (CEqw5NodeText* t = AsText(first)) t->text.Erase(0, start.offset);
  return copy;
}

// A range in a row reports the default format, and applying one changes nothing.
void LineRange::GetFormat(FormatState* out) const { *out = FormatState{}; }

void LineRange::ApplyParagraphFormat(const ParagraphFormat*, uint32_t) {}

void LineRange::ApplyTextFormat(const TextFormat*, uint32_t, EqwEditContext*) {}

CEqw5Node* DeepCopy(const CEqw5Node* node) {
  // The clone has to come without children, as they are appended here.
  CEqw5Node* copy = node->CloneShallow();
  for (CEqw5Node* c = node->firstChild; c; c = c->next) CEqw5Node::AddChild(DeepCopy(c), copy, -1);
  return copy;
}
