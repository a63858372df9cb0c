// "settings" reader: any file content is either applied within range or rejected and rewritten.
#include <cstdint>
#include <cstdlib>

#include "core/persistance.h"
#include "fuzz/fuzz_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::PutInput("settings", "settings", data, size);
  PersistentBlock block = DefaultPersistentBlock();
  uint32_t position = 0;
  int applied = ReadSystemSettings(&block, &position);
  if (block.language < 1 || block.language > 7) std::abort();
  if (BlockAccent(block) > 5) std::abort();
  if (block.name[CALCULATOR_NAME_UNITS - 1] != 0) std::abort();
  if (!applied && position > 6) std::abort();
  // Whatever was read, the file is now one that reads back as applied.
  PersistentBlock again = DefaultPersistentBlock();
  if (ReadSystemSettings(&again, nullptr) != 1) std::abort();
  return 0;
}
