// The typed file store: files named by a FileType and a UTF-16 base name in "C:\DATA", and the
// record file (a fixed header block, then records of a 4-byte length and that many bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/filetype.h"
#include "platform/mirel/mirel.h"

class CalcState;
struct PersistentBlock;

// ---- Plain files ----
// 1 with *handle set when the OS gave a handle; 0 for a null name, a type with no extension entry
// or a failed open. writeFlag non-zero opens with "wb+" (create or truncate), else "rb".
int FileOpenTyped(uint32_t type, const char16_t* baseName, mirel::Handle* handle, int writeFlag);
void FileClose(mirel::Handle handle);
size_t FileRead(mirel::Handle handle, void* buffer, size_t n);         // bytes read
size_t FileWrite(mirel::Handle handle, const void* buffer, size_t n);  // bytes written
uint32_t FileSize(mirel::Handle handle);                               // 0 for a bad handle
// Removes the file; the result of the removal is not reported. Types with no entry do nothing.
void FileDelete(uint32_t type, const char16_t* baseName);
// Renames the file to its name with ".bad" after it, so that a save that follows does not overwrite
// what it held. Earlier copies are kept: the next ones are ".bad2" up to ".bad9", and only ".bad9"
// is replaced once all are taken. Nothing happens when the file does not exist.
constexpr int FILE_ASIDE_COPIES = 9;
void FileSetAside(uint32_t type, const char16_t* baseName);
// Length of the file; 0 when it cannot be opened (so a missing and an empty file look alike).
uint32_t FileSizeByName(uint32_t type, const char16_t* baseName);
// 1 when the name cannot be a base name: leading unit 32 or below, or one of " \ / : * ? < > |
// among its first 31 units; 0 otherwise. Alias IsValidFileName (same sense).
int FileNameCharsBad(const CalcState* core, const char16_t* name);

// ---- Record files ----
// length and data are in and out: a producer sets both for each record. Result 0 ends the file,
// 1 writes a record of *length bytes at *data, 2 writes it and then frees *data (when not null); a
// negative result abandons the save (the old file kept, −1 answered).
using RecordProducer = int (*)(uint32_t* length, void** data, uint32_t index, void* context);
// buffer (null for an empty record) now belongs to the consumer; 0 stops the reading.
using RecordConsumer = int (*)(uint32_t byteCount, void* buffer, uint32_t index, void* context);

constexpr int32_t RECORD_FILE_DELETE = -1;  // header length that asks for the file to be removed
// Where a save is written before it replaces the old file: no typed extension, so no walk lists it.
constexpr const char16_t* SAVE_TEMPORARY_NAME = u"~save.tmp";

// Writes header and records to a temporary file and puts it in place of the old one only when
// every byte was written, so a failed or cut-short save leaves the previous file as it was.
// 0 when written (or deleted for RECORD_FILE_DELETE); −1 when the file cannot be created or a
// write failed (the temporary file is removed and the old file kept).
int32_t WriteRecordFile(uint32_t type, const char16_t* baseName, const void* header, int32_t headerLength,
                        void* context, RecordProducer producer);
// −1 when the file cannot be opened. Header mode (*headerSlot is a buffer): reads headerLength
// bytes into it and answers how many came, then hands every whole record to the consumer (a record
// announcing more bytes than remain ends the reading). No slot: records only, result 0.
// Whole-file mode (*headerSlot is null): the whole file into a new heap block stored in the slot;
// the result is the bytes read (0 and a null slot for an empty file); no consumer call.
int32_t ReadRecordFile(uint32_t type, const char16_t* baseName, void** headerSlot, int32_t headerLength,
                       void* context, RecordConsumer consumer);

// Reads size × count bytes of the open file; answers the bytes read.
size_t ReadProc(void* buffer, size_t size, size_t count, mirel::Handle handle);
using FileReaderFunction = void (*)(size_t (*readProc)(void*, size_t, size_t, mirel::Handle), mirel::Handle handle,
                                    void* readerContext);
// −1 when the file cannot be opened; the count read when fewer than length bytes came; otherwise
// the reader (when given) reads on through ReadProc, and the result is 0. The file is always closed.
int32_t ReadFileHeader(uint32_t type, const char16_t* baseName, void* buffer, uint32_t length,
                       FileReaderFunction reader, void* readerContext);

// ---- Folders, walks, resets ----
// On its earliest call of a run: creates "C:\DATA" and "C:\UPDATE" and makes "C:\DATA" current.
void EnsureDataFolders();
// Back to the start of a run: the next EnsureDataFolders sets the folders up again (tests).
void FileStoreReset();

using FileVisitor = int (*)(const char16_t* baseName, void* user);
// Visits the base name of every file whose name holds the type's extension with nothing after its
// earliest occurrence; a non-zero visitor result ends the walk. −1 when the type has no extension
// entry or the search cannot start, else 0.
int ForEachFileOfType(uint32_t type, FileVisitor visitor, void* user);

// Removes every file of "C:\DATA", writes a fresh "settings" from the block's values and, with a
// non-zero archive flag, sends archive request 0x102.
void DeleteAllFiles(int archiveFlag, const PersistentBlock& block);
// Storage reset of the computer link: 0 → request 0x102; 1 → delete all files; 2 → both; 3 →
// request 0x103. 1 for kinds 0-3; 0 for any other kind, which does nothing.
int ResetStorage(int32_t kind, const PersistentBlock& block);

constexpr uint32_t ARCHIVE_REQUEST_RESET = 0x102;
constexpr uint32_t ARCHIVE_REQUEST_103 = 0x103;
// Opens "\\?\ARCH", issues the device-control request with no buffers and closes it again.
void ArchiveDeviceRequest(uint32_t code);
