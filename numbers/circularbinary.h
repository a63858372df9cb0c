// Sine, cosine and tangent of the circular functions' reduced angle, and the arctangent's
// vectoring, on 128-bit binary fixed point, for the cases where that settles the 15 truncated
// digits the long-hand rotations would give.
//
// The rotations turn the vector (1, r + r^3/3) by atan(10^-k), counts[k] times each, so the angle
// of the vector they return is r + sum counts[k] atan(10^-k) to within 10^-30 — not the reduced
// angle itself, as the table steps are 15-digit values. Series in that angle give its sine, cosine
// and tangent here to a few units of 10^-30. The long-hand results stay within 10^-27 of the same
// values: at most 61 rotations truncate under 1.5 units each, which moves the vector's angle by
// under 10^-28; the one Newton step for 1 / |V| leaves 1.5 e^2 for an error e below 2 x 10^-14
// of the 15-digit start; the tangent Y / X and the cotangent X / Y are exact quotients. When no
// 15-digit cut lies within 10^-25 of the binary value (for the cotangent, up to 10^8, within
// 2^-60 of it relative), both give the same digits.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// The long-hand results lie within this many units of 10^-30 of the binary values (their error
// bounds are under 10^3 units).
inline constexpr unsigned __int128 kCircularMargin = 100000;

// counts[1 ... 7] and the residual (below 10^-7, a binary integer at scale 30) of the
// pseudo-division of the reduced angle. Returns false, leaving *out alone, when the truncated
// digits are not certain; else sets *out to them (status 1: digits were lost).
bool BinarySineCosine(const int counts[8], unsigned __int128 residual, bool sine, BcdReal* out);
// tan of the same angle (Y / X of the rotations, truncated to 15 digits) or its cotangent
// (X / Y), likewise.
bool BinaryTangent(const int counts[8], unsigned __int128 residual, bool cotangent, BcdReal* out);

// The vectoring of t (10^-7 <= t < 1, a binary integer at scale 30) from atan t in binary: the
// number of turns by each atan(10^-k) and the angle left (a binary integer at scale 30). The
// long-hand vectoring turns alike whenever the angle left at each comparison is 10^-25 clear of
// the step, as its truncations move the vector's angle by under 10^-28; its r - r^3/3 for the
// residual r is then within 3 x 10^-28 of the angle left. False when a turn is too close to call.
bool BinaryVectoring(unsigned __int128 t, int counts[8], unsigned __int128* residual);

// The 15 truncated digits of d (a binary integer at scale 30, 10^15 < d < 10^38) into *out, when
// no multiple of the last kept digit's unit lies within `margin` of d; false otherwise.
bool CertainTruncation(unsigned __int128 d, unsigned __int128 margin, BcdReal* out);

// floor(a x 2^bits / c) by long division a bit at a time, for a quotient below 2^128 and c < 2^127.
constexpr unsigned __int128 ScaledQuotient(unsigned __int128 a, unsigned __int128 c, int bits) {
  unsigned __int128 q = a / c, r = a % c;
  for (int i = 0; i < bits; ++i) {
    r <<= 1;
    q <<= 1;
    if (r >= c) {
      r -= c;
      q |= 1;
    }
  }
  return q;
}
// The scale for CertainRatio of a unit at scale 30 (10^27 <= unit < 10^31).
constexpr unsigned __int128 RatioScale(unsigned __int128 unit) {
  unsigned __int128 ten30 = 1;
  for (int i = 0; i < 30; ++i) ten30 *= 10;
  return ScaledQuotient(ten30, unit, 102);
}
// angle / unit to 15 truncated digits (angle < 2^102, binary at scale 30; `scale` from RatioScale)
// when certain for an angle known to within `margin`, as CertainTruncation.
bool CertainRatio(unsigned __int128 angle, unsigned __int128 scale, unsigned __int128 margin, BcdReal* out);
