// The Mirel OS services as this host provides them: one typed function per numbered service.
// Firmware code reaches the OS only through this header (and mirel_host.h in host/ and tests).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirel {

using Handle = int32_t;  // OS handles are 32-bit words; 0 or negative = none

constexpr int32_t WAIT_SIGNALLED = 131;
constexpr int32_t WAIT_TIMED_OUT = 0;
constexpr uint32_t WAIT_MAX_MS = 65535;

// ---- Threads (0x10000 .. 0x10008) ----
// Suspend is cooperative: a suspended thread stops at its next OS wait until resumed.
using ThreadEntry = void (*)(void* argument);
Handle ThreadCreate(ThreadEntry entry, void* argument);  // 0x10000
int32_t ThreadOption(Handle thread, int32_t value);      // 0x10002 (priority option, e.g. 8)
int32_t ThreadSuspend(Handle thread);                    // 0x10004 → non-zero if done
int32_t ThreadResume(Handle thread);                     // 0x10005 → non-zero if done
int32_t ThreadAlive(Handle thread);                      // the thread-state query → 1 until it has ended
void Sleep(uint32_t ms);                                 // 0x10008

// ---- Events (0x1000d .. 0x10011): auto-reset ----
Handle EventCreate(int32_t a = 0, int32_t b = 0);  // 0x1000d (0, 0)
int32_t EventWait(Handle event, uint32_t ms);      // 0x1000e → WAIT_SIGNALLED or WAIT_TIMED_OUT; ms cut to WAIT_MAX_MS
int32_t EventSignal(Handle event);                 // 0x1000f
int32_t EventClose(Handle event);                  // 0x10011

// ---- Locks (0x10012 .. 0x10015): re-entrant, the record lives in its owner ----
struct LockRecord {
  void* impl = nullptr;
};
void LockInitialise(LockRecord* lock);  // 0x10012
void LockEnter(LockRecord* lock);       // 0x10013
void LockLeave(LockRecord* lock);       // 0x10014
void LockDestroy(LockRecord* lock);     // 0x10015

// ---- Heap (0x10037 .. 0x1003a): null when the heap has nothing left ----
void* HeapAlloc(size_t size);                       // 0x10037
void* HeapAllocZeroed(size_t count, size_t size);   // 0x10038
void* HeapRealloc(void* block, size_t size);        // 0x10039
void HeapFree(void* block);                         // 0x1003a

// ---- Clock (0x100a5, 0x100a6) ----
struct ClockRecord {
  uint16_t year = 0;
  uint16_t month = 0;    // 1-12
  uint16_t weekday = 0;  // 0 Sunday .. 6 Saturday
  uint16_t day = 0;      // 1-31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t ms = 0;
  uint32_t tick = 0;  // the wrapping u32 millisecond tick at the time of the reading
};
int32_t ClockRead(ClockRecord* record);         // 0x100a5
int32_t ClockWrite(const ClockRecord* record);  // 0x100a6 (the eight u16; weekday and tick are ignored)
uint32_t TickMs();                              // the wrapping u32 millisecond tick

// ---- Interrupts (0x1001e .. 0x10021) ----
constexpr uint32_t IRQ_RTC_ALARM = 30;
using InterruptHandler = void (*)();
int32_t InterruptAttach(uint32_t line, int32_t zero, InterruptHandler handler, int32_t zero2);  // 0x1001e
int32_t InterruptEnable(uint32_t line);                                                          // 0x1001f
int32_t InterruptDisable(uint32_t line);                                                         // 0x10020
int32_t InterruptAcknowledge(uint32_t line);                                                     // 0x10021

// ---- Power and battery ----
int32_t PowerDown();                                  // 0x10032: returns after wake-up
int32_t PowerSavingEnter();                           // 0x1002a
int32_t PowerSavingLeave();                           // 0x10029
int32_t PlatformOption(int32_t id, int32_t a, int32_t b);  // 0x1004c (6, 2, level) = brightness
constexpr int32_t BATTERY_LOW = -1;
constexpr int32_t BATTERY_CRITICAL = -2;
int32_t BatteryState(int32_t one, int32_t zero);  // 0x10036 (1, 0) → 0, BATTERY_LOW or BATTERY_CRITICAL

// ---- OS messages (0x1003f) ----
constexpr uint32_t OSMSG_TOUCH = 0xF;
constexpr uint32_t OSMSG_KEYS = 0x100010;
constexpr uint32_t OSMSG_NOTICE = 0x100;
// Host only: the notice code of a change of the battery's charge, external power or state.
constexpr uint32_t NOTICE_BATTERY_CHANGED = 0x40;
// Host only: the notice code that asks for the power-down's save of the state, without the power-down.
constexpr uint32_t NOTICE_HOST_SAVE = 0x41;
constexpr uint32_t OSMSG_POWER = 0x4000;
// Host only (the script player's insert): param = the unit count, the UTF-16 units in the records'
// bytes, at most OSMSG_TEXT_UNITS; OSMSG_TEXT_MORE in param when the text goes on in the next
// message. The pieces of one text become one text event.
constexpr uint32_t OSMSG_HOST_TEXT = 0x8000;
constexpr uint32_t OSMSG_TEXT_MORE = 0x80000000;
// The longest text that one insert hands over.
constexpr uint32_t HOST_TEXT_MAX_UNITS = 2048;
constexpr uint32_t INPUT_TOUCH_DOWN = 1;
constexpr uint32_t INPUT_TOUCH_MOVE = 2;
constexpr uint32_t INPUT_TOUCH_LIFT = 8;
constexpr uint32_t INPUT_KEY_PRESS = 0x10;
constexpr uint32_t INPUT_KEY_RELEASE = 0x100000;
constexpr int OSMSG_MAX_RECORDS = 10;

// One input record: `code` is the OS key code for keys, the contact index for touches.
struct InputRecord {
  uint32_t type = 0;
  uint16_t code = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t reserved = 0;
};
static_assert(sizeof(InputRecord) == 12);

struct OsMessage {
  uint32_t size = 136;
  uint32_t kind = 0;   // offset 4
  uint32_t param = 0;  // touch and keys: record count (low byte); notice: the notice code
  InputRecord records[OSMSG_MAX_RECORDS];
  uint32_t reserved = 0;
};
static_assert(sizeof(OsMessage) == 136);
constexpr uint32_t OSMSG_TEXT_UNITS = sizeof(InputRecord) * OSMSG_MAX_RECORDS / sizeof(char16_t);
static_assert(offsetof(OsMessage, kind) == 4);

// 0x1003f: blocks until a message is in the inbox. 0 = a message was taken; −1 = the OS is
// shutting down and the calling thread should end.
int32_t MessageWait(OsMessage* message);

// ---- Files, 8-bit and UTF-16 names (0x100ec .. 0x100f3) ----
// "C:\..." names live on the flash; names are found whatever their letter case.
Handle FileOpen(const char* name, const char* mode);            // 0x100ec → 0 when it fails
Handle FileOpenWide(const char16_t* name, const char* mode);    // 0x100ee → 0 when it fails
int32_t FileClose(Handle file);                                 // 0x100ef
int32_t FileRead(Handle file, void* buffer, uint32_t n);        // 0x100f0 → bytes read, −1 bad handle
int32_t FileSeek(Handle file, int32_t offset, int32_t origin);  // 0x100f1 (origin 0 = start) → 0, −1
int32_t FileLength(Handle file);                                // 0x100f2 → bytes, −1 bad handle
Handle FileWindow(Handle file, uint32_t offset, uint32_t length);  // 0x100f3: a read view of a part

// ---- Store files (0x1026f .. 0x100e2): UTF-16 names, relative to the current folder ----
Handle StoreOpen(const char16_t* name, const char* mode);  // 0x1026f ("rb" or "wb+") → 0 when it fails
int32_t StoreClose(Handle file);  // 0x100ca → 0; −1 when a written file did not reach the flash whole
// Writes count only what the file system took: a write whose bytes it refused answers 0.
int32_t StoreLength(Handle file);                          // 0x100cb → bytes, −1 bad handle
size_t StoreRead(void* buffer, size_t size, size_t count, Handle file);         // 0x100d4 → elements
size_t StoreWrite(const void* buffer, size_t size, size_t count, Handle file);  // 0x100d7 → elements
int32_t StoreRemove(const char16_t* name);       // 0x10274 → 0 when removed
int32_t FolderCreate(const char16_t* name);      // 0x100e0 → 0 when it exists afterwards
int32_t FolderSetCurrent(const char16_t* name);  // 0x100e2 → 0 when it exists
// Host addition: replaces `to` by `from` in one step, so a save is whole or absent.
int32_t StoreRename(const char16_t* from, const char16_t* to);

// ---- Directory search (0x100d8 .. 0x100da): files only, in the current folder ----
constexpr int FIND_NAME_UNITS = 260;
struct FindRecord {
  uint32_t attributes = 0;
  uint32_t size = 0;
  char16_t name[FIND_NAME_UNITS] = {};
};
Handle FindFirst(const char16_t* pattern, FindRecord* record, int32_t zero = 0);  // 0x100d8 → negative when none
int32_t FindNext(Handle search, FindRecord* record);                             // 0x100d9 → 0 while found
int32_t FindClose(Handle search);                                                // 0x100da

// ---- Paths (0x100c5, 0x1026b, 0x100c6, 0x1026c) ----
// Split into drive ("C:"), folder (with its trailing separator), name and extension (with
// its dot); any output may be null. Join is the reverse.
constexpr int PATH_MAX_UNITS = 260;
void PathSplit(const char* path, char* drive, char* folder, char* name, char* ext);                  // 0x100c5
void PathSplitWide(const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name,
                   char16_t* ext);                                                                 // 0x1026b
void PathJoin(char* out, const char* drive, const char* folder, const char* name, const char* ext);  // 0x100c6
void PathJoinWide(char16_t* out, const char16_t* drive, const char16_t* folder, const char16_t* name,
                  const char16_t* ext);                                                            // 0x1026c

// ---- System record (0x100c1) ----
struct SystemRecord {
  uint16_t size = 180;
  uint16_t buildNumber = 0;
  uint8_t reserved0[36] = {};
  char osText[16] = {};  // offset 40: the OS version text, zero-terminated
  uint8_t reserved1[124] = {};
};
static_assert(sizeof(SystemRecord) == 180);
static_assert(offsetof(SystemRecord, osText) == 40);
int32_t SystemRecordRead(SystemRecord* record);  // 0x100c1

// ---- Modules (0x10119 .. 0x102cc) ----
struct ModuleRecord {
  uint8_t reserved0[0x58] = {};
  uint32_t useCount = 0;  // 0x58
  uint8_t reserved1[0x70 - 0x5c] = {};
  Handle dataHandle = 0;  // 0x70
  Handle fileHandle = 0;  // 0x74
};
static_assert(offsetof(ModuleRecord, useCount) == 0x58);
static_assert(offsetof(ModuleRecord, dataHandle) == 0x70);
static_assert(offsetof(ModuleRecord, fileHandle) == 0x74);
struct ModuleInformation {
  uint32_t words[33] = {};  // word 3 (offset 12): offset of the resource data in the program file
};
static_assert(sizeof(ModuleInformation) == 132);
int32_t ModuleProgramPath(char16_t* buffer, uint32_t units);  // 0x10119 → 0, −1 when it does not fit
ModuleRecord* ModuleRecordByPath(const char16_t* path);      // 0x1011a → null when not a module path
Handle ModuleCurrent();                                      // 0x10282
ModuleRecord* ModuleRecordOf(Handle module);                 // 0x10283
int32_t ModuleState(Handle module);                          // 0x1028c → 0 normal
int32_t ModuleInformationRead(Handle module, ModuleInformation* info);      // 0x102cb
int32_t ModuleInformationReadWide(Handle module, ModuleInformation* info);  // 0x102cc

// ---- Libraries (0x10286 .. 0x10298) and resources (0x10293 .. 0x102cd) ----
Handle LibraryLoad(const char* name);                             // 0x10286 → 0 when absent
int32_t LibraryPath(Handle library, char* buffer, uint32_t size);  // 0x10287 → 0, −1
void* LibraryExport(Handle library, const char* name);            // 0x10298 → null when absent
int32_t LibraryRelease(Handle library);                           // 0x10297
// "_WideCharToMultiByte" export: UTF-16 units to 8-bit text; result the bytes written with the 0.
using WideToMultiByteFn = int32_t (*)(const char16_t* text, char* out, int32_t size);
constexpr uint32_t RESOURCE_VERSION = 16;
struct ResourceQuery {
  uint32_t tag = 0;
  Handle file = 0;  // an open file of the library
};
Handle ResourceFind(const ResourceQuery* query, uint32_t type);  // 0x10293 → 0 when none
int32_t ResourceSize(Handle resource);                           // 0x10299
const void* ResourceLoad(Handle resource);                       // 0x1029a
int32_t ResourceFree(Handle resource);                           // 0x1029b
int32_t ResourceEnd(const ResourceQuery* query);                 // 0x102cd

// ---- Profile files (0x10111, 0x10112): sections and keys ignore letter case ----
int32_t ProfileRead(const char* section, const char* key, const char* fallback, char* buffer, uint32_t size,
                    const char* file);                                                        // 0x10111 → length
int32_t ProfileWrite(const char* section, const char* key, const char* value, const char* file);  // 0x10112 → 1, 0

// ---- Devices (0x102a7 .. 0x102ad): "\\?\FACTORY", "\\?\BACK", "\\?\BAT", "\\?\INDICATOR", "\\?\ARCH" ----
Handle DeviceOpen(const char* path, int32_t access = 3, int32_t b = 0, int32_t c = 0, int32_t disposition = 3,
                  int32_t e = 0, int32_t f = 0);  // 0x102a7 → −1 when there is no such device
int32_t DeviceControl(Handle device, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                      uint32_t* returned = nullptr, void* overlapped = nullptr);  // 0x102ac → −1 on failure
int32_t DeviceClose(Handle device);                                             // 0x102ad
// The USB endpoints "\\?\USBHOST" (the calculator as host) and "\\?\USB" (as device): control 4
// enables, 0x101 fills the 12-byte device information record given as input buffer, 0x102 sends
// the input bytes as one packet, 0x103 takes the address of a receive function as input buffer.
// The function runs on the OS's own reader thread, once per packet in arrival order, and never
// after DeviceClose of the endpoint has returned.
using UsbReceiveFunction = void (*)(const void* data, uint32_t length);

// ---- Other ----
void DebugPrint(const char* text);  // 0x102a1
int32_t OsStart(int32_t a, int32_t b);  // 0x1002f (0, 0)
int32_t DisplayStart(int32_t on);       // 0x1007e (1)
struct DisplayRecord {
  int16_t kind = 0;
  int16_t width = 0;   // offset 2
  int16_t height = 0;  // offset 4
  int16_t bitsPerPixel = 0;
  uint8_t reserved[8] = {};
  uint16_t* frameBuffer = nullptr;  // offset 16: RGB555, width × height, rows of width pixels
};
static_assert(offsetof(DisplayRecord, width) == 2);
static_assert(offsetof(DisplayRecord, height) == 4);
static_assert(offsetof(DisplayRecord, frameBuffer) == 16);
int32_t DisplayRecordRead(DisplayRecord* record);  // 0x1008d

}  // namespace mirel
