// Switching a matrix between editable (with its row handles, column handles and corner) and plain.
#pragma once

class CEqw5NodeMatrix;
struct EqwEditContext;

// The handles come with the flag and go with it, so that the cell walks, which step by the
// stride the flag gives, stay on the child list. Positions on a handle that goes move to the end
// of the cell before it.
void SetMatrixEditable(CEqw5NodeMatrix* matrix, bool editable, EqwEditContext* edit);
