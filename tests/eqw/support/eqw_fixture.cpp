/*
 * Builds small formula trees from a compact spelling and gives tests short calls to lay them out,
 * serialize them, read them back and step the caret. BuildRow starts a recursive parser that
 * shares one index across nested rows. The calls that fill a text buffer copy its contents out
 * before freeing it, so callers hold plain strings and vectors.
 */
#include "tests/eqw/support/eqw_fixture.h"

#include "core/memory.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace eqwtest {

namespace {

// Stops at "]" without consuming it; the caller that opened the exponent steps over it. "x^[2]"
// gives three children: text "x", a power over a row with "2", and an empty text.
CEqw5Node* ParseRow(const std::u16string& s, size_t* i) {
  auto* row = new CEqw5NodeLine();
  std::u16string chars;
  // Adds a text node even when no characters are waiting, so each structure has a text on both
  // sides.
  auto flush = [&] {
    CEqw5Node::AddChild(new CEqw5NodeText(chars.c_str()), row, -1);
    chars.clear();
  };
  while (*i < s.size() && s[*i] != u']') {
    char16_t c = s[*i];
    int32_t type = BracketTypeOf(c);
    if (type >= 0) {
      flush();
      CEqw5Node::AddChild(new CEqw5NodeBracket(type), row, -1);
      ++*i;
    } else if (c == u'^' && *i + 1 < s.size() && s[*i + 1] == u'[') {
      // A "^" with no "[" after it misses this branch and stays an ordinary character.
      flush();
      *i += 2;
      CEqw5Node* exponent = ParseRow(s, i);
      ++*i;  // the closing "]"
      CEqw5Node::AddChild(new CEqw5NodePower(exponent), row, -1);
    } else {
      chars += c;
      ++*i;
    }
  }
  flush();
  return row;
}

void CollectTexts(CEqw5Node* n, std::vector<CEqw5Node*>* out) {
  if (n->IsTextNode()) out->push_back(n);
  for (CEqw5Node* c = n->firstChild; c; c = c->next) CollectTexts(c, out);
}

// Raw bytes, never a constructed window: only the address is of use, so nothing may read members
// through it.
alignas(16) unsigned char g_window[16];

}  // namespace

Cwindow* LayoutWindow() { return reinterpret_cast<Cwindow*>(g_window); }

CEqw5Node* BuildRow(const std::u16string& spelling) {
  size_t i = 0;
  return ParseRow(spelling, &i);
}

std::u16string TextForm(CEqw5Node* node) {
  EqwTextBuffer out;
  out.Init();
  node->AppendText(&out, nullptr);
  std::u16string s(out.Data(), out.length);
  out.Free();
  return s;
}

CEqw5Node* NthText(CEqw5Node* root, int n) {
  std::vector<CEqw5Node*> texts;
  CollectTexts(root, &texts);
  return n >= 0 && n < int(texts.size()) ? texts[n] : nullptr;
}

void Lay(CEqw5Node* root, LayoutContext context) { CEqw5Node::LayoutTree(root, LayoutWindow(), &context); }

EqwCursor CursorAt(CEqw5Node* node, int32_t offset) {
  EqwCursor c;
  c.Init(node, offset);
  return c;
}

Units Serialized(CEqw5Node* node) {
  EqwTextBuffer out;
  out.Init();
  node->Serialize(&out);
  Units u(out.Data(), out.Data() + out.length);
  out.Free();
  return u;
}

CEqw5Node* Read(const Units& units, size_t* consumed) {
  const char16_t* p = units.data();
  CEqw5Node* n = ReadNode(&p, units.data() + units.size());
  if (consumed) *consumed = size_t(p - units.data());
  return n;
}

// AsText's result is used unchecked, so the cursor must stand in a text node.
int Step(EqwCursor* c, Move m) {
  auto* t = AsText(c->node);
  int32_t px = t->CharX(c->offset), py = t->height / 2;
  switch (m) {
    case LEFT: return t->LeaveLeft(nullptr, px, py, c);
    case RIGHT: return t->LeaveRight(nullptr, px, py, c);
    case UP: return CEqw5Node::MoveCursorUp(t, px, py, c);
    default: return CEqw5Node::MoveCursorDown(t, px, py, c);
  }
}

}  // namespace eqwtest
