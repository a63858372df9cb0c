// linkdriver: the link layer of one calculator (link manager, USB port, drivers, the virtual bus)
// without the rest of the firmware, for runs of two processes cabled on the bus.
//
//   linkdriver --host PATH | --device PATH [--live-clock]
//
// Standard input, one command a line:
//   attached [MS]           wait for the next attach the link manager takes (prints "attached TYPE")
//   detached [MS]           wait for the next end of the cable (prints "detached")
//   send COUNT SEED         write COUNT computer-link messages of the sequence SEED
//   expect COUNT SEED [MS]  read COUNT messages and check them byte for byte against the sequence
//                           (prints "received COUNT" or "mismatch ..." and ends with 1)
//   wait MS                 real time
//   plug, unplug            the cable (the device side)
//   quit
// The sequence SEED: sizes from 1 to 70,000 bytes (the first 1, the second 70,000, the others
// log-uniform), each a valid computer-link message: 0xFF, 0xFC n, or command 0x10, version 1 and
// the 32-bit length, then seeded bytes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/connection.h"
#include "link/linkmanager.h"
#include "link/usb_ids.h"
#include "link/usb_subsystem.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"
#include "platform/usb/usbbus.h"
#include "tests/link/notice_pump.h"

namespace {

constexpr uint32_t MESSAGE_MOST = 70000;

class Sequence {
 public:
  explicit Sequence(uint32_t seed) : random_(seed) {}
  std::vector<uint8_t> Next() {
    uint32_t n = index_ == 0 ? 1 : index_ == 1 ? MESSAGE_MOST
                                               : static_cast<uint32_t>(std::exp(std::uniform_real_distribution<double>(
                                                     0, std::log(double(MESSAGE_MOST)))(random_)));
    ++index_;
    n = std::max<uint32_t>(1, std::min(n, MESSAGE_MOST));
    if (n >= 3 && n < 6) n = 6;
    std::vector<uint8_t> m(n);
    for (uint8_t& b : m) b = static_cast<uint8_t>(random_());
    if (n == 1) {
      m[0] = 0xFF;
    } else if (n == 2) {
      m[0] = 0xFC;
    } else {
      const uint32_t l = n - 6;
      m[0] = 0x10;
      m[1] = 0x01;
      for (int i = 0; i < 4; ++i) m[2 + i] = static_cast<uint8_t>(l >> (24 - 8 * i));
    }
    return m;
  }

 private:
  std::mt19937 random_;
  uint32_t index_ = 0;
};

bool Until(uint32_t ms, bool (*done)()) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

linktest::NoticePump* g_pump = nullptr;
size_t g_endsSeen = 0;  // cable ends that a "detached" took
uint32_t g_attachesSeen = 0;  // attaches that an "attached" took

size_t CableEnds() {
  size_t n = 0;
  for (char c : g_pump->Codes()) n += c == char(usb::NOTICE_HOST_ENDED) || c == char(usb::NOTICE_DEVICE_ENDED);
  return n;
}

uint32_t LinkType() {
  CLinkManager* link = GetCurrentLink();
  return link ? link->GetLinkType() : 0;
}

bool Expect(uint32_t count, uint32_t seed, uint32_t ms) {
  Sequence sequence(seed);
  std::vector<uint8_t> got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (uint32_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> want = sequence.Next();
    got.assign(want.size(), 0);
    size_t have = 0;
    while (have < want.size()) {
      int32_t n = ReadLink(got.data() + have, int32_t(want.size() - have), LinkType() ? LinkType() : 1);
      if (n > 0) {
        have += size_t(n);
        continue;
      }
      if (std::chrono::steady_clock::now() > end) {
        std::printf("timeout at message %u: %zu of %zu bytes\n", i, have, want.size());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (got != want) {
      size_t at = 0;
      while (got[at] == want[at]) ++at;
      std::printf("mismatch in message %u (%zu bytes) at byte %zu\n", i, want.size(), at);
      return false;
    }
  }
  std::printf("received %u\n", count);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool host = false, device = false, live = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--host" || a == "--device") && i + 1 < argc) {
      (a == "--host" ? host : device) = true;
      path = argv[++i];
    } else if (a == "--live-clock") {
      live = true;
    } else {
      std::fprintf(stderr, "usage: linkdriver --host PATH | --device PATH [--live-clock]\n");
      return 2;
    }
  }
  if (host == device) {
    std::fprintf(stderr, "linkdriver: give --host PATH or --device PATH\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  mirel::host::Reset();
  if (live) mirel::host::ClockFollowHost();
  auto link = std::make_unique<CLinkManager>();
  link->Start();
  link->Post(MSG_LINK_START, 0);
  // The cable only once the port is there to hear of it.
  Until(10000, [] { return CurrentUsbPort() != nullptr; });
  auto pump = std::make_unique<linktest::NoticePump>(nullptr);
  g_pump = pump.get();
  std::string error;
  bool started = host ? usb::StartHost(path, &error)
                      : usb::StartDevice(path, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &error);
  if (!started) {
    std::fprintf(stderr, "linkdriver: %s\n", error.c_str());
    return 2;
  }
  int status = 0;
  std::string line;
  while (status == 0 && std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command[0] == '#') continue;
    uint32_t a = 0, b = 0, c = 0;
    words >> a >> b;
    if (!(words >> c)) c = 60000;
    if (command == "quit") break;
    if (command == "attached") {
      // Not the link before a replug, whose end the manager may not have taken yet: what is sent
      // now would go to its driver.
      if (!Until(a ? a : 20000, [] { return GetCurrentLink()->AttachCount() > g_attachesSeen && LinkType() != 0; })) {
        std::printf("no attach\n");
        status = 1;
      } else {
        g_attachesSeen = GetCurrentLink()->AttachCount();
        std::printf("attached %u\n", GetCurrentLink()->AttachedType());
      }
    } else if (command == "detached") {
      // The end, even when a new attach followed at once.
      if (!Until(a ? a : 20000, [] { return CableEnds() > g_endsSeen; })) {
        std::printf("no detach\n");
        status = 1;
      } else {
        ++g_endsSeen;
        std::printf("detached\n");
      }
    } else if (command == "send") {
      Sequence sequence(b);
      for (uint32_t i = 0; i < a; ++i) {
        std::vector<uint8_t> m = sequence.Next();
        if (WriteLink(m.data(), int32_t(m.size()), LINK_TYPE_COMPUTER, nullptr) != int32_t(m.size())) {
          std::printf("not sent: message %u\n", i);
          status = 1;
          break;
        }
      }
    } else if (command == "expect") {
      if (!Expect(a, b, c)) status = 1;
    } else if (command == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(a));
    } else if (command == "plug") {
      usb::Plug();
    } else if (command == "unplug") {
      usb::Unplug();
    } else {
      std::fprintf(stderr, "linkdriver: unknown command %s\n", command.c_str());
      status = 2;
    }
  }
  pump.reset();
  link.reset();
  usb::Stop();
  return status;
}
