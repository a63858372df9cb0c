// What the key, pointer and typing handlers of a formula share: how a handled event ends, and the
// bookkeeping when the caret leaves a node or the tree changes under a touch.
#pragma once

#include <cstdint>

class CEqw5Node;
class CFormula;
class Cwindow;

// A scroll by the user ends, the formula is laid out again, and the event counts as handled.
int32_t FinishEvent(CFormula* formula, Cwindow* window);
// A move that went nowhere: handled only when it brings a scrolled-away caret back.
int32_t NotMoved(CFormula* formula, Cwindow* window);
// The caret left before: an empty document run there goes.
void CaretChanged(CFormula* formula, CEqw5Node* before);
// The tree changed: the press positions may name nodes that went, so the touch ends.
void EndTouch(CFormula* formula);
