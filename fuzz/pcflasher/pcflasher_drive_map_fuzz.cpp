// The drive map parser over any text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/pcflasher/platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<winhost::DriveMapEntry> entries;
  std::string error;
  bool ok = winhost::ParseDriveMap(std::string(reinterpret_cast<const char*>(data), size), &entries, &error);
  // With ok false and error empty both sides are false, so this aborts; a success passes whatever
  // error holds.
  if (ok == !error.empty() && !ok) std::abort();
  // Entries are checked after a refusal too.
  for (const auto& e : entries)
    if (e.number < 0 || e.number > 9 || e.deviceDrive > 2 || e.sectorSize < 512) std::abort();
  return 0;
}
