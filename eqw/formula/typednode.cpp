/*
 * Places a built node at the caret, taking rows and texts apart and splitting the caret's text
 * around any other kind of node.
 */
#include "eqw/formula/typednode.h"

#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodetext.h"

void InsertTypedNode(CFormula* formula, CEqw5Node* node) {
  if (!node) return;
  CEqw5NodeText* at = AsText(formula->cursor.node);
  if (!at) {
    delete node;
    return;
  }
  formula->DropEmptySelection();
  switch (node->KindCode()) {
    case EQW_KIND_LINE:
      // A child is unlinked first, because the recursive call takes it over and may destroy it.
      while (CEqw5Node* child = node->firstChild) {
        CEqw5Node::Unlink(child);
        InsertTypedNode(formula, child);
      }
      delete node;
      return;
    case EQW_KIND_TEXT: {
      CEqw5NodeText* t = AsText(node);
      InsertText(formula, t->text.Data(), static_cast<int32_t>(t->Count()), 0);
      delete node;
      return;
    }
    default: break;
  }
  // The offset is held within the text. For abcd with the caret at 1, the old text keeps a and the
  // new one gets bcd.
  uint32_t p = formula->cursor.offset < at->Count() ? formula->cursor.offset : at->Count();
  auto* after = new CEqw5NodeText(at->text.UnitPointer(p));
  EqwEditContext edit;
  edit.Init(&formula->cursor, formula->selection);
  edit.Hold();
  // Positions after the split point follow their characters; one at the split point stays.
  edit.TextChanged(at, p, true, -static_cast<int32_t>(p), after);
  // The tail is already in the new text, which was filled before this erase.
  at->text.Erase(p, UINT32_MAX);
  CEqw5Node::InsertAfter(node, at);
  CEqw5Node::InsertAfter(after, node);
  edit.Release();
  formula->cursor.Init(after, 0);
  if (formula->selection) formula->selection->Recompute();
}
