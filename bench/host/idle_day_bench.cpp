// Real time that a day of virtual time costs the headless program on an idle home screen (the
// script player's `advance 86400000`): the start-up and the language list are timed apart and
// taken off, so the figure is the advance alone.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Seconds one run of the script takes on a fresh flash folder.
double RunSeconds(const fs::path& dir, const std::string& script) {
  fs::remove_all(dir / "flash");
  std::ofstream(dir / "script.txt") << script;
  const std::string cmd = "cd '" + dir.string() + "' && '" DEVICEFW_PROGRAM "' --headless --flash flash --script script.txt >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(cmd.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// range(0): virtual milliseconds advanced.
void BM_AdvanceAnIdleHome(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-idle-day-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string start = "idle\nkey ENTER\nidle\nkey HOME\nidle\n";
  for (auto _ : state) {
    const double base = RunSeconds(dir, start + "quit\n");
    const double advanced = RunSeconds(dir, start + "advance " + std::to_string(state.range(0)) + "\nidle\nquit\n");
    if (base < 0 || advanced < 0) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(advanced > base ? advanced - base : 0);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_AdvanceAnIdleHome)->Arg(3600000)->Arg(86400000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
