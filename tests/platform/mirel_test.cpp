/*
 * Drives the mirel calls and the hw devices from outside, with the mh functions playing the
 * surroundings: they move the virtual clock, push input, and make heap or flash fail on demand. A
 * call that may block runs on an OS thread through OnOsThread, while the test waits for the host
 * to settle, changes something and then collects the result from a future. That order matters,
 * because a clock moved before the thread has begun its wait would shift the deadline being
 * checked. The tests share one host state and a few globals, so the fixture resets the host around
 * each test and gives it a flash folder of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/hw/devices.h"
#include "platform/hw/display.h"
#include "platform/hw/rtc.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"

namespace {

namespace mh = mirel::host;
namespace fs = std::filesystem;

class MirelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    flash_ = fs::temp_directory_path() /
             ("devicefw-mirel-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run under the same process id would otherwise show up as stored
    // files.
    fs::remove_all(flash_);
    ASSERT_TRUE(mh::SetFlashFolder(flash_.string()));
    mh::Reset();
  }
  void TearDown() override {
    // The host is reset while the folder it points at still exists, and the folder goes after
    // that.
    mh::Reset();
    fs::remove_all(flash_);
  }
  fs::path flash_;
};

// Runs fn on an OS thread; the future holds its result.
template <typename Fn>
std::future<int32_t> OnOsThread(Fn fn, mirel::Handle* handle = nullptr) {
  // Lives on the heap because the thread can still be running fn after OnOsThread has returned.
  // The thread body is a lambda without captures, so that it converts to a plain function pointer,
  // and everything it needs comes through this one pointer.
  struct Job {
    Fn fn;
    std::promise<int32_t> done;
  };
  auto* job = new Job{std::move(fn), {}};
  // Taken before the thread starts: from then on the job belongs to the thread, which may already
  // have deleted it.
  auto future = job->done.get_future();
  mirel::Handle h = mirel::ThreadCreate(
      [](void* p) {
        auto* j = static_cast<Job*>(p);
        int32_t r = j->fn();
        // The promise is moved out and the job deleted before the value is set. When the future
        // becomes ready, fn and its captures are therefore already destroyed, and the test may
        // leave the scope they refer to.
        auto promise = std::move(j->done);
        delete j;
        promise.set_value(r);
      },
      job);
  // Written after the thread has started, so fn itself must not count on finding the handle there.
  if (handle) *handle = h;
  return future;
}

// A wait of zero seconds asks for the state without blocking and leaves the result in place for
// Result.
bool Done(std::future<int32_t>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
// The ten seconds are real time, not the virtual clock, so a thread that hangs is reported as a
// failure. get() empties the future, so call this once per future and do not use Done on it
// afterwards.
int32_t Result(std::future<int32_t>& f) {
  EXPECT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return f.get();
}

// ---- Events ----

TEST_F(MirelTest, EventWaitTimesOutOnTheVirtualClockAcrossTheTickWrap) {
  // Starting at 0xFFFFFFF0 the tick wraps after 16 ms, so a wait of 100 ms ends at tick 84. A
  // deadline compared as a plain number would look long past at the start.
  struct Case {
    uint32_t tickStart;
    uint32_t waitMs;
    uint32_t expires;  // ms after which the wait ends
  } cases[] = {
      {0, 100, 100},
      {0xFFFFFFF0, 100, 100},       // the deadline lies past the wrap
      {0, 100000, 65535},           // longer waits are cut
      {0xFFFFFFF0, 70000, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tickStart);
    mh::Reset();
    mh::SetTickStart(c.tickStart);
    mirel::Handle event = mirel::EventCreate(0, 0);
    auto wait = OnOsThread([&] { return mirel::EventWait(event, c.waitMs); });
    // The thread must be inside its wait before the clock moves, or the deadline would count from
    // a later tick.
    ASSERT_TRUE(mh::WaitSettled());
    // Stopping one millisecond short and then adding one pins the exact end: after 99 ms the wait
    // of 100 still stands, after 100 it is over.
    mh::AdvanceClock(c.expires - 1);
    EXPECT_FALSE(Done(wait));
    mh::AdvanceClock(1);
    EXPECT_EQ(Result(wait), mirel::WAIT_TIMED_OUT);
    // The sum wraps in 32 bits just as the tick does: 0xFFFFFFF0 + 65535 gives 0xFFEF.
    EXPECT_EQ(mirel::TickMs(), c.tickStart + c.expires);
  }
}

TEST_F(MirelTest, EventSignalWakesAWaiterAndResetsItself) {
  mirel::Handle event = mirel::EventCreate(0, 0);
  // Nothing moves the clock in this test, so the wait cannot run out and only the signal can end
  // it.
  auto wait = OnOsThread([&] { return mirel::EventWait(event, 65535); });
  ASSERT_TRUE(mh::WaitSettled());
  EXPECT_FALSE(Done(wait));
  mirel::EventSignal(event);
  EXPECT_EQ(Result(wait), mirel::WAIT_SIGNALLED);
  // The waiter took the signal: a poll finds the event clear.
  EXPECT_EQ(mirel::EventWait(event, 0), mirel::WAIT_TIMED_OUT);
}

TEST_F(MirelTest, EventWaitOfZeroPolls) {
  mirel::Handle event = mirel::EventCreate(0, 0);
  EXPECT_EQ(mirel::EventWait(event, 0), mirel::WAIT_TIMED_OUT);
  mirel::EventSignal(event);
  mirel::EventSignal(event);  // signals do not count up
  EXPECT_EQ(mirel::EventWait(event, 0), mirel::WAIT_SIGNALLED);
  EXPECT_EQ(mirel::EventWait(event, 0), mirel::WAIT_TIMED_OUT);
  EXPECT_EQ(mirel::EventWait(9999, 0), mirel::WAIT_TIMED_OUT);  // no such event
  // Polling costs no virtual time, whether or not it finds a signal.
  EXPECT_EQ(mirel::TickMs(), 0u);
}

TEST_F(MirelTest, SleepEndsWhenTheClockPassesItsEnd) {
  mh::SetTickStart(0xFFFFFFF0);
  // The thread reads the tick itself right after waking, which shows where the clock stood at that
  // moment and not where the whole advance ended.
  auto sleeper = OnOsThread([] {
    mirel::Sleep(30);
    return static_cast<int32_t>(mirel::TickMs());
  });
  ASSERT_TRUE(mh::WaitSettled());
  mh::AdvanceClock(29);
  EXPECT_FALSE(Done(sleeper));
  mh::AdvanceClock(1000);  // the advance stops at the sleeper's end
  // 29 ms have passed, so the advance of 1000 has to pause after its first one. The sleeper then
  // reads 0xFFFFFFF0 + 30, which wraps to 14, and not the tick for 1029 ms.
  EXPECT_EQ(static_cast<uint32_t>(Result(sleeper)), 0xFFFFFFF0u + 30);
}

// ---- Locks ----

TEST_F(MirelTest, LockIsReEntrantAndKeepsOtherThreadsOut) {
  mirel::LockRecord lock;
  mirel::LockInitialise(&lock);
  mirel::LockEnter(&lock);
  mirel::LockEnter(&lock);  // the same thread again: no deadlock
  std::atomic<bool> entered{false};
  // A plain std::thread: the lock has to tell threads apart even when ThreadCreate did not make
  // them.
  std::thread other([&] {
    mirel::LockEnter(&lock);
    entered = true;
    mirel::LockLeave(&lock);
  });
  // Real time in which the other thread could wrongly get in. A slow machine cannot make the check
  // fail wrongly, since a thread that has not started yet leaves the flag false too.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);
  mirel::LockLeave(&lock);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);  // still held once
  // Two enters need two leaves, and only this second one lets the other thread through, so the
  // join must come after it.
  mirel::LockLeave(&lock);
  other.join();
  EXPECT_TRUE(entered);
  mirel::LockDestroy(&lock);
  EXPECT_EQ(lock.impl, nullptr);
}

// ---- Threads and OS messages ----

TEST_F(MirelTest, SuspendedThreadTakesNoMessageUntilResumed) {
  std::atomic<int> taken{0};
  mirel::Handle pumpThread = 0;
  // Counts messages until the kind 0x7777 arrives and returns the count. The end is tested before
  // counting, so the end message itself is not included. A result of -1 means the wait itself
  // reported something other than a message.
  auto pump = OnOsThread([&] {
    mirel::OsMessage m;
    while (mirel::MessageWait(&m) == 0) {
      if (m.kind == 0x7777) return taken.load();
      ++taken;
    }
    return -1;
  }, &pumpThread);
  ASSERT_GT(pumpThread, 0);
  // The pump must already be waiting on an empty inbox, so that the suspension meets it there.
  ASSERT_TRUE(mh::WaitIdle());

  ASSERT_EQ(mirel::ThreadSuspend(pumpThread), 1);
  ASSERT_TRUE(mh::PushKey(13, true));
  // WaitSettled and not WaitIdle: the suspended pump leaves the key in the inbox, and the host
  // does not count as idle while a message is unread.
  ASSERT_TRUE(mh::WaitSettled());
  EXPECT_EQ(taken.load(), 0);
  EXPECT_EQ(mh::InboxSize(), 1u);
  EXPECT_FALSE(mh::IsIdle());  // a message waits

  ASSERT_EQ(mirel::ThreadResume(pumpThread), 1);
  ASSERT_TRUE(mh::WaitIdle());
  EXPECT_EQ(taken.load(), 1);
  EXPECT_EQ(mh::InboxSize(), 0u);

  mirel::OsMessage end;
  end.kind = 0x7777;
  mh::PushMessage(end);
  EXPECT_EQ(Result(pump), 1);
  ASSERT_TRUE(mh::WaitSettled());  // the thread has ended
  // The return value tells the two cases apart: 1 for a thread that was suspended, 0 for one that
  // has already ended.
  EXPECT_EQ(mirel::ThreadSuspend(pumpThread), 0);  // an ended thread is not suspended
}

TEST_F(MirelTest, MessageRecordsKeepTheirLayout) {
  // Both messages are queued before the first wait, so MessageWait can run on the test's own
  // thread without blocking, and they come out in the order they were pushed.
  ASSERT_TRUE(mh::PushTouch(mirel::INPUT_TOUCH_DOWN, 319, 239, 1));
  ASSERT_TRUE(mh::PushNotice(0x2B));
  mirel::OsMessage m;
  ASSERT_EQ(mirel::MessageWait(&m), 0);
  // The record is checked as raw bytes at fixed offsets, the kind at 4 and the record count at 8.
  // Moving a member would break this test even if the code using member names still compiled.
  uint8_t bytes[136];
  std::memcpy(bytes, &m, sizeof bytes);
  uint32_t kind;
  std::memcpy(&kind, bytes + 4, 4);
  EXPECT_EQ(kind, mirel::OSMSG_TOUCH);
  EXPECT_EQ(bytes[8], 1);  // one record
  EXPECT_EQ(m.records[0].type, mirel::INPUT_TOUCH_DOWN);
  EXPECT_EQ(m.records[0].code, 1);
  EXPECT_EQ(m.records[0].x, 319);
  EXPECT_EQ(m.records[0].y, 239);
  ASSERT_EQ(mirel::MessageWait(&m), 0);
  EXPECT_EQ(m.kind, mirel::OSMSG_NOTICE);
  EXPECT_EQ(m.param, 0x2Bu);
}

// The end of the program wakes every thread, whatever it waits for and even suspended, and no
// later wait blocks: each thread can run on to its end. The clock stands still meanwhile.
TEST_F(MirelTest, ExitEndsEveryWaitAndNoneBlocksAfterIt) {
  mirel::Handle event = mirel::EventCreate(0, 0);
  mirel::Handle pumpThread = 0;
  auto pump = OnOsThread(
      [] {
        // The first wait is ended by the exit. The second begins after it and must give -1 at
        // once, or the thread would never finish.
        mirel::OsMessage m;
        int32_t first = mirel::MessageWait(&m);
        return first == -1 ? mirel::MessageWait(&m) : first;
      },
      &pumpThread);
  auto waiter = OnOsThread([&] { return mirel::EventWait(event, mirel::WAIT_MAX_MS); });
  auto sleeper = OnOsThread([] {
    // The exit cuts the first sleep short, and the second has to return without waiting for a
    // clock that nobody moves.
    mirel::Sleep(60000);
    mirel::Sleep(60000);
    return 1;
  });
  mh::SetPowerDownMode(mh::PowerDownMode::Block);
  // Adding 7 makes the result distinct: a power-down that returns 0 shows up as 7.
  auto down = OnOsThread([] { return mirel::PowerDown() + 7; });
  // Each thread has to be blocked in its call before the exit is asked for, otherwise the test
  // would not show that the exit wakes it.
  ASSERT_TRUE(mh::WaitIdle());
  ASSERT_EQ(mirel::ThreadSuspend(pumpThread), 1);
  mh::RequestExit(5);
  EXPECT_EQ(Result(pump), -1);
  // An event wait ended by the exit reports a timeout, not a signal, although no virtual time has
  // passed.
  EXPECT_EQ(Result(waiter), mirel::WAIT_TIMED_OUT);
  EXPECT_EQ(Result(sleeper), 1);
  EXPECT_EQ(Result(down), 7);
  EXPECT_EQ(mirel::EventWait(event, 1000), mirel::WAIT_TIMED_OUT);
  EXPECT_EQ(mirel::TickMs(), 0u);
  EXPECT_TRUE(mh::WaitThreadsEnded(10000));
  EXPECT_TRUE(mh::ExitRequested());
  EXPECT_EQ(mh::ExitCode(), 5);
}

// ---- Power ----

TEST_F(MirelTest, BlockedPowerDownReturnsOnWake) {
  mh::SetPowerDownMode(mh::PowerDownMode::Block);
  auto down = OnOsThread([] { return mirel::PowerDown(); });
  ASSERT_TRUE(mh::WaitSettled());
  EXPECT_TRUE(mh::PoweredDown());
  EXPECT_FALSE(Done(down));
  mh::Wake();
  EXPECT_EQ(Result(down), 0);
  EXPECT_FALSE(mh::PoweredDown());
  mh::SetPowerDownMode(mh::PowerDownMode::Return);
  EXPECT_EQ(mirel::PowerDown(), 0);
  // The blocked call and the one that returned at once both count.
  EXPECT_EQ(mh::PowerDownCount(), 2u);
}

// The power-down returns, so that the firmware leaves its loops and ends in order; the message
// wait that the input pump makes next tells it the program ends.
TEST_F(MirelTest, ExitPowerDownAsksTheProgramToEndAndReturns) {
  mh::SetPowerDownMode(mh::PowerDownMode::Exit);
  auto down = OnOsThread([] {
    int32_t r = mirel::PowerDown();
    mirel::OsMessage m;
    // A power-down result other than 0 is passed on as it is; after 0 the thread goes on to the
    // message wait, whose -1 is the sign of the end.
    return r == 0 ? mirel::MessageWait(&m) : r;
  });
  ASSERT_TRUE(mh::WaitExitRequested(10000));
  EXPECT_EQ(Result(down), -1);
  EXPECT_EQ(mh::ExitCode(), 0);
  EXPECT_EQ(mh::PowerDownCount(), 1u);
}

// ---- Clock and RTC ----

TEST_F(MirelTest, ClockWriteAndReadAgree) {
  // The weekday counts from Sunday as 0. It is not set in the record that is written, so the value
  // read back has to be worked out from the date.
  struct Case {
    uint16_t year, month, day, hour, minute, second;
    uint16_t weekday;
  } cases[] = {
      {2000, 3, 1, 0, 0, 0, 3},     // a Wednesday
      {2100, 2, 28, 23, 59, 59, 0}, // 2100 is no leap year
      {1970, 1, 1, 0, 0, 0, 4},
      {2024, 2, 29, 12, 30, 5, 4},
  };
  for (const Case& c : cases) {
    mirel::ClockRecord w;
    w.year = c.year, w.month = c.month, w.day = c.day, w.hour = c.hour, w.minute = c.minute, w.second = c.second;
    ASSERT_EQ(mirel::ClockWrite(&w), 0);
    mirel::ClockRecord r;
    ASSERT_EQ(mirel::ClockRead(&r), 0);
    // The milliseconds are compared with what the written record held by default, since the cases
    // do not set them.
    EXPECT_EQ(std::tie(r.year, r.month, r.day, r.hour, r.minute, r.second, r.weekday, r.ms),
              std::tie(c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday, w.ms));
  }
  mh::AdvanceClock(1001);  // 2024-02-29 12:30:05 + 1.001 s
  mirel::ClockRecord r;
  mirel::ClockRead(&r);
  EXPECT_EQ(r.second, 6);
  EXPECT_EQ(r.ms, 1);
  // 29 February 2023 does not exist, and the write is refused instead of being carried over to 1
  // March.
  mirel::ClockRecord bad;
  bad.year = 2023, bad.month = 2, bad.day = 29;
  EXPECT_EQ(mirel::ClockWrite(&bad), -1);
  EXPECT_FALSE(mh::SetClockIso("2026-13-01"));
  EXPECT_TRUE(mh::SetClockIso("2026-12-31T23:59:58"));
}

// The interrupt handler is a plain function without a context argument, so what it sees goes into
// globals. They outlive a test, which is why the test clears the count first.
std::atomic<int> g_alarms{0};
// The register holds two decimal digits, one per hex digit, so it stays within 0x59 and 0xFF can
// stand for "no alarm yet".
std::atomic<uint32_t> g_alarmSeen{0xFF};  // the seconds register when the line came
void AlarmHandler() {
  ++g_alarms;
  g_alarmSeen = hw::RtcRead(hw::RTC_SECONDS);
  // Without this the line stays pending and later alarm seconds do not call the handler again.
  mirel::InterruptAcknowledge(mirel::IRQ_RTC_ALARM);
}

TEST_F(MirelTest, RtcRaisesLine30OnceWhenTheAlarmSecondComes) {
  g_alarms = 0;
  ASSERT_TRUE(mh::SetClockLocal(2026, 5, 4, 10, 20, 57));
  // Second 57 reads as 0x57, not 0x39. The alarm register takes the same form.
  EXPECT_EQ(hw::RtcRead(hw::RTC_SECONDS), 0x57u);
  mirel::InterruptAttach(mirel::IRQ_RTC_ALARM, 0, AlarmHandler, 0);
  mirel::InterruptEnable(mirel::IRQ_RTC_ALARM);
  hw::RtcWrite(hw::RTC_ALARM_SECONDS, 0x00);
  // Only the seconds are compared, so the alarm matches once in each minute.
  hw::RtcWrite(hw::RTC_ALARM_CONTROL, hw::RTC_ALARM_COMPARE_SECONDS | hw::RTC_ALARM_ENABLE);

  mh::AdvanceClock(2999);  // 10:20:59.999
  EXPECT_EQ(g_alarms, 0);
  mh::AdvanceClock(1);  // 10:21:00
  EXPECT_EQ(g_alarms, 1);
  mh::AdvanceClock(59999);  // up to 10:21:59.999: second 00 does not come again
  EXPECT_EQ(g_alarms, 1);
  mh::AdvanceClock(120000);  // 10:22:00 and 10:23:00, each once, within one advance
  EXPECT_EQ(g_alarms, 3);
  EXPECT_EQ(g_alarmSeen, 0x00u);  // the clock stopped on the alarm's second, not past it
  // Second 37, written as two decimal digits. The clock stands at 10:23:59.999, so the next hour
  // passes this second 60 times and the count goes from 3 to 63.
  hw::RtcWrite(hw::RTC_ALARM_SECONDS, 0x37);
  g_alarmSeen = 0xFF;
  mh::AdvanceClock(3600000);  // an hour: the clock steps from alarm second to alarm second
  EXPECT_EQ(g_alarms, 63);
  EXPECT_EQ(g_alarmSeen, 0x37u);

  hw::RtcWrite(hw::RTC_ALARM_CONTROL, hw::RTC_ALARM_COMPARE_SECONDS);  // alarm off
  // A whole minute passes second 37 once, so an alarm still enabled would have raised the count.
  mh::AdvanceClock(60000);
  EXPECT_EQ(g_alarms, 63);
}

TEST_F(MirelTest, UnacknowledgedLineIsNotRaisedAgain) {
  // Static, because a lambda without captures can reach it and still convert to a handler pointer.
  // It is set to 0 again below, as a static keeps its value if the test is repeated in one
  // process.
  static std::atomic<int> calls{0};
  calls = 0;
  ASSERT_TRUE(mh::SetClockLocal(2026, 5, 4, 10, 20, 0));
  mirel::InterruptAttach(mirel::IRQ_RTC_ALARM, 0, [] { ++calls; }, 0);
  mirel::InterruptEnable(mirel::IRQ_RTC_ALARM);
  hw::RtcWrite(hw::RTC_ALARM_SECONDS, 0x10);
  hw::RtcWrite(hw::RTC_ALARM_CONTROL, hw::RTC_ALARM_COMPARE_SECONDS | hw::RTC_ALARM_ENABLE);
  // 130 seconds from 10:20:00 pass second 10 three times, at 10:20:10, 10:21:10 and 10:22:10. Only
  // the first calls the handler, as nobody acknowledges it.
  mh::AdvanceClock(130000);
  EXPECT_EQ(calls, 1);
  mirel::InterruptAcknowledge(mirel::IRQ_RTC_ALARM);
  mh::AdvanceClock(60000);
  // One more call, for 10:23:10. The two alarms missed while the line was pending are not made up
  // for after the acknowledgement.
  EXPECT_EQ(calls, 2);
}

// ---- Heap ----

TEST_F(MirelTest, HeapFailureInjection) {
  // One more allocation succeeds, and from then on the plain, the zeroed and the resizing calls
  // all fail until -1 is set.
  mh::FailHeapAfter(1);
  void* a = mirel::HeapAlloc(16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(mirel::HeapAlloc(16), nullptr);
  EXPECT_EQ(mirel::HeapAllocZeroed(4, 4), nullptr);
  EXPECT_EQ(mirel::HeapRealloc(a, 64), nullptr);  // a stays valid
  // Writes the whole old block to use it after the failed resize. Its last byte is looked for
  // again once the resize has worked.
  std::memset(a, 1, 16);
  mh::FailHeapAfter(-1);
  void* b = mirel::HeapRealloc(a, 64);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(b)[15], 1);
  mirel::HeapFree(b);
  auto* z = static_cast<unsigned char*>(mirel::HeapAllocZeroed(8, 8));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(z[i], 0);
  mirel::HeapFree(z);
}

// ---- Store files, search, profile ----

TEST_F(MirelTest, StoreFileLifecycleInTheFlashFolder) {
  ASSERT_EQ(mirel::FolderCreate(u"C:\\DATA"), 0);
  ASSERT_EQ(mirel::FolderSetCurrent(u"C:\\DATA"), 0);
  const char data[] = "calculator";
  mirel::Handle w = mirel::StoreOpen(u"calc.settings", "wb+");
  ASSERT_GT(w, 0);
  // The ten letters go in without the terminating zero, which is why the length below is 10 and
  // not 11.
  EXPECT_EQ(mirel::StoreWrite(data, 1, 10, w), 10u);
  EXPECT_EQ(mirel::StoreLength(w), 10);
  mirel::StoreClose(w);
  // The drive letter becomes a folder of that name inside the flash folder, and the current folder
  // completes the relative name.
  EXPECT_TRUE(fs::exists(flash_ / "C" / "DATA" / "calc.settings"));

  // Three spellings of one file: as created, in another case, and as a full path from the drive.
  for (const char16_t* name : {u"calc.settings", u"CALC.Settings", u"c:\\data\\Calc.SETTINGS"}) {
    mirel::Handle r = mirel::StoreOpen(name, "rb");
    ASSERT_GT(r, 0);
    // Zeroed because the read adds no terminator, and the text comparison below needs one.
    char back[16] = {};
    EXPECT_EQ(mirel::StoreRead(back, 2, 8, r), 5u);  // 5 whole elements of 2 bytes
    EXPECT_STREQ(back, "calculator");
    mirel::StoreClose(r);
  }

  mirel::FindRecord found;
  mirel::Handle search = mirel::FindFirst(u"*.*", &found);
  // Search handles count from 0 and a failure is negative, whereas StoreOpen reports failure as 0.
  // The two checks must not be swapped.
  ASSERT_GE(search, 0);
  EXPECT_EQ(std::u16string(found.name), u"calc.settings");
  EXPECT_EQ(found.size, 10u);
  EXPECT_NE(mirel::FindNext(search, &found), 0);
  mirel::FindClose(search);

  EXPECT_EQ(mirel::StoreRemove(u"CALC.SETTINGS"), 0);
  EXPECT_LT(mirel::FindFirst(u"*.*", &found), 0);
  EXPECT_EQ(mirel::StoreOpen(u"calc.settings", "rb"), 0);
  EXPECT_NE(mirel::StoreRemove(u"calc.settings"), 0);
}

TEST_F(MirelTest, FindMatchesPatternsWhateverTheCase) {
  ASSERT_EQ(mirel::FolderCreate(u"C:\\DATA\\SUB"), 0);
  ASSERT_EQ(mirel::FolderSetCurrent(u"c:\\data"), 0);
  for (const char16_t* name : {u"a.kvapp", u"B.KVAPPNOTE", u"c.kvnote", u"settings"}) {
    mirel::Handle h = mirel::StoreOpen(name, "wb+");
    ASSERT_GT(h, 0);
    mirel::StoreClose(h);
  }
  struct Case {
    // The names are expected in code unit order, with capitals before small letters, so B comes
    // before a. "*.*" also takes a name without a dot, and "*.KVAPP" must match to the end of the
    // name, which leaves out B.KVAPPNOTE.
    const char16_t* pattern;
    std::vector<std::u16string> found;
  } cases[] = {
      {u"*.*", {u"B.KVAPPNOTE", u"a.kvapp", u"c.kvnote", u"settings"}},  // folders are not listed
      {u"*.KVAPP", {u"a.kvapp"}},
      {u"?.kvnote", {u"c.kvnote"}},
      {u"C:\\DATA\\s*", {u"settings"}},
      {u"*.none", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> got;
    mirel::FindRecord record;
    mirel::Handle h = mirel::FindFirst(c.pattern, &record);
    // A pattern that matches nothing gives a negative handle, with no record to read and nothing
    // to close.
    if (h >= 0) {
      // FindFirst has already filled in the first match, so it is stored before FindNext is asked
      // for another.
      do got.push_back(record.name);
      while (mirel::FindNext(h, &record) == 0);
      mirel::FindClose(h);
    }
    EXPECT_EQ(got, c.found) << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
  }
}

TEST_F(MirelTest, StoreRefusesBadNamesAndModes) {
  EXPECT_EQ(mirel::StoreOpen(u"x", "w"), 0);                 // only "rb" and "wb+"
  EXPECT_EQ(mirel::StoreOpen(u"..\\..\\escape", "wb+"), 0);   // never above the drive
  EXPECT_EQ(mirel::StoreOpen(u"\\\\?\\FACTORY", "rb"), 0);    // a device is no file
  EXPECT_EQ(mirel::StoreOpen(u"NOFOLDER\\x", "wb+"), 0);      // folders are made first
  EXPECT_NE(mirel::FolderSetCurrent(u"C:\\NOFOLDER"), 0);
  // Checks the disk as well as the return value: two steps up from the drive's folder would have
  // put the file beside the flash folder.
  EXPECT_FALSE(fs::exists(flash_.parent_path() / "escape"));
}

// A full disk that the C library only meets when it hands its buffer on: the write that was refused
// counts nothing and the close says the file is not whole; the profile writer keeps the old file.
TEST_F(MirelTest, AFlushTheFileSystemRefusesFailsTheWriteOrTheClose) {
  // Each write uses one flush and the close uses another. With 2 allowed, both writes count their
  // 5 bytes and the close is the third, so it fails; with 3 everything succeeds. -1 switches the
  // failures off.
  struct Case {
    int64_t flushes;  // that succeed before the failures start
    size_t first, second;
    int32_t close;
  } cases[] = {{0, 0, 0, -1}, {1, 5, 0, -1}, {2, 5, 5, -1}, {3, 5, 5, 0}, {-1, 5, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flushes);
    mh::FailStoreFlushesAfter(c.flushes, ENOSPC);
    mirel::Handle w = mirel::StoreOpen(u"full", "wb+");
    ASSERT_GT(w, 0);
    EXPECT_EQ(mirel::StoreWrite("abcde", 1, 5, w), c.first);
    EXPECT_EQ(mirel::StoreWrite("fghij", 1, 5, w), c.second);
    EXPECT_EQ(mirel::StoreClose(w), c.close);
    mh::FailStoreFlushesAfter(-1, 0);
  }
  // A file only read closes cleanly whatever the flash says.
  mirel::Handle r = mirel::StoreOpen(u"full", "rb");
  mh::FailStoreFlushesAfter(0, ENOSPC);
  EXPECT_EQ(mirel::StoreClose(r), 0);

  mh::FailStoreFlushesAfter(-1, 0);
  ASSERT_EQ(mirel::ProfileWrite("ENV", "K", "old", "C:\\SYSTEM\\P.INI"), 1);
  mh::FailStoreFlushesAfter(0, ENOSPC);
  // A profile write returns 1 for success and 0 for failure, unlike the store calls, where 0 from
  // a close means success.
  EXPECT_EQ(mirel::ProfileWrite("ENV", "K", "new", "C:\\SYSTEM\\P.INI"), 0);
  mh::FailStoreFlushesAfter(-1, 0);
  char value[8];
  mirel::ProfileRead("ENV", "K", "", value, sizeof value, "C:\\SYSTEM\\P.INI");
  EXPECT_STREQ(value, "old");
}

// Host paths: only the program's own files open, for reading; a link in the flash folder that
// leads out of it is not followed.
TEST_F(MirelTest, NoPathLeadsOutOfTheFlashFolder) {
  // The name begins with the flash folder's whole path, so a check that merely compared the start
  // of the string would take this folder for part of the flash.
  const fs::path outside = flash_.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret") << "secret";
  std::ofstream(outside / "devicefw") << "program";
  std::ofstream(outside / "devicefw.DAT") << "resources";
  // Opens exactly two host files to reading: the program itself and the .DAT file beside it. The
  // neighbouring secret stays refused.
  mh::SetProgramPath((outside / "devicefw").string());
  const std::string program = (outside / "devicefw").string();
  EXPECT_NE(mirel::FileOpen(program.c_str(), "rb"), 0);
  EXPECT_NE(mirel::FileOpen((outside / "devicefw.DAT").string().c_str(), "rb"), 0);
  EXPECT_EQ(mirel::FileOpen(program.c_str(), "rb+"), 0);
  EXPECT_EQ(mirel::FileOpen(program.c_str(), "wb"), 0);
  EXPECT_EQ(mirel::FileOpen((outside / "secret").string().c_str(), "rb"), 0);
  // Widening character by character is enough for a path in plain ASCII.
  std::u16string wide;
  for (char c : (outside / "new").string()) wide += char16_t(c);
  EXPECT_EQ(mirel::StoreOpen(wide.c_str(), "wb+"), 0);
  EXPECT_EQ(mirel::FileOpenWide(wide.c_str(), "wb"), 0);

  ASSERT_EQ(mirel::FolderCreate(u"C:\\DATA"), 0);
  fs::create_directory_symlink(outside, flash_ / "C" / "DATA" / "away");
  EXPECT_EQ(mirel::StoreOpen(u"C:\\DATA\\away\\new", "wb+"), 0);
  EXPECT_EQ(mirel::StoreOpen(u"C:\\DATA\\away\\secret", "rb"), 0);
  EXPECT_NE(mirel::StoreRemove(u"C:\\DATA\\away\\secret"), 0);
  EXPECT_FALSE(fs::exists(outside / "new"));
  EXPECT_TRUE(fs::exists(outside / "secret"));
  // The fixture removes just the flash folder, so the test has to clear away the folder beside it.
  fs::remove_all(outside);
  mh::SetProgramPath("");
}

TEST_F(MirelTest, TheTraceShowsPowerSavingAndRenames) {
  const std::string log = (flash_ / "os.log").string();
  mh::SetLogFile(log);
  mh::SetTrace(true);
  mirel::PowerSavingEnter();
  mirel::PowerSavingLeave();
  mirel::Handle w = mirel::StoreOpen(u"a", "wb+");
  mirel::StoreClose(w);
  mirel::StoreRename(u"a", u"b");
  // Tracing stops and the log file is let go before the text is read back.
  mh::SetTrace(false);
  mh::SetLogFile("");
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The rename line is matched from its closing bracket on, so the call number in front of it is
  // not checked.
  for (const char* line : {"[os 0x1002a] power saving enter\n", "[os 0x10029] power saving leave\n",
                           "] rename \"a\" \"b\" -> 0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST_F(MirelTest, FullFlashShortensWritesAndRenameReplacesWhole) {
  // The limit counts bytes, not calls: 3 of the first 5 are written and the next write gets none.
  mh::FailStoreWritesAfter(3);
  mirel::Handle w = mirel::StoreOpen(u"new", "wb+");
  ASSERT_GT(w, 0);
  EXPECT_EQ(mirel::StoreWrite("abcde", 1, 5, w), 3u);
  EXPECT_EQ(mirel::StoreWrite("abcde", 1, 5, w), 0u);
  mirel::StoreClose(w);
  mh::FailStoreWritesAfter(-1);
  mirel::Handle old = mirel::StoreOpen(u"Old", "wb+");
  mirel::StoreWrite("old!", 1, 4, old);
  mirel::StoreClose(old);

  ASSERT_EQ(mirel::StoreRename(u"new", u"OLD"), 0);  // the target is found whatever its case
  mirel::Handle r = mirel::StoreOpen(u"old", "rb");
  ASSERT_GT(r, 0);
  // The replaced file held 4 bytes and the renamed one holds 3, so a length of 3 shows that
  // nothing of the old content is left.
  EXPECT_EQ(mirel::StoreLength(r), 3);
  mirel::StoreClose(r);
  EXPECT_EQ(mirel::StoreOpen(u"new", "rb"), 0);
  EXPECT_NE(mirel::StoreRename(u"missing", u"old"), 0);
}

TEST_F(MirelTest, ProfileWriteThenRead) {
  const char* ini = "C:\\SYSTEM\\MYSET.INI";
  ASSERT_EQ(mirel::FolderCreate(u"C:\\SYSTEM"), 0);
  char buf[100];
  // Without a file the default is copied to the buffer, and the result is the length of the text
  // delivered.
  EXPECT_EQ(mirel::ProfileRead("ENV", "PBITS", "", buf, sizeof buf, ini), 0);  // no file yet
  EXPECT_STREQ(buf, "");
  ASSERT_EQ(mirel::ProfileWrite("ENV", "PBITS", "3", ini), 1);
  ASSERT_EQ(mirel::ProfileWrite("ENV", "LANG", "en", ini), 1);
  ASSERT_EQ(mirel::ProfileWrite("OTHER", "PBITS", "9", ini), 1);
  ASSERT_EQ(mirel::ProfileWrite("env", "pbits", "4", ini), 1);  // same key, other case
  EXPECT_EQ(mirel::ProfileRead("ENV", "PBITS", "x", buf, sizeof buf, ini), 1);
  EXPECT_STREQ(buf, "4");
  EXPECT_EQ(mirel::ProfileRead("ENV", "LANG", "x", buf, sizeof buf, ini), 2);
  EXPECT_STREQ(buf, "en");
  // The section is part of the key: changing PBITS in ENV has left the entry of the same name in
  // OTHER alone.
  EXPECT_EQ(mirel::ProfileRead("OTHER", "PBITS", "x", buf, sizeof buf, ini), 1);
  EXPECT_STREQ(buf, "9");
  EXPECT_EQ(mirel::ProfileRead("ENV", "MISSING", "dflt", buf, sizeof buf, ini), 4);
  EXPECT_STREQ(buf, "dflt");
  // A buffer of 2 holds one character and the terminator, so "en" comes back as "e" with a length
  // of 1.
  EXPECT_EQ(mirel::ProfileRead("ENV", "LANG", "", buf, 2, ini), 1);  // cut to the buffer
  EXPECT_STREQ(buf, "e");
  EXPECT_TRUE(fs::exists(flash_ / "C" / "SYSTEM" / "MYSET.INI"));
}

// ---- Files and windows ----

TEST_F(MirelTest, FileWindowReadsItsPartOnly) {
  fs::create_directories(flash_ / "C");
  std::ofstream(flash_ / "C" / "Res.dat", std::ios::binary) << "0123456789";
  mirel::Handle f = mirel::FileOpen("c:\\RES.DAT", "rb");
  ASSERT_GT(f, 0);
  EXPECT_EQ(mirel::FileLength(f), 10);
  // The window starts at byte 4 and asks for 100, but it is cut to the 6 bytes left in the file,
  // "456789".
  mirel::Handle w = mirel::FileWindow(f, 4, 100);
  ASSERT_GT(w, 0);
  EXPECT_EQ(mirel::FileLength(w), 6);
  char buf[16] = {};
  EXPECT_EQ(mirel::FileRead(w, buf, 3), 3);
  EXPECT_STREQ(buf, "456");
  // Positions count from the window's start, so 5 is the last byte, '9', and a read of 10 gets
  // just that one.
  EXPECT_EQ(mirel::FileSeek(w, 5, 0), 0);
  EXPECT_EQ(mirel::FileRead(w, buf, 10), 1);
  EXPECT_EQ(buf[0], '9');
  // Position 7 lies beyond the window's 6 bytes and is refused, not moved back to the end.
  EXPECT_EQ(mirel::FileSeek(w, 7, 0), -1);
  mirel::FileClose(w);
  mirel::FileClose(f);
  EXPECT_EQ(mirel::FileRead(f, buf, 1), -1);
  EXPECT_EQ(mirel::FileOpenWide(u"C:\\res.dat", "rb") > 0, true);
}

TEST_F(MirelTest, PathSplitAndJoin) {
  struct Case {
    // The pieces keep their separators: the folder its slashes, the extension its dot. Joining
    // them therefore gives back the same path. With several dots the last one starts the
    // extension.
    const char* path;
    const char *drive, *folder, *name, *ext;
  } cases[] = {
      {"C:\\SYSTEM\\devicefw.exe", "C:", "\\SYSTEM\\", "devicefw", ".exe"},
      {"name", "", "", "name", ""},
      {"a.b.c", "", "", "a.b", ".c"},
      {"D:dir/file", "D:", "dir/", "file", ""},
  };
  for (const Case& c : cases) {
    char d[260], f[260], n[260], e[260], joined[260];
    mirel::PathSplit(c.path, d, f, n, e);
    EXPECT_STREQ(d, c.drive);
    EXPECT_STREQ(f, c.folder);
    EXPECT_STREQ(n, c.name);
    EXPECT_STREQ(e, c.ext);
    mirel::PathJoin(joined, d, f, n, e);
    EXPECT_STREQ(joined, c.path);
  }
  char16_t out[260];
  // Here the separators are missing, and the join puts in the backslash after the folder and the
  // dot before the extension.
  mirel::PathJoinWide(out, u"C:", u"\\SYSTEM", u"devicefw", u"DAT");
  EXPECT_EQ(std::u16string(out), u"C:\\SYSTEM\\devicefw.DAT");
}

// ---- Devices and records ----

TEST_F(MirelTest, FactoryRecordNeedsOpenAndOutlivesAReset) {
  mirel::Handle d = mirel::DeviceOpen("\\\\?\\FACTORY", 3, 0, 0, 3, 0, 0);
  ASSERT_GT(d, 0);
  uint8_t record[178];
  // Opening the device is not enough: the record can be read after a FACTORY_OPEN on that handle.
  EXPECT_EQ(mirel::DeviceControl(d, hw::FACTORY_READ, nullptr, 0, record, sizeof record), -1);  // not opened
  ASSERT_EQ(mirel::DeviceControl(d, hw::FACTORY_OPEN, nullptr, 0, nullptr, 0), 0);
  ASSERT_EQ(mirel::DeviceControl(d, hw::FACTORY_READ, nullptr, 0, record, sizeof record), 0);
  EXPECT_EQ(record[0], 0xFF);  // never written
  uint8_t data[4] = {1, 2, 3, 4};
  ASSERT_EQ(mirel::DeviceControl(d, hw::FACTORY_WRITE, data, 4, nullptr, 0), 0);
  mirel::DeviceControl(d, hw::FACTORY_CLOSE, nullptr, 0, nullptr, 0);
  mirel::DeviceClose(d);

  // The reset stands for a restart. The device is then opened again, this time by a name in small
  // letters.
  mh::Reset();
  d = mirel::DeviceOpen("\\\\?\\factory");
  mirel::DeviceControl(d, hw::FACTORY_OPEN, nullptr, 0, nullptr, 0);
  uint32_t got = 0;
  ASSERT_EQ(mirel::DeviceControl(d, hw::FACTORY_READ, nullptr, 0, record, sizeof record, &got), 0);
  EXPECT_EQ(got, sizeof record);
  // Bytes that were not written still read 0xFF after the four that were, so a short write leaves
  // the rest of the record alone.
  EXPECT_EQ(std::vector<uint8_t>(record, record + 5), (std::vector<uint8_t>{1, 2, 3, 4, 0xFF}));
  // Device handles report failure as -1, not as 0 like the file calls.
  EXPECT_EQ(mirel::DeviceOpen("\\\\?\\NOSUCH"), -1);
  EXPECT_EQ(mirel::DeviceControl(12345, hw::FACTORY_READ, nullptr, 0, record, 4), -1);
}

TEST_F(MirelTest, BatteryBacklightIndicatorAndArchiveDevices) {
  mirel::Handle bat = mirel::DeviceOpen("\\\\?\\BAT");
  uint8_t status[16];
  hw::BatterySet(-3, true);
  ASSERT_EQ(mirel::DeviceControl(bat, hw::BAT_STATUS, nullptr, 0, status, 16), 0);
  int16_t charge;
  // The charge is a signed 16-bit value at offset 10 of the status bytes, and copying it out
  // avoids an unaligned read.
  std::memcpy(&charge, status + 10, 2);
  EXPECT_EQ(charge, -3);
  EXPECT_EQ(status[14], 1);
  hw::BatterySetReadable(false);
  EXPECT_EQ(mirel::DeviceControl(bat, hw::BAT_STATUS, nullptr, 0, status, 16), -1);

  mirel::Handle back = mirel::DeviceOpen("\\\\?\\BACK");
  uint32_t level = 0;
  hw::BacklightSetMaximum(2);
  ASSERT_EQ(mirel::DeviceControl(back, hw::BACK_MAX_LEVEL, nullptr, 0, &level, 4), 0);
  EXPECT_EQ(level, 2u);

  mirel::Handle ind = mirel::DeviceOpen("\\\\?\\INDICATOR");
  uint32_t lights = 4 | 1;
  ASSERT_EQ(mirel::DeviceControl(ind, hw::INDICATOR_WRITE, &lights, 4, nullptr, 0), 0);
  EXPECT_EQ(hw::IndicatorState(), 5u);

  mirel::Handle arch = mirel::DeviceOpen("\\\\?\\ARCH");
  EXPECT_EQ(mirel::DeviceControl(arch, 0x102, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(mirel::DeviceControl(arch, 0x103, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(mirel::DeviceControl(arch, 0x104, nullptr, 0, nullptr, 0), -1);
  // The refused request 0x104 leaves no entry in the list, which keeps the order of the accepted
  // ones.
  EXPECT_EQ(hw::ArchiveRequests(), (std::vector<uint32_t>{0x102, 0x103}));
}

TEST_F(MirelTest, DisplayRegistersHoldWordsAndPointers) {
  mirel::DisplayRecord display;
  mirel::DisplayRecordRead(&display);
  hw::DisplayWrite(hw::DISPLAY_WINDOW_CORNER, 0x0009f8ef);
  // The register takes a whole pointer, so its storage must be as wide as an address and not 32
  // bits.
  hw::DisplayWrite(hw::DISPLAY_FRAME_START, reinterpret_cast<uintptr_t>(display.frameBuffer));
  hw::DisplayWrite(hw::DISPLAY_REGISTER_SPAN, 1);  // outside the block
  hw::DisplayWrite(0x35, 1);                       // not a register boundary
  EXPECT_EQ(hw::DisplayRead(hw::DISPLAY_WINDOW_CORNER), 0x0009f8efu);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(hw::DisplayRead(hw::DISPLAY_FRAME_START)), mh::FrameBuffer());
  EXPECT_EQ(hw::DisplayRead(hw::DISPLAY_REGISTER_SPAN), 0u);
  // Reads 0 because the write to 0x35 was dropped, not rounded down to the register at 0x34.
  EXPECT_EQ(hw::DisplayRead(0x34), 0u);
  mh::Reset();
  EXPECT_EQ(hw::DisplayRead(hw::DISPLAY_WINDOW_CORNER), 0u);
}

TEST_F(MirelTest, DisplayAndSystemRecords) {
  mirel::DisplayRecord display;
  ASSERT_EQ(mirel::DisplayRecordRead(&display), 0);
  EXPECT_EQ(display.width, 320);
  EXPECT_EQ(display.height, 240);
  EXPECT_EQ(display.frameBuffer, mh::FrameBuffer());
  mirel::SystemRecord system;
  ASSERT_EQ(mirel::SystemRecordRead(&system), 0);
  // The text is looked for at its fixed offset of 40 bytes; 15 characters and the terminator make
  // 16 bytes.
  const char* osText = reinterpret_cast<const char*>(&system) + 40;
  EXPECT_GT(std::strlen(osText), 0u);
  EXPECT_LE(std::strlen(osText), 15u);
}

TEST_F(MirelTest, OsLibraryIsAFileOfTheSystemFolder) {
  EXPECT_EQ(mirel::LibraryLoad("sdklib.dll"), 0);  // absent
  fs::create_directories(flash_ / "C" / "SYSTEM");
  // The content is no executable code, yet the load succeeds and the export below can be called,
  // so the function does not come from this file.
  std::ofstream(flash_ / "C" / "SYSTEM" / "SDKLIB.DLL", std::ios::binary) << "VERSIONBLOB";
  mirel::Handle lib = mirel::LibraryLoad("sdklib.dll");
  ASSERT_GT(lib, 0);
  char path[64];
  ASSERT_EQ(mirel::LibraryPath(lib, path, sizeof path), 0);
  EXPECT_STREQ(path, "C:\\SYSTEM\\SDKLIB.DLL");
  auto convert = reinterpret_cast<mirel::WideToMultiByteFn>(mirel::LibraryExport(lib, "_WideCharToMultiByte"));
  ASSERT_NE(convert, nullptr);
  char text[32];
  // The result counts the terminator: 10 characters and the zero make 11.
  EXPECT_EQ(convert(u"1, 0, 5, 0", text, sizeof text), 11);
  EXPECT_STREQ(text, "1, 0, 5, 0");
  EXPECT_EQ(mirel::LibraryExport(lib, "Other"), nullptr);

  mirel::ResourceQuery query{0, mirel::FileOpen(path, "rb")};
  mirel::Handle res = mirel::ResourceFind(&query, mirel::RESOURCE_VERSION);
  ASSERT_GT(res, 0);
  // The version resource is the file's content as it stands, all 11 bytes of it.
  ASSERT_EQ(mirel::ResourceSize(res), 11);
  EXPECT_EQ(std::memcmp(mirel::ResourceLoad(res), "VERSIONBLOB", 11), 0);
  mirel::ResourceFree(res);
  mirel::FileClose(query.file);
  mirel::LibraryRelease(lib);
}

}  // namespace
