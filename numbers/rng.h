// The one pseudo-random generator: a decimal linear congruential generator on a 15-digit state,
// its uniform draw, the seeding rule and normal variates by the polar method.
//
// The state is two u32 words of packed BCD (low word digits 0-7, high word digits 8-14 in its low
// 28 bits); both 0 means unseeded, and the next draw starts from the default state. The system
// keeps its state in CalcState; every draw shares it.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// 308353309995003 as the 16-digit pattern 3308353309995003 (the top digit has no effect).
inline constexpr uint32_t RANDOM_DEFAULT_LOW = 0x09995003u;
inline constexpr uint32_t RANDOM_DEFAULT_HIGH = 0x33083533u;
// x' = x·a mod 10^15.
inline constexpr uint64_t RANDOM_MULTIPLIER = 2851130928467ull;

// Advances the state and writes the next uniform real in [0, 1): the fifteen state digits as a
// fraction, normalised, with the guard digits cleared (at most 12 significant digits).
void BcdRandom(uint32_t state[2], BcdReal* out);

// A 64-bit value whose nibbles are decimal digits, offered for a zero seed.
using RandomEntropy = uint64_t (*)();
// The state for seed s: its 12 digits, the two low digits of its exponent code and a final 1 (so
// the state is odd and not a multiple of 5). A zero seed takes the entropy's digits, or the
// default state without one.
void RandomSeed(const BcdReal* seed, uint32_t state[2], RandomEntropy entropy);

// μ + σ·z for a standard normal z, rounded to 12 digits. Draws come in pairs: the second of a
// pair is kept for the next call (by any caller; a new seed does not empty it).
int RandomNormal(BcdReal* out, const BcdReal* mean, const BcdReal* deviation, uint32_t state[2]);
// Empties the kept variate (start-up state).
void RandomNormalClearCache();
