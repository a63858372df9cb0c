// List files L0-L9: the whole-file image comes back as it is on the flash, an empty file as none.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/calcsettings.h"
#include "fuzz/fuzz_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::PutInput("list_file", "L3.kvlist", data, size);
  Blob image = ReadListFileImage(3);
  if (size == 0) {
    if (image.bytes || image.size) std::abort();
  } else if (image.size != size || std::memcmp(image.bytes, data, size) != 0) {
    std::abort();
  }
  BlobFree(&image);
  return 0;
}
