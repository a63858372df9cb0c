// The RTC alarm under the simulated clock registers and the frozen clock: due at the next
// multiple of ten seconds, then every ten seconds, the hook in interrupt context.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/power/power.h"
#include "platform/hw/rtc.h"
#include "platform/mirel/mirel_host.h"

namespace {

std::mutex g_mutex;
std::vector<int> g_fired;  // the clock's second at each call of the hook

void RecordSecond() {
  mirel::ClockRecord r;
  mirel::ClockRead(&r);
  std::lock_guard<std::mutex> guard(g_mutex);
  g_fired.push_back(r.second);
}

std::vector<int> Fired() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_fired;
}

class PowerAlarm : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    std::lock_guard<std::mutex> guard(g_mutex);
    g_fired.clear();
  }
  void TearDown() override {
    RtcAlarmSetHook(nullptr);
    mirel::host::Reset();
  }
};

TEST_F(PowerAlarm, FallsDueAtTheNextMultipleOfTenSeconds) {
  struct Case {
    int installedAt;
    uint32_t alarmRegister;
    int firstSecond;
    uint32_t secondsToFirst;
  } cases[] = {
      {57, 0x00, 0, 3}, {23, 0x30, 30, 7}, {0, 0x10, 10, 10}, {9, 0x10, 10, 1}, {50, 0x00, 0, 10}, {40, 0x50, 50, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installedAt);
    mirel::host::Reset();
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      g_fired.clear();
    }
    ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 14, 9, 41, c.installedAt));
    RtcAlarmInstall(RecordSecond);
    EXPECT_EQ(c.alarmRegister, hw::RtcRead(hw::RTC_ALARM_SECONDS));
    EXPECT_EQ(hw::RTC_ALARM_COMPARE_SECONDS | hw::RTC_ALARM_ENABLE, hw::RtcRead(hw::RTC_ALARM_CONTROL));
    mirel::host::AdvanceClock((c.secondsToFirst - 1) * 1000 + 999);
    EXPECT_TRUE(Fired().empty()) << "early";
    mirel::host::AdvanceClock(1);
    EXPECT_EQ(std::vector<int>{c.firstSecond}, Fired());
    // Then every ten seconds; the handler closes the clock after re-arming it.
    mirel::host::AdvanceClock(30000);
    std::vector<int> want;
    for (int k = 0; k < 4; ++k) want.push_back((c.firstSecond + 10 * k) % 60);
    EXPECT_EQ(want, Fired());
    EXPECT_EQ(0u, hw::RtcRead(hw::RTC_CONTROL) & hw::RTC_CONTROL_OPEN);
  }
}

TEST_F(PowerAlarm, InstalledAtFiftySevenFiresAtTheNextMinute) {
  ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 14, 9, 41, 57));
  RtcAlarmInstall(RecordSecond);
  mirel::host::AdvanceClock(3000);
  mirel::ClockRecord r;
  mirel::ClockRead(&r);
  EXPECT_EQ(42, r.minute);
  EXPECT_EQ(std::vector<int>{0}, Fired());
}

// A null hook: the alarm keeps running and calls nothing; a hook set later is called from then on.
TEST_F(PowerAlarm, NullHookAndHookSetLater) {
  ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 14, 9, 41, 5));
  RtcAlarmInstall(nullptr);
  EXPECT_EQ(nullptr, RtcAlarmCurrentHook());
  mirel::host::AdvanceClock(10000);
  EXPECT_TRUE(Fired().empty());
  EXPECT_TRUE(hw::RtcAlarmArmed());
  RtcAlarmSetHook(RecordSecond);
  mirel::host::AdvanceClock(10000);
  EXPECT_EQ(std::vector<int>{20}, Fired());
}

}  // namespace
