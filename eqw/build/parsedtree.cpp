/*
 * Edits rows of the equation tree in place. A row holds texts with other nodes between them:
 * inserting a structure splits the text under the cursor in two, and taking a range out joins its
 * two end texts again, so that the cursor has a text to stand in after either edit. Nodes change
 * owner on the way: insertion links or deletes the node it is given, and a range taken out becomes
 * a row that belongs to the caller.
 */
#include "eqw/build/parsedtree.h"

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"

namespace {

bool IsSpaceUnit(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

bool IsEmptyText(const CEqw5Node* node) { return node && node->KindCode() == EQW_KIND_TEXT && TextCount(node) == 0; }

bool IsParenthesis(const CEqw5NodeBracket* b, int32_t type) { return b && b->type == type; }

// List separators in the texts between first and end (end excluded), parenthesis groups
// skipped; another bracket kind ends the count.
int32_t SeparatorCount(CEqw5Node* first, CEqw5Node* end) {
  char16_t separator = ArgumentSeparator()[0];
  int32_t count = 0, depth = 0;
  for (CEqw5Node* n = first; n && n != end; n = n->next) {
    if (CEqw5NodeBracket* b = AsBracket(n)) {
      if (b->type == BRACKET_OPEN_PAREN) {
        ++depth;
      } else if (b->type == BRACKET_CLOSE_PAREN) {
        if (depth > 0) --depth;
      } else {
        break;
      }
    } else if (depth == 0 && n->KindCode() == EQW_KIND_TEXT) {
      const CEqw5NodeText* t = AsText(n);
      for (uint32_t i = 0; i < t->Count(); ++i) count += t->text.data[i] == separator;
    }
  }
  return count;
}

void FlattenRow(CEqw5Node* row) {
  CEqw5NodeText* first = AsText(row->firstChild);
  if (!first) return;
  EqwTextBuffer text;
  text.Init();
  // The row's text is collected before the siblings go, since it is read from them. The loop below
  // ends only because deleting a node also unlinks it.
  row->AppendText(&text, nullptr);
  while (first->next) delete first->next;
  first->text.MoveFrom(&text);
  text.Free();
}

// Levels count every node on the way down, rows and structures alike. At the limit a row is
// flattened itself, while a structure keeps its shape and has only its rows flattened.
void LimitDepth(CEqw5Node* node, int32_t depth) {
  if (depth < EQW_PARSE_DEPTH_LIMIT) {
    for (CEqw5Node* c = node->firstChild; c; c = c->next) LimitDepth(c, depth + 1);
    return;
  }
  if (node->IsTextNode()) return;
  if (node->KindCode() == EQW_KIND_LINE) {
    FlattenRow(node);
    return;
  }
  for (CEqw5Node* c = node->firstChild; c; c = c->next)
    if (c->KindCode() == EQW_KIND_LINE) FlattenRow(c);
}

}  // namespace

void InsertCharsAt(EqwCursor* at, const char16_t* chars, uint32_t count) {
  CEqw5NodeText* t = AsText(at->node);
  if (!t || count == 0) return;
  uint32_t before = t->Count();
  t->text.InsertAt(at->offset, chars, count);
  // Moves by the growth of the text rather than by count, so the cursor stays right even if fewer
  // characters went in.
  at->offset += t->Count() - before;
}

void InsertNodeAt(EqwCursor* at, CEqw5Node* node) {
  CEqw5NodeText* t = AsText(at->node);
  if (!t) {
    delete node;
    return;
  }
  CEqw5Node::Unlink(node);
  if (node->KindCode() == EQW_KIND_LINE) {
    while (CEqw5Node* child = node->firstChild) {
      CEqw5Node::Unlink(child);
      InsertNodeAt(at, child);
    }
    delete node;
    return;
  }
  if (node->KindCode() == EQW_KIND_TEXT) {
    InsertCharsAt(at, AsText(node)->text.Data(), TextCount(node));
    delete node;
    return;
  }
  uint32_t offset = at->offset < t->Count() ? at->offset : t->Count();
  // With the cursor between ab and cd the row becomes ab, node, cd. At the end of a text the new
  // text is empty, but it is still needed for the cursor to stand in.
  auto* after = new CEqw5NodeText(t->text.Data() + offset, t->Count() - offset);
  t->text.Erase(offset, UINT32_MAX);
  CEqw5Node::InsertAfter(node, t);
  CEqw5Node::InsertAfter(after, node);
  at->node = after;
  at->offset = 0;
}

CEqw5Node* TakeRange(const EqwCursor& from, const EqwCursor& to, std::initializer_list<EqwCursor*> keep) {
  CEqw5NodeText* a = AsText(from.node);
  CEqw5NodeText* b = AsText(to.node);
  auto* row = new CEqw5NodeLine();
  if (!a || !b) {
    CEqw5Node::AddChild(new CEqw5NodeText(), row, -1);
    return row;
  }
  uint32_t start = from.offset < a->Count() ? from.offset : a->Count();
  uint32_t end = to.offset < b->Count() ? to.offset : b->Count();
  if (a == b) {
    if (end < start) end = start;
    CEqw5Node::AddChild(new CEqw5NodeText(a->text.Data() + start, end - start), row, -1);
    a->text.Erase(start, end - start);
    // Taking 2 to 4 out of abcdef leaves abef: a kept cursor at 5 goes to 3, and one at 3 goes to
    // 2.
    for (EqwCursor* k : keep)
      if (k->node == a && k->offset > start) k->offset = k->offset >= end ? k->offset - (end - start) : start;
    return row;
  }
  // Cursors inside the nodes about to move are redirected first, while those nodes can still be
  // found between a and b.
  for (CEqw5Node* n = a->next; n && n != b; n = n->next)
    for (EqwCursor* k : keep)
      if (k->IsInSubtree(n)) k->Init(a, static_cast<int32_t>(start));
  CEqw5Node::AddChild(new CEqw5NodeText(a->text.Data() + start, a->Count() - start), row, -1);
  if (a->next != b) CEqw5Node::MoveRunInto(a->next, b, row, -1);
  CEqw5Node::AddChild(new CEqw5NodeText(b->text.Data(), end), row, -1);
  a->text.Erase(start, UINT32_MAX);
  a->text.AppendRange(b->text, end, b->Count() - end);
  // Text b is deleted below, so cursors on it must move over to a. With ends ab|c and d|ef, a
  // becomes abef and a cursor after the e goes from offset 2 in b to offset 3 in a.
  for (EqwCursor* k : keep) {
    if (k->node == b) {
      k->node = a;
      k->offset = start + (k->offset >= end ? k->offset - end : 0);
    } else if (k->node == a && k->offset > start) {
      k->offset = start;
    }
  }
  delete b;
  return row;
}

void TrimRowSpaces(CEqw5Node* row, bool leading) {
  CEqw5NodeText* t = AsText(leading ? row->firstChild : row->LastChild());
  if (!t) return;
  uint32_t n = 0;
  if (leading) {
    while (n < t->Count() && IsSpaceUnit(t->text.data[n])) ++n;
    t->text.Erase(0, n);
  } else {
    while (n < t->Count() && IsSpaceUnit(t->text.data[t->Count() - 1 - n])) ++n;
    t->text.Erase(t->Count() - n, n);
  }
}

void StripSlotParentheses(CEqw5Node* slot) {
  // Matched pairs go one after another, so that ((a))/2 writes a/2 at once and the written text
  // parses to the same text again.
  while (slot && slot->ChildCount() >= 3) {
    CEqw5Node* first = slot->firstChild;
    CEqw5Node* last = slot->LastChild();
    CEqw5NodeBracket* open = IsEmptyText(first) ? AsBracket(first->next) : nullptr;
    CEqw5NodeBracket* close = IsEmptyText(last) ? AsBracket(last->previous) : nullptr;
    if (!IsParenthesis(open, BRACKET_OPEN_PAREN)) open = nullptr;
    if (!IsParenthesis(close, BRACKET_CLOSE_PAREN)) close = nullptr;
    if (open && close) {
      // In (a)+(b) the outer two are not each other's match, and (1,2) holds one separator, so
      // both keep their parentheses.
      if (MatchingBracket(open) != close || SeparatorCount(open->next, close) == 1) return;
      delete first;
      delete open;
      delete close;
      delete last;
      continue;
    }
    if (open) {
      // A lone parenthesis goes only when it has no partner, as in (a, and then the loop ends.
      if (MatchingBracket(open) || SeparatorCount(open->next, nullptr) == 1) return;
      delete first;
      delete open;
    } else if (close) {
      if (MatchingBracket(close) || SeparatorCount(first, close) == 1) return;
      delete close;
      delete last;
    }
    return;
  }
}

void ApplyDepthLimit(CEqw5Node* root) {
  if (root) LimitDepth(root, 1);
}
