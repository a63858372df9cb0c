// The operand that ends at the caret, selected: what a typed fraction template takes as its
// numerator.
#pragma once

class CFormula;
struct EqwCursor;

// Selects from the start of the operand before cursor (a text position of formula's tree) to it.
void SelectOperandBefore(CFormula* formula, const EqwCursor& cursor);
