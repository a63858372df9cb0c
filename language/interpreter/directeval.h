// Number expressions evaluated at once: a tree of the arithmetic, comparison and logic operators
// over numbers and locals gives its value without a frame per node. Anything else (a list, units,
// a symbolic value, a name that is no local, another command) is left to the frame stack.
#pragma once

#include "language/interpreter/evalcontext.h"
#include "numbers/values.h"

// What reading a local without arguments gives, as its run-time entry would give it, or null when
// call is no such read or the local holds a function (which runs in a frame of its own).
CalcValue* LocalValue(CEvalContext* context, const CalcValue* call);

// The value of call (a result nobody holds yet, a value of the tree or of a local, or an error), or
// null when some part of it needs the frame stack; nothing has happened then. The parts are
// evaluated in the order their calls would take them, so that the first error is the same one.
// Exam mode must not be in force.
CalcValue* DirectValue(CEvalContext* context, CalcValue* call);
// The same for an assignment of a number expression to a local without indices: the value is
// stored at once and is the call's value (or the error of the expression, nothing stored). With
// statement set the value becomes the context's last value at once, so that the last value may
// let go of the local's old value before it is stored (a real local then keeps its value object).
CalcValue* DirectAssignment(CEvalContext* context, CalcValue* call, bool statement);
// Whether DirectValue takes v whole with the locals as they are now.
bool DirectExpressionReady(CEvalContext* context, const CalcValue* v);
// Whether DirectAssignment or DirectValue takes statement whole with the locals as they are now.
// What they store are numbers, so that this holds for the statements after it as well.
bool DirectStatementReady(CEvalContext* context, const CalcValue* statement);
