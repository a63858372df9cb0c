// The compiler from the calculator's call trees into interval expression trees: every call is
// classified into an interval operation by command and argument count, in a relation or a value
// context, and constants become exact forms or enclosing intervals of doubles.
#pragma once

#include <cstdint>

#include "eqw/build/intervalcodes.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

// The interval code of a call node (an operation, a macro or one of the classifier's codes 4000
// to 4004), 0 when the call is not supported in this context. It may switch the context to value
// for the call's operands (a relation's operands are values).
uint16_t ClassifyCall(const CalcValue* call, int* context);

// 1 when the call is supported in some context, whatever its argument count; 0 otherwise.
int IsIntervalCommand(const CalcValue* call);

// The tree of a real, an integer or a call node in the given context; the caller owns it. Null
// when some part has no interval form (a call that classifies to 0, a malformed IFTE or
// PIECEWISE, a value that is no integer) or memory runs out; nothing is left allocated then.
IntervalNode* CompileForIntervals(const CalcValue* value, int context);

// How the conditions and values of IFTE and PIECEWISE are compiled (CompileForIntervals, or a
// caller's compiler that knows more shapes).
using IntervalBranchCompiler = IntervalNode* (*)(const CalcValue* value, int context);
// An IFTE or PIECEWISE call as or(guard(condition, value), …) with its values compiled by branch in
// the given context (relation: the call stands for a relation); null for any other call.
IntervalNode* CompileConditionalForIntervals(const CalcValue* call, int context, IntervalBranchCompiler branch);

// A real as its exact decimal form when it has no exact double and one exists, else the tightest
// enclosing interval of doubles (a single constant when the real is a double).
IntervalNode* CompileRealConstant(const BcdReal* x);
