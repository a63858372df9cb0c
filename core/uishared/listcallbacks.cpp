/*
 * Stateless helpers whose signatures suit generic code that calls through function pointers.
 */
#include "core/uishared/listcallbacks.h"

char16_t* EmptyTextCallback(char16_t* out) {
  if (out) *out = 0;
  return out;
}

// The array elements are themselves pointers, hence the double indirection. A prefix sorts first:
// "ab" against "abc" gives 0 − 99.
int ComparePointedTexts(const void* a, const void* b) {
  const char16_t* p = *static_cast<const char16_t* const*>(a);
  const char16_t* q = *static_cast<const char16_t* const*>(b);
  while (*p && *p == *q) ++p, ++q;
  return int(*p) - int(*q);
}

int CompareIntegers(const void* a, const void* b) {
  const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareSecondWord(const void* a, const void* b) {
  return CompareIntegers(static_cast<const int32_t*>(a) + 1, static_cast<const int32_t*>(b) + 1);
}

const char16_t* VerticalAxisText() { return u"Y"; }
