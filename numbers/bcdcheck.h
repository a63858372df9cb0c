// Checks of BcdReal records that come from outside the engine (files, the link, the clipboard).
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// Every nibble of the mantissa word a decimal digit. Inline: multiply and divide test both operands.
inline bool BcdDigitsDecimal(uint64_t mantissa) {
  // Adding 6 to a nibble of 10 or more carries into the next one; the top nibble is tested alone.
  const uint64_t low = mantissa & 0x0FFFFFFFFFFFFFFFull;
  const uint64_t biased = low + 0x0666666666666666ull;
  const uint64_t carries = (biased ^ low ^ 0x0666666666666666ull) & 0x1111111111111110ull;
  return carries == 0 && (mantissa >> 60) <= 9;
}
// A record the engine can take from outside: a known kind, an exponent in the working range and a
// mantissa of decimal digits with nothing in the carry nibble.
bool BcdIsWellFormed(const BcdReal* x);
// A stored packed real (matrices, data columns) the engine can take: a kind nibble that names a
// kind (0, 9, or 2 to 7) and decimal digits.
bool PackedWellFormed(uint64_t word);
