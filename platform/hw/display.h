// The display controller's registers (32-bit on the device; addresses written here are host
// pointers, so each register holds a pointer-sized word). Offsets outside the block are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw {

constexpr uint32_t DISPLAY_REGISTER_SPAN = 0x100;  // bytes of register space
constexpr uint32_t DISPLAY_CONTROL_34 = 0x34;
constexpr uint32_t DISPLAY_CONTROL_9C = 0x9c;
constexpr uint32_t DISPLAY_WINDOW_CORNER = 0x38;  // x × 2048 + y of the lower right corner
constexpr uint32_t DISPLAY_CONTROL_3C = 0x3c;
constexpr uint32_t DISPLAY_FRAME_START = 0x6c;
constexpr uint32_t DISPLAY_CONTROL_14 = 0x14;
constexpr uint32_t DISPLAY_CONTROL_18 = 0x18;
constexpr uint32_t DISPLAY_FRAME_END = 0x84;

struct DisplayRegisterWrite {
  uint32_t offset = 0;
  uintptr_t value = 0;
};
constexpr size_t DISPLAY_WRITE_LOG_LIMIT = 64;

void DisplayWrite(uint32_t offset, uintptr_t value);
uintptr_t DisplayRead(uint32_t offset);
// Every register and the write log back to zero and empty.
void DisplayReset();
// The writes since the last reset in their order (the first DISPLAY_WRITE_LOG_LIMIT of them):
// registers keep only their last value, the order of a sequence shows here.
std::vector<DisplayRegisterWrite> DisplayWriteLog();

}  // namespace hw
