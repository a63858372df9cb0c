// A removable managed-NAND disk laid out for a device: the first sector's partition table with a
// raw code area before the data partition, the update items written into that area with plain
// sector writes, and two copies of the boot code near the disk's end. No device command is sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/pcflasher/update_set.h"

inline constexpr uint32_t MNAND_SECTOR_BYTES = 512;  // the first sector and the reserved-space test
inline constexpr uint64_t MNAND_RAW_OFFSET = 0x100000;    // items sit 1 MiB into the disk
inline constexpr uint64_t MNAND_EXTRA_SPACE = 0x200000;   // 1 MiB before the code, 1 MiB after the partition
inline constexpr uint32_t MNAND_CHUNK_SIZE = 524288;
inline constexpr uint64_t MNAND_BOOT_COPY_SIZE = 8192;
inline constexpr uint64_t MNAND_BOOT_COPY_NEAR_END = 0x2400;
inline constexpr uint64_t MNAND_BOOT_COPY_FAR_END = 0x82400;
inline constexpr uint64_t MNAND_BOOT_ADDRESS = 512;
inline constexpr uint64_t MNAND_SECOND_LAYOUT_BOOT_ADDRESS = 2048;
inline constexpr int64_t CPU_TYPE_SECOND_LAYOUT = 3;
inline constexpr const char* IMAGE_GENERATION_SECTION = "Image Generation";
inline constexpr const char* CPU_TYPE_KEY = "CPUType";
inline constexpr const char* MNAND_DRIVE_NAME_FORMAT = "PHYSICALDRIVE%d";
inline constexpr int MNAND_DRIVES = 10;  // physical drives 0 to 9

inline constexpr int MESSAGE_NO_MNAND = 135;
inline constexpr int QUESTION_RESERVED_SPACE = 136;
inline constexpr int QUESTION_NEW_TABLE = 137;
inline constexpr int MESSAGE_MNAND_TOO_SMALL = 138;
inline constexpr int RESULT_READ_BOOT_CODE = 139;
inline constexpr int RESULT_USER_BREAK = 126;
inline constexpr int QUESTION_WRITE_MNAND = 140;  // names the disk and its size

inline constexpr size_t PARTITION_TABLE_OFFSET = 446;
inline constexpr size_t PARTITION_ENTRY_SIZE = 16;
inline constexpr int PARTITION_ENTRIES = 4;
inline constexpr size_t SIGNATURE_OFFSET = 510;
inline constexpr uint16_t SECTOR_SIGNATURE = 0xAA55;

using FirstSector = std::array<uint8_t, MNAND_SECTOR_BYTES>;

struct PartitionEntry {
  uint8_t bootIndicator = 0;
  uint8_t startHead = 0;
  uint16_t startCylinderSector = 0;
  uint8_t systemId = 0;
  uint8_t endHead = 0;
  uint16_t endCylinderSector = 0;
  uint32_t logicalStart = 0;
  uint32_t sectorCount = 0;
};

PartitionEntry DecodePartitionEntry(const FirstSector& sector, int index);  // index 0-3
void EncodePartitionEntry(FirstSector* sector, int index, const PartitionEntry& entry);
// Valid: the first four bytes 0 and the signature at 510.
bool IsValidMnandSector(const FirstSector& sector);
// Partition 1 for `neededSize` bytes of code area on a disk of `diskSize` bytes; the other entries
// stay. With the second layout the entry is the fixed one that layout expects.
void BuildPartitionOne(FirstSector* sector, uint64_t neededSize, uint64_t diskSize, uint32_t bytesPerSector,
                       int64_t cpuType);
// The bytes before partition 1 less the first sector; 0 for a partition that starts at sector 0.
uint64_t ReservedSpace(const FirstSector& sector);

// The largest (drive address + length) over the current set's items that aren't boot code.
uint64_t MnandCodeSize();
int64_t ReadCpuType();  // "Image Generation" / "CPUType", 1 by default

// A disk as the writer opens it: "\\.\<name>".
std::string MnandDrivePath(const std::string& name);
struct MnandDiskInfo {
  bool opened = false;
  uint64_t size = 0;  // 0 when the query failed
  uint32_t bytesPerSector = MNAND_SECTOR_BYTES;
  FirstSector firstSector{};  // zeros when the read failed
};
MnandDiskInfo ReadMnandDisk(const std::string& name);
// The disk opens and its geometry reports removable media.
bool IsRemovableMnandDrive(const std::string& name);

// What the preparation and the writer reach of their window; called from the thread that runs them.
class MnandWindow {
 public:
  virtual ~MnandWindow() = default;
  virtual bool AskYesNo(int id, const std::string& text) = 0;  // true for Yes
  virtual void ShowError(int id) = 0;
  virtual void ShowFirstSector(const FirstSector& sector) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetProgress(uint32_t percent) = 0;
  virtual bool BreakRequested() = 0;
};

// The confirmation asked before anything is written to `name`.
std::string WriteMnandQuestion(const std::string& name, uint64_t diskSize);

// Checks the room, asks, and lays out the first sector where needed; true when writing may start.
bool PrepareMnandDisk(const std::string& name, uint64_t codeSize, MnandWindow& window);
// Writes one item into the raw area (or a boot item to its places); 0 or a result code.
int WriteMnandDisk(const UpdateItem& item, const std::string& name, MnandWindow& window);
// Every item of the current set in order, stopping at the first failure.
int WriteAllMnandItems(const std::string& name, MnandWindow& window);
// The item of a chosen file, written as a plain item; 0 when the choice is cancelled, 114 without its item.
int WriteChosenMnandFile(const std::string& name, MnandWindow& window);
