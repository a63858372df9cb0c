// Sectors and sweep sizes shared by the NAND ECC suites.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/hexbytes.h"

namespace nandtest {

using Bytes = std::vector<uint8_t>;

// NAND_ECC_CASES and NAND_ECC_SEED size and replay a sweep; the default suits the ASan build too.
inline int SweepCases() {
  const char* s = std::getenv("NAND_ECC_CASES");
  return s && *s ? std::atoi(s) : 300;
}

inline uint64_t SweepSeed(uint64_t fallback) {
  const char* s = std::getenv("NAND_ECC_SEED");
  return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

// Mostly uniform bytes, with runs of 0x00 and 0xFF now and then, as real images hold.
inline Bytes RandomBytes(std::mt19937_64& rng, size_t size) {
  Bytes b(size);
  const int style = static_cast<int>(rng() % 4);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  if (style == 1) {
    const size_t from = rng() % size, len = rng() % (size - from + 1);
    for (size_t i = from; i < from + len; ++i) b[i] = (rng() & 1) ? 0xFF : 0x00;
  } else if (style == 2) {
    for (auto& x : b) x = (rng() % 8 == 0) ? static_cast<uint8_t>(rng()) : 0x00;
  }
  return b;
}

using testsupport::Hex;
inline std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

}  // namespace nandtest
