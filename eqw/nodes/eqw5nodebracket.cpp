/*
 * Represents a single parenthesis or brace as a childless node and finds its partner among the
 * siblings. Nothing links the two halves of a pair; MatchingBracket searches for the partner on
 * each call. The type is an index into BRACKET_CHARS, while text and stored form carry the
 * character itself. EnterSibling passes vertical caret moves on to a neighbour and serves other
 * leaf classes too.
 */
#include "eqw/nodes/eqw5nodebracket.h"

#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/mathdrawing.h"
#include "ui/gfx/arcs.h"
#include "ui/windows/window.h"

namespace {
// Each opening character is directly followed by its closing one; MatchingBracket depends on this
// when it adds or subtracts 1.
const char16_t BRACKET_CHARS[4] = {u'(', u')', u'{', u'}'};
}

char16_t BracketChar(int32_t type) { return type >= 0 && type < 4 ? BRACKET_CHARS[type] : 0; }

int32_t BracketTypeOf(char16_t character) {
  for (int32_t t = 0; t < 4; ++t)
    if (BRACKET_CHARS[t] == character) return t;
  return -1;
}

CEqw5NodeBracket* AsBracket(CEqw5Node* node) {
  return node && node->KindCode() == EQW_KIND_BRACKET ? static_cast<CEqw5NodeBracket*>(node) : nullptr;
}

bool IsOpeningBracket(const CEqw5NodeBracket* bracket) {
  return bracket->type == BRACKET_OPEN_PAREN || bracket->type == BRACKET_OPEN_BRACE;
}

// Searches forward from an opening bracket and backward from a closing one. In (()) the first
// bracket starts at depth 1, goes to 2, back to 1, and returns the last at 0. Brackets of the
// other shape are ignored, and an unbalanced one gives null.
CEqw5NodeBracket* MatchingBracket(CEqw5NodeBracket* bracket) {
  bool opening = IsOpeningBracket(bracket);
  int32_t same = bracket->type;
  int32_t other = opening ? same + 1 : same - 1;
  int32_t depth = 1;
  for (CEqw5Node* n = opening ? bracket->next : bracket->previous; n; n = opening ? n->next : n->previous) {
    CEqw5NodeBracket* b = AsBracket(n);
    if (!b) continue;
    if (b->type == same) {
      ++depth;
    } else if (b->type == other && --depth == 0) {
      return b;
    }
  }
  return nullptr;
}

int32_t CEqw5NodeBracket::KindCode() const { return EQW_KIND_BRACKET; }

void CEqw5NodeBracket::AppendText(EqwTextBuffer* out, TextMark*) { out->AppendUnit(BracketChar(type)); }

// Counts the one unit that AppendText writes.
int CEqw5NodeBracket::LocateTextOffset(uint32_t, int32_t* count, EqwCursor*) {
  *count += 1;
  return 0;
}

void CEqw5NodeBracket::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_BRACKET);
  out->AppendUnit(BracketChar(type));
}

CEqw5Node* CEqw5NodeBracket::CloneShallow() const { return new CEqw5NodeBracket(type); }

void CEqw5NodeBracket::Layout(Cwindow*, LayoutContext*) {
  width = 5;
  // Painting uses the height the node has at that time, so a height meant to show must be set
  // after this call.
  height = 0;
  baseline = 0;
}

void CEqw5NodeBracket::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t,
                                       LayoutContext*) {
  if (!window) return;
  bool opening = type == BRACKET_OPEN_PAREN || type == BRACKET_OPEN_BRACE;
  if (type == BRACKET_OPEN_PAREN || type == BRACKET_CLOSE_PAREN)
    DrawParenthesis(window, px, py, width, height, uint16_t(colour), opening ? 1 : 0);
  else
    DrawCurlyBrace(window, px, py, width, height, colour, opening);
}

int EnterSibling(CEqw5Node* node, int32_t px, int32_t py, EqwCursor* cursor,
                 int (CEqw5Node::*enter)(int32_t, int32_t, EqwCursor*),
                 int (CEqw5Node::*leave)(CEqw5Node*, int32_t, int32_t, EqwCursor*)) {
  // With a width of 5 the middle is 2, so px 3 tries the next sibling first and px 2 the previous
  // one.
  bool nextFirst = px > node->width / 2;
  CEqw5Node* sibling = nextFirst ? node->next : node->previous;
  if (!sibling) sibling = nextFirst ? node->previous : node->next;
  // Adding the node's offset gives parent coordinates, and subtracting the sibling's gives its
  // own.
  if (sibling) return (sibling->*enter)(px + node->x - sibling->x, py + node->y - sibling->y, cursor);
  CEqw5Node* parent = node->parent;
  // An only child has nobody to pass the move to, so the parent continues it in the same
  // direction.
  return parent ? (parent->*leave)(node, px + node->x, py + node->y, cursor) : 0;
}

int CEqw5NodeBracket::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterSibling(this, px, py, cursor, &CEqw5Node::EnterFromAbove, &CEqw5Node::LeaveDown);
}

int CEqw5NodeBracket::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterSibling(this, px, py, cursor, &CEqw5Node::EnterFromBelow, &CEqw5Node::LeaveUp);
}

CEqw5Node* CEqw5NodeBracket::Read(EqwNodeStream* stream) {
  if (stream->Left() < 1) return nullptr;
  // Looks without consuming; the position moves on only once the character is known to be a
  // bracket.
  int32_t type = BracketTypeOf(*stream->position);
  if (type < 0) return nullptr;
  ++stream->position;
  return new CEqw5NodeBracket(type);
}
