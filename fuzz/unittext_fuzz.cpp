// Encoded unit factors as values with units carry them: the length and the text agree, the text
// fits exactly its length and a terminator, one unit less of room is refused, and nothing is read
// beyond the factor bytes or written beyond the room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "language/units/unitexpr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) size = 255;
  // The factor bytes in a block of their own size, so that a read past them is caught.
  std::vector<int8_t> factors(data, data + size);
  int32_t n = static_cast<int32_t>(size);
  uint32_t length = UnitTextLength(factors.data(), n);
  std::vector<char16_t> out(length + 1);
  char16_t* end = UnitText(factors.data(), n, out.data(), length + 1);
  if (end != out.data() + length || *end != 0) std::abort();
  for (uint32_t i = 0; i < length; ++i)
    if (out[i] == 0) std::abort();
  if (length > 0) {
    std::vector<char16_t> small(length);
    if (UnitText(factors.data(), n, small.data(), length) != nullptr) std::abort();
  }
  return 0;
}
