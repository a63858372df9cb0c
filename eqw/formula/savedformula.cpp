/*
 * Turns a formula into one escaped string and back. The save builds raw units from seven header
 * letters, the font size, the serialized tree and the caret's path and offset, then escapes them.
 * The load undoes the escapes first and reads the same fields in the same order, giving up at the
 * first one that does not fit. The fields carry no tags, so both directions have to change
 * together.
 */
#include "eqw/formula/savedformula.h"

#include <vector>

#include "core/memory.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace {

// The characters that stand for the units 0 … 31 after a backslash.
constexpr char16_t ESCAPE_DIGITS[] = u"0123456789abcdefghijklmnopqrstuv";
constexpr char16_t ESCAPE = u'\\';
constexpr int32_t FONT_SIZE_MAX = 7;

char16_t DocumentModeLetter(int32_t mode) { return mode == 0 ? u'E' : mode == 1 ? u'T' : u'D'; }
char16_t TextFormModeLetter(int32_t mode) {
  switch (mode) {
    case 0: return u'2';
    case 1: return u'1';
    case 2: return u'Q';
    case 3: return u'E';
    default: return u'D';
  }
}
// One digit holds the low four bits, so 10 is written as a; the reader also takes capitals.
char16_t AlignmentDigit(int32_t alignment) {
  int32_t v = alignment & 0xF;
  return static_cast<char16_t>(v < 10 ? u'0' + v : u'a' + (v - 10));
}

int32_t ReadDocumentMode(char16_t c) { return c == u'E' ? 0 : c == u'T' ? 1 : c == u'D' ? 2 : -1; }
int32_t ReadTextFormMode(char16_t c) {
  switch (c) {
    case u'2': return 0;
    case u'1': return 1;
    case u'Q': return 2;
    case u'E': return 3;
    case u'D': return 4;
    default: return -1;
  }
}
int32_t ReadAlignment(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  return -1;
}
// One of the two letters of a flag: 1, 0, or -1 for neither.
int32_t ReadFlag(char16_t c, char16_t set) {
  // The clear form of a flag is the same letter in lower case, 32 above the capital: C gives 1, c
  // gives 0.
  if (c == set) return 1;
  return c == set + (u'a' - u'A') ? 0 : -1;
}

// Reads the unescaped units in order; every read stays before the end.
struct UnitReader {
  const char16_t* position;
  const char16_t* end;
  // The count is 64 bits wide so that twice a 32-bit path length cannot wrap and pass the test.
  bool Left(uint64_t n) const { return position <= end && uint64_t(end - position) >= n; }
  bool Unit(char16_t* out) {
    if (!Left(1)) return false;
    *out = *position++;
    return true;
  }
  bool Word(uint32_t* out) {
    if (!Left(2)) return false;
    *out = ReadU32(&position);
    return true;
  }
};

}  // namespace

char16_t* SaveFormulaString(const CFormula* formula) {
  if (!formula || !formula->root) return nullptr;
  const LayoutContext& c = formula->context;
  EqwTextBuffer raw;
  raw.Init();
  raw.AppendUnit(c.caretShown ? u'C' : u'c');
  raw.AppendUnit(c.selectionAllowed ? u'S' : u's');
  raw.AppendUnit(c.editing ? u'W' : u'w');
  raw.AppendUnit(DocumentModeLetter(c.documentMode));
  raw.AppendUnit(TextFormModeLetter(c.textFormMode));
  // The mode in force is stored beside the context's own, so that a load can tell whether the
  // settings have changed in between.
  raw.AppendUnit(TextFormModeLetter(formula->TextFormMode()));
  raw.AppendUnit(AlignmentDigit(c.alignment));
  raw.AppendU32(static_cast<uint32_t>(c.fontSize));
  formula->root->Serialize(&raw);
  // The caret's path from the root, outermost step first.
  std::vector<uint32_t> path;
  CEqw5Node* caret = formula->cursor.node;
  if (caret && CEqw5Node::RootOf(caret) == formula->root) {
    // The walk goes from the caret up, so the steps are gathered innermost first and written in
    // reverse.
    for (CEqw5Node* n = caret; n != formula->root; n = n->parent) path.push_back(uint32_t(n->IndexInParent()));
  }
  raw.AppendU32(static_cast<uint32_t>(path.size()));
  for (size_t i = path.size(); i-- > 0;) raw.AppendU32(path[i]);
  raw.AppendU32(path.empty() ? 0 : formula->cursor.offset);
  EqwTextBuffer escaped;
  escaped.Init();
  for (uint32_t i = 0; i < raw.length; ++i) {
    char16_t u = raw.data[i];
    // Unit 10 becomes a backslash and an a, and a backslash becomes two. Zero units are escaped as
    // well, since a bare one would end the string early.
    if (u == ESCAPE) {
      escaped.AppendUnit(ESCAPE);
      escaped.AppendUnit(ESCAPE);
    } else if (u < 32) {
      escaped.AppendUnit(ESCAPE);
      escaped.AppendUnit(ESCAPE_DIGITS[u]);
    } else {
      escaped.AppendUnit(u);
    }
  }
  raw.Free();
  return escaped.Detach();
}

CFormula* LoadFormula(const char16_t* text) {
  if (!text || !*text) return nullptr;
  // The unescaped copy; its end is where every read stops.
  std::vector<char16_t> units;
  for (const char16_t* p = text; *p; ++p) {
    if (*p != ESCAPE) {
      units.push_back(*p);
      continue;
    }
    char16_t next = p[1];
    // A lone backslash at the end becomes a question mark, and so does an escape with an unknown
    // digit further down.
    if (next == 0) {
      units.push_back(u'?');
      break;
    }
    ++p;
    if (next == ESCAPE) {
      units.push_back(ESCAPE);
      continue;
    }
    char16_t value = u'?';
    for (char16_t i = 0; i < 32; ++i)
      if (ESCAPE_DIGITS[i] == next) value = i;
    units.push_back(value);
  }
  UnitReader r{units.data(), units.data() + units.size()};
  char16_t h[7];
  for (char16_t& u : h)
    if (!r.Unit(&u)) return nullptr;
  int32_t caretShown = ReadFlag(h[0], u'C'), selection = ReadFlag(h[1], u'S'), editing = ReadFlag(h[2], u'W');
  int32_t documentMode = ReadDocumentMode(h[3]);
  int32_t textFormMode = ReadTextFormMode(h[4]);
  int32_t savedEffective = ReadTextFormMode(h[5]);
  int32_t alignment = ReadAlignment(h[6]);
  // The letters for 3 and 4 are valid for the context's own mode but refused as the mode in force.
  if (caretShown < 0 || selection < 0 || editing < 0 || documentMode < 0 || textFormMode < 0 || savedEffective < 0 ||
      savedEffective > 2 || alignment < 0)
    return nullptr;
  uint32_t fontWord;
  if (!r.Word(&fontWord)) return nullptr;
  int32_t fontSize = static_cast<int32_t>(fontWord);
  // The size indexes the line-height table.
  if (fontSize < -1 || fontSize > FONT_SIZE_MAX) return nullptr;
  LayoutContext context{uint8_t(caretShown), uint8_t(selection), uint8_t(editing), documentMode, textFormMode,
                        alignment, fontSize};
  EqwNodeStream stream{r.position, r.end, 0};
  CEqw5Node* root = ReadNode(&stream);
  if (!root) return nullptr;
  // The path begins where the tree ended, so the reader has to take over the stream's position.
  r.position = stream.position;
  auto* formula = new CFormula(context);
  formula->root = root;
  // From here a failure has to delete the formula, which already has the tree.
  auto fail = [formula]() -> CFormula* {
    delete formula;
    return nullptr;
  };
  uint32_t n;
  // The whole path must be present before the walk starts, two units for each step, so an
  // oversized count fails at once.
  if (!r.Word(&n) || !r.Left(uint64_t(n) * 2)) return fail();
  CEqw5Node* node = root;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t index = 0;
    if (!r.Word(&index) || index >= uint32_t(node->ChildCount())) return fail();
    node = node->ChildAt(static_cast<int32_t>(index));
  }
  uint32_t offset;
  // The offset must be the last thing in the string; leftover units make it malformed.
  if (!r.Word(&offset) || r.position != r.end) return fail();
  if (!node->IsTextNode() || offset > TextCount(node)) return fail();
  formula->cursor.Set(node, static_cast<int32_t>(offset));
  // The settings changed since the save: the content is entered again in the mode now in force. A
  // document keeps its formats and embedded expressions.
  if (formula->TextFormMode() != savedEffective && context.documentMode == 0 && !formula->IsEmpty()) {
    char16_t* content = formula->GetText();
    formula->SetText(content);
    MemFree(content);
  }
  return formula;
}
