// Seeded random keys and touches through the devicefw program (the script player's `monkey`): no
// crash, no sanitizer report, no hang, and the flash folder the run leaves loads again whole.
// DEVICEFW_MONKEY_SEEDS, _EVENTS and _JOBS make the long run of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/monkey.h"

namespace monkeytest {
namespace {

namespace fs = std::filesystem;
using devicefw_host::Monkey;

// ---- The generator ----

TEST(Monkey, ASeedGivesTheSameLinesAndAnotherSeedOthers) {
  Monkey a(7), b(7), c(8);
  std::string la, lb, lc;
  for (int i = 0; i < 200; ++i) {
    for (auto& l : a.Next()) la += l + "\n";
    for (auto& l : b.Next()) lb += l + "\n";
    for (auto& l : c.Next()) lc += l + "\n";
  }
  EXPECT_EQ(la, lb);
  EXPECT_NE(la, lc);
}

// Every key in every plane, held long, and every kind of touch comes within a short run; every
// event ends with the clock moved on, and the points stay on the screen.
TEST(Monkey, ReachesEveryKeyInEveryPlaneAndEveryTouch) {
  Monkey m(1);
  std::map<std::string, std::vector<bool>> keys;
  for (const char* plane : {"key", "SHIFT", "ALPHA", "SHIFT+ALPHA", "held"}) keys[plane].assign(51, false);
  std::map<std::string, int> kinds;
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::string> lines = m.Next();
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines.back().rfind("advance ", 0), 0u) << lines.back();
    std::istringstream in(lines[0]);
    std::string word, arg;
    in >> word >> arg;
    ++kinds[word];
    if (word == "key") {
      std::string hold;
      keys[in >> hold ? "held" : "key"][std::stoi(arg)] = true;
    } else if (word == "chord") {
      size_t plus = arg.rfind('+');
      keys[arg.substr(0, plus)][std::stoi(arg.substr(plus + 1))] = true;
    } else {
      std::vector<int> v;
      for (int n; in >> n;) v.push_back(n);
      v.insert(v.begin(), std::stoi(arg));
      for (size_t j = 0; j + 1 < v.size() && j < 4; j += 2) {
        EXPECT_LT(v[j], 320);
        EXPECT_LT(v[j + 1], 240);
      }
      if (word == "drag") {
        EXPECT_LE(v[4], 300);
      }
    }
  }
  for (auto& [plane, seen] : keys)
    for (int k = 0; k < 51; ++k) EXPECT_TRUE(seen[k]) << plane << " " << k;
  for (const char* kind : {"key", "chord", "tap", "drag", "touch"}) EXPECT_GT(kinds[kind], 0) << kind;
}

// ---- Runs of the program ----

long FromEnvironment(const char* name, long otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Program() { return std::string(DEVICEFW_BINARY_DIR) + "/host/devicefw"; }

// One seed: the language list taken, the events, a power-down to save; then a second start on the
// same flash folder.
std::string RunScript(long seed, long events) {
  return "idle\nkey ENTER\nidle\nmonkey " + std::to_string(seed) + " " + std::to_string(events) +
         "\nidle\nchord SHIFT+ON\nidle\nquit\n";
}

struct SeedRun {
  long seed;
  fs::path dir;
  pid_t pid;
};

pid_t Start(const fs::path& dir, long seed, long events) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "first.txt") << RunScript(seed, events);
  std::ofstream(dir / "second.txt") << "idle\nquit\n";
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string p = "'" + Program() + "' --headless --flash flash";
    std::string cmd = "cd '" + dir.string() + "' && " + p + " --script first.txt >out1.txt 2>err1.txt; echo $? >code1 && " +
                      p + " --script second.txt >out2.txt 2>err2.txt; echo $? >code2";
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

void Check(const SeedRun& r) {
  SCOPED_TRACE("seed " + std::to_string(r.seed) + " in " + r.dir.string());
  EXPECT_EQ(Read(r.dir / "code1"), "0\n") << Read(r.dir / "err1.txt");
  EXPECT_EQ(Read(r.dir / "code2"), "0\n") << Read(r.dir / "err2.txt");
  std::vector<std::string> aside;
  std::error_code e;
  for (auto& f : fs::recursive_directory_iterator(r.dir / "flash", e))
    if (f.path().filename().string().find(".bad") != std::string::npos) aside.push_back(f.path().string());
  EXPECT_TRUE(aside.empty()) << "set aside: " << aside.front() << "\n" << Read(r.dir / "err2.txt");
  if (!::testing::Test::HasFailure()) fs::remove_all(r.dir);
}

// A few seeds of some thousands of events in the normal tests; the long run takes 50 seeds of
// 20000 events, three at a time.
TEST(MonkeyProgram, RandomEventsCrashNothingAndTheFlashLoadsAgain) {
  const long seeds = FromEnvironment("DEVICEFW_MONKEY_SEEDS", 3);
  const long events = FromEnvironment("DEVICEFW_MONKEY_EVENTS", 1500);
  const long jobs = std::max(1L, FromEnvironment("DEVICEFW_MONKEY_JOBS", 1));
  const long firstSeed = FromEnvironment("DEVICEFW_MONKEY_FIRST_SEED", 1);
  const fs::path base = fs::temp_directory_path() / ("devicefw-monkey-" + std::to_string(::getpid()));
  std::vector<SeedRun> running;
  auto reap = [&] {
    int status = 0;
    pid_t done = ::wait(&status);
    for (size_t i = 0; i < running.size(); ++i)
      if (running[i].pid == done) {
        Check(running[i]);
        running.erase(running.begin() + static_cast<long>(i));
        return;
      }
  };
  for (long seed = firstSeed; seed < firstSeed + seeds; ++seed) {
    if (static_cast<long>(running.size()) >= jobs) reap();
    fs::path dir = base / std::to_string(seed);
    running.push_back({seed, dir, Start(dir, seed, events)});
  }
  while (!running.empty()) reap();
  std::error_code e;
  fs::remove(base, e);  // kept when a failed seed's folder is in it
}

}  // namespace
}  // namespace monkeytest
