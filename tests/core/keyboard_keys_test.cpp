// Key state, the key codes windows see after shift and alpha, the global combinations and the
// input pump's keys, notices and wake from the power-saving state.
#include "core/keyboard/globalkeys.h"
#include "core/keyboard/inputpump.h"
#include "core/power/power.h"
#include "eventloop_fixture.h"
#include "platform/hw/devices.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;

// Follows key presses from OS records to the codes that the focused window sees. The fixture
// installs GlobalKeyHandler as the queue's hook and one fake window as the focus; the hook moves
// codes between planes according to shift and alpha and takes the global combinations out. Type
// plays the pump's part: it marks a key held, posts and dispatches it, and releases it only then,
// so the hook sees the key mask of a real press. The later tests feed PumpOsMessage by hand under
// a settable clock, and the last one runs the pump thread and the loop together.
class KeysTest : public LoopTest {
 protected:
  FakeWindow focus{"focus"};
  void SetUp() override {
    LoopTest::SetUp();
    Fake().focus = &focus;
    queue.hook = GlobalKeyHandler;
  }
  // Presses and releases each key as the pump does, then dispatches: the codes the focus got.
  std::vector<uint32_t> Type(const std::vector<int>& keys) {
    for (int k : keys) {
      MarkKeyHeld(k);
      MessageQueue::Post(&queue, nullptr, EVENT_KEY, static_cast<uint32_t>(k));
      // Dispatching must come before the release, because the combinations look at which keys are
      // held at that moment.
      MessageQueue::Dispatch(&queue, core->dispatchFilter);
      MarkKeyReleased(k);
    }
    // The codes gathered since the focus window's events were last cleared, not just those of this
    // call.
    return focus.KeyCodes();
  }
};

TEST_F(KeysTest, KeyMaskAndBreakFlag) {
  EXPECT_EQ(0u, GetKeyMask());
  MarkKeyHeld(7);
  MarkKeyHeld(50);
  EXPECT_EQ(1, IsKeyDown(7));
  EXPECT_EQ(0, IsKeyDown(8));
  // Key k is bit k of the 64-bit mask.
  EXPECT_EQ((uint64_t{1} << 7) | (uint64_t{1} << 50), GetKeyMask());
  EXPECT_EQ(0, BreakRequested());
  MarkKeyHeld(KEY_ON);
  EXPECT_EQ(1, BreakRequested());
  MarkKeyReleased(KEY_ON);
  EXPECT_EQ(0, IsKeyDown(KEY_ON));
  EXPECT_EQ(1, BreakRequested());  // only the loop clears it
  // Numbers outside the mask, below 0 or from 64 on, count as not held.
  EXPECT_EQ(0, IsKeyDown(-1));
  EXPECT_EQ(0, IsKeyDown(64));
}

TEST_F(KeysTest, OsKeyCodes) {
  // -1 answers a code that belongs to no key, such as 0, 6 or 0xE048, the neighbour of the
  // accepted 0xE047.
  struct Case {
    uint32_t os;
    int32_t key;
  } cases[] = {{177, 0}, {145, 1}, {3, 2}, {149, 3}, {1, 4}, {0xE047, 5}, {12, 19}, {84, 35}, {182, 36},
               {139, 41}, {183, 45}, {131, 46}, {185, 50}, {0, -1}, {6, -1}, {191, -1}, {0xE048, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.key, KeyFromOsCode(c.os)) << c.os;
}

TEST_F(KeysTest, TranslatedCodes) {
  // Keys 41, 36 and 46 are shift, alpha and ON. Shift adds 51 (7 gives 58), alpha adds 102 (14
  // gives 116) and both together add 153 (14 gives 167). Key 12 is an exception: with both it gets
  // the shift's 51 alone, 12 + 51 = 63.
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"plain", {7}, {7}},
      {"shift then 7", {41, 7}, {58}},
      {"shift twice cancels", {41, 41, 7}, {7}},
      {"shift lasts one key", {41, 7, 7}, {58, 7}},
      {"alpha then 14", {36, 14}, {116}},
      {"alpha lasts one key", {36, 14, 15}, {116, 15}},
      {"shift alpha: lower case once", {41, 36, 14, 14}, {167, 14}},
      {"alpha twice locks", {36, 36, 14, 15}, {116, 117}},
      {"alpha three times unlocks", {36, 36, 36, 14}, {14}},
      {"locked, shifted letter: other case", {36, 36, 41, 14}, {167}},
      {"locked, shift alpha flips the case", {36, 36, 41, 36, 14, 15}, {167, 168}},
      {"alpha, shift alpha: lower-case lock", {36, 41, 36, 14, 15}, {167, 168}},
      {"non-letter under alpha", {36, 0}, {0}},
      {"non-letter shifted", {41, 0}, {51}},
      {"ON shifted is 97: power off, consumed", {41, 46}, {}},
      {"key 2 under lock is a non-letter", {36, 36, 2}, {2}},
      {"key 2 under lock, shifted", {36, 36, 41, 2}, {53}},
      {"key 2 with alpha", {36, 2}, {104}},
      {"key 12 with shift stops at 63", {41, 36, 12}, {63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    focus.events.clear();
    // Modifiers outlast a case: after "alpha twice locks" the lock would still be on and change
    // the next case's codes.
    core->shift = core->alpha = core->alphaLock = core->lowerCase = 0;
    EXPECT_EQ(c.codes, Type(c.keys));
  }
}

TEST_F(KeysTest, HeldShiftKeyShiftsWithoutLatching) {
  MarkKeyHeld(KEY_SHIFT);
  // No shift press was posted here, so 58 = 7 + 51 comes from the key mask alone, and after the
  // release 7 arrives plain again.
  EXPECT_EQ((std::vector<uint32_t>{58}), Type({7}));
  MarkKeyReleased(KEY_SHIFT);
  focus.events.clear();
  EXPECT_EQ((std::vector<uint32_t>{7}), Type({7}));
}

TEST_F(KeysTest, ModifierKeysAskForTheIndicatorRedraw) {
  Type({41});
  // Masked, so that other refresh flags the desktop may carry do not matter.
  EXPECT_EQ(DESKTOP_KEYS_REFRESH, Fake().desktop.flags.load() & DESKTOP_KEYS_REFRESH);
  EXPECT_EQ(1, core->shift);
  EXPECT_TRUE(focus.Events().empty());
}

TEST_F(KeysTest, BrightnessWithOn) {
  hw::BacklightSetMaximum(3);
  struct Case {
    uint32_t level;
    int key;
    uint32_t after;
  } cases[] = {{3, 50, 3}, {0, 45, 0}, {1, 50, 2}, {2, 45, 1}};
  // With the maximum at 3, key 50 at level 3 and key 45 at level 0 must stay where they are; the
  // other two cases move one step.
  for (const Case& c : cases) {
    core->persistent.brightness = c.level;
    // ON is only marked held, not posted, so the one key to dispatch is the brightness key.
    MarkKeyHeld(KEY_ON);
    EXPECT_TRUE(Type({c.key}).empty());
    MarkKeyReleased(KEY_ON);
    EXPECT_EQ(c.after, core->persistent.brightness);
    int32_t a = 0, b = 0;
    // Reads the level back from the platform, to show that it went there and not just into the
    // stored setting.
    ASSERT_TRUE(mirel::host::PlatformOptionValue(6, &a, &b));
    EXPECT_EQ(static_cast<int32_t>(c.after), b);
  }
  EXPECT_EQ((std::vector<uint32_t>{50}), Type({50}));  // without ON an ordinary key
}

TEST_F(KeysTest, TerminalWithOnAndOtherSystemCodes) {
  EXPECT_EQ((std::vector<uint32_t>{35}), Type({35}));
  MarkKeyHeld(KEY_ON);
  Type({35});
  EXPECT_EQ(1, Fake().terminalShown.load());
  MarkKeyReleased(KEY_ON);
  focus.events.clear();
  Post(nullptr, EVENT_KEY, KEY_CODE_NOTHING);
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_TRUE(focus.Events().empty());
}

TEST_F(KeysTest, UserKeyboardModeSteps) {
  // Four steps from mode 0 show the wrap: 1, 2, back to 0, then 1 again.
  for (uint8_t expected : {1, 2, 0, 1}) {
    Type({41, 3});
    EXPECT_EQ(expected, core->persistent.userKeyboard);
  }
  EXPECT_TRUE(focus.Events().empty());
}

TEST_F(KeysTest, SoftKeyTapsTheMenuBar) {
  FakeWindow bar("bar");
  Fake().desktop.Add(&bar, 0, 219, 320, 21);
  // The taps lie 53 pixels apart from x = 26 on, so code 212 taps at 26 + 53 * 2 = 132, the x
  // expected below.
  for (int code = KEY_CODE_SOFT_FIRST; code <= KEY_CODE_SOFT_LAST; ++code) EXPECT_EQ(26 + 53 * (code - 210), SoftKeyTapX(code));
  // A finger's touch first, which leaves contact 0 marked active.
  TrackTouchContact(100, 230, 0, mirel::TickMs());
  TrackTouchContact(TOUCH_NONE, 0, 0, mirel::TickMs());
  while (MessageQueue::WaitingCount(&queue)) MessageQueue::Dispatch(&queue, nullptr);
  // The finger's touch at y = 230 fell on the bar too, which spans 219 to 239, so its events have
  // to go before the soft key's are counted.
  bar.events.clear();
  Post(nullptr, EVENT_KEY, 212);
  MessageQueue::Dispatch(&queue, nullptr);
  // A soft key gives a lone tap, without the pointer-down and pointer-up events of a finger.
  ASSERT_EQ(1u, bar.Events().size());
  const WindowEvent e = bar.Events()[0];
  EXPECT_EQ(EVENT_TAP, e.type);
  EXPECT_EQ(132, EventX(e));
  EXPECT_EQ(229 - 219, EventY(e));  // in the bar's own coordinates
  TouchContact c;
  ASSERT_TRUE(TouchContactCopy(0, &c));
  EXPECT_EQ(TOUCH_STATE_PRESSED, c.state);
  EXPECT_EQ(0, c.active) << "no finger holds a soft-key code's press";
  EXPECT_EQ(bar.W(), c.window);
  EXPECT_TRUE(focus.Events().empty());
}

TEST_F(KeysTest, GlobalCombinations) {
  struct Case {
    std::vector<int> held;
    int key;
    bool reaches;
    int special;
  } cases[] = {
      {{3, 46}, 3, false, 0},
      {{4, 46}, 4, false, 1},
      {{18, 46}, 18, false, 1},
      {{4}, 4, true, 0},
      {{4, 18, 46}, 18, true, 0},  // not exactly the pair
  };
  for (const Case& c : cases) {
    // Held keys carry over between cases, and a combination needs exactly its two keys in the
    // mask.
    ClearKeyMask();
    focus.events.clear();
    Fake().specialView = 0;
    for (int k : c.held) MarkKeyHeld(k);
    // Posted directly and not through Type, which would release the key and disturb the held set.
    Post(nullptr, EVENT_KEY, static_cast<uint32_t>(c.key));
    MessageQueue::Dispatch(&queue, nullptr);
    EXPECT_EQ(c.reaches, !focus.Events().empty()) << c.key;
    EXPECT_EQ(c.special, Fake().specialView.load()) << c.key;
  }
}

TEST_F(KeysTest, HomeWalkCancelsUntilTheHomeListHasTheFocus) {
  // Static, so the lambdas below can count in it without a capture; that is also why it is zeroed
  // separately on each run.
  static int cancels;
  cancels = 0;
  CoreLinks links = FakeLinks();
  links.cancel = [](Cwindow*, Cwindow*) -> int32_t {
    ++cancels;
    return 1;
  };
  // Turns true after the third cancel, so the walk has to ask again after each one to stop at
  // three.
  links.focusIsIdleHomeList = []() -> int32_t { return cancels >= 3; };
  InstallCoreLinks(links);
  core->loopDepth = 1;
  Post(nullptr, EVENT_KEY, KEY_CODE_HOME_WALK);
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_EQ(3, cancels);
  // Having reached the list, the walk hands the focus the plain home code.
  EXPECT_EQ((std::vector<uint32_t>{KEY_CODE_HOME}), focus.KeyCodes());
  EXPECT_EQ(0, Fake().refusals.load());
  core->loopDepth = 2;  // in a nested loop the walk is refused
  Post(nullptr, EVENT_KEY, KEY_CODE_HOME_WALK);
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_EQ(1, Fake().refusals.load());
  core->loopDepth = 0;
}

// ---- The input pump ----

mirel::OsMessage KeyMessage(uint32_t type, uint16_t osCode) {
  mirel::OsMessage m;
  m.kind = mirel::OSMSG_KEYS;
  m.param = 1;
  m.records[0].type = type;
  m.records[0].code = osCode;
  return m;
}

TEST_F(KeysTest, PumpMarksKeysAndPostsPresses) {
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_PRESS, 2));  // key 7
  EXPECT_EQ(1, IsKeyDown(7));
  ASSERT_EQ(1, MessageQueue::WaitingCount(&queue));
  // A null target leaves the choice of window to the dispatch, which gives the key to whichever
  // has the focus then.
  EXPECT_EQ(nullptr, MessageQueue::Peek(&queue)->target);
  // The pump posts the bare key number; shift and alpha are applied later by the hook.
  EXPECT_EQ(7u, MessageQueue::Peek(&queue)->event.words[0]);
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_RELEASE, 2));
  EXPECT_EQ(0, IsKeyDown(7));
  // The release changed the mask but queued nothing, so the press is still the one message.
  EXPECT_EQ(1, MessageQueue::WaitingCount(&queue));
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_PRESS, 6));  // no key
  EXPECT_EQ(1, MessageQueue::WaitingCount(&queue));
}

TEST_F(KeysTest, PumpWakesFromPowerSavingOnOnReleaseOutsideTheGuard) {
  core->idleTimer = IDLE_TIMER_HANDED_OVER;
  mirel::PowerSavingEnter();
  AdvanceClock(1000);
  // The guard is a point in time: the clock stands at 1000, and ON releases before 1500 are
  // ignored.
  core->wakeGuard = 1000 + 500;  // just handed over
  // A held key and a waiting message from before the wake, there to show that waking discards
  // both.
  MarkKeyHeld(9);
  Post(nullptr, EVENT_KEY, 1);
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_PRESS, 2));  // ignored while handed over
  EXPECT_EQ(0, IsKeyDown(7));
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_RELEASE, 131));  // ON within the guard: nothing
  EXPECT_TRUE(mirel::host::InPowerSaving());
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_RELEASE, 2));  // other keys: nothing
  EXPECT_EQ(IDLE_TIMER_HANDED_OVER, core->idleTimer.load());
  // The clock now equals the guard's end, which already counts as outside it.
  AdvanceClock(500);
  PumpOsMessage(KeyMessage(mirel::INPUT_KEY_RELEASE, 131));
  EXPECT_FALSE(mirel::host::InPowerSaving());
  int32_t h = core->idleTimer;
  ASSERT_GE(h, 1);
  // Timer handles start at 1, so handle h is entry h - 1. Its time runs from the wake at 1500.
  EXPECT_EQ(1500 + IDLE_POWER_OFF_MS, list.entries[h - 1].due);
  EXPECT_EQ(0u, GetKeyMask());
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
  // Waking sets a new guard of 500 ms: 1500 + 500 = 2000.
  EXPECT_EQ(2000u, core->wakeGuard.load());
}

TEST_F(KeysTest, PumpNotices) {
  struct Case {
    uint32_t code;
    uint8_t attached;
    bool request;
  } cases[] = {{0x2B, 1, true}, {0x2C, 0, true}, {0x2D, 1, true}, {0x24, 0, true}, {0x25, 0, false}};
  for (const Case& c : cases) {
    core->powerDownRequest = 0;
    // Starts the flag opposite to the expected value, so that a notice which fails to set it
    // shows.
    NetworkAttachedFlag = c.attached ? 0 : 1;
    // Code 0x25 must leave the flag alone, so here it starts at the expected 0.
    if (c.code == 0x25) NetworkAttachedFlag = 0;
    mirel::OsMessage m;
    m.kind = mirel::OSMSG_NOTICE;
    m.param = c.code;
    PumpOsMessage(m);
    EXPECT_EQ(c.attached, NetworkAttachedFlag.load()) << c.code;
    EXPECT_EQ(c.request, core->powerDownRequest.load() != 0) << c.code;
  }
  EXPECT_GE(core->idleTimer.load(), 1);  // the cable went: the idle timer runs again
  std::lock_guard<std::mutex> g(Fake().mutex);
  // Five codes went in and four were passed on; the last recorded is 0x24, so 0x25 was not.
  EXPECT_EQ(4u, Fake().notices.size());
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{0x3000, 0x24}), Fake().notices.back());
}

TEST_F(KeysTest, PumpPowerMessageRequestsPowerDown) {
  mirel::OsMessage m;
  m.kind = mirel::OSMSG_POWER;
  PumpOsMessage(m);
  EXPECT_EQ(1, core->powerDownRequest.load());
}

// OS key records through the pump thread and the loop to the focused window.
TEST_F(KeysTest, ScriptedKeysReachTheFocusedWindowTranslated) {
  StartInputPump();
  pump = true;
  StartLoop();
  Settle();
  struct Step {
    uint16_t os;
  } script[] = {{139}, {2}, {182}, {65}, {139}, {182}, {65}, {182}, {182}, {65}, {66}, {131}};
  // Settling after each half lets the pump thread and the loop finish one record before the next,
  // so that presses cannot overlap.
  for (const Step& s : script) {
    mirel::host::PushKey(s.os, true);
    Settle();
    mirel::host::PushKey(s.os, false);
    Settle();
  }
  // shift 7, alpha 14, shift-alpha 14, alpha-lock 14 15, ON
  EXPECT_EQ((std::vector<uint32_t>{58, 116, 167, 116, 117, 46}), focus.KeyCodes());
  EXPECT_EQ(0, BreakRequested());  // set by ON, cleared by the next turn
  EXPECT_EQ(0u, GetKeyMask());
}

}  // namespace
}  // namespace looptest
