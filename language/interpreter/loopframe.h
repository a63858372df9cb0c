// The state a control statement's run handler rebuilds at each call: which call this is, whether
// an error came back from a part, and the context. A statement never evaluates its parts itself;
// it asks the interpreter for one part at a time (a continuation) and is called again with the
// part's value in its result slot (slot index + 1 of its frame), deciding what comes next from the
// phase byte of its frame.
#pragma once

#include <cstdint>

#include "language/interpreter/evalcontext.h"
#include "numbers/values.h"

// Words a statement keeps above its argument slots: the context slot, the result slot, and for
// the variants of other commands their own state (3 to 10 words in all).
struct LoopFrameOperations {
  int32_t words;
};
extern const LoopFrameOperations kBaseLoopFrame;  // 2 words

constexpr uint32_t LOOP_FLAG_RESULT_TAKEN = 0x1;  // the result slot's value is the handler's (or no frame)
constexpr uint32_t LOOP_FLAG_CALLED_BEFORE = 0x2; // the frame's phase byte is nonzero
constexpr uint32_t LOOP_FLAG_ERROR = 0x4;         // the call reports an error from a part

struct LoopFrame {
  const LoopFrameOperations* operations;
  int32_t index;  // the argument count of the call
  uint32_t flags;
  CEvalContext* context;  // null without argument slots
  CalcValue** args;
};

// count < 0 is ~count and reports an error from a part.
void LoopFrameInit(LoopFrame* frame, CalcValue** args, int32_t count,
                   const LoopFrameOperations* operations = &kBaseLoopFrame);
// The handler's frame in the context (the top frame while the handler runs).
inline EvalWord* LoopFrameEvalFrame(const LoopFrame* frame) { return frame->context->topFrame; }
inline uint32_t LoopFramePhase(const LoopFrame* frame) { return FramePhase(frame->context->topFrame); }
inline void LoopFrameSetPhase(LoopFrame* frame, uint32_t phase) { SetFramePhase(frame->context->topFrame, phase); }
// The result slot, where the value of the part last asked for is. Reading it marks it taken: the
// slot keeps its reference until the frame is popped, so a value returned from it stays alive.
CalcValue** LoopFrameVariableSlot(LoopFrame* frame);
// Asks for target to be evaluated next; the handler returns what this returns (the context's
// continuation, or error 38 when the statement's words cannot be reserved).
CalcValue* LoopFrameSetVariable(LoopFrame* frame, CalcValue* target);
// The error that came back from a part (the context's copy), or the constant error 0.
const CalcValue* LoopFrameCaughtError(const LoopFrame* frame);
// The caught error as a value to hand on down the stack (a copy of a leveled signal, else the
// constant of its code).
CalcValue* LoopFramePassError(const LoopFrame* frame);

// The frame's step: unless the frame was called before, counter (a count of the record the frame
// works on) moves on by 2 → 1.
int32_t LoopFrameStep(const LoopFrame* frame, int32_t* counter);

// A BREAK or CONTINUE signal: code 65 with a nonzero level.
bool IsLoopSignal(const CalcValue* error);
// A new code-65 object of that level (error 38's constant when none can be had).
CalcValue* MakeLoopSignal(int32_t level);
