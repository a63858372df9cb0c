// A handle closed and an aligned buffer freed when their owner ends, so that every way out of a
// procedure gives back what it took.
#pragma once

#include <cstdint>

#include "tools/pcflasher/platform/win32.h"

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Committed pages, aligned as unbuffered drive handles need; Get() is null when none were given.
class OwnedBuffer {
 public:
  OwnedBuffer() = default;
  explicit OwnedBuffer(SIZE_T size)  // 0: no buffer
      : data_(size ? static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
                   : nullptr) {}
  ~OwnedBuffer() {
    if (data_) VirtualFree(data_, 0, MEM_RELEASE);
  }
  OwnedBuffer(const OwnedBuffer&) = delete;
  OwnedBuffer& operator=(const OwnedBuffer&) = delete;

  uint8_t* Get() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
};
