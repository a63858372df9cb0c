// A copied list of values as "calc.settings" brings it back: its text stops at the entry's end,
// never reads past it and leaves no value behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/calcsettings.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/languageservices.h"
#include "numbers/values.h"
#include "ui/services/clipboardtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallLanguageServices();
    return true;
  }();
  (void)installed;
  if (size > 8192) return 0;
  // The head says kind 2, sub-kind 1 and exactly the bytes that follow.
  auto* block = static_cast<uint8_t*>(MemAlloc(CLIPBOARD_HEAD_BYTES + size));
  if (!block) return 0;
  WriteU32Le(2, block);
  WriteU32Le(1, block + 4);
  WriteU32Le(uint32_t(size), block + 8);
  if (size) std::memcpy(block + CLIPBOARD_HEAD_BYTES, data, size);
  const ValuePoolCounts before = GetValuePoolCounts();
  char16_t* text = ClipboardListText(block);
  const ValuePoolCounts after = GetValuePoolCounts();
  if (after.pool16InUse != before.pool16InUse || after.pool64InUse != before.pool64InUse ||
      after.heapValues != before.heapValues)
    std::abort();
  if (text && (text[0] != u'{' || WideLength(text) < 3)) std::abort();
  MemFree(text);
  MemFree(block);
  return 0;
}
