// The Mirel OS services as this host provides them: one typed function per numbered service.
// Firmware code reaches the OS only through this header (and mirel_host.h in host/ and tests).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirel {

using Handle = int32_t;  // OS handles are 32-bit words; 0 or negative = none

constexpr int32_t WAIT_SIGNALLED = 131;
constexpr uint32_t WAIT_MAX_MS = 65535;

// ---- Heap (0x10037 .. 0x1003a): null when the heap has nothing left ----
void* HeapAlloc(size_t size);                       // 0x10037
void* HeapAllocZeroed(size_t count, size_t size);   // 0x10038
void* HeapRealloc(void* block, size_t size);        // 0x10039
void HeapFree(void* block);                         // 0x1003a

// ---- Locks (0x10012 .. 0x10015): re-entrant, the record lives in its owner ----
struct LockRecord {
  void* impl = nullptr;
};
void LockInitialise(LockRecord* lock);  // 0x10012
void LockEnter(LockRecord* lock);       // 0x10013
void LockLeave(LockRecord* lock);       // 0x10014
void LockDestroy(LockRecord* lock);     // 0x10015

// ---- Clock ----
uint32_t TickMs();  // the wrapping u32 millisecond tick

// ---- Other ----
void DebugPrint(const char* text);  // 0x102a1

}  // namespace mirel
