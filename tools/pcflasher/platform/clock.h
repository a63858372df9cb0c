// The clock behind Sleep and GetTickCount. Tests put in a clock of their own so that pauses pass at
// once and can be read back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace winhost {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(uint32_t ms) = 0;
  virtual uint64_t NowMs() = 0;
};

// nullptr puts the system clock back. The clock must outlive every thread that may sleep on it.
void SetClock(Clock* clock);

// The performance counter and the program's own path for tests; an empty function or path puts
// the system's back.
void SetPerformanceCounter(std::function<int64_t()> counter);
void SetModulePath(const std::string& path);

}  // namespace winhost
