// Checks of BcdReal records that come from outside the engine (files, the link, the clipboard).
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// Every nibble of the mantissa word a decimal digit.
bool BcdDigitsDecimal(uint64_t mantissa);
// A record the engine can take from outside: a known kind, an exponent in the working range and a
// mantissa of decimal digits with nothing in the carry nibble.
bool BcdIsWellFormed(const BcdReal* x);
