// Short seeded smoke run of a fuzz target for the normal test build: random inputs and mutations of
// the seed files given on the command line. The long coverage-guided runs use libFuzzer (clang).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  unsigned long runs = 2000;
  unsigned long seed = 1;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0) {
      runs = std::strtoul(a.c_str() + 7, nullptr, 10);
    } else if (a.rfind("--seed=", 0) == 0) {
      seed = std::strtoul(a.c_str() + 7, nullptr, 10);
    } else {
      std::ifstream f(a, std::ios::binary);
      if (f) corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  if (const char* env = std::getenv("DEVICEFW_LONG"); env && *env == '1') runs *= 100;
  std::mt19937_64 rng(seed);
  for (const auto& c : corpus) LLVMFuzzerTestOneInput(c.data(), c.size());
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
