// The tree rewriter: a value with the app functions it calls replaced by their definitions, to a
// given depth, optionally with variables replaced by their values.
#pragma once

#include <cstdint>

#include "numbers/values.h"

// The names being expanded; a definition that refers to itself is expanded only once.
struct ExpansionStack {
  const CalcValue** names;  // heap block (MemAlloc), grown by 16 entries
  uint32_t count;
  uint32_t capacity;
};
// Frees the stack's block (the names are not held).
void ExpansionStackFree(ExpansionStack* stack);

// Called with each value before it is rewritten: 0 leaves the value unchanged; it may lower the
// remaining depth.
using RewriteCallback = int32_t (*)(CalcValue* value, int32_t* depth, void* data);

constexpr uint32_t REWRITE_VARIABLE_VALUES = 1;  // calls of variables become their current values
constexpr uint32_t REWRITE_EVALUATED_ONLY = 2;   // arguments a call does not evaluate stay as they are

// value rewritten; the caller owns the result, which may be value itself, or an error.
CalcValue* RewriteTree(CalcValue* value, int32_t depth, RewriteCallback callback, ExpansionStack* stack,
                       uint32_t flags, void* data);
