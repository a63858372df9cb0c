// The update engine: finds the devices among the physical drives, sorts their drives into three
// drive groups, writes update items to every drive of a group at once (a writer thread per drive),
// checks the marker on the device, copies a drive range into a file, and runs the full-tool and
// auto-run updates. Every procedure returns 0 or a result code (result_codes.h).
#pragma once

#include <array>
#include <cstdint>

#include "tools/pcflasher/platform/win32.h"
#include "tools/pcflasher/update_set.h"

inline constexpr int MAX_FOUND_DRIVES = 26;
inline constexpr int SCANNED_DRIVES = 9;  // physical drives 1 to 9; drive 0 is never looked at
inline constexpr int DRIVE_GROUPS = 3;
inline constexpr int DRIVE_GROUP_SIZE = 16;
inline constexpr uint32_t WRITER_CHUNK_SIZE = 16384;
inline constexpr DWORD WRITER_PAUSE_MS = 100;
inline constexpr int IDENTIFY_ATTEMPTS = 6;
inline constexpr int WRITE_ATTEMPTS = 7;
inline constexpr uint32_t MARKER_READ_SIZE = 4096;
inline constexpr size_t MARKER_COMPARED_CHARS = 15;
inline constexpr const char* UPDATING_STATUS_FORMAT = "Updating : %s";

// Process-wide and rebuilt by every scan. A group lists physical drive numbers; 0 bytes are gaps.
struct EngineState {
  uint32_t foundCount = 0;
  std::array<uint8_t, MAX_FOUND_DRIVES> foundDrives{};
  std::array<std::array<uint8_t, DRIVE_GROUP_SIZE>, DRIVE_GROUPS> driveGroups{};
};
EngineState& CurrentEngineState();

// The parameter of one writer thread, filled from the item for one drive.
struct WriterJob {
  int32_t driveNumber = 0;
  uint64_t driveAddress = 0;
  uint64_t fileOffset = 0;
  uint64_t length = 0;
  const char* filePath = nullptr;
  const char* displayName = nullptr;
  uint32_t bootCodeFlag = 0;
};

// Rebuilds the found drives and the groups; the number of the devices' drives found.
int ScanDevices();
// 0 or the first non-zero writer result in the group's order; 106 for a group of 3 or more.
int WriteItemToDriveGroup(const UpdateItem& item);
DWORD DriveWriterThread(LPVOID job);  // job: a WriterJob; the exit code is the result
// False when a drive of group 0 could not be told (it no longer opens or identifies).
bool SendFinishToAll();
bool ProbeDriveIndexSupport(int drive, uint32_t index);
int CheckMarker(int drive, uint64_t offset, const char* text);
int CheckMarkerOnGroup(uint32_t group, uint64_t offset, const char* text);
int ReadDriveToFile(int deviceIndex, uint64_t offset, uint64_t length, const char* fileName);
int ReadDrive(int deviceIndex, uint64_t offset, uint64_t length, const char* fileName);
int DiskScan(uint32_t disk);  // always 0
int RunUpdate();
int RunAutoRunUpdate();

// Writes n bytes at byte `position` of an unbuffered drive: whole sectors go straight from `data`
// (sector-aligned); a partial first or last sector is read first and the bytes laid over it in
// `scratch` (n + 2 sectors, aligned), so that exactly n bytes change. Each write is tried up to
// WRITE_ATTEMPTS times at its position. 0, 112 or 113.
int WriteDriveBytes(HANDLE drive, uint64_t position, const uint8_t* data, uint32_t n, uint32_t sectorSize,
                    uint8_t* scratch);
bool SeekFile(HANDLE file, uint64_t position);  // false beyond the 63-bit range
uint32_t PercentDone(uint64_t done, uint64_t total);  // truncated, without overflow
// The sector size an open drive reports (512 when it reports none).
uint32_t DriveSectorSize(HANDLE drive);
