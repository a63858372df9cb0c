#include "core/currentsettings.h"

#include <atomic>

#include "core/calcstate.h"

namespace {
// Read from any thread (link actors format texts too), written by the main thread. The core
// object's persistent block is the owner; these copies keep the reads free of locks.
std::atomic<uint32_t> gLanguage{1};
std::atomic<uint32_t> gNumberFormatWord{0};
}  // namespace

uint32_t CurrentLanguage() { return gLanguage.load(std::memory_order_relaxed); }

void SetCurrentLanguage(uint32_t language) {
  gLanguage.store(language, std::memory_order_relaxed);
  if (gCalcState) gCalcState->persistent.language = static_cast<int32_t>(language);
}

uint32_t CurrentNumberFormatWord() { return gNumberFormatWord.load(std::memory_order_relaxed); }

void SetCurrentNumberFormatWord(uint32_t word) {
  gNumberFormatWord.store(word, std::memory_order_relaxed);
  if (gCalcState) gCalcState->persistent.numberFormatWord = word;
}
