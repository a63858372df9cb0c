/*
 * Builds an update package out of the running program and reads one back from it.
 * CreateAutoRunPackage writes in file order, the program, the items, the tutorial and then the
 * trailer, and notes each offset just before the data goes out; the data itself passes through
 * CopyPayload. LoadPackage finds the header at its fixed distance from the end of the program's
 * own file and fills the current update set, which CheckCodeCrc then verifies item by item. The
 * scrambling seed and the running CRC are process-wide: the seed must be set before a payload is
 * copied or checked, and two CRC runs must not overlap.
 */
#include "tools/pcflasher/auto_run_package.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/pcflasher/engine_window.h"
#include "tools/pcflasher/owned_resources.h"
#include "tools/pcflasher/platform/byte_order.h"
#include "tools/pcflasher/platform/desktop_user.h"
#include "tools/pcflasher/update_engine.h"

using namespace byteorder;

namespace {

// Atomic because other threads read it while it may be set. All 32 bits are kept, but the
// scrambling uses the low byte alone, so a seed of 0x100 would act like 0.
std::atomic<uint32_t> scrambling_seed{0};

// The CRC is used by one thread at a time: the package worker or the update worker.
uint16_t crc_value = 0;

// Entry i is the CRC of the single byte i, worked out from the highest bit down. For i = 1, 0x0100
// shifts to 0x8000 in seven steps; the eighth drops the top bit and XORs in the polynomial, giving
// 0x1021.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t c = uint16_t(i << 8);
    for (int bit = 0; bit < 8; ++bit) c = uint16_t(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint16_t, 256> CRC_TABLE = MakeCrcTable();

// The source may lack a NUL, so reading stops at fromSize, and at N - 1 to keep room for the
// terminator. The fill beforehand supplies that NUL and zeroes the rest.
template <size_t N>
void CopyTerminated(std::array<char, N>* to, const char* from, size_t fromSize) {
  to->fill('\0');
  std::memcpy(to->data(), from, strnlen(from, std::min(fromSize, N - 1)));
}

// Gives an empty string on failure. Opening that path then fails, so callers test the file handle
// and not the path.
std::string ProgramPath() {
  char path[4096];
  return GetModuleFileNameA(nullptr, path, sizeof path) ? std::string(path) : std::string();
}

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
}

// A move by zero bytes from the current place reports the position without changing it. On failure
// *at keeps its old value.
bool Position(HANDLE file, uint64_t* at) {
  LARGE_INTEGER here{0};
  if (!SetFilePointerEx(file, LARGE_INTEGER{0}, &here, FILE_CURRENT)) return false;
  *at = uint64_t(here.QuadPart);
  return true;
}

bool WriteAll(HANDLE file, const void* data, DWORD n) {
  DWORD done = 0;
  // A write that succeeds but stores fewer bytes counts as failed.
  return WriteFile(file, data, n, &done, nullptr) && done == n;
}

bool ReadAll(HANDLE file, void* data, DWORD n) {
  DWORD done = 0;
  // ReadFile also succeeds at the end of a file, with fewer bytes than asked for, so the count is
  // what reveals a file that is too short.
  return ReadFile(file, data, n, &done, nullptr) && done == n;
}

// The header of the package at the end of the open program file: 0, 113 or 120.
int ReadHeader(HANDLE program, AutoRunHeader* header) {
  // The size check comes before the subtraction, which would otherwise go below zero for a small
  // file. In a file of 100,000 bytes the header lies at 83,616.
  LARGE_INTEGER size{0};
  if (!GetFileSizeEx(program, &size) || size.QuadPart < AUTO_RUN_TRAILER_SIZE ||
      !SeekFile(program, uint64_t(size.QuadPart) - AUTO_RUN_TRAILER_SIZE))
    return RESULT_READ_DISK;
  AutoRunHeaderBytes bytes{};
  // Success leaves the position right behind the header, on the first item record, and LoadPackage
  // reads on from there.
  if (!ReadAll(program, bytes.data(), AUTO_RUN_HEADER_SIZE)) return RESULT_READ_DISK;
  *header = DecodeAutoRunHeader(bytes);
  return IsAutoRunHeader(*header) ? RESULT_OK : RESULT_ILLEGAL_AUTO_RUN_FILE;
}

// A new output file, or with the user's Yes the existing one replaced; a package runs as a program.
HANDLE CreatePackageFile(const char* path) {
  auto create = [path](DWORD disposition) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_HOST_PROGRAM, nullptr);
  };
  // Creating as new first means an existing file is not touched without the question. The error
  // code is read straight after the failed call, and deletion comes last in the condition, after
  // the Yes. On a No the invalid handle is returned.
  HANDLE file = create(CREATE_NEW);
  // The replaced file is made anew, so that it too gets a program's mode.
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && AskYesNo(QUESTION_OVERWRITE) &&
      DeleteFileA(path))
    file = create(CREATE_NEW);
  return file;
}

// A low byte of 0 would mean plain data, so the counter is read again until that byte is not 0.
// The result lies between 1 and 255.
uint32_t DrawSeed() {
  LARGE_INTEGER counter{0};
  do QueryPerformanceCounter(&counter);
  while ((counter.QuadPart & 0xFF) == 0);
  return uint32_t(counter.QuadPart & 0xFF);
}

void ShowStatus(const char* format, const char* text) {
  char status[300];
  // A long path is cut to the 299 characters that fit before the NUL.
  std::snprintf(status, sizeof status, format, text);
  SetStatusText(status);
}

}  // namespace

// Each field goes to a fixed offset in little-endian order, so the stored layout does not depend
// on how the compiler pads AutoRunHeader. A moved field must move in DecodeAutoRunHeader as well.
AutoRunHeaderBytes EncodeAutoRunHeader(const AutoRunHeader& h) {
  AutoRunHeaderBytes b{};
  std::memcpy(&b[0], h.text.data(), AUTO_RUN_HEADER_TEXT_SIZE);
  PutLe32(&b[32], h.headerSize);
  PutLe32(&b[36], h.itemCount);
  PutLe64(&b[40], h.markerOffset);
  std::memcpy(&b[48], h.markerText.data(), MARKER_TEXT_SIZE);
  PutLe32(&b[64], h.seed);
  PutLe32(&b[68], h.markerGroup);
  std::memcpy(&b[72], h.codeVersion.data(), CODE_VERSION_SIZE);
  PutLe64(&b[80], h.tutorialOffset);
  PutLe64(&b[88], h.tutorialLength);
  return b;  // bytes 96 to 127 stay 0
}
static_assert(48 + MARKER_TEXT_SIZE == 64 && 72 + CODE_VERSION_SIZE == 80 && 96 + 32 == AUTO_RUN_HEADER_SIZE,
              "AutoRunHeader layout is 128 bytes");

AutoRunHeader DecodeAutoRunHeader(const AutoRunHeaderBytes& b) {
  AutoRunHeader h;
  // Copied raw, unlike the two texts below, because IsAutoRunHeader compares all 32 bytes
  // including the NUL.
  std::memcpy(h.text.data(), &b[0], AUTO_RUN_HEADER_TEXT_SIZE);
  h.headerSize = GetLe32(&b[32]);
  h.itemCount = GetLe32(&b[36]);
  h.markerOffset = GetLe64(&b[40]);
  // Texts without their NUL are cut: 15 and 7 characters at most.
  CopyTerminated(&h.markerText, reinterpret_cast<const char*>(&b[48]), MARKER_TEXT_SIZE);
  h.seed = GetLe32(&b[64]);
  h.markerGroup = GetLe32(&b[68]);
  CopyTerminated(&h.codeVersion, reinterpret_cast<const char*>(&b[72]), CODE_VERSION_SIZE);
  h.tutorialOffset = GetLe64(&b[80]);
  h.tutorialLength = GetLe64(&b[88]);
  return h;
}

bool IsAutoRunHeader(const AutoRunHeader& h) {
  return std::memcmp(h.text.data(), AUTO_RUN_HEADER_TEXT, AUTO_RUN_HEADER_TEXT_SIZE) == 0 &&
         h.headerSize == AUTO_RUN_HEADER_SIZE;
}

void SetScramblingSeed(uint32_t seed) { scrambling_seed.store(seed); }

uint32_t GetScramblingSeed() { return scrambling_seed.load(); }

// Each byte is XORed with the scrambled byte before it, the first one with the seed: with seed 5,
// the bytes 1 and 2 become 4 and 6. The chain starts anew at each call, so the reader has to cut
// the data into the same chunks as the writer.
void ScramblePayload(uint8_t* buffer, size_t n) {
  uint8_t previous = uint8_t(GetScramblingSeed());
  if (previous == 0) return;
  for (size_t i = 0; i < n; ++i) previous = buffer[i] ^= previous;
}

void UnscramblePayload(uint8_t* buffer, size_t n) {
  uint8_t previous = uint8_t(GetScramblingSeed());
  if (previous == 0) return;
  for (size_t i = 0; i < n; ++i) {
    // The next byte needs the scrambled value, so it is saved before being overwritten. With seed
    // 5, 4 gives 4 ^ 5 = 1, and then 6 gives 6 ^ 4 = 2.
    uint8_t scrambled = buffer[i];
    buffer[i] ^= previous;
    previous = scrambled;
  }
}

void Crc16Reset() { crc_value = 0; }

void Crc16Update(const uint8_t* bytes, size_t n) {
  // The high byte of the CRC and the new byte select the table entry, while the low byte moves up.
  // From 0, the byte 1 gives 0x1021. The value carries over between calls, so data may arrive in
  // pieces.
  for (size_t i = 0; i < n; ++i) crc_value = uint16_t(crc_value << 8 ^ CRC_TABLE[(crc_value >> 8 ^ bytes[i]) & 0xFF]);
}

uint16_t Crc16Get() { return crc_value; }

// Appends at the package's current position and leaves it behind the new data. *crc is set on
// success alone. An empty source writes nothing and gives a CRC of 0.
int CopyPayload(HANDLE package, const char* sourcePath, uint16_t* crc) {
  OwnedBuffer buffer(PAYLOAD_CHUNK_SIZE);
  if (!buffer.Get()) return RESULT_NO_MEMORY;
  OwnedHandle source(OpenForReading(sourcePath));
  if (!source.Valid()) return RESULT_CANNOT_OPEN_INPUT;
  LARGE_INTEGER size{0};
  if (!GetFileSizeEx(source.Get(), &size)) return RESULT_READ_INPUT;
  ShowStatus(SAVING_STATUS_FORMAT, sourcePath);
  Crc16Reset();
  SetUpdateProgress(0);
  const uint64_t total = uint64_t(size.QuadPart);
  uint64_t remaining = total;
  uint32_t shown = 0;
  while (remaining > 0) {
    DWORD chunk = remaining < PAYLOAD_CHUNK_SIZE ? DWORD(remaining) : PAYLOAD_CHUNK_SIZE;
    // A source that shrank since its size was taken is a failed read, not a short payload.
    if (!ReadAll(source.Get(), buffer.Get(), chunk)) return RESULT_READ_INPUT;
    // The CRC is taken before scrambling, which works in place, so it describes the plain data.
    // CheckCodeCrc likewise unscrambles before it sums.
    Crc16Update(buffer.Get(), chunk);
    ScramblePayload(buffer.Get(), chunk);
    if (!WriteAll(package, buffer.Get(), chunk)) return RESULT_WRITE_DISK;
    // The last chunk ends the loop here, since taking a full chunk size off a smaller remainder
    // would wrap around. A source of 40,000 bytes goes out as 16,384, 16,384 and 7,232.
    if (remaining <= PAYLOAD_CHUNK_SIZE) {
      SetUpdateProgress(100);
      break;
    }
    remaining -= PAYLOAD_CHUNK_SIZE;
    uint32_t percent = PercentDone(total - remaining, total);
    if (percent > shown) SetUpdateProgress(shown = percent);
  }
  *crc = Crc16Get();
  return RESULT_OK;
}

int CreateAutoRunPackage(const char* outputPath) {
  const UpdateSet& set = CurrentUpdateSet();
  std::string program = ProgramPath();
  OwnedHandle out(CreatePackageFile(outputPath));
  if (!out.Valid()) return RESULT_CANNOT_OPEN_OUTPUT;
  uint16_t crc = 0;
  // The program copy must stay plain, or the package could not run.
  SetScramblingSeed(0);
  if (int result = CopyPayload(out.Get(), program.c_str(), &crc)) return result;

  uint32_t seed = DrawSeed();
  // The records are copies, so the offsets, CRCs and cleared paths written below do not alter the
  // current update set.
  std::vector<UpdateItem> records(size_t(set.count));
  for (int i = 0; i < set.count; ++i) {
    UpdateItem& record = records[size_t(i)];
    record = set.items[size_t(i)];
    if (!Position(out.Get(), &record.fileOffset)) return RESULT_WRITE_DISK;
    SetScramblingSeed(seed);
    int result = CopyPayload(out.Get(), record.filePath.data(), &record.crc);
    // The seed goes back to 0 before the result is tested, so an error return does not leave
    // scrambling on, and the tutorial is later written plain.
    SetScramblingSeed(0);
    if (result) return result;
  }

  AutoRunHeader header;
  std::memcpy(header.text.data(), AUTO_RUN_HEADER_TEXT, AUTO_RUN_HEADER_TEXT_SIZE);
  header.itemCount = uint32_t(set.count);
  header.markerOffset = set.marker.offset;
  header.markerText = set.marker.text;
  header.codeVersion = set.codeVersion;
  header.markerGroup = set.marker.driveGroup;
  header.seed = seed;

  std::string tutorial = std::string(".\\") + TUTORIAL_FILE_NAME;
  if (!Position(out.Get(), &header.tutorialOffset)) return RESULT_WRITE_DISK;
  int tutorialResult = CopyPayload(out.Get(), tutorial.c_str(), &crc);
  // A missing tutorial is allowed. CopyPayload then returns before writing, the position has not
  // moved, and the length below comes out as 0.
  if (tutorialResult != RESULT_OK && tutorialResult != RESULT_CANNOT_OPEN_INPUT) return tutorialResult;
  uint64_t headerAt = 0;
  if (!Position(out.Get(), &headerAt)) return RESULT_WRITE_DISK;
  header.tutorialLength = headerAt - header.tutorialOffset;

  AutoRunHeaderBytes headerBytes = EncodeAutoRunHeader(header);
  if (!WriteAll(out.Get(), headerBytes.data(), AUTO_RUN_HEADER_SIZE)) return RESULT_WRITE_DISK;
  for (UpdateItem& record : records) {
    record.filePath[0] = '\0';  // the package's own path stands in when it is loaded
    UpdateItemBytes bytes = EncodeUpdateItem(record);
    if (!WriteAll(out.Get(), bytes.data(), UPDATE_ITEM_SIZE)) return RESULT_WRITE_DISK;
  }
  // The padding puts the header exactly 16,384 bytes before the end, where ReadHeader looks. Ten
  // items take 128 + 10 * 562 = 5,748 bytes and leave 10,636 to fill. A trailer that would leave
  // no padding is refused.
  uint64_t trailer = AUTO_RUN_HEADER_SIZE + uint64_t(records.size()) * UPDATE_ITEM_SIZE;
  if (trailer >= AUTO_RUN_TRAILER_SIZE) return RESULT_AUTO_RUN_SIZE;
  std::vector<uint8_t> padding(AUTO_RUN_TRAILER_SIZE - trailer, 0);
  if (!WriteAll(out.Get(), padding.data(), DWORD(padding.size()))) return RESULT_WRITE_DISK;
  return RESULT_OK;
}

bool IsAutoRunPackage() {
  SetUpdateItemCount(0);
  OwnedHandle program(OpenForReading(ProgramPath().c_str()));
  AutoRunHeader header;
  if (!program.Valid() || ReadHeader(program.Get(), &header) != RESULT_OK) return false;
  SetCodeVersion(header.codeVersion.data());
  return true;
}

int LoadPackage() {
  UpdateSet& set = CurrentUpdateSet();
  // The count is set to the real number after the last record has been read, so a load that fails
  // halfway leaves no items in the set.
  set.count = 0;
  // Stores the code as well as returning it; the returns below go through this so that
  // PackageLoadResult agrees with them.
  auto result = [&set](int code) { return set.loadResult = code; };
  std::string program = ProgramPath();
  OwnedHandle file(OpenForReading(program.c_str()));
  if (!file.Valid()) return result(RESULT_CANNOT_OPEN_OUTPUT);
  AutoRunHeader header;
  if (int code = ReadHeader(file.Get(), &header)) return result(code);
  // The table holds ten items; a larger count is no package this tool wrote.
  if (header.itemCount > uint32_t(MAX_UPDATE_ITEMS)) return result(RESULT_ILLEGAL_AUTO_RUN_FILE);
  SetMarker(header.markerGroup, header.markerOffset, header.markerText.data());
  SetCodeVersion(header.codeVersion.data());
  // Stays set after loading, because CheckCodeCrc unscrambles the items with it.
  SetScramblingSeed(header.seed);
  for (uint32_t i = 0; i < header.itemCount; ++i) {
    UpdateItemBytes bytes{};
    if (!ReadAll(file.Get(), bytes.data(), UPDATE_ITEM_SIZE)) return result(RESULT_READ_DISK);
    UpdateItem& item = set.items[i];
    item = DecodeUpdateItem(bytes);
    // The rest of the stored path after its zeroed first byte stays as the table held it.
    std::memcpy(item.filePath.data(), program.c_str(), std::min(program.size() + 1, item.filePath.size() - 1));
    // Numbers start at 0, so the first item is shown as "System Code Part0".
    std::snprintf(item.displayName.data(), item.displayName.size(), PACKAGE_ITEM_NAME_FORMAT, int(i));
  }
  set.count = int(header.itemCount);
  return result(RESULT_OK);
}

int PackageLoadResult() { return CurrentUpdateSet().loadResult; }

int CheckCodeCrc(const UpdateItem& item) {
  OwnedBuffer buffer(PAYLOAD_CHUNK_SIZE);
  if (!buffer.Get()) return RESULT_NO_MEMORY;
  OwnedHandle file(OpenForReading(item.filePath.data()));
  if (!file.Valid() || !SeekFile(file.Get(), item.fileOffset)) return RESULT_CANNOT_OPEN_INPUT;
  ShowStatus(CHECKING_STATUS_FORMAT, item.displayName.data());
  Crc16Reset();
  SetUpdateProgress(0);
  int result = RESULT_OK;
  uint64_t remaining = item.length;
  uint32_t shown = 0;
  while (remaining > 0) {
    // The chunks must be those of CopyPayload, because the scrambling chain starts anew with each.
    DWORD chunk = remaining < PAYLOAD_CHUNK_SIZE ? DWORD(remaining) : PAYLOAD_CHUNK_SIZE, got = 0;
    bool read = ReadFile(file.Get(), buffer.Get(), chunk, &got, nullptr);
    UnscramblePayload(buffer.Get(), got);
    Crc16Update(buffer.Get(), got);
    // A record that runs past the end of the package is a failed read.
    if (!read || got != chunk) {
      result = RESULT_READ_INPUT;
      break;
    }
    remaining -= chunk;
    // The last chunk alone shows 100; before it the value is held at 99 or less.
    uint32_t percent = remaining == 0 ? 100 : std::min<uint32_t>(99, PercentDone(item.length - remaining, item.length));
    if (percent > shown) SetUpdateProgress(shown = percent);
  }
  // A CRC mismatch takes precedence over a failed read, so a cut-off item reports RESULT_CODE_CRC
  // unless the bytes read so far happen to match.
  return Crc16Get() != item.crc ? RESULT_CODE_CRC : result;
}

std::string TutorialPath() {
  char dir[4096];
  DWORD n = GetTempPathA(sizeof dir, dir);
  // When the buffer is too small, GetTempPathA returns the size it needs, so a value from the
  // buffer size up means no path was written.
  if (n == 0 || n >= sizeof dir) return std::string();
  return std::string(dir) + TUTORIAL_FILE_NAME;
}

int ExtractTutorial() {
  SetUpdateItemCount(0);
  OwnedHandle program(OpenForReading(ProgramPath().c_str()));
  if (!program.Valid()) return RESULT_CANNOT_OPEN_OUTPUT;
  AutoRunHeader header;
  if (int code = ReadHeader(program.Get(), &header)) return code;
  if (header.tutorialLength == 0) return RESULT_READ_TUTOR;
  std::string path = TutorialPath();
  if (path.empty()) return RESULT_CREATE_TUTOR;
  // An old file goes first; a link planted at the name goes itself and its target stays as it is.
  DeleteFileA(path.c_str());
  // CREATE_NEW makes this fail if something still exists at the name, so the write does not go
  // into a file that could not be deleted.
  OwnedHandle out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.Valid()) return RESULT_CREATE_TUTOR;
  // Under sudo the caller opens it.
  if (!winhost::GiveToDesktopUser(path)) return RESULT_CREATE_TUTOR;
  OwnedBuffer buffer(PAYLOAD_CHUNK_SIZE);
  if (!buffer.Get()) return RESULT_NO_MEMORY;
  // ReadHeader left the position in the trailer, so it has to move back to the tutorial.
  if (!SeekFile(program.Get(), header.tutorialOffset)) return RESULT_READ_TUTOR;
  for (uint64_t remaining = header.tutorialLength; remaining > 0;) {
    DWORD chunk = remaining < PAYLOAD_CHUNK_SIZE ? DWORD(remaining) : PAYLOAD_CHUNK_SIZE;
    // The bytes are passed on as they are, since the tutorial was written with seed 0.
    if (!ReadAll(program.Get(), buffer.Get(), chunk)) return RESULT_READ_TUTOR;
    if (!WriteAll(out.Get(), buffer.Get(), chunk)) return RESULT_WRITE_TUTOR;
    remaining -= chunk;
  }
  return RESULT_OK;
}
