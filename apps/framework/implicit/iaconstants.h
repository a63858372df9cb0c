// The constant block of interval work: the infinities and the enclosures of the irrational
// constants as pairs of adjacent doubles, filled once at start-up.
#pragma once

#include "apps/framework/implicit/range.h"

struct IaConstantBlock {
  double IA_POS_INF;  // 1e300 · 1e300
  double IA_NEG_INF;  // −1e300 · 1e300
  Range pi;
  Range halfPi;
  Range twoPi;
  Range piOver180;
  Range d180OverPi;
  Range e;
  // Nearest doubles of 3π/2, 5π/2 and 7π/2: the sine's case thresholds.
  double threeHalfPi;
  double fiveHalfPi;
  double sevenHalfPi;
};

// The block (filled on first use, in writable memory as the device keeps it).
IaConstantBlock& IaConstants();
