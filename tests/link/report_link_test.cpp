// The report drivers cabled to the peers of tests/tools, written from the report tables: reports to
// and from a computer (pclink.py as the USB host), the calculator driver against pclink.py playing
// a calculator in device mode, and the data-streamer sensor interface (streamer.py).
#include <unistd.h>

#include <functional>
#include <random>

#include "bus_fixture.h"
#include "link/connection.h"
#include "link/linkmanager.h"
#include "link/pc_link.h"
#include "link/usb_ids.h"
#include "link_fixture.h"
#include "numbers/values.h"
#include "platform/usb/usbbus.h"

namespace linktest {
namespace {

using Bytes = std::vector<uint8_t>;

// Counts the data-ready calls and keeps the thread of each. The counter is atomic so that a test
// can poll it without the lock. The list of threads may be read only under the mutex, since the
// calls come from a thread other than the test's.
class CountingListener : public CLinkDataListener {
 public:
  void OnDataReady() override {
    calls.fetch_add(1);
    std::lock_guard<std::mutex> guard(mutex);
    threads.push_back(std::this_thread::get_id());
  }
  std::atomic<int> calls{0};
  std::mutex mutex;
  std::vector<std::thread::id> threads;
};

// A computer-link message of n bytes: command 0x10, version 1, L = n - 6, then seeded bytes.
Bytes Message(size_t n, uint32_t seed) {
  // n must be at least 6: below that n - 6 wraps and the six header bytes are written past the
  // end. For n = 200, L is 194, stored big-endian as 00 00 00 C2. The seed makes the bytes
  // repeatable, so a mismatch can be reproduced.
  Bytes m(n);
  std::mt19937 random(seed);
  for (uint8_t& b : m) b = static_cast<uint8_t>(random());
  const uint32_t l = static_cast<uint32_t>(n - 6);
  m[0] = 0x10;
  m[1] = 0x01;
  for (int i = 0; i < 4; ++i) m[2 + i] = static_cast<uint8_t>(l >> (24 - 8 * i));
  return m;
}

// Report k of a message with the given number in byte 0 (64 bytes, zero after the message).
Bytes Report(const Bytes& message, size_t k, uint8_t number) {
  // Byte 0 is the number, which leaves 63 bytes for the message. Report 3 of a 200-byte message
  // starts at offset 189 and carries 11 bytes; the other 52 stay zero.
  Bytes r(64, 0);
  r[0] = number;
  for (size_t i = 0; i < 63 && 63 * k + i < message.size(); ++i) r[1 + i] = message[63 * k + i];
  return r;
}

// Writes the numbers of a message's reports the way the peer prints them. Unnumbered, 80 reports
// give "0*80". Numbered, the count starts again after 254: for 300 reports the first pass gives
// 0-254 and the second, from 255, ends at 299 - 255 = 44, so the text is "0-254,0-44". A run of
// one report is written as "0".
std::string Runs(size_t reports, bool numbered) {
  if (!numbered) return reports == 1 ? "0" : "0*" + std::to_string(reports);
  std::string s;
  for (size_t from = 0; from < reports; from += 255) {
    size_t to = std::min(reports, from + 255) - 1 - from;
    if (!s.empty()) s += ",";
    s += to ? "0-" + std::to_string(to) : "0";
  }
  return s;
}

// Joins a link manager to a Python peer over a socket in a directory of the test's own. A test
// starts the USB side and the peer, calls StartLink, waits for the driver to attach, and then
// compares what the listeners counted and what the peer printed. The peer runs on its own thread,
// so its output and status belong to that thread until WaitPeer has joined it.
class ReportLink : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    dir_ = fs::temp_directory_path() / ("devicefw-reports-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id could hold an old socket file, and
    // the tests take the presence of that file as the sign that the peer is listening.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = (dir_ / "cable").string();
  }
  void TearDown() override {
    // The peer's thread writes to members and works in dir_, so it is joined before either goes;
    // destroying a joinable std::thread would also end the program. The pump goes before the link
    // because it was made from the port that the running link brought up.
    if (peer_.joinable()) peer_.join();
    pump_.reset();
    link_.reset();
    usb::Stop();
    fs::remove_all(dir_);
    LinkTest::TearDown();
  }
  void StartLink() {
    link_ = std::make_unique<CLinkManager>();
    link_->RegisterListener(LINK_TYPE_COMPUTER, &computer_);
    // Computer and calculator share one listener, so computer_.calls counts messages from both
    // drivers, while the streamer is counted apart.
    link_->RegisterListener(LINK_TYPE_CALCULATOR, &computer_);
    link_->RegisterListener(LINK_TYPE_STREAMER, &streamer_);
    ASSERT_TRUE(link_->Start());
    link_->Post(MSG_LINK_START, 0);
    // The port appears some time after the start message is posted, and the pump needs a port to
    // be built on.
    ASSERT_TRUE(Until([] { return CurrentUsbPort() != nullptr; }));
    pump_ = std::make_unique<NoticePump>(CurrentUsbPort());
  }
  // Real time, at most 20 s.
  static bool Until(const std::function<bool()>& done) {
    for (int i = 0; i < 20000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more look, for a condition that came true during the last sleep.
    return done();
  }
  void RunPeer(const std::string& tool, const std::string& arguments, const std::string& script) {
    if (peer_.joinable()) peer_.join();
    // The strings are captured by copy, because the caller's are often temporaries that are gone
    // before the thread reads them. A peer still running is joined first, since assigning to a
    // joinable std::thread ends the program.
    peer_ = std::thread([=, this] { peerStatus_ = RunPythonTool(dir_, tool, arguments, script, &peerOut_); });
  }
  int WaitPeer() {
    if (peer_.joinable()) peer_.join();
    // Valid after the join, which makes the thread's writes visible here; peerOut_ follows the
    // same rule. A second call returns the same status again.
    return peerStatus_;
  }
  // Everything received, taken from the manager's queue.
  Bytes TakeReceived() {
    Bytes all(size_t(link_->ReceivedBytes()));
    // Cut to what Receive really handed over, so the comparison covers no filler bytes.
    all.resize(size_t(link_->Receive(all.data(), int32_t(all.size()))));
    return all;
  }
  static std::string Pair(uint16_t vendor, uint16_t product) {
    char pair[16];
    std::snprintf(pair, sizeof pair, "%04X:%04X", vendor, product);
    return pair;
  }
  std::string Sha256(const Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(dir_ / "bytes.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    std::string cmd = std::string(DEVICEFW_PYTHON) + " -c \"import hashlib,sys;print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())\" '" +
                      (dir_ / "bytes.bin").string() + "' >'" + (dir_ / "sha.txt").string() + "'";
    if (std::system(cmd.c_str()) != 0) return "";
    std::string sha = ReadFile(dir_ / "sha.txt");
    return sha.substr(0, sha.find('\n'));
  }

  fs::path dir_;
  std::string socket_, peerOut_;
  int peerStatus_ = -1;
  std::thread peer_;
  CountingListener computer_, streamer_;
  std::unique_ptr<CLinkManager> link_;
  std::unique_ptr<NoticePump> pump_;
};

TEST(LinkMessageLength, FollowsTheCommandByteAndRefusesWhatCannotBeStored) {
  // A length of 0 means refused. The length follows from the command and not from the bytes at
  // hand: FC alone still gives 2, and F9 with a byte after it gives 1. For command 0x10 it is 6 +
  // L, so 194 gives 200, which a limit of 199 refuses.
  struct Case {
    Bytes bytes;
    uint32_t limit, length;
  } cases[] = {
      {{0xFF}, 100, 1},
      {{0xF9, 0x55}, 100, 1},
      {{0xFA}, 100, 1},
      {{0xFC, 0x07}, 100, 2},
      {{0xFC}, 100, 2},
      {{0x10, 0x01, 0, 0, 0, 194}, 1000, 200},
      {{0x10, 0x01, 0, 0, 0, 194}, 199, 0},
      {{0x10, 0x02, 0, 0, 0, 194}, 1000, 0},          // version
      {{0x10, 0x01, 0, 0, 0}, 1000, 0},               // too short for L
      {{0x10, 0x01, 0xFF, 0xFF, 0xFF, 0xFA}, UINT32_MAX, 0},  // 6 + L wraps to 0
      {{0x10, 0x01, 0xFF, 0xFF, 0xFF, 0xF9}, UINT32_MAX, UINT32_MAX},
      {{0x10, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, UINT32_MAX, 0},  // wraps to 5
      {{}, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.length, LinkMessageLength(c.bytes.data(), c.bytes.size(), c.limit)) << Hex(c.bytes);
}

TEST_F(ReportLink, MessagesToAComputerAreCutIntoReportsNumberedZero) {
  // The computer driver pauses on this clock after each report, so with a frozen clock it would
  // stop after the first.
  mirel::host::ClockFollowHost();
  // The 90 reports are 1 + 1 + 1 + 2 + 4 + 80 for the six messages below, and one more that
  // follows the flush.
  RunPeer("pclink.py", "--listen --reports '" + socket_ + "'", "expectreports 90 30000\nquit\n");
  std::string error;
  // The socket file shows that the peer is listening; the device side connects to it, so it has to
  // wait.
  ASSERT_TRUE(Until([&] { return fs::exists(socket_); }));
  ASSERT_TRUE(usb::StartDevice(socket_, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &error)) << error;
  StartLink();
  ASSERT_TRUE(Until([&] { return link_->AttachedType() == LINK_TYPE_COMPUTER; }));
  std::vector<Bytes> messages = {{0xFF}, Message(62, 1), Message(63, 2), Message(64, 3), Message(200, 4),
                                 Message(5000, 5)};
  std::string expected = "hello 1 " + Pair(USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR) + " 64 64\n";
  for (const Bytes& m : messages) {
    ASSERT_EQ(int32_t(m.size()), WriteLink(m.data(), int32_t(m.size()), LINK_TYPE_COMPUTER, nullptr));
    // Rounds up to whole reports: 63 bytes need (63 + 62) / 63 = 1, and 64 bytes need 126 / 63 =
    // 2.
    const size_t reports = (m.size() + 62) / 63;
    for (size_t k = 0; k < reports; ++k) expected += "report " + Hex(Report(m, k, 0)) + "\n";
    expected += "message " + std::to_string(m.size()) + " " + Hex(m) + " seq " + Runs(reports, false) + "\n";
  }
  FlushLink();
  // The flush brings a last report with 0xFF in byte 0, where a message's report has its number.
  // The one-byte message FF differs from it: there the FF stands in byte 1, after the number 0.
  Bytes idle(64, 0);
  idle[0] = 0xFF;
  expected += "report " + Hex(idle) + "\nidle\n";
  ASSERT_EQ(0, WaitPeer()) << peerOut_;
  EXPECT_EQ(expected, peerOut_);
}

TEST_F(ReportLink, TheComputerDriverPausesAMillisecondAfterEachReportTheCalculatorDriverNot) {
  struct Case {
    bool host;
    uint32_t type;
  } cases[] = {{false, LINK_TYPE_COMPUTER}, {true, LINK_TYPE_CALCULATOR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string error;
    // The side that listens is started first: the calculator when it is the host, the peer when
    // the calculator is the device.
    if (c.host) {
      ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
      RunPeer("pclink.py", "--device " + Pair(USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR) + " '" + socket_ + "'",
              "expectreports 4 20000\nquit\n");
    } else {
      RunPeer("pclink.py", "--listen '" + socket_ + "'", "expectreports 4 20000\nquit\n");
      ASSERT_TRUE(Until([&] { return fs::exists(socket_); }));
      ASSERT_TRUE(usb::StartDevice(socket_, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &error)) << error;
    }
    StartLink();
    ASSERT_TRUE(Until([&] { return link_->AttachedType() == c.type; }));
    const Bytes m = Message(200, 9);
    CSendRecord* record = link_->SendTracked(m.data(), int32_t(m.size()), nullptr);
    ASSERT_NE(nullptr, record);
    RefHolder<CSendRecord> keep(record);
    // The clock is frozen here, so once the threads have settled the counts depend on the clock's
    // steps alone and not on the speed of the machine.
    Settle();
    if (c.host) {
      EXPECT_EQ(4u, record->packets.load());
      EXPECT_EQ(SEND_WRITTEN, record->outcome.load());
    } else {
      // 200 bytes make four reports. The pause follows the last one too: at ms = 4 all four are
      // written but the outcome is still pending, and the fourth step of the clock completes it.
      for (uint32_t ms = 1; ms <= 4; ++ms) {
        EXPECT_EQ(ms, record->packets.load());
        EXPECT_EQ(SEND_PENDING, record->outcome.load()) << ms;
        mirel::host::AdvanceClock(1);
        Settle();
      }
      EXPECT_EQ(SEND_WRITTEN, record->outcome.load());
    }
    EXPECT_EQ(SEND_WRITTEN, CLinkManager::WaitSent(record, 100));
    ASSERT_EQ(0, WaitPeer()) << peerOut_;
    // Taken down in TearDown's order, so that the next case starts its own link in the other USB
    // role.
    pump_.reset();
    link_.reset();
    usb::Stop();
  }
}

// What WaitSent hands on besides a message written whole: the cable pulled between two reports
// (the next write fails, and is not retried), a message that meets no driver, and no record.
TEST_F(ReportLink, WaitSentTellsAFailedWriteAndAMessageNoDriverTook) {
  RunPeer("pclink.py", "--listen '" + socket_ + "'", "waitclosed 20000\nquit\n");
  std::string error;
  ASSERT_TRUE(Until([&] { return fs::exists(socket_); }));
  ASSERT_TRUE(usb::StartDevice(socket_, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &error)) << error;
  StartLink();
  ASSERT_TRUE(Until([&] { return link_->AttachedType() == LINK_TYPE_COMPUTER; }));
  // On the frozen clock the computer driver waits for the clock after each report.
  const Bytes m = Message(5000, 21);
  CSendRecord* record = link_->SendTracked(m.data(), int32_t(m.size()), nullptr);
  ASSERT_NE(nullptr, record);
  RefHolder<CSendRecord> keep(record);
  Settle();
  // One of the 80 reports is out, and the driver is waiting for the clock.
  ASSERT_EQ(1u, record->packets.load());
  ASSERT_EQ(SEND_PENDING, record->outcome.load());
  usb::Unplug();
  // The loss of the connection must be seen before the clock moves, or the second report could
  // still get through and the write would not fail.
  ASSERT_TRUE(usb::WaitConnected(false, 5000));
  mirel::host::AdvanceClock(1);
  Settle();
  EXPECT_EQ(SEND_FAILED, CLinkManager::WaitSent(record, 100));
  EXPECT_EQ(1u, record->packets.load()) << "the failed report is not written again";
  // The driver went with the cable: a message now meets none.
  ASSERT_TRUE(Until([&] { return link_->AttachedType() == 0; }));
  Settle();
  CSendRecord* unsent = link_->SendTracked("x", 1, nullptr);
  ASSERT_NE(nullptr, unsent);
  Settle();
  EXPECT_EQ(SEND_UNSENT, CLinkManager::WaitSent(unsent, 100));
  EXPECT_EQ(SEND_UNSENT, CLinkManager::WaitSent(nullptr, 100));
  ASSERT_EQ(0, WaitPeer()) << peerOut_;
}

TEST_F(ReportLink, ReportsFromAComputerArePutTogetherIntoMessages) {
  mirel::host::ClockFollowHost();
  const Bytes m200 = Message(200, 11), m100 = Message(100, 12), big = Message(18900, 13);
  // "report" sends the bytes just as given, so a case can choose wrong numbers; "send" leaves the
  // cutting and numbering to the peer.
  auto report = [](const Bytes& r) { return "report " + Hex(r) + "\n"; };
  auto send = [](const Bytes& m) { return "send " + Hex(m) + "\n"; };
  Bytes wrongVersion = Report(m200, 0, 0);
  // Byte 0 is the report's number and byte 1 the command, so the version is in byte 2.
  wrongVersion[2] = 0x02;
  Bytes wraps = {0x00, 0x10, 0x01, 0xFF, 0xFF, 0xFF, 0xFA};
  Bytes tooLarge = {0x00, 0x10, 0x01, 0x00, 0x10, 0x00, 0x00};
  // The tooLarge header has L = 0x100000, which makes 0x100006 bytes in all. The case proves
  // something only while free memory is below that.
  ASSERT_LT(FreeUserMemory(), 0x100006u);
  struct Case {
    const char* name;
    std::string script;
    std::vector<Bytes> messages;
  } cases[] = {
      {"200 bytes in reports 0-3", send(m200), {m200}},
      {"a wrong number is dropped",
       report(Report(m200, 0, 0)) + report(Report(m200, 1, 5)) + report(Report(m200, 1, 1)) +
           report(Report(m200, 2, 2)) + report(Report(m200, 3, 3)),
       {m200}},
      {"a version other than 1 is dropped", report(wrongVersion) + send(m200), {m200}},
      {"one-report messages", "send ff\nsend f9\nsend fa\nsend fc07\n", {{0xFF}, {0xF9}, {0xFA}, {0xFC, 0x07}}},
      {"after a delivery the next message starts at 0",
       send(m200) + report(Report(m100, 0, 1)) + report(Report(m100, 1, 2)) + send(m100),
       {m200, m100}},
      {"300 reports numbered 0-254, 0-44", send(big), {big}},
      {"6 + L wraps", report(wraps) + report(Report(m100, 1, 1)) + send(m100), {m100}},
      {"L above the free memory", report(tooLarge) + send(m100), {m100}},
      {"a report 0 drops the half message",
       report(Report(m200, 0, 0)) + report(Report(m200, 1, 1)) + send(m100), {m100}},
  };
  std::string error;
  // One device and one link serve all the cases; later ones only plug the cable in again. Each
  // case therefore also checks that nothing of the one before is left over.
  bool started = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The peer stays until the calculator's side unplugs: a link that attaches late still gets it all.
    RunPeer("pclink.py", "--listen '" + socket_ + "'", c.script + "waitclosed 30000\nquit\n");
    ASSERT_TRUE(Until([&] { return fs::exists(socket_); }));
    if (!started) {
      ASSERT_TRUE(usb::StartDevice(socket_, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &error)) << error;
      StartLink();
      started = true;
    } else {
      usb::Plug();
    }
    const int before = computer_.calls.load();
    ASSERT_TRUE(Until([&] { return link_->AttachedType() == LINK_TYPE_COMPUTER; }))
        << WaitPeer() << peerOut_ << computer_.calls.load() - before << ReadFile(dir_ / "pclink-err.txt");
    const int wanted = int(c.messages.size());
    // An EXPECT, so that after a failure the cable is still unplugged, which is what the waiting
    // peer needs to finish.
    EXPECT_TRUE(Until([&] { return computer_.calls.load() - before >= wanted; }));
    usb::Unplug();
    ASSERT_EQ(0, WaitPeer()) << peerOut_;
    // Without this wait the next case could take the old driver for its own newly attached one.
    ASSERT_TRUE(Until([&] { return link_->AttachedType() == 0; }));
    Bytes expected;
    for (const Bytes& m : c.messages) expected.insert(expected.end(), m.begin(), m.end());
    // The wait above accepts more calls than wanted; this comparison catches a delivery too many.
    EXPECT_EQ(int(c.messages.size()), computer_.calls.load() - before);
    EXPECT_EQ(Hex(expected), Hex(TakeReceived()));
  }
}

TEST_F(ReportLink, TheCalculatorDriverNumbersAcknowledgesAndTakesUnnumberedMessages) {
  mirel::host::ClockFollowHost();
  const Bytes numbered = Message(200, 21), unnumbered = Message(5000, 22), big = Message(18900, 23);
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  StartLink();
  RunPeer("pclink.py", "--device " + Pair(USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR) + " --hash '" + socket_ + "'",
          "send " + Hex(numbered) + "\nsendzero " + Hex(unnumbered) + "\nexpect 1 30000\nwait 100\nquit\n");
  ASSERT_TRUE(Until([&] { return link_->AttachedType() == LINK_TYPE_CALCULATOR; }));
  // Both messages must be in before the big one is written, so that the peer's output has the
  // acknowledgements ahead of the message.
  ASSERT_TRUE(Until([&] { return computer_.calls.load() == 2; }))
      << computer_.calls.load() << " " << link_->ReceivedBytes() << " " << (WaitPeer(), peerOut_);
  EXPECT_EQ(Hex(numbered) + Hex(unnumbered), Hex(TakeReceived()));
  EXPECT_EQ(1u, link_->GetLinkType());
  // Written under the computer type although a calculator is attached: the calculator driver takes
  // it and numbers its reports.
  ASSERT_EQ(int32_t(big.size()), WriteLink(big.data(), int32_t(big.size()), LINK_TYPE_COMPUTER, nullptr));
  ASSERT_EQ(0, WaitPeer()) << peerOut_;
  std::string expected = "hello 0 0000:0000 64 64\n";
  // One acknowledgement for each report: 4 for the 200 bytes and 80 for the 5000, numbered or not.
  for (int i = 0; i < 4 + 80; ++i) expected += "ack\n";
  expected += "message 18900 " + Sha256(big) + " seq 0-254,0-44\n";
  EXPECT_EQ(expected, peerOut_);
}

TEST_F(ReportLink, SensorPacketsPassRawBothWays) {
  mirel::host::ClockFollowHost();
  std::string error;
  ASSERT_TRUE(usb::StartHost(socket_, &error)) << error;
  StartLink();
  std::string script;
  Bytes sent;
  for (int i = 0; i < 20; ++i) {
    // The sizes go round 64, 44 and 24, so short packets must keep their own length: the 20
    // packets come to 900 bytes, with no padding counted.
    Bytes packet = Message(64 - (i % 3) * 20, 100 + i);
    script += Hex(packet) + "\n";
    sent.insert(sent.end(), packet.begin(), packet.end());
  }
  RunPeer("streamer.py", "'" + socket_ + "'", script + "expect 2 20000\nquit\n");
  ASSERT_TRUE(Until([&] { return link_->AttachedType() == LINK_TYPE_STREAMER; }));
  ASSERT_TRUE(Until([&] { return streamer_.calls.load() == 20; }));
  EXPECT_EQ(int32_t(sent.size()), LinkBytesAvailable(LINK_TYPE_STREAMER));
  // Sensor bytes are kept apart from the computer link's and do not show in its count.
  EXPECT_EQ(0, PcLinkBytesAvailable());
  // Ten bytes to spare, so that a read returning more than was sent would show.
  Bytes got(sent.size() + 10);
  got.resize(size_t(ReadLink(got.data(), int32_t(got.size()), LINK_TYPE_STREAMER)));
  EXPECT_EQ(Hex(sent), Hex(got));
  {
    std::lock_guard<std::mutex> guard(streamer_.mutex);
    ASSERT_EQ(20u, streamer_.threads.size());
    for (std::thread::id id : streamer_.threads) {
      EXPECT_EQ(streamer_.threads[0], id) << "one thread";
      EXPECT_NE(std::this_thread::get_id(), id);
    }
  }
  EXPECT_EQ(0, computer_.calls.load());
  Bytes command = Message(100, 7);
  // The result is the message's own length, 100, and not the 128 bytes that go over the cable.
  EXPECT_EQ(100, WriteLink(command.data(), 100, LINK_TYPE_STREAMER, nullptr));
  ASSERT_EQ(0, WaitPeer()) << peerOut_;
  // There is no number byte here, so the first packet takes 64 bytes of the command and the second
  // the other 36, filled up with 28 zeros.
  Bytes second(command.begin() + 64, command.end());
  second.resize(64, 0);
  EXPECT_EQ("hello 0 0000:0000 64 64\npacket " + Hex(Bytes(command.begin(), command.begin() + 64)) + "\npacket " +
                Hex(second) + "\n",
            peerOut_);
}

}  // namespace
}  // namespace linktest
