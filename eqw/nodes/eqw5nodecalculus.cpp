/*
 * Measures, draws, writes out and edits the integral, sum, limit, partial derivative and "where"
 * templates. Layout gives each child row a place relative to the node's origin, and Strokes reads
 * those places back to set signs and glyphs in the gaps left for them, so Layout has to run first
 * and with the same context. The rows are told apart only by their index among the children, which
 * Read, the constructors, the text form and the caret moves share. A caret move out of a row goes
 * to a sibling row where the picture has one in that direction, and otherwise to the parent.
 */
#include "eqw/nodes/eqw5nodecalculus.h"

#include <algorithm>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"
#include "eqw/nodes/nodemetrics.h"
#include "eqw/nodes/textformsink.h"
#include "ui/fonts/fontengine.h"

namespace {

// Child indices, in the order in which the rows are constructed and read. Comparisons such as
// "below THIRD" depend on this order, so the values can't be rearranged.
enum Slot : int32_t { FIRST = 0, SECOND = 1, THIRD = 2, FOURTH = 3 };

// A null context counts as not editing.
bool Editing(const LayoutContext* context) { return context && context->editing; }

// A missing row and an empty row give the same answer, so optional slots need no null test of
// their own.
bool Filled(CEqw5Node* row) { return row && !IsNodeTextEmpty(row); }

// Slot n sets bit n: Skip({FIRST, SECOND}) is 1 | 2 = 3. The mask goes to the nearest-child
// searches, where a plain 0 names no slot.
uint32_t Skip(std::initializer_list<int32_t> slots) {
  uint32_t mask = 0;
  for (int32_t s : slots) mask |= 1u << s;
  return mask;
}

// Integral slots E, V, L, U; sum slots S, V, L, U; limit slots F, V, T, D.
const int32_t INTEGRAL_ORDER[] = {THIRD, FOURTH, FIRST, SECOND};
// Deletion walks the slots as they stand on screen from left to right, not as they are stored: the
// summand comes first among the children but last here. The callers pass a length of 4, so the
// table must keep four entries.
const int32_t SIGMA_ORDER[] = {SECOND, THIRD, FOURTH, FIRST};
const int32_t LIMIT_ORDER[] = {SECOND, THIRD, FOURTH, FIRST};

}  // namespace

// ---- Integral ----

int32_t CEqw5NodeIntegral::KindCode() const { return EQW_KIND_INTEGRAL; }

CEqw5Node* CEqw5NodeIntegral::CloneShallow() const { return new CEqw5NodeIntegral(); }

// The integrand and the variable give 1 whatever they hold. A bound gives 2 only while the other
// bound is empty, so filling one bound turns the other from optional into required.
int32_t CEqw5NodeIntegral::PlaceholderKind(CEqw5Node* child) {
  if (!child || child->IndexInParent() < THIRD) return 1;
  // The upper bound is the last child and has no next, so its partner is the previous row; for the
  // lower bound the next row is the partner.
  CEqw5Node* other = child->next ? child->next : child->previous;
  return other && IsNodeTextEmpty(other) ? 2 : 1;
}

// Layout and Strokes both ask here, so the width reserved for the "d" and the drawn glyph can't
// disagree.
bool CEqw5NodeIntegral::ShowsD(const LayoutContext* context) const {
  return Editing(context) || Filled(ChildAt(SECOND));
}

// The upper bound is the last of the four rows, so testing it alone proves that the others exist.
// With fewer rows the measures stay as they were.
void CEqw5NodeIntegral::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* e = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  CEqw5Node* l = ChildAt(THIRD);
  CEqw5Node* u = ChildAt(FOURTH);
  if (!u) return;
  int32_t size = StyleFontSize(context);
  int32_t d = ShowsD(context) ? CharWidth(u'd', size) : 0;
  int32_t sp = CharWidth(u' ', size);
  // The upper bound must fit above the baseline and the lower bound below it. With an integrand
  // baseline of 20 and height of 25, and bounds 12 high, the baseline is 22; the descent of 5 is
  // less than 14, so the height is 22 + 12 + 2 = 36.
  baseline = e->baseline > u->height + 2 ? e->baseline + 2 : u->height + 2;
  int32_t descent = e->height - e->baseline;
  height = descent > l->height + 2 ? baseline + descent + 2 : baseline + l->height + 2;
  l->x = 8;
  l->y = height - l->height;
  u->x = 10;
  u->y = 0;
  // The bounds start at 8 and 10, so this is the further of their right edges: widths of 20 below
  // and 15 above end at 28 and 25, and max(18, 15) + 10 gives 28.
  e->x = std::max(l->width - 2, u->width) + 10;
  e->y = baseline - e->baseline;
  // An integrand that reaches past the middle of either bound stands beside it, not between the
  // two, and gets a space to keep it apart.
  if (e->y < u->height / 2 || e->y + e->height > l->y + l->height / 2) e->x += sp;
  // The variable leaves room for the "d", which is drawn right behind the integrand; d is 0 when
  // the glyph isn't shown.
  v->x = e->x + e->width + d;
  v->y = baseline - v->baseline;
  width = v->x + v->width + (Editing(context) ? sp : 0);
}

// The sign is built from single pixels and lines to fit any height: a hook at the top turning
// right, a stem in column 4 and a hook at the bottom turning left. It takes columns 0 to 8, and
// the lower hook ends left of the stem, which is why the lower bound can start at 8 and the upper
// one only at 10.
void CEqw5NodeIntegral::Strokes(int32_t px, int32_t py, const LayoutContext* context, EqwStrokeList* out) const {
  CEqw5Node* e = ChildAt(FIRST);
  if (!e) return;
  int32_t h = height;
  AddHLine(out, px + 5, px + 6, py);
  AddPixel(out, px + 7, py + 1);
  AddHLine(out, px + 7, px + 8, py + 2);
  AddHLine(out, px + 7, px + 8, py + 3);
  AddVLine(out, px + 4, py + 1, py + h - 2);
  AddHLine(out, px + 2, px + 3, py + h - 1);
  AddPixel(out, px + 1, py + h - 2);
  AddHLine(out, px, px + 1, py + h - 3);
  AddHLine(out, px, px + 1, py + h - 4);
  // Subtracting the text baseline turns the node's baseline into the top of the glyph, so the "d"
  // lines up with the integrand and the variable.
  if (ShowsD(context))
    AddGlyphs(out, u"d", px + e->x + e->width, py + baseline - TextBaseline(StyleFontSize(context)));
}

// The arguments are positional: integrand, variable, lower bound, upper bound. The call has one,
// two or four of them, never three, because one filled bound is enough to write both.
void CEqw5NodeIntegral::WriteTextForm(TextFormSink* sink) {
  CEqw5Node* v = ChildAt(SECOND);
  bool bounds = Filled(ChildAt(THIRD)) || Filled(ChildAt(FOURTH));
  sink->Literal(u"\u222B(");
  sink->Node(ChildAt(FIRST));
  // With a bound present the variable is written even when empty; otherwise the lower bound would
  // move into its place.
  if (Filled(v) || bounds) {
    sink->Separator();
    sink->Node(v);
  }
  if (bounds) {
    sink->Separator();
    sink->Node(ChildAt(THIRD));
    sink->Separator();
    sink->Node(ChildAt(FOURTH));
  }
  sink->Literal(u")");
}

// The search goes by x alone and may pick the lower bound, which lies in the same column as the
// upper one. Coming from above, the caret must meet the upper bound first.
int CEqw5NodeIntegral::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  CEqw5Node* c = ChildNearestX(px, false, 0);
  if (c && c->IndexInParent() == THIRD) c = ChildAt(FOURTH);
  return EnterChild(c, &CEqw5Node::EnterFromAbove, px, py, cursor);
}

// The mirror of EnterFromAbove: the upper bound is exchanged for the lower one.
int CEqw5NodeIntegral::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  CEqw5Node* c = ChildNearestX(px, false, 0);
  if (c && c->IndexInParent() == FOURTH) c = ChildAt(THIRD);
  return EnterChild(c, &CEqw5Node::EnterFromBelow, px, py, cursor);
}

// Only the upper bound has a row beneath it; from the others, or with a null row, the move passes
// to the parent.
int CEqw5NodeIntegral::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from->IndexInParent() == FOURTH)
    return EnterChild(ChildAt(THIRD), &CEqw5Node::EnterFromAbove, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveDown, px, py, cursor);
}

int CEqw5NodeIntegral::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  if (from && from->IndexInParent() == THIRD)
    return EnterChild(ChildAt(FOURTH), &CEqw5Node::EnterFromBelow, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveUp, px, py, cursor);
}

// From the integrand the caret goes to whichever bound lies nearer, since both stand to its left.
// The bounds themselves are leftmost and leave the node.
int CEqw5NodeIntegral::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  if (slot == FIRST)
    return EnterChild(ChildNearestBox(px, py, Skip({FIRST, SECOND})), &CEqw5Node::EnterFromRight, px, py, cursor);
  if (slot == SECOND) return EnterChild(ChildAt(FIRST), &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

// Either bound leads to the integrand, then to the variable, and from there out of the node.
int CEqw5NodeIntegral::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  if (slot == FIRST) return EnterChild(ChildAt(SECOND), &CEqw5Node::EnterFromLeft, px, py, cursor);
  if (slot == THIRD || slot == FOURTH) return EnterChild(ChildAt(FIRST), &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

// The order is lower bound, upper bound, integrand, variable, as seen from left to right.
// DeleteForward differs only in the final flag.
int CEqw5NodeIntegral::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  return DeleteInSlotOrder(from, edit, INTEGRAL_ORDER, 4, false);
}

int CEqw5NodeIntegral::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  return DeleteInSlotOrder(from, edit, INTEGRAL_ORDER, 4, true);
}

// The two numbers are the fewest and the most rows accepted, so an integral is read with exactly
// four, empty ones included.
CEqw5Node* CEqw5NodeIntegral::Read(EqwNodeStream* stream) {
  return ReadTemplateRows(new CEqw5NodeIntegral(), stream, 4, 4);
}

// ---- Sum ----

int32_t CEqw5NodeSigma::KindCode() const { return EQW_KIND_SIGMA; }

CEqw5Node* CEqw5NodeSigma::CloneShallow() const { return new CEqw5NodeSigma(); }

// The sign's column holds the upper bound, the sign and a "variable = lower bound" line, one above
// the other; the summand stands to the right between parentheses.
void CEqw5NodeSigma::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* s = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  CEqw5Node* l = ChildAt(THIRD);
  CEqw5Node* u = ChildAt(FOURTH);
  if (!u) return;
  int32_t eq = CharWidth(u'=', StyleFontSize(context));
  int32_t lowW = v->width + eq + l->width;
  int32_t limW = std::max(u->width, lowW);
  // The sign is 19 columns wide, so the column never gets narrower than 20, however short the
  // bounds are.
  int32_t g0 = std::max(limW, 20);
  // The sign reaches 15 above and 15 below the baseline, and the bounds start beyond that. An
  // upper bound 12 high with a summand baseline of 30 gives max(27, 31) = 31.
  baseline = std::max(u->height + 15, s->baseline + 1);
  // Variable and lower bound share one baseline, so the line takes the larger ascent (a) and the
  // larger descent (b) of the two. With a = 10 and b = 3 it needs 28 below the node's baseline,
  // unless the summand reaches lower.
  int32_t a = std::max(v->baseline, l->baseline);
  int32_t b = std::max(v->height - v->baseline, l->height - l->baseline);
  int32_t below = s->height - s->baseline + 1;
  height = below > a + b + 15 ? baseline + below : baseline + a + b + 15;
  // Five columns on either side of the summand are kept for the parentheses, hence the 10 in the
  // width.
  s->x = g0 + 5;
  s->y = baseline - s->baseline - 1;
  width = g0 + s->width + 10;
  int32_t r = baseline + 15 + a;
  v->x = (limW - lowW) / 2;
  v->y = r - v->baseline;
  l->x = v->x + v->width + eq;
  l->y = r - l->baseline;
  u->x = (limW - u->width) / 2;
  u->y = baseline - u->height - 15;
}

void CEqw5NodeSigma::Strokes(int32_t px, int32_t py, const LayoutContext* context, EqwStrokeList* out) const {
  CEqw5Node* s = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  if (!v) return;
  int32_t a = py + baseline;
  // Layout's column width is s->x - 5, so this centres a sign 20 wide in it: a column of 40 puts
  // the summand at 45 and the sign at (45 - 25) / 2 = 10.
  int32_t g = px + (s->x - 25) / 2;
  // The equals sign fills the gap that Layout left between the variable and the lower bound, on
  // their common baseline.
  AddGlyphs(out, u"=", px + v->x + v->width, py + v->y + v->baseline - TextBaseline(StyleFontSize(context)));
  AddHLine(out, g, g + 18, a - 15);
  AddVLine(out, g + 18, a - 14, a - 13);
  AddLine(out, g, a - 15, g + 15, a);
  AddLine(out, g + 15, a, g, a + 15);
  AddHLine(out, g, g + 18, a + 15);
  AddVLine(out, g + 18, a + 13, a + 14);
  AddParenthesisPair(out, px + s->x - 5, py + s->y - 1, s->width + 10, s->height + 2);
}

// Unlike the integral, a sum writes all four arguments even when some are empty.
void CEqw5NodeSigma::WriteTextForm(TextFormSink* sink) {
  sink->Literal(u"\u2211(");
  sink->Node(ChildAt(FIRST));
  for (int32_t slot : {SECOND, THIRD, FOURTH}) {
    sink->Separator();
    sink->Node(ChildAt(slot));
  }
  sink->Literal(u")");
}

// The line under the sign can be nearest by x, but from above the upper bound is in the way and
// takes the caret instead.
int CEqw5NodeSigma::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  CEqw5Node* c = ChildNearestX(px, false, 0);
  if (c && (c->IndexInParent() == SECOND || c->IndexInParent() == THIRD)) c = ChildAt(FOURTH);
  return EnterChild(c, &CEqw5Node::EnterFromAbove, px, py, cursor);
}

// Leaving out the upper bound lets x decide between the variable, the lower bound and the summand.
int CEqw5NodeSigma::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestX(px, false, Skip({FOURTH})), &CEqw5Node::EnterFromBelow, px, py, cursor);
}

int CEqw5NodeSigma::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildNearestBox(px, py, 0), &CEqw5Node::EnterFromLeft, px, py, cursor);
}

int CEqw5NodeSigma::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterChild(ChildAt(FIRST), &CEqw5Node::EnterFromRight, px, py, cursor);
}

// The summand has the lower bound as its way down, while the upper bound lets x choose among the
// other three rows. The bottom line leaves the node.
int CEqw5NodeSigma::LeaveDown(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  if (slot == FIRST) return EnterChild(ChildAt(THIRD), &CEqw5Node::EnterFromAbove, px, py, cursor);
  if (slot == FOURTH)
    return EnterChild(ChildNearestX(px, false, Skip({FOURTH})), &CEqw5Node::EnterFromAbove, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveDown, px, py, cursor);
}

// The lower bound lies closer to the summand than the variable does, so from there x chooses
// between the upper bound and the summand; the variable goes straight to the upper bound.
int CEqw5NodeSigma::LeaveUp(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  if (slot == FIRST || slot == SECOND)
    return EnterChild(ChildAt(FOURTH), &CEqw5Node::EnterFromBelow, px, py, cursor);
  if (slot == THIRD)
    return EnterChild(ChildNearestX(px, false, Skip({SECOND, THIRD})), &CEqw5Node::EnterFromBelow, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveUp, px, py, cursor);
}

// From the summand the nearest of the three rows around the sign is entered. The variable and the
// upper bound have nothing to their left and leave the node.
int CEqw5NodeSigma::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  if (slot == FIRST)
    return EnterChild(ChildNearestBox(px, py, Skip({FIRST})), &CEqw5Node::EnterFromRight, px, py, cursor);
  if (slot == THIRD) return EnterChild(ChildAt(SECOND), &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

int CEqw5NodeSigma::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  if (slot == SECOND) return EnterChild(ChildAt(THIRD), &CEqw5Node::EnterFromLeft, px, py, cursor);
  if (slot == THIRD || slot == FOURTH) return EnterChild(ChildAt(FIRST), &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

int CEqw5NodeSigma::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  return DeleteInSlotOrder(from, edit, SIGMA_ORDER, 4, false);
}

int CEqw5NodeSigma::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  return DeleteInSlotOrder(from, edit, SIGMA_ORDER, 4, true);
}

CEqw5Node* CEqw5NodeSigma::Read(EqwNodeStream* stream) { return ReadTemplateRows(new CEqw5NodeSigma(), stream, 4, 4); }

// ---- Limit ----

int32_t CEqw5NodeLimit::KindCode() const { return EQW_KIND_LIMIT; }

CEqw5Node* CEqw5NodeLimit::CloneShallow() const { return new CEqw5NodeLimit(); }

// The last row is the optional one. This relies on all four rows being present, which Read ensures
// by adding a missing direction.
int32_t CEqw5NodeLimit::PlaceholderKind(CEqw5Node* child) { return child && !child->next ? 2 : 1; }

// The word "lim" stands above a line of variable, arrow, target and direction, with the expression
// to the right in parentheses.
void CEqw5NodeLimit::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* f = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  CEqw5Node* t = ChildAt(THIRD);
  CEqw5Node* d = ChildAt(FOURTH);
  if (!d) return;
  int32_t size = StyleFontSize(context);
  bool showD = Editing(context) || Filled(d);
  int32_t arrow = TextWidth(u"\u2192", size);
  int32_t tb = TextBaseline(size);
  int32_t lh = GetLineHeight(size);
  // An empty direction takes no width outside editing, though it still gets a position below.
  int32_t rowW = v->width + arrow + t->width + (showD ? d->width : 0);
  int32_t topW = std::max(TextWidth(u"lim", size), rowW);
  // Centres the line under a wider "lim": with "lim" 18 wide and a line of 10, the variable starts
  // at 4. A line wider than "lim" starts at 0.
  v->x = (topW - rowW) / 2;
  t->x = v->x + v->width + arrow;
  d->x = t->x + t->width;
  f->x = topW + 5;
  f->y = 1;
  width = topW + 5 + f->width + 5;
  baseline = std::max(f->baseline + 1, tb);
  int32_t top = baseline - tb;
  d->y = top + lh;
  // Lowering the line by half the direction's height makes the direction stand raised like an
  // exponent. If it starts at 12 and is 10 high, and the larger baseline is 9, the line's baseline
  // is 12 + 5 + 9 = 26.
  int32_t r = d->y + (showD ? d->height / 2 : 0) + std::max(v->baseline, t->baseline);
  v->y = r - v->baseline;
  t->y = r - t->baseline;
  height = std::max({lh, f->height + 2, v->y + v->height, t->y + t->height});
}

void CEqw5NodeLimit::Strokes(int32_t px, int32_t py, const LayoutContext* context, EqwStrokeList* out) const {
  CEqw5Node* f = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  CEqw5Node* t = ChildAt(THIRD);
  if (!t) return;
  int32_t size = StyleFontSize(context);
  int32_t tb = TextBaseline(size);
  int32_t lim = TextWidth(u"lim", size);
  // The direction is left out of the span, so "lim" is centred over variable, arrow and target
  // only. A span of 30 and a "lim" of 18 give an indent of 6.
  int32_t span = std::max(lim, t->x + t->width - v->x);
  AddGlyphs(out, u"lim", px + (span - lim) / 2, py + f->y + f->baseline - tb);
  AddGlyphs(out, u"\u2192", px + v->x + v->width, py + v->y + v->baseline - tb);
  AddParenthesisPair(out, px + f->x - 5, py + f->y - 1, f->width + 10, f->height + 2);
}

// The direction is written only when filled, so the call has three or four arguments; the first
// three are written even when empty.
void CEqw5NodeLimit::WriteTextForm(TextFormSink* sink) {
  sink->Literal(u"limit(");
  sink->Node(ChildAt(FIRST));
  sink->Separator();
  sink->Node(ChildAt(SECOND));
  sink->Separator();
  sink->Node(ChildAt(THIRD));
  if (Filled(ChildAt(FOURTH))) {
    sink->Separator();
    sink->Node(ChildAt(FOURTH));
  }
  sink->Literal(u")");
}

int CEqw5NodeLimit::LeaveLeft(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  static const int32_t LEFT_OF[] = {FOURTH, -1, SECOND, THIRD};  // F -> D, T -> V, D -> T
  // A null row gives slot -1, so the range test has to come before the table is read. An entry of
  // -1 marks the row at the outer edge, from which the caret leaves the node.
  if (slot >= 0 && slot < 4 && LEFT_OF[slot] >= 0)
    return EnterChild(ChildAt(LEFT_OF[slot]), &CEqw5Node::EnterFromRight, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveLeft, px, py, cursor);
}

int CEqw5NodeLimit::LeaveRight(CEqw5Node* from, int32_t px, int32_t py, EqwCursor* cursor) {
  int32_t slot = from ? from->IndexInParent() : -1;
  static const int32_t RIGHT_OF[] = {-1, THIRD, FOURTH, FIRST};  // V -> T, T -> D, D -> F
  if (slot >= 0 && slot < 4 && RIGHT_OF[slot] >= 0)
    return EnterChild(ChildAt(RIGHT_OF[slot]), &CEqw5Node::EnterFromLeft, px, py, cursor);
  return LeaveToParent(&CEqw5Node::LeaveRight, px, py, cursor);
}

int CEqw5NodeLimit::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  return DeleteInSlotOrder(from, edit, LIMIT_ORDER, 4, false);
}

int CEqw5NodeLimit::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  return DeleteInSlotOrder(from, edit, LIMIT_ORDER, 4, true);
}

// The direction may be missing from the stream. The empty slot has to be added as the last child,
// since Layout does nothing without a fourth row.
CEqw5Node* CEqw5NodeLimit::Read(EqwNodeStream* stream) {
  CEqw5Node* node = ReadTemplateRows(new CEqw5NodeLimit(), stream, 3, 4);
  if (node && node->ChildCount() == 3) AddChild(NewEmptySlot(), node, -1);
  return node;
}

// ---- Derivative ----

int32_t CEqw5NodeDerivative::KindCode() const { return EQW_KIND_DERIVATIVE; }

CEqw5Node* CEqw5NodeDerivative::CloneShallow() const { return new CEqw5NodeDerivative(); }

void CEqw5NodeDerivative::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* f = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  if (!f) return;
  int32_t p = CharWidth(u'\u2202', StyleFontSize(context));
  // Without a variable there is no fraction: the sign and the expression form a single row with
  // the expression's own height and baseline.
  if (!v) {
    width = p + f->width;
    height = f->height;
    baseline = f->baseline;
    f->x = p;
    f->y = 0;
    return;
  }
  // Each row is centred together with the sign before it. With a sign of 6 and rows of 20 and 10
  // the width is 29, and the rows start at 6 + 3 / 2 = 7 and 6 + 13 / 2 = 12.
  width = p + std::max(f->width, v->width) + 3;
  height = f->height + v->height + 3;
  // The baseline is also the pixel row of the fraction line; the variable starts directly beneath
  // it.
  baseline = f->height + 2;
  f->x = p + (width - (p + f->width)) / 2;
  f->y = 0;
  v->x = p + (width - (p + v->width)) / 2;
  v->y = f->height + 3;
}

void CEqw5NodeDerivative::Strokes(int32_t px, int32_t py, const LayoutContext* context, EqwStrokeList* out) const {
  CEqw5Node* f = ChildAt(FIRST);
  CEqw5Node* v = ChildAt(SECOND);
  if (!f) return;
  int32_t size = StyleFontSize(context);
  int32_t p = CharWidth(u'\u2202', size);
  int32_t tb = TextBaseline(size);
  // Layout included the sign's width in each row's x, so stepping back by p lands on the space
  // reserved for it.
  AddGlyphs(out, u"\u2202", px + f->x - p, py + f->y + f->baseline - tb);
  if (!v) return;
  AddHLine(out, px, px + width - 2, py + baseline);
  AddGlyphs(out, u"\u2202", px + v->x - p, py + v->y + v->baseline - tb);
}

void CEqw5NodeDerivative::WriteTextForm(TextFormSink* sink) {
  sink->Literal(u"\u2202(");
  sink->Node(ChildAt(FIRST));
  // Without a variable row the call lacks its argument, and the language says so.
  if (CEqw5Node* v = ChildAt(SECOND)) {
    sink->Separator();
    sink->Node(v);
  }
  sink->Literal(u")");
}

CEqw5Node* CEqw5NodeDerivative::Read(EqwNodeStream* stream) {
  return ReadTemplateRows(new CEqw5NodeDerivative(), stream, 1, 2);
}

// ---- Where ----

int32_t CEqw5NodeWhere::KindCode() const { return EQW_KIND_WHERE; }

CEqw5Node* CEqw5NodeWhere::CloneShallow() const { return new CEqw5NodeWhere(); }

// Three columns are kept for the bar, which Strokes draws in the middle one over the full height
// of the row.
void CEqw5NodeWhere::Layout(Cwindow*, LayoutContext*) {
  CEqw5Node* w = firstChild;
  if (!w) return;
  w->x = 3;
  w->y = 0;
  width = w->width + 3;
  height = w->height;
  baseline = w->baseline;
}

void CEqw5NodeWhere::Strokes(int32_t px, int32_t py, const LayoutContext*, EqwStrokeList* out) const {
  AddVLine(out, px + 1, py, py + height - 1);
}

void CEqw5NodeWhere::WriteTextForm(TextFormSink* sink) {
  sink->Literal(u"|(");
  sink->Node(firstChild);
  sink->Literal(u")");
}

int CEqw5NodeWhere::LeaveUp(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterNearerNeighbour(px, py, cursor, false);
}

CEqw5Node* CEqw5NodeWhere::Read(EqwNodeStream* stream) { return ReadTemplateRows(new CEqw5NodeWhere(), stream, 1, 1); }
