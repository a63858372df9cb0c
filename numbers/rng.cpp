/*
 * Produces uniform and normal random numbers from a 15-digit decimal state that the caller owns. A
 * uniform draw multiplies the state modulo 10^15 and reads the new state as a fraction in [0, 1).
 * Normal draws turn pairs of uniforms into two variates, returning one and keeping the other in a
 * cache shared by all states. Seeding only writes the state and leaves that cache alone.
 */
#include "numbers/rng.h"

#include "numbers/probacalc_arith.h"
#include "numbers/trancendentalcalc.h"

namespace {

constexpr uint64_t TEN15 = 1000000000000000ull;

// The second variate of the last polar pair; undefined when empty.
BcdReal gNormalCache = MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0);

uint64_t StateValue(const uint32_t state[2]) {
  uint64_t v = 0;
  for (int i = 14; i >= 0; --i) {
    const uint32_t word = i >= 8 ? state[1] : state[0];
    v = v * 10 + ((word >> (4 * (i % 8))) & 0xF);
  }
  return v;
}

// Inverse of StateValue; digits above the fifteenth are dropped and the top nibble of state[1]
// becomes 0.
void SetState(uint32_t state[2], uint64_t v) {
  state[0] = state[1] = 0;
  for (int i = 0; i < 15; ++i, v /= 10) {
    const uint32_t digit = static_cast<uint32_t>(v % 10);
    if (i >= 8)
      state[1] |= digit << (4 * (i - 8));
    else
      state[0] |= digit << (4 * i);
  }
}

}  // namespace

void BcdRandom(uint32_t state[2], BcdReal* out) {
  if (state[0] == 0 && state[1] == 0) {
    state[0] = RANDOM_DEFAULT_LOW;
    state[1] = RANDOM_DEFAULT_HIGH;
  }
  // Only the low 15 digits of the product survive, so the pattern's top digit never counts.
  const unsigned __int128 product = static_cast<unsigned __int128>(StateValue(state)) * RANDOM_MULTIPLIER;
  const uint64_t x = static_cast<uint64_t>(product % TEN15);
  SetState(state, x);
  uint64_t mantissa = (static_cast<uint64_t>(state[1] & 0x0FFFFFFFu) << 32) | state[0];
  *out = kBcdZero;
  // A zero mantissa would never gain a leading digit, and the loop below would not end.
  if (mantissa == 0) return;
  int32_t exponent = -1;
  // Shifts out leading zeros: state 012345678901234 starts as 0.0123..., takes one shift and ends
  // with exponent -2.
  while ((mantissa & 0x0F00000000000000ull) == 0) {
    mantissa <<= 4;
    --exponent;
  }
  out->typeByte = 0x10;
  out->kind = BCD_KIND_POSITIVE;
  out->exponent = exponent;
  out->mantissa = mantissa & ~BCD_GUARD_MASK;
}

void RandomSeed(const BcdReal* seed, uint32_t state[2], RandomEntropy entropy) {
  uint64_t digits = 0;  // d14 ... d3 as a 12-digit integer
  int32_t code = 1;     // exponent code of a zero seed
  if (BcdIsFinite(seed) && !BcdIsZero(seed)) {
    const uint64_t m = seed->mantissa >> 12;
    for (int i = 11; i >= 0; --i) digits = digits * 10 + ((m >> (4 * i)) & 0xF);
    const int32_t e = seed->exponent;
    code = e < 0 ? e + 1001 : e + 1;
    while (code > 499 && digits != 0) {
      digits /= 10;
      ++code;
    }
  } else if (entropy) {
    // The entropy's nibbles are digits; its low three give way to the exponent code and the 1.
    const uint64_t e = entropy();
    uint64_t v = 0;
    for (int i = 14; i >= 3; --i) v = v * 10 + ((e >> (4 * i)) & 0xF) % 10;
    digits = v;
  } else {
    state[0] = RANDOM_DEFAULT_LOW;
    state[1] = RANDOM_DEFAULT_HIGH;
    return;
  }
  // Seed 1 gives digits 100000000000 and code 1, hence state 100000000000011. The final 1 keeps
  // the state nonzero, so BcdRandom will not replace it with the default.
  SetState(state, digits * 1000 + static_cast<uint64_t>(code % 100) * 10 + 1);
}

int RandomNormal(BcdReal* out, const BcdReal* mean, const BcdReal* deviation, uint32_t state[2]) {
  using proba::R;
  using proba::Real;
  // The cached variate is unscaled, so it takes this call's mean and deviation and leaves state
  // untouched.
  if (BcdIsFinite(&gNormalCache)) {
    const Real z = R(gNormalCache);
    gNormalCache = kBcdUndefined;
    *out = (R(mean) + R(deviation) * z).v;
    return BcdRound12(0, out, 0);
  }
  const Real one = R(kBcdOne), two = R(kBcdTwo);
  Real u, v, s;
  for (;;) {
    BcdReal a, b;
    BcdRandom(state, &a);
    BcdRandom(state, &b);
    u = two * R(a) - one;
    v = two * R(b) - one;
    s = u * u + v * v;
    // Points outside the unit circle are redrawn; s = 0 would break both the logarithm and the
    // division.
    if (!proba::IsZero(s) && s < one) break;
  }
  const Real f = proba::Sqrt(-(two * proba::Ln(s)) / s);
  gNormalCache = (v * f).v;
  *out = (R(mean) + R(deviation) * (u * f)).v;
  return BcdRound12(0, out, 0);
}

// Call this after reseeding for a repeatable sequence, or the first normal may come from the old
// pair.
void RandomNormalClearCache() { gNormalCache = kBcdUndefined; }
