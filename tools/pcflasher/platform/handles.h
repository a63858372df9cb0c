// The host objects behind Win32 handles: files, physical drives and threads share one handle table.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tools/pcflasher/platform/win32.h"

namespace winhost {

class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

// An object that ReadFile, WriteFile, SetFilePointerEx, FlushFileBuffers, GetFileSizeEx and
// DeviceIoControl reach; each call sets the last error when it fails.
class FileObject : public HandleObject {
 public:
  virtual BOOL Read(void* buffer, DWORD count, DWORD* done) = 0;
  virtual BOOL Write(const void* buffer, DWORD count, DWORD* done) = 0;
  virtual BOOL Seek(int64_t distance, DWORD method, int64_t* position) = 0;
  virtual BOOL Flush() = 0;
  virtual BOOL Size(int64_t* size) = 0;
  virtual BOOL IoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) = 0;
};

HANDLE AddHandle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> FindHandle(HANDLE handle);
std::shared_ptr<HandleObject> TakeHandle(HANDLE handle);  // removes it from the table

template <typename T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// Handles not yet closed (files, drives, threads): what a caller left open.
size_t OpenHandleCount();

// Win32 path text to a host path: '\' becomes '/'.
std::string HostPath(const char* path);

// The new position of a seek from `position` (FILE_BEGIN / CURRENT / END over `size`); false when
// the method is unknown or the result is negative.
bool SeekPosition(int64_t position, int64_t size, int64_t distance, DWORD method, int64_t* result);

// A fault knob: true (and one less left) while the count is above 0.
inline bool CountDownKnob(std::atomic<uint32_t>& knob) {
  uint32_t left = knob.load();
  while (left > 0 && !knob.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

}  // namespace winhost
