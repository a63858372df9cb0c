#include "tools/pcflasher/platform/clock.h"

#include <atomic>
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

}  // namespace winhost

void Sleep(DWORD ms) { winhost::current_clock.load()->Sleep(ms); }
DWORD GetTickCount() { return DWORD(winhost::current_clock.load()->NowMs()); }
ULONGLONG GetTickCount64() { return winhost::current_clock.load()->NowMs(); }
