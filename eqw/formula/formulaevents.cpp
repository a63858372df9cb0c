/*
 * Common endings for handled key, pointer and typing events; touch state 5, a view left scrolled
 * by the user, is the one they treat apart.
 */
#include "eqw/formula/formulaevents.h"

#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"

int32_t FinishEvent(CFormula* formula, Cwindow* window) {
  if (formula->touchState == 5) formula->touchState = 0;
  formula->Relayout(window);
  return 1;
}

int32_t NotMoved(CFormula* formula, Cwindow* window) {
  if (formula->touchState != 5) return 0;
  formula->touchState = 0;
  formula->Relayout(window);
  return 1;
}

void CaretChanged(CFormula* formula, CEqw5Node* before) {
  if (!before || formula->cursor.node == before) return;
  EqwEditContext edit;
  edit.Init(&formula->cursor, formula->selection);
  // Unless a node was dropped the press positions still hold, so the touch may go on.
  if (CFormula::DropEmptyRun(before, &edit)) EndTouch(formula);
}

void EndTouch(CFormula* formula) {
  if (formula->touchState != 5) formula->touchState = 0;  // a finished scroll stays scrolled
  formula->pressCursor.Init(nullptr, 0);
  formula->pressPosition.Init(nullptr, 0);
}
