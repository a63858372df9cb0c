// The range of a selection inside a document: its highlight, deletion, copy, format uniformity and
// formatting, over runs, lines and paragraphs.
#include <algorithm>

#include "eqw/formula/formatstate.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "ui/gfx/bitmap.h"

namespace {

int32_t CaretX(const EqwCursor& p) {
  const CEqw5NodeText* t = AsText(p.node);
  return CEqw5Node::XInRoot(p.node) + (t ? t->CharX(p.offset) : 0);
}

int32_t LineLeft(const CEqw5Node* line) { return CEqw5Node::XInRoot(line); }
int32_t LineRight(const CEqw5Node* line) { return CEqw5Node::XInRoot(line) + line->width; }

// What an edit of the range works on. The range goes with its selection's next recompute, so
// everything it needs is copied first; an edit without tracked positions gets an empty context.
struct RangeEdit {
  EqwEditContext none{};
  // Points at the member none when no context is given, so a copied RangeEdit would still point
  // into the one it was copied from.
  EqwEditContext* edit;
  EqwSelection* owner;
  EqwCursor s, e;
  CEqw5NodeFormattedText* first;
  CEqw5NodeFormattedText* last;

  RangeEdit(EqwSelection* selection, const EqwCursor& start, const EqwCursor& end, EqwEditContext* given)
      : edit(given ? given : &none), owner(selection) {
    s.Copy(start);
    e.Copy(end);
    first = AsRun(s.node);
    last = AsRun(e.node);
  }
};

}  // namespace

// The start has to come before the end in document order, since the walks below run forward from
// the one to reach the other.
DocumentRange::DocumentRange(EqwSelection* owner, const EqwCursor& s, const EqwCursor& e) : selection(owner) {
  start.Copy(s);
  end.Copy(e);
}

EqwRange* DocumentRange::Clone(EqwSelection* other) const { return new DocumentRange(other, start, end); }

bool DocumentRange::Valid() const { return AsRun(start.node) && AsRun(end.node); }

int DocumentRange::IsEmpty() const { return start.Equals(end) ? 1 : 0; }

// Both caret columns belong to the box, so carets at 10 and 30 on one line give a width of 21. An
// invalid range gives four zeros.
void DocumentRange::Extent(int32_t* px, int32_t* py, int32_t* pw, int32_t* ph) const {
  *px = *py = *pw = *ph = 0;
  if (!Valid()) return;
  CEqw5Node* first = start.node->parent;
  CEqw5Node* last = end.node->parent;
  int32_t sx = CaretX(start), ex = CaretX(end);
  *py = CEqw5Node::YInRoot(first);
  if (first == last) {
    *px = sx;
    *pw = ex - sx + 1;
    *ph = first->height;
    return;
  }
  *ph = CEqw5Node::YInRoot(last) + last->height - *py;
  int32_t left = sx, right = ex;
  // The first line begins at the start caret and the last ends at the end caret, so the first is
  // left out of the left minimum and the last out of the right maximum. With the start at 40, the
  // end at 20 and lines from 5 to 100, the box runs from 5 to 100 and is 96 wide.
  for (CEqw5Node* l = first; l; l = NextLineInDocument(l)) {
    if (l != first) left = std::min(left, LineLeft(l));
    if (l == last) break;
    right = std::max(right, LineRight(l));
  }
  *px = left;
  *pw = right - left + 1;
}

void DocumentRange::HighlightItems(int32_t ox, int32_t oy, EqwPaintList* out) const {
  if (!Valid() || IsEmpty()) return;
  // Node positions are relative to the root, so the root's own place is added once here.
  CEqw5Node* root = CEqw5Node::RootOf(start.node);
  ox += root->x;
  oy += root->y;
  CEqw5Node* first = start.node->parent;
  CEqw5Node* last = end.node->parent;
  auto invert = [&](int32_t left, int32_t right, const CEqw5Node* line) {
    out->push_back({EqwPaintItem::INVERT, ox + left, oy + CEqw5Node::YInRoot(line), right - left + 1, line->height,
                    nullptr, 0, 0});
  };
  if (first == last) {
    invert(CaretX(start), CaretX(end), first);
    return;
  }
  // Over several lines the first is inverted from the caret to its right edge, the last from its
  // left edge to the caret, and those between across their full width.
  invert(CaretX(start), LineRight(first), first);
  for (CEqw5Node* l = NextLineInDocument(first); l && l != last; l = NextLineInDocument(l))
    invert(LineLeft(l), LineRight(l), l);
  invert(LineLeft(last), CaretX(end), last);
}

void DocumentRange::Paint(Cbitmap* window, int32_t ox, int32_t oy) const {
  EqwPaintList items;
  HighlightItems(ox, oy, &items);
  DrawPaintItems(window, items);
}

// Keeps the front of the first run and the tail of the last, deletes what lies between, then lets
// the first run merge with its neighbours.
void DocumentRange::Delete(EqwEditContext* given) {
  if (IsEmpty() || !Valid()) return;
  RangeEdit r(selection, start, end, given);
  EqwEditContext* edit = r.edit;
  EqwSelection* owner = r.owner;
  const EqwCursor& s = r.s;
  const EqwCursor& e = r.e;
  CEqw5NodeFormattedText* first = r.first;
  CEqw5NodeFormattedText* last = r.last;
  if (owner) {
    owner->Lock();
    owner->SetEnds(s, s);
  }
  edit->Hold();
  edit->RangeRemoved(s, e, false, s);
  if (first == last) {
    // Text behind the range moves left by the range's length: for 2 to 5 the shift is -3.
    edit->TextChanged(first, e.offset, false, static_cast<int32_t>(s.offset) - static_cast<int32_t>(e.offset),
                      nullptr);
    first->text.Erase(s.offset, e.offset - s.offset);
  } else {
    // The tail of the last run comes to its front, so with the end at 4 a position at 7 becomes 3.
    edit->TextChanged(last, e.offset, false, -static_cast<int32_t>(e.offset), nullptr);
    first->text.Erase(s.offset, UINT32_MAX);
    first->spaceAfter = 0;
    last->text.Erase(0, e.offset);
    CEqw5Node* startLine = first->parent;
    CEqw5Node* endLine = last->parent;
    if (startLine == endLine) {
      while (first->next != last) delete first->next;
    } else {
      while (first->next) delete first->next;
      while (last->previous) delete last->previous;
      CEqw5Node* startParagraph = startLine->parent;
      CEqw5Node* endParagraph = endLine->parent;
      if (startParagraph == endParagraph) {
        while (startLine->next != endLine) delete startLine->next;
      } else {
        while (startLine->next) delete startLine->next;
        while (endLine->previous) delete endLine->previous;
        while (startParagraph->next != endParagraph) delete startParagraph->next;
        // The lines left in the end paragraph are moved out before it is deleted; the start
        // paragraph is the one that remains.
        CEqw5Node::MoveRunInto(endParagraph->firstChild, nullptr, startParagraph, -1);
        delete endParagraph;
      }
    }
  }
  first->MergeAdjacentText(edit);
  edit->Release();
  if (owner) owner->Release();  // may destroy this range
}

// Builds a new document that the caller owns: shallow copies of the paragraphs and lines, filled
// with cut or deep-copied runs, where done ends all three loops at the last run. An empty or
// invalid range gives null.
CEqw5Node* DocumentRange::Copy() const {
  if (IsEmpty() || !Valid()) return nullptr;
  auto* first = AsRun(start.node);
  auto* last = AsRun(end.node);
  CEqw5Node* startParagraph = first->parent->parent;
  CEqw5Node* document = startParagraph->parent;
  int32_t wrap = document && document->KindCode() == EQW_KIND_DOCUMENT
                     ? static_cast<CEqw5NodeDocument*>(document)->wrapWidth
                     : 0;
  auto* copy = new CEqw5NodeDocument(wrap);
  bool done = false;
  for (CEqw5Node* p = startParagraph; p && !done; p = p->next) {
    CEqw5Node* paragraph = p->CloneShallow();
    CEqw5Node::AddChild(paragraph, copy, -1);
    // In the first paragraph the walk begins at the line of the start, and in that line at the
    // start's run; elsewhere it begins with the first child.
    for (CEqw5Node* l = p == startParagraph ? first->parent : p->firstChild; l && !done; l = l->next) {
      CEqw5Node* line = l->CloneShallow();
      CEqw5Node::AddChild(line, paragraph, -1);
      for (CEqw5Node* c = l == first->parent ? first : l->firstChild; c && !done; c = c->next) {
        CEqw5Node* piece;
        // The last run is tested first so that a range inside one run is cut at both ends: 2 to 5
        // copies three characters from offset 2.
        if (c == last) {
          uint32_t from = c == first ? start.offset : 0;
          piece = new CEqw5NodeFormattedText(last->format, 0, last->text.UnitPointer(from), end.offset - from);
          done = true;
        } else if (c == first) {
          piece = new CEqw5NodeFormattedText(first->format, first->spaceAfter > 0 ? 1 : 0,
                                             first->text.UnitPointer(start.offset), first->Count() - start.offset);
        } else {
          piece = DeepCopy(c);
        }
        CEqw5Node::AddChild(piece, line, -1);
      }
    }
  }
  return copy;
}

// Reports the format of the last run and its paragraph, with a mask whose bits are cleared
// wherever an earlier run or paragraph differs.
void DocumentRange::GetFormat(FormatState* out) const {
  *out = DefaultDocumentFormatState();
  if (!Valid()) return;
  auto* last = AsRun(end.node);
  CEqw5NodeParagraph* endParagraph = ParagraphOf(last);
  out->text = last->format;
  if (endParagraph) out->paragraph = endParagraph->format;
  uint32_t mask = FORMAT_DOCUMENT_BITS;
  for (CEqw5NodeFormattedText* r = AsRun(start.node); r && r != last; r = NextRunInDocument(r))
    mask &= ~TextFormatDifferences(r->format, last->format, FORMAT_TEXT_BITS);
  for (CEqw5Node* p = ParagraphOf(start.node); p && p != endParagraph; p = p->next) {
    const ParagraphFormat& f = static_cast<CEqw5NodeParagraph*>(p)->format;
    if (f.listLevel != out->paragraph.listLevel) mask &= ~uint32_t(FORMAT_LIST_LEVEL);
    if (f.alignment != out->paragraph.alignment) mask &= ~uint32_t(FORMAT_PARAGRAPH_ALIGNMENT);
  }
  out->mask = mask;
}

void DocumentRange::ApplyParagraphFormat(const ParagraphFormat* format, uint32_t mask) {
  if (!format || !Valid()) return;
  CEqw5NodeParagraph* last = ParagraphOf(end.node);
  for (CEqw5Node* p = ParagraphOf(start.node); p; p = p->next) {
    static_cast<CEqw5NodeParagraph*>(p)->ApplyParagraphFormat(*format, mask);
    if (p == last) break;
  }
}

// Splits off the unselected ends of the outer runs, formats the runs in between, then merges
// neighbours again. A run that already has the wanted format is not split.
void DocumentRange::ApplyTextFormat(const TextFormat* format, uint32_t mask, EqwEditContext* given) {
  if (!format || !Valid()) return;
  RangeEdit r(selection, start, end, given);
  EqwEditContext* edit = r.edit;
  EqwSelection* owner = r.owner;
  const EqwCursor& s = r.s;
  const EqwCursor& e = r.e;
  CEqw5NodeFormattedText* first = r.first;
  CEqw5NodeFormattedText* last = r.last;
  bool oneRun = first == last;
  CEqw5Node* endLine = last->parent;
  if (owner) owner->Lock();
  edit->Hold();
  // The tail is split off first, because splitting the head shortens the same run when the range
  // lies in one. With abcdef and 2 to 4, rest takes ef, then head takes ab and first keeps cd; in
  // the other order the end offset 4 would no longer fit the remaining cdef.
  if (e.offset > 0 && e.offset < last->Count() && TextFormatDifferences(last->format, *format, mask)) {
    auto* rest = new CEqw5NodeFormattedText(last->format, last->spaceAfter, last->text.UnitPointer(e.offset),
                                            last->Count() - e.offset);
    CEqw5Node::InsertAfter(rest, last);
    edit->TextChanged(last, e.offset, true, -static_cast<int32_t>(e.offset), rest);
    last->text.Erase(e.offset, UINT32_MAX);
    last->spaceAfter = 0;
  }
  // An end at position 0 selects nothing of its run, which keeps its format.
  if (e.offset == 0 && !oneRun) last = PreviousRunInDocument(last);
  if (s.offset != 0 && TextFormatDifferences(first->format, *format, mask)) {
    auto* head = new CEqw5NodeFormattedText(first->format, 0, first->text.Data(), s.offset);
    CEqw5Node::InsertBefore(head, first);
    // Positions go to head first, and those from the split on come back: with a split at 2,
    // position 3 ends at 1 in the shortened run.
    edit->TextChanged(first, 0, false, 0, head);
    edit->TextChanged(head, s.offset, false, -static_cast<int32_t>(s.offset), first);
    first->text.Erase(0, s.offset);
  }
  for (CEqw5NodeFormattedText* run = first; run; run = NextRunInDocument(run)) {
    run->ApplyFormat(*format, mask);
    if (run == last) break;
  }
  if (oneRun) {
    first->MergeAdjacentText(edit);
  } else {
    // The merge pass goes on to the final run of the end line, not just to last, and reads the
    // next run after the merge, since merging can change what follows.
    for (CEqw5NodeFormattedText* run = first; run;) {
      run->MergeAdjacentText(edit);
      CEqw5NodeFormattedText* n = NextRunInDocument(run);
      if (run->parent == endLine && (!n || n->parent != endLine)) break;
      run = n;
    }
  }
  edit->Release();
  if (owner) owner->Release();  // may destroy this range
}
