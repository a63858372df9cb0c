// The battery level from the scripted battery device: the earliest call, readings in quarters,
// external power and the OS battery state.
#include <gtest/gtest.h>

#include <vector>

#include "core/power/power.h"
#include "platform/hw/devices.h"
#include "platform/mirel/mirel_host.h"

namespace {

struct Flags {
  uint8_t low = 0, criticallyLow = 0, critical = 0, external = 0;
};

class PowerBattery : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    ReadBatteryLevelReset();
  }
  void TearDown() override {
    ReadBatteryLevelReset();
    mirel::host::Reset();
  }

 public:
  uint32_t Read() { return ReadBatteryLevel(&f.low, &f.criticallyLow, &f.critical, &f.external); }
  Flags f;
};

// One reading a step: the device as scripted, then the level the call gives.
struct Step {
  int16_t quarters;
  bool external;
  uint32_t level;
};

void RunSteps(PowerBattery* t, const std::vector<Step>& steps, uint32_t (PowerBattery::*read)()) {
  for (size_t i = 0; i < steps.size(); ++i) {
    hw::BatterySet(steps[i].quarters, steps[i].external);
    EXPECT_EQ(steps[i].level, (t->*read)()) << "reading " << i;
  }
}

TEST_F(PowerBattery, EarliestCallClearsTheFlagsAndReadsNothing) {
  f = {1, 1, 1, 1};
  hw::BatterySet(1, false);
  EXPECT_EQ(100u, Read());  // opens the device; the reading begins with the next call
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{f.low, f.criticallyLow, f.critical, f.external}));
  EXPECT_EQ(25u, Read());
}

TEST_F(PowerBattery, LevelOnlyFallsUntilFull) {
  struct Case {
    const char* name;
    std::vector<Step> steps;  // after the earliest call
  } cases[] = {
      {"3 then 4", {{3, false, 75}, {4, false, 100}}},
      {"3, 2, then 3", {{3, false, 75}, {2, false, 50}, {3, false, 50}}},
      {"full resets", {{1, false, 25}, {3, false, 25}, {4, false, 100}, {3, false, 75}}},
      {"empty", {{0, false, 0}, {2, false, 0}}},
      {"below empty", {{-3, false, 0}}},
      {"above full is no full reading", {{2, false, 50}, {5, false, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadBatteryLevelReset();
    f = {};
    EXPECT_EQ(100u, Read());
    RunSteps(this, c.steps, &PowerBattery::Read);
  }
}

TEST_F(PowerBattery, ExternalPowerIsFullAndClearsTheWarnings) {
  EXPECT_EQ(100u, Read());
  hw::BatterySet(1, false);
  mirel::host::SetBatteryState(mirel::BATTERY_CRITICAL);
  EXPECT_EQ(25u, Read());
  f.critical = 1;  // the title bar showed the warning
  EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), (std::vector<int>{f.low, f.criticallyLow, f.critical, f.external}));
  hw::BatterySet(1, true);  // the charge says a quarter; external power wins
  EXPECT_EQ(100u, Read());
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), (std::vector<int>{f.low, f.criticallyLow, f.critical, f.external}));
  // Back on battery: the level falls again from full; the OS state is asked again.
  hw::BatterySet(2, false);
  mirel::host::SetBatteryState(0);
  EXPECT_EQ(50u, Read());
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{f.low, f.criticallyLow, f.critical, f.external}));
}

TEST_F(PowerBattery, OsBatteryStateSetsTheWarningFlags) {
  struct Case {
    int32_t state;
    Flags before;
    Flags after;
  } cases[] = {
      {0, {1, 0, 0, 0}, {1, 0, 0, 0}},                       // nothing changes
      {mirel::BATTERY_LOW, {0, 0, 0, 0}, {1, 0, 0, 0}},
      {mirel::BATTERY_LOW, {0, 1, 0, 0}, {0, 1, 0, 0}},      // critically low stays, no low flag
      {mirel::BATTERY_CRITICAL, {1, 0, 0, 0}, {0, 1, 0, 0}},
      {-3, {0, 0, 1, 0}, {0, 0, 1, 0}},
  };
  Read();
  hw::BatterySet(2, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    mirel::host::SetBatteryState(c.state);
    f = c.before;
    EXPECT_EQ(50u, Read());
    EXPECT_EQ((std::vector<int>{c.after.low, c.after.criticallyLow, c.after.critical, c.after.external}),
              (std::vector<int>{f.low, f.criticallyLow, f.critical, f.external}));
  }
}

// A full reading clears the warnings; the OS battery state is applied after it.
TEST_F(PowerBattery, FullReadingClearsThenOsStateApplies) {
  Read();
  f = {1, 1, 1, 0};
  hw::BatterySet(4, false);
  mirel::host::SetBatteryState(0);
  EXPECT_EQ(100u, Read());
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{f.low, f.criticallyLow, f.critical, f.external}));
  mirel::host::SetBatteryState(mirel::BATTERY_LOW);
  EXPECT_EQ(100u, Read());
  EXPECT_EQ(1, f.low);
}

// A status that cannot be read keeps the level and the flags.
TEST_F(PowerBattery, UnreadableStatusKeepsTheLevel) {
  Read();
  hw::BatterySet(3, false);
  EXPECT_EQ(75u, Read());
  hw::BatterySetReadable(false);
  hw::BatterySet(1, true);
  f.low = 1;
  EXPECT_EQ(75u, Read());
  EXPECT_EQ(1, f.low);
  EXPECT_EQ(0, f.external);
  hw::BatterySetReadable(true);
  EXPECT_EQ(100u, Read());
}

}  // namespace
