#include "language/cmds/handlers_statements.h"

#include <cstring>

#include "core/memory.h"
#include "core/programs/programstore.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/directeval.h"
#include "language/interpreter/interpreter.h"
#include "language/interpreter/loopframe.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint32_t BLOCK_INDEX_RETURNED = 0xFFFF;

// A condition: false exactly for a finite zero; a value that is not a number has no truth.
bool ReadTruth(const CalcValue* v, bool* truth) {
  BcdReal x;
  if (!ObjectToBcd(v, &x)) return false;
  *truth = !BcdIsZero(&x);
  return true;
}

CalcValue* ResultOf(LoopFrame* frame) { return *LoopFrameVariableSlot(frame); }

// While a RETURN passes, a loop hands on the value the interpreter already holds.
bool Returning(const LoopFrame* frame) { return frame->context && CEvalContext::IsReturning(frame->context); }

// What a loop does with an error from its body: a BREAK or CONTINUE signal meant for it ends the
// loop (*next false, result 0) or starts the next iteration (*next true, null result); a signal
// for an outer loop comes back one level nearer; any other error goes on unchanged.
CalcValue* LoopSignal(const LoopFrame* frame, bool* next) {
  *next = false;
  const CalcValue* error = LoopFrameCaughtError(frame);
  if (!IsLoopSignal(error)) return LoopFramePassError(frame);
  int32_t level = ErrorLevelOf(error);
  if (level == -1) return EmptyValue();
  if (level == 1) {
    *next = true;
    return nullptr;
  }
  return MakeLoopSignal(level < 0 ? level + 1 : level - 1);
}

// The start of a loop handler: the value to answer at once (a RETURN passing, an error from a
// part other than the body, a signal that ends the loop), or null to go on; *continued when a
// CONTINUE meant for this loop came back from the body.
CalcValue* LoopEntry(LoopFrame* frame, CalcValue** args, int32_t count, bool* continued) {
  LoopFrameInit(frame, args, count);
  *continued = false;
  if (Returning(frame)) return EmptyValue();
  if (!(frame->flags & LOOP_FLAG_ERROR)) return nullptr;
  if (LoopFramePhase(frame) != 1) return LoopFramePassError(frame);
  CalcValue* outcome = LoopSignal(frame, continued);
  return *continued ? nullptr : outcome;
}

// The FOR variable bound to an entry that can be stored to; null when it has none. A run-time
// entry is the caller's to free; a local binds to local, made for it, with no entry to free.
const CommandEntry* BindLoopVariable(CEvalContext* context, const CalcValue* variable, CommandEntry* local) {
  if (CalcValue** slot = PlainLocalSlot(context, variable)) {
    BindLocalEntry(local, slot);
    return local;
  }
  if (ValueTypeOf(variable) != VALUE_CALL) return nullptr;
  const CallNodeValue* call = AsCall(variable);
  const CommandEntry* entry = call->entry;
  if (!entry && (!call->name || !ResolveName(context, call->name, &entry, 0, 0))) return nullptr;
  if (!entry->store) {
    if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
    return nullptr;
  }
  return entry;
}

void ReleaseBound(const CommandEntry* entry) {
  if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
}

// Stores value into the loop variable (no indices); the store's own result or error.
CalcValue* StoreLoopVariable(CEvalContext* context, const CommandEntry* entry, CalcValue* value) {
  CalcValue* slots[1] = {reinterpret_cast<CalcValue*>(context)};
  return entry->store(entry, value, slots, 0);
}

enum ForArgument { FOR_VARIABLE = 0, FOR_START = 1, FOR_END = 2, FOR_STEP = 3, FOR_BODY = 4 };

bool ForCountsDown(const LoopFrame* frame) {
  return (FrameObject(LoopFrameEvalFrame(frame))->typeByte & CALL_FLAG_DOWNTO) != 0;
}

// Past the end: above it counting up, below it counting down.
bool ForPastEnd(const BcdReal* value, const BcdReal* end, bool down) {
  return down ? BcdLess(value, end) : BcdGreater(value, end);
}

// A real loop variable that nobody but its slot holds is moved by the step in its own value
// object, when the new value would be a value of the same type byte; *next the new value.
bool StepInPlace(CalcValue* held, const BcdReal* step, bool down, BcdReal* next) {
  if (ValueTypeOf(held) != VALUE_REAL || !ValueIsHeap(held) || held->refCount != 1) return false;
  // The value's own digits, as a copy of them would give them.
  BcdAdd(AsReal(held), step, next, down ? Subtract::Yes : Subtract::No);
  // The type byte a new value of next would have.
  auto typeByte = static_cast<uint8_t>(((next->typeByte >> 4) | 1) << 4);
  if (BcdIsUndefined(next) || typeByte != held->typeByte) return false;
  RealValueSetNumber(held, next);
  return true;
}

// What a loop does with a turn's value that is an error, as when the error reaches its frame:
// the loop's answer, or null with *continued when a CONTINUE meant for it came (false when the
// value is no error).
CalcValue* TurnError(LoopFrame* frame, CalcValue* value, bool* continued) {
  *continued = false;
  if (!ValueIsError(value)) return nullptr;
  frame->flags |= LOOP_FLAG_ERROR;
  CalcValue* outcome = LoopSignal(frame, continued);
  frame->flags &= ~LOOP_FLAG_ERROR;
  // The caught error goes when nobody holds it, as it goes when it reaches the frame.
  ValueDestroyIfUnused(value);
  return *continued ? nullptr : outcome;
}

// The FOR variable read back, moved by the step and stored; *next its new value. slot: the
// variable's when it is a local without indices, else null. Null, or the error that ends the loop.
CalcValue* StepLoopVariable(LoopFrame* frame, CalcValue** slot, const BcdReal* step, bool down, BcdReal* next) {
  CalcValue** args = frame->args;
  if (slot) {
    *next = BcdReal{};
    if (StepInPlace(*slot, step, down, next)) return nullptr;
  }
  CommandEntry local;
  const CommandEntry* entry = BindLoopVariable(frame->context, args[FOR_VARIABLE], &local);
  if (!entry) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* slots[1] = {reinterpret_cast<CalcValue*>(frame->context)};
  CalcValue* value = entry->run ? entry->run(entry, slots, 0) : MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal current;
  bool number = value && ObjectToBcd(value, &current);
  if (value) ValueDestroyIfUnused(value);
  if (!number) {
    ReleaseBound(entry);
    return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  }
  // The sum's type byte is the new value's: it starts as a plain real's.
  *next = BcdReal{};
  BcdAdd(&current, step, next, down ? Subtract::Yes : Subtract::No);
  CalcValue* stored = BcdToObject(next, 0, 1);
  CalcValue* outcome = ValueIsError(stored) ? stored : StoreLoopVariable(frame->context, entry, stored);
  ReleaseBound(entry);
  if (ValueIsError(outcome)) {
    ValueDestroyIfUnused(stored);
    return outcome;
  }
  ValueDestroyIfUnused(stored);
  return nullptr;
}

// The steps of FOR from the call back after a turn: the variable stepped, then either the loop's
// value (the last value of the body) or the body again. Turns whose body needs no frame run here
// one after another, as the body's frame and the loop's call back would run them.
CalcValue* ForStep(LoopFrame* frame) {
  CalcValue** args = frame->args;
  BcdReal end, step;
  if (!ObjectToBcd(args[FOR_END], &end) || !ObjectToBcd(args[FOR_STEP], &step))
    return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  bool down = ForCountsDown(frame);
  // The turns run here change no local but by storing numbers: the variable's slot and the body's
  // steps, found once, hold for all of them.
  CalcValue** slot = PlainLocalSlot(frame->context, args[FOR_VARIABLE]);
  DirectBodyPlan body;
  int ready = -1;
  CalcValue** result = &args[frame->index + 1];
  // After a turn run here the body's value is the context's last value, which holds it; it goes
  // to the result slot only when the loop ends, so that the slot holds no number a statement
  // could otherwise store to in its own value object.
  bool pending = false;
  for (;;) {
    BcdReal next;
    if (CalcValue* failed = StepLoopVariable(frame, slot, &step, down, &next)) return failed;
    if (ForPastEnd(&next, &end, down)) {
      if (pending) AssignValueRef(result, frame->context->lastValue);
      return ResultOf(frame);
    }
    if (ready < 0) ready = CompileDirectLoopBody(frame->context, args[FOR_BODY], &body);
    // The body's last value goes, as it goes when the body is asked for.
    if (!pending) AssignValueRef(result, EmptyValue());
    CalcValue* value;
    if (!ready || !RunDirectLoopTurn(frame->context, body, &value))
      return LoopFrameSetVariable(frame, args[FOR_BODY]);
    bool continued;
    if (CalcValue* outcome = TurnError(frame, value, &continued)) return outcome;
    pending = !continued;
  }
}

CalcValue* ForStart(LoopFrame* frame) {
  CalcValue** args = frame->args;
  BcdReal start, end, step;
  if (!ObjectToBcd(args[FOR_START], &start) || !ObjectToBcd(args[FOR_END], &end) ||
      !ObjectToBcd(args[FOR_STEP], &step))
    return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CommandEntry local;
  const CommandEntry* entry = BindLoopVariable(frame->context, args[FOR_VARIABLE], &local);
  if (!entry) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* outcome = StoreLoopVariable(frame->context, entry, args[FOR_START]);
  ReleaseBound(entry);
  if (ValueIsError(outcome)) return outcome;
  if (ForPastEnd(&start, &end, ForCountsDown(frame))) return EmptyValue();
  return LoopFrameSetVariable(frame, args[FOR_BODY]);
}

// The BREAK/CONTINUE level: 1 without an argument, else an integer from 1 to 63.
CalcValue* JumpSignal(CalcValue** args, int32_t count, int32_t sign) {
  int32_t level = 1;
  if (count > 0 && !ObjectToInt(args[0], &level, false)) return MakeError(ERROR_INVALID_INPUT);
  if (level < 1 || level > 63) return MakeError(ERROR_INVALID_INPUT);
  return MakeLoopSignal(sign * level);
}

}  // namespace

CalcValue* RunIf(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count);
  if (LoopFramePhase(&frame) != 0) return ResultOf(&frame);
  bool truth;
  if (!ReadTruth(args[0], &truth)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (!truth && frame.index < 3) return EmptyValue();
  LoopFrameSetPhase(&frame, 1);
  return LoopFrameSetVariable(&frame, args[truth ? 1 : 2]);
}

// CASE keeps the place of the condition being tried in a word of its own above the result slot,
// since a phase byte would count no further than 254 items.
const LoopFrameOperations kCaseFrame = {3};
constexpr uint32_t CASE_SEARCHING = 1;
constexpr uint32_t CASE_CHOSEN = 2;

CalcValue* RunCase(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count, &kCaseFrame);
  CalcValue* block = args[0];
  if (ValueTypeOf(block) != VALUE_BLOCK) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  uint32_t n = AsList(block)->itemCount;
  if (n == 0) return EmptyValue();
  uint32_t phase = LoopFramePhase(&frame);
  if (phase == CASE_CHOSEN) return ResultOf(&frame);
  uint32_t p = phase == 0 ? 0 : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame.args[frame.index + 2]));
  if (p > n) return ResultOf(&frame);  // the default statement has run
  bool truth = false;
  if (p != 0 && !ReadTruth(ResultOf(&frame), &truth)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (truth) {
    // Item p − 1 is the statement of the condition just found true.
    LoopFrameSetPhase(&frame, CASE_CHOSEN);
    return LoopFrameSetVariable(&frame, AsList(block)->items[p - 1]);
  }
  if (p == n) return EmptyValue();
  p += 2;
  LoopFrameSetPhase(&frame, CASE_SEARCHING);
  CalcValue* next = LoopFrameSetVariable(&frame, AsList(block)->items[p - 2]);
  if (!ValueIsError(next)) frame.args[frame.index + 2] = reinterpret_cast<CalcValue*>(static_cast<uintptr_t>(p));
  return next;
}

CalcValue* RunWhile(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  bool continued;
  if (CalcValue* answer = LoopEntry(&frame, args, count, &continued)) return answer;
  uint32_t phase = LoopFramePhase(&frame);
  if (phase != 2) {
    LoopFrameSetPhase(&frame, 2);
    return LoopFrameSetVariable(&frame, args[0]);
  }
  bool truth;
  if (!ReadTruth(ResultOf(&frame), &truth)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // Turns whose body and condition need no frame run here one after another, as the frames and
  // the loop's call backs would run them.
  // The body and the condition compiled once hold for the turns run here (see ForStep).
  DirectBodyPlan body, test;
  int ready = -1, testReady = -1;
  // The body's value is no loop's value (a WHILE gives 0) and the condition is asked for anew:
  // the result slot lets go of what it holds once, before the first turn, and stays empty.
  bool emptied = false;
  while (truth) {
    LoopFrameSetPhase(&frame, 1);
    if (ready < 0) ready = CompileDirectLoopBody(frame.context, args[1], &body);
    CalcValue* value;
    if (!emptied) AssignValueRef(&frame.args[frame.index + 1], EmptyValue());
    emptied = true;
    if (!ready || !RunDirectLoopTurn(frame.context, body, &value)) return LoopFrameSetVariable(&frame, args[1]);
    if (CalcValue* outcome = TurnError(&frame, value, &continued)) return outcome;
    LoopFrameSetPhase(&frame, 2);
    if (testReady < 0) testReady = CompileDirectExpression(frame.context, args[0], &test);
    CalcValue* interrupted;
    int condition = testReady ? DirectLoopCondition(frame.context, test, &interrupted) : -1;
    if (condition < 0) return LoopFrameSetVariable(&frame, args[0]);
    if (interrupted) {
      frame.flags |= LOOP_FLAG_ERROR;
      CalcValue* outcome = LoopFramePassError(&frame);
      ValueDestroyIfUnused(interrupted);
      return outcome;
    }
    truth = condition == 1;
  }
  return EmptyValue();
}

CalcValue* RunUntil(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  bool continued;
  if (CalcValue* answer = LoopEntry(&frame, args, count, &continued)) return answer;
  uint32_t phase = LoopFramePhase(&frame);
  if (phase == 0) {
    LoopFrameSetPhase(&frame, 1);
    return LoopFrameSetVariable(&frame, args[0]);
  }
  if (phase == 1) {
    LoopFrameSetPhase(&frame, 2);
    return LoopFrameSetVariable(&frame, args[1]);
  }
  CalcValue* condition = ResultOf(&frame);
  bool truth;
  if (!ReadTruth(condition, &truth)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (truth) return condition;
  LoopFrameSetPhase(&frame, 1);
  return LoopFrameSetVariable(&frame, args[0]);
}

CalcValue* RunFor(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  bool continued;
  if (CalcValue* answer = LoopEntry(&frame, args, count, &continued)) return answer;
  if (!continued && LoopFramePhase(&frame) == 0) {
    LoopFrameSetPhase(&frame, 1);
    return ForStart(&frame);
  }
  return ForStep(&frame);
}

CalcValue* RunIfErr(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count);
  if (Returning(&frame)) return EmptyValue();
  bool failed = (frame.flags & LOOP_FLAG_ERROR) != 0;
  if (LoopFramePhase(&frame) != 0) return failed ? LoopFramePassError(&frame) : ResultOf(&frame);
  if (!failed && frame.index < 3) return EmptyValue();
  LoopFrameSetPhase(&frame, 1);
  return LoopFrameSetVariable(&frame, args[failed ? 1 : 2]);
}

CalcValue* RunBreak(const CommandEntry*, CalcValue** args, int32_t count) { return JumpSignal(args, count, -1); }
CalcValue* RunContinue(const CommandEntry*, CalcValue** args, int32_t count) { return JumpSignal(args, count, 1); }

CalcValue* RunReturn(const CommandEntry*, CalcValue** args, int32_t count) {
  CEvalContext* context = HandlerContext(args, count);
  // Every block up to the program scope ends at once; the interpreter hands the value down.
  for (EvalWord* f = CEvalContext::FrameAt(context, context->topFrame); f; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) != VALUE_BLOCK) continue;
    SetBlockProgress(f, BLOCK_INDEX_RETURNED, BlockFlags(f) | BLOCK_FLAG_RETURNING);
    if (BlockProgram(f)) break;
  }
  return count > 0 ? args[0] : EmptyValue();
}

CalcValue* RunKill(const CommandEntry*, CalcValue**, int32_t) { return ErrorConstant(ERROR_INTERRUPTED); }

CalcValue* RunLocal(const CommandEntry*, CalcValue** args, int32_t count) {
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* own = context->topFrame;
  EvalWord* block = CEvalContext::FrameAt(context, own);
  // The group goes into the words of this frame, which must lie right on the block's groups.
  if (!block || ValueTypeOf(FrameObject(block)) != VALUE_BLOCK) return MakeError(ERROR_INVALID_INPUT);
  uint32_t groups = BlockFlags(block) & BLOCK_FLAG_GROUPS_MASK;
  int32_t groupAt = FrameIndex(context, block) + EVAL_FRAME_HEADER + 3 * static_cast<int32_t>(groups);
  if (FrameIndex(context, own) != groupAt || groups >= BLOCK_FLAG_GROUPS_MASK) return MakeError(ERROR_INVALID_INPUT);
  uint32_t k = static_cast<uint32_t>(count) / 2;
  size_t units = 0;
  for (uint32_t i = 0; i < k; ++i) {
    if (ValueTypeOf(args[2 * i]) != VALUE_NAME) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    units += AsName(args[2 * i])->nameLength + 1;
  }
  auto** values = static_cast<CalcValue**>(MemAlloc(sizeof(CalcValue*) * (k ? k : 1)));
  auto* names = static_cast<char16_t*>(MemAlloc(sizeof(char16_t) * (units ? units : 1)));
  if (!values || !names) {
    MemFree(values);
    MemFree(names);
    return MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  char16_t* at = names;
  for (uint32_t i = 0; i < k; ++i) {
    const CalcValue* name = args[2 * i];
    uint32_t n = AsName(name)->nameLength;
    std::memcpy(at, NameValueName(name), n * sizeof(char16_t));
    at[n] = 0;
    at += n + 1;
    values[i] = args[2 * i + 1];  // the frame's reference moves into the group
    args[2 * i + 1] = nullptr;
  }
  // The LOCAL frame leaves the stack without the interpreter: its slots, entry and object go now.
  for (int32_t i = count; i-- > 0;) ValueSlotRelease(&args[i]);
  CalcValue* call = FrameObject(own);
  const CommandEntry* entry = FrameEntry(own);
  if (entry && (entry->kindFlags & CMD_RUNTIME)) FreeRuntimeEntry(entry);
  ValueRelease(call);
  EvalWord* group = context->storage + groupAt;
  group[0] = reinterpret_cast<EvalWord>(static_cast<uintptr_t>(k));
  group[1] = reinterpret_cast<EvalWord>(names);
  group[2] = reinterpret_cast<EvalWord>(values);
  SetBlockProgress(block, BlockStatementIndex(block), BlockFlags(block) + 1);
  LocalsChanged(context);
  context->topFrame = block;
  context->used = groupAt + 3;
  context->continuation.next = EmptyValue();
  return &context->continuation.head;
}

CalcValue* RunExport(const CommandEntry*, CalcValue** args, int32_t count) {
  CEvalContext* context = HandlerContext(args, count);
  ProgramRecord* program = nullptr;
  for (EvalWord* f = context->topFrame; f && !program; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) == VALUE_BLOCK && BlockProgram(f))
      program = static_cast<ProgramRecord*>(const_cast<void*>(BlockProgram(f)));
  }
  if (!program) return MakeError(ERROR_INVALID_INPUT);
  for (int32_t i = 0; i + 1 < count; i += 2) {
    if (ValueTypeOf(args[i]) != VALUE_NAME) return MakeError(ERROR_INVALID_INPUT);
    int32_t index = ProgramFindExportEntry(program, NameValueName(args[i]));
    if (index < 0 || static_cast<uint32_t>(index) >= NameTableVariableCount(program)) return MakeError(ERROR_INVALID_INPUT);
    CalcValue** slot = ProgramVariableSlot(program, static_cast<uint32_t>(index));
    if (!slot) return MakeError(ERROR_INVALID_INPUT);
    AssignValueRef(slot, args[i + 1]);
  }
  return EmptyValue();
}

CalcValue* RunDebug(const CommandEntry*, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count);
  if (LoopFramePhase(&frame) != 0) return ResultOf(&frame);
  frame.context->stepFlag = 1;
  if (count == 0) return IntToObject(1, 0);
  LoopFrameSetPhase(&frame, 1);
  return LoopFrameSetVariable(&frame, args[0]);
}
