// The state of every physical key (0 to 50), the break flag and the OS key code table.
// The mask is written by the input pump and read anywhere without a lock: a press or release may
// be seen one turn late.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int KEY_COUNT = 51;
constexpr uint8_t KEY_HELP = 3;
constexpr uint8_t KEY_ESCAPE = 4;
constexpr uint8_t KEY_CLEAN_START = 19;
constexpr uint8_t KEY_TERMINAL = 35;
constexpr uint8_t KEY_ALPHA = 36;
constexpr uint8_t KEY_SHIFT = 41;
constexpr uint8_t KEY_DIMMER = 45;
constexpr uint8_t KEY_ON = 46;
constexpr uint8_t KEY_BRIGHTER = 50;
constexpr int KEY_SHIFTED = 51;        // + shifted meaning
constexpr int KEY_ALPHA_PLANE = 102;   // + alpha
constexpr int KEY_ALPHA_OTHER = 153;   // + alpha in the other letter case

int32_t IsKeyDown(int32_t key);
uint64_t GetKeyMask();
void MarkKeyHeld(int32_t key);      // key 46 also sets the break flag
void MarkKeyReleased(int32_t key);
void ClearKeyMask();

// Set by the ON key, cleared by the event loop every turn; long computations poll it.
extern std::atomic<uint8_t> gBreakFlag;
inline int32_t BreakRequested() { return gBreakFlag.load(std::memory_order_relaxed); }
inline void ClearBreakFlag() { gBreakFlag.store(0, std::memory_order_relaxed); }
// Called on the pump's thread when the ON key sets the break flag (the CAS library's own flag).
void SetBreakListener(void (*listener)());

// Key number of an OS key code, −1 when the code names no key.
int32_t KeyFromOsCode(uint32_t osCode);
