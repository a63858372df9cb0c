// The classroom chat and polls: the log in the core object, the chat window on a desktop of its
// own, and the bytes of 0xF2 and 0xF3 both ways against messages the computer peer
// (tests/tools/pclink.py) builds.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "fake_link_queue.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/locks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/timers/timerlist.h"
#include "link/chat.h"
#include "link/classpoll.h"
#include "language/menucallbacks/chooserwindows.h"
#include "link/communication.h"
#include "link/pc_link_commands.h"
#include "link/polls.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/softkeys.h"
#include "ui/windows/keycodes.h"
#include "platform/mirel/mirel_host.h"
#include "numbers/containers.h"
#include "tests/core/programstore_fixture.h"

namespace linktest {
namespace {

using Bytes = std::vector<uint8_t>;


std::vector<std::u16string> g_boxes;

fs::path ToolDir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("devicefw-classroom-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}
Bytes Unhex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}
// The peer's build mode: one line in, one hex line out.
Bytes Peer(const std::string& line) {
  std::string out;
  EXPECT_EQ(0, RunPythonTool(ToolDir(), "pclink.py", "build", line + "\n", &out)) << out;
  return Unhex(out.substr(0, out.find('\n')));
}
std::string HexOr(const Bytes& b) { return b.empty() ? "-" : Hex(b); }
Bytes ChatFromPeer(const Bytes& payload) { return Peer("message 242 " + HexOr(payload)); }
Bytes PollFromPeer(const Bytes& record) { return Peer("object 243 0 - " + HexOr(record)); }

// A poll record of n bytes whose size field says size, flags byte as given, the pointer slot filled.
Bytes PollRecord(uint32_t n, uint32_t size, uint8_t flags) {
  Bytes r(n);
  for (uint32_t i = 0; i < n; ++i) r[i] = uint8_t(0x20 + i);
  r[0] = 0x02;
  if (n >= 80) {
    for (int i = 0; i < 4; ++i) r[72 + i] = uint8_t(size >> (8 * i));
    r[69] = flags;
    for (int i = 0; i < 4; ++i) r[76 + i] = 0xAB;
  }
  return r;
}

// A poll of the computer: PollRecord's head, its size field covering the text (UTF-16 with its end).
Bytes PollWithText(const std::u16string& text, uint8_t flags) {
  Bytes r = PollRecord(80, 0, flags);
  for (char16_t c : text + u'\0') {
    r.push_back(uint8_t(c));
    r.push_back(uint8_t(c >> 8));
  }
  for (int i = 0; i < 4; ++i) r[72 + i] = uint8_t(r.size() >> (8 * i));
  return r;
}
// The answer as the computer reads it: the poll's head marked as an answer (byte 0 bit 0) and
// answered (byte 69 bit 2), its own size, the pointer slot 0, then the answer with its end.
Bytes AnswerTo(const Bytes& poll, const std::u16string& answer) {
  Bytes a(poll.begin(), poll.begin() + 80);
  a[0] |= 0x01;
  a[69] |= 0x04;
  for (int i = 76; i < 80; ++i) a[i] = 0;
  for (char16_t c : answer + u'\0') {
    a.push_back(uint8_t(c));
    a.push_back(uint8_t(c >> 8));
  }
  for (int i = 0; i < 4; ++i) a[72 + i] = uint8_t(a.size() >> (8 * i));
  return a;
}

class Classroom : public coretest::ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    L() = FakeLink{};
    g_boxes.clear();
    savedForms_ = GetFormServices();
    savedStartup_ = Startup();
    MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { g_boxes.push_back(text ? text : u""); };
    SetPcLinkIo(&FAKE_IO);
    InstallPcLink();
    InstallClassroom();
    gDesktop = new CDesktop(320, 240);
    home_ = new Cwindow(gDesktop, 0, 0, 320, 240);
    home_->Raise();
    gDesktop->SetFocus(home_);
  }
  void TearDown() override {
    delete gChatWindow;
    delete home_;
    delete gDesktop;
    gDesktop = nullptr;
    InstallFormServices(savedForms_);
    *MutableStartupServices() = savedStartup_;
    SetPcLinkCommandServices(nullptr);
    SetPcLinkIo(nullptr);
    ProgramStoreTest::TearDown();
  }
  int32_t Run(const Bytes& message) {
    L().queue.insert(L().queue.end(), message.begin(), message.end());
    return ProcessPcLinkCommand(core_.get());
  }
  std::u16string Message(int32_t i) const { return core_->chatMessages[i] ? core_->chatMessages[i] : u"(null)"; }
  CChat* Chat() const { return dynamic_cast<CChat*>(gChatWindow); }
  void Add(const std::u16string& text, int32_t sent) { AddChatMessage(core_.get(), WideDup(text.c_str()), sent); }
  static WindowEvent Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return e;
  }
  FormServices savedForms_;
  StartupServices savedStartup_;
  Cwindow* home_ = nullptr;
};

// ---- The log ----

TEST_F(Classroom, TheLogKeepsThe32NewestWithOneSenderBitEach) {
  Add(u"one", 1);
  Add(u"two", 0);
  Add(u"three", 1);
  EXPECT_EQ(core_->chatCount, 3);
  EXPECT_EQ(core_->chatSenders, 0b101u) << "the newest in bit 0, older bits moved up";
  EXPECT_EQ(Message(0), u"three");
  EXPECT_EQ(Message(2), u"one");
  // Null and empty texts are never stored (the empty one is freed: LSan).
  AddChatMessage(core_.get(), nullptr, 1);
  AddChatMessage(core_.get(), WideDup(u""), 1);
  EXPECT_EQ(core_->chatCount, 3);
  EXPECT_EQ(core_->chatSenders, 0b101u);
  // 33 in all: the oldest is freed and 32 stay, the newest first.
  for (int i = 4; i <= 33; ++i) Add(u"m" + std::u16string(1, char16_t(u'0' + i % 10)), i % 2);
  EXPECT_EQ(core_->chatCount, CHAT_MESSAGE_COUNT);
  EXPECT_EQ(Message(0), u"m3");
  EXPECT_EQ(Message(31), u"two") << "\"one\" was the oldest";
  EXPECT_EQ(core_->chatSenders & 1u, 1u);
  ClearChatLog(core_.get());
  EXPECT_EQ(core_->chatCount, 0);
  for (char16_t* m : core_->chatMessages) EXPECT_EQ(m, nullptr);
}

// ---- Received chat (0xF2) ----

TEST_F(Classroom, AReceivedChatIsStoredTerminatedAndOpensTheWindowUnlessTheLoopIsNested) {
  struct Case {
    const char* what;
    Bytes payload;
    int32_t stored;  // messages after it
    std::u16string newest;
  };
  const Case cases[] = {
      {"with its terminator", coretest::Utf16(u"hello"), 1, u"hello"},
      {"without terminator", Bytes{0x61, 0, 0x62, 0, 0x63, 0}, 2, u"abc"},
      {"odd length: whole units only", {0x41, 0x00, 0x42, 0x00, 0x43}, 3, u"AB"},
      {"the empty chat 00 00", {0x00, 0x00}, 3, u"AB"},
  };
  core_->loopDepth = 2;
  EXPECT_EQ(1, Run(ChatFromPeer(coretest::Utf16(u"nested"))));
  EXPECT_EQ(gChatWindow, nullptr) << "a nested event loop opens no window";
  ClearChatLog(core_.get());
  core_->loopDepth = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(1, Run(ChatFromPeer(c.payload))) << c.what;
    EXPECT_EQ(core_->chatCount, c.stored) << c.what;
    EXPECT_EQ(Message(0), c.newest) << c.what;
    EXPECT_EQ(core_->chatSenders, 0u) << c.what << ": received";
    ASSERT_NE(Chat(), nullptr) << c.what;
    EXPECT_EQ(gDesktop->GetFocus(0), gChatWindow) << c.what;
    EXPECT_EQ(gChatWindow->GetHelpTopic(), 1251);
    EXPECT_EQ(Chat()->layout.sets[0].count, 1) << c.what << ": laid out again";
  }
  EXPECT_EQ(Chat()->layout.lineCount, 3);
}

// ---- The window ----

// WCAG contrast of two 15-bit screen colours (5 bits each, red high).
double Contrast(uint16_t a, uint16_t b) {
  auto luminance = [](uint16_t c) {
    auto channel = [](int v) {
      const double s = v / 31.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((c >> 10) & 31) + 0.7152 * channel((c >> 5) & 31) + 0.0722 * channel(c & 31);
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(Classroom, BothMessageStylesAndTheHeadingReachContrast) {
  const uint16_t ink = DesktopThemeColour(305);
  EXPECT_GE(Contrast(ink, DesktopThemeColour(307)), 4.5) << "received messages and the heading";
  EXPECT_GE(Contrast(ink, DesktopThemeColour(309)), 4.5) << "own messages on their accent band";
}

TEST_F(Classroom, TheWindowPaintsTheHeadingAndTheMessagesFromTheBottom) {
  Add(u"first", 0);
  Add(u"second", 1);
  CChat* chat = Chat();
  ASSERT_NE(chat, nullptr);
  chat->PaintTree();
  const int32_t lineHeight = GetLineHeight(GetDefaultFontSize());
  // Glyph edges are blended: the core of a glyph has its colour exactly.
  const uint16_t background = DesktopThemeColour(307), ink = DesktopThemeColour(305), accent = DesktopThemeColour(309);
  auto count = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool) {
    int n = 0;
    for (int32_t y = y1; y < y2; ++y)
      for (int32_t x = x1; x < x2; ++x) n += chat->GetPixel(x, y) != background;
    return n;
  };
  auto exactly = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
    int n = 0;
    for (int32_t y = y1; y < y2; ++y)
      for (int32_t x = x1; x < x2; ++x) n += chat->GetPixel(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(0, 0, 160, CHAT_HEADING_HEIGHT - 1, false), 20) << "the heading";
  // The newest (own) at the bottom on the right, the older (received) above it on the left.
  const int32_t h = chat->height;
  EXPECT_GT(exactly(160, h - lineHeight, 320, h, ink), 5);
  EXPECT_GT(exactly(160, h - lineHeight, 320, h, accent), 100) << "the own message's band";
  EXPECT_EQ(count(0, h - lineHeight, 30, h, false), 0) << "right-aligned";
  EXPECT_GT(count(0, h - 2 * lineHeight, 160, h - lineHeight, false), 10);
  EXPECT_GT(exactly(0, h - 2 * lineHeight, 160, h - lineHeight, ink), 5);
  EXPECT_EQ(exactly(0, h - 2 * lineHeight, 320, h - lineHeight, accent), 0) << "received in the text colour";
  EXPECT_EQ(count(0, CHAT_HEADING_HEIGHT, 320, h - 2 * lineHeight, false), 0)
      << "the band above the first line is background";
}

// More lines than fit: at every scroll the heading's rows are as the heading alone draws them.
TEST_F(Classroom, LinesReachingTheHeadingAreNotDrawn) {
  Add(u"one", 0);
  CChat* chat = Chat();
  ASSERT_NE(chat, nullptr);
  chat->PaintTree();
  auto heading = [&] {
    std::vector<uint16_t> rows;
    for (int32_t y = 0; y < CHAT_HEADING_HEIGHT; ++y)
      for (int32_t x = 0; x < chat->width; ++x) rows.push_back(chat->GetPixel(x, y));
    return rows;
  };
  const std::vector<uint16_t> alone = heading();
  for (int i = 0; i < 31; ++i) Add(u"line " + std::u16string(1, char16_t(u'a' + i % 26)), i % 2);
  const int32_t max = chat->layout.scrollMax;
  const int32_t lineHeight = GetLineHeight(GetDefaultFontSize());
  ASSERT_GT(max, 0);
  for (int32_t scroll : {0, lineHeight / 2, max / 2, max - 1, max}) {
    chat->layout.scroll = scroll;
    chat->PaintTree();
    EXPECT_EQ(heading(), alone) << "scrolled " << scroll;
  }
}

// Other dialog navigation keys are refused with the error icon and change nothing.
int32_t g_chatFlashes = 0;

TEST_F(Classroom, OtherNavigationKeysFlashTheErrorIcon) {
  for (int i = 0; i < 30; ++i) Add(u"line", 0);
  CChat* chat = Chat();
  ASSERT_NE(chat, nullptr);
  MessageQueue queue;
  MessageQueue::Init(&queue);
  gMessageQueue = &queue;
  g_chatFlashes = 0;
  gFlashIconShownHook = [](Cbitmap*) { ++g_chatFlashes; };
  chat->layout.scroll = 15;
  int32_t expected = 0;
  for (uint8_t key : {uint8_t(0), uint8_t(5), uint8_t(9), uint8_t(10), uint8_t(51)}) {
    MessageQueue::Post(&queue, nullptr, EVENT_KEY, 99);  // the icon's wait ends at once
    WindowEvent e = Key(key);
    EXPECT_EQ(1, chat->OnKey(&e)) << int(key);
    MessageQueue::Flush(&queue);
    EXPECT_EQ(g_chatFlashes, ++expected) << int(key);
    EXPECT_EQ(chat->layout.scroll, 15) << int(key);
    EXPECT_EQ(gChatWindow, chat) << int(key);
  }
  EXPECT_EQ(core_->chatCount, 30);
  gFlashIconShownHook = nullptr;
  gMessageQueue = nullptr;
  MessageQueue::Destroy(&queue);
}

TEST_F(Classroom, KeysScrollClearAndCloseTheWindow) {
  for (int i = 0; i < 30; ++i) Add(u"line " + std::u16string(1, char16_t(u'a' + i % 26)), i % 2);
  CChat* chat = Chat();
  ASSERT_NE(chat, nullptr);
  const int32_t lineHeight = GetLineHeight(GetDefaultFontSize());
  const int32_t page = chat->height - CHAT_HEADING_HEIGHT, max = chat->layout.scrollMax;
  ASSERT_EQ(max, lineHeight * 30 - chat->height + CHAT_HEADING_HEIGHT);
  ASSERT_GT(max, page + lineHeight);
  struct Case {
    uint8_t key;
    int32_t from, to;
  };
  const Case cases[] = {
      {KEY_UP, 0, lineHeight},          {KEY_DOWN, lineHeight, 0},     {KEY_DOWN, 0, 0},
      {KEY_SHIFT_UP, 0, page},          {KEY_SHIFT_DOWN, page, 0},     {KEY_UP, max, max},
      {KEY_ALPHA_UP, 5, max},           {KEY_ALPHA_DOWN, max, 0},
  };
  for (const Case& c : cases) {
    chat->layout.scroll = c.from;
    WindowEvent e = Key(c.key);
    EXPECT_EQ(1, chat->OnKey(&e)) << int(c.key);
    gDesktop->StopKeyRepeat();
    EXPECT_EQ(chat->layout.scroll, c.to) << int(c.key) << " from " << c.from;
  }
  // ScrollChat: inside → 1; past either end clamped → 0.
  chat->layout.scroll = 0;
  EXPECT_EQ(chat->ScrollChat(1), 1);
  EXPECT_EQ(chat->ScrollChat(-5), 0);
  EXPECT_EQ(chat->layout.scroll, 0);
  EXPECT_EQ(chat->ScrollChat(max + 9), 0);
  EXPECT_EQ(chat->layout.scroll, max);
  // A drag scrolls by its vertical distance.
  chat->layout.scroll = 0;
  WindowEvent drag;
  drag.type = EVENT_DRAG;
  drag.words[1] = PackPoint(0, 7);
  EXPECT_EQ(1, chat->OnPointer(&drag, 0));
  EXPECT_EQ(chat->layout.scroll, 7);
  // Clearing keys empty the log without asking; the window stays.
  for (uint8_t key : {uint8_t(55), uint8_t(19), uint8_t(70)}) {
    Add(u"again", 0);
    WindowEvent e = Key(key);
    EXPECT_EQ(1, chat->OnKey(&e));
    EXPECT_EQ(core_->chatCount, 0) << int(key);
    EXPECT_EQ(gChatWindow, chat);
    EXPECT_EQ(chat->layout.lineCount, 0);
  }
  // Enter, On and Esc close it and give the focus back; the log outlives it.
  for (uint8_t key : {uint8_t(30), uint8_t(46), uint8_t(4)}) {
    Add(u"kept", 1);
    ASSERT_NE(Chat(), nullptr);
    WindowEvent e = Key(key);
    EXPECT_EQ(1, Chat()->OnKey(&e)) << int(key);
    EXPECT_EQ(gChatWindow, nullptr) << int(key);
    EXPECT_EQ(gDesktop->GetFocus(0), home_) << int(key);
  }
  EXPECT_EQ(core_->chatCount, 3);
  EXPECT_EQ(Message(0), u"kept");
}

// ---- Sending ----

TEST_F(Classroom, TheEntrySendsItsTextAsAChatAndTheEmptyChatIsTwoZeroBytes) {
  static std::u16string entry;
  FormServices forms = GetFormServices();
  forms.entryText = [] { return WideDup(entry.c_str()); };
  forms.setEntryText = [](const char16_t* text) { entry = text; };
  InstallFormServices(forms);
  EXPECT_EQ(0, SendChatEntry()) << "no chat window";
  EXPECT_TRUE(L().sent.empty());
  Add(u"question", 0);
  entry = u"Héllo";
  EXPECT_EQ(1, SendChatEntry());
  ASSERT_EQ(L().sent.size(), 1u);
  EXPECT_EQ(L().sent[0], ChatFromPeer(coretest::Utf16(std::u16string(u"Héllo\0", 6)))) << "payload 2 × (5 + 1) bytes";
  EXPECT_EQ(entry, u"");
  EXPECT_EQ(Message(0), u"Héllo");
  EXPECT_EQ(core_->chatSenders & 1u, 1u);
  EXPECT_EQ(core_->linkRequestPending, 0) << "reported";
  core_->pendingMessage = WideDup(u"draft");
  EXPECT_EQ(1, SendEmptyChat());
  EXPECT_EQ(L().sent.back(), ChatFromPeer({0, 0}));
  EXPECT_EQ(core_->pendingMessage, nullptr);
  EXPECT_TRUE(g_boxes.empty());
  // Without a link no byte goes, and the report shows message 1361 once per send.
  L() = FakeLink{};
  L().connected = false;
  entry = u"lost";
  EXPECT_EQ(0, SendChatEntry());
  EXPECT_EQ(0, SendEmptyChat());
  EXPECT_TRUE(L().sent.empty());
  const std::u16string usbError = GetLangString(1361);
  EXPECT_EQ(g_boxes, (std::vector<std::u16string>{usbError, usbError}));
  EXPECT_EQ(Message(0), u"lost") << "kept as sent even so";
}

// ---- Polls ----

TEST_F(Classroom, APollRecordIsInstalledOnlyWhenWholeAndRight) {
  struct Case {
    const char* what;
    Bytes record;
    int32_t result;
    uint32_t installedBytes;  // 0: nothing installed
  };
  const Case cases[] = {
      {"a right record of 80 bytes", PollRecord(80, 80, 0x04), 1, 80},
      {"size below the bytes received", PollRecord(96, 88, 0x06), 1, 88},
      {"shorter than 80", PollRecord(79, 79, 0), 0, 0},
      {"size below 80", PollRecord(96, 79, 0), 0, 0},
      {"size beyond the bytes received", PollRecord(96, 97, 0), 0, 0},
      {"a huge size", PollRecord(96, 0xFFFFFFFF, 0), 0, 0},
  };
  for (const Case& c : cases) {
    MemFree(core_->currentPoll);
    core_->currentPoll = nullptr;
    EXPECT_EQ(c.result, Run(PollFromPeer(c.record))) << c.what;
    if (!c.installedBytes) {
      EXPECT_EQ(core_->currentPoll, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(core_->currentPoll, nullptr) << c.what;
    Bytes want(c.record.begin(), c.record.begin() + c.installedBytes);
    want[69] &= uint8_t(~0x04);
    for (int i = 76; i < 80; ++i) want[i] = 0;
    const auto* got = static_cast<const uint8_t*>(core_->currentPoll);
    EXPECT_EQ(Bytes(got, got + c.installedBytes), want) << c.what;
  }
  // Bit 0 of byte 0 set: refused; a wrong check word: refused.
  Bytes answered = PollRecord(80, 80, 0);
  answered[0] |= 1;
  EXPECT_EQ(0, Run(PollFromPeer(answered)));
  Bytes wrong = PollFromPeer(PollRecord(80, 80, 0));
  wrong[8] ^= 0xFF;
  EXPECT_EQ(0, Run(wrong));
  // Bytes 0-3 all 0: the empty record, which ends the poll.
  EXPECT_EQ(1, Run(PollFromPeer(PollRecord(80, 80, 0))));
  ASSERT_NE(core_->currentPoll, nullptr);
  EXPECT_EQ(1, Run(PollFromPeer({0, 0, 0, 0, 9, 9})));
  EXPECT_EQ(core_->currentPoll, nullptr);
  void* empty = ParsePollRecord(Bytes{0, 0, 0, 0}.data(), 4);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(0u, *static_cast<const uint32_t*>(empty));
  EXPECT_EQ(1, CalcState::SetCurrentPoll(core_.get(), empty));
  EXPECT_EQ(core_->currentPoll, nullptr);
}

TEST_F(Classroom, ThePollAnswerIsAnObjectMessageWithNoNameAndThePeersCheckWord) {
  const Bytes data = PollRecord(80, 80, 0x01);
  EXPECT_EQ(1, SendPollRecord(data.data(), uint32_t(data.size())));
  ASSERT_EQ(L().sent.size(), 1u);
  EXPECT_EQ(L().sent[0], PollFromPeer(data)) << "0xF3, type 0, no name, Python's crc_hqx";
  L().connected = false;
  EXPECT_EQ(0, SendPollRecord(data.data(), uint32_t(data.size())));
  EXPECT_EQ(L().sent.size(), 1u);
}

// ---- The poll as the student meets it ----

std::u16string g_entry;

class ClassPoll : public Classroom {
 protected:
  void SetUp() override {
    Classroom::SetUp();
    g_entry.clear();
    core_->flashSilenced = 1;  // a refusal's icon would wait on the frozen clock
    FormServices forms = GetFormServices();
    forms.entryText = [] { return WideDup(g_entry.c_str()); };
    forms.setEntryText = [](const char16_t* text) { g_entry = text; };
    InstallFormServices(forms);
  }
  void TearDown() override {
    Run(PollFromPeer({0, 0, 0, 0}));  // the poll's answer and record freed (LSan)
    Classroom::TearDown();
  }
  static void Send() { ChatKeySet()->keys[4]->action(ChatKeySet()->keys[4], 4); }
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    for (const PollRow& r : Chat()->pollRows)
      rows.push_back(r.choice ? std::u16string(1, char16_t(u'0' + r.choice)) + u":" + r.text : r.text);
    return rows;
  }
  int32_t TapRow(int32_t row) {
    WindowEvent tap;
    tap.type = EVENT_TAP;
    tap.words[0] = PackPoint(40, CHAT_HEADING_HEIGHT + row * GetLineHeight(GetDefaultFontSize()) + 3);
    return Chat()->OnPointer(&tap, 0);
  }
};

TEST_F(ClassPoll, APollIsShownAChoiceIsSentOnceAndTheEmptyRecordEndsIt) {
  Add(u"before the poll", 0);
  delete gChatWindow;
  const Bytes poll = PollWithText(u"How many roots has x^2 + 1?\n0\n1\n2", 0x04);
  EXPECT_EQ(1, Run(PollFromPeer(poll)));
  ASSERT_NE(Chat(), nullptr) << "a poll opens the chat";
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"How many roots has x^2 + 1?", u"1:0", u"2:1", u"3:2",
                                                 u"Reply with your answer, then Send"}));
  EXPECT_TRUE(Chat()->pollRows[0].bold);
  const int32_t lineHeight = GetLineHeight(GetDefaultFontSize());
  EXPECT_EQ(Chat()->PollBandHeight(), 5 * lineHeight + POLL_BAND_RULE);
  EXPECT_EQ(*PollState(Chat()), uint32_t(CHAT_STATE_SENDING));
  // "Send" with nothing chosen or typed sends nothing.
  Send();
  EXPECT_TRUE(L().sent.empty());
  // The heading and the question are no choice; the first choice is.
  EXPECT_EQ(1, TapRow(-1));
  EXPECT_EQ(0, TapRow(0));
  EXPECT_EQ(g_entry, u"");
  // The digit keys pick a choice as well; a digit past the choices picks none.
  WindowEvent three = Key(44), nine = Key(34);
  EXPECT_EQ(1, Chat()->OnKey(&three));
  EXPECT_EQ(g_entry, u"2");
  Chat()->OnKey(&nine);
  EXPECT_EQ(g_entry, u"2");
  EXPECT_EQ(1, TapRow(1));
  EXPECT_EQ(g_entry, u"0");
  Send();
  ASSERT_EQ(L().sent.size(), 1u);
  EXPECT_EQ(L().sent[0], PollFromPeer(AnswerTo(poll, u"0"))) << "the peer's object message, its check word";
  EXPECT_EQ(g_entry, u"") << "the line cleared";
  EXPECT_EQ(std::u16string(core_->pendingMessage), u"0");
  EXPECT_EQ(Rows().back(), u"Your answer: 0");
  EXPECT_EQ(static_cast<const uint8_t*>(core_->currentPoll)[69] & 0x04, 0x04) << "the installed poll answered";
  EXPECT_EQ(core_->linkRequestPending, 0) << "reported";
  EXPECT_EQ(*PollState(Chat()), uint32_t(CHAT_STATE_SENDING | CHAT_STATE_SENT));
  // Answered: "Send" refuses a second answer.
  g_entry = u"2";
  Send();
  EXPECT_EQ(L().sent.size(), 1u);
  // The empty record ends the poll: the band goes, the messages keep the window.
  EXPECT_EQ(1, Run(PollFromPeer({0, 0, 0, 0})));
  EXPECT_EQ(core_->currentPoll, nullptr);
  EXPECT_EQ(core_->pendingMessage, nullptr);
  ASSERT_NE(Chat(), nullptr);
  EXPECT_TRUE(Chat()->pollRows.empty());
  EXPECT_EQ(Chat()->PollBandHeight(), 0);
  EXPECT_EQ(*PollState(Chat()), 0u);
  // With no poll "Send" sends the line as a chat message again.
  Send();
  ASSERT_EQ(L().sent.size(), 2u);
  EXPECT_EQ(L().sent[1], ChatFromPeer(coretest::Utf16(std::u16string(u"2\0", 2))));
}

TEST_F(ClassPoll, ATypedAnswerThatFailsToGoCanBeSentAgain) {
  const Bytes poll = PollWithText(u"Name a prime above 100", 0);
  EXPECT_EQ(1, Run(PollFromPeer(poll)));
  ASSERT_NE(Chat(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Name a prime above 100", u"Reply with your answer, then Send"}));
  g_entry = u"101";
  L().connected = false;
  Send();
  EXPECT_TRUE(L().sent.empty());
  EXPECT_EQ(g_boxes, std::vector<std::u16string>{GetLangString(1361)}) << "the link's error, once";
  EXPECT_EQ(*PollState(Chat()), uint32_t(CHAT_STATE_SENDING)) << "not answered";
  EXPECT_EQ(static_cast<const uint8_t*>(core_->currentPoll)[69] & 0x04, 0);
  EXPECT_EQ(g_entry, u"101") << "the answer kept on the line";
  // The cable back: the same answer goes, kept as the pending message even with the line emptied.
  L().connected = true;
  g_entry.clear();
  Send();
  ASSERT_EQ(L().sent.size(), 1u);
  EXPECT_EQ(L().sent[0], PollFromPeer(AnswerTo(poll, u"101")));
  // A new poll forgets the old answer and may be answered again.
  const Bytes second = PollWithText(u"And below 100?", 0);
  EXPECT_EQ(1, Run(PollFromPeer(second)));
  EXPECT_EQ(core_->pendingMessage, nullptr);
  EXPECT_EQ(*PollState(Chat()), uint32_t(CHAT_STATE_SENDING));
  g_entry = u"97";
  Send();
  ASSERT_EQ(L().sent.size(), 2u);
  EXPECT_EQ(L().sent[1], PollFromPeer(AnswerTo(second, u"97")));
  // A long question keeps three rows, cut; the choices shown are those the room leaves above one
  // line of messages (and the digit keys reach).
  std::u16string many = u"Which of these numbers is prime? Look at each of them carefully, one after the other, and then "
                        u"pick the one you are sure of before the bell rings at the end of the lesson";
  for (int i = 10; i <= 21; ++i) many += u"\n" + std::u16string(1, char16_t(u'A' + i - 10));
  EXPECT_EQ(1, Run(PollFromPeer(PollWithText(many, 0))));
  const std::vector<std::u16string> rows = Rows();
  const int32_t lineHeight = GetLineHeight(GetDefaultFontSize());
  const size_t room = size_t((Chat()->height - CHAT_HEADING_HEIGHT - POLL_BAND_RULE) / lineHeight - 1);
  ASSERT_EQ(rows.size(), room);
  EXPECT_EQ(rows[2].back(), u'\u2026');
  EXPECT_EQ(rows[3], u"1:A");
  EXPECT_EQ(rows[room - 2], std::u16string(1, char16_t(u'0' + room - 4)) + u":" + char16_t(u'A' + room - 5));
  EXPECT_EQ(rows.back(), u"Reply with your answer, then Send");
  EXPECT_LE(Chat()->PollBandHeight(), Chat()->height - CHAT_HEADING_HEIGHT - lineHeight) << "a line for messages";
}

// Flag bit 0 of the record: after installing, the current view is switched to again (every view
// refreshed); a refused switch is deferred and the command answers false.
const void* g_switchedTo = nullptr;
int32_t g_switches = 0;
bool g_refuseSwitch = false;

TEST_F(ClassPoll, TheRefreshFlagSwitchesToTheCurrentViewAgain) {
  const CoreLinks saved = Links();
  CoreLinks links = saved;
  links.isCurrentViewAction = [](int32_t) -> int32_t { return 0; };
  links.switchViewAction = [](const void* record) -> int32_t {
    ++g_switches;
    g_switchedTo = record;
    return g_refuseSwitch ? 0 : 1;
  };
  InstallCoreLinks(links);
  static const int currentRow[8] = {};  // stands for the current view's row
  const auto* current = reinterpret_cast<const AppViewEntry*>(currentRow);
  core_->viewAction = current;
  struct Case {
    const char* what;
    uint8_t flags;
    bool refuse;
    int32_t result, switches;
  };
  const Case cases[] = {
      {"flag clear: installed, no switch", 0x00, false, 1, 0},
      {"flag set: the current view again", 0x01, false, 1, 1},
      {"flag set with other bits", 0x07, false, 1, 1},
      {"flag set, the switch refused", 0x01, true, 0, 1},
  };
  for (const Case& c : cases) {
    g_switches = 0;
    g_switchedTo = nullptr;
    g_refuseSwitch = c.refuse;
    EXPECT_EQ(c.result, Run(PollFromPeer(PollWithText(u"Ready?", c.flags)))) << c.what;
    EXPECT_TRUE(PollIsOpen()) << c.what << ": installed first";
    EXPECT_EQ(g_switches, c.switches) << c.what;
    if (c.switches) {
      EXPECT_EQ(g_switchedTo, current) << c.what;
    }
  }
  ASSERT_EQ(core_->deferredCount, 1u) << "the refused refresh waits for the next view change";
  g_refuseSwitch = false;
  g_switches = 0;
  DeferredEntry entry = core_->deferred[0];
  core_->deferredCount = 0;
  entry.callback(&entry);
  EXPECT_EQ(g_switches, 1) << "run later";
  MemFree(core_->deferred);
  core_->deferred = nullptr;
  core_->deferredCount = core_->deferredCapacity = 0;
  core_->viewAction = nullptr;
  InstallCoreLinks(saved);
}

// Up and Down (a line) and their shifted keys (a page) go on scrolling while held: the desktop's
// repeat after 500 ms, then every 200 ms, on the virtual clock; released, they stop.
TEST_F(Classroom, HeldScrollKeysRepeatOnTheVirtualClock) {
  // Messages of three lines each: more than three pages in all.
  for (int i = 0; i < 32; ++i)
    Add(u"a message long enough to wrap over more than two lines of the chat window " +
            std::u16string(1, char16_t(u'a' + i % 26)),
        i % 2);
  CChat* chat = Chat();
  ASSERT_NE(chat, nullptr);
  const bool wasFrozen = mirel::host::ClockFrozen();
  mirel::host::FreezeClock(true);
  TimerList timers;
  TimerList::Init(&timers);
  TimerList* savedTimers = gTimerList;
  gTimerList = &timers;
  auto advance = [&](uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 50) {
      mirel::host::AdvanceClock(50);
      TimerList::Service(&timers);
    }
  };
  const int32_t line = GetLineHeight(GetDefaultFontSize()), page = chat->height - CHAT_HEADING_HEIGHT;
  const int32_t max = chat->layout.scrollMax;
  ASSERT_GT(max, 3 * page);
  struct Case {
    uint8_t key;
    int32_t from, step;
  };
  const Case cases[] = {{KEY_UP, 0, line}, {KEY_DOWN, max, -line}, {KEY_SHIFT_UP, 0, page}, {KEY_SHIFT_DOWN, max, -page}};
  for (const Case& c : cases) {
    chat->layout.scroll = c.from;
    MarkKeyHeld(int32_t(KeyBitIndex(c.key)));
    WindowEvent e = Key(c.key);
    EXPECT_EQ(1, chat->OnKey(&e));
    EXPECT_EQ(chat->layout.scroll, c.from + c.step) << int(c.key) << ": at once";
    advance(450);
    EXPECT_EQ(chat->layout.scroll, c.from + c.step) << int(c.key) << ": not before 500 ms";
    advance(50);
    EXPECT_EQ(chat->layout.scroll, c.from + 2 * c.step) << int(c.key) << ": at 500 ms";
    advance(200);
    EXPECT_EQ(chat->layout.scroll, c.from + 3 * c.step) << int(c.key) << ": 200 ms later";
    MarkKeyReleased(int32_t(KeyBitIndex(c.key)));
    advance(600);
    EXPECT_EQ(chat->layout.scroll, c.from + 3 * c.step) << int(c.key) << ": released";
    gDesktop->StopKeyRepeat();
  }
  ClearKeyMask();
  gTimerList = savedTimers;
  LockDestroy(&timers.lock);
  mirel::host::FreezeClock(wasFrozen);
}

}  // namespace
}  // namespace linktest
