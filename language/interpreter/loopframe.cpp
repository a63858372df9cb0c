/*
 * Rebuilds a control statement's view of its evaluation frame at each call and turns its requests
 * into continuations for the interpreter. LoopFrameInit derives everything from the argument slots
 * and the count, so it has to run before the other functions that take the frame.
 * LoopFrameSetVariable empties the result slot and names the next part to evaluate. When a part
 * fails, its error is read from the context and handed on, a nonzero signal level included.
 */
#include "language/interpreter/loopframe.h"

#include "language/errors.h"

const LoopFrameOperations kBaseLoopFrame = {2};

void LoopFrameInit(LoopFrame* frame, CalcValue** args, int32_t count, const LoopFrameOperations* operations) {
  frame->operations = operations;
  frame->flags = 0;
  // The context sits right after the arguments: a count of -3 becomes 2 with the error flag set,
  // the context is args[2] and the result slot args[3].
  if (count < 0) {
    count = ~count;
    frame->flags |= LOOP_FLAG_ERROR;
  }
  frame->index = count;
  frame->args = args;
  frame->context = args ? reinterpret_cast<CEvalContext*>(args[count]) : nullptr;
  if (frame->context && frame->context->topFrame && FramePhase(frame->context->topFrame) != 0)
    frame->flags |= LOOP_FLAG_CALLED_BEFORE;
  if (!args || !(frame->flags & LOOP_FLAG_CALLED_BEFORE)) frame->flags |= LOOP_FLAG_RESULT_TAKEN;
}

CalcValue** LoopFrameVariableSlot(LoopFrame* frame) {
  frame->flags |= LOOP_FLAG_RESULT_TAKEN;
  return &frame->args[frame->index + 1];
}

CalcValue* LoopFrameSetVariable(LoopFrame* frame, CalcValue* target) {
  CEvalContext* context = frame->context;
  EvalWord* evalFrame = context->topFrame;
  int32_t end = FrameIndex(context, evalFrame) + EVAL_FRAME_HEADER + frame->index + frame->operations->words;
  CalcValue** slot;
  if (context->used < end) {
    // The statement's words become its frame's own, so that evaluating the part cannot build
    // over them; the words after the result slot start empty.
    int32_t before = context->used;
    if (!CEvalContext::Reserve(context, end - before)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    // Reserving can move the storage, so the frame and its slots are looked up again before
    // anything is written.
    evalFrame = context->topFrame;
    frame->args = FrameArgs(evalFrame);
    for (int32_t w = before; w < end; ++w) context->storage[w] = nullptr;
    slot = &frame->args[frame->index + 1];
  } else {
    slot = &frame->args[frame->index + 1];
    ValueSlotRelease(slot);
  }
  *slot = EmptyValue();
  frame->flags |= LOOP_FLAG_RESULT_TAKEN;
  SetFrameNextArgument(evalFrame, static_cast<uint32_t>(frame->index + 1));
  context->continuation.next = target;
  return &context->continuation.head;
}

const CalcValue* LoopFrameCaughtError(const LoopFrame* frame) {
  if ((frame->flags & LOOP_FLAG_ERROR) && frame->context) return &frame->context->caughtError.head;
  return MakeError(ERROR_NONE);
}

CalcValue* LoopFramePassError(const LoopFrame* frame) {
  const CalcValue* caught = LoopFrameCaughtError(frame);
  uint8_t code = ErrorCodeOf(caught);
  if (code == ERROR_INTERRUPTED && ErrorLevelOf(caught) != 0) return MakeLoopSignal(ErrorLevelOf(caught));
  return code == ERROR_INTERRUPTED ? ErrorConstant(ERROR_INTERRUPTED) : MakeError(code);
}

int32_t LoopFrameStep(const LoopFrame* frame, int32_t* counter) {
  if (!(frame->flags & LOOP_FLAG_CALLED_BEFORE)) *counter += 2;
  return 1;
}

bool IsLoopSignal(const CalcValue* error) {
  return ValueIsError(error) && ErrorCodeOf(error) == ERROR_INTERRUPTED && ErrorLevelOf(error) != 0;
}

CalcValue* MakeLoopSignal(int32_t level) {
  CalcValue* signal = MakeError(ERROR_INTERRUPTED);
  // Without memory MakeError gives a constant of another code, and the level must not be written
  // into that.
  if (ErrorCodeOf(signal) == ERROR_INTERRUPTED) AsError(signal)->level = level;
  return signal;
}
