// The tool's two update procedures and the disk scan request, each on a fresh device scan.
#include <cstring>
#include <string>
#include <utility>

#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/device_protocol.h"
#include "tools/pcflasher/engine_window.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"

namespace {

template <size_t N>
void CopyPath(std::array<char, N>* to, const char* from) {
  to->fill('\0');
  std::strncpy(to->data(), from, N - 1);
}

// The one file the user chose, written where the configured item of that name goes.
int UpdateChosenFile() {
  std::string path, name;
  if (!ChooseUpdateFile(&path, &name) || IsBootCodeFile(path.c_str())) return RESULT_OK;
  UpdateItem item;
  if (!FindUpdateItemByFileName(name.c_str(), &item.driveGroup, &item.driveAddress)) return RESULT_NO_UPDATE_ITEM;
  CopyPath(&item.filePath, path.c_str());
  CopyPath(&item.displayName, path.c_str());
  item.fileOffset = 0;
  item.length = GetFileSize64(path.c_str());
  item.bootCodeFlag = 0;
  return WriteItemToDriveGroup(item);
}

}  // namespace

int DiskScan(uint32_t disk) {
  ScanDevices();
  SendDiskScan(CurrentEngineState().foundDrives[0], disk);
  return RESULT_OK;
}

int RunUpdate() {
  SetScramblingSeed(0);
  if (ScanDevices() == 0) return RESULT_NO_DEVICE;
  if (!IsAutoUpdateChecked()) return UpdateChosenFile();
  UpdateSet& set = CurrentUpdateSet();
  // No settings file, or one without items: an update that writes nothing has not succeeded.
  if (set.count == 0) return RESULT_NO_UPDATE_ITEM;
  for (int i = 0; i < set.count; ++i) {
    UpdateItem& item = set.items[size_t(i)];
    item.displayName = item.filePath;
    AwaitUpdateStep();
    if (int result = WriteItemToDriveGroup(item)) return result;
  }
  AwaitUpdateStep();
  // A device that is gone by now never learns that its update is complete.
  return SendFinishToAll() ? RESULT_OK : RESULT_NO_DEVICE;
}

int RunAutoRunUpdate() {
  // A package that didn't load leaves no items or old ones: nothing to check or write.
  if (int loaded = PackageLoadResult()) return loaded;
  if (ScanDevices() == 0) return RESULT_NO_DEVICE;
  UpdateSet& set = CurrentUpdateSet();
  const UpdateMarker& marker = set.marker;
  int result = CheckMarkerOnGroup(marker.driveGroup, marker.offset, marker.text.data());
  if (result != RESULT_OK && marker.driveGroup < DRIVE_GROUPS) {
    auto& groups = CurrentEngineState().driveGroups;
    // A device that doesn't sort its drives may have put the marker's drive first in group 0.
    if (!ProbeDriveIndexSupport(groups[marker.driveGroup][0], marker.driveGroup)) {
      std::swap(groups[0][0], groups[1][0]);
      result = CheckMarkerOnGroup(marker.driveGroup, marker.offset, marker.text.data());
    }
  }
  if (result != RESULT_OK) return result;
  for (int i = 0; i < set.count; ++i) {
    AwaitUpdateStep();
    if (int crc = CheckCodeCrc(set.items[size_t(i)])) return crc;
  }
  for (int i = 0; i < set.count; ++i) {
    AwaitUpdateStep();
    if (int write = WriteItemToDriveGroup(set.items[size_t(i)])) return write;
  }
  AwaitUpdateStep();
  // A device that is gone by now never learns that its update is complete.
  return SendFinishToAll() ? RESULT_OK : RESULT_NO_DEVICE;
}
