// Writing one update item to every drive of its group: a writer thread per drive, 16,384-byte
// chunks as sector writes or as boot-code packets, with the progress in the window and on the device.
#include <cstdio>
#include <cstring>

#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/device_protocol.h"
#include "tools/pcflasher/engine_window.h"
#include "tools/pcflasher/owned_resources.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"

namespace {

bool ReadAt(HANDLE drive, uint64_t position, uint8_t* into, uint32_t n) {
  DWORD done = 0;
  return SeekFile(drive, position) && ReadFile(drive, into, n, &done, nullptr) && done == n;
}

// A failed write goes again from the same position, at once.
int WriteAt(HANDLE drive, uint64_t position, const uint8_t* data, uint32_t n) {
  for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
    DWORD done = 0;
    if (SeekFile(drive, position) && WriteFile(drive, data, n, &done, nullptr) && done == n) return RESULT_OK;
  }
  return RESULT_WRITE_DISK;
}

// A device that doesn't show progress still updates; one that no longer answers at all is gone,
// and what follows would be written to a drive nobody confirms: 104.
int ShowProgress(HANDLE drive, uint32_t percent) {
  if (ShowProgressOnDevice(drive, percent) == DeviceAnswer::NoReply) return RESULT_NO_DEVICE;
  SetUpdateProgress(percent);
  return RESULT_OK;
}

// Opens the drive and waits until it identifies: a fresh open and 100 ms between the tries.
int OpenIdentifiedDrive(int number, OwnedHandle* drive) {
  drive->Reset(OpenPhysicalDrive(number, FILE_SHARE_READ));
  if (!drive->Valid()) return RESULT_CANNOT_OPEN_DRIVE;
  for (int attempt = 1; !IdentifyDevice(drive->Get()); ++attempt) {
    if (attempt == IDENTIFY_ATTEMPTS) return RESULT_NO_DEVICE;
    drive->Reset();
    Sleep(WRITER_PAUSE_MS);
    drive->Reset(OpenPhysicalDrive(number, FILE_SHARE_READ));
    if (!drive->Valid()) return RESULT_CANNOT_OPEN_DRIVE;
  }
  return RESULT_OK;
}

int RunWriter(const WriterJob& job) {
  const uint64_t length = job.length;
  const bool bootCode = job.bootCodeFlag != 0;
  OwnedBuffer buffer(WRITER_CHUNK_SIZE);
  if (!buffer.Get()) return RESULT_NO_MEMORY;
  OwnedHandle source(CreateFileA(job.filePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_RANDOM_ACCESS, nullptr));
  if (!source.Valid()) return RESULT_CANNOT_OPEN_INPUT;
  if (!SeekFile(source.Get(), job.fileOffset)) return RESULT_READ_INPUT;
  char status[300];
  std::snprintf(status, sizeof status, UPDATING_STATUS_FORMAT, job.displayName ? job.displayName : "");
  SetStatusText(status);
  // The packets carry whole 256-byte pieces at 16-bit offsets: other boot code could not arrive
  // whole, yet its commit would claim it had.
  if (bootCode && (length % DEVICE_PACKET_DATA_SIZE != 0 || length > BOOT_CODE_LIMIT)) return RESULT_SEND_BOOT_CODE;
  if (job.driveNumber == 0) return RESULT_CANNOT_OPEN_DRIVE;
  OwnedHandle driveHandle;
  if (int result = OpenIdentifiedDrive(job.driveNumber, &driveHandle)) return result;
  HANDLE drive = driveHandle.Get();

  uint32_t sector = DriveSectorSize(drive);
  bool partialSectors = job.driveAddress % sector || length % sector || WRITER_CHUNK_SIZE % sector;
  OwnedBuffer scratch(!bootCode && partialSectors ? WRITER_CHUNK_SIZE + 2 * sector : 0);
  if (!bootCode && partialSectors && !scratch.Get()) return RESULT_NO_MEMORY;

  Sleep(WRITER_PAUSE_MS);
  if (ShowProgressOnDevice(drive, 0) == DeviceAnswer::NoReply) return RESULT_NO_DEVICE;
  Sleep(WRITER_PAUSE_MS);
  SetUpdateProgress(0);
  uint32_t shown = 0;

  int result = RESULT_OK;
  uint64_t remaining = length, sent = 0;
  while (remaining > 0) {
    uint32_t chunk = remaining < WRITER_CHUNK_SIZE ? uint32_t(remaining) : WRITER_CHUNK_SIZE;
    DWORD got = 0;
    // A source shorter than the item's length would leave a gap on the drive: a failed read.
    if (!ReadFile(source.Get(), buffer.Get(), chunk, &got, nullptr) || got != chunk) {
      result = RESULT_READ_INPUT;
      break;
    }
    UnscramblePayload(buffer.Get(), got);
    if (bootCode) {
      if (!SendBootCodePackets(drive, buffer.Get(), got, uint32_t(sent))) {
        result = RESULT_SEND_BOOT_CODE;
        break;
      }
    } else if ((result = WriteDriveBytes(drive, job.driveAddress + sent, buffer.Get(), got, sector, scratch.Get()))) {
      break;
    }
    sent += got;
    if (remaining <= WRITER_CHUNK_SIZE) {
      if (bootCode) {
        if (!CommitBootCode(drive, length)) result = RESULT_WRITE_BOOT_CODE;
        else result = ShowProgress(drive, 100);
      }
      break;
    }
    remaining -= WRITER_CHUNK_SIZE;
    uint32_t percent = PercentDone(length - remaining, length);
    if (percent > shown) {
      shown = percent > 99 ? 99 : percent;
      if ((result = ShowProgress(drive, shown))) break;
    }
  }

  FlushFileBuffers(drive);
  Sleep(WRITER_PAUSE_MS);
  if (result == RESULT_OK) {
    result = ShowProgress(drive, 100);
    Sleep(WRITER_PAUSE_MS);
  }
  return result;
}

}  // namespace

bool SeekFile(HANDLE file, uint64_t position) {
  LARGE_INTEGER to{LONGLONG(position)};
  return position <= uint64_t(INT64_MAX) && SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
}

uint32_t PercentDone(uint64_t done, uint64_t total) { return uint32_t((unsigned __int128)done * 100 / total); }

int WriteDriveBytes(HANDLE drive, uint64_t position, const uint8_t* data, uint32_t n, uint32_t sectorSize,
                    uint8_t* scratch) {
  uint64_t start = position - position % sectorSize, end = position + n;
  uint64_t wideEnd = end % sectorSize ? end + (sectorSize - end % sectorSize) : end;
  if (start == position && wideEnd == end) return WriteAt(drive, position, data, n);
  uint32_t span = uint32_t(wideEnd - start);
  bool headPartial = start != position, tailPartial = wideEnd != end;
  if (headPartial && !ReadAt(drive, start, scratch, sectorSize)) return RESULT_READ_DISK;
  // The last sector is read unless it is the first one, read just before.
  if (tailPartial && !(headPartial && span == sectorSize) &&
      !ReadAt(drive, wideEnd - sectorSize, scratch + span - sectorSize, sectorSize))
    return RESULT_READ_DISK;
  std::memcpy(scratch + (position - start), data, n);
  return WriteAt(drive, start, scratch, span);
}

DWORD DriveWriterThread(LPVOID job) { return DWORD(RunWriter(*static_cast<const WriterJob*>(job))); }

int WriteItemToDriveGroup(const UpdateItem& item) {
  if (item.driveGroup >= DRIVE_GROUPS) return RESULT_BAD_DRIVE_ID;
  std::array<WriterJob, DRIVE_GROUP_SIZE> jobs;  // they live until every writer has ended
  std::array<HANDLE, DRIVE_GROUP_SIZE> threads{};
  DWORD started = 0;
  bool refused = false;
  for (uint8_t drive : CurrentEngineState().driveGroups[item.driveGroup]) {
    if (drive == 0) continue;
    WriterJob& job = jobs[started];
    job.driveNumber = drive;
    job.driveAddress = item.driveAddress;
    job.fileOffset = item.fileOffset;
    job.length = item.length;
    job.filePath = item.filePath.data();
    job.displayName = item.displayName.data();
    job.bootCodeFlag = item.bootCodeFlag;
    HANDLE thread = CreateThread(nullptr, 0, DriveWriterThread, &job, 0, nullptr);
    // A drive without its writer would be reported written: the item fails once the others end.
    if (!thread) {
      refused = true;
      break;
    }
    threads[started++] = thread;
  }
  if (started > 0) WaitForMultipleObjects(started, threads.data(), TRUE, INFINITE);
  int result = RESULT_OK;
  for (DWORD i = 0; i < started; ++i) {
    DWORD code = RESULT_OK;
    if (!GetExitCodeThread(threads[i], &code)) code = RESULT_NO_MEMORY;
    if (result == RESULT_OK) result = int(code);
    CloseHandle(threads[i]);
  }
  return result == RESULT_OK && refused ? RESULT_NO_MEMORY : result;
}
