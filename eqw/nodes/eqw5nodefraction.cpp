/*
 * Lays out, draws, edits, reads and writes fractions, powers, roots and logarithms to a base,
 * whose operands are rows held as child nodes. Layout reads the sizes of the rows, so they must be
 * measured first, and Strokes then draws from the box and positions Layout stored. WriteTextForm
 * turns the tree into linear text and adds parentheses or a "*" where the binding level of a row
 * or the neighbours of the node would otherwise change the meaning. The Leave methods pass the
 * cursor between the rows of a node or on to its surroundings.
 */
#include "eqw/nodes/eqw5nodefraction.h"

#include <algorithm>

#include "eqw/build/eqwtextlexer.h"
#include "eqw/build/eqwtextparser.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"
#include "eqw/nodes/nodemetrics.h"
#include "eqw/nodes/textformsink.h"
#include "ui/fonts/fontengine.h"

namespace {

// True only for a text node that exists and has no characters; callers rely on that to follow its
// links afterwards.
bool IsEmptyText(const CEqw5Node* n) { return n && n->KindCode() == EQW_KIND_TEXT && TextCount(n) == 0; }

// A missing node counts as empty here, unlike in IsEmptyText.
bool TextOfNodeEmpty(const CEqw5Node* n) { return !n || TextCount(n) == 0; }

// A row's text between parentheses when it binds more loosely than level, or is empty.
void WriteGuarded(TextFormSink* sink, CEqw5Node* row, int32_t level) {
  // The row's text is produced once and serves both the test and the output. An empty row comes
  // out as "()", which keeps the place of the operand.
  NodeTextScratch text(row);
  bool guard = text.Empty() || TextBindingLevel(text.Text()) < level;
  if (guard) sink->Literal(u"(");
  sink->Node(row, text);
  if (guard) sink->Literal(u")");
}

// The classes of a neighbour's last token after which a fraction needs no parentheses.
bool ClassOpensAnOperand(int32_t c) {
  // TOKEN_END is listed because a neighbour without a token leaves nothing the fraction could
  // attach to. Classes not listed answer false, so a new token class leads to parentheses until it
  // is added here.
  switch (c) {
    case TOKEN_END: case TOKEN_ASSIGN: case TOKEN_RELATION: case TOKEN_OR: case TOKEN_AND: case TOKEN_NOT:
    case TOKEN_PLUS_MINUS: case TOKEN_NEGATE: case TOKEN_SEPARATOR: case TOKEN_OPEN_PAREN: case TOKEN_OPEN_SQUARE:
    case TOKEN_OPEN_BRACE: case TOKEN_PROGRAM_WORD:
      return true;
    default:
      return false;
  }
}

// An empty string instead of null for other nodes, so the token scanners can run on the result
// directly.
const char16_t* TextData(const CEqw5Node* n) {
  const CEqw5NodeText* t = AsText(n);
  return t ? t->text.Data() : u"";
}

// A text of signs alone, as before a signed operand.
bool IsLoneSign(const char16_t* text) {
  // Spaces are passed over, and a text without any sign is false, so "− " qualifies while "2−" and
  // a blank text do not. The length test ends the loop on a token that would not advance it.
  bool sign = false;
  for (EqwToken token = ScanFormulaToken(text); token.kind != TOKEN_END && token.length > 0;
       token = ScanFormulaToken(token.start + token.length)) {
    if (token.kind == TOKEN_PLUS_MINUS || token.kind == TOKEN_NEGATE) sign = true;
    else if (token.kind != TOKEN_SPACE) return false;
  }
  return sign;
}

// A following text that closes the group or the argument ends the fraction's operand, as a
// closing bracket does, so the fraction needs no parentheses of its own there.
bool TextClosesTheOperand(const char16_t* text) {
  EqwToken token = ScanFormulaToken(text);
  while (token.kind == TOKEN_SPACE && token.length > 0) token = ScanFormulaToken(token.start + token.length);
  switch (token.kind) {
    case TOKEN_CLOSE_PAREN: case TOKEN_CLOSE_SQUARE: case TOKEN_CLOSE_BRACE: case TOKEN_SEPARATOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Fraction ----

int32_t CEqw5NodeFraction::KindCode() const { return EQW_KIND_FRACTION; }

CEqw5Node* CEqw5NodeFraction::CloneShallow() const { return new CEqw5NodeFraction(); }

// A row of exactly an empty text, a fraction and an empty text; the count of three makes the links
// below valid. Layout widens the outer bar for such a row.
bool IsLoneFraction(const CEqw5Node* row) {
  if (!row || row->ChildCount() != 3) return false;
  const CEqw5Node* f = row->firstChild->next;
  return IsEmptyText(row->firstChild) && f->KindCode() == EQW_KIND_FRACTION && IsEmptyText(f->next);
}

// Both neighbouring texts must exist and be empty before the nodes beyond them are looked at.
// Round brackets are left out, so a fraction directly inside them still gets a pair of its own
// from FractionWrapFlags.
bool IsBetweenBracketNodes(const CEqw5Node* fraction) {
  const CEqw5Node* p = fraction->previous;
  const CEqw5Node* n = fraction->next;
  if (!IsEmptyText(p) || !IsEmptyText(n)) return false;
  const CEqw5NodeBracket* before = AsBracket(p->previous);
  const CEqw5NodeBracket* after = AsBracket(n->next);
  return before && after && before->type != BRACKET_OPEN_PAREN && after->type != BRACKET_CLOSE_PAREN;
}

// Decides by the left side first, then by the right. A name before the fraction also asks for a
// "*": "x" and 1/2 give x*(1/2), while a number 3 gives 3(1/2). After "a+" the left side is no
// reason to wrap, and the text behind decides: "+b" gives a+(1/2)+b, and nothing behind leaves 1/2
// bare.
int32_t FractionWrapFlags(const CEqw5Node* fraction) {
  if (IsBetweenBracketNodes(fraction)) return 0;
  const CEqw5Node* p = fraction->previous;
  const CEqw5Node* n = fraction->next;
  if (!TextOfNodeEmpty(p)) {
    int32_t c = LastTokenClass(TextData(p));
    if (c == TOKEN_NAME) return FRACTION_WRAP | FRACTION_TIMES;
    if (!ClassOpensAnOperand(c)) return FRACTION_WRAP;
  } else if (p && p->previous) {
    return FRACTION_WRAP;
  }
  // A text with characters settles the right side alone; the nodes behind it matter only when the
  // text is empty.
  if (!TextOfNodeEmpty(n)) return TextClosesTheOperand(TextData(n)) ? 0 : FRACTION_WRAP;
  if (!n || !n->next) return 0;
  const CEqw5NodeBracket* closing = AsBracket(n->next);
  bool closes = closing && (closing->type == BRACKET_CLOSE_PAREN || closing->type == BRACKET_CLOSE_BRACE);
  // (−(1/2)) keeps its inner pair: (−1/2) would read back as the fraction of −1, whose brackets
  // the parser then drops.
  if (closes && p && AsBracket(p->previous) && IsLoneSign(TextData(p))) return FRACTION_WRAP;
  return closes ? 0 : FRACTION_WRAP;
}

// The limits differ by one: a row that binds at exactly 10 stays bare as the numerator but is put
// in parentheses as the denominator, where grouping from the left would split it.
void CEqw5NodeFraction::WriteTextForm(TextFormSink* sink) {
  int32_t flags = FractionWrapFlags(this);
  if (flags & FRACTION_TIMES) sink->Literal(u"*");
  if (flags & FRACTION_WRAP) sink->Literal(u"(");
  WriteGuarded(sink, ChildAt(0), 10);
  sink->Literal(u"/");
  WriteGuarded(sink, ChildAt(1), 11);
  if (flags & FRACTION_WRAP) sink->Literal(u")");
}

void CEqw5NodeFraction::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* n = ChildAt(0);
  CEqw5Node* d = ChildAt(1);
  if (!n || !d) return;
  // A row that is itself just a fraction counts as one digit wider, so the outer bar is longer
  // than the inner one and the two can be told apart.
  int32_t z = CharWidth(u'0', StyleFontSize(context));
  int32_t nw = n->width + (IsLoneFraction(n) ? z : 0);
  int32_t dw = d->width + (IsLoneFraction(d) ? z : 0);
  // With a numerator of 20 by 12 and a denominator of 30 by 12, and no lone fraction, the box is
  // 33 wide and 27 high. The bar lies at 14, two pixels below the numerator, and the denominator
  // starts at 15; the x positions are 6 and 1.
  width = std::max(nw, dw) + 3;
  height = n->height + d->height + 3;
  baseline = n->height + 2;
  n->x = (width - n->width) / 2;
  n->y = 0;
  d->x = (width - d->width) / 2;
  d->y = n->height + 3;
}

void CEqw5NodeFraction::Strokes(int32_t px, int32_t py, const LayoutContext*, EqwStrokeList* out) const {
  // The baseline is also the height of the bar, so a change to it in Layout moves the line with
  // it.
  AddHLine(out, px, px + width - 2, py + baseline);
}

// Deleting back out of the denominator, or forward out of the numerator, runs into the bar and
// removes it. A parent is required because the contents of both rows move into it.
int CEqw5NodeFraction::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  if (from && from == ChildAt(1) && parent) return Dissolve(edit);
  return CEqw5Node::DeleteBackward(from, edit);
}

int CEqw5NodeFraction::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  if (from && from == ChildAt(0) && parent) return Dissolve(edit);
  return CEqw5Node::DeleteForward(from, edit);
}

int CEqw5NodeFraction::Dissolve(EqwEditContext* edit) {
  CEqw5Node* n = ChildAt(0);
  CEqw5Node* d = ChildAt(1);
  if (!n || !d) return 0;
  if (edit) edit->Hold();
  // Without the bar the two rows stand side by side, so a row that binds more loosely than 16 is
  // wrapped first to remain one operand.
  for (CEqw5Node* row : {n, d}) {
    NodeTextScratch text(row);
    if (TextBindingLevel(text.Text()) < 16) WrapInParentheses(row);
  }
  // Looked up after the wrapping, which changes the rows, and before the move, while each row
  // still has its own first and last text.
  CEqw5Node* p = FindFirstText(n);
  CEqw5Node* q = FindLastText(n);
  CEqw5Node* r = FindFirstText(d);
  CEqw5Node* s = FindLastText(d);
  // The fraction marks the place: the denominator's nodes go behind it and the numerator's before
  // it, then the node is deleted with its emptied rows. From there on only local variables may be
  // used.
  MoveRunAfter(d->firstChild, nullptr, this);
  MoveRunBefore(n->firstChild, nullptr, this);
  delete this;
  // The outer ends join the surrounding texts first. Where a row holds a single text, p equals q
  // or r equals s, and the last merge, at the seam between the rows, deals with that text too.
  if (p != q) p->MergeAdjacentText(edit);
  if (s != r) s->MergeAdjacentText(edit);
  q->MergeAdjacentText(edit);
  if (edit) edit->Release();
  return 1;
}

CEqw5Node* CEqw5NodeFraction::Read(EqwNodeStream* stream) {
  return ReadTemplateRows(new CEqw5NodeFraction(), stream, 2, 2);
}

// ---- Power ----

int32_t CEqw5NodePower::KindCode() const { return EQW_KIND_POWER; }

CEqw5Node* CEqw5NodePower::CloneShallow() const { return new CEqw5NodePower(); }

// The node holds only the exponent, so its box and baseline are simply those of the row; the base
// is whatever stands before it.
void CEqw5NodePower::Layout(Cwindow*, LayoutContext*) {
  CEqw5Node* e = firstChild;
  if (!e) return;
  e->x = 0;
  e->y = 0;
  width = e->width;
  height = e->height;
  baseline = e->baseline;
}

// Tells whether what follows would run into the exponent as another operand: "b" needs the "*",
// "+b" does not. A text that is empty or starts with a space leaves the decision to the node after
// it.
bool FollowerNeedsTimes(const CEqw5Node* power) {
  const CEqw5Node* n = power->next;
  if (!n) return false;
  if (TextCount(n) > 0) {
    switch (ScanFormulaToken(TextData(n)).kind) {
      case TOKEN_ROOT: case TOKEN_OPEN_PAREN: case TOKEN_OPEN_SQUARE: case TOKEN_OPEN_BRACE:
      case TOKEN_NUMBER: case TOKEN_NAME: case TOKEN_STRING:
        return true;
      case TOKEN_END: case TOKEN_SPACE:
        break;
      default:
        return false;
    }
  }
  const CEqw5Node* m = n->next;
  if (!m) return false;
  int32_t kind = m->KindCode();
  if (kind == EQW_KIND_BRACKET) return IsOpeningBracket(static_cast<const CEqw5NodeBracket*>(m));
  if (kind == EQW_KIND_POWER || kind == EQW_KIND_WHERE || kind == EQW_KIND_MATRIX_EDITING) return false;
  // The kinds are compared as ranges, so this depends on the order of the EQW_KIND constants. A
  // kind placed between EQW_KIND_STRING and EQW_KIND_UNIT gets a "*" unless a test above has
  // excluded it.
  if (kind >= EQW_KIND_BITMAP && kind <= EQW_KIND_POWER_TEXT) return false;
  return kind >= EQW_KIND_STRING && kind <= EQW_KIND_UNIT;
}

void CEqw5NodePower::WriteTextForm(TextFormSink* sink) {
  NodeTextScratch text(firstChild);
  // An empty exponent is written as "^()", so that what follows is not taken for the exponent.
  if (text.Empty() || TextBindingLevel(text.Text()) < 13) {
    sink->Literal(u"^(");
    sink->Node(firstChild, text);
    sink->Literal(u")");
  } else {
    sink->Literal(u"^");
    sink->Node(firstChild, text);
  }
  if (FollowerNeedsTimes(this)) sink->Literal(u"*");
}

int CEqw5NodePower::LeaveDown(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearerNeighbour(px, py, cursor, true);
}

CEqw5Node* CEqw5NodePower::Read(EqwNodeStream* stream) { return ReadTemplateRows(new CEqw5NodePower(), stream, 1, 1); }

// ---- Power text ----

CEqw5NodePowerText::CEqw5NodePowerText() { characters.Init(); }

// Copies the characters into the node's own buffer, at most maxCount of them; the destructor frees
// it.
CEqw5NodePowerText::CEqw5NodePowerText(const char16_t* text, uint32_t maxCount) {
  characters.InitFromChars(text, EqwTextBuffer::BoundedLength(text, maxCount));
}

CEqw5NodePowerText::~CEqw5NodePowerText() { characters.Free(); }

int32_t CEqw5NodePowerText::KindCode() const { return EQW_KIND_POWER_TEXT; }

// Kind unit, two units of length, then the characters, in the order Read takes them up behind the
// kind.
void CEqw5NodePowerText::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_POWER_TEXT);
  out->AppendU32(characters.length);
  out->AppendBuffer(characters);
}

CEqw5Node* CEqw5NodePowerText::CloneShallow() const {
  return new CEqw5NodePowerText(characters.Data(), characters.length);
}

void CEqw5NodePowerText::Layout(Cwindow*, LayoutContext* context) {
  int32_t size = StyleFontSize(context);
  width = TextWidth(characters.Data(), size);
  height = GetLineHeight(size);
  baseline = TextBaseline(size);
}

void CEqw5NodePowerText::Strokes(int32_t px, int32_t py, const LayoutContext*, EqwStrokeList* out) const {
  AddGlyphs(out, characters.Data(), px, py);
}

// The characters go out as they are, without a "^" or parentheses of the node's own.
void CEqw5NodePowerText::WriteTextForm(TextFormSink* sink) { sink->Literal(characters.Data()); }

int CEqw5NodePowerText::LeaveDown(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearerNeighbour(px, py, cursor, true);
}

int CEqw5NodePowerText::LeaveUp(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearerNeighbour(px, py, cursor, false);
}

CEqw5Node* CEqw5NodePowerText::Read(EqwNodeStream* stream) {
  if (stream->Left() < 2) return nullptr;
  uint32_t count = ReadU32(&stream->position);
  // Held against the units left after the length itself, and before the node is created, so a
  // failing read leaves nothing to free.
  if (count > stream->Left()) return nullptr;
  auto* node = new CEqw5NodePowerText();
  node->characters.AppendChars(stream->position, count);
  // A 0 among the characters would end the text early: the node keeps what it took.
  stream->position += count;
  return node;
}

// ---- Root ----

int32_t CEqw5NodeRoot::KindCode() const { return EQW_KIND_ROOT; }

CEqw5Node* CEqw5NodeRoot::CloneShallow() const { return new CEqw5NodeRoot(); }

// A child with a sibling after it gets 2 and the last one gets 1, so the rows of a root with an
// index differ; a null child is treated as the last.
int32_t CEqw5NodeRoot::PlaceholderKind(CEqw5Node* child) { return child && child->next ? 2 : 1; }

// The root sign takes 6 pixels left of the radicand and 2 above it. A radicand of 20 by 10 gives a
// box of 28 by 12; an index of 5 by 6 widens it to 33 and sits at y 4, its lower edge two pixels
// above the bottom. When the index is the taller row, the radicand moves down to stay at the
// bottom.
void CEqw5NodeRoot::Layout(Cwindow*, LayoutContext*) {
  CEqw5Node* r = Radicand();
  if (!r) return;
  CEqw5Node* i = Index();
  if (!i) {
    width = r->width + 8;
    height = r->height + 2;
    baseline = r->baseline + 2;
    r->x = 6;
    r->y = 2;
    return;
  }
  width = i->width + r->width + 8;
  height = std::max(i->height, r->height) + 2;
  i->x = 0;
  i->y = height - i->height - 2;
  r->x = i->width + 6;
  r->y = height - r->height;
  baseline = r->y + r->baseline;
}

void CEqw5NodeRoot::Strokes(int32_t px, int32_t py, const LayoutContext*, EqwStrokeList* out) const {
  CEqw5Node* r = Radicand();
  CEqw5Node* i = Index();
  if (!r) return;
  int32_t X = px, Y = py, W = width, H = height;
  // Narrows the frame to the radicand's part, so the same strokes serve both forms. With a
  // radicand 10 high and an index 14 high the box is 16 high, and the sign starts 4 pixels down.
  if (i) {
    X = px + i->width;
    Y = py + height - (r->height + 2);
    W = r->width + 8;
    H = r->height + 2;
  }
  // Four pixels falling to the right form the short leg; the upright joins them at X + 4 and meets
  // the bar above the radicand.
  for (int32_t k = 0; k < 4; ++k) AddPixel(out, X + k, Y + H - 5 + k);
  AddVLine(out, X + 4, Y + 1, Y + H - 1);
  AddHLine(out, X + 5, X + W - 1, Y + 1);
  AddPixel(out, X + W - 1, Y + 2);
}

void CEqw5NodeRoot::WriteTextForm(TextFormSink* sink) {
  CEqw5Node* i = Index();
  // The index's text is written once and reused: nested roots cost no more at each level.
  const NodeTextScratch index(i);
  // An empty index is written like a missing one, as a plain square root.
  if (!i || index.Empty()) {
    sink->Literal(u"\u221A(");
    sink->Node(Radicand());
    sink->Literal(u")");
    return;
  }
  const CEqw5Node* p = previous;
  const CEqw5Node* n = next;
  // Only a root with nothing around it in its row may go without the outer parentheses. Otherwise
  // they keep the index and the word NTHROOT together as one operand, with a "*" after a name: "a"
  // before a cube root of x gives a*((3) NTHROOT (x)).
  bool alone = (!p || !p->previous) && (!n || !n->next) && TextOfNodeEmpty(p) && TextOfNodeEmpty(n);
  if (!alone) {
    if (p && LastTokenClass(TextData(p)) == TOKEN_NAME) sink->Literal(u"*");
    sink->Literal(u"(");
  }
  sink->Literal(u"(");
  sink->Node(i, index);
  sink->Literal(u") ");
  sink->StopIfReached();
  sink->Literal(u"NTHROOT (");
  sink->Node(Radicand());
  sink->Literal(u")");
  sink->StopIfReached();
  if (!alone) sink->Literal(u")");
}

int CEqw5NodeRoot::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && Index() && from == Radicand()) return EnterChild(Index(), &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

int CEqw5NodeRoot::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  // The null test on from matters when the root has no index: two nulls would compare equal and
  // send the cursor back into the radicand.
  if (from && from == Index()) return EnterChild(Radicand(), &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

// One or two rows, since the index is optional.
CEqw5Node* CEqw5NodeRoot::Read(EqwNodeStream* stream) { return ReadTemplateRows(new CEqw5NodeRoot(), stream, 1, 2); }

// ---- Logarithm to a base ----

int32_t CEqw5NodeLogb::KindCode() const { return EQW_KIND_LOGB; }

CEqw5Node* CEqw5NodeLogb::CloneShallow() const { return new CEqw5NodeLogb(); }

// Child 0 is the argument and child 1 the base, but the base is placed first, right after the word
// and with its top at the baseline. With the word 24 wide, the base 6 and the argument 20, the
// argument starts at 35 and the box is 60 wide, leaving 5 pixels for each parenthesis.
void CEqw5NodeLogb::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* a = ChildAt(0);
  CEqw5Node* b = ChildAt(1);
  if (!a || !b) return;
  int32_t size = StyleFontSize(context);
  baseline = std::max(a->baseline + 1, TextBaseline(size));
  b->x = TextWidth(u"logb", size);
  b->y = baseline;
  a->x = b->x + b->width + 5;
  a->y = 1;
  width = a->x + a->width + 5;
  height = std::max({baseline + b->height, a->height + 2, GetLineHeight(size)});
}

void CEqw5NodeLogb::Strokes(int32_t px, int32_t py, const LayoutContext* context, EqwStrokeList* out) const {
  CEqw5Node* a = ChildAt(0);
  if (!a) return;
  // The word is lined up with the argument's own baseline, not with the top of the box. The
  // parentheses reach out by the same 5 pixels at the sides and 1 above that Layout kept free.
  AddGlyphs(out, u"logb", px, py + a->y + a->baseline - TextBaseline(StyleFontSize(context)));
  AddParenthesisPair(out, px + a->x - 5, py + a->y - 1, a->width + 10, a->height + 2);
}

void CEqw5NodeLogb::WriteTextForm(TextFormSink* sink) {
  sink->Literal(u"logb(");
  sink->Node(ChildAt(0));
  sink->Separator();
  sink->Node(ChildAt(1));
  sink->Literal(u")");
}

// The order on screen is the reverse of the child order: the base stands left of the argument, so
// going left from child 0 enters child 1 from its right end. LeaveRight mirrors this.
int CEqw5NodeLogb::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from == firstChild) return EnterChild(ChildAt(1), &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

int CEqw5NodeLogb::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from == ChildAt(1)) return EnterChild(firstChild, &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

CEqw5Node* CEqw5NodeLogb::Read(EqwNodeStream* stream) { return ReadTemplateRows(new CEqw5NodeLogb(), stream, 2, 2); }
