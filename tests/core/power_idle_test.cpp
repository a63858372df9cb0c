// Idle power-off and power-down, with the frozen clock: the state saved, the input pump held
// while the device sleeps, the windows repainted after wake; with an exam in force, the hand-over
// to the OS power-saving state and the wake by the ON key outside the 500-ms guard.
#include <filesystem>
#include <unistd.h>

#include "core/keyboard/inputpump.h"
#include "core/power/power.h"
#include "eventloop_fixture.h"
#include "platform/hw/devices.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;

constexpr uint16_t OS_KEY_ON = 131;
constexpr uint16_t OS_KEY_7 = 2;  // key 7

std::atomic<int> g_redraws{0};
std::atomic<Cwindow*> g_redrawRoot{nullptr};

mirel::OsMessage KeyRecord(uint32_t type, uint16_t osCode) {
  mirel::OsMessage m;
  m.kind = mirel::OSMSG_KEYS;
  m.param = 1;
  m.records[0].type = type;
  m.records[0].code = osCode;
  return m;
}

class PowerIdle : public LoopTest {
 protected:
  FakeWindow focus{"focus"};
  std::filesystem::path flash_;

  void SetUp() override {
    flash_ = std::filesystem::temp_directory_path() /
             ("devicefw-c5-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    LoopTest::SetUp();
    CoreLinks links = FakeLinks();
    links.markTreeForRedraw = [](Cwindow* root) {
      g_redrawRoot = root;
      ++g_redraws;
    };
    InstallCoreLinks(links);
    g_redraws = 0;
    g_redrawRoot = nullptr;
    Fake().focus = &focus;
    core->idleTimer = TimerList::Arm(&list, IDLE_POWER_OFF_MS, AutoPowerOffTick, 0);
  }
  void TearDown() override {
    LoopTest::TearDown();
    std::filesystem::remove_all(flash_);
  }
  const TimerEntry& IdleEntry() { return list.entries[core->idleTimer.load() - 1]; }
};

TEST_F(PowerIdle, IdleTimerPowersDownAndGoesOn) {
  StartLoop();
  Settle();
  AdvanceClock(IDLE_POWER_OFF_MS - 1);
  Settle();
  EXPECT_EQ(0u, mirel::host::PowerDownCount());
  AdvanceClock(1);
  Settle();
  EXPECT_EQ(1u, mirel::host::PowerDownCount());
  // The same timer goes on with a full period from the wake.
  ASSERT_GE(core->idleTimer.load(), 1);
  EXPECT_EQ(IDLE_POWER_OFF_MS, IdleEntry().period);
  EXPECT_EQ(2 * IDLE_POWER_OFF_MS, IdleEntry().due);
  EXPECT_EQ(1, g_redraws.load());
  EXPECT_EQ(Fake().desktop.W(), g_redrawRoot.load());
  AdvanceClock(IDLE_POWER_OFF_MS);
  Settle();
  EXPECT_EQ(2u, mirel::host::PowerDownCount());
}

TEST_F(PowerIdle, WakeLeavesNoKeyHeldAnEmptyQueueAndClearedPowerBytes) {
  for (int k : {7, 46, 50}) MarkKeyHeld(k);
  Post(&focus, EVENT_KEY, 7);
  for (uint8_t& b : core->powerState) b = 1;
  core->criticalBattery = 1;
  core->refusalIconOff = 1;
  EXPECT_EQ(IDLE_POWER_OFF_MS, AutoPowerOffTick(core->idleTimer, 0));
  EXPECT_EQ(1u, mirel::host::PowerDownCount());
  EXPECT_EQ(0u, GetKeyMask());
  EXPECT_EQ(nullptr, MessageQueue::Peek(&queue));
  EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0, 0}), std::vector<int>(core->powerState, core->powerState + 6));
  EXPECT_EQ(0, core->criticalBattery);
  EXPECT_EQ(0, core->refusalIconOff);
  EXPECT_EQ(1, g_redraws.load());
}

// While the device sleeps the pump takes nothing from the OS: a key that comes then is handled
// after the wake, so the wake's flush does not lose it.
TEST_F(PowerIdle, InputPumpIsSuspendedWhileAsleep) {
  mirel::host::SetPowerDownMode(mirel::host::PowerDownMode::Block);
  StartInputPump();
  pump = true;
  StartLoop();
  Settle();
  AdvanceClock(IDLE_POWER_OFF_MS);
  Settle();
  ASSERT_TRUE(mirel::host::PoweredDown());
  ASSERT_TRUE(mirel::host::PushKey(OS_KEY_7, true));
  Settle();
  EXPECT_EQ(1u, mirel::host::InboxSize());
  EXPECT_TRUE(focus.KeyCodes().empty());
  mirel::host::Wake();
  Settle();
  EXPECT_FALSE(mirel::host::PoweredDown());
  EXPECT_EQ(0u, mirel::host::InboxSize());
  EXPECT_EQ(std::vector<uint32_t>{7}, focus.KeyCodes());
  EXPECT_EQ(1, g_redraws.load());
}

// With an exam in force the idle timer hands over to the OS power-saving state: no power-down,
// no save, the timer stops.
TEST_F(PowerIdle, ExamInForceHandsOverInsteadOfPoweringDown) {
  core->examBlock[0] = 1;
  StartLoop();
  Settle();
  AdvanceClock(IDLE_POWER_OFF_MS);
  Settle();
  EXPECT_EQ(0u, mirel::host::PowerDownCount());
  EXPECT_TRUE(mirel::host::InPowerSaving());
  EXPECT_EQ(IDLE_TIMER_HANDED_OVER, core->idleTimer.load());
  EXPECT_EQ(IDLE_POWER_OFF_MS + WAKE_GUARD_MS, core->wakeGuard.load());
  for (const TimerEntry& e : list.entries) EXPECT_EQ(0u, e.period);  // the idle timer is gone
  EXPECT_FALSE(std::filesystem::exists(flash_ / "C" / "DATA" / "calc.settings"));
  EXPECT_EQ(0, g_redraws.load());
}

// ON released within 500 ms of the hand-over does nothing; later it wakes the calculator with a
// fresh idle timer.
TEST_F(PowerIdle, OnReleaseWakesOnlyOutsideTheGuard) {
  struct Case {
    uint32_t after;
    bool wakes;
  } cases[] = {{1, false}, {250, false}, {499, false}, {501, true}, {2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    mirel::host::Reset();
    core->examBlock[0] = 1;
    core->idleTimer = TimerList::Arm(&list, IDLE_POWER_OFF_MS, AutoPowerOffTick, 0);
    AdvanceClock(IDLE_POWER_OFF_MS);
    TimerList::Service(&list);
    ASSERT_EQ(IDLE_TIMER_HANDED_OVER, core->idleTimer.load());
    AdvanceClock(c.after);
    uint32_t now = mirel::TickMs();
    PumpOsMessage(KeyRecord(mirel::INPUT_KEY_PRESS, OS_KEY_ON));
    PumpOsMessage(KeyRecord(mirel::INPUT_KEY_RELEASE, OS_KEY_ON));
    EXPECT_EQ(!c.wakes, mirel::host::InPowerSaving());
    if (c.wakes) {
      ASSERT_GE(core->idleTimer.load(), 1);
      EXPECT_EQ(IDLE_POWER_OFF_MS, IdleEntry().period);
      EXPECT_EQ(now + IDLE_POWER_OFF_MS, IdleEntry().due);
      EXPECT_EQ(now + WAKE_GUARD_MS, core->wakeGuard.load());
      TimerList::Kill(&list, core->idleTimer);
    } else {
      EXPECT_EQ(IDLE_TIMER_HANDED_OVER, core->idleTimer.load());
    }
    EXPECT_EQ(nullptr, MessageQueue::Peek(&queue));  // the press was not posted while handed over
  }
}

// Power-down asked for (shift with ON, a request) with an exam in force: the idle timer is
// killed and the calculator goes to the power-saving state.
TEST_F(PowerIdle, PowerDownWithExamHandsOver) {
  core->examBlock[0] = 1;
  AdvanceClock(1234);
  CalcState::PowerDown(core, 0);
  EXPECT_EQ(0u, mirel::host::PowerDownCount());
  EXPECT_TRUE(mirel::host::InPowerSaving());
  EXPECT_EQ(IDLE_TIMER_HANDED_OVER, core->idleTimer.load());
  EXPECT_EQ(1234u + WAKE_GUARD_MS, core->wakeGuard.load());
  for (const TimerEntry& e : list.entries) EXPECT_EQ(0u, e.period);
}

TEST_F(PowerIdle, CancelAndEnsureIdleTimer) {
  int32_t h = core->idleTimer;
  CancelPowerOffTimer(core);
  EXPECT_EQ(IDLE_TIMER_NONE, core->idleTimer.load());
  EXPECT_EQ(0u, list.entries[h - 1].period);
  CancelPowerOffTimer(core);  // nothing armed: stays −1
  EXPECT_EQ(IDLE_TIMER_NONE, core->idleTimer.load());
  AdvanceClock(40);
  int32_t again = EnsureIdleTimer();
  ASSERT_GE(again, 1);
  EXPECT_EQ(again, core->idleTimer.load());
  EXPECT_EQ(40u + IDLE_POWER_OFF_MS, IdleEntry().due);
  EXPECT_EQ(again, EnsureIdleTimer());  // armed already: the same one
  int used = 0;
  for (const TimerEntry& e : list.entries) used += e.period != 0;
  EXPECT_EQ(1, used);
}

TEST_F(PowerIdle, BrightnessIsAppliedOnlyUpToTheBackLightsMaximum) {
  struct Case {
    uint32_t maximum, level;
    bool applied;
  } cases[] = {{3, 0, true}, {3, 3, true}, {3, 4, false}, {1, 2, false}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maximum << " " << c.level);
    mirel::host::Reset();
    hw::BacklightSetMaximum(c.maximum);
    SetBrightness(c.level);
    int32_t a = -1, b = -1;
    EXPECT_EQ(c.applied, mirel::host::PlatformOptionValue(6, &a, &b));
    if (c.applied) {
      EXPECT_EQ((std::vector<int32_t>{2, int32_t(c.level)}), (std::vector<int32_t>{a, b}));
    }
  }
}

}  // namespace
}  // namespace looptest
