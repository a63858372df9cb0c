// The Win32 calls the update tool makes, as this host provides them: files, physical drives, device
// control (geometry and SCSI pass-through), threads, time, memory and private-profile files.
// The tool's code reaches the host only through this header.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using UCHAR = uint8_t;
using USHORT = uint16_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using INT = int32_t;
using UINT = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using SIZE_T = size_t;
using HANDLE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPDWORD = DWORD*;

struct LARGE_INTEGER {
  LONGLONG QuadPart;
};

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

// ---- Last error (per thread) ----
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_TIMEOUT = 1460;
DWORD GetLastError();
void SetLastError(DWORD code);

// ---- Files and drives ----
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// Host only: a created file gets the mode a linker gives a program (0777 less the umask).
constexpr DWORD FILE_ATTRIBUTE_HOST_PROGRAM = 0x00400000;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Paths may use '\' as separator; ".\name" is the current directory. "\\.\PHYSICALDRIVE<n>" opens
// physical drive n (drives.h). On a physical drive a share mode without FILE_SHARE_WRITE asks for an
// exclusive handle, which a mounted block device refuses. CREATE_NEW is an exclusive create.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, void* overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(LPCSTR path);  // a link is removed itself, never its target
// The private temporary directory with a trailing '/': $XDG_RUNTIME_DIR when it is the user's own
// and closed to others, else "pcflasher-<uid>" made 0700 in $TMPDIR or /tmp and checked the same
// way (not a link). Returns the length, or the size needed with the NUL; 0 when there is none.
DWORD GetTempPathA(DWORD size, LPSTR out);

// ---- Device control ----
constexpr DWORD IOCTL_DISK_GET_DRIVE_GEOMETRY_EX = 0x000700A0;
constexpr DWORD IOCTL_SCSI_PASS_THROUGH_DIRECT = 0x0004D014;
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                     void* overlapped);

constexpr int32_t RemovableMedia = 11;
constexpr int32_t FixedMedia = 12;

struct DISK_GEOMETRY {
  LARGE_INTEGER Cylinders;
  int32_t MediaType;
  DWORD TracksPerCylinder;
  DWORD SectorsPerTrack;
  DWORD BytesPerSector;
};

struct DISK_GEOMETRY_EX {
  DISK_GEOMETRY Geometry;
  LARGE_INTEGER DiskSize;
  BYTE Data[1];
};

constexpr UCHAR SCSI_IOCTL_DATA_OUT = 0;
constexpr UCHAR SCSI_IOCTL_DATA_IN = 1;

// The request lives only in memory (its DataBuffer is a pointer); Length and SenseInfoOffset keep the
// values the callers write, the layer reads the fields it needs by name.
struct SCSI_PASS_THROUGH_DIRECT {
  USHORT Length;
  UCHAR ScsiStatus;
  UCHAR PathId;
  UCHAR TargetId;
  UCHAR Lun;
  UCHAR CdbLength;
  UCHAR SenseInfoLength;
  UCHAR DataIn;
  ULONG DataTransferLength;
  ULONG TimeOutValue;
  LPVOID DataBuffer;
  ULONG SenseInfoOffset;
  UCHAR Cdb[16];
};

// ---- Threads and time ----
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;
HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId);
DWORD WaitForSingleObject(HANDLE object, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
void Sleep(DWORD ms);  // through the clock of clock.h
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// CLOCK_MONOTONIC in nanoseconds, or the counter a test put in (clock.h).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// ---- The running program ----
// The path of the running program's own file (module must be null): its real path, /proc/self/exe
// when that no longer names the running image, or the path a test put in (clock.h). Returns the
// length copied, 0 when it does not fit.
DWORD GetModuleFileNameA(HANDLE module, LPSTR out, DWORD size);

// ---- Memory: committed blocks are aligned to 4,096 bytes, as unbuffered drive handles need ----
constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_RELEASE = 0x8000;
constexpr DWORD PAGE_READWRITE = 0x04;
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);

// ---- Private-profile files ----
// Section and key names match without regard to case, blanks around names and values are ignored,
// and the file name is found without regard to case. A missing file, section or key gives the default.
// The integer is the leading signed number of the value in 64 bits: decimal, or hexadecimal after
// "0x"; a value with no leading number reads as 0.
int64_t GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// Copies the value (or the default) cut to size - 1 characters and a NUL; returns the count copied.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size, LPCSTR file);
// Sets `key` in `section` to `value`: the key's line is replaced, or added at the end of the section;
// a missing section is added at the end and a missing file created. Other lines stay as they are; new
// lines end in CR LF. FALSE when the file can't be read or written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
