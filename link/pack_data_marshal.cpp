/*
 * Carries whole messages over a link that may lose, repeat or reorder packets. On the sending side
 * Enqueue holds buffers, StartNextMessage takes one, and SendPending writes its packets while the
 * window allows; OnAck and OnNack move the window or mark packets for resending, and OnPeerStatus
 * ends the message. On the receiving side Receive places packets by index in one buffer, and after
 * RECEIVE_COMPLETE the caller hands the message on with DeliverTo. Sequence numbers have 4 bits,
 * so both sides turn them into full indices relative to their own window.
 */
#include "link/pack_data_marshal.h"

#include <algorithm>
#include <cstring>

#include "link/message_queue.h"
#include "platform/mirel/mirel.h"

// Widens a 4-bit number to the full index near base. With base 14 and seq 1, d is -13, which
// becomes 3 and gives index 17.
int32_t SeqToIndex(uint32_t base, uint32_t seq) {
  int32_t d = static_cast<int32_t>(seq & 0x0F) - static_cast<int32_t>(base % 16);
  if (d == -8 || d >= 8) return -1;
  if (d <= -9) d += 16;
  return static_cast<int32_t>(base) + d;
}

// Rounds up, counting the three extra bytes of packet 0. With mtu 64 each packet has 62 bytes
// after its header, so 100 bytes need (103 + 61) / 62 = 2 packets. An empty message still takes
// one.
uint32_t PacketsOfMessage(size_t size, uint32_t mtu) {
  if (mtu < CHANNEL_MIN_PACKET_SIZE) return 0;
  const size_t per = mtu - PACKET_HEADER_SIZE;
  return static_cast<uint32_t>((size + FIRST_PACKET_EXTRA + per - 1) / per);
}

// With mtu 64, packet 0 carries 62 - 3 = 59 message bytes, so packet 1 starts at 59 and packet 2
// at 121.
size_t PacketPayloadOffset(uint32_t index, uint32_t mtu) {
  return index == 0 ? 0 : size_t(index) * (mtu - PACKET_HEADER_SIZE) - FIRST_PACKET_EXTRA;
}

CReliableChannel::CReliableChannel(uint8_t networkId, uint32_t inPacketSize, uint32_t outPacketSize)
    : networkId(networkId), inPacketSize(inPacketSize), outPacketSize(outPacketSize), lastActivity(mirel::TickMs()) {}

CReliableChannel::~CReliableChannel() {
  current = nullptr;
  for (CSerialBuffer* buffer : outgoing) buffer->Release();
  outgoing.clear();
  incoming = nullptr;
  early.clear();
}

// The cursor position is the message's length and is read again on sending and on completion, so
// it must not move while the buffer is queued or current.
void CReliableChannel::Enqueue(CSerialBuffer* buffer) {
  buffer->AddRef();
  outgoing.push_back(buffer);
  ++queuedMessages;
  queuedBytes += MessageSize(buffer);
}

// With an empty queue nothing changes, the counters of the last message included. Otherwise the
// window starts afresh at packet 0.
void CReliableChannel::StartNextMessage() {
  if (outgoing.empty()) return;
  CSerialBuffer* next = outgoing.front();
  outgoing.pop_front();
  current = next;
  next->Release();  // the queue's reference; `current` holds its own
  packetCount = PacketsOfMessage(MessageSize(next), outPacketSize);
  nextNew = windowBase = 0;
  inFlight.clear();
  ahead.clear();
  retransmit.clear();
  ++messagesStarted;
}

// With windowBase 3, packet 9 may go (9 - 3 = 6) but packet 10 must wait. A resend skips the
// window test, since its packet was already sent once.
bool CReliableChannel::CanSend() const {
  if (!current) return false;
  return (nextNew - windowBase <= CHANNEL_WINDOW - 1 && nextNew < packetCount) || !retransmit.empty();
}

// Resends go first, lowest index first, because the window cannot move past a missing packet. Call
// it only when CanSend is true, else nextNew runs on past the message.
uint32_t CReliableChannel::NextIndex() {
  if (!retransmit.empty()) {
    const uint32_t index = *retransmit.begin();
    retransmit.erase(retransmit.begin());
    ++retransmissions;
    return index;
  }
  return nextNew++;
}

bool CReliableChannel::SendPacket(CFrameWriter* writer) {
  const uint32_t index = NextIndex();
  // Every frame has the full packet size; a short last payload is followed by zeros.
  std::vector<uint8_t> packet(outPacketSize, 0);
  const size_t size = MessageSize(current.get());
  const uint8_t* message = current->cursor.Data();
  size_t at = 0;
  if (index == 0) {
    packet[0] = PACKET_FIRST_MARK;
    packet[1] = networkId;
    // StartNextMessage has already counted this message, so its number is one less; only the low
    // byte travels.
    packet[2] = static_cast<uint8_t>(messagesStarted - 1);
    packet[3] = static_cast<uint8_t>(size >> 8);
    packet[4] = static_cast<uint8_t>(size);
    at = PACKET_HEADER_SIZE + FIRST_PACKET_EXTRA;
  } else {
    packet[0] = static_cast<uint8_t>(index % 16);
    packet[1] = networkId;
    at = PACKET_HEADER_SIZE;
  }
  const size_t offset = PacketPayloadOffset(index, outPacketSize);
  if (offset < size) std::memcpy(packet.data() + at, message + offset, std::min(size - offset, outPacketSize - at));
  // Noted before the write, so a packet whose write fails still counts as in flight.
  inFlight.push_back(index);
  ++packetsSent;
  if (writer->WriteFrame(packet.data(), outPacketSize) != outPacketSize) return false;
  current->NotePacketSent();
  return true;
}

bool CReliableChannel::SendPending(CFrameWriter* writer) {
  while (CanSend())
    if (!SendPacket(writer)) break;  // the adapter is gone; the detach follows
  return windowBase == packetCount;
}

// Packets are acknowledged in sending order, so those sent before the acknowledged one are taken
// as lost. With 4, 5 and 6 in flight, an acknowledgement of 6 puts 4 and 5 in retransmit and 6 in
// ahead; once 4 and 5 are acknowledged, windowBase steps over 6 to 7.
void CReliableChannel::OnAck(uint32_t seq) {
  lastActivity = mirel::TickMs();
  const int32_t i = SeqToIndex(windowBase, seq);
  if (i < 0 || uint32_t(i) < windowBase || uint32_t(i) >= packetCount || ahead.count(uint32_t(i))) return;
  const uint32_t index = uint32_t(i);
  bool found = false;
  while (!inFlight.empty()) {
    const uint32_t oldest = inFlight.front();
    inFlight.pop_front();
    if (oldest == index) {
      found = true;
      break;
    }
    retransmit.insert(oldest);
  }
  if (!found) return;
  if (index == windowBase) {
    ++windowBase;
    while (ahead.erase(windowBase)) ++windowBase;
  } else {
    ahead.insert(index);
  }
}

// The named packet and those sent before it are queued again; packets sent after it stay in
// flight.
void CReliableChannel::OnNack(uint32_t seq) {
  const int32_t i = SeqToIndex(windowBase, seq % 16);
  if (i < 0 || uint32_t(i) < windowBase || uint32_t(i) >= packetCount || ahead.count(uint32_t(i))) return;
  while (!inFlight.empty()) {
    const uint32_t oldest = inFlight.front();
    inFlight.pop_front();
    retransmit.insert(oldest);
    if (oldest == uint32_t(i)) break;
  }
}

bool CReliableChannel::OnPeerStatus(uint32_t messages, uint32_t packets) {
  // The far end has received as many messages as were started here, so the current one arrived
  // whole.
  if (messages == messagesStarted) {
    if (current) {
      queuedBytes -= std::min(queuedBytes, MessageSize(current.get()));
      current->NoteSendEnded(true);
      current = nullptr;
    }
    StartNextMessage();
  }
  // A peer claiming more than the message has would stop it for good.
  nextNew = windowBase = std::min(packets, packetCount);
  return !current;
}

// Forgets what was in flight or waiting, but keeps the current message and its window position.
void CReliableChannel::ResetSend() {
  inFlight.clear();
  ahead.clear();
  retransmit.clear();
}

void CReliableChannel::DropIncoming() {
  // The swap keeps the dropped message's last packets for recognising late copies; the clear then
  // discards the older set.
  lastPackets.swap(recentPackets);
  recentPackets.clear();
  fromEarly.clear();
  incoming = nullptr;
  nextExpected = 0;
  incomingPacketCount = 0;
}

// Sorts a packet into one of four cases: already stored, late copy from the last message, packet
// 0, or a later packet. Packets that come before packet 0 wait in early, since the message's size
// is not yet known.
int32_t CReliableChannel::Receive(uint32_t seq, const uint8_t* packet, size_t length) {
  lastActivity = mirel::TickMs();
  const int32_t i = SeqToIndex(nextExpected, seq);
  if (i < 0) return RECEIVE_ERROR;
  const uint32_t index = uint32_t(i);
  // A packet stored already, in order or ahead of it: a true duplicate has the same bytes.
  if (index < nextExpected || (nextExpected > 0 && receivedAhead.count(index))) {
    const int32_t same = CompareStored(index, packet, length);
    // Another packet 0, or another copy of a packet that came before packet 0: what is in progress
    // may hold a stray packet (a late copy from the message before), so it is given up and the far
    // end sends it again from its start.
    if (same != RECEIVE_GO_ON && (index == 0 || fromEarly.count(index))) {
      DropIncoming();
      receivedAhead.clear();
    }
    return same;
  }
  // Before packet 0, a late copy of one of the last message's last packets belongs to no message.
  if (nextExpected == 0)
    for (const EarlyPacket& e : lastPackets)
      if (e.seq == (seq & 0x0F) && e.bytes.size() == length && (length == 0 || std::memcmp(e.bytes.data(), packet, length) == 0))
        return RECEIVE_GO_ON;
  if (index == 0) {
    if (length < FIRST_PACKET_EXTRA) return RECEIVE_ERROR;
    const uint8_t number = packet[0];
    const size_t size = size_t(packet[1]) << 8 | packet[2];
    // The high bits come from the local count. With 0x102 messages received, number 2 gives 0x102,
    // the awaited message, while number 1 gives 0x101, a repeat that Store discards.
    expectedNumber = (messagesReceived & ~0xFFu) | number;
    incomingPacketCount = PacketsOfMessage(size, inPacketSize);
    if (incomingPacketCount == 0) return RECEIVE_ERROR;
    CSerialBuffer* buffer = NewSerialBuffer(size);
    if (!buffer) return RECEIVE_ERROR;
    incoming = buffer;
    // Nothing of a message is stored before its packet 0 but what waited for it: a start that
    // failed part-way leaves none of its packets counted.
    receivedAhead.clear();
    // The waiting packets go in first, while nextExpected is still 0, so they land in
    // receivedAhead. Storing packet 0 then steps over them, and only that last call can complete
    // the message.
    const int32_t stored = StoreEarly();
    if (stored != RECEIVE_GO_ON) return stored;
    return Store(0, packet + FIRST_PACKET_EXTRA, length - FIRST_PACKET_EXTRA);
  }
  if (nextExpected == 0) {
    // Before packet 0: kept once per index (the window holds seven).
    for (const EarlyPacket& e : early)
      if ((e.seq & 0x0F) == (seq & 0x0F))
        return e.bytes.size() == length && (length == 0 || std::memcmp(e.bytes.data(), packet, length) == 0)
                   ? RECEIVE_GO_ON
                   : RECEIVE_ERROR;
    early.push_back({seq, std::vector<uint8_t>(packet, packet + length)});
    return RECEIVE_GO_ON;
  }
  return Store(i, packet, length);
}

int32_t CReliableChannel::CompareStored(uint32_t index, const uint8_t* packet, size_t length) const {
  const uint8_t* payload = packet;
  size_t left = length;
  if (index == 0) {
    if (length < FIRST_PACKET_EXTRA) return RECEIVE_ERROR;
    const size_t size = size_t(packet[1]) << 8 | packet[2];
    if (packet[0] != uint8_t(expectedNumber) || size != incoming->cursor.Capacity()) return RECEIVE_ERROR;
    payload += FIRST_PACKET_EXTRA;
    left -= FIRST_PACKET_EXTRA;
  }
  const size_t offset = PacketPayloadOffset(index, inPacketSize);
  const size_t capacity = incoming->cursor.Capacity();
  // Only bytes inside the message are compared, so padding is ignored: with 100 bytes and packet
  // size 64, packet 1 compares 100 - 59 = 41 bytes.
  const size_t n = offset < capacity ? std::min(capacity - offset, left) : 0;
  return n == 0 || std::memcmp(incoming->cursor.Data() + offset, payload, n) == 0 ? RECEIVE_GO_ON : RECEIVE_ERROR;
}

int32_t CReliableChannel::StoreEarly() {
  std::deque<EarlyPacket> waiting;
  // Emptied before anything is stored, so a failure leaves no packet waiting for the next message.
  waiting.swap(early);
  for (const EarlyPacket& e : waiting) {
    const int32_t i = SeqToIndex(nextExpected, e.seq);
    if (i <= 0) return RECEIVE_ERROR;
    const int32_t stored = Store(i, e.bytes.data(), e.bytes.size());
    if (stored != RECEIVE_GO_ON) return stored;
    fromEarly.insert(uint32_t(i));
  }
  return RECEIVE_GO_ON;
}

int32_t CReliableChannel::Store(int32_t i, const uint8_t* payload, size_t length) {
  const uint32_t index = uint32_t(i);
  // An index past the message's packets has no place in it.
  if (index >= incomingPacketCount) return RECEIVE_ERROR;
  const size_t offset = PacketPayloadOffset(index, inPacketSize);
  const size_t capacity = incoming->cursor.Capacity();
  if (offset < capacity && length > 0)
    std::memcpy(incoming->cursor.Data() + offset, payload, std::min(capacity - offset, length));
  if (index > 0) {
    recentPackets.push_back({index & 0x0F, std::vector<uint8_t>(payload, payload + length)});
    if (recentPackets.size() > CHANNEL_WINDOW + 1) recentPackets.pop_front();
  }
  if (index == nextExpected) {
    ++nextExpected;
    while (receivedAhead.erase(nextExpected)) ++nextExpected;
  } else {
    receivedAhead.insert(index);
  }
  // A finished message stays in incoming until DeliverTo takes it.
  if (nextExpected != incomingPacketCount) return RECEIVE_GO_ON;
  if (expectedNumber == messagesReceived) return RECEIVE_COMPLETE;
  // A repeat of a message delivered before.
  DropIncoming();
  ++discardedMessages;
  return RECEIVE_GO_ON;
}

void CReliableChannel::DeliverTo(CActor* owner) {
  if (!incoming) return;
  CSerialBuffer* message = incoming.get();
  message->cursor.Seek(0);
  // The posted pointer needs its own reference, because DropIncoming gives up the one held by
  // incoming.
  message->AddRef();
  if (owner)
    owner->Post(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(message));
  else
    message->Release();
  DropIncoming();
  ++messagesReceived;
}

// The part received in order stays, along with nextExpected, so the message can go on from there.
void CReliableChannel::ResetReceive() {
  early.clear();
  receivedAhead.clear();
  ++receiveResets;
}

void CReliableChannel::MarkActivity() { lastActivity = mirel::TickMs(); }
