#include "platform/hw/display.h"

#include <atomic>

namespace hw {
namespace {
std::atomic<uintptr_t> g_registers[DISPLAY_REGISTER_SPAN / 4];
}

void DisplayWrite(uint32_t offset, uintptr_t value) {
  if (offset < DISPLAY_REGISTER_SPAN && offset % 4 == 0) g_registers[offset / 4].store(value);
}

uintptr_t DisplayRead(uint32_t offset) {
  if (offset < DISPLAY_REGISTER_SPAN && offset % 4 == 0) return g_registers[offset / 4].load();
  return 0;
}

void DisplayReset() {
  for (auto& r : g_registers) r.store(0);
}

}  // namespace hw
