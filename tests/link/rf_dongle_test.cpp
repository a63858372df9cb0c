// The wireless adapter driver on the frozen clock, on the test's thread as on the port's: frames
// written from the adapter's tables go in, the commands it writes and what it posts come out.
#include <map>

#include "core/timers/timerlist.h"
#include "link/linkmanager.h"
#include "link/rf_dongle.h"
#include "link/usb_subsystem.h"
#include "link_fixture.h"

namespace linktest {
namespace rftest {

using Bytes = std::vector<uint8_t>;
using mirel::host::AdvanceClock;

// The network id the helpers put into beacons and records; it comes back as the second byte of
// expected commands such as "822a", "8b2a" and "8a2a".
constexpr uint8_t NET = 0x2A;

// The port's place: the driver's own messages and its timer's wait here until the test pumps them.
class PortQueue : public CActor {
 public:
  // The timer thread posts here as well as the test's thread, so the entries are guarded by the
  // mutex.
  void Post(uint32_t id, uintptr_t param) override {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back({id, param});
  }
  bool Take(MessageEntry* e) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (entries_.empty()) return false;
    *e = entries_.front();
    entries_.pop_front();
    return true;
  }
  // Messages still queued may carry a reference, which nobody else would give back once the queue
  // is gone.
  ~PortQueue() override {
    for (MessageEntry e; Take(&e);) ReleaseMessageReference(e.id, e.param);
  }

 protected:
  void Dispatch(uint32_t, uintptr_t) override {}

 private:
  std::mutex mutex_;
  std::deque<MessageEntry> entries_;
};

// The link manager's place: each message noted as a line.
class ManagerLog : public CActor {
 public:
  // The message is turned into text first and its reference released last, because the release may
  // destroy the object that param points to. An id without a case of its own is logged as its bare
  // number.
  void Post(uint32_t id, uintptr_t param) override {
    std::string line = std::to_string(id);
    if (id == MSG_NET_SEEN || id == MSG_NET_JOINED) {
      auto* r = reinterpret_cast<NetworkRecord*>(param);
      line = std::string(id == MSG_NET_SEEN ? "seen " : "joined ") + std::string(r->name.begin(), r->name.end()) + " " +
             std::to_string(r->channel) + " " + std::to_string(r->kind);
    } else if (id == MSG_NET_VERSION) {
      auto* t = reinterpret_cast<CLinkText*>(param);
      line = "version " + std::string(t->text.begin(), t->text.end());
    } else if (id == MSG_NET_LEFT) {
      line = "left";
    } else if (id == MSG_NET_CHANNEL_SCANNED) {
      line = "scanned " + std::to_string(param);
    } else if (id == MSG_LINK_RECEIVED) {
      auto* b = reinterpret_cast<CSerialBuffer*>(param);
      // Data() is the start of the buffer while Size() counts what remains after the position, so
      // the copy is whole when the buffer arrives rewound to 0.
      received.emplace_back(b->cursor.Data(), b->cursor.Data() + b->cursor.Size());
      line = "received " + std::to_string(b->cursor.Size());
    }
    ReleaseMessageReference(id, param);
    lines.push_back(line);
  }
  // Swapping empties the log, so each call gives the lines since the one before. The bytes in
  // received stay.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  std::vector<std::string> lines;
  std::vector<Bytes> received;

 protected:
  void Dispatch(uint32_t, uintptr_t) override {}
};

class RecordingDriver : public CWirelessAdapterDriver {
 public:
  // Keeps a copy of the frame and reports full success, so the driver runs without a port or an
  // endpoint.
  uint32_t WriteFrame(const uint8_t* frame, uint32_t length) override {
    written.emplace_back(frame, frame + length);
    return length;
  }
  std::vector<Bytes> written;
};

// Pads with zeros to the 64-byte packet size that Attach announces; a longer frame is not cut.
Bytes Frame(std::initializer_list<uint8_t> head, const Bytes& rest = {}) {
  Bytes f(head);
  f.insert(f.end(), rest.begin(), rest.end());
  f.resize(std::max<size_t>(f.size(), 64), 0);
  return f;
}

// Good for ASCII names, as each character gets a zero high byte: "Cl" becomes 00 43 00 6C.
Bytes Utf16Be(const std::string& s) {
  Bytes b;
  for (char c : s) {
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(c));
  }
  return b;
}

// Layout: 0x00, the mark, the network id, the name in UTF-16 and a two-byte zero terminator. The
// scan test sends mark 0xC8 and expects kind 2 to be reported.
Bytes Beacon(const std::string& name, uint8_t mark = 0xE8) {
  Bytes rest = Utf16Be(name);
  rest.push_back(0);
  rest.push_back(0);
  return Frame({0x00, mark, NET}, rest);
}

// Highest byte first: 0x6D72 gives 00 00 6D 72.
Bytes U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// The identity that announcements, echoes and confirmations share: network id, vendor, product,
// one length byte and the text. With a text of 32 characters it takes 1+4+4+1+32 = 42 bytes, so it
// fits one frame behind a two-byte head. The text must stay below 256 characters for its length
// byte.
Bytes Record(uint8_t net, uint32_t vendor, uint32_t product, const std::string& text) {
  Bytes r{net};
  for (uint32_t v : {vendor, product})
    for (uint8_t b : U32(v)) r.push_back(b);
  r.push_back(static_cast<uint8_t>(text.size()));
  r.insert(r.end(), text.begin(), text.end());
  return r;
}

// The counts say what the network already has: whole messages first, then packets of the next one.
// Poll(0, 3) therefore makes a sender go on at packet 3 of message 0, and Poll(3, 0) confirms
// three whole messages.
Bytes Poll(uint32_t messages, uint32_t packets) {
  Bytes rest = U32(messages);
  for (uint8_t b : U32(packets)) rest.push_back(b);
  return Frame({0x00, 0x8B}, rest);
}

// Runs the driver on the test's thread. Feed, Post and Attach hand it one message directly and
// then pump what that caused; Pass does the same for time. The results are read from manager_,
// from the recorded frames and from the driver's state.
class RfDriver : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ThreadTimerInit();
    StartTimerThread();
    driver_ = std::make_unique<RecordingDriver>();
    driver_->owner = &manager_;
    driver_->portActor = &port_;
  }
  // The driver goes first, while the timer thread, its queue and its manager still exist.
  void TearDown() override {
    driver_.reset();
    StopTimerThread();
    Settle();
    ThreadTimerInit();
    LinkTest::TearDown();
  }
  // What the port would hand the driver: everything queued, until nothing more comes.
  void Pump() {
    // Waits for the other threads to come to rest, so an expiry that is due is already in the
    // queue before it is read.
    Settle();
    for (MessageEntry e; port_.Take(&e);) {
      // This one is meant for the port itself, so it is noted for the detach test and not handed
      // to the driver.
      if (e.id == MSG_LINK_GONE) {
        gone_ = true;
        continue;
      }
      driver_->Dispatch(e.id, e.param);
      Settle();
    }
  }
  // The clock makes the whole jump before any message is dispatched. A timer that a handler arms
  // during the pump thus counts from the end of the jump, which is why limits are tested with two
  // calls such as 999 and 10.
  void Pass(uint32_t ms) {
    AdvanceClock(ms);
    Pump();
  }
  void Feed(const Bytes& frame) {
    CSerialBuffer* b = NewSerialBuffer(frame.size());
    b->cursor.Write(frame.data(), frame.size());
    // Writing leaves the position at the end, where Size() would be 0; the driver has to find the
    // whole frame ahead of the position.
    b->cursor.Seek(0);
    // The reference that travels with the message; whoever handles it gives it back.
    b->AddRef();
    driver_->Dispatch(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(b));
    Pump();
  }
  void Attach() {
    auto* info = new AttachInfo;
    info->type = DEVICE_TYPE_WIRELESS;
    info->inPacketSize = info->outPacketSize = 64;
    info->handle = 5;
    info->AddRef();
    driver_->Dispatch(MSG_LINK_ATTACH, reinterpret_cast<uintptr_t>(info));
    Pump();
  }
  void Post(uint32_t id, uintptr_t param = 0) {
    driver_->Dispatch(id, param);
    Pump();
  }
  void Join(const std::string& name = "Class1", uint8_t channel = 30) {
    auto* r = new NetworkRecord(channel, std::u16string(name.begin(), name.end()), 1);
    r->AddRef();
    Post(MSG_NET_JOIN, reinterpret_cast<uintptr_t>(r));
  }
  // The frames written since the last call, each as its meaningful head in hex.
  std::vector<std::string> Written(size_t head = 2) {
    std::vector<std::string> out;
    // The head is cut to the frame's length, so asking for more bytes than a frame has is
    // harmless. As the list is cleared afterwards, a bare call to Written() serves to drop earlier
    // frames.
    for (const Bytes& f : driver_->written) out.push_back(Hex(Bytes(f.begin(), f.begin() + std::min(head, f.size()))));
    driver_->written.clear();
    return out;
  }
  RfState State() const { return driver_->State(); }

  // The driver brought to a state of its table from the start.
  void ToScanning() {
    Attach();
    Post(MSG_NET_SCAN);
  }
  void ToJoinWait() {
    ToScanning();
    Join();
  }
  void ToJoinBackOff() {
    ToJoinWait();
    Feed(Beacon("Class1"));
  }
  void ToJoinSent() {
    ToJoinBackOff();
    // Long enough for the longest back-off: 31 ms and one 10-ms timer cycle make 41.
    Pass(50);
  }
  void ToConnected() {
    ToJoinSent();
    // The echo must carry the driver's own device text, since another text counts as a rival and
    // sends the join back.
    Feed(Frame({0x00, 0xC9}, Record(NET, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, driver_->device.text)));
    Feed(Frame({0x89}));
    manager_.Take();
    driver_->written.clear();
  }
  // Also called in the middle of a test, when the driver is no longer idle: the path then begins
  // with a second attach. Messages and frames of the way there are dropped, so the test sees just
  // what follows.
  void To(RfState s) {
    switch (s) {
      case RfState::IDLE: break;
      case RfState::ATTACHED: Attach(); break;
      case RfState::SCANNING: ToScanning(); break;
      case RfState::JOIN_WAIT: ToJoinWait(); break;
      case RfState::JOIN_BACK_OFF: ToJoinBackOff(); break;
      case RfState::JOIN_SENT: ToJoinSent(); break;
      case RfState::RECEIVING:
        ToConnected();
        // The bytes 00 01 00 after the sequence number are the length, 256. This packet brings 59
        // of them, so 197 are missing and the driver stays in receiving.
        Feed(Frame({0x00, 0x00, 0x00, 0x01, 0x00}));  // packet 0 of a 256-byte message
        break;
      case RfState::RESYNC:
        ToConnected();
        Feed(Frame({0x00, 0x09}));  // sequence 9 before anything: out of the window
        break;
      case RfState::SENDING:
        ToConnected();
        // The caller has no use for the outcome and gives its reference back at once. The message
        // waits in the driver until the poll below starts it.
        SendMessage(1000)->Release();
        Feed(Poll(0, 0));
        break;
      case RfState::LEAVING:
        ToConnected();
        Post(MSG_NET_DISCONNECT);
        break;
      case RfState::CONNECTED: ToConnected(); break;
    }
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(s, State()) << RfStateName(s);
    manager_.Take();
    driver_->written.clear();
  }
  // Returns the record with one reference, which the caller must release. Unlike in Feed the
  // cursor is left at the end, so its position tells the message's length.
  CSendRecord* SendMessage(size_t n) {
    CSerialBuffer* b = NewSerialBuffer(n);
    for (size_t i = 0; i < n; ++i) b->cursor.WriteU8(static_cast<uint8_t>(i * 13));
    auto* record = new CSendRecord;
    record->AddRef();
    b->sendRecord = record;
    b->AddRef();
    Post(MSG_LINK_SEND, reinterpret_cast<uintptr_t>(b));
    return record;
  }

  // Members are destroyed in reverse order, so the queue and the log, declared before the driver,
  // outlive it.
  PortQueue port_;
  ManagerLog manager_;
  std::unique_ptr<RecordingDriver> driver_;
  bool gone_ = false;
};

TEST_F(RfDriver, ScansTheThirteenChannelsAt400MsAndABeaconMovesItOnAtOnce) {
  Attach();
  EXPECT_EQ((std::vector<std::string>{"85"}), Written(1));
  // The version text ends at the 0x0A: the "x" behind it must not show up in the reported line.
  Feed(Frame({0x85, 'R', 'F', ' ', '2', 0x0A, 'x'}));
  EXPECT_EQ((std::vector<std::string>{"version RF 2"}), manager_.Take());
  Post(MSG_NET_SCAN);
  EXPECT_EQ(RfState::SCANNING, State());
  std::vector<std::string> tunes;
  // Each step first collects the tuning of the current channel, then proves that nothing is
  // written up to 399 ms and that the next 10 ms bring the change.
  for (int step = 0; step < 14; ++step) {
    for (const std::string& w : Written()) tunes.push_back(w);
    Pass(399);
    EXPECT_TRUE(Written().empty()) << step;
    Pass(10);  // the timer thread's cycles are 10 ms apart
  }
  std::vector<std::string> expected;
  // Each channel gives two frames, the tune and "8200". Channel numbers go up by 10 from 0 to 120,
  // so i = 12 gives "8178" and i = 13 wraps to "8100". Fourteen steps collected 28 frames, hence
  // the cut from 30.
  for (int i = 0; i < 15; ++i) {
    char tune[8];
    std::snprintf(tune, sizeof tune, "81%02x", (i % 13) * 10);
    expected.push_back(tune);
    expected.push_back("8200");
  }
  expected.resize(28);
  EXPECT_EQ(expected, tunes);
  EXPECT_EQ("scanned 0", manager_.Take()[0]);
  // On channel 30 the network's beacon: reported, and the next channel at once.
  while (driver_->channelNo != 30) Pass(400);
  Written();
  Feed(Frame({0x81, 30}));
  Feed(Beacon("Class1", 0xC8));
  EXPECT_EQ("seen Class1 30 2", manager_.Take().back());
  // 0x28 is channel 40, the one after 30. No time passed since the beacon, so it was the beacon
  // that moved the scan on.
  EXPECT_EQ((std::vector<std::string>{"8128", "8200"}), Written());
}

TEST_F(RfDriver, JoinsWithABackOffAnAnnouncementAndTheConfirmation) {
  ToScanning();
  Written();
  Join();
  EXPECT_EQ(RfState::JOIN_WAIT, State());
  EXPECT_EQ((std::vector<std::string>{"811e", "8200"}), Written());
  // A beacon of another network on the same channel must not start the back-off.
  Feed(Beacon("Class2"));
  EXPECT_EQ(RfState::JOIN_WAIT, State());
  Feed(Beacon("Class1"));
  EXPECT_EQ(RfState::JOIN_BACK_OFF, State());
  Pass(50);
  ASSERT_EQ(RfState::JOIN_SENT, State());
  ASSERT_EQ(2u, driver_->written.size());
  // Copied because Written() below clears the list.
  const Bytes announce = driver_->written[0];
  const std::string text = driver_->device.text;
  ASSERT_EQ(32u, text.size());
  for (char c : text) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
  // Frames to the adapter start with the command byte, whereas the network's frames come in with
  // 0x00 first and the code second.
  Bytes expected = Frame({0xC9, 0x00}, Record(NET, 0x6D72, 0x0C01, text));
  EXPECT_EQ(expected, announce);
  EXPECT_EQ((std::vector<std::string>{"c900", "822a"}), Written());
  // The network echoes it: confirmed with the record; the adapter's 0x89 joins.
  Feed(Frame({0x00, 0xC9}, Record(NET, 0x6D72, 0x0C01, text)));
  ASSERT_EQ(1u, driver_->written.size());
  EXPECT_EQ(Frame({0x89, NET}, Record(NET, 0x6D72, 0x0C01, text)), driver_->written[0]);
  Written();
  Feed(Frame({0x89}));
  EXPECT_EQ(RfState::CONNECTED, State());
  // The last number is 0 although Join asked with kind 1: the request's kind is not simply
  // repeated.
  EXPECT_EQ((std::vector<std::string>{"joined Class1 30 0"}), manager_.Take());
  ASSERT_TRUE(driver_->channel);
  EXPECT_EQ(NET, driver_->channel->NetworkId());

  // Polls keep it joined; the status answers them.
  Pass(900);
  Feed(Poll(0, 0));
  EXPECT_EQ((std::vector<std::string>{"8b2a"}), Written());
  // 99 steps of 100 ms make 9.9 s since the poll, just under the limit of 10 s; the 1100 ms after
  // them go past it.
  for (int i = 0; i < 99; ++i) Pass(100);
  EXPECT_EQ(RfState::CONNECTED, State());
  Pass(1100);
  EXPECT_EQ(RfState::ATTACHED, State());  // 10 s without a poll or a packet, seen at the next check
  EXPECT_EQ((std::vector<std::string>{"left"}), manager_.Take());
  // The same device text on the next join.
  ToJoinSent();
  EXPECT_EQ(text, driver_->device.text);
  // Joins begun at other ticks: each back-off ends within 31 ms (seen at the next 10-ms cycle).
  for (uint32_t k = 1; k <= 20; ++k) {
    // A refusal brings join sent back to scanning, so each round can begin a new join.
    Feed(Frame({0x99}));
    AdvanceClock(k * 37);
    Join();
    Feed(Beacon("Class1"));
    ASSERT_EQ(RfState::JOIN_BACK_OFF, State()) << k;
    Pass(41);
    EXPECT_EQ(RfState::JOIN_SENT, State()) << k;
  }
  EXPECT_EQ(text, driver_->device.text);
}

TEST_F(RfDriver, ARivalsAnnouncementRefusalsAndTimeOutsSendItBack) {
  ToJoinSent();
  const std::string text = driver_->device.text;
  Written();
  // The rival shares network id, vendor and product; the text alone tells its record from the
  // driver's own.
  Feed(Frame({0x00, 0xC9}, Record(NET, 0x6D72, 0x0C01, std::string(32, 'R'))));
  EXPECT_EQ(RfState::JOIN_WAIT, State());
  EXPECT_EQ((std::vector<std::string>{"811e", "8200"}), Written());
  Feed(Beacon("Class1"));
  Feed(Frame({0x00, 0xC9}, Record(NET, 1, 2, "other")));  // another one during the back-off
  EXPECT_EQ(RfState::JOIN_WAIT, State());
  Feed(Beacon("Class1"));
  Pass(50);
  EXPECT_EQ(RfState::JOIN_SENT, State());
  EXPECT_EQ(text, driver_->device.text);
  Feed(Frame({0x99}));
  EXPECT_EQ(RfState::SCANNING, State());
  // Neither a rival nor a refusal is reported as "left", in contrast to the two time-outs below.
  EXPECT_TRUE(manager_.Take().empty());

  Join();
  // The wait for the network's beacon lasts 1 s: still waiting at 999 ms, given up by 1009.
  Pass(999);
  EXPECT_EQ(RfState::JOIN_WAIT, State());
  Pass(10);
  EXPECT_EQ(RfState::SCANNING, State());
  EXPECT_EQ((std::vector<std::string>{"left"}), manager_.Take());

  Join();
  Feed(Beacon("Class1"));
  Pass(50);
  // The wait for the echo lasts 100 ms and counts from the announcement, which went out at the end
  // of the jump of 50.
  Pass(99);
  EXPECT_EQ(RfState::JOIN_SENT, State());
  Pass(10);
  EXPECT_EQ(RfState::SCANNING, State());
  EXPECT_EQ((std::vector<std::string>{"left"}), manager_.Take());
}

TEST_F(RfDriver, ATimerMessageOfAnEarlierArmingChangesNothing) {
  ToJoinWait();
  // The clock is moved without Pass, because Pass would pump the expiry that the test wants to
  // hold back.
  AdvanceClock(1010);
  Settle();  // the join wait's expiry is queued, not yet taken
  MessageEntry stale;
  ASSERT_TRUE(port_.Take(&stale));
  ASSERT_EQ(MSG_LINK_TIMER, stale.id);
  ASSERT_EQ(RF_TIMER_JOIN, CMessageTimer::TimerParam(stale.param));
  Feed(Beacon("Class1"));  // taken first: the back-off arms anew
  EXPECT_EQ(RfState::JOIN_BACK_OFF, State());
  Pass(50);
  EXPECT_EQ(RfState::JOIN_SENT, State());
  // The old expiry reaches join sent, whose own time-out has the same parameter: not taken.
  Post(stale.id, stale.param);
  EXPECT_EQ(RfState::JOIN_SENT, State());
  EXPECT_TRUE(manager_.Take().empty());

  // A receive expiry queued before a restart of the receiving.
  To(RfState::RECEIVING);
  AdvanceClock(50);
  Settle();
  // Feed dispatches the packet before it pumps, so the old expiry reaches the driver after the
  // timer was armed again. Had it been taken, receiving would have ended and receiveResets would
  // be 1.
  Feed(Frame({0x00, 0x01}, Bytes(62, 7)));  // packet 1 restarts the timer
  EXPECT_EQ(RfState::RECEIVING, State());
  EXPECT_EQ(2u, driver_->channel->NextExpected());
  EXPECT_EQ(0u, driver_->channel->receiveResets);
}

// Negative acknowledgements while sending: the packets up to it go again at once; one after more
// than 40 ms of quiet gives the window up until the next poll; one after 10 s of silence leaves.
TEST_F(RfDriver, ANegativeAcknowledgementResendsWaitsForThePollOrLeaves) {
  To(RfState::SENDING);  // a message of 17 packets, 0-6 in flight
  // The low four bits name the packet and 0x10 makes the answer negative. Packets 0 to 2 go again;
  // "20" is the first byte of packet 0, which opens the message.
  Feed(Frame({0xA0, 0x10 | 2}));
  EXPECT_EQ(RfState::SENDING, State());
  EXPECT_EQ((std::vector<std::string>{"20", "01", "02"}), Written(1));
  EXPECT_EQ(0u, driver_->channel->windowBase);

  // Moving the clock without pumping lets the negative answer come first, before any expiry that
  // is due.
  AdvanceClock(45);
  Feed(Frame({0xA0, 0x10 | 4}));
  EXPECT_EQ(RfState::CONNECTED, State());
  EXPECT_TRUE(Written().empty());
  EXPECT_TRUE(driver_->channel->inFlight.empty());
  EXPECT_TRUE(driver_->channel->retransmit.empty());
  Feed(Poll(0, 3));  // the network has 0-2: sending resumes at 3
  EXPECT_EQ(RfState::SENDING, State());
  EXPECT_EQ((std::vector<std::string>{"03", "04", "05", "06", "07", "08", "09"}), Written(1));

  AdvanceClock(RF_SILENCE_MS);
  Feed(Frame({0xA0, 0x10 | 3}));
  EXPECT_EQ(RfState::ATTACHED, State());
  EXPECT_FALSE(driver_->channel);
  EXPECT_EQ((std::vector<std::string>{"left"}), manager_.Take());
  EXPECT_TRUE(Written().empty());
}

TEST_F(RfDriver, ADetachInEveryStatePostsLeftWhereJoinedAndTheEnd) {
  for (uint32_t s = 0; s < RF_STATE_COUNT; ++s) {
    const RfState state = static_cast<RfState>(s);
    // A new driver for each state, so nothing left from the state before can hide a fault in this
    // one.
    driver_ = std::make_unique<RecordingDriver>();
    driver_->owner = &manager_;
    driver_->portActor = &port_;
    gone_ = false;
    To(state);
    Post(MSG_LINK_DETACH, 5);
    EXPECT_TRUE(gone_) << RfStateName(state);
    EXPECT_EQ(RfState::IDLE, State());
    EXPECT_FALSE(driver_->channel);
    const std::vector<std::string> told = manager_.Take();
    EXPECT_EQ(RfStateJoined(state) ? std::vector<std::string>{"left"} : std::vector<std::string>{}, told)
        << RfStateName(state);
    // 2 s is longer than the scan step, the join wait and the other short time-outs, so a timer
    // left running would show here.
    Pass(2000);  // no timer of the state is left
    EXPECT_TRUE(manager_.Take().empty()) << RfStateName(state);
  }
}

TEST_F(RfDriver, LeavingOnRequestOnALeaveFrameAndAtThePoll) {
  To(RfState::CONNECTED);
  Post(MSG_NET_DISCONNECT);
  EXPECT_EQ(RfState::LEAVING, State());
  // The request itself writes no leave frame; the driver answers the next poll with 0x8A. Without
  // a poll it leaves by itself after 1 s, as the second part shows.
  Feed(Poll(0, 0));
  EXPECT_EQ((std::vector<std::string>{"8a2a"}), Written());
  EXPECT_EQ(RfState::ATTACHED, State());
  EXPECT_EQ((std::vector<std::string>{"left"}), manager_.Take());

  To(RfState::CONNECTED);
  Post(MSG_NET_DISCONNECT);
  Pass(999);
  EXPECT_EQ(RfState::LEAVING, State());
  Pass(10);
  EXPECT_EQ(RfState::ATTACHED, State());

  To(RfState::CONNECTED);
  Feed(Frame({0x00, 0x8A}));
  EXPECT_EQ(RfState::ATTACHED, State());
  EXPECT_EQ((std::vector<std::string>{"left"}), manager_.Take());

  // Disconnects are not taken while sending or joining.
  To(RfState::SENDING);
  Post(MSG_NET_DISCONNECT);
  EXPECT_EQ(RfState::SENDING, State());
}

TEST_F(RfDriver, SendsOutsideANetworkFailAndLargeOnesAreCutIn20000Bytes) {
  Attach();
  CSendRecord* record = SendMessage(100);
  EXPECT_EQ(SEND_FAILED, record->outcome.load());
  record->Release();

  // Resync still belongs to a joined network, so the message is queued and its record stays
  // pending, while the merely attached driver above failed it at once.
  To(RfState::RESYNC);
  record = SendMessage(45000);
  EXPECT_EQ(SEND_PENDING, record->outcome.load());
  ASSERT_EQ(3u, driver_->channel->outgoing.size());
  std::vector<size_t> sizes;
  for (CSerialBuffer* b : driver_->channel->outgoing) sizes.push_back(b->cursor.Position());
  EXPECT_EQ((std::vector<size_t>{20000, 20000, 5000}), sizes);
  Pass(50);
  EXPECT_EQ(RfState::CONNECTED, State());
  // Each chunk to the end as the network acknowledges it: packets in order, the record ends last.
  for (uint32_t m = 0; m < 3; ++m) {
    Written();
    Feed(Poll(m, 0));
    ASSERT_EQ(RfState::SENDING, State()) << m;
    // The head holds 0x20, the network id, the message number and the length: 4e20 is 20000 and
    // 1388 is 5000.
    EXPECT_EQ(Written(5)[0], std::string("202a0") + std::to_string(m) + (m < 2 ? "4e20" : "1388"));
    // Sequence numbers have four bits, so packet 16 is acknowledged as 0 again. The loop ends when
    // the last packet of the chunk is acknowledged and the driver leaves sending.
    for (uint32_t i = 0; State() == RfState::SENDING; ++i) Feed(Frame({0xA0, uint8_t(i % 16)}));
    // Even the last acknowledgement does not settle the record; that takes the poll that counts
    // all three messages.
    EXPECT_EQ(SEND_PENDING, record->outcome.load());
  }
  Written();
  Feed(Poll(3, 0));
  EXPECT_EQ(SEND_WRITTEN, record->outcome.load());
  EXPECT_EQ((std::vector<std::string>{"8b2a"}), Written());
  record->Release();
}

TEST_F(RfDriver, AMessageFromTheNetworkIsDeliveredAndAHalfOneAnswersPollsWithTheStatus) {
  To(RfState::CONNECTED);
  Bytes message(150);
  for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i);
  auto packet = [&](uint32_t i) {
    Bytes f{0x00, uint8_t(i % 16)};
    if (i == 0) f.insert(f.end(), {0, 0, 150});
    // The three length bytes leave packet 0 room for 59 bytes of data, the others hold 62. Packet
    // 1 thus starts at 59 and packet 2 at 121, with the last 29 of the 150 bytes.
    const size_t at = i == 0 ? 0 : i * 62 - 3;
    for (size_t k = at; k < message.size() && f.size() < 64; ++k) f.push_back(message[k]);
    f.resize(64, 0);
    return f;
  };
  Feed(packet(0));
  EXPECT_EQ(RfState::RECEIVING, State());
  Pass(50);  // packet 1 is lost
  EXPECT_EQ(RfState::CONNECTED, State());
  Feed(Poll(0, 0));
  ASSERT_EQ(1u, driver_->written.size());
  // The status uses the layout of a poll for this side's counts: no whole message and one packet.
  // Packet 0 was kept when the receiving timed out.
  EXPECT_EQ(Hex(Bytes{0x8B, NET, 0, 0, 0, 0, 0, 0, 0, 1}), Hex(Bytes(driver_->written[0].begin(), driver_->written[0].begin() + 10)));
  Written();
  // Packet 2 comes before packet 1 and must be held: the message is complete as soon as packet 1
  // fills the gap.
  Feed(packet(2));
  Feed(packet(2));  // a duplicate
  EXPECT_EQ(RfState::RECEIVING, State());
  Feed(packet(1));
  EXPECT_EQ(RfState::CONNECTED, State());
  ASSERT_EQ(1u, manager_.received.size());
  EXPECT_EQ(message, manager_.received[0]);
  // A duplicate with other bytes: a resync of 40 ms that drops what comes meanwhile.
  Feed(packet(0));
  Bytes other = packet(0);
  // The same sequence number with one bit changed. An identical duplicate was ignored above, but
  // here the driver cannot tell which copy is right.
  other[10] ^= 1;
  Feed(other);
  EXPECT_EQ(RfState::RESYNC, State());
  EXPECT_EQ((std::vector<std::string>{"8200"}), Written());
  Feed(Poll(0, 0));
  EXPECT_TRUE(Written().empty());
  Pass(50);
  EXPECT_EQ(RfState::CONNECTED, State());
}

}  // namespace rftest
}  // namespace linktest
