/*
 * Keeps the one process-wide update set: the items to write, the marker and the code version.
 * LoadSettings fills it from the settings file or hands over to the package loader, the setters
 * and getters serve the dialogs, and the update procedures read it through CurrentUpdateSet. Size
 * and boot code flag are derived from an item's path whenever the path is loaded or set here.
 * Items also convert to and from a fixed 562-byte record. Nothing here takes a lock, so callers on
 * several threads have to coordinate their own access.
 */
#include "tools/pcflasher/update_set.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/platform/byte_order.h"
#include "tools/pcflasher/platform/win32.h"

using namespace byteorder;

namespace {

// The path field is 261 bytes (554 - 293 in the record), which leaves 260 characters and a NUL.
constexpr size_t MAX_PATH_CHARS = UPDATE_ITEM_PATH_SIZE - 1;
constexpr DWORD ITEM_TEXT_SIZE = 1024;  // up to 1,023 characters and a NUL

// Cuts the text to the smaller of `most` and N - 1 characters. Zeroing the array first guarantees
// the NUL and leaves no remains of a longer old text; it also means `from` must not point into the
// same array.
template <size_t N>
void CopyText(std::array<char, N>* to, const char* from, size_t most) {
  size_t n = std::min(std::strlen(from), std::min(most, N - 1));
  to->fill('\0');
  std::memcpy(to->data(), from, n);
}

bool EndsWithIgnoringCase(const char* text, const char* tail) {
  size_t n = std::strlen(text), m = std::strlen(tail);
  if (m > n) return false;  // a shorter text is never read before its start
  for (size_t i = 0; i < m; ++i)
    if (std::tolower(static_cast<unsigned char>(text[n - m + i])) != std::tolower(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

// The cast matters: isspace is undefined for negative values, which a plain char above 127 can
// have.
bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Gives -1 for anything else, including the NUL, which is what ends the digit loop in ReadNumber
// at the end of the text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A signed number in `base` at *p, as scanf reads it; false when there is no digit.
bool ReadNumber(const char** p, unsigned base, bool* negative, uint64_t* magnitude) {
  // Works on a copy of the position, so a failed read leaves *p where it was; only *negative may
  // have changed.
  const char* s = *p;
  while (Blank(*s)) ++s;
  *negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  // The prefix is skipped only if a hex digit follows: "0x1F" gives 31, while "0xg" gives 0 and
  // stops at the x.
  if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexValue(s[2]) >= 0) s += 2;
  const char* digits = s;
  uint64_t v = 0;
  // Too large a number sticks at the 64-bit maximum instead of wrapping. The test against (max -
  // d) / base is made before multiplying, as the product itself could overflow.
  for (int d; (d = HexValue(*s)) >= 0 && unsigned(d) < base; ++s)
    v = v > (std::numeric_limits<uint64_t>::max() - unsigned(d)) / base ? std::numeric_limits<uint64_t>::max()
                                                                         : v * base + unsigned(d);
  if (s == digits) return false;
  *magnitude = v;
  *p = s;
  return true;
}

// The item text "path group address" read like "%s%d%llx", with a bound on the path: the fields up
// to the first one that doesn't parse are taken, the others keep what the record held. A path over
// 260 characters counts as a field that doesn't parse.
void ParseItemText(const char* text, UpdateItem* item) {
  // For example, "a.bin 1 0x8000" gives path "a.bin", group 1 and address 32768. A blank ends the
  // path, so a path containing spaces can't be expressed.
  const char* p = text;
  while (Blank(*p)) ++p;
  const char* path = p;
  while (*p && !Blank(*p)) ++p;
  size_t length = size_t(p - path);
  if (length == 0 || length > MAX_PATH_CHARS) return;
  item->filePath.fill('\0');
  std::memcpy(item->filePath.data(), path, length);

  bool negative = false;
  uint64_t v = 0;
  if (!ReadNumber(&p, 10, &negative, &v)) return;
  // Held to the range of a 32-bit signed number; a negative group stays out of range (106 later).
  int64_t group = int64_t(std::min<uint64_t>(v, uint64_t(1) << 31));
  // Limiting the magnitude to 2^31 first makes the negation exact: -2147483648 still fits, while
  // +2147483648 becomes 2147483647.
  group = std::clamp<int64_t>(negative ? -group : group, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max());
  item->driveGroup = uint32_t(int32_t(group));
  if (!ReadNumber(&p, 16, &negative, &v)) return;
  // A negative address wraps modulo 2^64, so "-1" becomes 0xFFFFFFFFFFFFFFFF.
  item->driveAddress = negative ? uint64_t(0) - v : v;
}

// Integers of the settings file: a negative value reads as 0.
int64_t ReadSetting(const char* section, const char* key) {
  // A missing key also gives 0, so without a settings file the set loads with no items.
  return std::max<int64_t>(0, GetPrivateProfileIntA(section, key, 0, SETTINGS_FILE));
}

// Call it after filePath is set, since size and flag come from that path. A file that can't be
// opened gets length 0, with no error reported.
void MeasureItem(UpdateItem* item) {
  item->recordSize = UPDATE_ITEM_SIZE;
  item->fileOffset = 0;
  item->length = GetFileSize64(item->filePath.data());
  item->bootCodeFlag = IsBootCodeFile(item->filePath.data()) ? 1 : 0;
}

}  // namespace

// Places the fields byte by byte at fixed offsets, so the record depends neither on the compiler's
// padding nor on the machine's byte order.
UpdateItemBytes EncodeUpdateItem(const UpdateItem& item) {
  UpdateItemBytes b{};
  PutLe32(&b[0], item.recordSize);
  PutLe32(&b[4], item.driveGroup);
  PutLe64(&b[8], item.driveAddress);
  PutLe64(&b[16], item.fileOffset);
  PutLe64(&b[24], item.length);
  std::memcpy(&b[32], item.filePath.data(), UPDATE_ITEM_PATH_SIZE);
  std::memcpy(&b[293], item.displayName.data(), UPDATE_ITEM_PATH_SIZE);
  PutLe32(&b[554], item.bootCodeFlag);
  PutLe16(&b[558], item.crc);
  return b;  // bytes 560 and 561 stay 0
}
static_assert(293 + UPDATE_ITEM_PATH_SIZE == 554 && 558 + 2 + 2 == UPDATE_ITEM_SIZE, "UpdateItem layout is 562 bytes");

UpdateItem DecodeUpdateItem(const UpdateItemBytes& b) {
  UpdateItem item;
  item.recordSize = GetLe32(&b[0]);
  item.driveGroup = GetLe32(&b[4]);
  item.driveAddress = GetLe64(&b[8]);
  item.fileOffset = GetLe64(&b[16]);
  item.length = GetLe64(&b[24]);
  std::memcpy(item.filePath.data(), &b[32], UPDATE_ITEM_PATH_SIZE);
  std::memcpy(item.displayName.data(), &b[293], UPDATE_ITEM_PATH_SIZE);
  // The record may fill all 261 bytes without a NUL; later code treats both names as C strings and
  // would read past the array.
  item.filePath.back() = '\0';
  item.displayName.back() = '\0';
  item.bootCodeFlag = GetLe32(&b[554]);
  item.crc = GetLe16(&b[558]);
  return item;
}

UpdateSet& CurrentUpdateSet() {
  static UpdateSet set;
  return set;
}

// Assigns into the same object, so references obtained from CurrentUpdateSet stay valid and see
// the emptied set.
void ResetUpdateSet() { CurrentUpdateSet() = UpdateSet{}; }

// Doesn't clear the set first: an item whose text is missing keeps its former path, group and
// address and is merely measured again. Call ResetUpdateSet beforehand when nothing may carry
// over.
void LoadSettings(bool autoRun) {
  if (autoRun) {
    LoadPackage();
    return;
  }
  UpdateSet& set = CurrentUpdateSet();
  // The spelling of the section names is part of the file format; changing it here would make
  // existing settings files read as empty.
  set.count = int(std::min<int64_t>(ReadSetting("Update Infomation", "UpdateItems"), MAX_UPDATE_ITEMS));
  for (int i = 0; i < set.count; ++i) {
    char key[16], text[ITEM_TEXT_SIZE];
    // Two digits with a leading zero: the first item is "UpdateItem00".
    std::snprintf(key, sizeof key, "UpdateItem%02d", i);
    GetPrivateProfileStringA("Update Infomation", key, "", text, sizeof text, SETTINGS_FILE);
    UpdateItem& item = set.items[size_t(i)];
    ParseItemText(text, &item);
    MeasureItem(&item);
  }
  set.scanItems = int(std::min<int64_t>(ReadSetting("Scan Infomation", "ScanItems"), MAX_UPDATE_ITEMS));
  int64_t drive = ReadSetting("Marker Infomation", "MarkerDrive");
  set.marker.driveGroup = drive > 3 ? 0 : uint32_t(drive);
  // Only the low 32 bits of the marker offset are kept.
  set.marker.offset = uint64_t(ReadSetting("Marker Infomation", "MarkerOffset")) & 0xFFFFFFFFu;
  char marker[15];  // the marker holds 15 characters, the file gives at most 14
  GetPrivateProfileStringA("Marker Infomation", "MarkerString", "", marker, sizeof marker, SETTINGS_FILE);
  CopyText(&set.marker.text, marker, MARKER_TEXT_SIZE - 1);
}

int GetUpdateItemCount() { return CurrentUpdateSet().count; }

// Changes the count alone: records beyond it keep their contents and reappear if the count is
// raised again.
void SetUpdateItemCount(int n) { CurrentUpdateSet().count = std::clamp(n, 0, MAX_UPDATE_ITEMS); }

bool GetUpdateItem(int i, std::string* path, uint32_t* group, uint64_t* address) {
  const UpdateSet& set = CurrentUpdateSet();
  if (i < 0 || i >= set.count) return false;
  const UpdateItem& item = set.items[size_t(i)];
  *path = item.filePath.data();
  *group = item.driveGroup;
  *address = item.driveAddress;
  return true;
}

bool SetUpdateItem(int i, const char* path, uint32_t group, uint64_t address) {
  // Checked against the capacity, not the current count, because TakeRows stores its rows first
  // and sets the count afterwards.
  if (i < 0 || i >= MAX_UPDATE_ITEMS || !path || std::strlen(path) > MAX_PATH_CHARS) return false;
  UpdateItem& item = CurrentUpdateSet().items[size_t(i)];
  CopyText(&item.filePath, path, MAX_PATH_CHARS);
  item.driveGroup = group;
  item.driveAddress = address;
  // Size and flag are taken now, so a file that changes later isn't measured again. The display
  // name stays as it was; RunUpdate copies the path over it before writing.
  MeasureItem(&item);
  return true;
}

// Compares the end of each stored path with the name, ignoring case, so a bare file name finds an
// item stored with its directory. The first match in item order wins.
bool FindUpdateItemByFileName(const char* name, uint32_t* group, uint64_t* address) {
  const UpdateSet& set = CurrentUpdateSet();
  for (int i = 0; i < set.count; ++i) {
    const UpdateItem& item = set.items[size_t(i)];
    if (EndsWithIgnoringCase(item.filePath.data(), name)) {
      *group = item.driveGroup;
      *address = item.driveAddress;
      return true;
    }
  }
  return false;
}

bool IsBootCodeFile(const char* path) { return path && EndsWithIgnoringCase(path, BOOT_CODE_FILE_NAME); }

// Returns 0 for an empty file as well as for one that can't be opened or measured, so callers
// can't tell these apart.
uint64_t GetFileSize64(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{0};
  BOOL ok = GetFileSizeEx(file, &size);
  CloseHandle(file);
  return ok ? uint64_t(size.QuadPart) : 0;
}

void SetMarker(uint32_t group, uint64_t offset, const char* text) {
  UpdateMarker& m = CurrentUpdateSet().marker;
  m.driveGroup = group;
  m.offset = offset;
  // Null clears the text, and a longer one is cut to MARKER_TEXT_SIZE - 1 characters. The group is
  // stored unchecked.
  CopyText(&m.text, text ? text : "", MARKER_TEXT_SIZE - 1);
}

void GetMarker(uint32_t* group, uint64_t* offset, std::string* text) {
  const UpdateMarker& m = CurrentUpdateSet().marker;
  *group = m.driveGroup;
  *offset = m.offset;
  *text = m.text.data();
}

// Null clears the version; a longer text is cut without notice.
void SetCodeVersion(const char* text) { CopyText(&CurrentUpdateSet().codeVersion, text ? text : "", CODE_VERSION_SIZE - 1); }

std::string GetCodeVersion() { return CurrentUpdateSet().codeVersion.data(); }
