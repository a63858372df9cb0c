// Real time that moving the frozen clock on by an hour costs with the timer thread running: the
// thread sleeps through the cycles at which nothing is due, so the cost follows the due entries.
#include <benchmark/benchmark.h>

#include "core/timers/timerlist.h"
#include "platform/mirel/mirel_host.h"

namespace {

constexpr uint32_t kHourMs = 3600000;

uint32_t EverySecond(uintptr_t) { return 1000; }

// range(0): armed entries, each firing once a simulated second.
void BM_AdvanceAnHourWithTheTimerThread(benchmark::State& state) {
  mirel::host::Reset();
  ThreadTimerInit();
  StartTimerThread();
  for (int64_t i = 0; i < state.range(0); ++i) ThreadTimerArm(1000, EverySecond);
  for (auto _ : state) mirel::host::AdvanceClock(kHourMs);
  StopTimerThread();
  mirel::host::WaitThreadsEnded(10000);
  ThreadTimerInit();
  state.counters["simulated_h_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdvanceAnHourWithTheTimerThread)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
