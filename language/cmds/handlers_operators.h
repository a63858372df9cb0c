// Operators and comparison.
// The bodies are in language/operators/.
#pragma once

#include "language/cmds/commandentry.h"

// The handlers share one signature so that one pointer type can refer to them. The one-operand
// handlers read args[0] without testing count, except negation, which passes the whole call on.
CalcValue* RunNot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFactorial(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunInverse(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSquare(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunNegate(const CommandEntry* entry, CalcValue** args, int32_t count);
// The arithmetic handlers read args[0] and args[1] without testing count, so the caller must have
// supplied both.
CalcValue* RunPlus(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMinus(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTimes(const CommandEntry* entry, CalcValue** args, int32_t count);
// Element-wise forms have a body of their own, separate from the one behind the plain operator.
CalcValue* RunElementTimes(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDivide(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunElementDivide(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPower(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunElementPower(const CommandEntry* entry, CalcValue** args, int32_t count);
// Both stores run the same code and differ only in a variant number.
CalcValue* RunAssign(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunStoreArrow(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunNotEqual(const CommandEntry* entry, CalcValue** args, int32_t count);
// The order comparisons receive the operand count, while equal and not equal read exactly two
// operands.
CalcValue* RunLessEqual(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLess(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEqual(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGreaterEqual(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGreater(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAnd(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunOr(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunXor(const CommandEntry* entry, CalcValue** args, int32_t count);
// The three percent commands share one body and take two operands each.
CalcValue* RunPercent(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPercentChange(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPercentTotal(const CommandEntry* entry, CalcValue** args, int32_t count);
