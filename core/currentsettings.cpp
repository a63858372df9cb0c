#include "core/currentsettings.h"

#include <atomic>

namespace {
// Read from any thread (link actors format texts too), written by the main thread.
std::atomic<uint32_t> gLanguage{1};
std::atomic<uint32_t> gNumberFormatWord{0};
}  // namespace

uint32_t CurrentLanguage() { return gLanguage.load(std::memory_order_relaxed); }
void SetCurrentLanguage(uint32_t language) { gLanguage.store(language, std::memory_order_relaxed); }

uint32_t CurrentNumberFormatWord() { return gNumberFormatWord.load(std::memory_order_relaxed); }
void SetCurrentNumberFormatWord(uint32_t word) { gNumberFormatWord.store(word, std::memory_order_relaxed); }
