// Heap, locks, debug output, the system and module records, libraries, resources, devices,
// the display record and the host controls that tie the parts together.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hw/devices.h"
#include "platform/hw/display.h"
#include "platform/hw/rtc.h"
#include "platform/mirel/mirel_host.h"
#include "platform/mirel/mirel_internal.h"

namespace mirel {
namespace {

std::atomic<int64_t> g_heapBudget{-1};  // allocations left before the heap fails; −1 = never
std::atomic<bool> g_trace{false};
// A limit of 0 turns the kill off, and g_calls advances only while a limit is set.
std::atomic<uint64_t> g_killAfter{0}, g_calls{0};
// One mutex guards the creation and deletion of the mutexes behind the LockRecords, so two threads
// that first use the same record end up with one mutex between them.
std::mutex g_lockInit;

struct Log {
  std::mutex mutex;
  FILE* fp = nullptr;  // null = standard error
};
// The log state is allocated once and never deleted, so it still works for a thread or destructor
// that logs while the process is exiting.
Log& L() {
  static Log* l = new Log;
  return *l;
}

// Takes one unit of the budget, or reports that the allocation must fail. A budget of 2 lets two
// calls through (2 to 1, 1 to 0); the third sees 0 and fails, as do later ones, until the budget
// is set again. A failed exchange reloads left, so the loop tests the new value, and a negative
// one ends it with success.
bool TakeAllocation() {
  int64_t left = g_heapBudget.load();
  while (left >= 0) {
    if (left == 0) return false;
    if (g_heapBudget.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

// The frame buffer the display record hands out; the window and the snapshots read it.
uint16_t g_frame[host::SCREEN_WIDTH * host::SCREEN_HEIGHT];

// State shared by the module, library, resource and device calls and the host controls. The mutex
// is not recursive: code that holds it must not call a function that takes it again. The firmware
// part works without it: entry and args are written before the thread starts, and ended and result
// are atomic.
struct Other {
  std::mutex mutex;
  std::map<Handle, hw::Device*> devices;
  struct Library {
    std::string host, device;
  };
  std::map<Handle, Library> libraries;
  std::map<Handle, std::vector<uint8_t>> resources;
  // Devices, libraries and resources draw from this one counter, so a handle of one kind is not
  // found in the table of another. Reset leaves it alone, so a handle kept from an earlier run
  // does not match a new object.
  Handle nextHandle = 0x100000;
  std::string programPath;
  ModuleRecord programRecord;
  uint32_t launchCode = 0, heldKeys = 0, noKeys = 0;
  struct Firmware {
    int (*entry)(int, char**) = nullptr;
    host::AppMainArguments* args = nullptr;
    std::atomic<bool> ended{false};
    std::atomic<int> result{0};
  } firmware;
};
Other& O() {
  static Other* o = new Other;
  return *o;
}

constexpr Handle PROGRAM_MODULE = 1;
constexpr char OS_TEXT[] = "Mirel host 1.0";

// Returns the bytes written, the ending zero included. The limit is in UTF-8 bytes: "abcdefg" with
// size 5 copies four bytes and returns 5, while "abc" with size 10 returns 4.
int32_t WideToMultiByte(const char16_t* text, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  std::string s = detail::WideToUtf8(text);
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return static_cast<int32_t>(n + 1);
}

// The caller must hold O().mutex, since the first call fills the cached path. An empty cache means
// not yet known, so setting an empty path makes the next call ask the system again.
std::string ProgramPathLocked() {
  Other& o = O();
  if (o.programPath.empty()) {
    char buf[4096];
    // readlink writes no ending zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    o.programPath = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "devicefw";
  }
  return o.programPath;
}

}  // namespace

namespace detail {

// Accepts the program file itself and its siblings that share the name up to the extension. With
// the program at /opt/devicefw.bin the stem is /opt/devicefw: /opt/devicefw.map matches, but
// /opt/devicefw. has nothing after the dot and /opt/devicefw.d/x has a further slash, so both are
// refused.
bool IsProgramFile(const std::string& hostPath) {
  std::string program;
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    program = ProgramPathLocked();
  }
  if (hostPath == program) return true;
  size_t slash = program.find_last_of('/');
  size_t dot = program.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash. In /a.b/fw it belongs to
  // the directory, so the whole path is the stem.
  std::string stem = program.substr(0, dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : program.size());
  return hostPath.size() > stem.size() + 1 && hostPath.compare(0, stem.size() + 1, stem + ".") == 0 &&
         hostPath.find('/', stem.size()) == std::string::npos;
}

}  // namespace detail

// ---- Heap ----

void* HeapAlloc(size_t size) { return TakeAllocation() ? std::malloc(size ? size : 1) : nullptr; }

void* HeapAllocZeroed(size_t count, size_t size) {
  if (!TakeAllocation()) return nullptr;
  // A zero-sized request still gets a one-byte block, so null from this function means failure.
  // For other sizes calloc itself rejects a product that overflows.
  if (count == 0 || size == 0) return std::calloc(1, 1);
  return std::calloc(count, size);
}

void* HeapRealloc(void* block, size_t size) {
  if (!TakeAllocation()) return nullptr;  // the old block stays valid, as with realloc
  // Size 0 becomes 1 because realloc with 0 may free the block and return null, which the caller
  // would take for a failure that left the old block valid.
  return std::realloc(block, size ? size : 1);
}

// Freeing gives nothing back to the allocation budget, which counts requests and not live blocks.
void HeapFree(void* block) { std::free(block); }

// ---- Locks ----

static std::recursive_mutex* LockOf(LockRecord* lock) {
  // The guard ends with this function, before LockEnter waits on the returned mutex. Held any
  // longer, one blocked record would stop threads from entering or destroying the others.
  std::lock_guard<std::mutex> guard(g_lockInit);
  if (!lock->impl) lock->impl = new std::recursive_mutex;  // a record used before its initialise
  return static_cast<std::recursive_mutex*>(lock->impl);
}

void LockInitialise(LockRecord* lock) {
  if (!lock) return;
  std::lock_guard<std::mutex> guard(g_lockInit);
  lock->impl = new std::recursive_mutex;
}

void LockEnter(LockRecord* lock) {
  if (lock) LockOf(lock)->lock();
}

void LockLeave(LockRecord* lock) {
  // The calling thread must own the mutex. It is recursive, so each enter needs its own leave
  // before another thread gets in.
  if (lock && lock->impl) static_cast<std::recursive_mutex*>(lock->impl)->unlock();
}

// No thread may hold or wait for the lock at this point. Clearing impl makes a second destroy
// harmless, and a later LockEnter creates a new mutex.
void LockDestroy(LockRecord* lock) {
  if (!lock) return;
  std::lock_guard<std::mutex> guard(g_lockInit);
  delete static_cast<std::recursive_mutex*>(lock->impl);
  lock->impl = nullptr;
}

// ---- Debug output ----

void DebugPrint(const char* text) {
  if (text) host::Log(text);
}

// ---- System and module records ----

int32_t SystemRecordRead(SystemRecord* record) {
  if (!record) return -1;
  *record = SystemRecord{};
  std::memcpy(record->osText, OS_TEXT, sizeof OS_TEXT);
  return 0;
}

// Needs room for the ending zero: a path of 20 UTF-16 units requires a buffer of at least 21. On
// failure the buffer is left untouched.
int32_t ModuleProgramPath(char16_t* buffer, uint32_t units) {
  std::u16string path;
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    path = detail::Utf8ToWide(ProgramPathLocked());
  }
  if (!buffer || units <= path.size()) return -1;
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  return 0;
}

ModuleRecord* ModuleRecordByPath(const char16_t* path) {
  std::string wanted = detail::WideToUtf8(path);
  std::string program;
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    program = ProgramPathLocked();
  }
  // The comparison is exact text, with no resolving of other spellings. The mutex has been
  // released by now, as ModuleRecordOf takes it again.
  return wanted == program ? ModuleRecordOf(PROGRAM_MODULE) : nullptr;
}

Handle ModuleCurrent() { return PROGRAM_MODULE; }

// Opens the program file on first use and returns the same record afterwards; a handle above 0
// marks it as open. If the open fails, the record is still returned and the next call tries again.
// The pointer stays valid, but Reset clears what it points to.
ModuleRecord* ModuleRecordOf(Handle module) {
  if (module != PROGRAM_MODULE) return nullptr;
  std::string path;
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    if (O().programRecord.fileHandle > 0) return &O().programRecord;
    path = ProgramPathLocked();
  }
  Handle file = FileOpen(path.c_str(), "rb");  // the OS keeps its program file open
  std::lock_guard<std::mutex> guard(O().mutex);
  O().programRecord.useCount = 1;
  O().programRecord.dataHandle = 0;
  // FileOpen ran without the mutex, so another thread may have stored its handle meanwhile. The
  // first one stored is kept and the surplus one closed.
  if (O().programRecord.fileHandle <= 0) O().programRecord.fileHandle = file;
  else FileClose(file);
  return &O().programRecord;
}

int32_t ModuleState(Handle module) { return module == PROGRAM_MODULE ? 0 : -1; }

static int32_t ModuleInfo(Handle module, ModuleInformation* info) {
  ModuleRecord* record = ModuleRecordOf(module);
  if (!record || !info) return -1;
  *info = ModuleInformation{};
  // The program file carries no resource data: its offset is the file's end.
  int32_t length = FileLength(record->fileHandle);
  // A 5000-byte program gives 5000 here; a failed length query gives 0.
  info->words[3] = length > 0 ? static_cast<uint32_t>(length) : 0;
  return 0;
}

int32_t ModuleInformationRead(Handle module, ModuleInformation* info) { return ModuleInfo(module, info); }
int32_t ModuleInformationReadWide(Handle module, ModuleInformation* info) { return ModuleInfo(module, info); }

// ---- Libraries and resources ----
// A library is a file of "C:\SYSTEM"; its version resource is the file's content.

Handle LibraryLoad(const char* name) {
  if (!name || !*name || std::strpbrk(name, "\\/:")) return 0;
  std::string device = std::string("C:\\SYSTEM\\") + name;
  std::string host = detail::ResolvePath(device);
  FILE* fp = host.empty() ? nullptr : std::fopen(host.c_str(), "rb");
  if (detail::Tracing()) detail::Trace(0x10286, std::string("library \"") + name + (fp ? "\" found" : "\" absent"));
  if (!fp) return 0;
  std::fclose(fp);
  // The reported path uses the file name that ResolvePath found, which may differ from the
  // caller's spelling.
  std::string actual = host.substr(host.find_last_of('/') + 1);
  std::lock_guard<std::mutex> guard(O().mutex);
  Handle h = O().nextHandle++;
  O().libraries[h] = {host, "C:\\SYSTEM\\" + actual};
  return h;
}

int32_t LibraryPath(Handle library, char* buffer, uint32_t size) {
  std::lock_guard<std::mutex> guard(O().mutex);
  auto it = O().libraries.find(library);
  if (it == O().libraries.end() || !buffer || size <= it->second.device.size()) return -1;
  std::memcpy(buffer, it->second.device.c_str(), it->second.device.size() + 1);
  return 0;
}

// The library file is not consulted: any loaded handle offers the one function built into the
// host.
void* LibraryExport(Handle library, const char* name) {
  std::lock_guard<std::mutex> guard(O().mutex);
  if (!O().libraries.count(library) || !name) return nullptr;
  if (std::strcmp(name, "_WideCharToMultiByte") == 0)
    return reinterpret_cast<void*>(static_cast<WideToMultiByteFn>(WideToMultiByte));
  return nullptr;
}

int32_t LibraryRelease(Handle library) {
  std::lock_guard<std::mutex> guard(O().mutex);
  return O().libraries.erase(library) ? 0 : -1;
}

// Copies the whole file into memory under a new handle, so the resource no longer depends on the
// query's file. The file's position moves to its end, and an empty file or a short read returns 0.
Handle ResourceFind(const ResourceQuery* query, uint32_t type) {
  if (!query || type != RESOURCE_VERSION) return 0;
  int32_t length = FileLength(query->file);
  if (length <= 0 || FileSeek(query->file, 0, 0) != 0) return 0;
  std::vector<uint8_t> data(static_cast<size_t>(length));
  if (FileRead(query->file, data.data(), static_cast<uint32_t>(length)) != length) return 0;
  std::lock_guard<std::mutex> guard(O().mutex);
  Handle h = O().nextHandle++;
  O().resources[h] = std::move(data);
  return h;
}

int32_t ResourceSize(Handle resource) {
  std::lock_guard<std::mutex> guard(O().mutex);
  auto it = O().resources.find(resource);
  return it == O().resources.end() ? 0 : static_cast<int32_t>(it->second.size());
}

const void* ResourceLoad(Handle resource) {
  std::lock_guard<std::mutex> guard(O().mutex);
  auto it = O().resources.find(resource);
  // The pointer leads into the stored bytes. Map entries do not move when others are added, so it
  // holds until ResourceFree or Reset.
  return it == O().resources.end() ? nullptr : it->second.data();
}

int32_t ResourceFree(Handle resource) {
  std::lock_guard<std::mutex> guard(O().mutex);
  return O().resources.erase(resource) ? 0 : -1;
}

int32_t ResourceEnd(const ResourceQuery*) { return 0; }

// ---- Devices ----

Handle DeviceOpen(const char* path, int32_t access, int32_t share, int32_t c, int32_t creation, int32_t attributes,
                  int32_t f) {
  // Failure is -1 here, whereas LibraryLoad and ResourceFind return 0.
  Handle result = -1;
  if (path && std::strncmp(path, "\\\\?\\", 4) == 0) {
    hw::Device* device = hw::DeviceByName(path + 4);
    // The device's own open runs outside the lock: it may wait for its transport.
    if (device && device->Open()) {
      std::lock_guard<std::mutex> guard(O().mutex);
      result = O().nextHandle++;
      // The table only borrows the device: closing a handle or clearing the table does not delete
      // the object.
      O().devices[result] = device;
    }
  }
  if (detail::Tracing()) {
    char args[96];
    std::snprintf(args, sizeof args, " access 0x%x share %d %d creation %d attributes 0x%x %d", static_cast<uint32_t>(access),
                  share, c, creation, static_cast<uint32_t>(attributes), f);
    detail::Trace(0x102a7, std::string("device \"") + (path ? path : "") + "\"" + args + " -> " + std::to_string(result));
  }
  return result;
}

int32_t DeviceControl(Handle device, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                      uint32_t* returned, void*) {
  hw::Device* d = nullptr;
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    auto it = O().devices.find(device);
    if (it != O().devices.end()) d = it->second;
  }
  // Control runs after the mutex is released, so a slow transfer does not hold up calls on other
  // handles.
  int32_t r = d ? d->Control(code, in, inSize, out, outSize, returned) : -1;
  if (detail::Tracing()) {
    std::string text = "control " + std::to_string(device) + " 0x";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", code);
    text += hex;
    // What the device answered in its input record (the USB device information) shows as bytes.
    if (r == 0 && code == 0x101 && in && inSize > 0) {
      text += " record";
      for (uint32_t i = 0; i < inSize && i < 16; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", static_cast<const uint8_t*>(in)[i]);
        text += hex;
      }
    }
    // A packet written to a USB endpoint (code 0x102) shows as bytes too, up to 64 of them.
    if (code == 0x102 && in && inSize > 0) {
      text += " bytes";
      for (uint32_t i = 0; i < inSize && i < 64; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", static_cast<const uint8_t*>(in)[i]);
        text += hex;
      }
    }
    detail::Trace(0x102ac, text + " -> " + std::to_string(r));
  }
  return r;
}

int32_t DeviceClose(Handle device) {
  hw::Device* d = nullptr;
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    auto it = O().devices.find(device);
    if (it != O().devices.end()) {
      d = it->second;
      // The handle goes before Close runs, so a second close of it, even from another thread,
      // finds nothing and returns -1.
      O().devices.erase(it);
    }
  }
  if (d) d->Close();
  if (detail::Tracing()) detail::Trace(0x102ad, "close " + std::to_string(device) + (d ? " -> 0" : " -> -1"));
  return d ? 0 : -1;
}

// ---- Display record ----

int32_t DisplayRecordRead(DisplayRecord* record) {
  if (!record) return -1;
  *record = DisplayRecord{};
  record->width = host::SCREEN_WIDTH;
  record->height = host::SCREEN_HEIGHT;
  record->bitsPerPixel = 16;
  // The program gets the live buffer and not a copy, so what it draws is visible through
  // FrameBuffer at once.
  record->frameBuffer = g_frame;
  return 0;
}

namespace detail {

// The kill counts the calls the trace sees, so the calls reach Trace when either is on.
bool Tracing() { return g_trace.load(std::memory_order_relaxed) || g_killAfter.load(std::memory_order_relaxed); }

bool TraceOn() { return g_trace.load(std::memory_order_relaxed); }

void Trace(uint32_t service, const std::string& text) {
  if (g_trace.load(std::memory_order_relaxed)) {
    char head[24];
    std::snprintf(head, sizeof head, "[os 0x%05x] ", service);
    host::Log(head + text + "\n");
  }
  // A thread's creation is not counted: which call it comes between is the threads' race, and the
  // count must name the same call in every run.
  constexpr uint32_t THREAD_CREATE_SERVICE = 0x10000;
  uint64_t killAfter = g_killAfter.load();
  // With a limit of 3, the third counted call reads 2 from fetch_add, and 2 + 1 matches. The
  // service test comes before fetch_add, so a thread's creation leaves the count as it was.
  if (killAfter && service != THREAD_CREATE_SERVICE && g_calls.fetch_add(1) + 1 == killAfter) {
    // SIGKILL ends the process with no cleanup, so this line must be out before it; Log flushes
    // after each write.
    if (g_trace.load(std::memory_order_relaxed)) host::Log("killed after OS call " + std::to_string(killAfter) + "\n");
    ::kill(::getpid(), SIGKILL);
  }
}

}  // namespace detail

// ---- Host controls ----
namespace host {

// Returns the host to its starting state between runs. The program path, the handle counter, the
// log file and the last firmware result are kept.
void Reset() {
  // The devices first: the USB bus's reader ends before the inbox is emptied, so no notice of it
  // is left for the next run.
  hw::DevicesReset();
  detail::ResetScheduler();
  detail::ResetFiles();
  g_heapBudget.store(-1);
  g_trace.store(false);
  g_killAfter.store(0);
  g_calls.store(0);
  {
    std::lock_guard<std::mutex> guard(O().mutex);
    O().devices.clear();
    O().libraries.clear();
    O().resources.clear();
    O().launchCode = O().heldKeys = O().noKeys = 0;
    O().programRecord = ModuleRecord{};  // its file handle was closed with the other files
  }
  hw::RtcReset();
  hw::DisplayReset();
  std::memset(g_frame, 0, sizeof g_frame);
}

uint16_t* FrameBuffer() { return g_frame; }

void SetTrace(bool on) { g_trace.store(on); }

// Counts from this call on, and 0 turns the kill off. The count is cleared first: with 5 calls
// already counted, a new limit of 6 would otherwise fire on the very next one.
void KillAfterCall(uint64_t n) {
  g_calls.store(0);
  g_killAfter.store(n);
}

// An empty path goes back to standard error and counts as success. If the open fails, the old file
// is already closed, output goes to standard error and the result is false.
bool SetLogFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(L().mutex);
  if (L().fp) std::fclose(L().fp);
  L().fp = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  return path.empty() || L().fp;
}

// Adds no newline, so the caller supplies it.
void Log(const std::string& line) {
  std::lock_guard<std::mutex> guard(L().mutex);
  FILE* fp = L().fp ? L().fp : stderr;
  std::fputs(line.c_str(), fp);
  std::fflush(fp);
}

// With 0 the very next allocation fails; any negative number lifts the limit.
void FailHeapAfter(int64_t allocations) { g_heapBudget.store(allocations < 0 ? -1 : allocations); }

void SetLaunchCode(uint32_t code) {
  std::lock_guard<std::mutex> guard(O().mutex);
  O().launchCode = code;
}

void SetHeldKeys(uint16_t first, uint16_t second) {
  std::lock_guard<std::mutex> guard(O().mutex);
  // The first key takes the low half: 0x0012 and 0x0034 give 0x00340012. The cast comes before the
  // shift because a uint16_t would be promoted to signed int, and a high second key would overflow
  // it.
  O().heldKeys = static_cast<uint32_t>(second) << 16 | first;
}

void SetNoKeys(bool noKeys) {
  std::lock_guard<std::mutex> guard(O().mutex);
  O().noKeys = noKeys ? 1 : 0;
}

void SetProgramPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(O().mutex);
  O().programPath = path;
}

std::string ProgramPath() {
  std::lock_guard<std::mutex> guard(O().mutex);
  return ProgramPathLocked();
}

// The argument block points into itself, so it must not be copied or moved once filled, nor its
// path changed.
void BuildAppMainArguments(AppMainArguments* args) {
  std::lock_guard<std::mutex> guard(O().mutex);
  args->path = ProgramPathLocked();
  args->launchCode = O().launchCode;
  args->noKeys = O().noKeys;
  args->heldKeys = O().heldKeys;
  args->argc = 4;
  args->argv[0] = args->path.data();
  // These three entries carry the addresses of the numbers themselves, not text; the program must
  // read them as numbers.
  args->argv[1] = reinterpret_cast<char*>(&args->launchCode);
  args->argv[2] = reinterpret_cast<char*>(&args->noKeys);
  args->argv[3] = reinterpret_cast<char*>(&args->heldKeys);
  args->argv[4] = nullptr;
}

// There is one firmware slot, so the previous run must have ended before the next start. The slot
// is filled before ThreadCreate because the new thread may read it at once, and args must outlive
// that thread.
Handle StartFirmwareThread(int (*entry)(int, char**), AppMainArguments* args) {
  Other::Firmware& fw = O().firmware;
  fw.entry = entry;
  fw.args = args;
  fw.ended.store(false);
  return ThreadCreate(
      [](void*) {
        Other::Firmware& f = O().firmware;
        // The result is stored before ended is set, so whoever sees ended as true also reads the
        // final result.
        f.result.store(f.entry(f.args->argc, f.args->argv));
        f.ended.store(true);
      },
      nullptr);
}

// Does not wait. While the thread still runs it returns false and leaves *result unchanged; a null
// result pointer just asks for the state.
bool FirmwareThreadEnded(int* result) {
  if (!O().firmware.ended.load()) return false;
  if (result) *result = O().firmware.result.load();
  return true;
}

}  // namespace host
}  // namespace mirel
