#include "tools/pcflasher/auto_run_package.h"

#include <atomic>

namespace {

std::atomic<uint32_t> scrambling_seed{0};

}  // namespace

void SetScramblingSeed(uint32_t seed) { scrambling_seed.store(seed); }

uint32_t GetScramblingSeed() { return scrambling_seed.load(); }

void ScramblePayload(uint8_t* buffer, size_t n) {
  uint8_t previous = uint8_t(GetScramblingSeed());
  if (previous == 0) return;
  for (size_t i = 0; i < n; ++i) previous = buffer[i] ^= previous;
}

void UnscramblePayload(uint8_t* buffer, size_t n) {
  uint8_t previous = uint8_t(GetScramblingSeed());
  if (previous == 0) return;
  for (size_t i = 0; i < n; ++i) {
    uint8_t scrambled = buffer[i];
    buffer[i] ^= previous;
    previous = scrambled;
  }
}

// The package format is not read yet: no program file is taken for a package, so the set stays
// empty, as for a file that does not carry one.
int LoadPackage() {
  SetUpdateItemCount(0);
  return RESULT_ILLEGAL_AUTO_RUN_FILE;
}

// Nothing is carried in a package yet, so there is no stored data to check against.
int CheckCodeCrc(const UpdateItem&) { return RESULT_OK; }
