// Walks over a value as a tree (lists, statement blocks, call arguments, the children of values with
// units and of function definitions): the names a tree refers to, containment by equality, the two
// sides of an equation and substitution; and small routines that parse, evaluate or build values.
// Containment by identity is ValueContains (values.h).
#pragma once

#include <cstdint>

#include "language/interpreter/rewritetree.h"
#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

// Appends to *textBuffer (zero-terminated entries, *used units in use of *capacity, *count
// entries) every variable name the tree refers to and that is not yet listed: name values, and
// calls without arguments of a late-bound name or of a built-in entry with a store handler. A call
// with arguments adds only what its arguments add. A qualified name is written qualifier.name.
// Names already in the buffer from unit start on, or in nameList, are skipped; the variable bound
// by ∫ and ∂ (their second argument, for ∂ also the left side of an equation there) is skipped
// inside them. The buffer grows by the needed size plus 100 units. False only when it cannot grow
// (the names found so far stay).
bool CollectNames(const CalcValue* tree, char16_t** textBuffer, uint32_t* used, uint32_t* capacity, uint32_t* count,
                  uint32_t start, const char16_t* const* nameList, uint32_t nameCount);

// True when v is tree or occurs in it by the language's value comparison, looking into list and
// block items, call arguments (from the last), and the children of types 9 and 11. With intoLists
// and v a list, an item of v found in the tree counts as well.
bool ValueContainsEqual(const CalcValue* tree, const CalcValue* v, bool intoLists);

// tree with every part equal to old (the language's value comparison) replaced by new itself: tree
// when nothing changed, new when tree equals old, else a new value (count 0) whose changed lists,
// blocks, calls and values with units are copies. With intoLists and old, new lists of one length,
// a part equal to an item of old becomes the matching item of new. A two-argument ∂ or | whose
// second argument is an equation with old on its left keeps its bound variable: only the right
// side is substituted (the equation rebuilt with ==). Types 11 to 15 give "Invalid input", a copy
// that cannot be made "Insufficient memory".
CalcValue* ValueSubstitute(CalcValue* tree, const CalcValue* old, CalcValue* replacement, bool intoLists);

// The tree rewritten by RewriteTree with depth, callback (extra is its data), flags and the
// expansion stack (one of its own, freed afterwards, when stack is null). The tree is held while
// it runs and let go without being destroyed; the caller owns the result, which may be the tree.
CalcValue* ValueWalk(CalcValue* tree, int32_t depth, RewriteCallback callback, ExpansionStack* stack, uint32_t flags,
                     void* extra);

// For a call of the built-in "=" with two arguments: *left and *right get the sides (no references
// added) and the result is true; otherwise false and both are left alone.
bool GetEquationSides(const CalcValue* v, CalcValue** left, CalcValue** right);

// For each item of the list holder that is a function definition (type 11) whose type flags (the
// type byte's high four bits) share a bit with typeFlags: callback(holder, item, running index of
// the matching items, extra, out). Stops with the callback's answer when it is 0; otherwise 1.
using TypedItemCallback = int32_t (*)(CalcValue* holder, CalcValue* item, uint32_t index, void* extra, void* out);
int32_t ListTypedItemsForEach(CalcValue* holder, uint8_t typeFlags, TypedItemCallback callback, void* extra, void* out);

// A two-argument call of the built-in command of that name (b left out when null); null when no
// built-in entry has that name.
CalcValue* CallNamedCommand(const char16_t* name, CalcValue* a, CalcValue* b);

// ---- Names of a running program ----
struct CEvalContext;
struct ProgramRecord;
// v with every call of a plain name that is a local of the context (ResolveLocal) replaced by what
// the local gives for the call's arguments (which are resolved first): lists, blocks, call
// arguments and the child of a value with units are walked, a container copied once when a part
// changes; a replaced call is destroyed when nothing holds it. Calls of a local function and reads
// that fail (a bad index) stay calls. v itself when nothing changed; a copy that cannot be made
// gives "Insufficient memory".
CalcValue* ResolveLocalNames(CalcValue* v, CEvalContext* context);
// Calls the program's function name with the n arguments (a run-time entry running it,
// CallUserFunction, exactly n arguments), inside DEBUG when wrap is set, and returns the evaluated
// result (the caller owns it). "Invalid input" when the program has no function of that name.
CalcValue* CallProgramFunctionByName(const char16_t* name, ProgramRecord* program, CalcValue* const* args, int32_t n,
                                     bool wrap);

// ---- Parsing and evaluating texts ----
// v evaluated (EvaluateObject): the caller owns the result, which may be a part of v; v itself is
// released (freed when nobody else holds it).
CalcValue* EvaluateReleasing(CalcValue* v);
// The parsed text's value: a parse error as it is; otherwise the evaluated result (the caller
// takes its own reference), the parsed tree released.
CalcValue* ParseAndEvaluate(const char16_t* text);
// The parsed value, evaluated only when it is a call of EVALLIST (a list typed into a field).
CalcValue* ParseAndEvaluateCall(const char16_t* text);

// Takes a value into a slot: null when accepted, else the error that refused it.
struct ValueSetter {
  CalcValue* (*set)(CalcValue** slot, CalcValue* v);
  CalcValue** slot;
};
// Parses text and hands the value to the setter: null when the setter took it; the parse error; or
// the constant "Invalid input" when the setter refused it (the value is then freed).
CalcValue* ParseTextInto(const ValueSetter& setter, const char16_t* text);
// Accepts only reals, integers and calls (AssignValueRef into the slot); else "Bad argument type".
CalcValue* SetHeldNumberOrCall(CalcValue** slot, CalcValue* v);

// The real value of ∫(f, variable, low, high); undefined when the result is not a real.
void IntegrateReal(BcdReal* out, CalcValue* f, CalcValue* variable, const BcdReal* low, const BcdReal* high);

// A function definition (type 11, no flags) named name: the body as a statement block (a body
// that is not one is wrapped in a one-item block), the parameters the entries of the zero-
// terminated name list (count entries) whose bit is set in mask. A new value, or the constant
// error of what failed.
CalcValue* NewFunctionValue(const char16_t* name, uint32_t count, const char16_t* names, uint32_t mask,
                            CalcValue* body);

// ---- Numbers ----
// a ÷ b, unrounded; returns the division's status.
int BcdFromRatio(BcdReal* out, int32_t a, int32_t b);
// a − b part by part; the larger of the two statuses.
int BcdComplexSub(const BcdComplex* a, const BcdComplex* b, BcdComplex* out);
// |x| truncated toward zero: 0 below 1, the largest value when it does not fit (infinities
// included); undefined gives 0.
uint64_t BcdToUInt64(const BcdReal* x);

