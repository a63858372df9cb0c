// The reliable packet channel of the classroom network: whole messages cut into numbered radio
// packets, sent in a window of at most 7 unacknowledged ones, and reassembled on the far side out
// of order and without duplicates. No timers and no thread: the wireless driver calls it on the
// USB port thread and keeps the time-outs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "core/refcount.h"
#include "link/serial_buffer.h"

class CActor;

constexpr uint32_t PACKET_HEADER_SIZE = 2;      // every packet: mark (or sequence) and network
constexpr uint32_t FIRST_PACKET_EXTRA = 3;      // packet 0: message number and 16-bit size
constexpr uint8_t PACKET_FIRST_MARK = 0x20;     // byte 0 of a message's packet 0
constexpr uint32_t CHANNEL_WINDOW = 7;          // packets sent and not yet acknowledged, at most
constexpr uint32_t CHANNEL_MIN_PACKET_SIZE = 6;  // packet 0 must hold a message byte
constexpr uint32_t CHANNEL_MAX_MESSAGE = 0xFFFF;  // the size field's reach

// The index among base − 7 … base + 7 whose low 4 bits are seq; −1 when there is none.
int32_t SeqToIndex(uint32_t base, uint32_t seq);
// ⌈(S + 3) / (mtu − 2)⌉; 0 when a packet of mtu bytes cannot carry a message.
uint32_t PacketsOfMessage(size_t size, uint32_t mtu);
// Where packet i's payload starts in the message: 0 for packet 0, else i × (mtu − 2) − 3.
size_t PacketPayloadOffset(uint32_t index, uint32_t mtu);

// Writes one frame of the adapter's packet size to the adapter: the driver, or a test's recorder.
class CFrameWriter {
 public:
  // The bytes written (length) or 0 when the write failed.
  virtual uint32_t WriteFrame(const uint8_t* frame, uint32_t length) = 0;

 protected:
  ~CFrameWriter() = default;
};

// What Receive answers.
enum ReceiveResult : int32_t { RECEIVE_GO_ON = 0, RECEIVE_COMPLETE = 1, RECEIVE_ERROR = 2 };

class CReliableChannel {
 public:
  CReliableChannel(uint8_t networkId, uint32_t inPacketSize, uint32_t outPacketSize);
  ~CReliableChannel();
  CReliableChannel(const CReliableChannel&) = delete;
  CReliableChannel& operator=(const CReliableChannel&) = delete;

  // Sending. The message is the buffer's bytes from its start to its cursor (at most 65535).
  void Enqueue(CSerialBuffer* buffer);
  void StartNextMessage();
  bool CanSend() const;
  uint32_t NextIndex();
  // Builds the packet of NextIndex and writes it; false when the write failed.
  bool SendPacket(CFrameWriter* writer);
  // Packets while the window lets; true once the whole message is acknowledged.
  bool SendPending(CFrameWriter* writer);
  void OnAck(uint32_t seq);
  void OnNack(uint32_t seq);
  // The far end's counters of what it received; true when nothing is left to send.
  bool OnPeerStatus(uint32_t messages, uint32_t packets);
  void ResetSend();

  // Receiving: a packet's sequence number and its bytes after the two header bytes.
  int32_t Receive(uint32_t seq, const uint8_t* packet, size_t length);
  // Posts the completed message to owner with one reference.
  void DeliverTo(CActor* owner);
  void ResetReceive();
  void MarkActivity();

  uint32_t MessagesReceived() const { return messagesReceived; }
  uint32_t NextExpected() const { return nextExpected; }
  uint8_t NetworkId() const { return networkId; }
  uint32_t LastActivity() const { return lastActivity; }

  // Sending side.
  std::deque<CSerialBuffer*> outgoing;  // one reference each
  uint32_t queuedMessages = 0;
  size_t queuedBytes = 0;
  RefHolder<CSerialBuffer> current;
  uint32_t messagesStarted = 0;
  uint32_t packetCount = 0;
  uint32_t nextNew = 0;
  uint32_t windowBase = 0;
  std::deque<uint32_t> inFlight;
  std::set<uint32_t> ahead;  // acknowledged out of order
  std::set<uint32_t> retransmit;
  uint32_t packetsSent = 0;
  uint32_t retransmissions = 0;

  // Receiving side.
  RefHolder<CSerialBuffer> incoming;
  uint32_t messagesReceived = 0;
  uint32_t expectedNumber = 0;
  uint32_t incomingPacketCount = 0;
  uint32_t nextExpected = 0;
  // Received out of order. Apart from the sending side's set: an acknowledgement of the message
  // going out must not count as a packet of the one coming in, nor the reverse.
  std::set<uint32_t> receivedAhead;
  struct EarlyPacket {
    uint32_t seq;
    std::vector<uint8_t> bytes;
  };
  std::deque<EarlyPacket> early;
  uint32_t discardedMessages = 0;
  // The last packets stored of the message in progress and of the one before: a late copy of one
  // of those would otherwise be taken for an early packet of the next message.
  std::deque<EarlyPacket> recentPackets, lastPackets;
  std::set<uint32_t> fromEarly;  // indices of the message in progress stored from `early`
  uint32_t receiveResets = 0;

  uint8_t networkId;
  uint32_t inPacketSize;
  uint32_t outPacketSize;
  uint32_t lastActivity;

 private:
  static size_t MessageSize(const CSerialBuffer* buffer) { return buffer->cursor.Position(); }
  // Steps 5 to 7 of a packet at index i (packet 0 with its header bytes already read).
  int32_t Store(int32_t i, const uint8_t* payload, size_t length);
  int32_t StoreEarly();
  // Step 2 for a packet already stored: 0 when its bytes are the stored ones, else 2.
  int32_t CompareStored(uint32_t index, const uint8_t* packet, size_t length) const;
  void DropIncoming();
};
