/*
 * Fills the block of interval constants on the first call of IaConstants and gives every caller a
 * reference to that one writable object, so a change made through it is seen by all.
 */
#include "apps/framework/implicit/iaconstants.h"

#include "apps/framework/implicit/iarounding.h"

namespace {

IaConstantBlock MakeBlock() {
  IaConstantBlock b;
  // Overflow to nearest gives the infinities, whatever mode the first user runs in.
  FpModeScope scope;
  SelectFpRounding(IA_ROUND_NEAREST);
  const double big = Pinned(1e300);
  b.IA_POS_INF = Pinned(big * big);
  b.IA_NEG_INF = Pinned(-big * big);
  // The bounds of each pair differ by one unit in the last hex digit, so the irrational value lies
  // between them.
  b.pi = {0x1.921fb54442d18p+1, 0x1.921fb54442d19p+1};
  b.halfPi = {0x1.921fb54442d18p+0, 0x1.921fb54442d19p+0};
  b.twoPi = {0x1.921fb54442d18p+2, 0x1.921fb54442d19p+2};
  b.piOver180 = {0x1.1df46a2529d39p-6, 0x1.1df46a2529d3ap-6};
  b.d180OverPi = {0x1.ca5dc1a63c1f7p+5, 0x1.ca5dc1a63c1f8p+5};
  b.e = {0x1.5bf0a8b145769p+1, 0x1.5bf0a8b14576ap+1};
  b.threeHalfPi = 4.71238898038469;
  b.fiveHalfPi = 7.853981633974483;
  b.sevenHalfPi = 10.995574287564276;
  return b;
}

}  // namespace

IaConstantBlock& IaConstants() {
  static IaConstantBlock block = MakeBlock();
  return block;
}
