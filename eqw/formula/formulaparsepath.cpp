#include "eqw/formula/formulaparsepath.h"

#include <algorithm>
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

bool IsSign(char16_t c) { return c == u'+' || c == u'-' || c == u'\u2212'; }

bool EndsAnOperand(int32_t tokenClass) {
  switch (tokenClass) {
    case TOKEN_NUMBER: case TOKEN_NAME: case TOKEN_STRING: case TOKEN_CLOSE_PAREN: case TOKEN_CLOSE_SQUARE:
    case TOKEN_CLOSE_BRACE: case TOKEN_POSTFIX: case TOKEN_POWER_POSTFIX: case TOKEN_PRIME:
      return true;
    default:
      return false;
  }
}

// Whether an operand ends right before the caret in its row (spaces aside): a number, a name, a
// closer or a structure.
bool CaretFollowsOperand(const EqwCursor& caret) {
  const CEqw5NodeText* t = AsText(caret.node);
  if (!t) return false;
  uint32_t n = std::min<uint32_t>(caret.offset, t->Count());
  while (n > 0 && (t->text.Data()[n - 1] == u' ')) --n;
  if (n > 0) {
    EqwTextBuffer before;
    before.InitFromChars(t->text.Data(), n);
    bool operand = EndsAnOperand(LastTokenClass(before.Data()));
    before.Free();
    return operand;
  }
  const CEqw5Node* previous = caret.node->previous;
  if (!previous) return false;
  const CEqw5NodeBracket* bracket = AsBracket(const_cast<CEqw5Node*>(previous));
  return !bracket || bracket->type == BRACKET_CLOSE_PAREN || bracket->type == BRACKET_CLOSE_BRACE;
}

}  // namespace

void TypeThroughParser(CFormula* f, const char16_t* text) {
  // After an operand a leading sign is an operator in its place: it stays outside what the rest
  // builds, so that 2 and then -1/2 is 2-1/2, not 2 times a fraction of -1 over 2.
  if (CaretFollowsOperand(f->cursor)) {
    int32_t signs = 0;
    while (IsSign(text[signs])) ++signs;
    if (signs > 0 && text[signs]) {
      InsertText(f, text, signs, 0);
      text += signs;
    }
  }
  EqwCursor before;
  before.Copy(f->cursor);
  CEqw5Node* emptyBefore = f->cursor.EmptyParenthesesText();
  if (CEqw5Node* tree = BuildNodeTreeFromText(text, f->context.editing != 0))
    InsertNodeAtCaret(f, tree);
  else
    InsertThroughExpressionParser(f, text);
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
