// The entry line's way into its formula's own editing: keys, typed text and the pointer. These
// carry the least the line needs (caret moves, deletion, clearing, text at the caret) until the
// formula's full handlers take their place.
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"

class CFormula;
class Cwindow;

// Each answers 1 when the formula handled the event and then lays it out for window.
int32_t FormulaHandleKey(CFormula* formula, WindowEvent* event, Cwindow* window);
int32_t FormulaInsertTyped(CFormula* formula, WindowEvent* event, Cwindow* window);
int32_t FormulaHandlePointer(CFormula* formula, WindowEvent* event, Cwindow* window);
