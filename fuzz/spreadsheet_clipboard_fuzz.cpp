// Clipboard blocks of copied cells as the grid's paste reads them, from any copy or the computer
// link: the reader and the text form must refuse what does not fit the block, never read past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "apps/stats/spreadsheet/sheetclipboard.h"
#include "core/memory.h"
#include "fuzz/fuzz_flash.h"
#include "language/languageservices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::Core();
  static bool installed = [] {
    InstallLanguageServices();
    return true;
  }();
  (void)installed;
  // An exact copy on the heap: a read past its end is caught.
  auto* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(block, data, size);
  {
    spreadsheet::ClipBlock parsed;
    spreadsheet::ParseClipboardBlock(block, size, &parsed);
  }
  if (size >= spreadsheet::CLIP_HEAD_BYTES) {
    // The text form trusts the length word only as far as the bytes go.
    uint32_t length = block[8] | block[9] << 8 | block[10] << 16 | uint32_t{block[11]} << 24;
    if (length <= size - spreadsheet::CLIP_HEAD_BYTES) MemFree(spreadsheet::ClipboardBlockText(block));
  }
  std::free(block);
  return 0;
}
