// The 3 × 3 marks of the statistics plots' points: seven shapes in two tables (the second for the
// dark theme), each nine 15-bit pixels row by row.
#pragma once

#include <cstdint>

namespace Grapher {

constexpr uint16_t STAT_MARK_WHITE = 0x7FFF;

// The mark of shape (0-6) from the first table, or the second one.
const uint16_t* StatMark(int32_t shape, bool second);

}  // namespace Grapher
