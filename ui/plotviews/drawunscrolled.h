// The two value operations of the implicit plotter's unscrolled drawing layer: an entry of the
// 16-bit table the layer holds, and the shading level of a 16-bit field as a pair of equal 5-bit
// halves.
#pragma once

#include <cstdint>

namespace Implicit {

struct DrawUnscrolledValues {
  const uint16_t* table = nullptr;
  uint16_t levelField = 0;
};

// Entry index of the table.
uint16_t DrawUnscrolledTableEntry(const DrawUnscrolledValues& layer, uint32_t index);
// n = the field's low 4 bits, 16 added when n is odd → n × 65537.
uint32_t DrawUnscrolledLevelPair(const DrawUnscrolledValues& layer);

}  // namespace Implicit
