/*
 * Turns a type and a base name into a file name and moves bytes between memory and the store under
 * it. Names are relative, so EnsureDataFolders has to make the data folder current before one is
 * used. Saves are assembled in memory, compared with the stored file, then written to a temporary
 * file that is renamed over the old one. Reads split a file into a header and length-prefixed
 * records handed to a callback. The folder flag and the archive handle are the state kept between
 * calls.
 */
#include "core/filestore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/persistance.h"
#include "core/stringutil.h"

namespace {

// Starts set: the folders are made once per run, on the earliest open or delete.
bool gFoldersPending = true;
// The archive device while a request is under way.
mirel::Handle gArchiveDevice = 0;

bool HasExtensionEntry(uint32_t type) { return FileExtensionText(type) != nullptr; }

// The earliest occurrence of needle in text, or null.
const char16_t* FindText(const char16_t* text, const char16_t* needle) {
  size_t n = WideLength(needle);
  for (const char16_t* p = text; *p; ++p) {
    // The terminator of text differs from every needle unit compared here, so a match attempt
    // stops there and does not read past the end.
    size_t i = 0;
    while (i < n && p[i] == needle[i]) ++i;
    if (i == n) return p;
  }
  return n == 0 ? text : nullptr;
}

// Every byte or none: the store's writes report elements written.
bool WriteAll(mirel::Handle handle, const void* bytes, size_t n) {
  if (n == 0) return true;
  return mirel::StoreWrite(bytes, 1, n, handle) == n;
}

// The old file stays; the log says which save was lost.
void ReportFailedSave(const char16_t* name) {
  // TypedFileName gives at most 64 units and a UTF-16 unit takes at most 3 bytes in UTF-8, so 192
  // bytes and a terminator fit in the 198.
  char utf8[FILE_NAME_BUFFER * 3];
  WideToUtf8(name, utf8, FILE_NAME_BUFFER - 1);
  std::string text = std::string("cannot save ") + utf8 + ": the flash did not take it; the previous file is kept\n";
  mirel::DebugPrint(text.c_str());
}

// Lowest byte first, as WriteRecordFile stores it through WriteU32Le: bytes 05 01 00 00 give 261.
uint32_t U32Le(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

void EnsureDataFolders() {
  if (!gFoldersPending) return;
  // Cleared before the calls below, whose results are ignored: a folder that could not be made is
  // not tried again until FileStoreReset.
  gFoldersPending = false;
  mirel::FolderCreate(u"C:\\DATA");
  mirel::FolderCreate(u"C:\\UPDATE");
  mirel::FolderSetCurrent(u"C:\\DATA");
}

void FileStoreReset() {
  gFoldersPending = true;
  gArchiveDevice = 0;
}

int FileOpenTyped(uint32_t type, const char16_t* baseName, mirel::Handle* handle, int writeFlag) {
  if (!baseName) return 0;
  EnsureDataFolders();
  char16_t name[FILE_NAME_BUFFER];
  if (!TypedFileName(type, baseName, name)) return 0;
  // Opening with the write flag empties an existing file at once; WriteRecordFile opens its
  // temporary file directly instead, so the old contents survive.
  mirel::Handle h = mirel::StoreOpen(name, writeFlag ? "wb+" : "rb");
  // Zero counts as a failure here, whereas the search and device handles below fail only when
  // negative. *handle is left untouched on failure.
  if (h <= 0) return 0;
  *handle = h;
  return 1;
}

void FileClose(mirel::Handle handle) { mirel::StoreClose(handle); }

size_t FileRead(mirel::Handle handle, void* buffer, size_t n) {
  if (n == 0) return 0;
  return mirel::StoreRead(buffer, 1, n, handle);
}

size_t FileWrite(mirel::Handle handle, const void* buffer, size_t n) {
  if (n == 0) return 0;
  return mirel::StoreWrite(buffer, 1, n, handle);
}

uint32_t FileSize(mirel::Handle handle) {
  int32_t n = mirel::StoreLength(handle);
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}

void FileDelete(uint32_t type, const char16_t* baseName) {
  EnsureDataFolders();
  if (!baseName || !HasExtensionEntry(type)) return;
  char16_t name[FILE_NAME_BUFFER];
  if (TypedFileName(type, baseName, name)) mirel::StoreRemove(name);
}

void FileSetAside(uint32_t type, const char16_t* baseName) {
  EnsureDataFolders();
  if (!baseName || !HasExtensionEntry(type)) return;
  char16_t from[FILE_NAME_BUFFER], to[FILE_NAME_BUFFER];
  if (!TypedFileName(type, baseName, from)) return;
  // An earlier recovery's copy may be all that is left of older data: it is kept, the new one takes
  // the next free name, and only when all are taken does it replace the last. A missing file is
  // not renamed.
  for (int n = 1; n <= FILE_ASIDE_COPIES; ++n) {
    std::u16string aside(baseName);
    // The suffix goes before the extension, so the copy keeps its type: A of type 6 becomes
    // A.bad.kvprgm, then A.bad2.kvprgm, and ForEachFileOfType lists it as A.bad.
    aside += u".bad";
    if (n > 1) aside += char16_t(u'0' + n);
    if (!TypedFileName(type, aside.c_str(), to)) return;
    mirel::Handle taken = mirel::StoreOpen(to, "rb");
    if (taken <= 0 || n == FILE_ASIDE_COPIES) {
      if (taken > 0) mirel::StoreClose(taken);
      mirel::StoreRename(from, to);
      return;
    }
    mirel::StoreClose(taken);
  }
}

uint32_t FileSizeByName(uint32_t type, const char16_t* baseName) {
  mirel::Handle h = 0;
  if (!FileOpenTyped(type, baseName, &h, 0)) return 0;
  uint32_t n = FileSize(h);
  FileClose(h);
  return n;
}

int FileNameCharsBad(const CalcState*, const char16_t* name) {
  if (!name || name[0] <= 32) return 1;
  // Control characters after the leading unit pass this test; TypedFileName refuses them when the
  // name is built.
  for (int i = 0; i < 31 && name[i]; ++i)
    if (FileNameUnitReserved(name[i])) return 1;
  return 0;
}

namespace {

// A save made whole in memory before any of it reaches the store; the pieces are kept so that the
// store sees the same writes as a save made straight into the file.
struct PendingSave {
  std::vector<uint8_t> bytes;
  // Ascending end offsets into bytes, one for each non-empty piece. An 8-byte header and one
  // 5-byte record give 8, 12 and 17, so the store gets writes of 8, 4 and 5 bytes.
  std::vector<size_t> pieceEnds;
  void Add(const void* data, size_t n) {
    if (n == 0) return;
    const uint8_t* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + n);
    pieceEnds.push_back(bytes.size());
  }
};

// True when the stored file holds exactly these bytes already.
bool StoredFileHolds(uint32_t type, const char16_t* baseName, const std::vector<uint8_t>& bytes) {
  mirel::Handle h = 0;
  if (!FileOpenTyped(type, baseName, &h, 0)) return false;
  // The loop stops at bytes.size(), so only this length test rules out a longer file that begins
  // with the same bytes.
  bool same = FileSize(h) == bytes.size();
  uint8_t chunk[512];
  for (size_t at = 0; same && at < bytes.size();) {
    size_t n = std::min(sizeof chunk, bytes.size() - at);
    same = FileRead(h, chunk, n) == n && std::memcmp(chunk, bytes.data() + at, n) == 0;
    at += n;
  }
  FileClose(h);
  return same;
}

}  // namespace

int32_t WriteRecordFile(uint32_t type, const char16_t* baseName, const void* header, int32_t headerLength,
                        void* context, RecordProducer producer) {
  // Tested ahead of the negative-length check, which would otherwise refuse this value. The answer
  // is 0 even when there was nothing to remove.
  if (headerLength == RECORD_FILE_DELETE) {
    FileDelete(type, baseName);
    return 0;
  }
  if (!baseName || headerLength < 0) return -1;
  EnsureDataFolders();
  char16_t name[FILE_NAME_BUFFER];
  if (!TypedFileName(type, baseName, name)) return -1;

  PendingSave save;
  // A null header is accepted only with length 0; with a positive length the save is reported as
  // failed and the producer is not called.
  bool ok = header || headerLength == 0;
  if (ok) save.Add(header, static_cast<size_t>(headerLength));
  if (ok && producer) {
    // Neither word is reset between calls: each producer call sets both.
    uint32_t length = 1;
    void* data = const_cast<void*>(header);
    for (uint32_t index = 0;; ++index) {
      int code = producer(&length, &data, index, context);
      if (code == 0) break;
      // An empty record may come with null data, but null data with a length cannot be copied and
      // fails the save like a negative code.
      if (code < 0 || (length != 0 && !data)) {
        ok = false;  // the producer cannot go on: the file as far as it came is no save
        break;
      }
      uint8_t word[4];
      WriteU32Le(length, word);
      save.Add(word, 4);
      save.Add(data, length);
      // Add has copied the bytes, so the block can go. Clearing data keeps the next round from
      // using the released block if the producer leaves the pointer alone.
      if (code == 2 && data) {
        MemFree(data);
        data = nullptr;
      }
    }
  }
  if (!ok) {
    ReportFailedSave(name);
    return -1;
  }
  // Most power-downs find most files as they were: those are left alone.
  if (StoredFileHolds(type, baseName, save.bytes)) return 0;

  // The old file is still untouched here. The same temporary name serves all types, so two saves
  // must not overlap.
  mirel::Handle h = mirel::StoreOpen(SAVE_TEMPORARY_NAME, "wb+");
  if (h <= 0) return -1;
  size_t at = 0;
  for (size_t end : save.pieceEnds) {
    if (!WriteAll(h, save.bytes.data() + at, end - at)) {
      ok = false;
      break;
    }
    at = end;
  }
  // The close is where a full flash often shows: it decides as much as every write before it.
  ok = mirel::StoreClose(h) == 0 && ok;
  // The rename waits for a successful close because it is the step that replaces the old contents.
  if (ok && mirel::StoreRename(SAVE_TEMPORARY_NAME, name) == 0) return 0;
  mirel::StoreRemove(SAVE_TEMPORARY_NAME);
  ReportFailedSave(name);
  return -1;
}

int32_t ReadRecordFile(uint32_t type, const char16_t* baseName, void** headerSlot, int32_t headerLength,
                       void* context, RecordConsumer consumer) {
  mirel::Handle h = 0;
  if (!FileOpenTyped(type, baseName, &h, 0)) return -1;
  uint32_t fileLength = FileSize(h);

  // headerLength and consumer are ignored in this mode. A failed allocation answers 0 with a null
  // slot, just like an empty file; otherwise the block is the caller's.
  if (headerSlot && !*headerSlot) {  // whole file
    uint32_t got = 0;
    if (fileLength != 0) {
      if (void* block = MemAlloc(fileLength)) {
        got = static_cast<uint32_t>(FileRead(h, block, fileLength));
        *headerSlot = block;
      }
    }
    FileClose(h);
    return static_cast<int32_t>(got);
  }

  int32_t result = 0;
  uint32_t remaining = fileLength;
  if (headerSlot) {
    uint32_t want = headerLength > 0 ? static_cast<uint32_t>(headerLength) : 0;
    uint32_t got = static_cast<uint32_t>(FileRead(h, *headerSlot, want));
    result = static_cast<int32_t>(got);
    // FileSize answers 0 when the length is unknown, so this guard keeps the subtraction from
    // wrapping to a huge count.
    remaining = got <= fileLength ? fileLength - got : 0;
  }

  if (consumer) {
    // With 10 bytes left, the length word takes 4: a record of 6 is delivered, one of 7 ends the
    // loop. A tail of one to three bytes is ignored, and result does not show that records were
    // cut short.
    for (uint32_t index = 0; remaining >= 4; ++index) {
      uint8_t word[4];
      if (FileRead(h, word, 4) < 4) break;
      remaining -= 4;
      uint32_t length = U32Le(word);
      if (length > remaining) break;  // a cut-short record is never handed on
      void* buffer = nullptr;
      if (length != 0) {
        buffer = MemAlloc(length);
        if (!buffer) break;
        if (FileRead(h, buffer, length) < length) {
          MemFree(buffer);
          break;
        }
      }
      remaining -= length;
      if (consumer(length, buffer, index, context) == 0) break;
    }
  }
  FileClose(h);
  return result;
}

// Answers bytes, not items as fread does: size 4 and count 3 give 12 for a full read.
size_t ReadProc(void* buffer, size_t size, size_t count, mirel::Handle handle) {
  if (size == 0 || count == 0) return 0;
  return mirel::StoreRead(buffer, 1, size * count, handle);
}

int32_t ReadFileHeader(uint32_t type, const char16_t* baseName, void* buffer, uint32_t length,
                       FileReaderFunction reader, void* readerContext) {
  mirel::Handle h = 0;
  if (!FileOpenTyped(type, baseName, &h, 0)) return -1;
  uint32_t got = static_cast<uint32_t>(FileRead(h, buffer, length));
  if (got < length) {
    FileClose(h);
    return static_cast<int32_t>(got);
  }
  // The reader starts right behind the header and must leave the handle open, since it is closed
  // below.
  if (reader) reader(ReadProc, h, readerContext);
  FileClose(h);
  return 0;
}

int ForEachFileOfType(uint32_t type, FileVisitor visitor, void* user) {
  const char16_t* extension = FileExtensionText(type);
  if (!extension) return -1;
  EnsureDataFolders();
  mirel::FindRecord record;
  mirel::Handle search = mirel::FindFirst(u"*.*", &record, 0);
  if (search < 0) return -1;
  size_t extensionUnits = WideLength(extension);
  int found = 0;
  do {
    record.name[mirel::FIND_NAME_UNITS - 1] = 0;
    const char16_t* at = FindText(record.name, extension);
    // The end test separates types whose extensions share a beginning: in "x.kvappnote" the text
    // ".kvapp" is found, but an "n" follows it, so the file is not listed as an app.
    if (at && at[extensionUnits] == 0) {
      char16_t base[mirel::FIND_NAME_UNITS];
      size_t units = static_cast<size_t>(at - record.name);
      for (size_t i = 0; i < units; ++i) base[i] = record.name[i];
      base[units] = 0;
      // base lasts for this pass only, so a visitor that needs the name later must copy it.
      if (visitor && visitor(base, user) != 0) break;
    }
    found = mirel::FindNext(search, &record);
  } while (found == 0);
  mirel::FindClose(search);
  return 0;
}

void DeleteAllFiles(int archiveFlag, const PersistentBlock& block) {
  EnsureDataFolders();
  // EnsureDataFolders selects the folder only on its earliest call, while the search and removals
  // use bare names; without this line they would act on whatever folder is current.
  mirel::FolderSetCurrent(u"C:\\DATA");
  mirel::FindRecord record;
  mirel::Handle search = mirel::FindFirst(u"*.*", &record, 0);
  if (search >= 0) {
    do {
      record.name[mirel::FIND_NAME_UNITS - 1] = 0;
      mirel::StoreRemove(record.name);
    } while (mirel::FindNext(search, &record) == 0);
    mirel::FindClose(search);
  }
  // Has to follow the removals, or the walk would delete the new settings file too.
  WriteSystemSettings(block);
  if (archiveFlag) ArchiveDeviceRequest(ARCHIVE_REQUEST_RESET);
}

// The answer 1 means that the kind is known, not that the removals or the request succeeded.
int ResetStorage(int32_t kind, const PersistentBlock& block) {
  switch (kind) {
    case 0:
      ArchiveDeviceRequest(ARCHIVE_REQUEST_RESET);
      return 1;
    case 1:
      DeleteAllFiles(0, block);
      return 1;
    case 2:
      // The flag is 0 because the request is sent below; with 1 it would go out twice.
      DeleteAllFiles(0, block);
      ArchiveDeviceRequest(ARCHIVE_REQUEST_RESET);
      return 1;
    case 3:
      ArchiveDeviceRequest(ARCHIVE_REQUEST_103);
      return 1;
    default:
      return 0;
  }
}

void ArchiveDeviceRequest(uint32_t code) {
  gArchiveDevice = mirel::DeviceOpen("\\\\?\\ARCH", 3, 0, 0, 3, 0, 0);
  if (gArchiveDevice < 0) {
    gArchiveDevice = 0;
    return;
  }
  // The result is dropped, so callers learn neither of a refused request nor of a failed open.
  mirel::DeviceControl(gArchiveDevice, code, nullptr, 0, nullptr, 0, nullptr, nullptr);
  mirel::DeviceClose(gArchiveDevice);
  gArchiveDevice = 0;
}
