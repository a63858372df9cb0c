// The packed-string reader over arbitrary bytes: every string of the input is read with and
// without an output buffer, bounded by the input's end, and never reads past it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ui/services/helpstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the end is a read past the block.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const uint8_t* end = bytes.get() + size;
  static const char16_t SUBSTITUTION[HELP_SUBSTITUTION_COUNT] = {u'e', u't', u'a', u'o', u'i', u'n',
                                                                  u's', u'r', u'h', u'l', u'c'};
  char16_t out[64];
  int32_t limit = size ? 1 + data[0] % 64 : 1;
  for (const uint8_t* p = bytes.get(); p < end;) {
    const uint8_t* next = ReadPackedText(p, end, SUBSTITUTION, 0, nullptr);
    const uint8_t* partial = ReadPackedText(p, end, SUBSTITUTION, limit, out);
    if (next <= p || next > end || partial > next) __builtin_trap();
    p = next;
  }
  return 0;
}
