// In-place sort of stored reals, with up to two companion arrays permuted in step.
#pragma once

#include <cstdint>

#include "numbers/packed.h"

// Sorts items[low … high] (inclusive) by value, ascending or descending; companionA and
// companionB (either may be null) get the same swaps. Quicksort on the middle element, not
// stable. Every element must be ordered: undefined elements must be filtered out first.
void SortPackedReals(PackedReal* items, PackedReal* companionA, PackedReal* companionB, int32_t low,
                     int32_t high, bool descending);
