// Puts two unsigned words in order, so that the first is not greater (the matrix node orders the
// corners of a cell range with it).
#pragma once

#include <cstdint>

inline void OrderPair(uint32_t* a, uint32_t* b) {
  if (*b < *a) {
    uint32_t t = *a;
    *a = *b;
    *b = t;
  }
}
