/*
 * Serves zeroed memory blocks from the C heap, aligned to 4,096 bytes, and hands them back to it
 * with free().
 */
#include <cstdlib>
#include <cstring>

#include "tools/pcflasher/platform/win32.h"

LPVOID VirtualAlloc(LPVOID, SIZE_T size, DWORD allocationType, DWORD) {
  if (!(allocationType & MEM_COMMIT) || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // aligned_alloc is given a multiple of the alignment: 1 becomes 4096, and 4097 becomes 8192.
  size_t rounded = (size + 4095) & ~size_t(4095);
  void* p = std::aligned_alloc(4096, rounded);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memset(p, 0, rounded);  // committed pages read as zero
  return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T, DWORD freeType) {
  if (freeType != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::free(address);
  return TRUE;
}
