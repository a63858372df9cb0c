#include "language/interpreter/interpreter.h"

#include <cstring>
#include <string_view>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/cas/casbridge.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/handlers_statements.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/indexed/indexed.h"
#include "language/interpreter/debugger.h"
#include "language/interpreter/directeval.h"
#include "language/interpreter/machinestack.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace {

// Command number 0 names no command: such entries are never disabled through a number.
bool FeatureDisabled(uint32_t feature) { return feature != 0 && IsDisabledByExamMode(feature) != 0; }

bool EntryDisabled(const CommandEntry* entry) {
  return FeatureDisabled(entry->commandNumber) || FeatureDisabled(entry->secondCommandNumber);
}

// Whether exam mode is asked about at all is settled once a statement (or a loop turn): without a
// block in force nothing is disabled.
void RefreshExamFlag(CEvalContext* context) {
  bool inForce = gCalcState && (ExamBlockInForce(gCalcState->examBlock) || ExamBlockInForce(gCalcState->pendingExamBlock));
  context->flags = inForce ? context->flags | EVAL_FLAG_EXAM : context->flags & ~EVAL_FLAG_EXAM;
}
bool ExamChecks(const CEvalContext* context) { return (context->flags & EVAL_FLAG_EXAM) != 0; }

// The interrupt key, read once a statement or a loop turn: a press held since Init counts only
// once it has been released.
bool InterruptPressed(CEvalContext* context) {
  if (context->flags & EVAL_FLAG_ON_HELD) {
    if (!IsKeyDown(KEY_ON)) context->flags &= ~EVAL_FLAG_ON_HELD;
    return false;
  }
  return IsKeyDown(KEY_ON) != 0;
}

// A finished value whose kind exam mode locks.
bool ValueKindDisabled(const CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case VALUE_COMPLEX:
      return FeatureDisabled(EXAM_FEATURE_COMPLEX);
    case VALUE_MATRIX:
      return FeatureDisabled(EXAM_FEATURE_MATRICES) || (MatrixIsComplex(v) && FeatureDisabled(EXAM_FEATURE_COMPLEX));
    default:
      return false;
  }
}

bool EvaluatedArgument(const CommandEntry* entry, uint32_t i) { return i < 16 && ((entry->evaluateMask >> i) & 1); }

bool IsCommandTableEntry(const CommandEntry* entry) {
  int32_t number = CommandEntryNumber(entry);
  return number >= 0 && static_cast<uint32_t>(number) < COMMAND_TABLE_END;
}

const CommandEntry* EvalListEntry() {
  static const CommandEntry* entry = FindCommandEntry(u"EVALLIST", IdentifierTable());
  return entry;
}

CalcValue* ContextWord(CEvalContext* context) { return reinterpret_cast<CalcValue*>(context); }

bool IsContinuation(const CalcValue* v) { return ValueTypeOf(v) == VALUE_CONTINUATION; }
CalcValue* ContinuationTarget(CalcValue* v) { return reinterpret_cast<ContinuationValue*>(v)->next; }

// The value handed to the top frame: a block records it, a call or units frame stores it in the
// slot of the next-argument index, a list-mapping node in its result list.
void HandToFrame(CEvalContext* context, CalcValue* v) {
  EvalWord* frame = context->topFrame;
  CalcValue* object = FrameObject(frame);
  switch (ValueTypeOf(object)) {
    case VALUE_BLOCK:
      CEvalContext::SetLastValue(context, v);
      break;
    case VALUE_LIST_MAPPING: {
      auto* node = reinterpret_cast<ListMappingValue*>(object);
      ListReplaceItem(node->results, node->nextIndex, v);
      ++node->nextIndex;
      break;
    }
    default: {
      uint32_t i = FrameNextArgument(frame);
      AssignValueRef(&FrameArgs(frame)[i], v);
      SetFrameNextArgument(frame, i + 1);
      break;
    }
  }
}

// Pops the top frame while v stays alive (v may be one of the frame's slots).
void PopKeeping(CEvalContext* context, CalcValue* v) {
  ValueAddRef(v);
  CEvalContext::PopFrame(context);
  ValueDecRef(v);
}

// Step 3 of a call: EVALLIST arguments evaluated now and the lengths of the list arguments.
// Returns an error, or null with *length the common length (−1 when no argument is a list).
CalcValue* ScanListArguments(EvalWord* frame, const CommandEntry* entry, uint32_t n, int32_t* length) {
  CalcValue** args = FrameArgs(frame);
  *length = -1;
  bool mismatch = false;
  for (uint32_t i = n; i-- > 0;) {
    CalcValue* a = args[i];
    if (!a) continue;
    if (ValueTypeOf(a) == VALUE_CALL && AsCall(a)->entry == EvalListEntry() && EvaluatedArgument(entry, i)) {
      CalcValue* v = EvaluateObject(a);
      if (ValueIsError(v)) return v;  // the call fails with it
      AssignValueRef(&args[i], v);
      a = v;
    }
    if (ValueTypeOf(a) == VALUE_LIST) {
      int32_t items = AsList(a)->itemCount;
      if (*length >= 0 && items != *length) mismatch = true;
      *length = items;
    }
  }
  return mismatch ? MakeError(ERROR_BAD_ARGUMENT_COUNT) : nullptr;
}

// The call node of the frame becomes the mapped call of a list-mapping node.
CalcValue* StartListMapping(EvalWord* frame, int32_t length) {
  CalcValue* results = NewList(length);
  if (ValueIsError(results)) return results;
  auto* node = static_cast<ListMappingValue*>(ValueAlloc(sizeof(ListMappingValue)));
  if (!node) {
    ValueDestroyIfUnused(results);
    return MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  ValueInitHeader(&node->head, VALUE_LIST_MAPPING);
  node->call = FrameObject(frame);  // the frame's reference moves into the node
  node->nextIndex = 0;
  node->itemCount = static_cast<uint16_t>(length);
  node->results = results;
  ValueAddRef(results);
  frame[FRAME_OBJECT] = &node->head;
  return nullptr;
}

// A frame for element node->nextIndex of the mapped call; 0 when the stack cannot grow.
CalcValue* PushElementCall(CEvalContext* context, ListMappingValue* node) {
  CalcValue* call = node->call;
  uint32_t n = call->count;
  if (!CEvalContext::PushFrame(context, call, static_cast<int32_t>(n), nullptr)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  EvalWord* frame = context->topFrame;
  EvalWord* below = CEvalContext::FrameAt(context, frame);
  const CommandEntry* entry = FrameEntry(below);
  // Each element call owns its copy of a run-time entry, which its frame frees.
  if (entry->kindFlags & CMD_RUNTIME) {
    entry = CopyRuntimeEntry(entry);
    if (!entry) {
      CEvalContext::PopFrame(context);
      return MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
  }
  SetFrameEntry(frame, entry);
  CalcValue** from = FrameArgs(below);
  CalcValue** to = FrameArgs(frame);
  for (uint32_t i = 0; i < n; ++i) {
    CalcValue* a = from[i];
    CalcValue* v = (a && ValueTypeOf(a) == VALUE_LIST) ? AsList(a)->items[node->nextIndex] : a;
    to[i] = v;
    if (v) ValueAddRef(v);
  }
  // The elements are values already: they are not evaluated a second time.
  SetFrameNextArgument(frame, n);
  return nullptr;
}

// A bound entry's argument limits, checked once the name is bound.
bool WithinLimits(const CommandEntry* entry, uint32_t n) { return n >= entry->minArgs && n <= entry->maxArgs; }

bool SymbolicArgument(const CommandEntry* entry, CalcValue** args, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (EvaluatedArgument(entry, i) && args[i] && ValueTypeOf(args[i]) == VALUE_CALL) return true;
  }
  return false;
}

enum class Step { Evaluate, Dispatch, ErrorArrived, FrameResult, Hand, End };

// The context's copy of an error handed to a control statement.
void CatchError(CEvalContext* context, const CalcValue* error) {
  context->caughtError.head = CalcValue{1, static_cast<uint8_t>(error->typeByte & ~VALUE_HEAP_FLAG), error->count};
  context->caughtError.level = AsError(error)->level;
}

// Statements run one after another without their block's frame as a block frame runs them: the
// debugger is looked for at block frames; exam mode and the ON key are read before each
// statement, and each value becomes the last value. The runners below return how many ran, with
// *failed the error that ended them (the last value too), else null.

// Whether the next statement may run here: exam mode, read before it as the frame reads it.
bool StatementMayRun(CEvalContext* context) {
  RefreshExamFlag(context);
  return !ExamChecks(context);
}

// A statement's value (an interrupt before it when the ON key is pressed) taken as the frame
// takes it: true when it ends the statements, *failed then the error.
bool StatementEnds(CEvalContext* context, CalcValue* value, CalcValue** failed) {
  CEvalContext::SetLastValue(context, value);
  if (!ValueIsError(value)) return false;
  *failed = value;
  return true;
}

[[gnu::always_inline]] inline CalcValue* RunCompiledStatement(CEvalContext* context, const DirectStep* base,
                                                              const DirectStep* statement);

// The compiled statements base[from, to).
uint32_t RunCompiledStatements(CEvalContext* context, const DirectStep* base, uint32_t from, uint32_t to,
                               CalcValue** failed) {
  *failed = nullptr;
  if (context->stepFlag || context->runToSlot) return 0;
  uint32_t ran = 0;
  while (from < to && StatementMayRun(context)) {
    const DirectStep* statement = base + from;
    CalcValue* value = InterruptPressed(context) ? MakeError(ERROR_INTERRUPTED) : RunCompiledStatement(context, base, statement);
    if (!value) break;
    ++ran;
    if (StatementEnds(context, value, failed)) break;
    from = statement->end;
  }
  return ran;
}

// A condition as a number expression: −1 when a local no longer holds a number (nothing has
// happened), else 1 or 0 for its truth, or 2 with *error the error its frame would give: the
// condition's own, or "Bad argument type" for a value that is no real.
int DirectTruth(CEvalContext* context, const DirectStep* from, const DirectStep* to, CalcValue** error) {
  *error = nullptr;
  CalcValue* value = RunDirectExpression(context, from, to);
  if (!value) return -1;
  if (ValueIsError(value)) {
    *error = value;
    return 2;
  }
  BcdReal x;
  bool number = ObjectToBcd(value, &x);
  ValueDestroyIfUnused(value);
  if (!number) {
    *error = MakeError(ERROR_BAD_ARGUMENT_TYPE);
    return 2;
  }
  return BcdIsZero(&x) ? 0 : 1;
}

// A compiled IF, run without its frame: the value (or error) its frame would give, or null when
// it needs the frame; nothing has happened then.
CalcValue* RunCompiledIf(CEvalContext* context, const DirectStep* base, const DirectStep* statement) {
  CalcValue* error;
  int truth = DirectTruth(context, base + statement->branch[1], base + statement->end, &error);
  if (truth < 0) return nullptr;
  if (error) return error;
  if (!truth && statement->operands < 3) return EmptyValue();
  CalcValue* failed;
  // Every statement of the branch runs: exam mode and the debugger stay as they were.
  if (truth)
    RunCompiledStatements(context, base, static_cast<uint32_t>(statement - base) + 1, statement->branch[0], &failed);
  else
    RunCompiledStatements(context, base, statement->branch[0], statement->branch[1], &failed);
  if (failed) return failed;
  // The IF is called back once its branch is done, which is another part's call.
  RefreshExamFlag(context);
  if (InterruptPressed(context)) return MakeError(ERROR_INTERRUPTED);
  return context->lastValue;
}

inline CalcValue* RunCompiledStatement(CEvalContext* context, const DirectStep* base, const DirectStep* statement) {
  switch (statement->op) {
    case DirectOp::Assign:
      return RunDirectAssignment(context, base, statement, true);
    case DirectOp::If:
      return RunCompiledIf(context, base, statement);
    default:
      return RunDirectExpression(context, statement + 1, base + statement->end);
  }
}

// The statements of block from the first on, each compiled and run without the block's frame
// while it is a number expression, an assignment of one to a local or an IF of such statements.
uint32_t RunDirectStatements(CEvalContext* context, CalcValue* block, CalcValue** failed) {
  *failed = nullptr;
  if (context->stepFlag || context->runToSlot) return 0;
  const ListValue* list = AsList(block);
  uint32_t ran = 0;
  while (ran < list->itemCount && ValueTypeOf(list->items[ran]) == VALUE_CALL && StatementMayRun(context)) {
    CalcValue* value;
    DirectStatementPlan plan;
    if (InterruptPressed(context))
      value = MakeError(ERROR_INTERRUPTED);
    else if (!NeverDirect(context, list->items[ran], NEVER_AS_STATEMENTS) &&
             CompileDirectStatement(context, list->items[ran], &plan))
      value = RunCompiledStatement(context, plan.steps, plan.steps);
    else {
      if (!plan.localMissed) MarkNeverDirect(context, list->items[ran], NEVER_AS_STATEMENTS);
      break;
    }
    if (!value) break;
    ++ran;
    if (StatementEnds(context, value, failed)) break;
  }
  return ran;
}

// How a function body's statements end: after the last one, at a RETURN, with an error, or
// (nothing observable having happened but the last value) needing frames.
enum class BodyEnd { Last, Returned, Failed, Frames };

// The compiled statements base[from, to) of a function's body, as its block frame runs them;
// *value the last value, the returned value or the error.
BodyEnd RunBodyStatements(CEvalContext* context, const DirectStep* base, uint32_t from, uint32_t to,
                          CalcValue** value) {
  while (from < to) {
    const DirectStep* statement = base + from;
    CalcValue* v;
    if (InterruptPressed(context)) {
      v = MakeError(ERROR_INTERRUPTED);
    } else {
      switch (statement->op) {
        case DirectOp::Assign:
          v = RunDirectAssignment(context, base, statement, true);
          break;
        case DirectOp::Return:
          v = statement->operands ? RunDirectExpression(context, statement + 1, base + statement->end) : EmptyValue();
          if (!v) return BodyEnd::Frames;
          // Every block up to the function's ends with the value handed to it.
          CEvalContext::SetLastValue(context, v);
          *value = v;
          return ValueIsError(v) ? BodyEnd::Failed : BodyEnd::Returned;
        case DirectOp::If: {
          CalcValue* error;
          int truth = DirectTruth(context, base + statement->branch[1], base + statement->end, &error);
          if (truth < 0) return BodyEnd::Frames;
          if (error) {
            v = error;
            break;
          }
          if (!truth && statement->operands < 3) {
            v = EmptyValue();
            break;
          }
          BodyEnd end = truth ? RunBodyStatements(context, base, from + 1, statement->branch[0], value)
                              : RunBodyStatements(context, base, statement->branch[0], statement->branch[1], value);
          if (end != BodyEnd::Last) return end;
          // The IF is called back once its branch is done.
          v = InterruptPressed(context) ? MakeError(ERROR_INTERRUPTED) : context->lastValue;
          break;
        }
        default:
          v = RunDirectExpression(context, statement + 1, base + statement->end);
          break;
      }
    }
    if (!v) return BodyEnd::Frames;
    CEvalContext::SetLastValue(context, v);
    if (ValueIsError(v)) {
      *value = v;
      return BodyEnd::Failed;
    }
    from = statement->end;
  }
  *value = context->lastValue;
  return BodyEnd::Last;
}

// The call as CallUserFunction runs it, in the frames of a context of its own that takes frames
// for every call inside it: the ON key as this context sees it, the user-abort mark left to the
// evaluation this call belongs to.
CalcValue* RunFunctionInFrames(CEvalContext* context, FunctionPlan* plan, CalcValue** args) {
  CEvalContext frames;
  CEvalContext::Init(&frames);
  const uint32_t kept = context->flags & (EVAL_FLAG_ON_HELD | EVAL_FLAG_NO_INTERACTION);
  frames.flags = (frames.flags & ~EVAL_FLAG_ON_HELD) | kept | EVAL_FLAG_FRAMES_ONLY;
  const auto k = static_cast<int32_t>(plan->parameters);
  CalcValue* result;
  if (!CEvalContext::PushFrame(&frames, plan->function, k, args)) {
    result = MakeError(ERROR_INSUFFICIENT_MEMORY);
  } else {
    result = RunFunctionInFrame(&frames, plan->function, plan->program, FrameArgs(frames.topFrame), k);
    if (IsContinuation(result)) {
      const uint8_t userAbort = gCalcState ? gCalcState->userAbort : 0;
      result = Evaluate(EmptyValue(), &frames);
      if (gCalcState) gCalcState->userAbort = userAbort;
    } else {
      // The frame is still the definition's, whose arguments its pop would not let go.
      for (int32_t i = 0; i < k; ++i) ValueSlotRelease(&FrameArgs(frames.topFrame)[i]);
    }
  }
  context->flags = (context->flags & ~EVAL_FLAG_ON_HELD) | (frames.flags & EVAL_FLAG_ON_HELD);
  ValueAddRef(result);
  CEvalContext::Destroy(&frames);
  ValueDecRef(result);
  CEvalContext::SetLastValue(context, result);
  return result;
}

}  // namespace

CalcValue* RunFunctionPlan(CEvalContext* context, FunctionPlan* plan, CalcValue** args) {
  const uint32_t k = plan->parameters;
  // Exam mode is read as the body's first statement reads it; nothing in such a body changes it.
  RefreshExamFlag(context);
  bool here = plan->state == FunctionPlanState::Ready && !ExamChecks(context) &&
              context->functionDepth < FUNCTION_PLAN_DEPTH;
  for (uint32_t i = 0; here && i < k; ++i) here = PlainNumberValue(args[i]);
  if (!here) return RunFunctionInFrames(context, plan, args);
  // The caller's arguments stay held by the caller, so that a call that needs frames after all
  // starts again from them.
  CalcValue* saved[FUNCTION_PLAN_PARAMETERS];
  for (uint32_t i = 0; i < k; ++i) {
    saved[i] = plan->window[i];
    plan->window[i] = args[i];
    ValueAddRef(args[i]);
  }
  ++context->functionDepth;
  CalcValue* value = nullptr;
  BodyEnd end = RunBodyStatements(context, plan->steps, 0, plan->count, &value);
  --context->functionDepth;
  if (end != BodyEnd::Frames) ValueAddRef(value);
  for (uint32_t i = 0; i < k; ++i) {
    ValueSlotRelease(&plan->window[i]);
    plan->window[i] = saved[i];
  }
  if (end == BodyEnd::Frames) return RunFunctionInFrames(context, plan, args);
  ValueDecRef(value);
  return value;
}

bool RunDirectLoopTurn(CEvalContext* context, const DirectPlan& body, CalcValue** value) {
  CalcValue* failed;
  // Before the first statement exam mode and the debugger are read as for every other: the body's
  // frame runs a turn that stops there.
  if (RunCompiledStatements(context, body.steps, 0, body.count, &failed) == 0 && !failed) return false;
  if (!failed) {
    // The loop is called back with the body's value: a statement's call.
    RefreshExamFlag(context);
    if (InterruptPressed(context)) failed = MakeError(ERROR_INTERRUPTED);
  }
  // An error is handed to the loop as its frame would hand it.
  if (failed) CatchError(context, failed);
  *value = failed ? failed : context->lastValue;
  return true;
}

int DirectLoopCondition(CEvalContext* context, const DirectPlan& condition, CalcValue** interrupted) {
  *interrupted = nullptr;
  if (ExamChecks(context)) return -1;
  // An error is left to the frame, which evaluates the condition again.
  CalcValue* error;
  int truth = DirectTruth(context, condition.steps, condition.steps + condition.count, &error);
  if (error) ValueDestroyIfUnused(error);
  if (truth < 0 || error) return -1;
  // The loop is called back with the condition's value.
  RefreshExamFlag(context);
  if (InterruptPressed(context)) {
    *interrupted = MakeError(ERROR_INTERRUPTED);
    CatchError(context, *interrupted);
    return 0;
  }
  return truth ? 1 : 0;
}

CalcValue* UndoListMapping(EvalWord* frame) {
  auto* node = reinterpret_cast<ListMappingValue*>(FrameObject(frame));
  CalcValue* call = node->call;
  frame[FRAME_OBJECT] = call;
  if (node->results) ValueRelease(node->results);
  node->results = nullptr;
  node->call = nullptr;
  ValueDestroyIfUnused(&node->head);
  return call;
}

CommandEntry* CopyRuntimeEntry(const CommandEntry* entry) {
  auto* copy = static_cast<CommandEntry*>(Alloc64());
  if (!copy) return nullptr;
  std::memcpy(copy, entry, sizeof(CommandEntry));
  copy->kindFlags |= CMD_RUNTIME;
  return copy;
}

void FreeRuntimeEntry(const CommandEntry* entry) { Free64(const_cast<CommandEntry*>(entry)); }

CalcValue* RunCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  if (EntryDisabled(entry)) return MakeError(ERROR_FUNCTION_DISABLED);
  if (!entry->run) return MakeError(ERROR_UNDEFINED_NATIVE_CALL);
  return entry->run(entry, args, count);
}

CalcValue* Evaluate(CalcValue* root, CEvalContext* context) {
  // The root stays held throughout, so that dropping p never frees what the caller owns.
  ValueAddRef(root);
  CalcValue* p = root;
  CalcValue* r = nullptr;  // a frame's value (FrameResult) or the final value (End)
  Step step = Step::Evaluate;
  // p is replaced: a value nobody holds (a part a handler built) is destroyed.
  auto replace = [&p](CalcValue* v) {
    ValueDestroyIfUnused(p);
    p = v;
  };

  RefreshExamFlag(context);
  LocalsChanged(context);  // the caller may have set frames up
  if (InterruptPressed(context))
    p = MakeError(ERROR_INTERRUPTED);
  else if (MachineStackLow())
    p = MakeError(ERROR_INSUFFICIENT_MEMORY);

  for (;;) {
    switch (step) {
      case Step::Evaluate: {
        switch (ValueTypeOf(p)) {
          case VALUE_ERROR:
            step = Step::ErrorArrived;
            break;
          case VALUE_CALL: {
            auto* call = AsCall(p);
            uint32_t n = p->count;
            if (n > 253) {  // the next-argument index is a byte and runs to n + 2
              replace(MakeError(ERROR_BAD_ARGUMENT_COUNT));
              break;
            }
            // A number expression or a local read needs no frame: its value is handed on at once
            // (the node goes when nobody holds it, as its frame would have let it go).
            // (A name with arguments is one only as a call of a program function compiled whole:
            // no local is read with arguments there.)
            if ((n <= 2 && (call->entry || n == 0)) || (!call->entry && n <= FUNCTION_PLAN_PARAMETERS)) {
              CalcValue* value = nullptr;
              if (!ExamChecks(context)) {
                value = DirectValue(context, p);
                if (!value) {
                  // A value handed to a block frame becomes its last value at once.
                  EvalWord* top = context->topFrame;
                  value = DirectAssignment(context, p, top && ValueTypeOf(FrameObject(top)) == VALUE_BLOCK);
                }
              }
              if (!value && !call->entry && n == 0) value = LocalValue(context, p);
              if (value) {
                ValueAddRef(value);
                ValueDestroyIfUnused(p);
                ValueDecRef(value);
                r = value;
                step = Step::Hand;
                break;
              }
            }
            if (!CEvalContext::PushFrame(context, p, static_cast<int32_t>(n), call->args)) {
              ValueDestroyIfUnused(p);
              r = MakeError(ERROR_INSUFFICIENT_MEMORY);
              step = Step::End;
              break;
            }
            const CommandEntry* entry = call->entry;
            if (!entry) {
              if (!call->name || !ResolveName(context, call->name, &entry, 0, 0)) {
                const bool appToken = call->name && ValueTypeOf(call->name) == VALUE_NAME &&
                                      (AsName(call->name)->reserved & NAME_FLAG_APP_TOKEN);
                PopKeeping(context, p);
                replace(MakeError(appToken ? ERROR_INVALID_INPUT : 51));
                break;
              }
              SetFrameEntry(context->topFrame, entry);  // the frame frees a run-time entry
              if (!WithinLimits(entry, n)) {
                PopKeeping(context, p);
                replace(MakeError(ERROR_BAD_ARGUMENT_COUNT));
                break;
              }
            }
            SetFrameEntry(context->topFrame, entry);
            if (ExamChecks(context) && EntryDisabled(entry)) {
              PopKeeping(context, p);
              replace(MakeError(ERROR_FUNCTION_DISABLED));
              break;
            }
            step = Step::Dispatch;
            break;
          }
          case VALUE_UNITS: {
            if (ExamChecks(context) && FeatureDisabled(EXAM_FEATURE_UNITS)) {
              replace(MakeError(ERROR_FUNCTION_DISABLED));
              break;
            }
            CalcValue* child = reinterpret_cast<UnitValue*>(p)->value;
            if (!CEvalContext::PushFrame(context, p, 1, &child)) {
              ValueDestroyIfUnused(p);
              r = MakeError(ERROR_INSUFFICIENT_MEMORY);
              step = Step::End;
              break;
            }
            step = Step::Dispatch;
            break;
          }
          case VALUE_BLOCK: {
            CalcValue* failed;
            uint32_t ran = RunDirectStatements(context, p, &failed);
            if (failed || (ran > 0 && ran == AsList(p)->itemCount)) {
              // The block's value: the error, or the last value, as its frame would give it.
              r = failed ? failed : context->lastValue;
              ValueAddRef(r);
              ValueDestroyIfUnused(p);
              ValueDecRef(r);
              step = Step::Hand;
              break;
            }
            if (!CEvalContext::PushFrame(context, p, 0, nullptr)) {
              ValueDestroyIfUnused(p);
              r = MakeError(ERROR_INSUFFICIENT_MEMORY);
              step = Step::End;
              break;
            }
            // The statements that ran are behind the frame: it goes on from the next one.
            if (ran > 0) SetBlockProgress(context->topFrame, ran, 0);
            step = Step::Dispatch;
            break;
          }
          default:
            if (ExamChecks(context) && ValueKindDisabled(p)) {
              replace(MakeError(ERROR_FUNCTION_DISABLED));
              break;
            }
            if (!context->topFrame) {
              r = p;
              step = Step::End;
              break;
            }
            HandToFrame(context, p);
            step = Step::Dispatch;
            break;
        }
        break;
      }

      case Step::Dispatch: {
        EvalWord* frame = context->topFrame;
        CalcValue* object = FrameObject(frame);
        switch (ValueTypeOf(object)) {
          case VALUE_CALL: {
            const CommandEntry* entry = FrameEntry(frame);
            uint32_t n = object->count;
            CalcValue** args = FrameArgs(frame);
            if (CEvalContext::IsReturning(context)) {
              // The returned value is the one handed to this frame last; it is taken before the
              // handler's last call, which may ask for another part (moving the index onto the
              // context slot) or release its result slot. Slot n holds the context, not a value.
              uint32_t i = FrameNextArgument(frame);
              r = (i > 0 && i - 1 != n) ? args[i - 1] : nullptr;
              if (!r) r = EmptyValue();
              ValueAddRef(r);
              if (entry->kindFlags & CMD_CONTROL) {
                args[n] = ContextWord(context);
                CalcValue* dropped = RunCommand(entry, args, static_cast<int32_t>(n));
                if (dropped && dropped != r && !IsContinuation(dropped)) ValueDestroyIfUnused(dropped);
              }
              ValueDecRef(r);
              step = Step::FrameResult;
              break;
            }
            uint32_t i = FrameNextArgument(frame);
            if (object->typeByte & CALL_FLAG_RPN) {
              if (i < n) i = n;
            } else {
              while (i < n && !EvaluatedArgument(entry, i)) ++i;
            }
            if (i < n) {
              SetFrameNextArgument(frame, i);
              p = args[i];
              step = Step::Evaluate;
              break;
            }
            bool initialCall = i == n;
            SetFrameNextArgument(frame, i);
            // A control statement's every call is a statement or a loop turn, and so is every
            // call of a command back for another part (MAKELIST's next item, a sum's next term).
            if ((entry->kindFlags & CMD_CONTROL) || !initialCall) {
              RefreshExamFlag(context);
              if (InterruptPressed(context)) {
                // Before its first call the statement has not begun: the error is its own, as
                // any other call's; later it comes from the part it asked for.
                p = MakeError(ERROR_INTERRUPTED);
                if (initialCall) PopKeeping(context, p);
                step = Step::ErrorArrived;
                break;
              }
            }
            if (initialCall && (entry->kindFlags & CMD_LISTWISE) &&
                !((entry->kindFlags & CMD_SINGLE_NOT_MAPPED) && n == 1)) {
              int32_t length;
              CalcValue* failure = ScanListArguments(frame, entry, n, &length);
              if (!failure && length >= 0) failure = StartListMapping(frame, length);
              if (failure) {
                r = failure;
                step = Step::FrameResult;
                break;
              }
              if (length >= 0) break;  // dispatch the mapping node
            }
            args[n] = ContextWord(context);
            bool storeForm = (object->typeByte & CALL_FLAG_STORE) != 0;
            if (storeForm) {
              r = entry->store ? entry->store(entry, AsCall(object)->args[n], args, static_cast<int32_t>(n))
                               : MakeError(ERROR_BAD_ARGUMENT_TYPE);
            } else {
              // Exam mode was asked when the name was bound.
              r = entry->run ? entry->run(entry, args, static_cast<int32_t>(n)) : MakeError(ERROR_UNDEFINED_NATIVE_CALL);
            }
            if (!r) r = MakeError(ERROR_INSUFFICIENT_MEMORY);
            frame = context->topFrame;
            args = FrameArgs(frame);
            if (IsContinuation(r)) {
              p = ContinuationTarget(r);
              step = Step::Evaluate;
              break;
            }
            // A symbolic argument that did not reduce to a value keeps the call symbolic.
            if (ValueIsError(r) && ErrorCodeOf(r) == ERROR_BAD_ARGUMENT_TYPE && !storeForm &&
                IsCommandTableEntry(entry) && SymbolicArgument(entry, args, n)) {
              ValueDestroyIfUnused(r);
              r = MakeCallNode(entry, args, static_cast<int32_t>(n));
            }
            step = Step::FrameResult;
            break;
          }
          case VALUE_UNITS: {
            CalcValue** args = FrameArgs(frame);
            if (FrameNextArgument(frame) >= 1) {
              const auto* units = AsUnits(object);
              CalcValue* child = args[0];
              if (child == units->value) {
                r = object;
              } else {
                ValueAddRef(child);
                r = NewUnitValue(units->text, object->count, UnitFactors(object), units->factorBytes, child);
                ValueDecRef(child);
              }
              step = Step::FrameResult;
            } else {
              p = args[0];
              step = Step::Evaluate;
            }
            break;
          }
          case VALUE_BLOCK: {
            uint32_t index = BlockStatementIndex(frame);
            uint32_t flags = BlockFlags(frame);
            if (flags & BLOCK_FLAG_STOP_NEXT) {
              context->stepFlag = 1;
              flags &= ~BLOCK_FLAG_STOP_NEXT;
              SetBlockProgress(frame, index, flags);
            }
            auto* block = AsList(object);
            if (index >= block->itemCount) {
              r = context->lastValue;
              step = Step::FrameResult;
              break;
            }
            RefreshExamFlag(context);
            if (InterruptPressed(context)) {
              p = MakeError(ERROR_INTERRUPTED);
              step = Step::ErrorArrived;
              break;
            }
            CalcValue** slot = &block->items[index];
            if (slot == context->runToSlot) context->stepFlag = 1;
            SetBlockProgress(frame, index + 1, flags);
            p = *slot;
            if (context->stepFlag && OpenDebugger(context, p)) {
              ValueDestroyIfUnused(p);
              r = MakeError(ERROR_USER_ABORT);
              step = Step::End;
              break;
            }
            step = Step::Evaluate;
            break;
          }
          case VALUE_LIST_MAPPING: {
            auto* node = reinterpret_cast<ListMappingValue*>(object);
            if (node->nextIndex >= node->itemCount) {
              r = node->results;
              node->results = nullptr;  // the node's reference is taken over
              UndoListMapping(frame);
              ValueDecRef(r);
              step = Step::FrameResult;
              break;
            }
            CalcValue* failure = InterruptPressed(context) ? MakeError(ERROR_INTERRUPTED) : PushElementCall(context, node);
            if (failure) {
              r = failure;
              step = Step::FrameResult;
            }
            break;
          }
          default:
            p = MakeError(ERROR_INTERRUPTED);
            step = Step::Evaluate;
            break;
        }
        break;
      }

      case Step::FrameResult:
        PopKeeping(context, r);
        step = Step::Hand;
        break;

      case Step::Hand: {
        if (!context->topFrame) {
          step = Step::End;
          break;
        }
        if (ValueIsError(r)) {
          p = r;
          step = Step::ErrorArrived;
          break;
        }
        if (ValueTypeOf(r) == VALUE_UNITS && ExamChecks(context) && FeatureDisabled(EXAM_FEATURE_UNITS)) {
          ValueDestroyIfUnused(r);
          p = MakeError(ERROR_FUNCTION_DISABLED);
          step = Step::ErrorArrived;
          break;
        }
        HandToFrame(context, r);
        step = Step::Dispatch;
        break;
      }

      case Step::ErrorArrived: {
        EvalWord* frame = context->topFrame;
        if (!frame) {
          r = p;
          step = Step::End;
          break;
        }
        CalcValue* object = FrameObject(frame);
        if (ValueTypeOf(object) == VALUE_LIST_MAPPING) object = UndoListMapping(frame);
        uint8_t type = ValueTypeOf(object);
        if (type == VALUE_CALL && (FrameEntry(frame)->kindFlags & CMD_CONTROL)) {
          CatchError(context, p);
          ValueDestroyIfUnused(p);
          uint32_t n = object->count;
          CalcValue** args = FrameArgs(frame);
          args[n] = ContextWord(context);
          r = RunCommand(FrameEntry(frame), args, ~static_cast<int32_t>(n));
          if (!r) r = MakeError(ERROR_INSUFFICIENT_MEMORY);
          if (IsContinuation(r)) {
            p = ContinuationTarget(r);
            step = Step::Evaluate;
          } else {
            step = Step::FrameResult;
          }
          break;
        }
        if (type == VALUE_BLOCK || type == VALUE_UNITS) {
          CEvalContext::SetLastValue(context, p);
          CEvalContext::PopFrame(context);
        } else {
          PopKeeping(context, p);
        }
        break;
      }

      case Step::End: {
        if (r && ValueIsError(r) && (ErrorCodeOf(r) == 30 || ErrorCodeOf(r) == ERROR_INTERRUPTED) && gCalcState) {
          gCalcState->userAbort = 1;
        }
        ValueAddRef(r);
        EvalContextClear(context);
        ValueDecRef(r);
        ValueDecRef(root);
        return r;
      }
    }
  }
}

CalcValue* EvaluateObject(CalcValue* value) {
  uint8_t type = ValueTypeOf(value);
  if (type != VALUE_CALL && type != VALUE_UNITS && type != VALUE_BLOCK) return value;
  CEvalContext context;
  CEvalContext::Init(&context);
  CalcValue* result = Evaluate(value, &context);
  CEvalContext::Destroy(&context);
  if (ValueIsError(result)) {
    uint8_t code = ErrorCodeOf(result);
    ValueDestroyIfUnused(result);
    result = MakeError(code);
  }
  return result;
}

void EvaluateInNewContext(BcdReal* out, CalcValue** value, EvalHolder* holder) {
  *out = kBcdUndefined;
  if (holder->interrupted) return;
  CalcValue* v = *value;
  CalcValue* result = v;
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_CALL || type == VALUE_UNITS || type == VALUE_BLOCK) {
    if (!holder->initialised) {
      CEvalContext::Init(&holder->context);
      holder->initialised = 1;
    } else {
      EvalContextClear(&holder->context);
    }
    holder->context.flags |= EVAL_FLAG_NO_INTERACTION;
    result = Evaluate(v, &holder->context);
  }
  BcdReal x;
  if (ObjectToBcd(result, &x)) {
    x.refCount = 0;
    x.typeByte &= static_cast<uint8_t>(~VALUE_HEAP_FLAG);
    *out = x;
  } else if (ValueIsError(result) && ErrorCodeOf(result) == ERROR_INTERRUPTED) {
    holder->interrupted = 1;
  }
  if (result != v) ValueDestroyIfUnused(result);
}

namespace {

// A user variable's run-time entry: its name is the name being resolved, which the call holds.
CalcValue* RunUserVariable(const CommandEntry* entry, CalcValue** args, int32_t count) {
  int32_t k = FindUserVariable(gCalcState, entry->name);
  if (k < 0) return MakeError(51);
  CalcValue* value = gCalcState->userVariables[k].value;
  if (ValueTypeOf(value) == VALUE_FUNCTION)
    return RunFunctionInFrame(HandlerContext(args, count), value, nullptr, args, count);
  return GetIndexed(value, args, count);
}

CalcValue* StoreUserVariableValue(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  int32_t k = FindUserVariable(gCalcState, entry->name);
  if (k >= 0 && count > 0) return StoreIndexed(&gCalcState->userVariables[k].value, value, args, count);
  if (count > 0) return MakeError(ERROR_INVALID_INPUT);
  if (!StoreUserVariable(gCalcState, entry->name, value)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  return value;
}

// The user variables of the core object, by exact name: a user function takes exactly its
// parameters and cannot be stored to; any other value 0 to 16 indices.
bool ResolveUserVariable(const CalcValue* name, const CommandEntry** out) {
  if (!gCalcState) return false;
  const char16_t* text = NameValueName(name);
  int32_t k = FindUserVariable(gCalcState, text);
  if (k < 0 || !gCalcState->userVariables[k].value) return false;
  const CalcValue* value = gCalcState->userVariables[k].value;
  if (ValueTypeOf(value) == VALUE_FUNCTION)
    *out = NewDynamicEntry(text, RunUserVariable, nullptr, value->count, value->count, k, 0);
  else
    *out = NewDynamicEntry(text, RunUserVariable, StoreUserVariableValue, 0, 16, k, 0);
  return *out != nullptr;
}

// The program whose body runs nearest the top of the context.
ProgramRecord* ScopeProgram(CEvalContext* context) {
  for (EvalWord* f = context ? context->topFrame : nullptr; f; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) == VALUE_BLOCK && BlockProgram(f))
      return static_cast<ProgramRecord*>(const_cast<void*>(BlockProgram(f)));
  }
  return nullptr;
}

bool IsCasQualifier(const CalcValue* name) {
  return name->count == 3 && std::u16string_view(NameValueQualifier(name)) == u"CAS";
}

}  // namespace

// The name stores in their order: a qualified name in the app, then the program, it names; else
// the running program's locals and names, the current app, the user programs (exported names
// only), the built-in apps (their flagged variables only), the user variables, then (unless only
// locals are wanted) the CAS.
int ResolveName(CEvalContext* context, const CalcValue* name, const CommandEntry** out, int32_t mode,
                int32_t localOnly) {
  (void)mode;
  *out = nullptr;
  if (ValueTypeOf(name) != VALUE_NAME) return 0;
  const char16_t* bare = NameValueName(name);
  if (IsCasQualifier(name)) return CasBindName(name, 1, out);
  if (name->count) {
    if (!gCalcState) return 0;
    CAppInstance* app = FindAppInstance(gCalcState, NameValueQualifier(name));
    if (app && LookupAppName(app, bare, out, 0, 0)) return 1;
    int32_t k = CalcState::FindProgramIndex(gCalcState, NameValueQualifier(name));
    return k >= 0 && LookupProgramName(gCalcState->programs[k], bare, out, 0, 0) ? 1 : 0;
  }
  if (ResolveLocal(context, name, out)) return 1;
  ProgramRecord* scope = ScopeProgram(context);
  if (scope && scope->body && ValueTypeOf(scope->body) == VALUE_BLOCK && LookupProgramName(scope, bare, out, 0, 0))
    return 1;
  if (gCalcState) {
    if (gCalcState->currentApp && LookupAppName(gCalcState->currentApp, bare, out, 2, 0)) return 1;
    for (int32_t i = 0; i < gCalcState->programCount; ++i)
      if (LookupProgramName(gCalcState->programs[i], bare, out, 2, 0)) return 1;
    for (int32_t i = 0; gCalcState->appInstances && i < gCalcState->persistent.appEntryCount; ++i) {
      CAppInstance* app = gCalcState->appInstances[i];
      if (app && CAppInstance::HasBuiltInName(app) && LookupAppName(app, bare, out, 1, 0)) return 1;
    }
  }
  if (ResolveUserVariable(name, out)) return 1;
  if (localOnly) return 0;
  return CasBindName(name, 0, out);
}

int32_t ResolveNameLimits(const CalcValue* name) {
  const CommandEntry* entry = nullptr;
  if (!ResolveName(nullptr, name, &entry, 0, 0)) return -1;
  int32_t limits = entry->minArgs | entry->maxArgs << 8;
  if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
  return limits;
}
