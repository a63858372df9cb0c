// Computer-link messages on the application's side: building them, sending them with the outcome
// reported, and the queue of received bytes the command processor reads. Nothing that comes from
// the peer is trusted: a message is taken only when all of it has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class CalcState;

constexpr uint32_t PC_LINK_DEFAULT_TIMEOUT_MS = 1000;
constexpr uint32_t PC_LINK_FIXED_BUFFER = 255;  // a message up to this size is read on the stack
constexpr uint32_t TEXT_USB_ERROR = 1361;
constexpr uint32_t TEXT_LINK_INCOMPATIBLE = 1681;
// A message left half-arrived this long, with nothing new after it, is dropped when bytes next
// arrive, so that a peer that gave up mid-message cannot wedge the link.
constexpr uint32_t PC_LINK_STALL_MS = 2000;
// Any thread: parts of a message are still coming (the wireless channel takes packets of the next
// of the channel messages a large message is cut into), so what waits is not stalled.
void NotePcLinkArriving();

// The computer link as the processor and the senders reach it; tests and the fuzz target lend a
// queue of their own. Every member is set.
struct PcLinkIo {
  int32_t (*available)();                     // bytes queued
  int32_t (*peek)(void* buffer, int32_t n);   // the first n, left queued
  int32_t (*read)(void* buffer, int32_t n);   // the first n, taken
  // Sends the n bytes and waits for their outcome: 1 when all were written, 0 when the link is not
  // a computer link, a write failed or nothing went for timeoutMs.
  int32_t (*send)(const void* data, int32_t n, uint32_t timeoutMs);
  void (*flush)();  // the idle report
};
const PcLinkIo& CurrentPcLinkIo();
// Null puts the link API back.
void SetPcLinkIo(const PcLinkIo* io);

// A heap message of L + 6 bytes with its header; null when the heap is full or L + 6 overflows.
uint8_t* NewLinkMessage(uint8_t command, uint32_t length);

// Sends n bytes and answers n when all were written, else 0. With the core's send-report flag set
// the outcome is shown (the acknowledgement icon, or message 1361) and the flag cleared.
int32_t SendPcLinkData(const void* data, int32_t n, uint32_t timeoutMs = PC_LINK_DEFAULT_TIMEOUT_MS);
// The whole message (its header's length + 6 bytes) → 1 when all went.
int32_t SendPcLinkMessage(const uint8_t* message);

// The bytes of the first whole command in the queue, 0 while none is whole. A message is whole
// when its 6 + L bytes are queued; a header that cannot be a message (another version, a length
// that overflows) counts as whole, so that it is taken and refused.
uint32_t WholePcLinkCommand();
// 1 when a whole command waits (the event loop's question); drops a stalled partial message.
int32_t PcLinkCommandWaiting();
// Takes n queued bytes without reading them anywhere.
void DiscardPcLink(uint32_t n);
// Forgets what the stall watch saw (a fresh queue).
void ResetPcLinkStallWatch();
// Held by whoever consumes queued bytes; re-entrant for a nested event loop.
std::recursive_mutex& PcLinkQueueLock();
// The queue as it is now is what the stall watch has seen (after a command took its bytes).
void NotePcLinkQueueSeen();
