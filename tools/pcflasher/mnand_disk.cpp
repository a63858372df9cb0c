/*
 * Reads a removable disk's geometry and first sector, lays out its partition table and copies
 * update items to it as raw sectors. PrepareMnandDisk has to succeed before either writer runs,
 * because it obtains the user's consent and makes sure the code area fits in front of partition 1.
 * Both writers end in WriteMnandDisk, which opens the drive anew for each item and places the data
 * by boot flag and CPU type. PrepareMnandDisk shows its own errors through the window, while the
 * writers hand result codes back to their caller.
 */
#include "tools/pcflasher/mnand_disk.h"

#include <cstdio>
#include <filesystem>

#include "tools/pcflasher/engine_window.h"
#include "tools/pcflasher/owned_resources.h"
#include "tools/pcflasher/platform/byte_order.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/string_table.h"
#include "tools/pcflasher/update_engine.h"

using byteorder::GetLe16;
using byteorder::GetLe32;
using byteorder::PutLe16;
using byteorder::PutLe32;

namespace {

// Unbuffered access requires sector-aligned offsets, lengths and buffers, which is why reads span
// whole sectors and writes pass a scratch buffer to WriteDriveBytes.
constexpr DWORD MNAND_DRIVE_FLAGS = FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING | FILE_FLAG_RANDOM_ACCESS;
// The list and the display share the disk; the writers hold it alone, so that a mounted disk is refused.
constexpr DWORD MNAND_LOOK_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD MNAND_WRITE_SHARING = FILE_SHARE_READ;

HANDLE OpenMnandDrive(const std::string& name, DWORD sharing) {
  return CreateFileA(MnandDrivePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                     MNAND_DRIVE_FLAGS, nullptr);
}

// The structure is zeroed first, so that after a failed query SectorSizeOf finds 0 and falls back
// to 512.
bool QueryGeometry(HANDLE drive, DISK_GEOMETRY_EX* geometry) {
  DWORD returned = 0;
  *geometry = {};
  return DeviceIoControl(drive, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, geometry, sizeof *geometry, &returned,
                         nullptr);
}

// The first 512 bytes of the disk's first sector, read whole as an unbuffered handle needs.
bool ReadFirstSector(HANDLE drive, uint32_t bytesPerSector, FirstSector* sector) {
  // With 4,096-byte sectors this reads 4,096 bytes and keeps the first 512; a reported size below
  // 512 still reads 512.
  uint32_t span = bytesPerSector < MNAND_SECTOR_BYTES ? MNAND_SECTOR_BYTES : bytesPerSector;
  OwnedBuffer buffer(span);
  DWORD done = 0;
  if (!buffer.Get() || !SeekFile(drive, 0) || !ReadFile(drive, buffer.Get(), span, &done, nullptr) ||
      done < MNAND_SECTOR_BYTES)
    return false;
  std::copy(buffer.Get(), buffer.Get() + MNAND_SECTOR_BYTES, sector->begin());
  return true;
}

int WriteFirstSector(HANDLE drive, uint32_t bytesPerSector, const FirstSector& sector) {
  OwnedBuffer aligned(MNAND_SECTOR_BYTES), scratch(MNAND_SECTOR_BYTES + 2 * bytesPerSector);
  if (!aligned.Get() || !scratch.Get()) return RESULT_NO_MEMORY;
  std::copy(sector.begin(), sector.end(), aligned.Get());
  int result = WriteDriveBytes(drive, 0, aligned.Get(), MNAND_SECTOR_BYTES, bytesPerSector, scratch.Get());
  FlushFileBuffers(drive);
  return result;
}

// Never returns 0, which BuildPartitionOne relies on when it divides by the sector size.
uint32_t SectorSizeOf(const DISK_GEOMETRY_EX& geometry) {
  return geometry.Geometry.BytesPerSector ? geometry.Geometry.BytesPerSector : MNAND_SECTOR_BYTES;
}

}  // namespace

// The index is not checked and must be 0 to 3. Entry 0 starts at byte 446, entry 1 at 462 and
// entry 3 at 494.
PartitionEntry DecodePartitionEntry(const FirstSector& sector, int index) {
  const uint8_t* p = sector.data() + PARTITION_TABLE_OFFSET + PARTITION_ENTRY_SIZE * size_t(index);
  PartitionEntry e;
  e.bootIndicator = p[0];
  e.startHead = p[1];
  e.startCylinderSector = GetLe16(p + 2);
  e.systemId = p[4];
  e.endHead = p[5];
  e.endCylinderSector = GetLe16(p + 6);
  e.logicalStart = GetLe32(p + 8);
  e.sectorCount = GetLe32(p + 12);
  return e;
}

void EncodePartitionEntry(FirstSector* sector, int index, const PartitionEntry& e) {
  uint8_t* p = sector->data() + PARTITION_TABLE_OFFSET + PARTITION_ENTRY_SIZE * size_t(index);
  p[0] = e.bootIndicator;
  p[1] = e.startHead;
  PutLe16(p + 2, e.startCylinderSector);
  p[4] = e.systemId;
  p[5] = e.endHead;
  PutLe16(p + 6, e.endCylinderSector);
  PutLe32(p + 8, e.logicalStart);
  PutLe32(p + 12, e.sectorCount);
}
// Four 16-byte entries from 446 end at 510, exactly where the signature begins.
static_assert(PARTITION_TABLE_OFFSET + PARTITION_ENTRIES * PARTITION_ENTRY_SIZE == SIGNATURE_OFFSET);

// A sector that starts with boot code fails this test even if its signature is right, and
// PrepareMnandDisk then offers to replace the whole table. On disk the signature is the byte 0x55
// followed by 0xAA.
bool IsValidMnandSector(const FirstSector& sector) {
  return sector[0] == 0 && sector[1] == 0 && sector[2] == 0 && sector[3] == 0 &&
         GetLe16(sector.data() + SIGNATURE_OFFSET) == SECTOR_SIGNATURE;
}

// Requires diskSize to be above neededSize, or the sector count would wrap; PrepareMnandDisk
// checks this. neededSize includes the 2 MiB of extra space, so subtracting the raw offset cannot
// go below zero.
void BuildPartitionOne(FirstSector* sector, uint64_t neededSize, uint64_t diskSize, uint32_t bytesPerSector,
                       int64_t cpuType) {
  // The head and cylinder-and-sector fields carry bits of the sector numbers, as devices read them.
  uint32_t d = uint32_t(neededSize / bytesPerSector), t = uint32_t(diskSize / bytesPerSector);
  PartitionEntry e;
  e.startHead = uint8_t(d >> 16);
  e.startCylinderSector = uint16_t(d);
  e.systemId = 7;
  e.endHead = uint8_t(t >> 16);
  e.endCylinderSector = uint16_t(t);
  // Example with 512-byte sectors, 16 MiB of code and a 4 GiB disk: d is 36,864 and t is
  // 8,388,608. The partition starts at 34,816, which is 17 MiB, and has 8,351,744 sectors, so it
  // ends 2,048 sectors or 1 MiB before the end of the disk.
  e.logicalStart = d - uint32_t(MNAND_RAW_OFFSET / bytesPerSector);
  e.sectorCount = t - d;
  // Replaces every computed field. The start of 0 makes ReservedSpace report 0 for such a disk.
  if (cpuType == CPU_TYPE_SECOND_LAYOUT) {
    e.startHead = 0;
    e.startCylinderSector = 1;
    e.systemId = 0x53;
    e.endHead = 0x7F;
    e.endCylinderSector = 0xFFF0;
    e.logicalStart = 0;
    e.sectorCount = 0;
  }
  EncodePartitionEntry(sector, 0, e);
  PutLe16(sector->data() + SIGNATURE_OFFSET, SECTOR_SIGNATURE);
}

uint64_t ReservedSpace(const FirstSector& sector) {
  uint32_t start = DecodePartitionEntry(sector, 0).logicalStart;
  // Widened to 64 bits before multiplying, so large start sectors don't overflow. A start of
  // 34,816 gives 34,815 * 512 = 17,825,280 bytes.
  return start == 0 ? 0 : (uint64_t(start) - 1) * MNAND_SECTOR_BYTES;
}

// A highest end address and not a sum, so gaps between items count. Items at 0 with length 0x10000
// and at 0x800000 with length 0x200000 give 0xA00000. The 1 MiB raw offset is not included, and an
// empty set gives 0.
uint64_t MnandCodeSize() {
  const UpdateSet& set = CurrentUpdateSet();
  uint64_t size = 0;
  for (int i = 0; i < set.count; ++i) {
    const UpdateItem& item = set.items[size_t(i)];
    if (item.bootCodeFlag == 0 && item.driveAddress + item.length > size) size = item.driveAddress + item.length;
  }
  return size;
}

int64_t ReadCpuType() { return GetPrivateProfileIntA(IMAGE_GENERATION_SECTION, CPU_TYPE_KEY, 1, SETTINGS_FILE); }

std::string MnandDrivePath(const std::string& name) { return "\\\\.\\" + name; }

// A failure leaves the defaults in place: a disk that doesn't open has size 0 and a zeroed sector,
// and one whose geometry query fails is still read, with 512-byte sectors.
MnandDiskInfo ReadMnandDisk(const std::string& name) {
  MnandDiskInfo info;
  OwnedHandle drive(OpenMnandDrive(name, MNAND_LOOK_SHARING));
  if (!drive.Valid()) return info;
  info.opened = true;
  DISK_GEOMETRY_EX geometry;
  if (QueryGeometry(drive.Get(), &geometry)) {
    info.size = uint64_t(geometry.DiskSize.QuadPart);
    info.bytesPerSector = SectorSizeOf(geometry);
  }
  if (!ReadFirstSector(drive.Get(), info.bytesPerSector, &info.firstSector)) info.firstSector.fill(0);
  return info;
}

bool IsRemovableMnandDrive(const std::string& name) {
  OwnedHandle drive(OpenMnandDrive(name, MNAND_LOOK_SHARING));
  DISK_GEOMETRY_EX geometry;
  return drive.Valid() && QueryGeometry(drive.Get(), &geometry) && geometry.Geometry.MediaType == RemovableMedia;
}

// The loaded text must be a format that takes the name and then the size as unsigned long long.
// Results over 255 characters are cut off.
std::string WriteMnandQuestion(const std::string& name, uint64_t diskSize) {
  char text[256];
  std::snprintf(text, sizeof text, LoadToolString(QUESTION_WRITE_MNAND).c_str(), name.c_str(),
                (unsigned long long)diskSize);
  return text;
}

// The order matters: the size check comes first, then consent to this disk, then the question
// about the table, and only then the write. The drive handle is closed on return, which lets
// WriteMnandDisk open the disk under the same restrictive sharing.
bool PrepareMnandDisk(const std::string& name, uint64_t codeSize, MnandWindow& window) {
  int64_t cpuType = ReadCpuType();
  OwnedHandle drive(OpenMnandDrive(name, MNAND_WRITE_SHARING));
  if (!drive.Valid()) {
    window.ShowError(RESULT_CANNOT_OPEN_DRIVE);
    return false;
  }
  DISK_GEOMETRY_EX geometry;
  // A failed query counts as size 0 and so ends in the too-small error below, since needed is at
  // least 2 MiB.
  uint64_t diskSize = QueryGeometry(drive.Get(), &geometry) ? uint64_t(geometry.DiskSize.QuadPart) : 0;
  uint32_t bytesPerSector = SectorSizeOf(geometry);
  uint64_t needed = codeSize + MNAND_EXTRA_SPACE;
  if (needed >= diskSize) {
    window.ShowError(MESSAGE_MNAND_TOO_SMALL);
    return false;
  }
  FirstSector sector{};
  // An unreadable sector is handled like one without a table, so the user is asked about a new
  // one.
  if (!ReadFirstSector(drive.Get(), bytesPerSector, &sector)) sector.fill(0);
  // Any removable disk is listed, a stick or card with the user's files included: nothing is
  // written before the user agreed to this disk.
  if (!window.AskYesNo(QUESTION_WRITE_MNAND, WriteMnandQuestion(name, diskSize))) return false;

  if (IsValidMnandSector(sector)) {
    uint64_t reserved = uint64_t(DecodePartitionEntry(sector, 0).logicalStart) * MNAND_SECTOR_BYTES;
    // The existing table stays untouched when the code area already fits: 16 MiB of code plus the
    // 1 MiB offset fits a partition that starts at 17 MiB. The second layout never takes this exit
    // and has its entry rewritten each time.
    if (cpuType != CPU_TYPE_SECOND_LAYOUT && codeSize + MNAND_RAW_OFFSET <= reserved) return true;
    if (!window.AskYesNo(QUESTION_RESERVED_SPACE, LoadToolString(QUESTION_RESERVED_SPACE))) return false;
  } else {
    if (!window.AskYesNo(QUESTION_NEW_TABLE, LoadToolString(QUESTION_NEW_TABLE))) return false;
    // Clears partitions 2 to 4 as well. In the other branch the sector is kept and only entry 1
    // and the signature are rewritten.
    sector.fill(0);
  }
  BuildPartitionOne(&sector, needed, diskSize, bytesPerSector, cpuType);
  if (int result = WriteFirstSector(drive.Get(), bytesPerSector, sector)) {
    // Writing the items onto a disk whose table could not be laid out would leave it unusable.
    window.ShowError(result);
    return false;
  }
  window.ShowFirstSector(sector);
  return true;
}

// Boot items first get their two copies near the disk's end, then their main part; other items go
// to their drive address plus 1 MiB. Returns on the first failure, leaving on the disk what was
// written before it.
int WriteMnandDisk(const UpdateItem& item, const std::string& name, MnandWindow& window) {
  int64_t cpuType = ReadCpuType();
  OwnedBuffer buffer(MNAND_CHUNK_SIZE);
  if (!buffer.Get()) return RESULT_NO_MEMORY;
  OwnedHandle source(CreateFileA(item.filePath.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_RANDOM_ACCESS, nullptr));
  if (!source.Valid()) return RESULT_CANNOT_OPEN_INPUT;

  const bool bootCode = item.bootCodeFlag != 0;
  uint64_t fileOffset = item.fileOffset, diskAddress = item.driveAddress + MNAND_RAW_OFFSET, length = item.length;
  if (bootCode && cpuType == CPU_TYPE_SECOND_LAYOUT) {
    // Here the whole file goes to byte 2048; the item's own file offset and drive address are
    // ignored.
    fileOffset = 0;
    diskAddress = MNAND_SECOND_LAYOUT_BOOT_ADDRESS;
  } else if (bootCode) {
    // The file's first 8,192 bytes go to the copies at the end; the rest follows the first sector.
    fileOffset = MNAND_BOOT_COPY_SIZE;
    diskAddress = MNAND_BOOT_ADDRESS;
    // A file of 100,000 bytes leaves 91,808 for disk address 512. One of 8,192 bytes or less
    // leaves 0, so the loop below is skipped and only the copies are written.
    length = length > MNAND_BOOT_COPY_SIZE ? length - MNAND_BOOT_COPY_SIZE : 0;
  }

  char status[300];
  std::snprintf(status, sizeof status, UPDATING_STATUS_FORMAT, item.filePath.data());
  window.SetStatus(status);
  OwnedHandle drive(OpenMnandDrive(name, MNAND_WRITE_SHARING));
  if (!drive.Valid()) return RESULT_CANNOT_OPEN_DRIVE;
  DISK_GEOMETRY_EX geometry;
  bool measured = QueryGeometry(drive.Get(), &geometry);
  uint64_t diskSize = measured ? uint64_t(geometry.DiskSize.QuadPart) : 0;
  uint32_t bytesPerSector = SectorSizeOf(geometry);
  OwnedBuffer scratch(MNAND_CHUNK_SIZE + 2 * bytesPerSector);
  if (!scratch.Get()) return RESULT_NO_MEMORY;

  if (bootCode) {
    DWORD got = 0;
    if (!SeekFile(source.Get(), 0) || !ReadFile(source.Get(), buffer.Get(), DWORD(MNAND_BOOT_COPY_SIZE), &got, nullptr))
      return RESULT_READ_BOOT_CODE;
    // Keeps the subtraction below from wrapping, and also catches the size 0 of a failed geometry
    // query.
    if (diskSize < MNAND_BOOT_COPY_FAR_END) return RESULT_WRITE_BOOT_CODE;
    // The near copy starts 9,216 bytes before the end of the disk and the far one 512 KiB before
    // that. A file shorter than 8,192 bytes is copied only as far as it was read.
    for (uint64_t fromEnd : {MNAND_BOOT_COPY_NEAR_END, MNAND_BOOT_COPY_FAR_END})
      if (WriteDriveBytes(drive.Get(), diskSize - fromEnd, buffer.Get(), got, bytesPerSector, scratch.Get()))
        return RESULT_WRITE_BOOT_CODE;
  }

  if (!SeekFile(source.Get(), fileOffset)) return RESULT_READ_INPUT;
  window.SetProgress(0);
  int result = RESULT_OK;
  uint64_t remaining = length, written = 0;
  uint32_t shown = 0;
  while (remaining > 0) {
    uint32_t chunk = remaining < MNAND_CHUNK_SIZE ? uint32_t(remaining) : MNAND_CHUNK_SIZE;
    DWORD got = 0;
    // A source shorter than the item would leave old bytes in the code area.
    if (!ReadFile(source.Get(), buffer.Get(), chunk, &got, nullptr) || got != chunk) {
      result = RESULT_READ_INPUT;
      break;
    }
    if ((result = WriteDriveBytes(drive.Get(), diskAddress + written, buffer.Get(), got, bytesPerSector,
                                  scratch.Get())))
      break;
    written += got;
    // The last chunk leaves here, before the unsigned subtraction could wrap and before Break is
    // polled, so a completed write is not reported as broken off. A length of 1,200,000 is written
    // as 524,288, 524,288 and 151,424 bytes.
    if (remaining <= MNAND_CHUNK_SIZE) break;
    remaining -= MNAND_CHUNK_SIZE;
    uint32_t percent = PercentDone(length - remaining, length);
    if (percent > shown) {
      // Held at 99 because 100 is shown only after the flush has succeeded.
      shown = percent > 99 ? 99 : percent;
      window.SetProgress(shown);
    }
    if (window.BreakRequested()) {
      result = RESULT_USER_BREAK;
      break;
    }
  }
  // A flush failure is reported only if nothing failed earlier, so the first cause is the one
  // returned.
  if (!FlushFileBuffers(drive.Get()) && result == RESULT_OK) result = RESULT_WRITE_DISK;
  if (result == RESULT_OK) window.SetProgress(100);
  return result;
}

int WriteAllMnandItems(const std::string& name, MnandWindow& window) {
  const UpdateSet& set = CurrentUpdateSet();
  if (set.count == 0) return RESULT_NO_UPDATE_ITEM;  // writing nothing is no success
  for (int i = 0; i < set.count; ++i) {
    UpdateItem copy = set.items[size_t(i)];
    copy.displayName = copy.filePath;
    // Progress runs from 0 to 100 anew for each item, and a Break ends the whole sequence because
    // its code is nonzero.
    if (int result = WriteMnandDisk(copy, name, window)) return result;
  }
  return RESULT_OK;
}

// The file name selects the item that supplies the address, while the length is the chosen file's
// own size.
int WriteChosenMnandFile(const std::string& name, MnandWindow& window) {
  std::string path, fileName;
  if (!ChooseUpdateFile(&path, &fileName)) return RESULT_OK;
  uint32_t group = 0;
  uint64_t address = 0;
  if (!FindUpdateItemByFileName(fileName.c_str(), &group, &address)) return RESULT_NO_UPDATE_ITEM;
  // Must precede the copy, which has no bound of its own. A path of exactly the limit is refused
  // too, as it would leave no room for the terminator.
  if (path.size() >= UPDATE_ITEM_PATH_SIZE) return RESULT_CANNOT_OPEN_INPUT;
  UpdateItem item;
  item.driveGroup = group;
  item.driveAddress = address;
  std::copy(path.begin(), path.end(), item.filePath.begin());
  item.displayName = item.filePath;
  item.fileOffset = 0;
  item.length = GetFileSize64(item.filePath.data());
  item.bootCodeFlag = 0;
  return WriteMnandDisk(item, name, window);
}
