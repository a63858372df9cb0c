// A computer-link queue of a test's own, lent to the command processor with SetPcLinkIo: what the
// test queues is what the processor reads, and what it sends is kept.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "link/communication.h"

namespace linktest {

struct FakeLink {
  std::deque<uint8_t> queue;
  std::vector<std::string> log;  // "send HEX" and "flush", in order
  std::vector<std::vector<uint8_t>> sent;
  bool connected = true;  // false: no computer link, the link layer takes no byte
  bool sendWorks = true;  // false: the bytes are taken but the write fails
};
inline FakeLink& L() {
  static FakeLink link;
  return link;
}
inline int32_t FakeAvailable() { return int32_t(L().queue.size()); }
inline int32_t FakePeek(void* buffer, int32_t n) {
  int32_t k = std::min<int32_t>(n, int32_t(L().queue.size()));
  std::copy(L().queue.begin(), L().queue.begin() + k, static_cast<uint8_t*>(buffer));
  return k;
}
inline int32_t FakeRead(void* buffer, int32_t n) {
  int32_t k = FakePeek(buffer, n);
  L().queue.erase(L().queue.begin(), L().queue.begin() + k);
  return k;
}
inline int32_t FakeSend(const void* data, int32_t n, uint32_t) {
  if (!L().connected) return 0;
  std::vector<uint8_t> b(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  L().sent.push_back(b);
  L().log.push_back("send " + Hex(b));
  return L().sendWorks ? 1 : 0;
}
inline void FakeFlush() { L().log.push_back("flush"); }
inline const PcLinkIo FAKE_IO{FakeAvailable, FakePeek, FakeRead, FakeSend, FakeFlush};

}  // namespace linktest
