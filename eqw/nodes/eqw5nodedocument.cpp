/*
 * Builds, stores, edits and lays out the tree of a text document, from paragraphs through their
 * lines down to runs and embedded rows. Layout relies on sizes the children already have: a
 * paragraph gathers everything into its first line, deals it out again by width and places the
 * lines, and the document then stacks the paragraphs. Caret moves climb through the Leave methods
 * until a neighbour exists, then descend through the Enter methods, with the point shifted into
 * each node's own coordinates. AppendText and LocateTextOffset must count characters alike, or a
 * text offset leads to the wrong place.
 */
#include "eqw/nodes/eqw5nodedocument.h"

#include <algorithm>

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/nodemetrics.h"
#include "ui/display/desktop.h"
#include "ui/fonts/textstyle.h"
#include "ui/windows/window.h"

const char16_t* const LIST_BULLETS[LIST_LEVEL_COUNT] = {u"\u2717", u"\u25CF", u"\u25CB", u"\u25B7"};

namespace {

// Checked both when a level is read and when one is applied, because the level multiplies
// LIST_INDENT and indexes LIST_BULLETS.
bool ValidListLevel(int32_t level) { return level >= 0 && level < LIST_LEVEL_COUNT; }
constexpr int32_t WRAP_WIDTH_MAX = 1 << 16;

bool ChildrenAreOfKinds(const CEqw5Node* node, int32_t kind, int32_t other) {
  // A node without children passes, which is why FinishRead tests for a missing child separately.
  for (const CEqw5Node* c = node->firstChild; c; c = c->next)
    if (c->KindCode() != kind && c->KindCode() != other) return false;
  return true;
}

// Reads the children of node, which must all be of the two kinds (and at least one when required).
CEqw5Node* FinishRead(CEqw5Node* node, EqwNodeStream* stream, int32_t kind, int32_t other, bool needsChild) {
  // The kinds can be checked only after ReadChildren has linked the children in. On failure node
  // is deleted here, so the Read methods can pass a fresh node and return the answer with no
  // cleanup of their own.
  if (!ReadChildren(node, stream) || !ChildrenAreOfKinds(node, kind, other) || (needsChild && !node->firstChild)) {
    delete node;
    return nullptr;
  }
  return node;
}

int32_t WrapWidthOf(const CEqw5Node* paragraph) {
  const CEqw5Node* d = paragraph->parent;
  // The cast is valid only after the kind check. A paragraph with no document above it has no
  // width to ask for and gets 0, which means no wrapping.
  int32_t wrap = d && d->KindCode() == EQW_KIND_DOCUMENT ? static_cast<const CEqw5NodeDocument*>(d)->wrapWidth : 0;
  // A stored document's width comes from outside: one no screen has is no width to wrap at, and
  // the lines' arithmetic stays far from overflow.
  return wrap < 0 || wrap > WRAP_WIDTH_MAX ? 0 : wrap;
}

// Splits an over-long run of a display-only formula after the characters that fit into width:
// at least one stays, so a character wider than the line stands alone on it. False when nothing
// can move to a new run.
bool SplitRun(CEqw5NodeFormattedText* run, int32_t available, Cwindow* window, LayoutContext* context) {
  // The index found may lie past the limit, so it goes back by one when its left edge does. If
  // character 12 starts at 96 and character 13 at 104, an available width of 100 keeps 12
  // characters in the run.
  uint32_t k = run->CharIndexAtX(available);
  if (k != 0 && run->CharX(k) > available) --k;
  k = std::max<uint32_t>(k, 1);
  if (k >= run->Count()) return false;
  // The rest must be built before the erase below, which removes the characters it is made from.
  // It also takes over the space after the word, since it now holds the word's last character.
  auto* rest = new CEqw5NodeFormattedText(run->format, run->spaceAfter, run->text.UnitPointer(k), run->Count() - k);
  CEqw5Node::InsertAfter(rest, run);
  run->text.Erase(k, UINT32_MAX);
  run->spaceAfter = 0;
  // Both parts need new sizes at once: the wrap loop reads run->width straight after this call and
  // meets rest as its next child.
  run->Layout(window, context);
  rest->Layout(window, context);
  return true;
}

// Stacks the lines of a laid-out paragraph: each line's baseline, height, width and children's
// places.
void PlaceLineChildren(CEqw5Node* line) {
  // Children share one baseline, so the tallest part above it and the deepest part below it are
  // found separately. A child of height 16 with baseline 12 beside one of height 30 with baseline
  // 20 gives top 20, below 10 and line height 30, and the first child is placed at y 8.
  int32_t top = 0, below = 0;
  for (CEqw5Node* c = line->firstChild; c; c = c->next) {
    top = std::max(top, c->baseline);
    below = std::max(below, c->height - c->baseline);
  }
  line->baseline = top;
  line->height = top + below;
  int32_t running = 0;
  for (CEqw5Node* c = line->firstChild; c; c = c->next) {
    c->x = running;
    c->y = top - c->baseline;
    running += c->width;
    CEqw5NodeFormattedText* run = AsRun(c);
    // Space after a run counts only between children. Left in at the end, it would widen the line
    // and push right-aligned text away from the edge.
    if (run && c->next) running += run->spaceAfter;
  }
  line->width = running;
}

using EnterOp = int (CEqw5Node::*)(int32_t, int32_t, EqwCursor*);

// The move entering child with the point made relative to it; 0 without a child.
int EnterChild(CEqw5Node* child, int32_t px, int32_t py, EqwCursor* cursor, EnterOp enter) {
  // A call through a pointer to a virtual member still reaches the override of the child's own
  // class, so one helper serves all four directions.
  return child ? (child->*enter)(px - child->x, py - child->y, cursor) : 0;
}

void AppendChildrenText(CEqw5Node* node, EqwTextBuffer* out, TextMark* mark) {
  for (CEqw5Node* c = node->firstChild; c; c = c->next) c->AppendText(out, mark);
}

int LocateInChildren(CEqw5Node* node, uint32_t target, int32_t* count, EqwCursor* cursor) {
  // The count carries on from one child to the next, and the search stops at the first child that
  // reports a hit.
  for (CEqw5Node* c = node->firstChild; c; c = c->next)
    if (c->LocateTextOffset(target, count, cursor)) return 1;
  return 0;
}

}  // namespace

CEqw5NodeParagraph* ParagraphOf(CEqw5Node* node) {
  for (CEqw5Node* n = node; n; n = n->parent)
    if (n->KindCode() == EQW_KIND_PARAGRAPH) return static_cast<CEqw5NodeParagraph*>(n);
  return nullptr;
}

CEqw5NodeDocument* NewDocument(int32_t wrapWidth, const ParagraphFormat& paragraph, const TextFormat& text,
                               CEqw5NodeFormattedText** run) {
  // This is the smallest tree that has a run for the caret to stand in. The caller owns the
  // document and may pass null for run when it has no use for it.
  auto* document = new CEqw5NodeDocument(wrapWidth);
  auto* p = new CEqw5NodeParagraph(paragraph);
  auto* line = new CEqw5NodeParagraphLine();
  auto* r = new CEqw5NodeFormattedText(text, 0);
  CEqw5Node::AddChild(r, line, -1);
  CEqw5Node::AddChild(line, p, -1);
  CEqw5Node::AddChild(p, document, -1);
  if (run) *run = r;
  return document;
}

// ---- Document ----

CEqw5NodeDocument::CEqw5NodeDocument(int32_t width) : wrapWidth(width) {}

int32_t CEqw5NodeDocument::KindCode() const { return EQW_KIND_DOCUMENT; }

void CEqw5NodeDocument::AppendText(EqwTextBuffer* out, TextMark* mark) {
  for (CEqw5Node* p = firstChild; p; p = p->next) {
    // The newline stands between paragraphs, with none after the last: "ab" and "cd" give
    // "ab\ncd".
    if (p != firstChild) out->AppendUnit(u'\n');
    p->AppendText(out, mark);
  }
}

int CEqw5NodeDocument::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  for (CEqw5Node* p = firstChild; p; p = p->next) {
    // Counts the newline that AppendText writes before every paragraph but the first. The two
    // conditions must stay the same, or offsets drift by one for each paragraph passed.
    if (p != firstChild) *count += 1;
    if (p->LocateTextOffset(target, count, cursor)) return 1;
  }
  return 0;
}

void CEqw5NodeDocument::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_DOCUMENT);
  out->AppendU32(static_cast<uint32_t>(wrapWidth));
  SerializeChildren(this, out);
}

CEqw5Node* CEqw5NodeDocument::Read(EqwNodeStream* stream) {
  // The 32-bit width takes two stream units, so both must be present before ReadU32 moves the
  // position. The kind written ahead of it by Serialize is not read here.
  if (stream->Left() < 2) return nullptr;
  auto* document = new CEqw5NodeDocument(static_cast<int32_t>(ReadU32(&stream->position)));
  return FinishRead(document, stream, EQW_KIND_PARAGRAPH, EQW_KIND_PARAGRAPH, true);
}

void CEqw5NodeDocument::FindNearestPosition(int32_t px, int32_t py, EqwCursor* cursor, int32_t* best) {
  CEqw5Node* line = firstChild ? firstChild->firstChild : nullptr;
  if (!line) return;
  // Lines keep their y relative to the paragraph, so the paragraph's y has to come off as well
  // before py can be compared with the line's height.
  auto gap = [&](CEqw5Node* l) { return IntervalGap(py - l->parent->y - l->y, 0, l->height); };
  // The walk crosses paragraph borders and stops at the first line that is no nearer than the
  // current one. That is enough because lines run downwards in order: once the gap stops
  // shrinking, it does not shrink again.
  for (CEqw5Node* n = NextLineInDocument(line); n && gap(n) < gap(line); n = NextLineInDocument(n)) line = n;
  CEqw5Node* paragraph = line->parent;
  for (CEqw5Node* c = line->firstChild; c; c = c->next)
    c->FindNearestPosition(px - paragraph->x - line->x - c->x, py - paragraph->y - line->y - c->y, cursor, best);
}

int CEqw5NodeDocument::LeaveLeft(CEqw5Node* from, int32_t, int32_t py, EqwCursor* cursor) {
  // The document is the top of the climb: without a neighbouring paragraph the move answers 0.
  // Sideways moves enter the neighbour at its near edge, x = width going left and 0 going right,
  // while moves up and down keep the caller's px.
  CEqw5Node* p = from ? from->previous : nullptr;
  return p ? p->EnterFromRight(p->width, py - p->y, cursor) : 0;
}

int CEqw5NodeDocument::LeaveRight(CEqw5Node* from, int32_t, int32_t py, EqwCursor* cursor) {
  CEqw5Node* n = from ? from->next : nullptr;
  return n ? n->EnterFromLeft(0, py - n->y, cursor) : 0;
}

int CEqw5NodeDocument::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  CEqw5Node* n = from ? from->next : nullptr;
  return n ? n->EnterFromAbove(px - n->x, py - n->y, cursor) : 0;
}

int CEqw5NodeDocument::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  CEqw5Node* p = from ? from->previous : nullptr;
  return p ? p->EnterFromBelow(px - p->x, py - p->y, cursor) : 0;
}

int CEqw5NodeDocument::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  // Entry from any side picks the paragraph whose box is nearest to the point, and only the
  // operation passed on tells the directions apart.
  return EnterChild(ChildNearestBox(px, py, 0), px, py, cursor, &CEqw5Node::EnterFromRight);
}

int CEqw5NodeDocument::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), px, py, cursor, &CEqw5Node::EnterFromLeft);
}

int CEqw5NodeDocument::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), px, py, cursor, &CEqw5Node::EnterFromAbove);
}

int CEqw5NodeDocument::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), px, py, cursor, &CEqw5Node::EnterFromBelow);
}

EqwRange* CEqw5NodeDocument::CreateRange(EqwSelection* selection) {
  EqwCursor start, end;
  start.Copy(selection->anchor);
  end.Copy(selection->end);
  // A selection made backwards has its anchor after its end. Ordering comes first because the
  // start may only move back and the end only forward below; swapped, they would shrink the range
  // instead of taking in the whole row.
  EqwCursor::Order(&start, &end);
  // An end inside an embedded row moves out of the row to the neighbouring run.
  if (!AsRun(start.node)) {
    // Climbs to the ancestor that sits directly in a paragraph line, since the neighbouring run is
    // looked for from there, however deeply the cursor is nested.
    CEqw5Node* row = start.node;
    while (row && row->parent && row->parent->KindCode() != EQW_KIND_PARAGRAPH_LINE) row = row->parent;
    CEqw5NodeFormattedText* run = row && row->parent ? PreviousRunInDocument(row) : nullptr;
    start.Init(run, run ? -1 : 0);
  }
  if (!AsRun(end.node)) {
    CEqw5Node* row = end.node;
    while (row && row->parent && row->parent->KindCode() != EQW_KIND_PARAGRAPH_LINE) row = row->parent;
    CEqw5NodeFormattedText* run = row && row->parent ? NextRunInDocument(row) : nullptr;
    end.Init(run, 0);
  }
  // A row at the very start or end of the document may have no run on that side. The end that was
  // found then stands in for the other, giving an empty range, and null is answered only when
  // neither exists.
  if (!start.node && !end.node) return nullptr;
  if (!start.node) start.Copy(end);
  if (!end.node) end.Copy(start);
  return new DocumentRange(selection, start, end);
}

int CEqw5NodeDocument::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  if (!from || from->parent != this || from->KindCode() != EQW_KIND_PARAGRAPH) return 0;
  auto* paragraph = static_cast<CEqw5NodeParagraph*>(from);
  // In a list, the key first takes off one level per press and joins nothing: a paragraph at level
  // 2 needs two presses to leave the list, and the third joins it to the paragraph before.
  if (paragraph->format.listLevel > 0) {
    --paragraph->format.listLevel;
    return 1;
  }
  CEqw5Node* before = paragraph->previous;
  if (!before) return 0;
  // Noted before the move, because afterwards the paragraph's first child is a line of the other
  // paragraph and the seam can no longer be found this way.
  CEqw5Node* junction = paragraph->firstChild ? paragraph->firstChild->firstChild : nullptr;
  // The earlier paragraph's lines move to the front of this one, so this paragraph survives with
  // its own format. The emptied one is deleted only after its lines are out of it.
  MoveRunInto(before->firstChild, nullptr, paragraph, 0);
  delete before;
  if (CEqw5NodeFormattedText* run = AsRun(junction)) run->MergeAdjacentText(edit);
  return 1;
}

int CEqw5NodeDocument::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  if (!from || from->parent != this || from->KindCode() != EQW_KIND_PARAGRAPH) return 0;
  CEqw5Node* after = from->next;
  if (!after) return 0;
  // The seam is the last child of the last line, again noted before the next paragraph's lines are
  // appended. Here too the paragraph holding the caret stays and keeps its format.
  CEqw5Node* last = from->LastChild();
  CEqw5Node* junction = last ? last->LastChild() : nullptr;
  MoveRunInto(after->firstChild, nullptr, from, -1);
  delete after;
  if (CEqw5NodeFormattedText* run = AsRun(junction)) run->MergeAdjacentText(edit);
  return 1;
}

CEqw5Node* CEqw5NodeDocument::CloneShallow() const { return new CEqw5NodeDocument(wrapWidth); }

void CEqw5NodeDocument::Layout(Cwindow*, LayoutContext*) {
  // Paragraphs must have been laid out already, as only their finished sizes are read. The
  // document's baseline is that of its first paragraph, which lies at y 0.
  width = height = 0;
  for (CEqw5Node* p = firstChild; p; p = p->next) {
    p->x = 0;
    p->y = height;
    height += p->height;
    width = std::max(width, p->width);
  }
  baseline = firstChild ? firstChild->baseline : 0;
}

void CEqw5NodeDocument::PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) {}

// ---- Paragraph ----

CEqw5NodeParagraph::CEqw5NodeParagraph(const ParagraphFormat& f) : format(f) {}

int32_t CEqw5NodeParagraph::KindCode() const { return EQW_KIND_PARAGRAPH; }

void CEqw5NodeParagraph::AppendText(EqwTextBuffer* out, TextMark* mark) { AppendChildrenText(this, out, mark); }

int CEqw5NodeParagraph::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  return LocateInChildren(this, target, count, cursor);
}

void CEqw5NodeParagraph::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_PARAGRAPH);
  out->AppendU32(static_cast<uint32_t>(format.listLevel));
  out->AppendU32(static_cast<uint32_t>(format.alignment));
  SerializeChildren(this, out);
}

CEqw5Node* CEqw5NodeParagraph::Read(EqwNodeStream* stream) {
  // Level and alignment take two units each. An unknown alignment is let through, because Layout
  // treats every value other than 1 and 2 as left.
  if (stream->Left() < 4) return nullptr;
  ParagraphFormat f;
  f.listLevel = static_cast<int32_t>(ReadU32(&stream->position));
  f.alignment = static_cast<int32_t>(ReadU32(&stream->position));
  // The editor makes levels 0-3 only; any other indents by a negative or overflowing amount.
  if (!ValidListLevel(f.listLevel)) return nullptr;
  return FinishRead(new CEqw5NodeParagraph(f), stream, EQW_KIND_PARAGRAPH_LINE, EQW_KIND_PARAGRAPH_LINE, true);
}

int CEqw5NodeParagraph::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  // A neighbouring line is tried first. Without one the move goes up to the document, and adding x
  // and y turns the point from this paragraph's coordinates into the document's.
  if (CEqw5Node* p = from ? from->previous : nullptr) return p->EnterFromRight(p->width, py - p->y, cursor);
  return parent ? parent->LeaveLeft(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeParagraph::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (CEqw5Node* n = from ? from->next : nullptr) return n->EnterFromLeft(0, py - n->y, cursor);
  return parent ? parent->LeaveRight(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeParagraph::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (CEqw5Node* n = from ? from->next : nullptr) return n->EnterFromAbove(px - n->x, py - n->y, cursor);
  return parent ? parent->LeaveDown(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeParagraph::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (CEqw5Node* p = from ? from->previous : nullptr) return p->EnterFromBelow(px - p->x, py - p->y, cursor);
  return parent ? parent->LeaveUp(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeParagraph::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  // Coming from above, the first line is always the one met, and from below the last. Sideways
  // entry has to choose by height instead, as a paragraph may have many lines.
  return EnterChild(firstChild, px, py, cursor, &CEqw5Node::EnterFromAbove);
}

int CEqw5NodeParagraph::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(LastChild(), px, py, cursor, &CEqw5Node::EnterFromBelow);
}

int CEqw5NodeParagraph::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestY(py, 0), px, py, cursor, &CEqw5Node::EnterFromRight);
}

int CEqw5NodeParagraph::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestY(py, 0), px, py, cursor, &CEqw5Node::EnterFromLeft);
}

CEqw5Node* CEqw5NodeParagraph::CloneShallow() const { return new CEqw5NodeParagraph(format); }

void CEqw5NodeParagraph::Layout(Cwindow* window, LayoutContext* context) {
  width = height = baseline = 0;
  CEqw5Node* first = firstChild;
  if (!first) return;
  // Undoes the previous wrapping: all children return to the first line in order. The emptied
  // lines are kept for now, and the loop below fills them again before it makes new ones.
  for (CEqw5Node* l = first->next; l; l = l->next)
    if (l->firstChild) MoveRunInto(l->firstChild, nullptr, first, -1);
  int32_t wrap = WrapWidthOf(this);
  int32_t indent = LIST_INDENT * std::clamp<int32_t>(format.listLevel, 0, LIST_LEVEL_COUNT - 1);
  int32_t available = wrap - indent;
  if (wrap != 0) {
    // Splitting moves characters into a new node, so a caret or selection offset in the old run
    // could point past its end. It is therefore done only when neither can exist, and not at all
    // without a context.
    bool displayOnly = context && !context->caretShown && !context->selectionAllowed;
    CEqw5Node* current = first;
    int64_t x = 0;
    for (CEqw5Node* k = first->firstChild; k;) {
      // The first child of a line is never moved on, so one wider than the line does not leave an
      // empty line before it. The space after the child itself is not counted: with 100 available,
      // a run of 60 with space 5 lets a child of 35 stay, while one of 36 starts a new line.
      if (x != 0 && x + k->width > available) {
        if (!current->next) InsertAfter(new CEqw5NodeParagraphLine(), current);
        current = current->next;
        x = 0;
      }
      int64_t before = x;
      x += k->width;
      CEqw5NodeFormattedText* run = AsRun(k);
      if (run && k->width > available && displayOnly && SplitRun(run, available, window, context))
        x = before + run->width;
      else if (run)
        x += run->spaceAfter;
      CEqw5Node* following = k->next;  // after a split, the rest of the run
      // The next sibling was read beforehand because AddChild relinks k. Children of the first
      // line already sit where they belong.
      if (current != first) AddChild(k, current, -1);
      k = following;
    }
  }
  // Lines left over from an earlier, longer wrapping are still empty here and are removed.
  for (CEqw5Node* l = first->next; l;) {
    CEqw5Node* following = l->next;
    if (!l->firstChild) delete l;  // the first line stays, so a paragraph never loses its last one
    l = following;
  }
  for (CEqw5Node* l = first; l; l = l->next) {
    PlaceLineChildren(l);
    if (wrap != 0) {
      if (format.alignment == 1)
        l->x = indent + (available - l->width) / 2;
      else if (format.alignment == 2)
        l->x = wrap - l->width;
      else
        l->x = indent;
      width = std::max(width, l->x + l->width);
    } else {
      l->x = indent;
      width = std::max(width, l->width);
    }
    l->y = height;
    height += l->height;
  }
  baseline = first->baseline;
}

void CEqw5NodeParagraph::PaintItems(int32_t px, int32_t py, uint32_t colour, const LayoutContext* context,
                                    EqwPaintList* out) const {
  int32_t level = format.listLevel;
  // The range is tested before the bullet is read, which keeps the index inside LIST_BULLETS. The
  // first line is needed because the bullet takes its height from it.
  if (level <= 0 || level >= LIST_LEVEL_COUNT || !LIST_BULLETS[level][0] || !firstChild) return;
  int32_t size = StyleFontSize(context);
  TextStyle style = PackTextStyle(size, TEXT_WIDTH_TO_EDGE, 0, uint16_t(colour), 0, GetThemeColor(), 0, 1, 0, 0,
                                  TEXT_NO_LIMIT, 0, 0, 0, 0, 0, 0);
  // The bullet stands one indent left of the level's text margin: at level 2 the margin is 32 and
  // the bullet starts at 16. Subtracting the font's baseline gives the glyph top that puts it on
  // the first line's baseline.
  out->push_back({EqwPaintItem::TEXT, px + LIST_INDENT * level - LIST_INDENT,
                  py + firstChild->y + firstChild->baseline - TextBaseline(size), 0, 0, LIST_BULLETS[level],
                  style.attributes, style.colours});
}

void CEqw5NodeParagraph::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t,
                                         LayoutContext* context) {
  EqwPaintList items;
  PaintItems(px, py, colour, context, &items);
  DrawPaintItems(window, items);
}

void CEqw5NodeParagraph::ApplyParagraphFormat(const ParagraphFormat& source, uint32_t mask) {
  // An invalid level is ignored without stopping the alignment from being applied.
  if ((mask & FORMAT_LIST_LEVEL) && ValidListLevel(source.listLevel)) format.listLevel = source.listLevel;
  if (mask & FORMAT_PARAGRAPH_ALIGNMENT) format.alignment = source.alignment;
}

// ---- Paragraph line ----

int32_t CEqw5NodeParagraphLine::KindCode() const { return EQW_KIND_PARAGRAPH_LINE; }

void CEqw5NodeParagraphLine::AppendText(EqwTextBuffer* out, TextMark* mark) { AppendChildrenText(this, out, mark); }

int CEqw5NodeParagraphLine::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  return LocateInChildren(this, target, count, cursor);
}

void CEqw5NodeParagraphLine::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_PARAGRAPH_LINE);
  SerializeChildren(this, out);
}

CEqw5Node* CEqw5NodeParagraphLine::Read(EqwNodeStream* stream) {
  // An empty line is accepted, unlike an empty paragraph or document, since Layout copes with a
  // line that has no children.
  return FinishRead(new CEqw5NodeParagraphLine(), stream, EQW_KIND_FORMATTED_TEXT, EQW_KIND_LINE, false);
}

CEqw5Node* CEqw5NodeParagraphLine::CloneShallow() const { return new CEqw5NodeParagraphLine(); }

// Empty because the paragraph measures and places its lines itself, after it has settled which
// children each one holds.
void CEqw5NodeParagraphLine::Layout(Cwindow*, LayoutContext*) {}

void CEqw5NodeParagraphLine::PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) {}
