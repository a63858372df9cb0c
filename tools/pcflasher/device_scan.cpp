// Finding the devices among the physical drives and sorting their drives into the drive groups.
#include "tools/pcflasher/device_protocol.h"
#include "tools/pcflasher/update_engine.h"

namespace {

bool IsRemovable(HANDLE drive) {
  DISK_GEOMETRY_EX geometry{};
  DWORD returned = 0;
  constexpr DWORD GEOMETRY_ANSWER_SIZE = 33;  // the geometry and the disk size and one data byte
  static_assert(sizeof geometry >= GEOMETRY_ANSWER_SIZE);
  return DeviceIoControl(drive, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry, GEOMETRY_ANSWER_SIZE,
                         &returned, nullptr) &&
         geometry.Geometry.MediaType == RemovableMedia;
}

void AppendToGroup(std::array<uint8_t, DRIVE_GROUP_SIZE>* group, uint8_t drive) {
  for (uint8_t& slot : *group)
    if (slot == 0) {
      slot = drive;
      return;
    }
}

}  // namespace

EngineState& CurrentEngineState() {
  static EngineState state;
  return state;
}

int ScanDevices() {
  EngineState& s = CurrentEngineState();
  s = EngineState{};
  for (int n = 1; n <= SCANNED_DRIVES; ++n) {
    HANDLE drive = OpenPhysicalDrive(n);
    if (drive == INVALID_HANDLE_VALUE) continue;
    if (IsRemovable(drive) && IdentifyDevice(drive)) {
      s.foundDrives[s.foundCount++] = uint8_t(n);
      bool sorted = false;
      for (uint32_t index = 0; index < DRIVE_GROUPS; ++index)
        if (QueryDriveIndex(drive, index) == DRIVE_INDEX_MATCH) {
          AppendToGroup(&s.driveGroups[index], uint8_t(n));
          sorted = true;
        }
      // A device that doesn't tell its drives apart: its drives take the empty groups in scan
      // order; one that finds none stays out of the groups but counts as found.
      if (!sorted)
        for (auto& group : s.driveGroups)
          if (group[0] == 0) {
            group[0] = uint8_t(n);
            break;
          }
    }
    CloseHandle(drive);
  }
  return int(s.foundCount);
}

bool ProbeDriveIndexSupport(int drive, uint32_t index) {
  if (drive == 0) return false;
  HANDLE h = OpenPhysicalDrive(drive);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool answers = IdentifyDevice(h) && QueryDriveIndex(h, index) != DRIVE_INDEX_UNKNOWN;
  CloseHandle(h);
  return answers;
}

bool SendFinishToAll() {
  bool sent = true;
  for (uint8_t drive : CurrentEngineState().driveGroups[0])
    if (drive != 0 && !SendFinish(drive)) sent = false;
  return sent;
}

uint32_t DriveSectorSize(HANDLE drive) {
  DISK_GEOMETRY_EX geometry{};
  DWORD returned = 0;
  if (!DeviceIoControl(drive, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry, sizeof geometry, &returned,
                       nullptr) ||
      geometry.Geometry.BytesPerSector == 0)
    return 512;
  return geometry.Geometry.BytesPerSector;
}
