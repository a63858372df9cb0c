// CAS entry: any text evaluated as a CAS entry gives a value or an error without crashing or
// leaking values; text the library's parser is not safe on is refused before it gets there, and a
// fault inside the library ends only the entry. A long computation is interrupted.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "core/calcstate.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "numbers/values.h"

namespace {

constexpr size_t TEXT_MAX_BYTES = 160;
constexpr auto ENTRY_TIME_LIMIT = std::chrono::milliseconds(200);

// Presses the interrupt for an entry that runs past its time; the run itself never waits on it.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) { thread_.detach(); }
  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++entry_;
    running_ = true;
    wake_.notify_one();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return running_; });
      uint64_t entry = entry_;
      if (!wake_.wait_for(lock, ENTRY_TIME_LIMIT, [&] { return !running_ || entry_ != entry; }))
        CasRequestInterrupt();
      wake_.wait(lock, [&] { return !running_ || entry_ != entry; });
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  bool running_ = false;
  uint64_t entry_ = 0;
  std::thread thread_;
};

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  gCalcState = new CalcState;
  InstallCasBridge();
  CasClaimCurrentThread();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > TEXT_MAX_BYTES) return 0;
  SetUpOnce();
  static Watchdog* watchdog = new Watchdog;
  std::u16string text(size + 1, u'\0');
  text.resize(Utf8Decode(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, text.data(),
                         text.data() + size, 1));
  for (char16_t& c : text)
    if (c == 0) c = u' ';
  ValuePoolCounts before = GetValuePoolCounts();
  watchdog->Start();
  CalcValue* v = CasEvaluateText(text.c_str(), (size & 1) != 0);
  watchdog->Stop();
  if (!v) std::abort();
  ValueDestroyIfUnused(v);
  // Clear what the entry left in the CAS, and any interrupt pressed after it ended.
  CasPurgeVariables();
  ValueDestroyIfUnused(CasEvaluateText(u"0", false));
  ValuePoolCounts after = GetValuePoolCounts();
  if (after.pool16InUse != before.pool16InUse || after.pool64InUse != before.pool64InUse ||
      after.heapValues != before.heapValues)
    std::abort();
  return 0;
}
