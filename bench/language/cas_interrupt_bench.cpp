// How long a long CAS call runs on after the ON key is pressed: the factorisation is started, the
// key goes down from another thread after a delay, and the time from the press to the call's end
// is recorded (manual time). Run by hand for the record.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "language/cas/casbridge.h"
#include "language/languageservices.h"
#include "numbers/values.h"

namespace {

void BM_CasInterruptLatency(benchmark::State& state) {
  static CalcState* core = new CalcState;
  gCalcState = core;
  InstallLanguageServices();
  CasClaimCurrentThread();
  const auto delay = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    std::atomic<int64_t> pressedAt{0};
    std::thread presser([&] {
      std::this_thread::sleep_for(delay);
      pressedAt = std::chrono::steady_clock::now().time_since_epoch().count();
      MarkKeyHeld(KEY_ON);
    });
    CalcValue* r = CasEvaluateText(u"ifactor(2^256+1)", false);
    const int64_t end = std::chrono::steady_clock::now().time_since_epoch().count();
    presser.join();
    MarkKeyReleased(KEY_ON);
    ClearBreakFlag();
    ValueDestroyIfUnused(r);
    // A call that ended before the press counts as no wait.
    const double waited = end > pressedAt ? std::chrono::duration<double>(std::chrono::steady_clock::duration(end - pressedAt)).count() : 0;
    state.SetIterationTime(waited);
  }
}
BENCHMARK(BM_CasInterruptLatency)->Arg(100)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
