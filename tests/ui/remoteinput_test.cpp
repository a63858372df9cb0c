// Remote input from the computer link: key buffers, typed text, the pick, the settings reset and
// the focused window's text, with a recording sender.
#include <atomic>
#include <memory>
#include <string>

#include "core/currentsettings.h"
#include "core/exammode.h"
#include "core/persistentblock.h"
#include "core/stringutil.h"
#include "link_test_support.h"
#include "numbers/settingsvars.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"
#include "ui/services/remoteinput.h"
#include "ui/services/screencapture.h"

namespace {

// Feeds byte buffers to the remote input code and checks what the calculator does with them and
// what goes back to the computer. Keys pass through the message queue to RecordKey, installed as
// the dispatch filter, typed text arrives at the focused TitledWindow, and replies are collected
// by Sent(). Both doubles write to the one g_seen, which SetUp clears before each test. State that
// matters at the moment of a key or a title request is copied there at once, as it may have
// changed by the time the call returns.
struct Seen {
  std::vector<uint32_t> keys;
  std::vector<uint32_t> flagsAtKey;
  std::vector<uint32_t> pickAtKey;
  std::vector<std::u16string> texts;
  int32_t paints = 0;
  int32_t paintsAtTitle = -1;
};
Seen g_seen;

// Runs during dispatch, so the flag word and the pick are caught as a key handler would find them;
// entries at the same index of the three lists belong to the same key. Messages of other kinds are
// marked handled too, without being recorded.
int32_t RecordKey(QueueMessage* message, uint8_t* handled) {
  if (message->event.type == EVENT_KEY) {
    g_seen.keys.push_back(EventKeyCode(message->event));
    g_seen.flagsAtKey.push_back(gCalcState->FlagWord());
    g_seen.pickAtKey.push_back(gCalcState->remotePick);
  }
  *handled = 1;
  return 0;  // nothing more to try
}

class TitledWindow : public Cwindow {
 public:
  using Cwindow::Cwindow;
  std::u16string title;
  // Keeps the paint count of this moment, which shows whether painting came before the title was
  // read. At most capacity - 1 units are copied, leaving room for the terminator, and a capacity
  // of 0 writes nothing.
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override {
    g_seen.paintsAtTitle = g_seen.paints;
    int32_t n = 0;
    for (; n + 1 < capacity && n < int32_t(title.size()); ++n) buffer[n] = title[size_t(n)];
    if (capacity > 0) buffer[n] = 0;
    return 1;
  }
  int32_t OnText(WindowEvent* event) override {
    g_seen.texts.emplace_back(EventText(*event));
    return 1;
  }
  int32_t PaintTree() override {
    ++g_seen.paints;
    return Cwindow::PaintTree();
  }
};

class Remote : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    UseCore();
    g_seen = Seen{};
    core->dispatchFilter = RecordKey;
    focus = new TitledWindow(desktop, 0, 0, 100, 50);
    focus->Raise();
    desktop->SetFocus(focus);
  }
  void TearDown() override {
    delete focus;
    LinkTest::TearDown();
  }
  // The buffer run from a heap copy of exactly its size, so that a read past it is caught.
  int32_t Run(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return RemoteKeyBuffer(copy.get(), bytes.size());
  }
  TitledWindow* focus = nullptr;
};

TEST_F(Remote, KeysArePostedAndDispatchedWithTheFlagSet) {
  ASSERT_EQ(core->FlagWord() & FLAGS_NO_BUSY_INDICATOR, 0u);
  desktop->SetFlags(DESKTOP_UNCHANGED, 1);
  EXPECT_EQ(Run({30, 31, 0x20}), 1);
  EXPECT_EQ(g_seen.keys, (std::vector<uint32_t>{30, 31, 0x20}));
  for (uint32_t flags : g_seen.flagsAtKey) EXPECT_TRUE(flags & FLAGS_NO_BUSY_INDICATOR);
  EXPECT_FALSE(desktop->HasFlag(DESKTOP_UNCHANGED));
  RemoteInputEnded();
  EXPECT_EQ(core->FlagWord() & FLAGS_NO_BUSY_INDICATOR, 0u);
}

TEST_F(Remote, TypedTextReachesTheFocusedWindow) {
  // The byte after REMOTE_TEXT counts UTF-8 bytes, not characters: the 3 bytes E2 82 AC become the
  // one unit U+20AC. The 40 lies beyond the second text's 2 bytes and is a key again.
  Run({REMOTE_TEXT, 3, 0xE2, 0x82, 0xAC, REMOTE_TEXT, 2, 'a', 'b', 40});
  EXPECT_EQ(g_seen.texts, (std::vector<std::u16string>{u"\u20AC", u"ab"}));
  EXPECT_EQ(g_seen.keys, (std::vector<uint32_t>{40}));
}

// Commands cut short by the end of the buffer are dropped; nothing past it is read.
TEST_F(Remote, CommandsCutShortAreDropped) {
  const std::vector<std::vector<uint8_t>> cases = {
      {REMOTE_TEXT, 5, 'a', 'b'}, {REMOTE_TEXT}, {7, REMOTE_PICK}, {REMOTE_RESET_SETTINGS}, {REMOTE_CAPTURE}};
  for (const auto& bytes : cases) {
    g_seen = Seen{};
    // Angle 1 is a marker: a settings reset would turn it into 0.
    core->persistent.homeAngle = 1;
    EXPECT_EQ(Run(bytes), 1);
    EXPECT_TRUE(g_seen.texts.empty());
    EXPECT_EQ(core->persistent.homeAngle, 1);
    EXPECT_TRUE(Sent().empty());
  }
  EXPECT_EQ(g_seen.keys, (std::vector<uint32_t>{}));
}

TEST_F(Remote, FocusTextRepaintsThenReplies) {
  focus->title = u"Fn\u00E9";
  desktop->SetFlags(DESKTOP_UNCHANGED, 1);
  Run({REMOTE_FOCUS_TEXT});
  EXPECT_GE(g_seen.paintsAtTitle, 1);
  ASSERT_EQ(Sent().size(), 1u);
  // The 6 is the size of the three units in bytes; they follow low byte first, without a
  // terminator.
  EXPECT_EQ(Sent()[0], (std::vector<uint8_t>{0xFB, 1, 0, 0, 0, 6, 'F', 0, 'n', 0, 0xE9, 0}));
}

TEST_F(Remote, FocusTextIsCutAndMarksTheDesktopUnchanged) {
  focus->title = std::u16string(1500, u'x');
  EXPECT_EQ(SendFocusText(), 1);
  ASSERT_EQ(Sent().size(), 1u);
  // The 1500 units are cut to 1000, which is 2000 bytes after the 6-byte head. With no focused
  // window a reply is still sent, as the head alone with size 0.
  EXPECT_EQ(Sent()[0].size(), 6u + 2000u);
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED));
  desktop->SetFocus(nullptr);
  SendFocusText();
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[1], (std::vector<uint8_t>{0xFB, 1, 0, 0, 0, 0}));
}

int32_t g_casCopies = 0;

TEST_F(Remote, ResetSettings) {
  SetCasSettingsCopier([] { ++g_casCopies; });
  g_casCopies = 0;
  struct Case {
    uint32_t digits;
    int32_t format, digitsAfter;
  };
  // With 0 digits the format becomes 0 and the digit count keeps its old 9; with 5 the format
  // becomes 1 and the count 5.
  for (Case c : {Case{0, 0, 9}, Case{5, 1, 5}}) {
    PersistentBlock& b = core->persistent;
    b.homeAngle = 1, b.homeFormat = 3, b.homeDigits = 9;
    StoreHomeSetting(&b, HomeSetting::Entry, 2);
    SetCurrentNumberFormatWord(1);
    for (uint32_t& w : core->remoteResetBlock) w = 0xABCD;
    Run({REMOTE_RESET_SETTINGS, uint8_t(c.digits)});
    EXPECT_EQ(b.homeAngle, 0);
    EXPECT_EQ(b.homeFormat, c.format);
    EXPECT_EQ(b.homeDigits, c.digitsAfter);
    EXPECT_EQ(ReadHomeSetting(b, HomeSetting::Entry), 0);
    EXPECT_EQ(CurrentNumberFormatWord(), 0u);
    EXPECT_EQ(DecimalMarkChar(), u'.');
    for (uint32_t w : core->remoteResetBlock) EXPECT_EQ(w, 0u);
  }
  EXPECT_EQ(g_casCopies, 2);
  SetCasSettingsCopier(nullptr);
}

TEST_F(Remote, PickIsStoredBeforeKey209) {
  Run({REMOTE_PICK, 17});
  EXPECT_EQ(core->remotePick, 17u);
  EXPECT_EQ(g_seen.keys, (std::vector<uint32_t>{REMOTE_PICK_KEY}));
  // A handler that runs on the key finds 17 already stored; posting the key first could let it
  // read an older pick.
  EXPECT_EQ(g_seen.pickAtKey, (std::vector<uint32_t>{17}));
}

// The main thread is the queue's only reader: a full queue drops the key after 100 tries instead
// of waiting for ever, and what waited is still dispatched.
TEST_F(Remote, PickGivesUpOnAFullQueue) {
  // Counts the keys that fit before the queue refuses, so that the later check can expect exactly
  // these and no pick key.
  int32_t waiting = 0;
  while (MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, 50)) ++waiting;
  // The pick runs on an OS thread of its own, so that the test can move the frozen clock on.
  static std::atomic<uint32_t> spent{0};
  static std::atomic<int32_t> done{0};
  // Both are static so that the captureless thread function can reach them, and so need a reset on
  // each run.
  spent = 0, done = 0;
  mirel::ThreadCreate(
      [](void*) {
        uint32_t before = mirel::TickMs();
        RemotePick(3);
        spent = mirel::TickMs() - before;
        done = 1;
      },
      nullptr);
  // Each step moves the clock by one retry interval; the limit of 1000 steps ends the wait if the
  // pick never gives up.
  for (int32_t k = 0; k < 1000 && !done; ++k) mirel::host::AdvanceClock(REMOTE_PICK_RETRY_MS);
  ASSERT_EQ(done.load(), 1);
  mirel::host::WaitSettled();
  EXPECT_EQ(spent.load(), uint32_t(REMOTE_PICK_TRIES) * REMOTE_PICK_RETRY_MS);
  // The pick is stored although its key was dropped.
  EXPECT_EQ(core->remotePick, 3u);
  EXPECT_EQ(g_seen.keys, std::vector<uint32_t>(size_t(waiting), 50));
  EXPECT_EQ(MessageQueue::WaitingCount(gMessageQueue), 0);
}

// An exam that locks I/O refuses the computer's input and captures silently.
TEST_F(Remote, ExamLockingInputOutputRefusesEverything) {
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  // The bitmap holds 8 features a byte, lowest bit first: a feature numbered 10 would be bit 2 of
  // byte 1.
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_IO / 8] = uint8_t(1u << (EXAM_FEATURE_IO % 8));
  ASSERT_EQ(IsDisabledByExamMode(EXAM_FEATURE_IO), 1);
  core->persistent.homeAngle = 1;
  // A refusal returns 1, just as a run that was carried out does, so it shows only in what did not
  // happen.
  EXPECT_EQ(Run({30, REMOTE_TEXT, 1, 'a', REMOTE_PICK, 4, REMOTE_RESET_SETTINGS, 0, REMOTE_FOCUS_TEXT, REMOTE_CAPTURE, 0}), 1);
  EXPECT_EQ(RemotePick(5), 1);
  EXPECT_EQ(SendFocusText(), 1);
  EXPECT_EQ(CaptureScreen(0), 1);
  EXPECT_TRUE(g_seen.keys.empty());
  EXPECT_TRUE(g_seen.texts.empty());
  EXPECT_EQ(core->remotePick, 0u);
  EXPECT_EQ(core->persistent.homeAngle, 1);
  EXPECT_EQ(core->FlagWord() & FLAGS_NO_BUSY_INDICATOR, 0u);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
