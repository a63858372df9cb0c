// Reading from the device's drives: the marker check before an auto-run update, and copying a
// drive range into a file.
#include <cctype>
#include <cstring>

#include "tools/pcflasher/device_protocol.h"
#include "tools/pcflasher/engine_window.h"
#include "tools/pcflasher/owned_resources.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"

namespace {

// Readers open the drive shared and buffered, so any offset can be read.
HANDLE OpenDriveToRead(int number) { return OpenPhysicalDrive(number, PROTOCOL_DRIVE_SHARING, FILE_FLAG_RANDOM_ACCESS); }

// Compares at most MARKER_COMPARED_CHARS characters, without regard to case. Each text ends at its
// first NUL or at that limit, so two longer texts match when their compared parts do, while a
// marker that is only the beginning of the other fails on the length.
bool SameMarker(const char* onDevice, const char* expected) {
  size_t n = strnlen(onDevice, MARKER_COMPARED_CHARS), m = strnlen(expected, MARKER_COMPARED_CHARS);
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(onDevice[i])) != std::tolower(static_cast<unsigned char>(expected[i])))
      return false;
  return true;
}

// A new file, or with the user's Yes the existing one emptied.
HANDLE CreateOutputFile(const char* name) {
  auto create = [name](DWORD disposition) {
    return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_FLAG_RANDOM_ACCESS, nullptr);
  };
  // CREATE_NEW fails on an existing file instead of emptying it, which leaves room to ask first.
  // With a No, or with no window to ask, the file stays as it was and the caller gets an invalid
  // handle.
  HANDLE file = create(CREATE_NEW);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && AskYesNo(QUESTION_OVERWRITE))
    file = create(CREATE_ALWAYS);
  return file;
}

}  // namespace

int CheckMarker(int drive, uint64_t offset, const char* text) {
  if (drive == 0) return RESULT_CANNOT_OPEN_DRIVE;
  HANDLE h = OpenDriveToRead(drive);
  if (h == INVALID_HANDLE_VALUE) return RESULT_CANNOT_OPEN_DRIVE;
  if (!IdentifyDevice(h)) {
    CloseHandle(h);
    return RESULT_NO_DEVICE;
  }
  // The extra byte stays zero, so the text is terminated even when the read fills all of
  // MARKER_READ_SIZE.
  char onDevice[MARKER_READ_SIZE + 1] = {};
  DWORD done = 0;
  ShowDeviceProgress(h, 0);
  bool read = SeekFile(h, offset);
  ShowDeviceProgress(h, 0);
  read = read && ReadFile(h, onDevice, MARKER_READ_SIZE, &done, nullptr);
  CloseHandle(h);
  if (!read) return RESULT_READ_DISK;
  return SameMarker(onDevice, text ? text : "") ? RESULT_OK : RESULT_WRONG_DEVICE;
}

// Stops at the first drive whose check fails and returns that result. Zero slots are unused, so a
// group without drives gives RESULT_OK.
int CheckMarkerOnGroup(uint32_t group, uint64_t offset, const char* text) {
  if (group >= DRIVE_GROUPS) return RESULT_BAD_DRIVE_ID;
  for (uint8_t drive : CurrentEngineState().driveGroups[group])
    if (drive != 0)
      if (int result = CheckMarker(drive, offset, text)) return result;
  return RESULT_OK;
}

// `deviceIndex` counts from 0 through foundDrives in scan order and is not the physical drive
// number. The state must come from an earlier ScanDevices.
int ReadDriveToFile(int deviceIndex, uint64_t offset, uint64_t length, const char* fileName) {
  const EngineState& state = CurrentEngineState();
  if (deviceIndex < 0 || uint32_t(deviceIndex) >= state.foundCount) return RESULT_BAD_DRIVE_ID;
  OwnedBuffer buffer(WRITER_CHUNK_SIZE);
  if (!buffer.Get()) return RESULT_NO_MEMORY;
  OwnedHandle file(CreateOutputFile(fileName));
  if (!file.Valid()) return RESULT_CANNOT_OPEN_OUTPUT;
  int number = state.foundDrives[size_t(deviceIndex)];
  if (number == 0) return RESULT_CANNOT_OPEN_DRIVE;
  OwnedHandle drive(OpenDriveToRead(number));
  if (!drive.Valid()) return RESULT_CANNOT_OPEN_DRIVE;
  if (!IdentifyDevice(drive.Get())) return RESULT_NO_DEVICE;

  if (!SeekFile(drive.Get(), offset)) return RESULT_READ_DISK;
  ShowDeviceProgress(drive.Get(), 0);
  SetReadProgress(0);
  uint32_t shown = 0;
  uint64_t remaining = length;
  // Each pass reads a full chunk but writes only `keep` bytes. For a length of 40,000 the passes
  // write 16,384, 16,384 and 7,232 bytes, with 40 and 81 percent shown between them.
  while (remaining > 0) {
    DWORD got = 0, written = 0;
    uint32_t keep = remaining < WRITER_CHUNK_SIZE ? uint32_t(remaining) : WRITER_CHUNK_SIZE;
    // The range ending past the drive's end is a failed read, not a file padded with old bytes.
    if (!ReadFile(drive.Get(), buffer.Get(), WRITER_CHUNK_SIZE, &got, nullptr) || got < keep) return RESULT_READ_DISK;
    if (!WriteFile(file.Get(), buffer.Get(), keep, &written, nullptr) || written != keep) return RESULT_WRITE_OUTPUT;
    // Leaves before the subtraction, which would wrap the unsigned `remaining` on a short last
    // chunk.
    if (remaining <= WRITER_CHUNK_SIZE) break;
    remaining -= WRITER_CHUNK_SIZE;
    uint32_t percent = PercentDone(length - remaining, length);
    // The device, the window and the Break flag are reached only when the whole percent grows. In
    // a 1 GiB range that is about every 655 chunks.
    if (percent > shown) {
      shown = percent;
      ShowDeviceProgress(drive.Get(), percent);
      SetReadProgress(percent);
      if (IsReadBreakRequested()) break;  // the file keeps what was copied
    }
  }
  return RESULT_OK;
}

// The scan rebuilds the engine state, so `deviceIndex` refers to the order found now, not to that
// of an earlier scan.
int ReadDrive(int deviceIndex, uint64_t offset, uint64_t length, const char* fileName) {
  if (ScanDevices() == 0) return RESULT_NO_DEVICE;
  return ReadDriveToFile(deviceIndex, offset, length, fileName);
}
