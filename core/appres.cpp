/*
 * Finds the resource data at start-up and keeps a read window over it in one record that all the
 * functions here share. The search tries the data handle that the OS holds for a device path, then
 * the program file itself, then a .DAT file beside it, and the first window obtained wins. The
 * index at the window's start is read next, because it decides the offset at which the header
 * check looks. Closing gives the handles back and resets the record, after which the data can be
 * opened again.
 */
#include "core/appres.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/sdkver.h"
#include "core/stringutil.h"

namespace {

// A nonzero stream means open; both the opening and the closing decide by it.
ResourceData g_res;

constexpr uint16_t PROGRAM_MAGIC_A = 0x464D;
constexpr uint16_t PROGRAM_MAGIC_B = 0x4649;
constexpr uint32_t PROGRAM_RESOURCE_OFFSET_AT = 0x34;
constexpr size_t DAT_PATH_UNITS = 783;

// Built byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Debug(const char* text) { mirel::DebugPrint(text); }

// With the escapes resolved the prefix is four characters: two backslashes, a dot and a backslash.
bool IsDevicePath(const char* path) { return std::strncmp(path, "\\\\.\\", 4) == 0; }

// Program path into UTF-16 (the 8-bit path is UTF-8), always terminated.
void WidenPath(const char* path, char16_t* out, size_t units) {
  // The end passed in is one unit short of the array, which leaves room for the closing zero.
  size_t n = Utf8Decode(path, path + std::strlen(path), out, out + units - 1, 1);
  out[n] = 0;
}

// The resource data inside the program file: from offset to the file's end; 0 when there is none.
mirel::Handle WindowInProgramFile(mirel::Handle file, uint32_t offset, uint32_t* length) {
  int32_t fileLength = mirel::FileLength(file);
  // An offset at or past the end gives no window. For a file of 1000 bytes, offset 200 gives a
  // window of 800 bytes and offset 1000 gives none.
  if (file <= 0 || fileLength <= 0 || offset >= uint32_t(fileLength)) return 0;
  *length = uint32_t(fileLength) - offset;
  return mirel::FileWindow(file, offset, *length);
}

// Steps 2 and 3 of the search: the program file's own header, then the module information.
mirel::Handle FindInProgram(const char* path, bool unicode, mirel::Handle* file, uint32_t* start, uint32_t* length) {
  mirel::ModuleRecord* record = nullptr;
  if (unicode) {
    record = mirel::ModuleRecordOf(mirel::ModuleCurrent());
  } else {
    char16_t wide[mirel::PATH_MAX_UNITS];
    WidenPath(path, wide, mirel::PATH_MAX_UNITS);
    record = mirel::ModuleRecordByPath(wide);
  }
  // Both ways below cut their window from this one file, so without its handle there is nothing to
  // try.
  if (!record || record->fileHandle <= 0) return 0;
  mirel::Handle program = record->fileHandle;
  uint8_t header[RESOURCE_PROGRAM_HEADER_BYTES] = {};
  // A failed seek or a short read is no error here: the search goes on with the module
  // information.
  if (mirel::FileSeek(program, 0, 0) == 0 &&
      mirel::FileRead(program, header, RESOURCE_PROGRAM_HEADER_BYTES) == int32_t(RESOURCE_PROGRAM_HEADER_BYTES)) {
    uint16_t magic = uint16_t(header[0] | header[1] << 8);
    if (magic == PROGRAM_MAGIC_A || magic == PROGRAM_MAGIC_B) {
      uint32_t offset = Get32(header + PROGRAM_RESOURCE_OFFSET_AT);
      // The offset is range-checked inside the call. One that lies past the file's end yields 0,
      // and the module information still gets its turn.
      if (mirel::Handle w = WindowInProgramFile(program, offset, length)) {
        *file = program;
        *start = offset;
        return w;
      }
    }
  }
  mirel::ModuleInformation info;
  // The information is that of the current module in both modes, even when the record above was
  // found by path.
  int32_t got = unicode ? mirel::ModuleInformationReadWide(mirel::ModuleCurrent(), &info)
                        : mirel::ModuleInformationRead(mirel::ModuleCurrent(), &info);
  if (got != 0) return 0;
  if (mirel::Handle w = WindowInProgramFile(program, info.words[3], length)) {
    *file = program;
    *start = info.words[3];
    return w;
  }
  return 0;
}

// Step 4: the program path with ".DAT" in place of its extension.
mirel::Handle OpenDatFile(const char* path, bool unicode) {
  if (unicode) {
    char16_t wide[mirel::PATH_MAX_UNITS];
    WidenPath(path, wide, mirel::PATH_MAX_UNITS);
    char16_t drive[mirel::PATH_MAX_UNITS], folder[mirel::PATH_MAX_UNITS], name[mirel::PATH_MAX_UNITS];
    // No buffer is passed for the extension, so the old one is dropped: a name PROG.EXE is joined
    // again as PROG.DAT.
    mirel::PathSplitWide(wide, drive, folder, name, nullptr);
    char16_t joined[DAT_PATH_UNITS];
    mirel::PathJoinWide(joined, drive, folder, name, u".DAT");
    Debug("UNICODE mode to open resource file\n");
    return mirel::FileOpenWide(joined, "rb");
  }
  char drive[mirel::PATH_MAX_UNITS], folder[mirel::PATH_MAX_UNITS], name[mirel::PATH_MAX_UNITS];
  mirel::PathSplit(path, drive, folder, name, nullptr);
  char joined[mirel::PATH_MAX_UNITS];
  mirel::PathJoin(joined, drive, folder, name, ".DAT");
  return mirel::FileOpen(joined, "rb");
}

// The optional index at position 0. The count comes from the file, so it is bounded by what the
// window can hold and by the 16-bit walk before anything is allocated.
void ReadIndex() {
  uint8_t word[4];
  // Offset 0 stands for "no index" and remains in force on each early return before the count is
  // known.
  g_res.dataOffset = 0;
  if (mirel::FileSeek(g_res.stream, 0, 0) != 0 || mirel::FileRead(g_res.stream, word, 4) != 4) return;
  if (Get32(word) != RESOURCE_INDEX_MARKER) return;
  if (mirel::FileRead(g_res.stream, word, 4) != 4) return;
  uint32_t n = Get32(word);
  // Marker and count take 8 bytes and each entry 4. A window of 108 bytes has room for 25 entries,
  // so a declared count of 1000 becomes 25.
  uint32_t room = g_res.windowLength >= 8 ? (g_res.windowLength - 8) / 4 : 0;
  if (n > room) n = room;
  // The loop counter below has 16 bits; with a count of 65536 it would wrap to 0 and never reach
  // the end.
  if (n > RESOURCE_INDEX_LIMIT) n = RESOURCE_INDEX_LIMIT;
  // Set before the allocation, so the header check looks behind the index even when the index
  // itself cannot be kept. Three entries give 4 * 5 = 20.
  g_res.dataOffset = 4 * (n + 2);
  if (n == 0) return;
  auto* index = static_cast<ResourceIndexEntry*>(MemAlloc(size_t(n) * sizeof(ResourceIndexEntry)));
  if (!index) return;
  // Entries that a short read leaves unfilled must read as 0, since indexCount still covers them.
  std::memset(index, 0, size_t(n) * sizeof(ResourceIndexEntry));
  for (uint16_t i = 0; i < n; ++i) {
    if (mirel::FileRead(g_res.stream, word, 4) != 4) break;
    index[i].value = Get32(word);
  }
  g_res.index = index;
  g_res.indexCount = n;
}

}  // namespace

const ResourceData& AppResourceData() { return g_res; }

int32_t ResourceFileOpen(const char* programPath) {
  // A second call while the data is open changes nothing, so the window and index already held are
  // not lost.
  if (g_res.stream) return 0;
  if (!programPath) programPath = "";
  uint32_t version = GetSdkVersion();
  if (version) {
    char line[64];
    std::snprintf(line, sizeof line, "[APPRES] get sdk version: %lx\n", static_cast<unsigned long>(version));
    Debug(line);
  }
  if (version >= SDK_UNICODE_FIRST) {
    Debug("  new version, open resource with unicode file name.\n");
    // Only the low byte is replaced: the initial mode 0x100 becomes 0x101.
    g_res.mode = (g_res.mode & ~0xFFu) | RESOURCE_MODE_UNICODE;
  }
  bool unicode = (g_res.mode & 0xFF) == RESOURCE_MODE_UNICODE;

  mirel::Handle data = 0, file = 0;
  uint32_t start = 0, length = 0;
  if (IsDevicePath(programPath)) {
    char16_t wide[mirel::PATH_MAX_UNITS];
    WidenPath(programPath, wide, mirel::PATH_MAX_UNITS);
    // On this route file stays 0, so ResourceFileClose does not close a handle that the OS
    // supplied.
    if (mirel::ModuleRecord* record = mirel::ModuleRecordByPath(wide); record && record->dataHandle > 0) {
      int32_t n = mirel::FileLength(record->dataHandle);
      length = n > 0 ? uint32_t(n) : 0;
      data = mirel::FileWindow(record->dataHandle, 0, length);
    }
  }
  if (!data) data = FindInProgram(programPath, unicode, &file, &start, &length);
  if (!data) {
    file = OpenDatFile(programPath, unicode);
    // −1 marks a failed open; an empty file has length 0 and is still offered to FileWindow.
    int32_t n = file > 0 ? mirel::FileLength(file) : -1;
    if (n >= 0) {
      length = uint32_t(n);
      data = mirel::FileWindow(file, 0, length);
    }
    // Without a window nothing would remember this handle, so it is closed here.
    if (!data && file > 0) {
      mirel::FileClose(file);
      file = 0;
    }
  }
  // Up to here only the mode has changed, so a later call can search again.
  if (!data) return -1;

  g_res.stream = data;
  g_res.openedFile = file;
  g_res.windowStart = start;
  g_res.windowLength = length;
  mirel::SystemRecord system;
  if (mirel::SystemRecordRead(&system) == 0) g_res.systemField = system.buildNumber;
  // The order is fixed: ReadIndex sets the data offset, and the header check reads there and may
  // then move the window.
  ReadIndex();
  ResourceFileCheckHeader();
  // The check may have replaced the stream by a narrower window, so this rewinds whichever one is
  // now in use.
  mirel::FileSeek(g_res.stream, 0, 0);
  return 0;
}

void ResourceFileCheckHeader() {
  Debug("check data format, read header...\n");
  if (!g_res.stream) return;
  uint8_t header[RESOURCE_DATA_HEADER_BYTES] = {};
  int32_t got = -1;
  if (mirel::FileSeek(g_res.stream, int32_t(g_res.dataOffset), 0) == 0)
    got = mirel::FileRead(g_res.stream, header, RESOURCE_DATA_HEADER_BYTES);
  mirel::FileSeek(g_res.stream, 0, 0);
  // A short read counts as "no header", the same as a wrong magic.
  if (got == int32_t(RESOURCE_DATA_HEADER_BYTES) && Get32(header) == RESOURCE_MAGIC) {
    char line[48];
    std::snprintf(line, sizeof line, "  data version=%lX\n", static_cast<unsigned long>(Get32(header + 8)));
    Debug(line);
    g_res.mode = (g_res.mode & ~0xFF00u) | RESOURCE_MODE_HEADER;
    // The payload begins behind the header: a header at offset 20 puts it at 84.
    g_res.dataOffset += RESOURCE_DATA_HEADER_BYTES;
    return;
  }
  // No data header: the payload is everything from the data offset on.
  uint32_t offset = g_res.dataOffset < g_res.windowLength ? g_res.dataOffset : g_res.windowLength;
  if (offset) {
    // The new window is made before the old one is closed, so a failure leaves the old stream
    // usable. With offset 20 in a window of 100 bytes, the start moves up by 20 and the length
    // becomes 80.
    if (mirel::Handle narrowed = mirel::FileWindow(g_res.stream, offset, g_res.windowLength - offset)) {
      mirel::FileClose(g_res.stream);
      g_res.stream = narrowed;
      g_res.windowStart += offset;
      g_res.windowLength -= offset;
    }
  }
  g_res.mode = (g_res.mode & ~0xFF00u) | RESOURCE_MODE_NO_HEADER;
}

void ResourceFileClose() {
  mirel::Handle module = mirel::ModuleCurrent();
  mirel::ModuleRecord* record = mirel::ModuleRecordOf(module);
  // The stream is closed only when the module's use count is 1 and its state is 0; the rest of the
  // clean-up does not depend on this.
  if (g_res.stream && record && record->useCount == 1 && mirel::ModuleState(module) == 0)
    mirel::FileClose(g_res.stream);
  MemFree(g_res.index);
  // Copied out first, because the reset on the next line wipes the handle; the file is closed
  // last, after the window over it.
  mirel::Handle opened = g_res.openedFile;
  g_res = ResourceData{};
  g_res.mode = 0;
  if (opened > 0) mirel::FileClose(opened);
}
