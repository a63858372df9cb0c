// Ordinary files behind Win32 file handles, and the calls that every file-like handle answers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/pcflasher/platform/drives.h"
#include "tools/pcflasher/platform/handles.h"

namespace winhost {
namespace {

// EISDIR, from opening a folder for writing, is grouped with the access errors so that it matches
// what OpenHostFile reports for a folder opened for reading.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_IO_DEVICE;
  }
}

// Owns its descriptor and relies on the kernel's file offset, unlike the drive handles, which keep
// their own. It has no lock, so threads that share a handle also share one moving offset.
class HostFile : public FileObject {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override { ::close(fd_); }

  BOOL Read(void* buffer, DWORD count, DWORD* done) override {
    size_t total = 0;
    // Goes on after short reads, so on success a count below the request means the end of the file
    // was reached. Reading at the end succeeds with *done at 0.
    while (total < count) {
      ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, count - total);
      if (n < 0 && errno == EINTR) continue;
      // Bytes transferred before the error are still reported through *done, and the offset has
      // moved past them.
      if (n < 0) return Fail(ERROR_READ_FAULT, done, total);
      if (n == 0) break;
      total += size_t(n);
    }
    *done = DWORD(total);
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD count, DWORD* done) override {
    size_t total = 0;
    while (total < count) {
      ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, count - total);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(ERROR_WRITE_FAULT, done, total);  // a full disk ends the write here
      total += size_t(n);
    }
    *done = DWORD(total);
    return TRUE;
  }

  BOOL Seek(int64_t distance, DWORD method, int64_t* position) override {
    // The target is worked out as an absolute position from the current offset and size, then set
    // with SEEK_SET, so all three methods go through SeekPosition as they do for drives.
    int64_t size = 0, here = ::lseek(fd_, 0, SEEK_CUR), target;
    if (!Size(&size) || !SeekPosition(here, size, distance, method, &target) ||
        ::lseek(fd_, target, SEEK_SET) < 0) {
      // Replaces any error that Size has set, so a failed seek reports this one code whatever the
      // cause.
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *position = target;
    return TRUE;
  }

  BOOL Flush() override {
    if (::fsync(fd_) == 0) return TRUE;
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }

  BOOL Size(int64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    *size = st.st_size;
    return TRUE;
  }

  BOOL IoControl(DWORD, void*, DWORD, void*, DWORD, DWORD*) override {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }

 private:
  static BOOL Fail(DWORD error, DWORD* done, size_t total) {
    *done = DWORD(total);
    SetLastError(error);
    return FALSE;
  }
  int fd_;
};

// The shared pointer it returns keeps the object, and so its descriptor, alive until the calling
// function is done with it. On null the error is already set, and callers just return FALSE.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  auto file = FindHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

HANDLE OpenHostFile(const char* path, DWORD access, DWORD disposition, DWORD attributes) {
  int flags = O_CLOEXEC;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) flags |= O_RDWR;
  else if (access & GENERIC_WRITE) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  switch (disposition) {
    // O_EXCL makes the open fail with EEXIST when the name is taken, even by a dangling link, and
    // the caller sees ERROR_FILE_EXISTS. CREATE_ALWAYS, by contrast, empties an existing file at
    // the open itself, before any write.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL | O_NOFOLLOW; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  std::string host = HostPath(path);
  // The mode matters only when the open creates the file, and the process's umask is taken off it;
  // an existing file keeps its permissions.
  int fd = ::open(host.c_str(), flags, (attributes & FILE_ATTRIBUTE_HOST_PROGRAM) ? 0777 : 0644);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // Needed because open succeeds on a folder when it is read-only.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder is not a file to read or write
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return AddHandle(std::make_shared<HostFile>(fd));
}

}  // namespace
}  // namespace winhost

using namespace winhost;

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD flags, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (std::strncmp(path, "\\\\.\\", 4) == 0) return OpenDrivePath(path + 4, access, shareMode, flags);
  return OpenHostFile(path, access, disposition, flags);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, void*) {
  // Stands in when the caller passes no counter, since the Read implementations write through done
  // without checking it.
  DWORD ignored = 0;
  auto f = FileOf(file);
  return f ? f->Read(buffer, count, done ? done : &ignored) : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, void*) {
  DWORD ignored = 0;
  auto f = FileOf(file);
  return f ? f->Write(buffer, count, done ? done : &ignored) : FALSE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  auto f = FileOf(file);
  int64_t position = 0;
  // On failure *newPosition is left as it was.
  if (!f || !f->Seek(distance.QuadPart, method, &position)) return FALSE;
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = FileOf(file);
  return f ? f->Flush() : FALSE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  auto f = FileOf(file);
  int64_t s = 0;
  if (!f || !f->Size(&s)) return FALSE;
  size->QuadPart = s;
  return TRUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                     void*) {
  // IoControl of a drive clears *returned first thing, so it needs a real target even when the
  // caller passes null.
  DWORD ignored = 0;
  auto f = FileOf(device);
  return f ? f->IoControl(code, in, inSize, out, outSize, returned ? returned : &ignored) : FALSE;
}

BOOL DeleteFileA(LPCSTR path) {
  std::string host = HostPath(path);
  if (::unlink(host.c_str()) == 0) return TRUE;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}
