#include "link/communication.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/calcstate.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/linkcommands.h"
#include "core/memory.h"
#include "link/connection.h"
#include "link/pc_link.h"
#include "platform/mirel/mirel.h"

namespace {

int32_t LinkSend(const void* data, int32_t n, uint32_t timeoutMs) {
  if (n <= 0) return 0;
  CSendRecord* record = WriteLinkTracked(data, n, LINK_TYPE_COMPUTER);
  if (!record) return 0;
  return CLinkManager::WaitSent(record, timeoutMs) == SEND_WRITTEN ? 1 : 0;
}

constexpr PcLinkIo LINK_API_IO{PcLinkBytesAvailable, PeekPcLink, ReadPcLink, LinkSend, FlushLink};
PcLinkIo g_io = LINK_API_IO;

// What the stall watch saw last: the queued count and when it changed. The main thread takes
// commands while the port thread may ask whether one waits, so both hold the lock to consume.
std::recursive_mutex g_queueLock;
uint32_t g_seenBytes = 0;
uint32_t g_seenTick = 0;
uint8_t g_seenHead[LINK_HEADER_BYTES] = {};  // the first bytes then: a queue emptied meanwhile starts anew
std::atomic<uint32_t> g_arriving{0};  // the tick of the last part on its way

void NoteHead() {
  std::memset(g_seenHead, 0, sizeof g_seenHead);
  g_io.peek(g_seenHead, int32_t(std::min<size_t>(sizeof g_seenHead, g_seenBytes)));
}

// The bytes the first command needs, from the head of the queue (n of them peeked); a value above
// n means it has not all arrived.
uint64_t FirstCommandNeeds(const uint8_t* head, uint32_t n) {
  if (n == 0) return 1;
  const uint8_t command = head[0];
  // A key, or a short command whose argument, when missing, makes it fail.
  if (command < 0xDD) return 1;
  switch (command) {
    case 0xEF: case 0xF9: case 0xFA: case 0xFB: case 0xFF: return 1;
    case 0xED: case 0xF0: case 0xFC: return std::min<uint32_t>(2, n);
    default: break;
  }
  // A header that is no message is taken as far as it goes (at most its 6 bytes) and refused.
  if (n >= 2 && head[1] != LINK_HEADER_ONE) return std::min<uint32_t>(LINK_HEADER_BYTES, n);
  if (n < LINK_HEADER_BYTES) return LINK_HEADER_BYTES;
  const uint64_t whole = uint64_t(LinkMessageLength(head)) + LINK_HEADER_BYTES;
  return whole > UINT32_MAX ? LINK_HEADER_BYTES : whole;
}

}  // namespace

const PcLinkIo& CurrentPcLinkIo() { return g_io; }

void SetPcLinkIo(const PcLinkIo* io) {
  g_io = io ? *io : LINK_API_IO;
  ResetPcLinkStallWatch();
}

uint8_t* NewLinkMessage(uint8_t command, uint32_t length) {
  if (length > UINT32_MAX - LINK_HEADER_BYTES) return nullptr;
  auto* message = static_cast<uint8_t*>(MemAlloc(size_t(length) + LINK_HEADER_BYTES));
  if (message) MakePcLinkHeader(message, command, length);
  return message;
}

int32_t SendPcLinkData(const void* data, int32_t n, uint32_t timeoutMs) {
  const int32_t sent = n > 0 && g_io.send(data, n, timeoutMs) ? n : 0;
  if (gCalcState) LinkCommandOutcome(gCalcState, sent == n && n > 0);
  return sent;
}

int32_t SendPcLinkMessage(const uint8_t* message) {
  if (!message) return 0;
  const uint64_t total = uint64_t(LinkMessageLength(message)) + LINK_HEADER_BYTES;
  if (total > uint64_t(INT32_MAX)) return 0;
  return SendPcLinkData(message, int32_t(total)) == int32_t(total) ? 1 : 0;
}

uint32_t WholePcLinkCommand() {
  const int32_t queued = g_io.available();
  if (queued <= 0) return 0;
  uint8_t head[LINK_HEADER_BYTES];
  const int32_t n = g_io.peek(head, int32_t(std::min<size_t>(sizeof head, size_t(queued))));
  if (n <= 0) return 0;
  const uint64_t needs = FirstCommandNeeds(head, uint32_t(n));
  return needs <= uint64_t(queued) ? uint32_t(needs) : 0;
}

int32_t PcLinkCommandWaiting() {
  std::unique_lock<std::recursive_mutex> hold(g_queueLock, std::try_to_lock);
  if (!hold.owns_lock()) return WholePcLinkCommand() ? 1 : 0;
  const int32_t queued = g_io.available();
  if (queued <= 0) {
    g_seenBytes = 0;
    return 0;
  }
  const uint32_t now = mirel::TickMs();
  if (uint32_t(queued) != g_seenBytes) {
    // New bytes after a long silence: what waited before them was a message never finished.
    const uint32_t arriving = g_arriving.load();
    const uint32_t lastSign = static_cast<int32_t>(arriving - g_seenTick) > 0 ? arriving : g_seenTick;
    if (g_seenBytes && uint32_t(queued) > g_seenBytes && now - lastSign >= PC_LINK_STALL_MS) {
      uint8_t head[LINK_HEADER_BYTES] = {};
      const int32_t n = g_io.peek(head, int32_t(std::min<size_t>(sizeof head, g_seenBytes)));
      if (n > 0 && !std::memcmp(head, g_seenHead, sizeof head) && FirstCommandNeeds(head, uint32_t(n)) > g_seenBytes)
        DiscardPcLink(g_seenBytes);
    }
    g_seenBytes = uint32_t(std::max(g_io.available(), 0));
    g_seenTick = now;
    NoteHead();
  }
  return WholePcLinkCommand() ? 1 : 0;
}

void NotePcLinkArriving() { g_arriving.store(mirel::TickMs()); }

void DiscardPcLink(uint32_t n) {
  uint8_t scratch[256];
  while (n > 0) {
    const int32_t got = g_io.read(scratch, int32_t(std::min<size_t>(sizeof scratch, n)));
    if (got <= 0) break;
    n -= uint32_t(got);
  }
}

void ResetPcLinkStallWatch() {
  std::lock_guard<std::recursive_mutex> hold(g_queueLock);
  g_seenBytes = 0;
  g_seenTick = 0;
  std::memset(g_seenHead, 0, sizeof g_seenHead);
}

std::recursive_mutex& PcLinkQueueLock() { return g_queueLock; }

void NotePcLinkQueueSeen() {
  g_seenBytes = uint32_t(std::max(g_io.available(), 0));
  g_seenTick = mirel::TickMs();
  NoteHead();
}
