// The interpreter: runs compiled trees (call nodes, statement blocks, values with units) without
// recursion on the frame stack of a CEvalContext, binds late-bound names, maps element-wise
// commands over lists, polls the interrupt key and refuses what exam mode disables.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "language/interpreter/evalcontext.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

struct DirectPlan;

// Exam features the interpreter asks about beside the command numbers.
constexpr uint32_t EXAM_FEATURE_UNITS = 4;
constexpr uint32_t EXAM_FEATURE_MATRICES = 5;
constexpr uint32_t EXAM_FEATURE_COMPLEX = 6;
constexpr uint32_t EXAM_FEATURE_CAS = 7;

// Runs value with an initialised context; returns the result (held by the caller, or a constant,
// or a part of value). The context's stack is empty afterwards.
CalcValue* Evaluate(CalcValue* value, CEvalContext* context);
// value itself unless it is a call node, a value with units or a block; otherwise its value in
// a fresh context, an error result becoming the constant error of its code.
CalcValue* EvaluateObject(CalcValue* value);

// The number-valued evaluation of plots, tables and numeric views, with one context kept in the
// holder across calls.
struct EvalHolder {
  CEvalContext context;
  uint8_t initialised;
  uint8_t interrupted;
};
// *out := the value of *value as a real; undefined when it has none. An interrupted evaluation
// marks the holder, after which every call gives undefined at once.
void EvaluateInNewContext(BcdReal* out, CalcValue** value, EvalHolder* holder);

// A loop's next turn of a body compiled for its turns (CompileDirectBlock), without frames, as
// the loop's frame would run it: true unless exam mode or the debugger is in force, *value then
// the body's value or the error that ended it (the ON key read before each statement and once
// more after the last, as the loop is called back; an error is the context's caught error as
// well, as the loop's call for an error finds it); false when the body needs its frame (nothing
// has happened then).
bool RunDirectLoopTurn(CEvalContext* context, const DirectPlan& body, CalcValue** value);

// A loop's condition compiled as an expression (CompileDirectExpression), without frames, as the
// loop's frame would take it (exam mode read last by RunDirectLoopTurn): 1 true, 0 false, −1 when
// it needs its frame (nothing has happened then). The ON key is read after it, as the loop is
// called back: *interrupted the error then (caught).
int DirectLoopCondition(CEvalContext* context, const DirectPlan& condition, CalcValue** interrupted);

// The constant error 66 when exam mode disables the entry's command number or its second one,
// else the entry's run handler on the arguments.
CalcValue* RunCommand(const CommandEntry* entry, CalcValue** args, int32_t count);

// Binds a name value to an entry (built for this use, kind flag 0x08, owned by the frame that uses
// it); 0 when nothing binds it.
int ResolveName(CEvalContext* context, const CalcValue* name, const CommandEntry** out, int32_t mode,
                int32_t localOnly);
// The argument limits of what ResolveName binds the name to outside any evaluation (minimum in
// bits 0-7, maximum in bits 8-15), or −1: the parser's question about names only others know.
int32_t ResolveNameLimits(const CalcValue* name);

// Run-time entries: a copy of entry in an entry block with kind flag 0x08, and its release.
CommandEntry* CopyRuntimeEntry(const CommandEntry* entry);
void FreeRuntimeEntry(const CommandEntry* entry);

// The list-mapping node of a frame taken away again (its results released): the frame's object
// is the call node once more, which is returned.
CalcValue* UndoListMapping(EvalWord* frame);
