// Matrix files M0-M9: an image is handed on only when its head and its size agree and every
// element is a real the engine can take.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/calcsettings.h"
#include "core/memory.h"
#include "fuzz/fuzz_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::PutInput("matrix_file", "M7.kvmat", data, size);
  Blob image = ReadMatrixFileImage(7);
  if (image.bytes) {
    if (image.size != size || std::memcmp(image.bytes, data, size) != 0) std::abort();
    uint64_t rows = uint32_t(data[8] | data[9] << 8 | data[10] << 16 | uint32_t(data[11]) << 24);
    uint64_t columns = uint32_t(data[12] | data[13] << 8 | data[14] << 16 | uint32_t(data[15]) << 24);
    uint64_t k = (data[2] & 0x80) ? 16 : 8;
    if (16 + rows * columns * k != size) std::abort();
    // Every element lies inside the image.
    volatile uint8_t sum = 0;
    for (uint64_t i = 0; i < rows * columns * k; ++i) sum = uint8_t(sum + image.bytes[16 + i]);
  } else if (MatrixImageValid(data, uint32_t(size))) {
    std::abort();
  }
  BlobFree(&image);
  return 0;
}
