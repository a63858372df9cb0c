/*
 * Keeps the interpreter's frames on one growable array of words: pushing a frame takes references
 * to its object and arguments, and popping it gives back what it holds. Frames link to one another
 * by word index, so the links survive when growth moves the array, while raw frame pointers do
 * not. Pushing and popping also maintain the innermost block's index and the locals epoch that the
 * local cache and RETURN handling rely on. Init must come first; a push that cannot get room
 * destroys the context, after which it has no storage until Init runs again.
 */
#include "language/interpreter/evalcontext.h"

#include <cstring>

#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "language/errors.h"
#include "language/interpreter/directeval.h"
#include "language/interpreter/interpreter.h"
#include "numbers/containers.h"

namespace {

// Reallocation may move the array, so the top frame is kept as an index across it and turned back
// into a pointer. Frame pointers held by callers are stale after a success; a failure leaves the
// context as it was.
bool GrowTo(CEvalContext* context, int32_t words) {
  if (words > EVAL_STACK_WORDS_MAX) return false;
  int32_t top = context->topFrame ? FrameIndex(context, context->topFrame) : -1;
  auto* grown = static_cast<EvalWord*>(MemRealloc(context->storage, sizeof(EvalWord) * static_cast<size_t>(words)));
  if (!grown) return false;
  context->storage = grown;
  context->capacity = words;
  context->topFrame = top >= 0 ? grown + top : nullptr;
  return true;
}

void ReleaseLocalGroups(EvalWord* frame) {
  uint32_t groups = BlockFlags(frame) & BLOCK_FLAG_GROUPS_MASK;
  // The last group first, and within a group the last value first.
  for (uint32_t g = groups; g-- > 0;) {
    // Groups follow the header, three words each: group 2 starts at word 4 + 3 * 2 = 10.
    EvalWord* group = frame + EVAL_FRAME_HEADER + 3 * g;
    uint32_t n = LocalGroupCount(group);
    auto* values = reinterpret_cast<CalcValue**>(group[2]);
    if (values) {
      for (uint32_t i = n; i-- > 0;) ValueSlotRelease(&values[i]);
    }
    MemFree(values);
    // A marked group has its names inside the values' block, already freed above; freeing them
    // again would release a pointer into that block.
    if (!(reinterpret_cast<uintptr_t>(group[0]) & LOCAL_GROUP_ONE_BLOCK)) MemFree(reinterpret_cast<void*>(group[1]));
  }
}

}  // namespace

void CEvalContext::Init(CEvalContext* context) {
  context->storage = static_cast<EvalWord*>(MemAlloc(sizeof(EvalWord) * EVAL_STACK_STEP));
  context->capacity = context->storage ? EVAL_STACK_STEP : 0;
  context->topFrame = nullptr;
  context->used = 0;
  context->lastValue = EmptyValue();
  context->continuation.head = CalcValue{1, VALUE_CONTINUATION, 0};
  context->continuation.next = nullptr;
  context->caughtError.head = CalcValue{1, VALUE_ERROR, 0};
  context->caughtError.level = 0;
  context->stepFlag = 0;
  context->runToSlot = nullptr;
  context->flags = IsKeyDown(KEY_ON) ? EVAL_FLAG_ON_HELD : 0;
  context->previousNamesCount = 0;
  context->previousNames = nullptr;
  context->nearestBlock = -1;
  context->localsEpoch = 1;
  context->epochSource = 1;
  for (LocalCacheEntry& e : context->localCache) e = LocalCacheEntry{nullptr, nullptr, nullptr, 0};
  context->callScopeCount = 0;
  for (uintptr_t& p : context->neverDirect) p = 0;
  context->functionPlanCount = 0;
  context->functionDepth = 0;
}

int CEvalContext::PushFrame(CEvalContext* context, CalcValue* object, int32_t count, CalcValue* const* args) {
  if (count < 0) count = 0;
  // A recursion holds its body's nodes once per frame: the frame that would saturate a node's
  // count is refused, so that the node can still be freed when the frames are gone.
  if (object && ValueIsHeap(object) && object->refCount >= VALUE_REF_SATURATED - 1) {
    Destroy(context);
    return 0;
  }
  // The spare words count towards the room but not towards use: with 500 words used and 3
  // arguments, 523 are needed, so a capacity of 512 grows to 1024, yet used becomes 507.
  int32_t needed = context->used + count + EVAL_FRAME_SPARE;
  if (needed > context->capacity) {
    int32_t words = context->capacity;
    while (words < needed) words += EVAL_STACK_STEP;
    if (!context->storage || !GrowTo(context, words)) {
      Destroy(context);
      return 0;
    }
  }
  int32_t index = context->used;
  EvalWord* frame = context->storage + index;
  // An index rather than a pointer, so that later growth need not rewrite the links.
  SetFrameWordInt(frame, FRAME_LINK, context->topFrame ? FrameIndex(context, context->topFrame) : -1);
  frame[FRAME_OBJECT] = object;
  ValueAddRef(object);
  SetFrameWordInt(frame, FRAME_PROGRESS, 0);
  frame[FRAME_BINDING] = nullptr;
  CalcValue** slots = FrameArgs(frame);
  for (int32_t i = 0; i < count; ++i) {
    slots[i] = args ? args[i] : nullptr;
    if (slots[i]) ValueAddRef(slots[i]);
  }
  context->used = index + count + EVAL_FRAME_HEADER;
  context->topFrame = frame;
  if (ValueTypeOf(object) == VALUE_BLOCK) context->nearestBlock = index;
  return 1;
}

int CEvalContext::PopFrame(CEvalContext* context) {
  EvalWord* frame = context->topFrame;
  if (!frame) return 0;
  int32_t index = FrameIndex(context, frame);
  CalcValue* object = FrameObject(frame);
  if (ValueTypeOf(object) == VALUE_LIST_MAPPING) object = UndoListMapping(frame);
  switch (ValueTypeOf(object)) {
    case VALUE_BLOCK:
      // Scopes end innermost first, so comparing with the last entry is enough. A body entered
      // when the table was full has no entry and takes the branch below, which costs the caller
      // its cached locals.
      if (context->callScopeCount && context->callScopes[context->callScopeCount - 1].frame == index) {
        // A function's body ends: its caller's locals are as they were before the call.
        context->localsEpoch = context->callScopes[--context->callScopeCount].epoch;
      } else if ((BlockFlags(frame) & BLOCK_FLAG_GROUPS_MASK) || BlockProgram(frame)) {
        LocalsChanged(context);
      }
      ReleaseLocalGroups(frame);
      break;
    case VALUE_CALL: {
      uint32_t n = object->count;
      CalcValue** slots = FrameArgs(frame);
      // With 2 arguments the result slot exists from 4 + 2 + 2 = 8 words on: header, arguments,
      // context word, result. The context word is no counted reference and is not released.
      for (uint32_t i = n; i-- > 0;) ValueSlotRelease(&slots[i]);
      // The result slot is the frame's own once its handler asked for a part.
      if (context->used - index >= static_cast<int32_t>(n) + EVAL_FRAME_HEADER + 2) ValueSlotRelease(&slots[n + 1]);
      const CommandEntry* entry = FrameEntry(frame);
      if (entry && (entry->kindFlags & CMD_RUNTIME)) FreeRuntimeEntry(entry);
      break;
    }
    case VALUE_UNITS:
      ValueSlotRelease(&FrameArgs(frame)[0]);
      break;
    default:
      break;
  }
  intptr_t link = FrameWordInt(frame, FRAME_LINK);
  ValueRelease(object);
  context->used = index;
  context->topFrame = link >= 0 ? context->storage + link : nullptr;
  // The innermost block is gone, so the next one is looked for down the links; popping other
  // frames skips the walk.
  if (index == context->nearestBlock) {
    context->nearestBlock = -1;
    for (EvalWord* f = context->topFrame; f; f = FrameAt(context, f)) {
      if (ValueTypeOf(FrameObject(f)) == VALUE_BLOCK) {
        context->nearestBlock = FrameIndex(context, f);
        break;
      }
    }
  }
  return context->topFrame != nullptr;
}

// Empties the context but keeps its storage for further use. The loop also pops the bottom frame,
// since the pop that returns 0 has already removed it.
void EvalContextClear(CEvalContext* context) {
  context->stepFlag = 0;
  context->runToSlot = nullptr;
  while (CEvalContext::PopFrame(context)) {
  }
  context->used = 0;
  context->nearestBlock = -1;
  context->callScopeCount = 0;
  LocalsChanged(context);
  for (uintptr_t& p : context->neverDirect) p = 0;
  ReleaseFunctionPlans(context);
  CalcValue* last = context->lastValue;
  // Replaced before the release, so that the context does not point to a value being freed.
  context->lastValue = EmptyValue();
  if (last) ValueRelease(last);
  context->flags &= ~EVAL_FLAG_NO_INTERACTION;
  MemFree(context->previousNames);
  context->previousNames = nullptr;
}

void CEvalContext::Destroy(CEvalContext* context) {
  EvalContextClear(context);
  MemFree(context->storage);
  context->storage = nullptr;
  context->capacity = 0;
  context->used = 0;
  context->topFrame = nullptr;
}

EvalWord* CEvalContext::FrameAt(CEvalContext* context, EvalWord* frame) {
  if (!frame) return nullptr;
  intptr_t link = FrameWordInt(frame, FRAME_LINK);
  return link >= 0 ? context->storage + link : nullptr;
}

// Unlike a push, failure leaves the context intact. The new words are not cleared; the caller must
// set those it hands to a frame.
int CEvalContext::Reserve(CEvalContext* context, int32_t n) {
  int32_t used = context->used + n;
  // Grows one step beyond the need, except near the limit, where the extra step could exceed the
  // maximum and refuse a request that still fits.
  int32_t words = used > EVAL_STACK_WORDS_MAX - EVAL_STACK_STEP ? used : used + EVAL_STACK_STEP;
  if (used > context->capacity && (!context->storage || !GrowTo(context, words))) return 0;
  context->used = used;
  return 1;
}

void CEvalContext::SetLastValue(CEvalContext* context, CalcValue* value) {
  if (context->lastValue != value) AssignValueRef(&context->lastValue, value);
}

bool CEvalContext::IsReturning(CEvalContext* context) {
  return context->nearestBlock >= 0 && (BlockFlags(context->storage + context->nearestBlock) & BLOCK_FLAG_RETURNING);
}

CalcValue* RequestPart(CalcValue** args, int32_t count, CalcValue* target) {
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  // An arrived error is passed as the complement of the slot count: −3 stands for 2 slots.
  int32_t n = count >= 0 ? count : ~count;
  int32_t resultEnd = FrameIndex(context, frame) + EVAL_FRAME_HEADER + n + 2;
  if (context->used < resultEnd) {
    // The context and result words become the frame's own, so that evaluating the part cannot
    // build over them.
    if (!CEvalContext::Reserve(context, resultEnd - context->used)) {
      ValueDestroyIfUnused(target);
      return MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
    // Reserving may have moved the storage, so the frame is read again; args, when it points into
    // the frame, is stale from here on.
    frame = context->topFrame;
    // The word may hold leftovers of an earlier frame, and popping this frame now releases
    // whatever is in it.
    FrameArgs(frame)[n + 1] = nullptr;
  }
  SetFrameNextArgument(frame, static_cast<uint32_t>(n + 1));
  context->continuation.next = target;
  return &context->continuation.head;
}
