// The drive layer's process-wide state, shared by its source files.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/pcflasher/platform/drives.h"

namespace winhost {

// A map entry with its fault counters, which every handle of the drive counts down.
struct MappedDrive {
  DriveMapEntry entry;
  std::atomic<uint32_t> failReads{0};
  std::atomic<uint32_t> failWrites{0};
  std::mutex writeLogLock;
  std::vector<int64_t> writeAttempts;  // the position of every write call, failed ones included
};

struct DriveMap {
  std::mutex lock;
  bool active = false;
  std::map<int, std::shared_ptr<MappedDrive>> drives;
};

DriveMap& CurrentDriveMap();
BlockDeviceOps CurrentBlockDeviceOps();

}  // namespace winhost
