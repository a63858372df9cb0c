// Physical drives: "\\.\PHYSICALDRIVE<n>" reaches drive n of the drive map (image files or block
// devices), or without a map the machine's removable block devices in name order from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/pcflasher/platform/win32.h"

namespace winhost {

// One line of a drive map:
//   NUMBER SOURCE removable|fixed [sector=N] [device=SOCKET] [index=0|1|2] [fail-reads=K] [fail-writes=K]
// NUMBER 0-9; SOURCE an image file or a block device; device= names the socket of the simulated
// device that answers this drive's pass-through, index= the drive's index on that device; the
// fail- knobs make the next K reads or writes of the drive fail (for tests). '#' starts a comment.
struct DriveMapEntry {
  int number = 0;
  std::string source;
  bool removable = false;
  uint32_t sectorSize = 512;
  std::string device;
  uint32_t deviceDrive = 0;
  uint32_t failReads = 0;
  uint32_t failWrites = 0;
};

// False with a message that names the line when the text is not a drive map.
bool ParseDriveMap(const std::string& text, std::vector<DriveMapEntry>* entries, std::string* error);
bool LoadDriveMap(const std::string& path, std::string* error);  // parses and puts the map in use
void UseDriveMap(const std::vector<DriveMapEntry>& entries);
void ClearDriveMap();  // back to the machine's removable block devices
// The byte position of every write call on image drive `number` of the map in use, in order,
// failed ones included (for tests); empty for a drive that is not mapped.
std::vector<int64_t> DriveWriteAttempts(int number);

// The host calls behind block devices, replaceable so that tests reach them without hardware.
struct BlockDeviceOps {
  std::function<int(int fd, unsigned long request, void* argument)> ioctl;
  std::function<std::optional<std::string>(const std::string& path)> readSysFile;
  std::function<std::vector<std::string>()> listSysBlock;  // the names under /sys/block
};
void SetBlockDeviceOps(const BlockDeviceOps& ops);  // empty members keep the system's calls
void ResetBlockDeviceOps();

// Without a map: the names (sdb, ...) of the block devices whose /sys/block/NAME/removable is 1,
// in name order; drive number n is entry n - 1.
std::vector<std::string> RemovableBlockDevices();

// Geometry of an open block device: sector size and size by ioctl, removable media from the map's
// flag when given, else from /sys/block/NAME/removable.
bool BlockDeviceGeometry(int fd, const std::string& name, std::optional<bool> mapRemovable, DISK_GEOMETRY_EX* out);

// One pass-through phase on a block device's descriptor as one SG_IO request.
bool SgIoPhase(int fd, SCSI_PASS_THROUGH_DIRECT* request);

// CreateFileA for the text after "\\.\".
HANDLE OpenDrivePath(const char* name, DWORD access, DWORD shareMode, DWORD flags);

}  // namespace winhost
