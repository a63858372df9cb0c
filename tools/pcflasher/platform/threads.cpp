// Threads behind Win32 thread handles: each runs detached and leaves its exit code in a shared
// record, so closing the handle of a running thread is safe.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/pcflasher/platform/handles.h"
#include "tools/pcflasher/platform/threads.h"

namespace winhost {
namespace {

// The handle table and the running thread each hold a reference, and whichever lets go last frees
// the record. Both fields are set together under wait_lock; until then the exit code reads
// STILL_ACTIVE.
struct ThreadRecord : HandleObject {
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
};

// One lock guards every record's `done`, so one wait can watch several. Never destroyed: a
// detached thread may still signal while the program exits.
std::mutex& wait_lock = *new std::mutex;
// Shared by all records: each thread end wakes every waiter, which then checks its own records
// again.
std::condition_variable& any_ended = *new std::condition_variable;

bool Done(const ThreadRecord& t) { return t.done; }

std::atomic<uint32_t> starts_before_failing{0};
std::atomic<uint32_t> failing_starts{0};

}  // namespace

void FailThreadStarts(uint32_t count, uint32_t after) {
  starts_before_failing.store(after);
  failing_starts.store(count);
}

}  // namespace winhost

using namespace winhost;

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The second knob is touched only when the first is used up. With `after` 2 and `count` 1, two
  // starts pass, the third fails and the fourth passes.
  if (!CountDownKnob(starts_before_failing) && CountDownKnob(failing_starts)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto record = std::make_shared<ThreadRecord>();
  HANDLE handle = AddHandle(record);
  try {
    std::thread([record, start, parameter] {
      DWORD code = start(parameter);
      std::lock_guard<std::mutex> guard(wait_lock);
      record->exitCode = code;
      record->done = true;
      any_ended.notify_all();
    }).detach();
  } catch (...) {
    // std::thread throws when no thread can be started. The entry is withdrawn, so
    // OpenHandleCount() doesn't count a thread that never ran.
    TakeHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = DWORD(reinterpret_cast<uintptr_t>(handle));
  return handle;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms) {
  // These references last for the whole wait, so a handle closed meanwhile does not take its
  // record away.
  std::vector<std::shared_ptr<ThreadRecord>> records;
  for (DWORD i = 0; i < count; ++i) {
    auto r = FindHandleAs<ThreadRecord>(objects[i]);
    if (!r) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    records.push_back(std::move(r));
  }
  if (records.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  DWORD first = 0;
  // Without waitAll the lowest finished index is reported: if 1 and 2 are done, `first` is 1. With
  // waitAll it stays 0, so success is WAIT_OBJECT_0.
  auto ready = [&] {
    for (DWORD i = 0; i < count; ++i) {
      if (Done(*records[i]) && !waitAll) {
        first = i;
        return true;
      }
      if (!Done(*records[i]) && waitAll) return false;
    }
    return bool(waitAll);
  };
  std::unique_lock<std::mutex> guard(wait_lock);
  // The predicate is tested before any sleep, so threads that have already ended return at once
  // and an `ms` of 0 only polls.
  if (ms == INFINITE) any_ended.wait(guard, ready);
  else if (!any_ended.wait_for(guard, std::chrono::milliseconds(ms), ready)) return WAIT_TIMEOUT;
  return WAIT_OBJECT_0 + first;
}

DWORD WaitForSingleObject(HANDLE object, DWORD ms) { return WaitForMultipleObjects(1, &object, TRUE, ms); }

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto r = FindHandleAs<ThreadRecord>(thread);
  if (!r || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Pairs with the lock the ending thread holds while it stores the code.
  std::lock_guard<std::mutex> guard(wait_lock);
  *exitCode = r->exitCode;
  return TRUE;
}
