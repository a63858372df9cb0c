// Handles of physical drives: image files (with their simulated device on a socket) and block devices.
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "tools/pcflasher/platform/drive_state.h"
#include "tools/pcflasher/platform/handles.h"
#include "tools/pcflasher/platform/pass_through_wire.h"

namespace winhost {
namespace {

using namespace passthroughwire;

// One connection to a simulated device; each open of a drive makes its own.
class PeerLink {
 public:
  // Returns null when the path is too long, no socket can be made, or the connection or greeting
  // fails. The link owns the descriptor as soon as it exists, so the later early return closes it
  // too.
  static std::unique_ptr<PeerLink> Connect(const std::string& socketPath, uint32_t driveIndex) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The comparison is >= because the terminating NUL has to fit as well.
    if (socketPath.size() >= sizeof address.sun_path) return nullptr;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    auto link = std::unique_ptr<PeerLink>(new PeerLink(fd));
    uint8_t hello[HELLO_SIZE];
    PutLe32(hello, PASS_THROUGH_HELLO);
    PutLe32(hello + 4, driveIndex);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !link->Send(hello, sizeof hello))
      return nullptr;
    return link;
  }
  ~PeerLink() { ::close(fd_); }

  // Runs one request and its answer: head, then outgoing data if any, then the answer's head, then
  // incoming data. False means either that the device refused the command, after which the link is
  // still usable, or that the link broke, after which every later phase fails at once.
  bool Phase(SCSI_PASS_THROUGH_DIRECT* r) {
    // Checked before anything is sent, so a request refused here leaves the stream in step. The
    // limit of 16 also keeps the command inside its place in the head, bytes 2 to 17, just before
    // the length at 18.
    if (broken_ || r->CdbLength == 0 || r->CdbLength > 16 || r->DataTransferLength > MAX_PHASE_DATA) return false;
    bool in = r->DataIn == SCSI_IOCTL_DATA_IN;
    uint8_t head[REQUEST_HEAD_SIZE] = {};
    head[0] = in ? 1 : 0;
    head[1] = r->CdbLength;
    std::memcpy(head + 2, r->Cdb, r->CdbLength);
    PutLe32(head + 18, r->DataTransferLength);
    if (!Send(head, sizeof head) || (!in && !Send(r->DataBuffer, r->DataTransferLength))) return Broken();
    // One deadline covers the answer's head and its data together, so a peer that trickles bytes
    // cannot stretch the wait. A timeout of 0 counts as one second.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(r->TimeOutValue ? r->TimeOutValue : 1);
    uint8_t answer[ANSWER_HEAD_SIZE];
    if (!Receive(answer, sizeof answer, deadline)) return Broken();
    uint32_t length = GetLe32(answer + 1);
    // The length comes from the peer and must be checked before it is used to fill DataBuffer. If
    // 512 bytes were asked for, an answer of 513 breaks the link; an outgoing phase may bring back
    // no data at all.
    if (length > (in ? r->DataTransferLength : 0)) return Broken();
    if (length && !Receive(r->DataBuffer, length, deadline)) return Broken();
    // Looked at only after the data has been read, so that a refusal leaves no bytes behind to be
    // taken for the next answer.
    if (answer[0] != 1) return false;
    if (in) r->DataTransferLength = length;
    return true;
  }

 private:
  explicit PeerLink(int fd) : fd_(fd) {}
  bool Broken() {  // a late or garbled answer leaves the stream out of step: no further phase goes through
    broken_ = true;
    return false;
  }
  bool Send(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n) {
      // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
      // process. send may take only part of the data, hence the loop.
      ssize_t k = ::send(fd_, p, n, MSG_NOSIGNAL);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return false;
      p += k;
      n -= size_t(k);
    }
    return true;
  }
  bool Receive(void* data, size_t n, std::chrono::steady_clock::time_point deadline) {
    char* p = static_cast<char*>(data);
    while (n) {
      // Worked out again on each round, since earlier rounds have used up part of the time. Less
      // than a full millisecond rounds to 0 and counts as expired.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd pfd = {fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&pfd, 1, int(left.count())) <= 0) return false;
      ssize_t k = ::recv(fd_, p, n, 0);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return false;
      p += k;
      n -= size_t(k);
    }
    return true;
  }
  int fd_;
  bool broken_ = false;
};

// What image files and block devices have in common: ownership of the descriptor, the file
// position, geometry queries and pass-through. The position lives in position_ and the subclasses
// pass it to pread and pwrite, so the kernel's own file offset plays no part. lock_ guards the
// position and keeps phases on the link apart.
class DriveHandle : public FileObject {
 public:
  // useSgIo: the drive is a disk of its own; otherwise its pass-through is the peer's or none.
  DriveHandle(int fd, bool unbuffered, std::unique_ptr<PeerLink> peer, bool useSgIo)
      : fd_(fd), unbuffered_(unbuffered), useSgIo_(useSgIo), peer_(std::move(peer)) {}
  ~DriveHandle() override { ::close(fd_); }

  BOOL Seek(int64_t distance, DWORD method, int64_t* position) override {
    std::lock_guard<std::mutex> guard(lock_);
    int64_t size = 0, target = 0;
    // On failure neither position_ nor *position is changed.
    if (!SizeLocked(&size) || !SeekPosition(position_, size, distance, method, &target)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    position_ = *position = target;
    return TRUE;
  }

  BOOL Size(int64_t* size) override {
    std::lock_guard<std::mutex> guard(lock_);
    return SizeLocked(size);
  }

  BOOL Flush() override {
    if (::fsync(fd_) == 0) return TRUE;
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }

  BOOL IoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
    *returned = 0;
    if (code == IOCTL_DISK_GET_DRIVE_GEOMETRY_EX) {
      DISK_GEOMETRY_EX g;
      // The caller's buffer may end before the Data member; the copy is cut to the buffer's size.
      if (!out || outSize < offsetof(DISK_GEOMETRY_EX, Data) || !Geometry(&g)) return Fail(ERROR_INVALID_PARAMETER);
      std::memcpy(out, &g, std::min<size_t>(outSize, sizeof g));
      *returned = DWORD(offsetof(DISK_GEOMETRY_EX, Data));
      return TRUE;
    }
    if (code == IOCTL_SCSI_PASS_THROUGH_DIRECT) {
      if (!in || inSize < sizeof(SCSI_PASS_THROUGH_DIRECT)) return Fail(ERROR_INVALID_PARAMETER);
      auto* request = static_cast<SCSI_PASS_THROUGH_DIRECT*>(in);
      std::lock_guard<std::mutex> guard(lock_);  // one phase at a time on a connection
      // A connected peer takes precedence over SG_IO. With neither, the call fails with
      // ERROR_IO_DEVICE.
      bool done = peer_ ? peer_->Phase(request) : useSgIo_ && SgIoPhase(fd_, request);
      if (!done) return Fail(ERROR_IO_DEVICE);
      // The phase updates the request in place in the input buffer. The copy serves callers that
      // pass a separate output buffer, and is skipped when both are the same.
      if (out && out != in && outSize >= sizeof *request) std::memcpy(out, request, sizeof *request);
      *returned = sizeof *request;
      return TRUE;
    }
    return Fail(ERROR_NOT_SUPPORTED);
  }

 protected:
  static BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
  }
  // Implementations must not take lock_: Seek, Size and ImageDrive::Write call this while holding
  // it, and the mutex is not recursive.
  virtual bool SizeLocked(int64_t* size) = 0;
  virtual bool Geometry(DISK_GEOMETRY_EX* out) = 0;

  std::mutex lock_;
  int fd_;
  int64_t position_ = 0;
  bool unbuffered_;
  bool useSgIo_;
  std::unique_ptr<PeerLink> peer_;
};

// An image file: the handle keeps the sector rules of an unbuffered disk itself, since O_DIRECT is
// not available on every file system that holds test images.
class ImageDrive : public DriveHandle {
 public:
  ImageDrive(int fd, bool unbuffered, std::unique_ptr<PeerLink> peer, std::shared_ptr<MappedDrive> drive)
      : DriveHandle(fd, unbuffered, std::move(peer), false), drive_(std::move(drive)) {}

  BOOL Read(void* buffer, DWORD count, DWORD* done) override {
    std::lock_guard<std::mutex> guard(lock_);
    *done = 0;
    if (!Aligned(buffer, count)) return Fail(ERROR_INVALID_PARAMETER);
    // Comes after the alignment check, so a misaligned call does not use up one of the planned
    // failures.
    if (CountDownKnob(drive_->failReads)) return Fail(ERROR_READ_FAULT);
    // At the end of the image pread returns 0, which is reported as success with *done at 0.
    ssize_t n = ::pread(fd_, buffer, count, position_);
    if (n < 0) return Fail(ERROR_READ_FAULT);
    position_ += n;
    *done = DWORD(n);
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD count, DWORD* done) override {
    std::lock_guard<std::mutex> guard(lock_);
    *done = 0;
    {
      // Logged before any check, so that refused writes show up as well. The log has its own lock
      // because several handles, each with its own lock_, can share one drive.
      std::lock_guard<std::mutex> logGuard(drive_->writeLogLock);
      drive_->writeAttempts.push_back(position_);
    }
    int64_t size = 0;
    if (!Aligned(buffer, count)) return Fail(ERROR_INVALID_PARAMETER);
    // With a size of 1048576 and the position at 1048064, a write of 512 bytes just fits and one
    // of 1024 is refused whole, with nothing written.
    if (!SizeLocked(&size) || position_ + int64_t(count) > size) return Fail(ERROR_WRITE_FAULT);  // a disk does not grow
    if (CountDownKnob(drive_->failWrites)) return Fail(ERROR_WRITE_FAULT);
    ssize_t n = ::pwrite(fd_, buffer, count, position_);
    if (n < 0) return Fail(ERROR_WRITE_FAULT);
    position_ += n;
    *done = DWORD(n);
    // A short write still moves the position and reports its bytes in *done, but the call as a
    // whole fails.
    return n == ssize_t(count) ? TRUE : Fail(ERROR_WRITE_FAULT);
  }

 protected:
  bool SizeLocked(int64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    *size = st.st_size;
    return true;
  }
  bool Geometry(DISK_GEOMETRY_EX* out) override {
    int64_t size = 0;
    if (!SizeLocked(&size)) return false;
    uint32_t sector = drive_->entry.sectorSize;
    *out = {};
    out->Geometry.MediaType = drive_->entry.removable ? RemovableMedia : FixedMedia;
    out->Geometry.BytesPerSector = sector;
    out->Geometry.TracksPerCylinder = 255;
    out->Geometry.SectorsPerTrack = 63;
    // The nominal 255 by 63 layout has 16065 sectors per cylinder, or 8225280 bytes at 512 per
    // sector. An image of 67108864 bytes therefore gives 8 cylinders; the remainder is dropped
    // here, while DiskSize keeps the exact size.
    out->Geometry.Cylinders.QuadPart = size / (255 * 63 * int64_t(sector));
    out->DiskSize.QuadPart = size;
    return true;
  }

 private:
  bool Aligned(const void* buffer, DWORD count) const {
    uint32_t s = drive_->entry.sectorSize;
    // An unbuffered handle needs position, length and buffer address all to be multiples of the
    // sector size. At 512, a read of 1024 bytes from position 256 is refused.
    return !unbuffered_ || (position_ % s == 0 && count % s == 0 && reinterpret_cast<uintptr_t>(buffer) % s == 0);
  }
  std::shared_ptr<MappedDrive> drive_;
};

// A real block device, where the kernel enforces the alignment rules through O_DIRECT. It holds no
// MappedDrive, so the fault counters and the write log of a map entry have no effect on it.
class BlockDrive : public DriveHandle {
 public:
  BlockDrive(int fd, bool unbuffered, std::unique_ptr<PeerLink> peer, bool useSgIo, std::string name,
             std::optional<bool> removable)
      : DriveHandle(fd, unbuffered, std::move(peer), useSgIo), name_(std::move(name)), removable_(removable) {}

  BOOL Read(void* buffer, DWORD count, DWORD* done) override {
    std::lock_guard<std::mutex> guard(lock_);
    *done = 0;
    ssize_t n = ::pread(fd_, buffer, count, position_);
    // EINVAL is how the kernel rejects a misaligned O_DIRECT transfer; mapping it this way gives
    // callers the same error as ImageDrive's own check.
    if (n < 0) return Fail(errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_READ_FAULT);
    position_ += n;
    *done = DWORD(n);
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD count, DWORD* done) override {
    std::lock_guard<std::mutex> guard(lock_);
    *done = 0;
    ssize_t n = ::pwrite(fd_, buffer, count, position_);
    if (n < 0) return Fail(errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_WRITE_FAULT);
    position_ += n;
    *done = DWORD(n);
    return n == ssize_t(count) ? TRUE : Fail(ERROR_WRITE_FAULT);
  }

 protected:
  bool SizeLocked(int64_t* size) override {
    uint64_t bytes = 0;
    // fstat does not give the capacity of a block device in st_size, so the size has to come from
    // an ioctl.
    if (CurrentBlockDeviceOps().ioctl(fd_, BLKGETSIZE64, &bytes) != 0) return false;
    *size = int64_t(bytes);
    return true;
  }
  bool Geometry(DISK_GEOMETRY_EX* out) override { return BlockDeviceGeometry(fd_, name_, removable_, out); }

 private:
  std::string name_;
  std::optional<bool> removable_;
};

// "PHYSICALDRIVE<n>" without regard to case; -1 for any other name.
int DriveNumber(const char* name) {
  static const char prefix[] = "PHYSICALDRIVE";
  // Stops before the prefix's own NUL. A shorter name differs at its terminator, so the loop never
  // reads past its end.
  for (size_t i = 0; i + 1 < sizeof prefix; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return -1;
  const char* digits = name + sizeof prefix - 1;
  // One to three digits and nothing after them: "PhysicalDrive12" gives 12, while "PHYSICALDRIVE",
  // "PHYSICALDRIVE1x" and "PHYSICALDRIVE1234" give -1.
  if (!*digits || std::strlen(digits) > 3 || std::strspn(digits, "0123456789") != std::strlen(digits)) return -1;
  return std::atoi(digits);
}

// Access with neither read nor write opens read-only, which is enough for queries. The buffering,
// write-through and sharing flags become open flags for block devices only; for image files,
// ImageDrive checks alignment itself.
int OpenFlags(DWORD access, DWORD shareMode, DWORD flags, bool blockDevice) {
  int o = O_CLOEXEC;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) o |= O_RDWR;
  else if (access & GENERIC_WRITE) o |= O_WRONLY;
  else o |= O_RDONLY;
  if (blockDevice) {
    if (flags & FILE_FLAG_NO_BUFFERING) o |= O_DIRECT;
    if (flags & FILE_FLAG_WRITE_THROUGH) o |= O_DSYNC;
    // An exclusive handle: the kernel refuses it (EBUSY) while the device is mounted.
    if (!(shareMode & FILE_SHARE_WRITE)) o |= O_EXCL;
  }
  return o;
}

HANDLE Refuse(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Without a '/', find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is
// returned.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

HANDLE OpenDrivePath(const char* name, DWORD access, DWORD shareMode, DWORD flags) {
  int number = DriveNumber(name);
  if (number < 0) return Refuse(ERROR_FILE_NOT_FOUND);
  bool unbuffered = flags & FILE_FLAG_NO_BUFFERING;

  std::shared_ptr<MappedDrive> mapped;
  {
    auto& map = CurrentDriveMap();
    std::lock_guard<std::mutex> guard(map.lock);
    if (map.active) {
      auto it = map.drives.find(number);
      // An active map hides the machine's own devices: a number it lacks is refused here and does
      // not fall through to the removable drives below.
      if (it == map.drives.end()) return Refuse(ERROR_FILE_NOT_FOUND);
      mapped = it->second;
    }
  }

  if (!mapped) {
    auto names = RemovableBlockDevices();
    // Numbers start at 1 without a map, so drive 1 is names[0] and drive 0 does not exist. The
    // list is fetched on each open, so a number is not tied to one device for good.
    if (number < 1 || size_t(number) > names.size()) return Refuse(ERROR_FILE_NOT_FOUND);
    std::string path = "/dev/" + names[size_t(number) - 1];
    int fd = ::open(path.c_str(), OpenFlags(access, shareMode, flags, true));
    if (fd < 0) return Refuse(errno == EBUSY ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
    return AddHandle(std::make_shared<BlockDrive>(fd, unbuffered, nullptr, true, names[size_t(number) - 1], std::nullopt));
  }

  const DriveMapEntry& e = mapped->entry;
  struct stat st;
  if (::stat(e.source.c_str(), &st) != 0) return Refuse(ERROR_FILE_NOT_FOUND);
  bool blockDevice = S_ISBLK(st.st_mode);
  int fd = ::open(e.source.c_str(), OpenFlags(access, shareMode, flags, blockDevice));
  if (fd < 0) return Refuse(errno == EBUSY ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
  std::unique_ptr<PeerLink> peer;
  // A failed connection does not stop the open, and reads and writes still work. A block device
  // that names a peer gets useSgIo false below, so its phases fail and do not reach the disk
  // through SG_IO.
  if (!e.device.empty()) peer = PeerLink::Connect(e.device, e.deviceDrive);  // no device answering: phases fail
  // A mapped block device takes its pass-through from the device it names, else tries SG_IO
  // (which a loop device refuses).
  if (blockDevice)
    return AddHandle(std::make_shared<BlockDrive>(fd, unbuffered, std::move(peer), e.device.empty(), BaseName(e.source),
                                                  e.removable));
  // The handle shares ownership of the mapped drive, so the entry and its counters outlive a
  // change of map.
  return AddHandle(std::make_shared<ImageDrive>(fd, unbuffered, std::move(peer), mapped));
}

}  // namespace winhost
