/*
 * Puts the Win32 time calls and the module path query on top of Linux, each with a source that can
 * be swapped at run time. Sleep and both tick counts go through one atomic Clock pointer that
 * starts out on a steady-clock implementation. The performance counter and the program path first
 * consult injected values under a shared mutex, and ask the system only when these are empty.
 */
#include "tools/pcflasher/platform/clock.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <chrono>
#include <thread>

#include "tools/pcflasher/platform/win32.h"

namespace winhost {
namespace {

class SystemClock : public Clock {
 public:
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  uint64_t NowMs() override {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }
};

SystemClock system_clock;
std::atomic<Clock*> current_clock{&system_clock};

}  // namespace

void SetClock(Clock* clock) { current_clock.store(clock ? clock : &system_clock); }

namespace {

std::mutex injected_lock;
std::function<int64_t()> injected_counter;
std::string injected_module_path;

}  // namespace

void SetPerformanceCounter(std::function<int64_t()> counter) {
  std::lock_guard<std::mutex> guard(injected_lock);
  injected_counter = std::move(counter);
}

void SetModulePath(const std::string& path) {
  std::lock_guard<std::mutex> guard(injected_lock);
  injected_module_path = path;
}

}  // namespace winhost

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  {
    std::lock_guard<std::mutex> guard(winhost::injected_lock);
    if (winhost::injected_counter) {
      // The injected function runs with injected_lock held, so it must not call
      // SetPerformanceCounter, SetModulePath or GetModuleFileNameA, which take the same
      // non-recursive mutex.
      count->QuadPart = winhost::injected_counter();
      return TRUE;
    }
  }
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Counts nanoseconds: 2 s and 5 ns give 2000000005. The cast widens the seconds before the
  // multiplication.
  count->QuadPart = LONGLONG(now.tv_sec) * 1000000000 + now.tv_nsec;
  return TRUE;
}

namespace {

// The program's file by its real name, which a user can tell apart from any other. When that name
// no longer holds the running image (the file was replaced or removed since), the kernel's link
// does: it opens the image itself.
std::string RunningProgramPath() {
  const char* self = "/proc/self/exe";
  char target[4096];
  // readlink writes no terminator, so one byte of the buffer is held back for it.
  ssize_t n = ::readlink(self, target, sizeof target - 1);
  if (n <= 0) return self;
  target[n] = '\0';
  struct stat named {}, running {};
  if (::stat(target, &named) != 0 || ::stat(self, &running) != 0 || named.st_dev != running.st_dev ||
      named.st_ino != running.st_ino)
    return self;
  return target;
}

}  // namespace

DWORD GetModuleFileNameA(HANDLE module, LPSTR out, DWORD size) {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(winhost::injected_lock);
    if (!winhost::injected_module_path.empty()) path = winhost::injected_module_path;
  }
  if (path.empty()) path = RunningProgramPath();
  // A short buffer is refused, not filled with a cut path: 10 characters need a size of at least
  // 11, and the return value is then 10.
  if (module != nullptr || !out || path.size() + 1 > size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return DWORD(path.size());
}

void Sleep(DWORD ms) { winhost::current_clock.load()->Sleep(ms); }
// The cast wraps after 2^32 ms, about 49.7 days; unsigned differences between two ticks stay right
// across one wrap.
DWORD GetTickCount() { return DWORD(winhost::current_clock.load()->NowMs()); }
ULONGLONG GetTickCount64() { return winhost::current_clock.load()->NowMs(); }
