// A disk's first sector as the mNand writer reads it: the entries, the validity and the reserved
// space of any 512 bytes, and a rebuilt partition 1 that leaves every other byte alone.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "tools/pcflasher/mnand_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FirstSector sector{};
  std::copy(data, data + std::min(size, sector.size()), sector.begin());
  FirstSector copy = sector;
  for (int i = 0; i < PARTITION_ENTRIES; ++i) EncodePartitionEntry(&copy, i, DecodePartitionEntry(sector, i));
  if (copy != sector) std::abort();
  uint32_t start = DecodePartitionEntry(sector, 0).logicalStart;
  if (ReservedSpace(sector) != (start ? (uint64_t(start) - 1) * 512 : 0)) std::abort();
  uint64_t code = size > 512 ? data[512] * 0x10000ull : 0, disk = code + 0x300000 + (size > 513 ? data[513] << 20 : 0);
  BuildPartitionOne(&copy, code + MNAND_EXTRA_SPACE, disk, 512, size > 514 ? data[514] % 4 : 1);
  if (!std::equal(copy.begin(), copy.begin() + PARTITION_TABLE_OFFSET, sector.begin()) ||
      !std::equal(copy.begin() + PARTITION_TABLE_OFFSET + PARTITION_ENTRY_SIZE, copy.begin() + SIGNATURE_OFFSET,
                  sector.begin() + PARTITION_TABLE_OFFSET + PARTITION_ENTRY_SIZE))
    std::abort();
  // Only the first four bytes and the signature decide validity; the rebuilt sector has the signature.
  if (IsValidMnandSector(copy) != (sector[0] == 0 && sector[1] == 0 && sector[2] == 0 && sector[3] == 0)) std::abort();
  return 0;
}
