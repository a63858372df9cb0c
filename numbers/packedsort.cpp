/*
 * Sorts packed reals in place by recursive quicksort: each comparison unpacks both operands into
 * temporary records, while the swaps move the packed words themselves, so no element is rounded or
 * repacked.
 */
#include "numbers/packedsort.h"

#include <utility>

namespace {

BcdReal Value(PackedReal p) {
  BcdReal x = {};
  PackedToBcd(p, &x);
  return x;
}

// x lies strictly before the pivot in the requested order.
bool Before(PackedReal x, PackedReal pivot, bool descending) {
  BcdReal a = Value(x), p = Value(pivot);
  // Strict in both directions: an element equal to the pivot stops either scan and is swapped.
  return descending ? !BcdLessEqual(&a, &p) : !BcdLessEqual(&p, &a);
}

}  // namespace

void SortPackedReals(PackedReal* items, PackedReal* companionA, PackedReal* companionB, int32_t low,
                     int32_t high, bool descending) {
  while (low < high) {
    int32_t i = low, j = high;
    int32_t pivot = low + (high - low) / 2;
    while (i <= j) {
      while (Before(items[i], items[pivot], descending)) ++i;
      while (Before(items[pivot], items[j], descending)) --j;
      // When i equals j the element swaps with itself, and both indices still move on, which ends
      // the loop.
      if (i <= j) {
        std::swap(items[i], items[j]);
        if (companionA) std::swap(companionA[i], companionA[j]);
        if (companionB) std::swap(companionB[i], companionB[j]);
        // The pivot is compared where it now lies.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    }
    if (low < j) SortPackedReals(items, companionA, companionB, low, j, descending);
    // The right part continues in this loop; only the left part recurses.
    low = i;
  }
}
