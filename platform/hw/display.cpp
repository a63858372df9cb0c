/*
 * Keeps the display registers as atomic words, one for each four bytes of offset, beside a
 * mutex-guarded log of the first writes; a write stores its register and then joins the log while
 * there is room.
 */
#include "platform/hw/display.h"

#include <atomic>
#include <mutex>

namespace hw {
namespace {
std::atomic<uintptr_t> g_registers[DISPLAY_REGISTER_SPAN / 4];
std::mutex g_logLock;
std::vector<DisplayRegisterWrite> g_log;
}

void DisplayWrite(uint32_t offset, uintptr_t value) {
  // Offset 0x6c is word 27; 0x6d is dropped, not rounded down.
  if (offset >= DISPLAY_REGISTER_SPAN || offset % 4 != 0) return;
  g_registers[offset / 4].store(value);
  std::lock_guard<std::mutex> guard(g_logLock);
  if (g_log.size() < DISPLAY_WRITE_LOG_LIMIT) g_log.push_back({offset, value});
}

uintptr_t DisplayRead(uint32_t offset) {
  if (offset < DISPLAY_REGISTER_SPAN && offset % 4 == 0) return g_registers[offset / 4].load();
  return 0;
}

void DisplayReset() {
  for (auto& r : g_registers) r.store(0);
  std::lock_guard<std::mutex> guard(g_logLock);
  g_log.clear();
}

std::vector<DisplayRegisterWrite> DisplayWriteLog() {
  std::lock_guard<std::mutex> guard(g_logLock);
  return g_log;
}

}  // namespace hw
