// The link manager and the link API with a scripted double in place of the USB port: the received
// queue and its count, the link types, the answers without a link, the desktop's link indicator,
// the end of remote input, and the wireless network's state on the frozen clock.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/calcstate.h"
#include "core/timers/timerlist.h"
#include "eqw/views/wirelesstexts.h"
#include "link/connection.h"
#include "link/linkmanager.h"
#include "core/langtext.h"
#include "core/startup/startupservices.h"
#include "link/communication.h"
#include "link/xfer.h"
#include "link_fixture.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/wirelessform.h"
#include "ui/windows/windowflags.h"

namespace linktest {
namespace {

using mirel::host::AdvanceClock;

constexpr mirel::Handle ENDPOINT = 7;

// Stands for the port: records what the manager posts to it, with the indicator word at the time.
class ScriptedPort : public CUsbPort {
 public:
  ScriptedPort(CLinkManager* owner, const CDeviceRegistry* registry) : CUsbPort(owner, registry) {}
  ~ScriptedPort() override {
    for (const Posted& p : posted_) ReleaseMessageReference(p.id, p.param);
  }
  struct Posted {
    uint32_t id;
    uintptr_t param;
    uint32_t indicators;
  };
  void Post(uint32_t id, uintptr_t param) override {
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.push_back({id, param, gDesktop ? gDesktop->indicators.load() : 0});
  }
  std::vector<Posted> Of(uint32_t id) const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<Posted> out;
    for (const Posted& p : posted_)
      if (p.id == id) out.push_back(p);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Posted> posted_;
};

std::unique_ptr<CUsbPort> MakeScriptedPort(CLinkManager* owner, const CDeviceRegistry* registry) {
  return std::make_unique<ScriptedPort>(owner, registry);
}

class CountingListener : public CLinkDataListener {
 public:
  void OnDataReady() override {
    calls.fetch_add(1);
    thread.store(std::this_thread::get_id());
  }
  std::atomic<int> calls{0};
  std::atomic<std::thread::id> thread{};
};

class NetworkObserver : public CNetworkListener {
 public:
  explicit NetworkObserver(CLinkManager* link) : link_(link) {}
  // Reads the state from the notification, as a settings page would.
  void OnNetworksChanged() override {
    NetworkMap networks;
    link_->GetNetworkList(&networks);
    LinkString version, selected;
    link_->GetAdapterVersion(&version);
    link_->GetSelectedNetwork(&selected);
    count.fetch_add(1);
    std::lock_guard<std::mutex> guard(mutex);
    lastSize = networks.size();
  }
  std::atomic<int> count{0};
  std::mutex mutex;
  size_t lastSize = 0;

 private:
  CLinkManager* link_;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class LinkManagerTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ThreadTimerInit();
    StartTimerThread();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    link_ = std::make_unique<CLinkManager>(MakeScriptedPort);
    link_->RegisterListener(LINK_TYPE_COMPUTER, &computer_);
    link_->RegisterListener(LINK_TYPE_CALCULATOR, &computer_);
    link_->RegisterListener(LINK_TYPE_STREAMER, &streamer_);
    ASSERT_TRUE(link_->Start());
  }
  void TearDown() override {
    link_.reset();
    gCalcState = nullptr;
    StopTimerThread();
    AdvanceClock(10);
    ThreadTimerInit();
    LinkTest::TearDown();
  }
  // Posts and waits (real time) until the manager took the message.
  void Handle(uint32_t id, uintptr_t param = 0) {
    const uint32_t before = link_->HandledCount();
    link_->Post(id, param);
    for (int i = 0; i < 10000 && link_->HandledCount() == before; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_NE(before, link_->HandledCount()) << std::hex << id;
  }
  void StartLink() { Handle(MSG_LINK_START); }
  ScriptedPort* Port() { return static_cast<ScriptedPort*>(link_->Port()); }
  void Attach(uint32_t type) {
    auto* info = new AttachInfo;
    info->type = type;
    info->inPacketSize = info->outPacketSize = 64;
    info->handle = ENDPOINT;
    info->AddRef();
    Handle(MSG_LINK_ATTACH, reinterpret_cast<uintptr_t>(info));
  }
  void Detach(mirel::Handle handle = ENDPOINT) {
    Handle(MSG_LINK_DETACH, static_cast<uintptr_t>(static_cast<intptr_t>(handle)));
  }
  void Receive(const std::vector<uint8_t>& bytes) {
    CSerialBuffer* buffer = NewSerialBuffer(bytes.size());
    buffer->cursor.Write(bytes.data(), bytes.size());
    buffer->cursor.Seek(0);
    buffer->AddRef();
    Handle(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(buffer));
  }
  std::string Read(int32_t n, uint32_t type = LINK_TYPE_COMPUTER) {
    std::string out(size_t(n), '\0');
    int32_t got = ReadLink(out.data(), n, type);
    out.resize(size_t(got));
    return out;
  }
  void Seen(const LinkString& name, uint8_t channel = 3) {
    auto* record = new NetworkRecord(channel, name, 1);
    record->AddRef();
    Handle(MSG_NET_SEEN, reinterpret_cast<uintptr_t>(record));
  }
  // Moves the frozen clock and lets the manager take the timer's messages.
  void Advance(uint32_t ms) {
    AdvanceClock(ms);
    Settle();
  }
  std::vector<LinkString> Names() {
    NetworkMap networks;
    link_->GetNetworkList(&networks);
    std::vector<LinkString> names;
    for (const auto& [name, entry] : networks) names.push_back(name);
    return names;
  }

  std::unique_ptr<CalcState> core_;
  CountingListener computer_, streamer_;
  std::unique_ptr<CLinkManager> link_;
};

TEST_F(LinkManagerTest, ReceiveTakesFromTheOldestBuffersAndKeepsTheRestFirst) {
  StartLink();
  Attach(LINK_TYPE_COMPUTER);
  Receive(Bytes("abcde"));
  Receive({});  // dropped, nobody told
  Receive(Bytes("fgh"));
  EXPECT_EQ(2, computer_.calls.load());
  struct Step {
    int32_t n;
    const char* read;
    int32_t left;
  } steps[] = {{2, "ab", 6}, {4, "cdef", 2}, {0, "", 2}, {100, "gh", 0}, {5, "", 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(s.read, Read(s.n)) << s.n;
    EXPECT_EQ(s.left, link_->ReceivedBytes()) << s.n;
    EXPECT_EQ(s.left, PcLinkBytesAvailable()) << s.n;
  }
}

TEST_F(LinkManagerTest, TheBytesCountOnlyForTheLinksOwnType) {
  StartLink();
  struct Case {
    uint32_t attached;
    uint32_t linkType;
    int32_t computer, streamer;
  } cases[] = {
      {LINK_TYPE_COMPUTER, 1, 4, 0},
      {LINK_TYPE_CALCULATOR, 1, 4, 0},
      {LINK_TYPE_STREAMER, 3, 0, 4},
  };
  for (const Case& c : cases) {
    Attach(c.attached);
    Receive(Bytes("wxyz"));
    EXPECT_EQ(c.linkType, link_->GetLinkType()) << c.attached;
    EXPECT_EQ(c.computer, LinkBytesAvailable(LINK_TYPE_COMPUTER)) << c.attached;
    EXPECT_EQ(c.streamer, LinkBytesAvailable(LINK_TYPE_STREAMER)) << c.attached;
    EXPECT_EQ(0, LinkBytesAvailable(LINK_TYPE_CALCULATOR)) << c.attached;
    EXPECT_EQ("", Read(4, c.linkType == 1 ? 3 : 1)) << c.attached;
    EXPECT_EQ(4, link_->ReceivedBytes()) << "kept for its own type " << c.attached;
    Detach();
    // Still counted after the detach, but no type is the link's.
    EXPECT_EQ(4, link_->ReceivedBytes());
    EXPECT_EQ(0, LinkBytesAvailable(c.linkType));
  }
  EXPECT_EQ(2, computer_.calls.load());
  EXPECT_EQ(1, streamer_.calls.load());
}

TEST_F(LinkManagerTest, AnAttachEmptiesTheReceivedQueue) {
  StartLink();
  Attach(LINK_TYPE_STREAMER);
  Receive(Bytes("sensor packet"));
  Detach();
  Attach(LINK_TYPE_COMPUTER);
  EXPECT_EQ(0, link_->ReceivedBytes());
  EXPECT_EQ("", Read(64));
}

TEST_F(LinkManagerTest, EveryApiFunctionAnswersNothingWithoutALinkOrADevice) {
  auto check = [&](const char* when) {
    uint8_t buffer[8] = {};
    EXPECT_EQ(0, LinkBytesAvailable(LINK_TYPE_COMPUTER)) << when;
    EXPECT_EQ(0, LinkBytesAvailable(0)) << when;
    EXPECT_EQ(0, PcLinkBytesAvailable()) << when;
    EXPECT_EQ(0, ReadLink(buffer, 8, LINK_TYPE_COMPUTER)) << when;
    EXPECT_EQ(0, ReadLink(buffer, 8, 0)) << when;
    EXPECT_EQ(0, ReadPcLink(buffer, 8)) << when;
    EXPECT_EQ(0, WriteLink(buffer, 8, LINK_TYPE_COMPUTER, nullptr)) << when;
    EXPECT_EQ(0, WriteLink(buffer, 8, 0, nullptr)) << when;
    FlushLink();
    EXPECT_EQ(0u, link_->GetLinkType()) << when;
  };
  EXPECT_EQ(nullptr, GetCurrentLink());
  check("before the start");
  StartLink();
  EXPECT_EQ(link_.get(), GetCurrentLink());
  check("with no device");
  EXPECT_TRUE(Port()->Of(MSG_LINK_SEND).empty());
  EXPECT_EQ(1u, Port()->Of(MSG_LINK_FLUSH).size()) << "the flush of the second round";
  // Sending nothing posts nothing.
  Attach(LINK_TYPE_COMPUTER);
  EXPECT_EQ(0, WriteLink("x", 0, LINK_TYPE_COMPUTER, nullptr));
  EXPECT_TRUE(Port()->Of(MSG_LINK_SEND).empty());
}

TEST_F(LinkManagerTest, WriteLinkPostsACopyWithTheIndicatorOnAndReadLinkShowsItToo) {
  StartLink();
  Attach(LINK_TYPE_COMPUTER);
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  static std::vector<uint32_t> changes;
  static std::mutex changesMutex;
  changes.clear();
  SetIndicatorHook([](uint32_t word) {
    std::lock_guard<std::mutex> guard(changesMutex);
    changes.push_back(word);
  });
  std::string text = "hello, computer";
  EXPECT_EQ(int32_t(text.size()), WriteLink(text.data(), int32_t(text.size()), LINK_TYPE_COMPUTER, nullptr));
  text[0] = 'J';  // the caller's memory is not what goes out
  auto sent = Port()->Of(MSG_LINK_SEND);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(INDICATOR_LINK, sent[0].indicators & INDICATOR_LINK);
  auto* buffer = reinterpret_cast<CSerialBuffer*>(sent[0].param);
  EXPECT_EQ("hello, computer", std::string(reinterpret_cast<char*>(buffer->cursor.Data()), buffer->cursor.Position()));
  Receive(Bytes("abc"));
  EXPECT_EQ("abc", Read(3));
  EXPECT_EQ(0u, desktop.indicators.load() & INDICATOR_LINK);
  {
    std::lock_guard<std::mutex> guard(changesMutex);
    EXPECT_EQ((std::vector<uint32_t>{INDICATOR_LINK, 0, INDICATOR_LINK, 0}), changes);
  }
  // From another thread (the screen capture's) while the main thread changes other bits.
  std::atomic<bool> done{false};
  std::thread capture([&] {
    for (int i = 0; i < 2000; ++i) WriteLink("p", 1, LINK_TYPE_COMPUTER, nullptr);
    done.store(true);
  });
  while (!done.load()) {
    desktop.SetIndicators(INDICATOR_SHIFT);
    desktop.ClearIndicators(INDICATOR_SHIFT);
  }
  capture.join();
  EXPECT_EQ(0u, desktop.indicators.load());
  EXPECT_EQ(2001u, Port()->Of(MSG_LINK_SEND).size());
  SetIndicatorHook(nullptr);
  gDesktop = nullptr;
}

TEST_F(LinkManagerTest, TheEndOfAComputerLinkEndsRemoteInputOnce) {
  StartLink();
  auto remote = [&] { return (core_->persistent.flags & FLAGS_NO_BUSY_INDICATOR) != 0; };
  auto mark = [&] { core_->persistent.flags |= FLAGS_NO_BUSY_INDICATOR; };
  struct Case {
    uint32_t type;
    bool ends;
  } cases[] = {{LINK_TYPE_COMPUTER, true}, {LINK_TYPE_CALCULATOR, true}, {LINK_TYPE_STREAMER, false}};
  for (const Case& c : cases) {
    Attach(c.type);
    mark();
    Detach(ENDPOINT + 1);  // an endpoint that a newer attach replaced
    EXPECT_TRUE(remote()) << c.type;
    EXPECT_EQ(c.type, link_->AttachedType());
    Detach();
    EXPECT_EQ(!c.ends, remote()) << c.type;
    mark();
    Detach();
    EXPECT_TRUE(remote()) << "once " << c.type;
  }
  // A joined wireless network that is left; the same without a join.
  Attach(LINK_TYPE_WIRELESS);
  Seen(u"Class1");
  auto* record = new NetworkRecord(3, u"Class1", 1);
  record->AddRef();
  Handle(MSG_NET_JOINED, reinterpret_cast<uintptr_t>(record));
  mark();
  Handle(MSG_NET_LEFT);
  EXPECT_FALSE(remote());
  mark();
  Handle(MSG_NET_LEFT);
  EXPECT_TRUE(remote());
  Detach();
  EXPECT_TRUE(remote()) << "the adapter is no computer link";
}

TEST_F(LinkManagerTest, NetworksComeAgeAndGoOnTheFrozenClock) {
  StartLink();
  NetworkObserver observer(link_.get());
  link_->SetNetworkListener(&observer);
  Attach(LINK_TYPE_WIRELESS);
  EXPECT_EQ(1u, Port()->Of(MSG_NET_SCAN).size());
  EXPECT_EQ(1, observer.count.load()) << "the scan's start";
  Seen(u"Class1");
  EXPECT_EQ((std::vector<LinkString>{u"Class1"}), Names());
  EXPECT_EQ(2, observer.count.load());
  Advance(11000);
  Seen(u"Class1");  // seen again: kept, nobody told
  EXPECT_EQ(2, observer.count.load());
  Advance(12000);  // 23 s: the tick of 22 s found it 11 s old
  EXPECT_EQ((std::vector<LinkString>{u"Class1"}), Names());
  Advance(1000);  // 24 s: 13 s unseen
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(3, observer.count.load());
  {
    std::lock_guard<std::mutex> guard(observer.mutex);
    EXPECT_EQ(0u, observer.lastSize);
  }
  // The order of the names: the bytes of the common length, then the shorter.
  for (const char16_t* name : {u"AB", u"B", u"ABC", u"A"}) Seen(name);
  EXPECT_EQ((std::vector<LinkString>{u"A", u"AB", u"ABC", u"B"}), Names());
  link_->ClearNetworkListener();
}

TEST_F(LinkManagerTest, JoinDisconnectJoinedLeftAndTheAutomaticJoin) {
  StartLink();
  NetworkObserver observer(link_.get());
  link_->SetNetworkListener(&observer);
  Attach(LINK_TYPE_WIRELESS);
  Seen(u"Class1");
  Seen(u"Class2");
  // The UI's join: the timer stops, the name is kept, the record moves on to the port.
  RefHolder<NetworkRecord> chosen(new NetworkRecord(5, u"Class1", 2));
  link_->RequestJoin(chosen.get());
  Settle();
  LinkString selected;
  link_->GetSelectedNetwork(&selected);
  EXPECT_EQ(u"Class1", selected);
  auto joins = Port()->Of(MSG_NET_JOIN);
  ASSERT_EQ(1u, joins.size());
  EXPECT_EQ(chosen.get(), reinterpret_cast<NetworkRecord*>(joins[0].param));
  Advance(14000);  // the timer stopped: nothing ages
  EXPECT_EQ(2u, Names().size());
  // The join failed: the adapter leaves and scans again; the name survives.
  Handle(MSG_NET_LEFT);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(2u, Port()->Of(MSG_NET_SCAN).size());
  Seen(u"Class2");
  EXPECT_EQ(1u, Port()->Of(MSG_NET_JOIN).size());
  Seen(u"Class1");  // the selected name seen again: joined again, with a reference of its own
  joins = Port()->Of(MSG_NET_JOIN);
  ASSERT_EQ(2u, joins.size());
  auto* automatic = reinterpret_cast<NetworkRecord*>(joins[1].param);
  EXPECT_EQ(u"Class1", automatic->name);
  EXPECT_EQ(2, automatic->Count()) << "the list's and the join's";
  // Joined: only that network stays, the data go to the computer listener.
  automatic->AddRef();
  Handle(MSG_NET_JOINED, reinterpret_cast<uintptr_t>(automatic));
  EXPECT_EQ((std::vector<LinkString>{u"Class1"}), Names());
  EXPECT_EQ(1u, link_->JoinedFlag());
  EXPECT_EQ(LINK_TYPE_COMPUTER, link_->GetLinkType());
  Receive(Bytes("over the air"));
  EXPECT_EQ(12, LinkBytesAvailable(LINK_TYPE_COMPUTER));
  EXPECT_EQ(1, computer_.calls.load());
  // The version text, then the disconnect.
  auto* version = new CLinkText(u"2.7");
  version->AddRef();
  const int before = observer.count.load();
  Handle(MSG_NET_VERSION, reinterpret_cast<uintptr_t>(version));
  EXPECT_EQ(before + 1, observer.count.load());
  LinkString text;
  link_->GetAdapterVersion(&text);
  EXPECT_EQ(u"2.7", text);
  link_->RequestDisconnect();
  Settle();
  link_->GetSelectedNetwork(&selected);
  EXPECT_EQ(u"", selected);
  EXPECT_EQ(1u, Port()->Of(MSG_NET_DISCONNECT).size());
  EXPECT_EQ(0u, Port()->Of(MSG_NET_DISCONNECT)[0].param);
  Seen(u"Class3");
  Advance(14000);  // the disconnect stopped the timer too
  EXPECT_EQ((std::vector<LinkString>{u"Class1", u"Class3"}), Names());
  // The adapter goes: list, version and joined flag cleared, the observer told.
  const int beforeDetach = observer.count.load();
  Detach();
  EXPECT_TRUE(Names().empty());
  link_->GetAdapterVersion(&text);
  EXPECT_EQ(u"", text);
  EXPECT_EQ(0u, link_->JoinedFlag());
  EXPECT_EQ(beforeDetach + 1, observer.count.load());
  link_->ClearNetworkListener();
}

TEST_F(LinkManagerTest, TheWirelessFormReachesTheRealManager) {
  InstallLinkStatusHooks();
  StartLink();
  Attach(LINK_TYPE_WIRELESS);
  Seen(u"Class1", 9);
  const WirelessLinkAccess& access = GetWirelessLinkAccess();
  ASSERT_TRUE(access.currentLink);
  const void* link = access.currentLink();
  EXPECT_EQ(link_.get(), link);
  std::vector<NetworkChoice> choices;
  access.networkList(link, &choices);
  ASSERT_EQ(1u, choices.size());
  EXPECT_EQ(9u, choices[0].channel);
  EXPECT_EQ(u"Class1", choices[0].name);
  access.post(link, MSG_WIRELESS_JOIN, &choices[0]);
  access.post(link, MSG_WIRELESS_DISCONNECT, nullptr);
  Settle();
  auto joins = Port()->Of(MSG_NET_JOIN);
  ASSERT_EQ(1u, joins.size());
  auto* record = reinterpret_cast<NetworkRecord*>(joins[0].param);
  EXPECT_EQ(u"Class1", record->name);
  EXPECT_EQ(9u, record->channel);
  EXPECT_EQ(1u, record->kind);
  EXPECT_EQ(1, record->Count()) << "the port's reference only";
  auto disconnects = Port()->Of(MSG_NET_DISCONNECT);
  ASSERT_EQ(1u, disconnects.size());
  EXPECT_EQ(0u, disconnects[0].param);
  EXPECT_EQ(link_.get(), GetWirelessLinkHooks().currentLink());
}

// The network choice's texts, as the wireless form shows them, from what 0x2001 entered in the
// real manager: none available, none selected, the n-th name, and past the list the selected one.
TEST_F(LinkManagerTest, TheNetworkChoicesTextsComeFromTheRealManager) {
  InstallLinkStatusHooks();
  StartLink();
  Attach(LINK_TYPE_WIRELESS);
  RefreshNetworkChoice();
  EXPECT_EQ(std::u16string(u"No network available"), NetworkItemText(0));
  Seen(u"Class2");
  Seen(u"Class1");
  RefreshNetworkChoice();
  EXPECT_EQ(std::u16string(u"No network selected"), NetworkItemText(0));
  EXPECT_EQ(std::u16string(u"Class1"), NetworkItemText(1));
  EXPECT_EQ(std::u16string(u"Class2"), NetworkItemText(2));
  link_->SetSelectedNetwork(u"Lab 3");
  EXPECT_EQ(std::u16string(u"Lab 3"), NetworkItemText(3));
}

// The settings' wireless form itself, on the real manager through the installed access: what
// 0x2001 entered is its choice, choosing it posts the join with a record of its own to the port,
// and "None" posts the disconnect with nothing.
TEST_F(LinkManagerTest, TheWirelessFormsChoiceJoinsAndLeavesThroughTheRealManager) {
  InstallLinkStatusHooks();
  StartLink();
  Attach(LINK_TYPE_WIRELESS);
  Seen(u"Class1", 6);
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  Cdialog* form = CreateForm(WirelessSettingsPage(), 0);
  ASSERT_NE(nullptr, form);
  ShowWirelessSettingsPage(form);
  ASSERT_EQ(2, NetworkChoiceCount());
  EXPECT_EQ(std::u16string(u"Class1"), NetworkItemText(1));
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  form->SetChoice(1);
  Settle();
  auto joins = Port()->Of(MSG_NET_JOIN);
  ASSERT_EQ(1u, joins.size());
  auto* record = reinterpret_cast<NetworkRecord*>(joins[0].param);
  EXPECT_EQ(u"Class1", record->name);
  EXPECT_EQ(6u, record->channel);
  EXPECT_EQ(1, record->Count()) << "the port's reference only";
  LinkString selected;
  link_->GetSelectedNetwork(&selected);
  EXPECT_EQ(u"Class1", selected);
  form->SetChoice(0);
  Settle();
  auto disconnects = Port()->Of(MSG_NET_DISCONNECT);
  ASSERT_EQ(1u, disconnects.size());
  EXPECT_EQ(0u, disconnects[0].param);
  EXPECT_EQ(1u, Port()->Of(MSG_NET_JOIN).size()) << "the disconnect posts nothing else";
  link_->GetSelectedNetwork(&selected);
  EXPECT_EQ(u"", selected);
  HideWirelessSettingsPage();
  delete form;
  gDesktop = nullptr;
}

}  // namespace
}  // namespace linktest

namespace linktest {
namespace {

// The command processor asks the real queue: a message counts once all its buffers are in, and
// looking leaves every byte queued.
TEST_F(LinkManagerTest, PeekShowsTheQueuedBytesAcrossBuffersAndAWholeMessageWaits) {
  StartLink();
  Attach(LINK_TYPE_COMPUTER);
  Receive({0xE0, 0x01, 0x00});
  EXPECT_EQ(0, PcLinkCommandWaiting());
  Receive({0x00, 0x00, 0x02, 0xAA});
  EXPECT_EQ(0, PcLinkCommandWaiting());
  Receive({0xBB, 0xFF});
  EXPECT_EQ(1, PcLinkCommandWaiting());
  uint8_t head[9] = {};
  EXPECT_EQ(9, PeekPcLink(head, 9));
  EXPECT_EQ((std::vector<uint8_t>{0xE0, 0x01, 0x00, 0x00, 0x00, 0x02, 0xAA, 0xBB, 0xFF}), std::vector<uint8_t>(head, head + 9));
  EXPECT_EQ(9, PcLinkBytesAvailable());
  EXPECT_EQ(8u, WholePcLinkCommand());
}

std::vector<std::u16string> g_boxes;

TEST_F(LinkManagerTest, TheAdapterCheckAnswersForAComputerOrAJoinedNetworkOnly) {
  const StartupServices saved = Startup();
  MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { g_boxes.push_back(text ? text : u""); };
  g_boxes.clear();
  StartLink();
  EXPECT_EQ(0, CheckLinkAdapter()) << "no device";
  Attach(LINK_TYPE_STREAMER);
  EXPECT_EQ(0, CheckLinkAdapter()) << "the sensor interface";
  EXPECT_EQ(2u, g_boxes.size());
  link_->SetJoinedFlag(1);
  EXPECT_EQ(1, CheckLinkAdapter()) << "a joined wireless network";
  link_->SetJoinedFlag(0);
  Attach(LINK_TYPE_CALCULATOR);
  EXPECT_EQ(1, CheckLinkAdapter()) << "another calculator";
  Attach(LINK_TYPE_COMPUTER);
  EXPECT_EQ(1, CheckLinkAdapter()) << "a computer";
  EXPECT_EQ(2u, g_boxes.size());
  if (!g_boxes.empty()) EXPECT_EQ(GetLangString(LangTextId(0, TEXT_USB_ERROR)), g_boxes[0]);
  *MutableStartupServices() = saved;
}

}  // namespace
}  // namespace linktest
