// Sectors per second of each NAND ECC type, as an image run encodes them: the BCH step tables and the
// Reed-Solomon coders built once, one fresh spare slot per sector.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tools/pcflasher/nand/nandecc.h"

namespace {

constexpr int kSectors = 256;  // 128 KiB of random data, cycled

const std::vector<uint8_t>& Data() {
  // Filled once from a fixed seed, so each ECC type encodes the same bytes.
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kSectors * NAND_SECTOR_SIZE);
    std::mt19937_64 rng(0xbe4c);
    // Only the low byte of each 64-bit draw is kept.
    for (auto& b : d) b = static_cast<uint8_t>(rng());
    return d;
  }();
  return data;
}

void BM_EncodeNandEcc(benchmark::State& state) {
  const auto type = static_cast<uint16_t>(state.range(0));
  // Set-up and release stand outside the timed loop. They must stay paired, as the library may
  // call this function several times while it settles the iteration count.
  if (InitNandRsCoders() != 0) {
    state.SkipWithError("coder set-up failed");
    return;
  }
  const std::vector<uint8_t>& data = Data();
  uint8_t slot[32];
  int i = 0;
  for (auto _ : state) {
    // The refill is inside the loop and so part of the measured time; every sector starts from a
    // slot of 0xFF bytes, as in erased flash.
    std::memset(slot, 0xFF, sizeof slot);
    benchmark::DoNotOptimize(EncodeNandEcc(&data[i * NAND_SECTOR_SIZE], slot, type));
    // Makes the compiler assume that memory is read here, so the bytes stored in slot count as
    // used.
    benchmark::ClobberMemory();
    // Steps to the next sector; after 255 it returns to 0.
    i = (i + 1) % kSectors;
  }
  FreeNandRsCoders();
  // kIsRate divides the iteration count by the elapsed time when the result is reported.
  state.counters["sectors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * NAND_SECTOR_SIZE);
}
BENCHMARK(BM_EncodeNandEcc)
    ->ArgName("type")
    ->Arg(NAND_ECC_TOSHIBA_2BIT)
    ->Arg(NAND_ECC_TOSHIBA_4BIT)
    ->Arg(NAND_ECC_SAMSUNG_2BIT)
    ->Arg(NAND_ECC_SAMSUNG_4BIT)
    ->Arg(NAND_ECC_SAMSUNG_4BIT_ECC2)
    ->Arg(NAND_ECC_SAMSUNG_8BIT)
    ->Arg(NAND_ECC_WINBOND_2BIT)
    ->Arg(NAND_ECC_WINBOND_4BIT)
    ->Arg(NAND_ECC_SIGMATEL_4BIT)
    ->Arg(NAND_ECC_SIGMATEL_8BIT);

void BM_EncodeNandMetadataEcc(benchmark::State& state) {
  const auto type = static_cast<uint16_t>(state.range(0));
  if (InitNandRsCoders() != 0) {
    state.SkipWithError("coder set-up failed");
    return;
  }
  const std::vector<uint8_t>& data = Data();
  uint8_t slot[16];
  for (auto _ : state) {
    // The same block is encoded each time and the slot is not refilled, so the figure covers the
    // encoder alone.
    benchmark::DoNotOptimize(EncodeNandMetadataEcc(data.data(), slot, type));
    benchmark::ClobberMemory();
  }
  FreeNandRsCoders();
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The argument reaches the function as state.range(0) and is passed on as the ECC type.
BENCHMARK(BM_EncodeNandMetadataEcc)->ArgName("type")->Arg(NAND_ECC_SIGMATEL_4BIT)->Arg(NAND_ECC_SIGMATEL_8BIT);

}  // namespace
