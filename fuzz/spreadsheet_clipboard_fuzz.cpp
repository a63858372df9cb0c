// Clipboard blocks of copied cells as the grid's paste reads them, from any copy or the computer
// link: the reader must refuse what does not fit the block, never read past it (the clipboard
// list's text form of such blocks has a fuzz target of its own).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "apps/stats/spreadsheet/sheetclipboard.h"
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
  std::free(block);
  return 0;
}
