/*
 * Keeps the held keys as bits of one atomic mask and maps OS key codes to key numbers. The pump
 * marks presses and releases, and any thread may read the mask; pressing ON also raises the break
 * flag and then calls the listener. Relaxed ordering means that the mask orders no other data
 * between threads.
 */
#include "core/keyboard/keystate.h"

std::atomic<uint8_t> gBreakFlag{0};

namespace {

std::atomic<void (*)()> g_breakListener{nullptr};

std::atomic<uint64_t> g_keyMask{0};

struct OsKey {
  uint8_t os;
  uint8_t key;
};

// These 50 codes and the separate one for key 5 cover keys 0 to 50, each once.
constexpr OsKey OS_KEYS[] = {
    {1, 4},    {2, 7},    {3, 2},    {4, 8},    {5, 12},   {12, 19},  {13, 30},  {32, 49},  {48, 47},  {51, 44},
    {65, 14},  {66, 15},  {67, 16},  {68, 17},  {69, 18},  {70, 20},  {71, 21},  {72, 22},  {73, 23},  {74, 24},
    {75, 25},  {76, 26},  {77, 27},  {78, 28},  {79, 29},  {80, 31},  {81, 32},  {82, 33},  {83, 34},  {84, 35},
    {85, 37},  {86, 38},  {87, 39},  {88, 40},  {89, 42},  {90, 43},  {131, 46}, {139, 41}, {145, 1},  {147, 13},
    {149, 3},  {177, 0},  {178, 6},  {179, 11}, {180, 9},  {181, 10}, {182, 36}, {183, 45}, {184, 48}, {185, 50},
};
// Too large for the table's 8-bit os field, so KeyFromOsCode tests it apart.
constexpr uint32_t OS_CODE_KEY5 = 0xE047;

}  // namespace

int32_t IsKeyDown(int32_t key) {
  // The range test also keeps the shift below 64, past which it would be undefined.
  if (key < 0 || key >= 64) return 0;
  return (g_keyMask.load(std::memory_order_relaxed) >> key & 1) ? 1 : 0;
}

uint64_t GetKeyMask() { return g_keyMask.load(std::memory_order_relaxed); }

void MarkKeyHeld(int32_t key) {
  if (key < 0 || key >= 64) return;
  g_keyMask.fetch_or(uint64_t{1} << key, std::memory_order_relaxed);
  if (key == KEY_ON) {
    gBreakFlag.store(1, std::memory_order_relaxed);
    if (auto listener = g_breakListener.load(std::memory_order_relaxed)) listener();
  }
}

void SetBreakListener(void (*listener)()) { g_breakListener.store(listener, std::memory_order_relaxed); }

void MarkKeyReleased(int32_t key) {
  if (key < 0 || key >= 64) return;
  g_keyMask.fetch_and(~(uint64_t{1} << key), std::memory_order_relaxed);
}

void ClearKeyMask() { g_keyMask.store(0, std::memory_order_relaxed); }

int32_t KeyFromOsCode(uint32_t osCode) {
  if (osCode == OS_CODE_KEY5) return 5;
  for (const OsKey& k : OS_KEYS)
    if (k.os == osCode) return k.key;
  return -1;
}
