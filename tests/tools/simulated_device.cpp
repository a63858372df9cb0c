/*
 * Answers a drive's command protocol on a Unix stream socket and records the phases it handles,
 * with failures switched on through knobs. One thread accepts connections and gives each accepted
 * one its own serving thread, which checks a hello and then loops over requests. An out phase
 * carries a command and usually prepares a reply; a later in phase on the same connection fetches
 * it. Knobs, records, counters and boot code are shared between the threads and guarded by lock_,
 * while the pending reply belongs to its connection.
 */
#include "tests/tools/simulated_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/pcflasher/platform/pass_through_wire.h"

namespace simdevice {
namespace {

using namespace passthroughwire;

// The command table as the device knows it.
constexpr uint32_t IDENTIFY = 0xBECD, DRIVE_INDEX = 0xBEC5, BOOT_PACKET = 0xBEC6, BOOT_COMMIT = 0xBEC7,
                   PROGRESS = 0xBEDC, FINISHED = 0xBEC1, SCAN_DISK = 0xBEC2;
// Set in a reply's status beside the command code, so an accepted 0xBECD answers 0x8000BECD.
constexpr uint32_t ACCEPTED = 0x80000000;
constexpr uint8_t SEND_PACKET = 0x88, FETCH_REPLY = 0x89;
constexpr size_t PACKET = 264;

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

// False also when the peer closes, since recv then returns 0; this is how Serve normally leaves
// its loop.
bool ReceiveAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n) {
    ssize_t k = ::recv(fd, p, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

// Spends one use of a knob's counter. 0 is off, ALWAYS is never used up, and a count of 2 gives
// true twice and then false.
bool Take(uint32_t& count) {
  if (count == 0) return false;
  if (count != ALWAYS) --count;
  return true;
}

}  // namespace

struct SimulatedDevice::Connection {
  uint32_t id = 0;
  uint8_t drive = 0;
  bool identified = false;
  bool replyReady = false;
  uint32_t replyCommand = 0;  // the accepted command whose reply is ready; 0 after a rejection
  std::array<uint8_t, PACKET> reply{};
};

// The boot code buffer covers the whole range of the 16-bit offset in a BOOT_PACKET parameter.
SimulatedDevice::SimulatedDevice(Config config) : config_(std::move(config)), bootCode_(65536, 0) {
  if (!config_.logPath.empty()) std::fclose(std::fopen(config_.logPath.c_str(), "wb"));
}

SimulatedDevice::~SimulatedDevice() { Stop(); }

bool SimulatedDevice::Start(const std::string& socketPath, std::string* error) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the terminating zero must fit.
  if (socketPath.size() >= sizeof address.sun_path) {
    *error = "socket path too long: " + socketPath;
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ::unlink(socketPath.c_str());
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 16) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
    *error = "cannot listen on " + socketPath + ": " + std::strerror(errno);
    return false;
  }
  socketPath_ = socketPath;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

// The order matters. The acceptor is joined first, so no descriptor or server thread can be added
// afterwards; then the shutdowns wake servers blocked in recv. The joins run without the lock,
// because Serve takes it to close its descriptor.
void SimulatedDevice::Stop() {
  if (!acceptor_.joinable()) return;
  char wake = 1;
  (void)!::write(wakePipe_[1], &wake, 1);
  acceptor_.join();
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : servers_) t.join();
  servers_.clear();
  ::close(listenFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
  ::unlink(socketPath_.c_str());
}

void SimulatedDevice::SetKnobs(const Knobs& knobs) {
  std::lock_guard<std::mutex> guard(lock_);
  config_.knobs = knobs;
}

// The id advances on every pass, including interrupted polls and refused connections, so ids rise
// but may have gaps.
void SimulatedDevice::AcceptLoop() {
  for (uint32_t id = 1;; ++id) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno == EINTR) continue;
    if (fds[1].revents) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> guard(lock_);
    if (GoneLocked()) {  // as if nobody listened any more
      ::close(fd);
      continue;
    }
    // Registered under the lock before the thread starts, so Stop finds the descriptor of every
    // server it must wake.
    openFds_.push_back(fd);
    ++connections_;
    servers_.emplace_back([this, fd, id] { Serve(fd, id); });
  }
}

uint64_t SimulatedDevice::Now() const {
  if (config_.clockMs) return config_.clockMs();
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// Called with the lock held, which keeps phases_ and the file in the same order. Fields sit at
// fixed offsets with numbers in little-endian form, and the 64-bit time is split into two words at
// 18 and 22.
void SimulatedDevice::Log(const PhaseRecord& r) {
  phases_.push_back(r);
  if (config_.logPath.empty()) return;
  uint8_t b[LOG_RECORD_SIZE] = {};
  PutLe32(b, r.connection);
  b[4] = r.drive;
  b[5] = r.direction;
  b[6] = r.flags;
  std::memcpy(b + 8, r.cdb.data(), 10);
  PutLe32(b + 18, uint32_t(r.timeMs));
  PutLe32(b + 22, uint32_t(r.timeMs >> 32));
  b[26] = uint8_t(r.length);
  b[27] = uint8_t(r.length >> 8);
  std::memcpy(b + 28, r.data.data(), 264);
  if (FILE* f = std::fopen(config_.logPath.c_str(), "ab")) {
    std::fwrite(b, 1, sizeof b, f);
    std::fclose(f);
  }
}

// Takes one command packet; false when the phase fails. Called with the lock held.
bool SimulatedDevice::Out(Connection& c, const uint8_t* cdb, const std::vector<uint8_t>& data, uint8_t* flags) {
  Knobs& k = config_.knobs;
  // failOut is tested last, so a malformed packet doesn't use up one of its counts.
  if (cdb[0] != SEND_PACKET || data.size() < 8 || Take(k.failOut)) return false;
  uint32_t command = GetLe32(data.data()), parameter = GetLe32(data.data() + 4);
  if (command != IDENTIFY && !c.identified) *flags |= PHASE_BEFORE_IDENTIFY;
  // A new command discards a reply that was not fetched.
  c.replyReady = false;
  uint32_t status = ACCEPTED | command, value = 0;
  // rejectAfter lets matching commands pass first, then rejectTimes is spent. With 2 and 1, the
  // first two pass, the third is rejected and the fourth passes.
  bool reject = command == k.rejectCommand && !Take(k.rejectAfter) && Take(k.rejectTimes);
  switch (command) {
    case IDENTIFY:
      if (parameter != config_.challenge) reject = true;
      value = k.wrongIdentify ? config_.wrongAnswer : config_.answer;
      if (!reject && !k.wrongIdentify) c.identified = true;
      break;
    case DRIVE_INDEX:
      if (k.noDriveIndex) reject = true;
      value = k.wrongIndex ? (c.drive + 1u) % 3u : c.drive;
      break;
    case BOOT_PACKET:
      if (!reject) {
        // The high half of the parameter is the offset, the low half the length: 0x01000080 means
        // 128 bytes at 256. The length is then limited to 256 and to the data that came.
        uint32_t offset = parameter >> 16, length = std::min<uint32_t>(parameter & 0xFFFF, 256);
        length = std::min<uint32_t>(length, uint32_t(data.size() > 8 ? data.size() - 8 : 0));
        std::memcpy(bootCode_.data() + offset, data.data() + 8, std::min<uint32_t>(length, 65536 - offset));
        bootCodeBytes_ += length;
      }
      break;
    case BOOT_COMMIT: value = bootCodeBytes_; break;
    case PROGRESS:
      if (!reject) progress_.push_back(parameter);
      break;
    case FINISHED:
      if (!reject) finishes_.push_back(parameter);
      // replyReady stays false, so a fetch after this command goes through without data.
      return true;  // no reply
    case SCAN_DISK:
      if (!reject) scans_.push_back(parameter);
      return true;
    default: reject = true;
  }
  // A rejection answers the bit with another code than the command's.
  if (reject) status = ACCEPTED | (command ^ 1u);
  // Zero keeps a rejection out of the vanish count in Serve, which compares with a nonzero
  // command.
  c.replyCommand = reject ? 0 : command;
  c.reply.fill(0);
  PutLe32(c.reply.data(), status);
  PutLe32(c.reply.data() + 4, value);
  c.replyReady = true;
  return true;
}

void SimulatedDevice::Serve(int fd, uint32_t id) {
  Connection c;
  c.id = id;
  uint8_t hello[HELLO_SIZE];
  bool ok = ReceiveAll(fd, hello, sizeof hello) && GetLe32(hello) == PASS_THROUGH_HELLO &&
            GetLe32(hello + 4) < uint32_t(config_.drives);
  c.drive = ok ? uint8_t(GetLe32(hello + 4)) : 0;
  uint8_t head[REQUEST_HEAD_SIZE];
  while (ok && ReceiveAll(fd, head, sizeof head)) {
    bool in = head[0] == 1;
    uint32_t length = GetLe32(head + 18);
    // Checked before the buffer is allocated, as the length comes from the peer.
    if (length > MAX_PHASE_DATA) break;
    std::vector<uint8_t> data(in ? 0 : length);
    if (!in && length && !ReceiveAll(fd, data.data(), length)) break;

    PhaseRecord r;
    r.connection = id;
    r.drive = c.drive;
    r.direction = in ? 1 : 0;
    std::memcpy(r.cdb.data(), head + 2, 10);
    std::vector<uint8_t> reply;
    uint32_t delay;
    {
      std::lock_guard<std::mutex> guard(lock_);
      Knobs& k = config_.knobs;
      // Tested before Log, so a request that meets a vanished device leaves no record.
      if (GoneLocked()) break;  // the connection closes unanswered
      delay = k.delayMs;
      r.timeMs = Now();
      bool through;
      if (!in) {
        through = Out(c, head + 2, data, &r.flags);
        std::memcpy(r.data.data(), data.data(), std::min<size_t>(data.size(), 264));
        r.length = uint16_t(std::min<size_t>(data.size(), 264));
      } else if (head[2] != FETCH_REPLY || Take(k.failIn)) {
        through = false;
      } else {
        through = true;
        // emptyIn is spent only when a reply is waiting, and that reply is lost with it.
        if (c.replyReady && !Take(k.emptyIn)) {
          reply.assign(c.reply.begin(), c.reply.begin() + std::min<size_t>(PACKET, length));
          std::memcpy(r.data.data(), reply.data(), reply.size());
          r.length = uint16_t(reply.size());
          // This reply is still sent; the device is gone from the next request or connection on.
          if (k.vanishCommand != 0 && c.replyCommand == k.vanishCommand) ++vanishAnswered_;
        }
        c.replyReady = false;  // a reply is fetched once
      }
      if (through) r.flags |= PHASE_WENT_THROUGH;
      if (in && through && reply.empty()) r.flags |= PHASE_NO_DATA;
      Log(r);
    }
    // Slept outside the lock, so other connections and the accessors are not held up.
    if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    uint8_t answer[ANSWER_HEAD_SIZE];
    answer[0] = (r.flags & PHASE_WENT_THROUGH) ? 1 : 0;
    PutLe32(answer + 1, uint32_t(reply.size()));
    if (!SendAll(fd, answer, sizeof answer) || (!reply.empty() && !SendAll(fd, reply.data(), reply.size()))) break;
  }
  // Closing and erasing under one lock keeps Stop from shutting down a descriptor number that has
  // been reused.
  std::lock_guard<std::mutex> guard(lock_);
  ::close(fd);
  std::erase(openFds_, fd);
}

std::vector<PhaseRecord> SimulatedDevice::Phases() const {
  std::lock_guard<std::mutex> guard(lock_);
  return phases_;
}
std::vector<uint32_t> SimulatedDevice::Progress() const {
  std::lock_guard<std::mutex> guard(lock_);
  return progress_;
}
std::vector<uint32_t> SimulatedDevice::Finishes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return finishes_;
}
std::vector<uint32_t> SimulatedDevice::DiskScans() const {
  std::lock_guard<std::mutex> guard(lock_);
  return scans_;
}
std::vector<uint8_t> SimulatedDevice::BootCode() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bootCode_;
}
uint32_t SimulatedDevice::BootCodeBytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bootCodeBytes_;
}
int SimulatedDevice::Connections() const {
  std::lock_guard<std::mutex> guard(lock_);
  return connections_;
}
// Needs the lock held. With vanishCommand set and vanishAfter 0, the device is gone from the
// start.
bool SimulatedDevice::GoneLocked() const {
  return config_.knobs.vanishCommand != 0 && vanishAnswered_ >= config_.knobs.vanishAfter;
}

bool SimulatedDevice::Vanished() const {
  std::lock_guard<std::mutex> guard(lock_);
  return GoneLocked();
}

bool SimulatedDevice::SawCommandBeforeIdentify() const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& r : phases_)
    if (r.flags & PHASE_BEFORE_IDENTIFY) return true;
  return false;
}

}  // namespace simdevice
