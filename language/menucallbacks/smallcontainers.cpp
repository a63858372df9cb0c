/*
 * Resizes a pointer array in place: a count of 0 frees the storage, growth zeroes just the added
 * tail, and a failed reallocation leaves both fields untouched.
 */
#include "language/menucallbacks/smallcontainers.h"

#include <cstring>

int32_t ResizePointerArray(PointerArray* array, int32_t count) {
  if (!array || count < 0) return 0;
  if (count == 0) {
    MemFree(array->items);
    array->items = nullptr;
    array->count = 0;
    return 1;
  }
  auto* items = static_cast<void**>(MemRealloc(array->items, size_t(count) * sizeof(void*)));
  if (!items) return 0;
  if (count > array->count) std::memset(items + array->count, 0, size_t(count - array->count) * sizeof(void*));
  array->items = items;
  array->count = count;
  return 1;
}

void EmptyOperation() {}
