// Short seeded smoke run of a fuzz target for the normal test build: random inputs and mutations of
// the seed files given on the command line. The long coverage-guided runs use libFuzzer (clang).
// --repeat=N replays each seed N times; --busy-thread allocates on another thread meanwhile, as the
// fuzzer's own threads do, so that a replay is shown to depend on its input alone.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  unsigned long runs = 2000;
  unsigned long seed = 1;
  unsigned long repeat = 1;
  bool busy = false;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0) {
      runs = std::strtoul(a.c_str() + 7, nullptr, 10);
    } else if (a.rfind("--seed=", 0) == 0) {
      seed = std::strtoul(a.c_str() + 7, nullptr, 10);
    } else if (a.rfind("--repeat=", 0) == 0) {
      repeat = std::strtoul(a.c_str() + 9, nullptr, 10);
    } else if (a == "--busy-thread") {
      busy = true;
    } else {
      std::ifstream f(a, std::ios::binary);
      if (f) corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  if (const char* env = std::getenv("DEVICEFW_LONG"); env && *env == '1') runs *= 100;
  std::mt19937_64 rng(seed);
  std::atomic<bool> stop{false};
  std::thread allocator;
  if (busy) {
    allocator = std::thread([&stop] {
      for (size_t n = 1 << 16; !stop.load(); n = n < (1 << 22) ? n * 2 : 1 << 16) {
        auto* volatile block = static_cast<volatile char*>(std::malloc(n));
        if (block) block[n - 1] = 1;
        std::free(const_cast<char*>(block));
      }
    });
  }
  for (const auto& c : corpus)
    for (unsigned long i = 0; i < repeat; ++i) LLVMFuzzerTestOneInput(c.data(), c.size());
  stop.store(true);
  if (allocator.joinable()) allocator.join();
  for (unsigned long r = 0; r < runs; ++r) {
    std::vector<uint8_t> in;
    if (!corpus.empty() && rng() % 4 != 0) {
      in = corpus[rng() % corpus.size()];
      unsigned edits = 1 + rng() % 8;
      for (unsigned e = 0; e < edits; ++e) {
        switch (rng() % 4) {
          case 0:  // bit flip
            if (!in.empty()) in[rng() % in.size()] ^= uint8_t(1u << (rng() % 8));
            break;
          case 1:  // truncate
            if (!in.empty()) in.resize(rng() % in.size());
            break;
          case 2:  // huge or odd count bytes
            if (!in.empty()) in[rng() % in.size()] = uint8_t(rng() % 2 ? 0xFF : 0x80);
            break;
          default:  // insert random bytes
            in.insert(in.begin() + (in.empty() ? 0 : rng() % in.size()), 1 + rng() % 4, uint8_t(rng()));
        }
      }
    } else {
      in.resize(rng() % 256);
      for (auto& b : in) b = uint8_t(rng());
    }
    LLVMFuzzerTestOneInput(in.data(), in.size());
  }
  std::printf("smoke: %lu runs, seed %lu\n", runs, seed);
  return 0;
}
