// The symbolic derivative of compiled trees, without the CAS: each operation's entry carries the
// rule that differentiates a call of it by the chain rule, with light simplification.
#pragma once

#include "language/cmds/commandentry.h"
#include "numbers/values.h"

// The derivative of value with respect to variable (a call node naming a variable): with keep the
// unevaluated tree, otherwise its value at the variables' current values. Errors are values. The
// result may share parts of value: take a reference to it before releasing value.
CalcValue* Derive(const CalcValue* value, const CalcValue* variable, int keep);

// A real or integer equal to 0 (or 1).
bool IsZeroValue(const CalcValue* v);
bool IsOneValue(const CalcValue* v);
// a·b and a + b with the zero and one operands dropped. Both take the operands over: an operand
// nobody holds is freed when it is dropped. An error operand is the result.
CalcValue* SimplifiedTimes(CalcValue* a, CalcValue* b);
CalcValue* SimplifiedPlus(CalcValue* a, CalcValue* b);
// Both call nodes naming the same entry without arguments, or both bound late to equal names.
bool SameVariable(const CalcValue* a, const CalcValue* b);
// Whether a node of tree (call arguments, list and block items, the value inside units) is
// SameVariable with variable.
bool ContainsVariable(const CalcValue* tree, const CalcValue* variable);

// ---- Tree builders shared by the rules: operands are taken over as by SimplifiedTimes ----
// A call of entry on one or two operands; an error operand (or a failed node) is the result.
CalcValue* DeriveNode(const CommandEntry* entry, CalcValue* a, CalcValue* b);
// With keep the tree itself, otherwise its value (the tree freed when nobody holds it).
CalcValue* DeriveFinish(CalcValue* tree, int keep);
// Frees v when nobody holds it; constants and null are left alone.
void DeriveDispose(CalcValue* v);
