/*
 * Keeps one process-wide map from handle values to shared host objects, and a last error code per
 * thread. The table functions take the same lock, and a lookup hands out a shared_ptr, so an
 * object one thread has found outlives a CloseHandle() on another. Path text and seek requests are
 * worked out here too, without touching the table.
 */
#include "tools/pcflasher/platform/handles.h"

#include <map>
#include <mutex>
#include <string>

namespace winhost {
namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::map<uintptr_t, std::shared_ptr<HandleObject>>& Table() {
  static std::map<uintptr_t, std::shared_ptr<HandleObject>> table;
  return table;
}

// Guarded by TableLock() like the map; the first values given out are 0x100, 0x104 and 0x108.
uintptr_t next_handle = 0x100;

thread_local DWORD last_error = ERROR_SUCCESS;

}  // namespace

HANDLE AddHandle(std::shared_ptr<HandleObject> object) {
  std::lock_guard<std::mutex> guard(TableLock());
  uintptr_t id = next_handle;
  next_handle += 4;  // handle values are multiples of 4, never 0 and never INVALID_HANDLE_VALUE
  Table()[id] = std::move(object);
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<HandleObject> FindHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  return it == Table().end() ? nullptr : it->second;
}

std::shared_ptr<HandleObject> TakeHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  if (it == Table().end()) return nullptr;
  // Moved out before the erase, so that the last reference drops in the caller, after the lock is
  // released.
  auto object = std::move(it->second);
  Table().erase(it);
  return object;
}

size_t OpenHandleCount() {
  std::lock_guard<std::mutex> guard(TableLock());
  return Table().size();
}

std::string HostPath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool SeekPosition(int64_t position, int64_t size, int64_t distance, DWORD method, int64_t* result) {
  int64_t base;
  switch (method) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = position; break;
    case FILE_END: base = size; break;
    default: return false;
  }
  int64_t target;
  // From position 100, a distance of -40 gives 60, while -101 gives -1 and is refused. A target
  // past `size` is accepted.
  if (__builtin_add_overflow(base, distance, &target) || target < 0) return false;
  *result = target;
  return true;
}

}  // namespace winhost

DWORD GetLastError() { return winhost::last_error; }
void SetLastError(DWORD code) { winhost::last_error = code; }

BOOL CloseHandle(HANDLE object) {
  if (!winhost::TakeHandle(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
