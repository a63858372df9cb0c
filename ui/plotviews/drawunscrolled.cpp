/*
 * Reads a layer's 16-bit table and doubles its level: 3 becomes 19, then 0x130013.
 */
#include "ui/plotviews/drawunscrolled.h"

namespace Implicit {

uint16_t DrawUnscrolledTableEntry(const DrawUnscrolledValues& layer, uint32_t index) { return layer.table[index]; }

uint32_t DrawUnscrolledLevelPair(const DrawUnscrolledValues& layer) {
  uint32_t n = layer.levelField & 0xF;
  if (n & 1) n += 16;
  return n * 65537u;
}

}  // namespace Implicit
