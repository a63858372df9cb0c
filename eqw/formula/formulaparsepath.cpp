#include "eqw/formula/formulaparsepath.h"

#include <algorithm>
#include <string>
#include <vector>

#include "eqw/build/eqwtextparser.h"
#include "eqw/build/valuetoformula.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace {

// The text as a calculator expression, for a text the tree builder gave nothing for.
void InsertThroughExpressionParser(CFormula* f, const char16_t* text) {
  CalcValue* value = ParseText(text, nullptr, nullptr, nullptr, nullptr, 0);
  if (value && !ValueIsError(value)) {
    AppendValueToFormula(f, value, PrinterWords{}, nullptr, false);
    ValueDestroyIfUnused(value);
    return;
  }
  if (value) ValueDestroyIfUnused(value);
  InsertParsed(f, text);
}

// M was typed into a cell of E: its cells take the places of E's cells from the caret's cell on,
// E growing as far as they reach.
void PasteMatrixInto(CFormula* f, CEqw5NodeMatrix* pasted, CEqw5NodeMatrix* into) {
  CEqw5Node::Unlink(pasted);
  int32_t row0 = into->CellRow(f->cursor.node), column0 = into->CellColumn(f->cursor.node);
  while (into->columns < column0 + pasted->columns) into->InsertMatrixColumn(into->columns);
  while (into->RowCount() < row0 + pasted->RowCount()) into->InsertMatrixRow(into->RowCount());
  // The cells are taken first: moving them out renumbers the children of the pasted matrix.
  std::vector<CEqw5Node*> cells;
  for (int32_t r = 0; r < pasted->RowCount(); ++r)
    for (int32_t c = 0; c < pasted->columns; ++c) cells.push_back(pasted->CellAt(r, c));
  EqwEditContext edit;
  edit.Init(&f->cursor, f->selection);
  edit.Hold();
  CEqw5Node* last = nullptr;
  for (size_t i = 0; i < cells.size(); ++i) {
    int32_t r = static_cast<int32_t>(i) / pasted->columns, c = static_cast<int32_t>(i) % pasted->columns;
    CEqw5Node* cell = cells[i];
    CEqw5Node* old = into->CellAt(row0 + r, column0 + c);
    if (!cell || !old) continue;
    CEqw5Node::InsertBefore(cell, old);
    EqwCursor to;
    to.Init(CEqw5Node::FindFirstText(cell), 0);
    edit.SubtreeRemoved(old, to);
    delete old;
    last = cell;
  }
  edit.Release();
  delete pasted;
  f->cursor.Init(last ? CEqw5Node::FindLastText(last) : nullptr, -1);
  if (!f->cursor.node) f->CaretToEnd();
}

// Operators that a text may begin with and that stay in their place after a structure, as
// characters: the text after them is parsed on its own, so 1/2 and then +1/3 is a sum, not a
// product with +1/3, and (1+2) and then /3 divides the group.
bool StaysBeforeParsedText(int32_t tokenClass) {
  switch (tokenClass) {
    case TOKEN_SPACE: case TOKEN_PLUS_MINUS: case TOKEN_NEGATE: case TOKEN_TIMES: case TOKEN_DIVIDE:
    case TOKEN_RELATION: case TOKEN_ASSIGN: case TOKEN_OR: case TOKEN_AND: case TOKEN_SEPARATOR:
      return true;
    default:
      return false;
  }
}

uint32_t LeadingOperatorsLength(const char16_t* text) {
  const char16_t* p = text;
  for (EqwToken t = ScanFormulaToken(p); StaysBeforeParsedText(t.kind); t = ScanFormulaToken(p)) p += t.length;
  return static_cast<uint32_t>(p - text);
}

// A structure before the text (not an opening bracket): an operand that the text's first
// operator applies to.
bool FollowsStructure(const CEqw5Node* text) {
  const CEqw5Node* previous = text->previous;
  if (!previous) return false;
  const CEqw5NodeBracket* bracket = AsBracket(const_cast<CEqw5Node*>(previous));
  return !bracket || bracket->type == BRACKET_CLOSE_PAREN || bracket->type == BRACKET_CLOSE_BRACE;
}

// The typed text, joined to the characters before the caret in its text (back to the structure
// before them), so that the whole reads as the language reads the line: 2 and then -1/2 is
// 2-1/2, 2 and then π/2 is (2π)/2. Those characters leave the row; answers the joined text, or
// the typed text alone where the caret is not in a plain text.
std::u16string JoinWithTextBeforeCaret(CFormula* f, const char16_t* text) {
  CEqw5NodeText* t = AsText(f->cursor.node);
  if (!t || t->KindCode() != EQW_KIND_TEXT) return text;
  uint32_t at = std::min<uint32_t>(f->cursor.offset, t->Count());
  std::u16string joined(t->text.Data(), at);
  joined += text;
  bool afterStructure = FollowsStructure(t);
  uint32_t keep = afterStructure ? LeadingOperatorsLength(joined.c_str()) : 0;
  if (keep >= at) {
    // The caret's characters stay; so do the typed text's leading operators, as characters.
    if (keep > at) InsertText(f, joined.c_str() + at, static_cast<int32_t>(keep - at), 0);
    return joined.substr(keep);
  }
  f->DropEmptySelection();
  EqwCursor from, to;
  from.Init(t, static_cast<int32_t>(keep));
  to.Init(t, static_cast<int32_t>(at));
  t->text.Erase(keep, at - keep);
  EqwEditContext edit;
  edit.Init(&f->cursor, f->selection);
  edit.RangeRemoved(from, to, false, from);
  edit.RecomputeSelections();
  f->cursor.Init(t, static_cast<int32_t>(keep));
  return joined.substr(keep);
}

}  // namespace

void TypeThroughParser(CFormula* f, const char16_t* typed) {
  CEqw5Node* emptyBefore = f->cursor.EmptyParenthesesText();
  std::u16string joined = JoinWithTextBeforeCaret(f, typed);
  const char16_t* text = joined.c_str();
  EqwCursor before;
  before.Copy(f->cursor);
  if (!*text) {
    // Only operators, which stay as characters.
  } else if (CEqw5Node* tree = BuildNodeTreeFromText(text, f->context.editing != 0)) {
    InsertNodeAtCaret(f, tree);
  } else {
    InsertThroughExpressionParser(f, text);
  }
  // A function name typed with its parentheses leaves the caret between them.
  CEqw5Node* empty = f->cursor.EmptyParenthesesText();
  if (empty && empty != emptyBefore) f->cursor.Init(empty, 0);
  CEqw5Node* node = f->cursor.node;
  if (!node || f->cursor.offset != 0 || !node->previous || node->previous->KindCode() != EQW_KIND_MATRIX) return;
  auto* pasted = static_cast<CEqw5NodeMatrix*>(node->previous);
  if (pasted->previous != before.node || TextCount(before.node) != before.offset) return;
  CEqw5Node* outer = pasted->FindAncestorOfKind(EQW_KIND_MATRIX);
  if (outer) PasteMatrixInto(f, pasted, static_cast<CEqw5NodeMatrix*>(outer));
}
