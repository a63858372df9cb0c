// Working state of the list and matrix commands that evaluate parts through continuations.
//
// An error from a part ends such a command without its handler being called again: the
// interpreter just pops the frame, releasing the argument slots and the result slot. So the values
// a handler owns from one call to the next live in a holder list stored into one of its argument
// slots (once that argument has been read), and plain counters live in the words above the result
// slot, which need no release.
#pragma once

#include <cstdint>

#include "language/interpreter/evalcontext.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"

namespace workstate {

// Reserves the result slot and n counter words above it (all zero) on the handler's initial
// call; false when the stack cannot grow.
inline bool ReserveWords(CalcValue** args, int32_t count, int32_t n) {
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  int32_t contextWord = FrameIndex(context, frame) + EVAL_FRAME_HEADER + count;
  int32_t end = contextWord + 2 + n;
  int32_t missing = end - context->used;
  if (missing <= 0) return true;
  int32_t first = context->used > contextWord + 1 ? context->used : contextWord + 1;
  if (!CEvalContext::Reserve(context, missing)) return false;
  // The context word stays: the interpreter has just stored it.
  for (int32_t w = first; w < end; ++w) context->storage[w] = nullptr;
  return true;
}

// Counter word i; valid after ReserveWords (args is the slot array of the current call).
inline intptr_t& Word(CalcValue** args, int32_t count, int32_t i) {
  return reinterpret_cast<intptr_t&>(args[count + 2 + i]);
}

// A holder of n items (each the empty value) in args[slot], released with the frame; the
// holder, or an error when it cannot be made.
inline CalcValue* NewHolder(CalcValue** args, int32_t slot, int32_t n) {
  CalcValue* holder = NewList(n);
  if (ValueIsError(holder)) return holder;
  AssignValueRef(&args[slot], holder);
  return holder;
}

// A holder of n items put in args[slot] whose item 0 is the value that slot held and item 1 is
// second; on failure the slot is unchanged, second is destroyed unless held, and the error returned.
inline CalcValue* NewHolderKeeping(CalcValue** args, int32_t slot, int32_t n, CalcValue* second) {
  CalcValue* first = args[slot];
  ValueAddRef(first);  // moves from the slot into the holder
  CalcValue* holder = NewHolder(args, slot, n);
  if (!ValueIsError(holder)) {
    ListReplaceItem(holder, 0, first);
    ListReplaceItem(holder, 1, second);
  }
  ValueDecRef(first);
  if (ValueIsError(holder)) ValueDestroyIfUnused(second);
  return holder;
}

inline CalcValue* Held(CalcValue** args, int32_t slot, uint32_t i) { return AsList(args[slot])->items[i]; }
inline CalcValue** HeldSlot(CalcValue** args, int32_t slot, uint32_t i) { return &AsList(args[slot])->items[i]; }
inline void Hold(CalcValue** args, int32_t slot, uint32_t i, CalcValue* v) { ListReplaceItem(args[slot], i, v); }

// The value the interpreter put in the result slot for the part asked last.
inline CalcValue* PartResult(CalcValue** args, int32_t count) { return args[count + 1]; }

}  // namespace workstate
