#include "platform/usb/usbbus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/hw/devices.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"
#include "platform/mirel/mirel_internal.h"

namespace usb {
namespace {

constexpr uint16_t HOST_PACKET_SIZE = 64;
constexpr uint32_t INFO_SIZE = 12;
constexpr uint32_t CONTROL_ENABLE = 4, CONTROL_INFO = 0x101, CONTROL_WRITE = 0x102, CONTROL_CALLBACK = 0x103;
constexpr size_t RECEIVE_BUFFER = 2048;  // larger than any good record, so a long one shows as long

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class Endpoint;

// The bus of this process: one side, its sockets and its reader thread.
struct Bus {
  std::mutex mutex;  // guards everything below but the callback
  std::condition_variable changed;
  bool started = false, host = false;
  std::string path;
  Hello own;
  int listenFd = -1, connFd = -1;
  int wake[2] = {-1, -1};  // the reader's wake pipe
  bool stopping = false, plugged = false, unplugRequested = false;
  bool connected = false;  // the two HELLOs crossed
  // Connections made and ended, and how many of each a wait has taken: a replug can end and
  // remake the connection before a waiting thread runs, and the wait must still see it.
  uint64_t attaches = 0, ends = 0, attachesWaited = 0, endsWaited = 0;
  Hello peer;
  std::thread reader;
  std::mutex sendMutex;  // one PACKET at a time; the reader takes it before closing the socket
  std::mutex callbackMutex;  // guards the callback and the backlog
  mirel::UsbReceiveFunction callback = nullptr;
  // Packets that came before the endpoint registered its function (the device is already
  // talking while the port identifies it), delivered first and in order once it has.
  std::deque<std::vector<uint8_t>> backlog;
  std::atomic<int64_t> lastRecordMs{0};
};
Bus& B() {
  static Bus* bus = new Bus;
  return *bus;
}

// Under the bus's lock, which Stop holds while it closes the pipe.
void Wake() {
  char c = 1;
  std::lock_guard<std::mutex> guard(B().mutex);
  if (B().wake[1] >= 0) (void)!::write(B().wake[1], &c, 1);
}

class Endpoint final : public hw::Device {
 public:
  explicit Endpoint(bool hostSide) : hostSide_(hostSide) {}
  bool Open() override {
    std::lock_guard<std::mutex> guard(B().mutex);
    if (!B().started || B().host != hostSide_ || !B().connected) return false;
    openedFor_ = B().attaches;
    return true;
  }
  void Close() override {
    std::lock_guard<std::mutex> guard(B().callbackMutex);
    B().callback = nullptr;
  }
  void Reset() override { Stop(); }
  int32_t Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                  uint32_t* returned) override {
    switch (code) {
      case CONTROL_ENABLE: {
        std::lock_guard<std::mutex> guard(B().mutex);
        return Current() ? 0 : -1;
      }
      case CONTROL_INFO: {
        Hello peer;
        {
          std::lock_guard<std::mutex> guard(B().mutex);
          if (!Current()) return -1;
          peer = B().peer;
        }
        uint8_t record[INFO_SIZE] = {};
        Put16(record, peer.vendor);
        Put16(record + 2, peer.product);
        Put16(record + 8, peer.inPacketSize);
        Put16(record + 10, peer.outPacketSize);
        // The system hands the record in as its input buffer; an output buffer gets it too.
        if (in && inSize >= INFO_SIZE) std::memcpy(const_cast<void*>(in), record, INFO_SIZE);
        else if (!out) return -1;
        if (out && outSize >= INFO_SIZE) std::memcpy(out, record, INFO_SIZE);
        if (returned) *returned = INFO_SIZE;
        return 0;
      }
      case CONTROL_WRITE: return Send(in, inSize) ? 0 : -1;
      case CONTROL_CALLBACK: {
        mirel::UsbReceiveFunction function = nullptr;
        if (!in || inSize != sizeof function) return -1;
        std::memcpy(&function, in, sizeof function);
        {
          // Under the bus's lock too: an end that shows after this check also takes the function away.
          std::lock_guard<std::mutex> guard(B().mutex);
          if (!Current()) return -1;
          std::lock_guard<std::mutex> callbackGuard(B().callbackMutex);
          B().callback = function;
        }
        Wake();  // the reader hands over what waits
        return 0;
      }
      default: return -1;
    }
  }

 private:
  // Under the bus's lock: the connection this endpoint was opened on is still there. An endpoint
  // that the port has not closed yet after a replug must not talk to, or hear from, the new peer.
  bool Current() const { return B().connected && openedFor_ == B().attaches; }
  bool Send(const void* data, uint32_t size) {
    if (!data || size == 0 || size > PACKET_MAX) return false;
    std::vector<uint8_t> record = EncodePacket(data, size);
    std::lock_guard<std::mutex> sending(B().sendMutex);
    int fd;
    {
      std::lock_guard<std::mutex> guard(B().mutex);
      if (!Current()) return false;
      fd = B().connFd;
    }
    if (fd < 0) return false;
    ssize_t n = ::send(fd, record.data(), record.size(), MSG_NOSIGNAL);
    B().lastRecordMs.store(NowMs());
    return n == static_cast<ssize_t>(record.size());
  }
  bool hostSide_;
  uint64_t openedFor_ = 0;  // the connection (its number in attaches) it was opened on; bus lock
};

Endpoint g_hostEndpoint(true);
Endpoint g_deviceEndpoint(false);

bool SendRecord(int fd, const std::vector<uint8_t>& record) {
  std::lock_guard<std::mutex> sending(B().sendMutex);
  B().lastRecordMs.store(NowMs());
  return ::send(fd, record.data(), record.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(record.size());
}

// The reader thread: ends the connection (and, unless the bus stops, says so when it was attached).
void DropConnection(bool notify = true) {
  int fd;
  bool wasConnected;
  {
    std::lock_guard<std::mutex> guard(B().mutex);
    fd = B().connFd;
    if (fd < 0) return;
    wasConnected = B().connected;
    B().connected = false;
    if (wasConnected) ++B().ends;
    // In the same step as the end shows, so that a plug that follows at once is not undone: the
    // device side stays out until it is plugged again; a host that went away before its HELLO is
    // tried again.
    if (!B().host && wasConnected) B().plugged = false;
  }
  ::shutdown(fd, SHUT_RDWR);  // a send that waits for room ends now
  {
    std::lock_guard<std::mutex> sending(B().sendMutex);
    std::lock_guard<std::mutex> guard(B().mutex);
    ::close(fd);
    B().connFd = -1;
    std::lock_guard<std::mutex> callbackGuard(B().callbackMutex);
    B().backlog.clear();
    // The function was registered for this connection's endpoint, which the port may close only
    // after a new peer has come: the new peer's packets wait for the endpoint opened for them.
    B().callback = nullptr;
  }
  B().changed.notify_all();
  if (wasConnected && notify) mirel::host::PushNotice(B().host ? NOTICE_HOST_ENDED : NOTICE_DEVICE_ENDED);
}

constexpr size_t BACKLOG_MOST = 4096;  // packets; more from a device nobody listens to are lost

// The reader thread: the waiting packets, then this one (if any), to the registered function.
void Deliver(const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> guard(B().callbackMutex);
  if (!B().callback) {
    if (data && B().backlog.size() < BACKLOG_MOST) B().backlog.emplace_back(data, data + size);
    return;
  }
  while (!B().backlog.empty()) {
    const std::vector<uint8_t>& waiting = B().backlog.front();
    B().callback(waiting.data(), static_cast<uint32_t>(waiting.size()));
    B().backlog.pop_front();
    if (!B().callback) break;
  }
  if (data) B().callback(data, static_cast<uint32_t>(size));
}

// One datagram from the peer; false when it ends the connection.
bool TakeRecord(const uint8_t* data, size_t size) {
  B().lastRecordMs.store(NowMs());
  Record r = DecodeRecord(data, size);
  if (r.kind == RecordKind::Bad) return false;
  bool host;
  {
    std::lock_guard<std::mutex> guard(B().mutex);
    host = B().host;
    if (r.kind == RecordKind::Packet && !B().connected) return false;
    if (r.kind == RecordKind::Hello) {
      if (B().connected || r.hello.role != (host ? ROLE_DEVICE : ROLE_HOST)) return false;
      B().peer = r.hello;
    }
  }
  if (r.kind == RecordKind::Packet) {
    // With the trace on, each packet that arrives shows beside the writes, up to 64 bytes.
    if (mirel::detail::TraceOn()) {
      std::string line = "usb: in " + std::to_string(r.payloadSize) + " bytes";
      char hex[4];
      for (size_t i = 0; i < r.payloadSize && i < 64; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", r.payload[i]);
        line += hex;
      }
      mirel::host::Log(line + "\n");
    }
    Deliver(r.payload, r.payloadSize);
    return true;
  }
  if (host) {
    int fd;
    {
      std::lock_guard<std::mutex> guard(B().mutex);
      fd = B().connFd;
    }
    if (!SendRecord(fd, EncodeHello(B().own))) return false;
  }
  {
    std::lock_guard<std::mutex> guard(B().mutex);
    B().connected = true;
    ++B().attaches;
  }
  B().changed.notify_all();
  mirel::host::PushNotice(host ? NOTICE_HOST_ATTACH : NOTICE_DEVICE_ATTACH);
  return true;
}

int ConnectTo(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void ReaderLoop() {
  std::vector<uint8_t> buffer(RECEIVE_BUFFER);
  int64_t nextTry = 0;
  for (;;) {
    int listenFd, connFd;
    bool host, plugged, unplug;
    {
      std::lock_guard<std::mutex> guard(B().mutex);
      if (B().stopping) break;
      listenFd = B().listenFd;
      connFd = B().connFd;
      host = B().host;
      plugged = B().plugged;
      unplug = B().unplugRequested;
      B().unplugRequested = false;
    }
    if (unplug && connFd >= 0) {
      DropConnection();
      continue;
    }
    if (!host && plugged && connFd < 0 && NowMs() >= nextTry) {
      int fd = ConnectTo(B().path);
      if (fd < 0) {
        nextTry = NowMs() + RETRY_MS;
      } else {
        {
          std::lock_guard<std::mutex> guard(B().mutex);
          B().connFd = fd;
        }
        if (!SendRecord(fd, EncodeHello(B().own))) {
          DropConnection();
          nextTry = NowMs() + RETRY_MS;
        }
        continue;
      }
    }
    pollfd fds[3];
    int n = 0;
    fds[n++] = {B().wake[0], POLLIN, 0};
    int listenAt = -1, connAt = -1;
    if (listenFd >= 0) {
      listenAt = n;
      fds[n++] = {listenFd, POLLIN, 0};
    }
    if (connFd >= 0) {
      connAt = n;
      fds[n++] = {connFd, POLLIN, 0};
    }
    int timeout = (!host && plugged && connFd < 0) ? static_cast<int>(std::max<int64_t>(0, nextTry - NowMs())) : -1;
    if (::poll(fds, n, timeout) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(B().wake[0], drain, sizeof drain) > 0) {
      }
      Deliver(nullptr, 0);
    }
    if (listenAt >= 0 && (fds[listenAt].revents & POLLIN)) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard<std::mutex> guard(B().mutex);
        if (B().connFd >= 0)
          ::close(fd);  // one device at a time
        else
          B().connFd = fd;
      }
    }
    if (connAt >= 0 && fds[connAt].revents) {
      ssize_t got = ::recv(connFd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      bool keep = got > 0 && static_cast<size_t>(got) <= buffer.size() &&
                  TakeRecord(buffer.data(), static_cast<size_t>(got));
      if (!keep) {
        DropConnection();
        if (!host) nextTry = NowMs() + RETRY_MS;
      }
    }
  }
  DropConnection(false);
}

bool Begin(bool host, const std::string& path, const Hello& own, std::string* error) {
  Stop();
  if (path.empty() || path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    *error = "the socket path is empty or too long";
    return false;
  }
  int listenFd = -1;
  if (host) {
    listenFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::unlink(path.c_str());  // a socket file left by an earlier run
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, 4) != 0) {
      *error = std::string("cannot listen at ") + path + ": " + std::strerror(errno);
      if (listenFd >= 0) ::close(listenFd);
      return false;
    }
  }
  Bus& b = B();
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "cannot make the bus's wake pipe";
    if (listenFd >= 0) ::close(listenFd);
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(b.mutex);
    b.wake[0] = wake[0];
    b.wake[1] = wake[1];
    b.started = true;
    b.host = host;
    b.path = path;
    b.own = own;
    b.listenFd = listenFd;
    b.stopping = false;
    b.plugged = !host;
    b.unplugRequested = false;
    b.connected = false;
    // The counts go on across starts, so that an endpoint left open before never looks current.
    b.attachesWaited = b.attaches;
    b.endsWaited = b.ends;
  }
  hw::RegisterDevice(host ? "USBHOST" : "USB", host ? &g_hostEndpoint : &g_deviceEndpoint);
  b.reader = std::thread(ReaderLoop);
  return true;
}

}  // namespace

Record DecodeRecord(const uint8_t* data, size_t size) {
  Record r;
  if (!data || size == 0) return r;
  if (data[0] == RECORD_HELLO && size == HELLO_SIZE) {
    r.kind = RecordKind::Hello;
    r.hello.role = data[1];
    r.hello.vendor = Get16(data + 2);
    r.hello.product = Get16(data + 4);
    r.hello.inPacketSize = Get16(data + 6);
    r.hello.outPacketSize = Get16(data + 8);
    if (r.hello.role > ROLE_DEVICE) r.kind = RecordKind::Bad;
  } else if (data[0] == RECORD_PACKET && size >= 2 && size <= PACKET_MAX + 1) {
    r.kind = RecordKind::Packet;
    r.payload = data + 1;
    r.payloadSize = size - 1;
  }
  return r;
}

std::vector<uint8_t> EncodeHello(const Hello& hello) {
  std::vector<uint8_t> out(HELLO_SIZE);
  out[0] = RECORD_HELLO;
  out[1] = hello.role;
  Put16(&out[2], hello.vendor);
  Put16(&out[4], hello.product);
  Put16(&out[6], hello.inPacketSize);
  Put16(&out[8], hello.outPacketSize);
  return out;
}

std::vector<uint8_t> EncodePacket(const void* data, size_t size) {
  std::vector<uint8_t> out(1 + size);
  out[0] = RECORD_PACKET;
  if (size) std::memcpy(&out[1], data, size);
  return out;
}

bool StartHost(const std::string& path, std::string* error) {
  return Begin(true, path, Hello{ROLE_HOST, 0, 0, HOST_PACKET_SIZE, HOST_PACKET_SIZE}, error);
}

bool StartDevice(const std::string& path, uint16_t vendor, uint16_t product, std::string* error) {
  return Begin(false, path, Hello{ROLE_DEVICE, vendor, product, HOST_PACKET_SIZE, HOST_PACKET_SIZE}, error);
}

void Stop() {
  Bus& b = B();
  {
    std::lock_guard<std::mutex> guard(b.mutex);
    if (!b.started) return;
    b.stopping = true;
  }
  Wake();
  if (b.reader.joinable()) b.reader.join();
  hw::UnregisterDevice(b.host ? "USBHOST" : "USB");
  std::lock_guard<std::mutex> guard(b.mutex);
  if (b.listenFd >= 0) {
    ::close(b.listenFd);
    ::unlink(b.path.c_str());
  }
  b.listenFd = -1;
  for (int& fd : b.wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  b.started = false;
  b.connected = false;
}

bool Started() {
  std::lock_guard<std::mutex> guard(B().mutex);
  return B().started;
}

bool IsHostSide() {
  std::lock_guard<std::mutex> guard(B().mutex);
  return B().started && B().host;
}

void Plug() {
  {
    std::lock_guard<std::mutex> guard(B().mutex);
    if (!B().started || B().host) return;
    B().plugged = true;
  }
  Wake();
}

void Unplug() {
  {
    std::lock_guard<std::mutex> guard(B().mutex);
    if (!B().started) return;
    B().unplugRequested = true;
    if (!B().host) B().plugged = false;
  }
  Wake();
}

bool Connected() {
  std::lock_guard<std::mutex> guard(B().mutex);
  return B().connected;
}

bool WaitConnected(bool connected, uint32_t limitMs) {
  Bus& b = B();
  std::unique_lock<std::mutex> lock(b.mutex);
  const uint64_t& made = connected ? b.attaches : b.ends;
  uint64_t& waited = connected ? b.attachesWaited : b.endsWaited;
  if (!b.changed.wait_for(lock, std::chrono::milliseconds(limitMs),
                          [&] { return b.connected == connected || made > waited; }))
    return false;
  // One change per wait: a script that fell whole replugs behind still sees each of them.
  if (made > waited) ++waited;
  return true;
}

bool WaitQuiet(uint32_t quietMs, uint32_t limitMs) {
  int64_t end = NowMs() + limitMs;
  for (;;) {
    int64_t now = NowMs();
    if (now - B().lastRecordMs.load() >= quietMs && mirel::host::IsIdle()) return true;
    if (now >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace usb
