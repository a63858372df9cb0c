#include "language/interpreter/machinestack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Room for the deepest run of calls between two evaluations and for unwinding an error; a
// quarter of a smaller stack.
constexpr size_t STACK_MARGIN_BYTES = size_t{512} << 10;

// The lowest address an evaluation may start at; 1 when the thread's stack cannot be read.
thread_local uintptr_t tLowest = 0;

uintptr_t Lowest() {
  if (tLowest) return tLowest;
  tLowest = 1;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return tLowest;
  void* base = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &base, &size) == 0 && base && size)
    tLowest = reinterpret_cast<uintptr_t>(base) + std::min(STACK_MARGIN_BYTES, size / 4);
  pthread_attr_destroy(&attributes);
  return tLowest;
}

}  // namespace

bool MachineStackLow() {
  // The frame address, not a local's: a sanitizer may keep locals on a stack of its own.
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < Lowest();
}
