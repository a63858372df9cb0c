// The exam clock, the indicator and the factory record, with the frozen clock and the simulated
// RTC, indicator and factory devices. The patterns are checked against an oracle that computes
// each slot afresh, as a calculator restarted in that slot would show it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/exammode.h"
#include "core/examclock/examclock.h"
#include "core/examclock/factoryrecord.h"
#include "core/power/power.h"
#include "eventloop_fixture.h"
#include "platform/hw/devices.h"
#include "tests/support/hexbytes.h"
#include "tests/support/oracle.h"

namespace looptest {
namespace {

using mirel::host::AdvanceClock;

using testsupport::Hex;

std::vector<std::string> OracleLines(const std::vector<std::string>& lines) {
  std::string path = testsupport::TempCaseFile("examclock");
  {
    std::ofstream f(path);
    for (const std::string& l : lines) f << l << "\n";
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/core/oracles/exam_indicator.py", path);
  std::remove(path.c_str());
  EXPECT_EQ(0, r.exitCode) << r.output;
  std::vector<std::string> out;
  std::istringstream in(r.output);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class ExamClock : public LoopTest {
 protected:
  std::filesystem::path flash_;
  uint8_t block_[EXAM_BLOCK_IMAGE_BYTES] = {};

  void SetUp() override {
    flash_ = std::filesystem::temp_directory_path() /
             ("devicefw-c5-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    LoopTest::SetUp();
    ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 14, 10, 0, 3));
  }
  void TearDown() override {
    IndicatorsOff();
    LoopTest::TearDown();
    std::filesystem::remove_all(flash_);
  }

  // An exam in force until `end` with the options given; the password and bitmap make the seed.
  void MakeBlock(uint8_t options, uint64_t end, uint64_t secondTime = 0) {
    std::memset(block_, 0, sizeof block_);
    block_[EXAM_BLOCK_IN_FORCE] = 1;
    block_[EXAM_BLOCK_OPTIONS] = options;
    SetExamBlockEndTime(block_, end);
    for (size_t i = 0; i < 8; ++i) block_[EXAM_BLOCK_SECOND_TIME + i] = uint8_t(secondTime >> (8 * i));
    const char16_t pw[] = u"k3y";
    for (size_t i = 0; i < 3; ++i) {
      block_[EXAM_BLOCK_PASSWORD + 2 * i] = uint8_t(pw[i]);
      block_[EXAM_BLOCK_PASSWORD + 2 * i + 1] = uint8_t(pw[i] >> 8);
    }
    for (size_t i = 0; i < EXAM_BLOCK_BITMAP_BYTES; ++i) block_[EXAM_BLOCK_BITMAP + i] = uint8_t(i * 29 + 7);
    std::memcpy(core->examBlock, block_, sizeof block_);
  }
  std::string Taps() {
    std::string s;
    for (const IndicatorGenerator& g : core->indicators)
      for (uint8_t t : g.taps) s += (s.empty() ? "" : ",") + std::to_string(t);
    return s;
  }
  std::vector<uint8_t> FactoryFile() {
    std::ifstream f(flash_ / "FACTORY", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Lights at the current slot, then at each of the next n slot starts.
  std::vector<uint32_t> Slots(int n) {
    std::vector<uint32_t> lights{hw::IndicatorState()};
    mirel::ClockRecord r;
    mirel::ClockRead(&r);
    AdvanceClock((10 - r.second % 10) * 1000 - r.ms);
    lights.push_back(hw::IndicatorState());
    for (int i = 1; i < n; ++i) {
      AdvanceClock(10000);
      lights.push_back(hw::IndicatorState());
    }
    return lights;
  }
  // What the oracle says for the slots Slots(n) sees, starting at time t.
  std::vector<uint32_t> OracleSlots(uint64_t t, int n) {
    std::string line = Taps() + " " + Hex(block_, sizeof block_) + " " + std::to_string(t);
    uint64_t slot = t - t % 10;
    for (int i = 1; i <= n; ++i) line += " " + std::to_string(slot + 10 * uint64_t(i));
    std::vector<std::string> out = OracleLines({line});
    std::vector<uint32_t> v;
    if (out.empty()) return v;
    std::istringstream in(out[0]);
    for (uint32_t x; in >> x;) v.push_back(x);
    return v;
  }
  // Forgets the run-time state, as a restart of the program does (the factory record stays).
  void FreshProgram() {
    IndicatorsOff();
    for (int32_t h = 1; h <= TIMER_LIST_SIZE; ++h) TimerList::Kill(&list, h);
    core->examTimer = 0;
    std::memset(core->examBlock, 0, sizeof core->examBlock);
    for (IndicatorGenerator& g : core->indicators) g.state = 0;
    mirel::host::Reset();
  }
};

// ---- Factory record ----

TEST_F(ExamClock, Crc16CheckValue) {
  EXPECT_EQ(0x31C3, Crc16Xmodem("123456789", 9));
  EXPECT_EQ(0x0000, Crc16Xmodem("", 0));
}

TEST_F(ExamClock, FactoryRecordMatchesOracle) {
  std::vector<std::vector<uint8_t>> blocks;
  blocks.emplace_back(EXAM_BLOCK_IMAGE_BYTES, 0x00);
  blocks.emplace_back(EXAM_BLOCK_IMAGE_BYTES, 0xFF);
  MakeBlock(EXAM_OPTION_BLINK, 1773482403 + 3600, 99);
  blocks.emplace_back(block_, block_ + sizeof block_);
  std::vector<uint8_t> ramp(EXAM_BLOCK_IMAGE_BYTES);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i * 151 + 3);
  blocks.push_back(ramp);
  std::vector<std::string> lines;
  for (const auto& b : blocks) lines.push_back("crc " + Hex(b.data(), b.size()));
  std::vector<std::string> want = OracleLines(lines);
  ASSERT_EQ(blocks.size(), want.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    uint8_t record[FACTORY_RECORD_BYTES];
    EncodeFactoryRecord(blocks[i].data(), record);
    EXPECT_EQ(want[i], Hex(record, sizeof record)) << "block " << i;
    uint8_t back[EXAM_BLOCK_IMAGE_BYTES] = {};
    EXPECT_TRUE(DecodeFactoryRecord(record, back));
    EXPECT_EQ(0, std::memcmp(back, blocks[i].data(), sizeof back));
  }
}

TEST_F(ExamClock, RecordWithAWrongCrcIsIgnored) {
  MakeBlock(0, 5000);
  uint8_t record[FACTORY_RECORD_BYTES];
  EncodeFactoryRecord(block_, record);
  for (size_t at : {size_t(0), size_t(1), size_t(2), size_t(100), FACTORY_RECORD_BYTES - 1}) {
    uint8_t bad[FACTORY_RECORD_BYTES];
    std::memcpy(bad, record, sizeof bad);
    bad[at] ^= 0x10;
    uint8_t kept[EXAM_BLOCK_IMAGE_BYTES];
    std::memset(kept, 0xA5, sizeof kept);
    EXPECT_FALSE(DecodeFactoryRecord(bad, kept)) << at;
    EXPECT_EQ(0xA5, kept[0]);
    EXPECT_EQ(0xA5, kept[EXAM_BLOCK_IMAGE_BYTES - 1]);
  }
}

TEST_F(ExamClock, SaveAndLoadTheFactoryRecord) {
  // A device never written reads 0xFF everywhere: no record, the block stays.
  core->examBlock[5] = 0x5A;
  LoadExamBlock(core);
  EXPECT_EQ(0x5A, core->examBlock[5]);

  MakeBlock(EXAM_OPTION_BLINK, 123456789, 42);
  SaveExamBlock(core);
  uint8_t record[FACTORY_RECORD_BYTES];
  EncodeFactoryRecord(block_, record);
  EXPECT_EQ(std::vector<uint8_t>(record, record + sizeof record), FactoryFile());

  std::memset(core->examBlock, 0, sizeof core->examBlock);
  LoadExamBlock(core);
  EXPECT_EQ(0, std::memcmp(core->examBlock, block_, sizeof block_));

  // A damaged record keeps the block as it is.
  std::vector<uint8_t> file = FactoryFile();
  file[50] ^= 1;
  std::ofstream(flash_ / "FACTORY", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(file.data()),
                                                                             std::streamsize(file.size()));
  std::memset(core->examBlock, 0x33, sizeof core->examBlock);
  LoadExamBlock(core);
  EXPECT_EQ(0x33, core->examBlock[0]);
}

// ---- Exam clock ----

TEST_F(ExamClock, EndTimeAlreadyReachedEndsAtOnce) {
  uint64_t now = GetCurrentTime();
  for (uint64_t end : {uint64_t(0), now - 1, now}) {
    SCOPED_TRACE(end);
    MakeBlock(EXAM_OPTION_BLINK, end);
    ExamRuntimeRestart(core);
    EXPECT_EQ(0, core->examBlock[EXAM_BLOCK_IN_FORCE]);
    for (const TimerEntry& e : list.entries) EXPECT_EQ(0u, e.period);
    EXPECT_EQ(0u, hw::IndicatorState());
    EXPECT_EQ(nullptr, RtcAlarmCurrentHook());
  }
}

TEST_F(ExamClock, NothingUnlessInForce) {
  MakeBlock(EXAM_OPTION_BLINK, GetCurrentTime() + 100);
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  uint8_t before = core->examBlock[EXAM_BLOCK_BITMAP];
  ExamRuntimeRestart(core);
  EXPECT_EQ(before, core->examBlock[EXAM_BLOCK_BITMAP]);
  EXPECT_EQ(0, core->examTimer);
  EXPECT_EQ(0u, hw::IndicatorState());
}

// Ten seconds before the end: a 10,000-ms end timer; the steady light; at the end, exam mode
// ends and the factory record says so.
TEST_F(ExamClock, RestartTenSecondsBeforeTheEnd) {
  MakeBlock(0, GetCurrentTime() + 10);
  core->examBlock[EXAM_BLOCK_BITMAP] |= 1;
  ExamRuntimeRestart(core);
  EXPECT_EQ(0, core->examBlock[EXAM_BLOCK_BITMAP] & 1);  // bit 0 of the leading word cleared
  ASSERT_GE(core->examTimer, 1);
  const TimerEntry& e = list.entries[core->examTimer - 1];
  EXPECT_EQ(10000u, e.period);
  EXPECT_EQ(ExamEndTick, e.callback);
  EXPECT_EQ(4u, hw::IndicatorState());  // light 0 only
  EXPECT_EQ(nullptr, RtcAlarmCurrentHook());
  AdvanceClock(9997);  // the list runs timers up to 2 ms early
  TimerList::Service(&list);
  EXPECT_EQ(1, core->examBlock[EXAM_BLOCK_IN_FORCE]);
  EXPECT_EQ(4u, hw::IndicatorState());
  AdvanceClock(3);
  TimerList::Service(&list);
  EXPECT_EQ(0, core->examBlock[EXAM_BLOCK_IN_FORCE]);
  EXPECT_EQ(0, core->examTimer);
  for (const TimerEntry& t : list.entries) EXPECT_EQ(0u, t.period);
  EXPECT_EQ(0u, hw::IndicatorState());
  std::vector<uint8_t> record = FactoryFile();
  ASSERT_EQ(FACTORY_RECORD_BYTES, record.size());
  EXPECT_EQ(0, record[2 + EXAM_BLOCK_IN_FORCE]);
}

// An end beyond 2^32 ms (about 49.7 days) is timed in parts below 2^31 ms and still ends at its
// end time, not before.
TEST_F(ExamClock, LongExamEndsExactlyAtItsEndTime) {
  struct Case {
    uint64_t seconds;
  } cases[] = {{60ull * SECONDS_PER_DAY}, {2147484}, {4294968}, {1073742}, {1073741}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    FreshProgram();
    MakeBlock(0, GetCurrentTime() + c.seconds);
    ExamRuntimeRestart(core);
    ASSERT_GE(core->examTimer, 1);
    uint64_t elapsed = 0, total = c.seconds * 1000;  // ms advanced since the restart
    int parts = 0;
    while (core->examBlock[EXAM_BLOCK_IN_FORCE]) {
      ASSERT_GE(core->examTimer, 1);
      const TimerEntry& e = list.entries[core->examTimer - 1];
      ASSERT_LT(e.period, 1u << 31);
      uint32_t toDue = e.due - mirel::TickMs();
      ASSERT_LE(elapsed + toDue, total);
      if (toDue > 3) {  // 3 ms early the list runs nothing: the exam is still on
        AdvanceClock(toDue - 3);
        elapsed += toDue - 3;
        TimerList::Service(&list);
        EXPECT_EQ(1, core->examBlock[EXAM_BLOCK_IN_FORCE]);
        toDue = 3;
      }
      AdvanceClock(toDue);
      elapsed += toDue;
      TimerList::Service(&list);
      ++parts;
      ASSERT_LT(parts, 100);
    }
    EXPECT_EQ(total, elapsed);
    EXPECT_EQ(GetCurrentTime(), ExamBlockEndTime(block_));
    EXPECT_EQ((total + EXAM_END_STEP_MS - 1) / EXAM_END_STEP_MS, uint64_t(parts));
  }
}

TEST_F(ExamClock, SteadyLightWithoutTheBlinkOption) {
  SetIndicatorLight(2, 1);  // left over
  MakeBlock(0, GetCurrentTime() + 600);
  ExamRuntimeRestart(core);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(4u, hw::IndicatorState()) << i;
    AdvanceClock(10000);
  }
}

// ---- Indicator ----

TEST_F(ExamClock, GeneratorStep) {
  struct Case {
    uint32_t state;
    uint8_t taps[4];
    uint32_t out, next;
  } cases[] = {
      {0x80000001, {31, 21, 1, 0}, 1, 0x40000000},  // taps 31 and 0 cancel
      {0x00000001, {31, 21, 1, 0}, 1, 0x80000000},
      {0x00200000, {31, 21, 1, 0}, 0, 0x80100000},
      {0x00000000, {31, 29, 25, 24}, 0, 0x00000000},
      {0xFFFFFFFF, {31, 29, 25, 24}, 1, 0x7FFFFFFF},  // four ones: even
      {0x00000006, {31, 27, 2, 1}, 0, 0x00000003},
  };
  for (const Case& c : cases) {
    IndicatorGenerator g;
    g.state = c.state;
    std::memcpy(g.taps, c.taps, 4);
    EXPECT_EQ(c.out, IndicatorGeneratorStep(&g)) << std::hex << c.state;
    EXPECT_EQ(c.next, g.state) << std::hex << c.state;
  }
}

// A counted step never shows all three lights off; the generators all at 0 would never end, so
// the seed from a digest is what keeps them going.
TEST_F(ExamClock, CountedStepsAreNeverDark) {
  MakeBlock(EXAM_OPTION_BLINK, 1);
  IndicatorSeed(core->examBlock, 20526, core->indicators);
  for (int i = 0; i < 2000; ++i) {
    uint32_t out = IndicatorCountedStep(core->indicators);
    ASSERT_NE(0u, out);
    ASSERT_LT(out, 8u);
  }
}

TEST_F(ExamClock, SetIndicatorLightKeepsTheOthers) {
  struct Case {
    int32_t light, on;
    uint32_t after;
  } cases[] = {{0, 1, 4}, {2, 1, 5}, {1, 1, 7}, {0, 0, 3}, {3, 1, 3}, {-1, 1, 3}, {2, 0, 2}, {1, 0, 0}};
  for (const Case& c : cases) {
    SetIndicatorLight(c.light, c.on);
    EXPECT_EQ(c.after, hw::IndicatorState()) << c.light << " " << c.on;
  }
}

TEST_F(ExamClock, PatternMatchesOracle) {
  uint64_t now = GetCurrentTime();
  MakeBlock(EXAM_OPTION_BLINK, now + 3600, 7);
  ExamRuntimeRestart(core);
  std::memcpy(block_, core->examBlock, sizeof block_);
  EXPECT_EQ(IndicatorTick, RtcAlarmCurrentHook());
  std::vector<uint32_t> seen = Slots(30);
  std::vector<uint32_t> want = OracleSlots(now, 30);
  EXPECT_EQ(want, seen);
  // The pattern changes: not one state for five minutes.
  EXPECT_NE(std::count(seen.begin(), seen.end(), seen[0]), std::ptrdiff_t(seen.size()));
}

// Two calculators with the same factory block and the same clock show the same lights in every
// ten-second slot, whenever each of them was restarted.
TEST_F(ExamClock, SameLightsWheneverRestarted) {
  uint64_t start = GetCurrentTime();  // 10:00:03
  MakeBlock(EXAM_OPTION_BLINK, start + 7200, 1234567);
  SaveExamBlock(core);
  const int restarts[] = {0, 44, 107, 229};  // seconds after 10:00:03
  const uint64_t compareFrom = start - start % 10 + 240;
  std::vector<std::vector<uint32_t>> runs;
  for (int after : restarts) {
    SCOPED_TRACE(after);
    FreshProgram();
    ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 14, 10, 0, 3));
    AdvanceClock(uint32_t(after) * 1000);
    LoadExamBlock(core);
    ASSERT_EQ(1, core->examBlock[EXAM_BLOCK_IN_FORCE]);
    ExamRuntimeRestart(core);
    uint64_t slot = GetCurrentTime() - GetCurrentTime() % 10;  // the slot of the restart
    std::vector<uint32_t> lights = Slots(int((compareFrom + 120 - slot) / 10));
    runs.emplace_back(lights.begin() + long((compareFrom - slot) / 10), lights.end());
    ASSERT_EQ(13u, runs.back().size());
  }
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[0], runs[i]) << "restart " << restarts[i];
  std::memcpy(block_, core->examBlock, sizeof block_);
  std::vector<uint32_t> want = OracleSlots(compareFrom, 12);
  EXPECT_EQ(want, runs[0]);
}

// Over midnight the pattern of the new day is the one a calculator restarted that day shows.
TEST_F(ExamClock, NewDaySeedsAfresh) {
  ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 14, 23, 58, 56));
  uint64_t now = GetCurrentTime();
  MakeBlock(EXAM_OPTION_BLINK, now + 3600);
  ExamRuntimeRestart(core);
  std::memcpy(block_, core->examBlock, sizeof block_);
  std::vector<uint32_t> seen = Slots(20);
  EXPECT_EQ(OracleSlots(now, 20), seen);
}

// The end of exam mode while handed to the OS power-saving state: back with a 30,000-ms idle
// timer, whose callback then goes on with 300,000 ms; keys released and the queue flushed.
TEST_F(ExamClock, EndWhileHandedOverWakesTheCalculator) {
  MakeBlock(EXAM_OPTION_BLINK, GetCurrentTime() + 60);
  ExamRuntimeRestart(core);
  core->idleTimer = IDLE_TIMER_HANDED_OVER;
  mirel::PowerSavingEnter();
  MarkKeyHeld(12);
  Post(nullptr, EVENT_KEY, 12);
  AdvanceClock(60000);
  uint32_t now = mirel::TickMs();
  TimerList::Service(&list);
  EXPECT_EQ(0, core->examBlock[EXAM_BLOCK_IN_FORCE]);
  EXPECT_FALSE(mirel::host::InPowerSaving());
  ASSERT_GE(core->idleTimer.load(), 1);
  const TimerEntry& idle = list.entries[core->idleTimer - 1];
  EXPECT_EQ(30000u, idle.period);
  EXPECT_EQ(AutoPowerOffTick, idle.callback);
  EXPECT_EQ(now + WAKE_GUARD_MS, core->wakeGuard.load());
  EXPECT_EQ(0u, GetKeyMask());
  EXPECT_EQ(nullptr, MessageQueue::Peek(&queue));
  EXPECT_EQ(0u, hw::IndicatorState());
  EXPECT_EQ(nullptr, RtcAlarmCurrentHook());
  AdvanceClock(30000);
  TimerList::Service(&list);
  EXPECT_EQ(1u, mirel::host::PowerDownCount());
  EXPECT_EQ(IDLE_POWER_OFF_MS, idle.period);
}

// Ended another way (the password, the link): the end timer goes too, so it cannot end a later
// exam early.
TEST_F(ExamClock, EndByOtherMeansStopsTheEndTimer) {
  MakeBlock(0, GetCurrentTime() + 600);
  ExamRuntimeRestart(core);
  ASSERT_GE(core->examTimer, 1);
  int32_t h = core->examTimer;
  ResetPowerState(core);
  EXPECT_EQ(0, core->examTimer);
  EXPECT_EQ(0u, list.entries[h - 1].period);
  EXPECT_EQ(0u, hw::IndicatorState());
  EXPECT_EQ(0, FactoryFile()[2]);
  // A restart replaces the timer of the earlier start instead of adding one.
  MakeBlock(0, GetCurrentTime() + 600);
  ExamRuntimeRestart(core);
  ExamRuntimeRestart(core);
  int used = 0;
  for (const TimerEntry& e : list.entries) used += e.period != 0;
  EXPECT_EQ(1, used);
}

}  // namespace
}  // namespace looptest
