// The interpreter's evaluation context: an explicit stack of frames in a growable array of
// words, so that evaluation depth costs heap words, not machine stack.
//
// A frame is addressed by its word index. Header: link (index of the frame below, −1 at the
// bottom), object (a counted reference: call node, block, value with units or list-mapping node),
// progress word, binding word; then the argument slots. A call-node frame's slot count receives
// the context each time its run handler is called and slot count + 1 is its result slot.
// A word is pointer-sized on this host, so one word holds a value reference or an entry.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

using EvalWord = CalcValue*;

constexpr int32_t EVAL_STACK_STEP = 512;   // words allocated at a time
// The frame stack never grows past this many words (8 MiB of the device's 32-bit words): a
// runaway recursion ends with "Insufficient memory" instead of exhausting the memory.
constexpr int32_t EVAL_STACK_WORDS_MAX = 2097152;
constexpr int32_t EVAL_FRAME_SPARE = 20;   // words kept free above each new frame
constexpr int32_t EVAL_FRAME_HEADER = 4;

// Context flags.
constexpr uint32_t EVAL_FLAG_DEBUG_EXIT_MASK = 0xFF;  // exit byte of the debugger's nested loop
constexpr uint32_t EVAL_FLAG_DEBUG_STOPPED = 0x100;   // the debugger was left with Stop
constexpr uint32_t EVAL_FLAG_NO_INTERACTION = 0x200;  // plots, tables and numeric views: never wait for the user
constexpr uint32_t EVAL_FLAG_STOP_AT_BLOCK = 0x800;   // the statement at the debugger stop is a block or control
constexpr uint32_t EVAL_FLAG_ON_HELD = 0x1000;        // the interrupt key was down at Init
constexpr uint32_t EVAL_FLAG_EXAM = 0x2000;           // an exam block was in force at the last statement
constexpr uint32_t EVAL_FLAG_FRAMES_ONLY = 0x4000;    // every function call takes frames (see FunctionPlan)

// Block-frame progress flags (the high 16 bits of the progress word).
constexpr uint32_t BLOCK_FLAG_GROUPS_MASK = 0x3FFF;  // local-variable groups in the frame
constexpr uint32_t BLOCK_FLAG_STOP_NEXT = 0x4000;    // stop before the next statement
constexpr uint32_t BLOCK_FLAG_RETURNING = 0x8000;

// Local-variable groups of a block frame: three words each, the count, the names (zero-terminated
// one after another) and the values. A function's parameters keep their names after the values in
// one heap block, which the count word marks.
constexpr uintptr_t LOCAL_GROUP_ONE_BLOCK = uintptr_t{1} << 31;
inline uint32_t LocalGroupCount(const EvalWord* group) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(group[0]) & ~LOCAL_GROUP_ONE_BLOCK);
}

// A local found for a name node, valid while the context's locals epoch stays the same.
struct LocalCacheEntry {
  const CalcValue* name;   // the name value of the call that reads or stores the local
  const char16_t* text;    // the local's name in its group
  CalcValue** slot;
  uint64_t epoch;
};
constexpr uint32_t LOCAL_CACHE_ENTRIES = 16;
// Nodes found never to compile as number expressions or statements, one per place of their address.
constexpr uint32_t NEVER_DIRECT_ENTRIES = 32;
// Program functions compiled whole in one context (see FunctionPlan).
constexpr uint32_t FUNCTION_PLANS = 8;
struct FunctionPlan;
// Function calls whose callers' locals epoch is given back when they return.
constexpr uint32_t CALL_SCOPE_ENTRIES = 32;

struct CEvalContext {
  EvalWord* storage;
  EvalWord* topFrame;  // null when no frame is on the stack
  int32_t capacity;
  int32_t used;
  CalcValue* lastValue;            // counted; the constant real 0 after Init
  ContinuationValue continuation;  // count 1, type 13: returned by run handlers
  ErrorObject caughtError;         // copy without heap flag of the error handed to a control statement
  uint8_t stepFlag;
  CalcValue** runToSlot;  // statement slot of a block that turns the step flag on
  uint32_t flags;
  uint32_t previousNamesCount;
  char16_t* previousNames;  // heap block of zero-terminated names, or null
  int32_t nearestBlock;     // index of the innermost block frame, −1 for none: RETURN is looked for from there
  // Moves on whenever the locals a name could find change: a group added or let go, a scope
  // entered or left. A block frame without groups or program changes nothing.
  // 64 bits: at one change a call, 32 would wrap within minutes and a stale entry could match.
  uint64_t localsEpoch;
  uint64_t epochSource;  // the last epoch given out: no epoch is given out twice
  LocalCacheEntry localCache[LOCAL_CACHE_ENTRIES];
  // The function bodies running, innermost last: each frame's index and the epoch its caller saw,
  // which holds again once the frame is gone, so that the caller's locals are not looked for
  // again after every call.
  struct CallScope {
    int32_t frame;
    uint64_t epoch;
  } callScopes[CALL_SCOPE_ENTRIES];
  uint32_t callScopeCount;
  // Not held: another node at the same address only takes the frame stack. The low bits tell
  // the ways it never compiles (see NeverDirect).
  uintptr_t neverDirect[NEVER_DIRECT_ENTRIES];
  FunctionPlan* functionPlans[FUNCTION_PLANS];
  uint32_t functionPlanCount;
  uint32_t functionDepth;  // compiled calls running inside one another

  // 512 words, no frame, last value 0; flag 0x1000 exactly when the interrupt key is down.
  static void Init(CEvalContext* context);
  // A frame for object with count argument slots (copied and referenced from args when given,
  // else null). 0 when the storage cannot grow: the context is then destroyed.
  static int PushFrame(CEvalContext* context, CalcValue* object, int32_t count, CalcValue* const* args);
  // Pops the top frame, releasing what it holds; whether a frame remains.
  static int PopFrame(CEvalContext* context);
  // Clears and frees the storage.
  static void Destroy(CEvalContext* context);
  // The frame below frame, or null.
  static EvalWord* FrameAt(CEvalContext* context, EvalWord* frame);
  // n more words in use; 0 when the storage cannot grow.
  static int Reserve(CEvalContext* context, int32_t n);
  static void SetLastValue(CEvalContext* context, CalcValue* value);
  // A RETURN is passing: the nearest block frame has the returning flag. RETURN marks every block
  // up to the program scope and no block is entered while it passes, so the nearest one tells.
  static bool IsReturning(CEvalContext* context);
};

// The locals of the context changed (see localsEpoch).
inline void LocalsChanged(CEvalContext* context) { context->localsEpoch = ++context->epochSource; }
// The function body at frame index starts: its frame's end gives the caller's epoch back.
inline void FunctionScopeEntered(CEvalContext* context, int32_t frame) {
  if (context->callScopeCount < CALL_SCOPE_ENTRIES)
    context->callScopes[context->callScopeCount++] = CEvalContext::CallScope{frame, context->localsEpoch};
  LocalsChanged(context);
}

// Pops every frame, releases the last value, step flag and run-to slot off, flag 0x200 off, frees
// the previous names.
void EvalContextClear(CEvalContext* context);

// ---- Frame words ----
enum EvalFrameWord : int32_t { FRAME_LINK = 0, FRAME_OBJECT = 1, FRAME_PROGRESS = 2, FRAME_BINDING = 3 };

inline intptr_t FrameWordInt(const EvalWord* frame, int32_t word) { return reinterpret_cast<intptr_t>(frame[word]); }
inline void SetFrameWordInt(EvalWord* frame, int32_t word, intptr_t n) { frame[word] = reinterpret_cast<EvalWord>(n); }
inline CalcValue* FrameObject(const EvalWord* frame) { return frame[FRAME_OBJECT]; }
inline CalcValue** FrameArgs(EvalWord* frame) { return frame + EVAL_FRAME_HEADER; }
inline int32_t FrameIndex(const CEvalContext* context, const EvalWord* frame) {
  return static_cast<int32_t>(frame - context->storage);
}

// Call-node frames: next-argument index (bits 0-7) and the run handler's phase byte (bits 8-15).
inline uint32_t FrameNextArgument(const EvalWord* frame) {
  return static_cast<uint32_t>(FrameWordInt(frame, FRAME_PROGRESS)) & 0xFF;
}
inline void SetFrameNextArgument(EvalWord* frame, uint32_t index) {
  uintptr_t w = static_cast<uintptr_t>(FrameWordInt(frame, FRAME_PROGRESS));
  SetFrameWordInt(frame, FRAME_PROGRESS, static_cast<intptr_t>((w & ~uintptr_t{0xFF}) | (index & 0xFF)));
}
inline uint32_t FramePhase(const EvalWord* frame) {
  return (static_cast<uint32_t>(FrameWordInt(frame, FRAME_PROGRESS)) >> 8) & 0xFF;
}
inline void SetFramePhase(EvalWord* frame, uint32_t phase) {
  uintptr_t w = static_cast<uintptr_t>(FrameWordInt(frame, FRAME_PROGRESS));
  SetFrameWordInt(frame, FRAME_PROGRESS, static_cast<intptr_t>((w & ~uintptr_t{0xFF00}) | ((phase & 0xFF) << 8)));
}
inline const CommandEntry* FrameEntry(const EvalWord* frame) {
  return reinterpret_cast<const CommandEntry*>(frame[FRAME_BINDING]);
}
inline void SetFrameEntry(EvalWord* frame, const CommandEntry* entry) {
  frame[FRAME_BINDING] = reinterpret_cast<EvalWord>(const_cast<CommandEntry*>(entry));
}

// Block frames: statement index (bits 0-15) and flags (bits 16-31).
inline uint32_t BlockStatementIndex(const EvalWord* frame) {
  return static_cast<uint32_t>(FrameWordInt(frame, FRAME_PROGRESS)) & 0xFFFF;
}
inline uint32_t BlockFlags(const EvalWord* frame) {
  return (static_cast<uint32_t>(FrameWordInt(frame, FRAME_PROGRESS)) >> 16) & 0xFFFF;
}
inline void SetBlockProgress(EvalWord* frame, uint32_t index, uint32_t flags) {
  SetFrameWordInt(frame, FRAME_PROGRESS, static_cast<intptr_t>((index & 0xFFFF) | ((flags & 0xFFFF) << 16)));
}
// The program record whose body the block is, or null.
inline const void* BlockProgram(const EvalWord* frame) { return frame[FRAME_BINDING]; }

// ---- The run-handler side ----
// The context a run handler was called with (slot count, or slot ~count on an arrived error).
inline CEvalContext* HandlerContext(CalcValue** args, int32_t count) {
  return reinterpret_cast<CEvalContext*>(args[count >= 0 ? count : ~count]);
}
// Asks the interpreter to evaluate target and call the handler again with its value in the
// result slot (slot count + 1). The handler's frame must be the top frame.
CalcValue* RequestPart(CalcValue** args, int32_t count, CalcValue* target);
