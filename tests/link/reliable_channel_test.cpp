// The reliable packet channel: its arithmetic against the classroom adapter peer's transcription
// (tests/tools/rfadapter.py build), the sending window, acknowledgements and peer status as
// tables of events, and reassembly out of order with duplicates and repeats.
#include <unistd.h>

#include <numeric>
#include <sstream>

#include "bus_fixture.h"
#include "link/pack_data_marshal.h"
#include "link_fixture.h"

namespace linktest {
namespace channeltest {

using Bytes = std::vector<uint8_t>;

class FrameRecorder : public CFrameWriter {
 public:
  uint32_t WriteFrame(const uint8_t* frame, uint32_t length) override {
    frames.emplace_back(frame, frame + length);
    return length;
  }
  // Byte 0 of each frame: 0x20 for packet 0, else the index mod 16.
  std::vector<int> Marks() const {
    std::vector<int> marks;
    for (const Bytes& f : frames) marks.push_back(f[0]);
    return marks;
  }
  std::vector<Bytes> frames;
};

// A message of n seeded bytes with one reference for the caller, cursor at its end.
CSerialBuffer* Message(size_t n, uint8_t seed = 1) {
  CSerialBuffer* buffer = NewSerialBuffer(n);
  buffer->AddRef();
  for (size_t i = 0; i < n; ++i) buffer->cursor.WriteU8(static_cast<uint8_t>(i * 7 + seed));
  return buffer;
}

// A channel of 64-byte packets sending a message of n bytes.
struct SendingChannel {
  explicit SendingChannel(size_t n, uint8_t network = 1) : channel(network, 64, 64), message(Message(n)) {
    message->Release();
    channel.Enqueue(message.get());
    channel.StartNextMessage();
  }
  CReliableChannel channel;
  RefHolder<CSerialBuffer> message;
  FrameRecorder out;
};

class Channel : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    dir_ = fs::temp_directory_path() / ("devicefw-channel-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    LinkTest::TearDown();
  }
  std::string Build(const std::string& input) {
    std::string out;
    EXPECT_EQ(0, RunPythonTool(dir_, "rfadapter.py", "build", input, &out));
    return out;
  }
  fs::path dir_;
};

TEST_F(Channel, SequenceNumbersAndPacketCountsMatchThePeersArithmetic) {
  struct Case {
    uint32_t base, seq;
    int32_t index;
  } cases[] = {{20, 4, 20}, {20, 0, 16}, {20, 11, 27}, {20, 12, -1}, {30, 1, 33}, {0, 15, -1}, {0, 7, 7}, {7, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.index, SeqToIndex(c.base, c.seq)) << c.base << " " << c.seq;
  std::ostringstream input, ours;
  for (uint32_t base = 0; base <= 300; ++base)
    for (uint32_t seq = 0; seq < 16; ++seq) {
      input << "seq " << base << " " << seq << "\n";
      ours << SeqToIndex(base, seq) << "\n";
    }
  EXPECT_EQ(Build(input.str()), ours.str());

  EXPECT_EQ(1u, PacketsOfMessage(59, 64));
  EXPECT_EQ(2u, PacketsOfMessage(60, 64));
  EXPECT_EQ(323u, PacketsOfMessage(20000, 64));
  EXPECT_EQ(0u, PacketsOfMessage(10, 5));  // no room for a byte of the message
  EXPECT_EQ(0u, PacketPayloadOffset(0, 64));
  EXPECT_EQ(59u, PacketPayloadOffset(1, 64));
  EXPECT_EQ(121u, PacketPayloadOffset(2, 64));
}

TEST_F(Channel, AMessagesPacketsAreTheOnesThePeerBuildsByteForByte) {
  SendingChannel sending(150, 0x2A);
  auto& [channel, message, out] = sending;
  EXPECT_FALSE(channel.SendPending(&out));
  ASSERT_EQ(3u, out.frames.size());
  std::string ours;
  for (const Bytes& f : out.frames) ours += Hex(f) + "\n";
  Bytes bytes(message->cursor.Data(), message->cursor.Data() + 150);
  EXPECT_EQ(Build("packets 0x2a 0 64 " + Hex(bytes) + "\n"), ours);
}

// Sending as a table of events on a message of 20 packets (1200 bytes): each row an event, then
// the window, what is in flight and what waits for retransmission.
TEST_F(Channel, TheSendingWindowMovesOnlyWithAcknowledgementsInOrder) {
  struct Row {
    const char* event;
    uint32_t seq;
    uint32_t windowBase;
    std::vector<uint32_t> inFlight, retransmit, ahead;
  };
  const Row rows[] = {
      {"send", 0, 0, {0, 1, 2, 3, 4, 5, 6}, {}, {}},  // the 8th new packet waits
      {"ack", 3, 0, {4, 5, 6}, {0, 1, 2}, {3}},       // 0-2 queued again, the window stays
      {"ack", 3, 0, {4, 5, 6}, {0, 1, 2}, {3}},       // already in ahead: nothing
      {"ack", 12, 0, {4, 5, 6}, {0, 1, 2}, {3}},      // out of the window: nothing
      {"send", 0, 0, {4, 5, 6, 0, 1, 2}, {}, {3}},
      {"ack", 4, 0, {5, 6, 0, 1, 2}, {}, {3, 4}},
      {"ack", 0, 1, {1, 2}, {5, 6}, {3, 4}},  // 5 and 6 were sent before 0 again
      {"ack", 1, 2, {2}, {5, 6}, {3, 4}},
      {"ack", 2, 5, {}, {5, 6}, {}},  // past 3 and 4 at once
      {"ack", 4, 5, {}, {5, 6}, {}},  // below the window: nothing
      {"nack", 6, 5, {}, {5, 6}, {}},  // not in flight: nothing to move
      {"send", 0, 5, {5, 6, 7, 8, 9, 10, 11}, {}, {}},
      {"nack", 7, 5, {8, 9, 10, 11}, {5, 6, 7}, {}},  // up to and including 7
  };
  SendingChannel sending(1200);
  auto& [channel, message, out] = sending;
  ASSERT_EQ(20u, channel.packetCount);
  int line = 0;
  for (const Row& r : rows) {
    ++line;
    if (std::string(r.event) == "send")
      channel.SendPending(&out);
    else if (std::string(r.event) == "ack")
      channel.OnAck(r.seq);
    else
      channel.OnNack(r.seq);
    EXPECT_EQ(r.windowBase, channel.windowBase) << "row " << line;
    EXPECT_EQ(r.inFlight, std::vector<uint32_t>(channel.inFlight.begin(), channel.inFlight.end())) << "row " << line;
    EXPECT_EQ(r.retransmit, std::vector<uint32_t>(channel.retransmit.begin(), channel.retransmit.end())) << "row " << line;
    EXPECT_EQ(r.ahead, std::vector<uint32_t>(channel.ahead.begin(), channel.ahead.end())) << "row " << line;
  }
  EXPECT_EQ(5u, channel.retransmissions);
}

TEST_F(Channel, ANegativeAcknowledgementOf2With0To4InFlightQueues0To2) {
  SendingChannel sending(600);
  auto& [channel, message, out] = sending;
  for (int i = 0; i < 5; ++i) channel.SendPacket(&out);
  channel.OnNack(2 | 0x10);  // the driver's negative mark is taken off by mod 16
  EXPECT_EQ((std::vector<uint32_t>{3, 4}), std::vector<uint32_t>(channel.inFlight.begin(), channel.inFlight.end()));
  EXPECT_EQ((std::set<uint32_t>{0, 1, 2}), channel.retransmit);
  EXPECT_EQ(0u, channel.windowBase);
}

TEST_F(Channel, ThePeersStatusEndsAMessageResumesAtItsCountAndIsClamped) {
  CReliableChannel channel(1, 64, 64);
  RefHolder<CSendRecord> first(new CSendRecord);
  CSerialBuffer* a = Message(300);
  a->sendRecord = first.get();
  channel.Enqueue(a);
  a->Release();
  CSerialBuffer* b = Message(100);
  channel.Enqueue(b);
  b->Release();
  EXPECT_EQ(2u, channel.queuedMessages);
  EXPECT_EQ(400u, channel.queuedBytes);
  FrameRecorder out;
  // Nothing started: the peer's count of 0 equals ours and starts the first message.
  EXPECT_FALSE(channel.OnPeerStatus(0, 0));
  EXPECT_EQ(1u, channel.messagesStarted);
  EXPECT_EQ(5u, channel.packetCount);
  channel.SendPending(&out);
  // The peer has packets 0-3 of it: sending resumes at 4.
  EXPECT_FALSE(channel.OnPeerStatus(0, 4));
  EXPECT_EQ(4u, channel.nextNew);
  EXPECT_EQ(4u, channel.windowBase);
  // A count beyond the message is taken as the whole of it.
  EXPECT_FALSE(channel.OnPeerStatus(0, 1000));
  EXPECT_EQ(5u, channel.windowBase);
  EXPECT_TRUE(channel.SendPending(&out));
  EXPECT_EQ(SEND_PENDING, first->outcome.load());
  // The peer counts the message: the next one starts, the first one's sender learns it.
  EXPECT_FALSE(channel.OnPeerStatus(1, 0));
  EXPECT_EQ(SEND_WRITTEN, first->outcome.load());
  EXPECT_EQ(2u, channel.messagesStarted);
  EXPECT_EQ(100u, channel.queuedBytes);
  out.frames.clear();
  channel.SendPending(&out);
  ASSERT_EQ(2u, out.frames.size());
  EXPECT_EQ(0x20, out.frames[0][0]);
  EXPECT_EQ(1, out.frames[0][2]);  // the message number
  EXPECT_TRUE(channel.OnPeerStatus(2, 0));
  EXPECT_FALSE(channel.current);
}

// The packets of a message as the network sends them: the bytes after the two header bytes.
std::vector<Bytes> NetworkPackets(const Bytes& message, uint8_t number, uint32_t mtu = 64) {
  std::vector<Bytes> packets;
  const uint32_t count = PacketsOfMessage(message.size(), mtu);
  for (uint32_t i = 0; i < count; ++i) {
    Bytes p;
    if (i == 0) p = {number, uint8_t(message.size() >> 8), uint8_t(message.size())};
    const size_t at = PacketPayloadOffset(i, mtu);
    for (size_t k = at; k < message.size() && p.size() < mtu - 2; ++k) p.push_back(message[k]);
    p.resize(mtu - 2, 0);
    packets.push_back(p);
  }
  return packets;
}

class Deliveries : public RecordingOwner {
 public:
  void Post(uint32_t id, uintptr_t param) override {
    if (id == MSG_LINK_RECEIVED) {
      auto* b = reinterpret_cast<CSerialBuffer*>(param);
      messages.emplace_back(b->cursor.Data() + b->cursor.Position(), b->cursor.Data() + b->cursor.Capacity());
    }
    RecordingOwner::Post(id, param);
  }
  std::vector<Bytes> messages;
};

TEST_F(Channel, PacketsAreReassembledOutOfOrderAndDuplicatesAreChecked) {
  Bytes message(150);
  std::iota(message.begin(), message.end(), 0);
  const std::vector<Bytes> p = NetworkPackets(message, 0);
  ASSERT_EQ(3u, p.size());
  struct Row {
    uint32_t seq;
    Bytes bytes;
    int32_t result;
    uint32_t nextExpected;
  };
  Bytes altered = p[1];
  altered[10] ^= 1;
  Bytes paddingOnly = p[2];
  paddingOnly.back() = 0x55;  // past the message's end: never compared
  const Row rows[] = {
      {2, p[2], RECEIVE_GO_ON, 0},  // before packet 0: kept
      {1, p[1], RECEIVE_GO_ON, 0},
      {2, p[2], RECEIVE_GO_ON, 0},  // kept once
      {1, altered, RECEIVE_ERROR, 0},  // another packet 1 before packet 0
      {0, p[0], RECEIVE_COMPLETE, 3},
  };
  CReliableChannel channel(1, 64, 64);
  for (const Row& r : rows) {
    EXPECT_EQ(r.result, channel.Receive(r.seq, r.bytes.data(), r.bytes.size())) << r.seq;
    EXPECT_EQ(r.nextExpected, channel.NextExpected());
  }
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, p[1].data(), p[1].size()));  // the same bytes again
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(2, paddingOnly.data(), paddingOnly.size()));
  // Another copy of a packet kept before packet 0 puts it in doubt: the message starts again.
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(1, altered.data(), altered.size()));
  EXPECT_EQ(0u, channel.NextExpected());
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, p[1].data(), p[1].size()));
  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(2, p[2].data(), p[2].size()));
  // One received in order is only an error.
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(1, altered.data(), altered.size()));
  EXPECT_EQ(3u, channel.NextExpected());
  Deliveries owner;
  channel.DeliverTo(&owner);
  // A packet stored ahead of its turn is checked as well: an altered copy leaves it as it was.
  const std::vector<Bytes> q = NetworkPackets(message, 1);
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, q[0].data(), q[0].size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(2, q[2].data(), q[2].size()));
  Bytes aheadAltered = q[2];
  aheadAltered[3] ^= 1;
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(2, aheadAltered.data(), aheadAltered.size()));
  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(1, q[1].data(), q[1].size()));
  channel.DeliverTo(&owner);
  ASSERT_EQ(2u, owner.messages.size());
  EXPECT_EQ(message, owner.messages[0]);
  EXPECT_EQ(message, owner.messages[1]);
  EXPECT_EQ(2u, channel.MessagesReceived());
  EXPECT_EQ(0u, channel.NextExpected());
}

// The two directions keep their out-of-order packets apart: an acknowledgement of packet 1 of the
// message going out does not stand for packet 1 of the one coming in, and what a failed start
// stored before its error is not counted for the next packet 0.
TEST_F(Channel, AMessageComesInWholeWhileAnotherGoesOutAcknowledgedOutOfOrder) {
  SendingChannel sending(1200);
  auto& [channel, message, out] = sending;
  channel.SendPending(&out);
  channel.OnAck(1);
  ASSERT_EQ(std::vector<uint32_t>{1}, std::vector<uint32_t>(channel.ahead.begin(), channel.ahead.end()));
  Bytes incoming(150);
  std::iota(incoming.begin(), incoming.end(), 3);
  const std::vector<Bytes> p = NetworkPackets(incoming, 0);
  ASSERT_EQ(3u, p.size());
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(1u, channel.NextExpected());
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(2, p[2].data(), p[2].size()));
  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(1, p[1].data(), p[1].size()));
  Deliveries owner;
  channel.DeliverTo(&owner);
  ASSERT_EQ(1u, owner.messages.size());
  EXPECT_EQ(incoming, owner.messages[0]);
  // The sending side's acknowledgement is still its own.
  EXPECT_EQ(std::vector<uint32_t>{1}, std::vector<uint32_t>(channel.ahead.begin(), channel.ahead.end()));

  // Packets 1 and 2 wait for packet 0, which announces two packets: packet 1 is stored, 2 is an
  // error. The next packet 0, of a message of one packet, starts afresh.
  CReliableChannel receiving(1, 64, 64);
  const std::vector<Bytes> two = NetworkPackets(Bytes(100, 0x5A), 0);
  const std::vector<Bytes> one = NetworkPackets(Bytes(40, 0xA5), 0);
  ASSERT_EQ(2u, two.size());
  ASSERT_EQ(1u, one.size());
  EXPECT_EQ(RECEIVE_GO_ON, receiving.Receive(1, p[1].data(), p[1].size()));
  EXPECT_EQ(RECEIVE_GO_ON, receiving.Receive(2, p[2].data(), p[2].size()));
  EXPECT_EQ(RECEIVE_ERROR, receiving.Receive(0, two[0].data(), two[0].size()));
  EXPECT_EQ(RECEIVE_COMPLETE, receiving.Receive(0, one[0].data(), one[0].size()));
  EXPECT_EQ(1u, receiving.NextExpected());
}

TEST_F(Channel, AnIndexPastTheMessageOrARepeatedMessageWritesNothing) {
  Bytes message(100, 0xAB);  // two packets
  std::vector<Bytes> p = NetworkPackets(message, 0);
  CReliableChannel channel(1, 64, 64);
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  Bytes far(62, 0xEE);
  for (uint32_t seq : {2u, 5u, 7u}) EXPECT_EQ(RECEIVE_ERROR, channel.Receive(seq, far.data(), far.size())) << seq;
  EXPECT_EQ(1u, channel.NextExpected());
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(9, far.data(), far.size()));  // not within 7
  // Early packets past the count fail when packet 0 shows the count.
  CReliableChannel second(1, 64, 64);
  EXPECT_EQ(RECEIVE_GO_ON, second.Receive(4, far.data(), far.size()));
  EXPECT_EQ(RECEIVE_ERROR, second.Receive(0, p[0].data(), p[0].size()));

  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(1, p[1].data(), p[1].size()));
  Deliveries owner;
  channel.DeliverTo(&owner);
  // The same message again (number 0 while 1 is expected): put together, then discarded.
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, p[1].data(), p[1].size()));
  EXPECT_EQ(1u, channel.discardedMessages);
  EXPECT_EQ(0u, channel.NextExpected());
  EXPECT_EQ(1u, channel.MessagesReceived());
  // The next message is number 1.
  p = NetworkPackets(Bytes(10, 1), 1);
  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(0, p[0].data(), p[0].size()));
  channel.DeliverTo(&owner);
  EXPECT_EQ(2u, owner.messages.size());
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(0, p[0].data(), 2));  // packet 0 without its size
  // A message begun by a stray packet gives way to the true packet 0, which is then sent again.
  p = NetworkPackets(Bytes(150, 3), 2);
  Bytes stray = p[0];
  stray[1] ^= 1;
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, stray.data(), stray.size()));
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(0u, channel.NextExpected());
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(1u, channel.NextExpected());
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, p[1].data(), p[1].size()));
  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(2, p[2].data(), p[2].size()));
  channel.DeliverTo(&owner);
  // Late copies of that message's packets before the next one's packet 0 are no part of it.
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, p[1].data(), p[1].size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(2, p[2].data(), p[2].size()));
  EXPECT_TRUE(channel.early.empty());
  const Bytes next(150, 9);
  p = NetworkPackets(next, 3);
  Bytes strayCopy = p[1];
  strayCopy[20] ^= 1;  // a copy altered on the way, kept before packet 0
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, strayCopy.data(), strayCopy.size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(RECEIVE_ERROR, channel.Receive(1, p[1].data(), p[1].size()));  // the message starts again
  EXPECT_EQ(0u, channel.NextExpected());
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(1, p[1].data(), p[1].size()));
  EXPECT_EQ(RECEIVE_GO_ON, channel.Receive(0, p[0].data(), p[0].size()));
  EXPECT_EQ(RECEIVE_COMPLETE, channel.Receive(2, p[2].data(), p[2].size()));
  channel.DeliverTo(&owner);
  EXPECT_EQ(next, owner.messages.back());
}

}  // namespace channeltest
}  // namespace linktest
