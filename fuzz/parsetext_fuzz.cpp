// Parser: any text in any mode parses to a value or an error without crashing, leaking or running
// out of stack; what parses also prints, and the printed text parses again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/currentsettings.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace {

// Byte 0 chooses the mode (bits 0-1), the decimal comma (bit 2) and how the rest is read:
// UTF-8 (bit 3 clear) or UTF-16 little-endian (bit 3 set).
std::vector<char16_t> TextOf(const uint8_t* data, size_t size, uint8_t control) {
  std::vector<char16_t> text;
  if (control & 0x8) {
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  } else {
    text.resize(size + 1);
    size_t n = Utf8Decode(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                          text.data(), text.data() + size, 1);
    text.resize(n);
  }
  for (char16_t& c : text)
    if (c == 0) c = u' ';
  text.push_back(0);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t control = data[0];
  std::vector<char16_t> text = TextOf(data + 1, size - 1, control);
  SetCurrentNumberFormatWord((control & 0x4) ? 1 : 0);
  static const int kContext = 0;
  uint32_t modeBits = control & 3;
  int32_t mode = modeBits == 1 ? 1 : 0;
  const void* app = modeBits == 2 ? &kContext : nullptr;

  ValuePoolCounts before = GetValuePoolCounts();
  const char16_t* at = nullptr;
  CalcValue* v = ParseText(text.data(), &at, app, nullptr, nullptr, mode);
  if (!v) std::abort();
  if (ValueIsError(v)) {
    // The error position lies within the text.
    if (!at || at < text.data() || at > text.data() + text.size() - 1) std::abort();
  } else {
    if (at) std::abort();
    char16_t* printed = ObjectToText(v, -1, -1, -1);
    if (!printed) std::abort();
    CalcValue* again = ParseText(printed, nullptr, app, nullptr, nullptr, mode);
    if (!again) std::abort();
    ValueDestroyIfUnused(again);
    MemFree(printed);
  }
  ValueDestroyIfUnused(v);
  ValuePoolCounts after = GetValuePoolCounts();
  if (after.pool16InUse != before.pool16InUse || after.pool64InUse != before.pool64InUse ||
      after.heapValues != before.heapValues)
    std::abort();
  SetCurrentNumberFormatWord(0);
  return 0;
}
