/*
 * Turns key and text events into edits of a formula at its caret. An edit that succeeds goes
 * through Finish, which lays the formula out again and answers 1; 0 means that nothing was done,
 * and the caller may use the event otherwise. Deleting, clearing and typing also require the
 * formula to be in editing mode, while moving the caret does not.
 */
#include "home/formulaediting.h"

#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace {

constexpr uint8_t CODE_ESCAPE = 4;
constexpr uint8_t CODE_LEFT = 7;
constexpr uint8_t CODE_RIGHT = 8;
constexpr uint8_t CODE_DELETE = 19;
constexpr uint8_t CODE_ON = 46;
constexpr uint8_t CODE_SHIFT_ESCAPE = 55;
constexpr uint8_t CODE_SHIFT_DELETE = 70;

int32_t Finish(CFormula* formula, Cwindow* window) {
  formula->Relayout(window);
  return 1;
}

int32_t MoveHorizontally(CFormula* formula, bool left, Cwindow* window) {
  const CEqw5NodeText* text = AsText(formula->cursor.node);
  if (!text) return 0;
  // The caret's present x and the text's baseline are handed to the node as the point it is left
  // from. A caret outside a text node does not move.
  int32_t x = text->CharX(formula->cursor.offset);
  int32_t y = text->baseline;
  CEqw5Node* node = formula->cursor.node;
  int moved = left ? node->LeaveLeft(nullptr, x, y, &formula->cursor) : node->LeaveRight(nullptr, x, y, &formula->cursor);
  return moved ? Finish(formula, window) : 0;
}

int32_t Delete(CFormula* formula, bool backward, Cwindow* window) {
  if (!formula->context.editing || !formula->cursor.node) return 0;
  EqwEditContext edit;
  edit.Init(&formula->cursor, formula->selection);
  // The starting node is read once, since the deletion may move the cursor.
  CEqw5Node* node = formula->cursor.node;
  int done = backward ? node->DeleteBackward(nullptr, &edit) : node->DeleteForward(nullptr, &edit);
  if (!done) return 0;
  // A deletion can leave a selection that spans nothing; it is dropped before the layout.
  formula->DropEmptySelection();
  return Finish(formula, window);
}

int32_t Clear(CFormula* formula, Cwindow* window) {
  // An empty formula answers 0, so a second press of the key is not used up here.
  if (!formula->context.editing || formula->IsEmpty()) return 0;
  formula->Reset();
  return Finish(formula, window);
}

}  // namespace

int32_t FormulaHandleKey(CFormula* formula, WindowEvent* event, Cwindow* window) {
  if (!formula || !event) return 0;
  switch (EventKeyCode(*event)) {
    case CODE_LEFT: return MoveHorizontally(formula, true, window);
    case CODE_RIGHT: return MoveHorizontally(formula, false, window);
    case CODE_DELETE: return Delete(formula, true, window);
    case CODE_SHIFT_DELETE: return Delete(formula, false, window);
    case CODE_ESCAPE:
      // With a selection the first press only removes it, and the next one clears the formula. The
      // two cases below clear at once.
      if (!formula->HasNoSelection()) {
        formula->ClearSelection();
        return Finish(formula, window);
      }
      return Clear(formula, window);
    case CODE_SHIFT_ESCAPE:
    case CODE_ON: return Clear(formula, window);
    default: return 0;
  }
}

int32_t FormulaInsertTyped(CFormula* formula, WindowEvent* event, Cwindow* window) {
  if (!formula || !event || !formula->context.editing) return 0;
  const char16_t* text = EventText(*event);
  if (!text || !*text) return 0;
  // The insertion happens at the caret, so the caret must stand in the tree first.
  formula->EnsureCaretInTree();
  InsertText(formula, text, -1, static_cast<int16_t>(event->words[2] & 0xFFFF));
  return Finish(formula, window);
}

int32_t FormulaHandlePointer(CFormula*, WindowEvent*, Cwindow*) { return 0; }
