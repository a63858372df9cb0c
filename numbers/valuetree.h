// Walks over a value as a tree (lists, statement blocks, call arguments, the children of values with
// units and of function definitions): the names a tree refers to, containment by equality, and the
// two sides of an equation. Containment by identity is ValueContains (values.h).
#pragma once

#include <cstdint>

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

// For a call of the built-in "=" with two arguments: *left and *right get the sides (no references
// added) and the result is true; otherwise false and both are left alone.
bool GetEquationSides(const CalcValue* v, CalcValue** left, CalcValue** right);
