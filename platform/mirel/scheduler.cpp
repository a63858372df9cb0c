// Threads, events, sleep, the clock, interrupts, power and the OS message inbox.
// One mutex guards all of it; a blocked thread sleeps on its own condition and re-checks what it
// waits for, so a suspended thread, a time-out or a signal are seen the same way. A change wakes
// only the threads whose wait it ends, so an idle firmware costs the host nothing between them.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/hw/display.h"
#include "platform/hw/rtc.h"
#include "platform/mirel/mirel_host.h"
#include "platform/mirel/mirel_internal.h"

namespace mirel {
namespace {

enum class ThreadState { Running, Waiting, Finished };

struct ThreadRecord {
  Handle handle = 0;
  ThreadState state = ThreadState::Running;
  bool suspended = false;
  bool timed = false;           // waiting with a time-out
  uint32_t deadline = 0;        // tick of that time-out
  std::function<bool()> ready;  // while waiting: whether the wait is over
  std::condition_variable wake;
};

struct InterruptLine {
  InterruptHandler handler = nullptr;
  bool enabled = false;
  bool pending = false;
};

struct Event {
  bool signalled = false;
};

constexpr size_t INBOX_CAPACITY = 256;
constexpr int64_t DEFAULT_LOCAL_MS = 1767225600000;  // 2026-01-01 00:00:00

struct Scheduler {
  std::mutex mutex;
  std::condition_variable wake;   // blocked threads the OS did not create, and the ticker
  std::condition_variable watch;  // observers of thread states (idle, advance, exit)
  std::map<Handle, std::shared_ptr<ThreadRecord>> threads;
  std::map<Handle, Event> events;
  Handle nextHandle = 1;
  std::deque<OsMessage> inbox;
  uint64_t inputMessages = 0;  // keys, touches and texts pushed since the reset
  int messageWaiters = 0;
  InterruptLine lines[64];

  // Clock: the tick and the local time in ms since 1970 either move with the host (offsets) or
  // stand still until advanced.
  bool frozen = true;
  uint32_t frozenTick = 0;
  int64_t frozenLocalMs = DEFAULT_LOCAL_MS;
  int64_t tickOffset = 0;
  int64_t localOffsetMs = 0;
  int64_t lastSecond = DEFAULT_LOCAL_MS / 1000;  // last second reported to the RTC
  bool tickerStarted = false;

  host::PowerDownMode powerMode = host::PowerDownMode::Return;
  bool poweredDown = false;
  bool wakeRequested = false;
  uint32_t powerDownCount = 0;
  bool powerSaving = false;
  int32_t batteryState = 0;
  std::map<int32_t, std::pair<int32_t, int32_t>> options;

  bool exitRequested = false;
  int exitCode = 0;
  bool displayStarted = false;
  int untrackedWaiters = 0;  // blocked threads without a record, woken by every change
};

uint32_t CurrentSecond();
void RaiseLine(uint32_t line);

// Never destroyed: threads still running at process end (the ticker) reach it safely.
Scheduler& S() {
  static Scheduler* s = [] {
    hw::RtcConnect(CurrentSecond, RaiseLine);
    return new Scheduler;
  }();
  return *s;
}

thread_local std::shared_ptr<ThreadRecord> t_self;

bool Reached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// The threads whose wait a change ended, woken once the lock is given up (a thread woken while
// the lock is held would only block on it again).
struct Wakes {
  std::vector<std::shared_ptr<ThreadRecord>> threads;
  bool untracked = false;
  void Notify() {
    for (auto& t : threads) t->wake.notify_one();
    if (untracked) S().wake.notify_all();
  }
};

Wakes ReadyLocked() {
  Scheduler& s = S();
  Wakes w;
  for (auto& [h, t] : s.threads)
    if (t->state == ThreadState::Waiting && t->ready && t->ready()) w.threads.push_back(t);
  w.untracked = s.untrackedWaiters > 0;
  return w;
}

// After a change that may end waits, under the lock: wakes each thread whose wait it ends.
void WakeReadyLocked() { ReadyLocked().Notify(); }

// After a change of the clock's mode or base: every waiter works out its time-out again.
void WakeAllLocked() {
  Scheduler& s = S();
  for (auto& [h, t] : s.threads)
    if (t->state == ThreadState::Waiting) t->wake.notify_one();
  s.wake.notify_all();
}

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t HostLocalMs() {
  using namespace std::chrono;
  int64_t utcMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(utcMs / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  return utcMs + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

uint32_t TickLocked() {
  Scheduler& s = S();
  return s.frozen ? s.frozenTick : static_cast<uint32_t>(SteadyMs() + s.tickOffset);
}

int64_t LocalMsLocked() {
  Scheduler& s = S();
  return s.frozen ? s.frozenLocalMs : HostLocalMs() + s.localOffsetMs;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* year, unsigned* month, unsigned* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

bool ValidDate(int year, int month, int day, int hour, int minute, int second) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= length && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

void SetLocalMsLocked(int64_t localMs) {
  Scheduler& s = S();
  if (s.frozen)
    s.frozenLocalMs = localMs;
  else
    s.localOffsetMs = localMs - HostLocalMs();
  s.lastSecond = localMs / 1000;  // setting the clock does not fire alarms in between
}

// A thread is settled when it waits and nothing would end its wait now.
bool SettledLocked() {
  for (auto& [h, t] : S().threads) {
    if (t->state == ThreadState::Finished) continue;
    if (t->state == ThreadState::Running) return false;
    if (t->ready && t->ready()) return false;
  }
  return true;
}

// Blocks the calling thread until ready() holds (and it is not suspended) or the time-out tick
// comes. Once the OS is ending, every wait ends at once, so that each thread can end in order.
bool BlockUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, bool timed,
                uint32_t deadline) {
  Scheduler& s = S();
  ThreadRecord* self = t_self.get();
  auto over = [&] {
    if (s.exitRequested) return true;
    if (self && self->suspended) return false;
    return ready() || (timed && Reached(TickLocked(), deadline));
  };
  bool result = false;
  if (self) {
    self->state = ThreadState::Waiting;
    self->timed = timed;
    self->deadline = deadline;
    self->ready = over;
    if (SettledLocked()) s.watch.notify_all();  // what the watchers wait for needs every thread settled
  } else {
    ++s.untrackedWaiters;
  }
  std::condition_variable& wake = self ? self->wake : s.wake;
  for (;;) {
    if (over()) {
      result = ready();
      break;
    }
    if (!s.frozen && timed && !(self && self->suspended) && !s.exitRequested) {
      int32_t left = static_cast<int32_t>(deadline - TickLocked());
      wake.wait_for(lock, std::chrono::milliseconds(left > 0 ? left : 0));
    } else {
      wake.wait(lock);
    }
  }
  if (self) {
    self->state = ThreadState::Running;
    self->ready = nullptr;
    self->timed = false;
  } else {
    --s.untrackedWaiters;
  }
  return result;
}

// Milliseconds from local time ms to the start of the next second the armed alarm compares equal
// to (BCD seconds register); the frozen clock stops there rather than at every second. An alarm
// second that no minute has never comes.
uint32_t MsToAlarmSecond(int64_t localMs) {
  uint32_t bcd = hw::RtcRead(hw::RTC_ALARM_SECONDS);
  uint32_t alarm = (bcd >> 4) * 10 + (bcd & 0xF);
  if ((bcd & 0xF) > 9 || alarm > 59) return UINT32_MAX;
  int64_t next = localMs / 1000 + 1;  // the second that begins next
  int64_t wait = ((static_cast<int64_t>(alarm) - next % 60) % 60 + 60) % 60;
  return static_cast<uint32_t>(1000 - localMs % 1000 + 1000 * wait);
}

// Reports to the RTC every second that began since the last report (caller holds no lock).
void ReportSeconds() {
  int64_t from, to;
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    from = S().lastSecond;
    to = LocalMsLocked() / 1000;
    S().lastSecond = to;
  }
  if (to <= from || !hw::RtcAlarmArmed()) return;
  if (to - from > 60) from = to - 60;  // a longer jump passes each second of the minute once
  for (int64_t sec = from + 1; sec <= to; ++sec) hw::RtcSecondBegins(static_cast<uint32_t>(sec % 60));
}

uint32_t CurrentSecond() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return static_cast<uint32_t>((LocalMsLocked() / 1000) % 60);
}

// With the host clock running, a ticker reports each second to the RTC.
void StartTickerLocked() {
  Scheduler& s = S();
  if (s.tickerStarted) return;
  s.tickerStarted = true;
  std::thread([] {
    for (;;) {
      int64_t waitMs;
      {
        std::unique_lock<std::mutex> lock(S().mutex);
        waitMs = S().frozen ? 1000 : 1000 - LocalMsLocked() % 1000;
        S().wake.wait_for(lock, std::chrono::milliseconds(waitMs));
        if (S().frozen || S().exitRequested) continue;
      }
      ReportSeconds();
    }
  }).detach();
}

void RaiseLine(uint32_t line) {
  InterruptHandler handler = nullptr;
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    if (line >= 64) return;
    InterruptLine& l = S().lines[line];
    if (l.pending) return;  // latched until acknowledged
    l.pending = true;
    if (l.enabled) handler = l.handler;
  }
  if (detail::Tracing()) detail::Trace(0x1001e, "line " + std::to_string(line) + " raised");
  if (handler) handler();  // interrupt context: the raising thread, no OS lock held
}

bool WaitWatch(std::unique_lock<std::mutex>& lock, uint32_t limitMs, const std::function<bool()>& done) {
  return S().watch.wait_for(lock, std::chrono::milliseconds(limitMs), done);
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

}  // namespace

// ---- Threads ----

constexpr size_t FIRMWARE_THREAD_STACK_BYTES = size_t{64} << 20;  // reserved, touched as used

Handle ThreadCreate(ThreadEntry entry, void* argument) {
  if (!entry) return 0;
  auto record = std::make_shared<ThreadRecord>();
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    record->handle = S().nextHandle++;
    S().threads[record->handle] = record;
  }
  // An explicit stack, whatever the host's limit: the firmware follows value trees on it (the
  // deepest tree it builds is sized for this).
  struct Start {
    std::shared_ptr<ThreadRecord> record;
    ThreadEntry entry;
    void* argument;
    static void* Run(void* self) {
      std::unique_ptr<Start> start(static_cast<Start*>(self));
      t_self = start->record;
      start->entry(start->argument);
      std::lock_guard<std::mutex> guard(S().mutex);
      start->record->state = ThreadState::Finished;
      S().watch.notify_all();
      return nullptr;
    }
  };
  auto* start = new Start{record, entry, argument};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, FIRMWARE_THREAD_STACK_BYTES);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, &Start::Run, start);
  pthread_attr_destroy(&attributes);
  if (failed) {
    delete start;
    std::lock_guard<std::mutex> guard(S().mutex);
    S().threads.erase(record->handle);
    return 0;
  }
  if (detail::Tracing()) detail::Trace(0x10000, "thread create -> " + std::to_string(record->handle));
  return record->handle;
}

int32_t ThreadOption(Handle thread, int32_t value) {
  std::lock_guard<std::mutex> guard(S().mutex);
  (void)value;  // priorities mean nothing to the host scheduler
  return S().threads.count(thread) ? 1 : 0;
}

static int32_t SetSuspended(Handle thread, bool suspended) {
  std::lock_guard<std::mutex> guard(S().mutex);
  auto it = S().threads.find(thread);
  if (it == S().threads.end() || it->second->state == ThreadState::Finished) return 0;
  it->second->suspended = suspended;
  WakeReadyLocked();
  S().watch.notify_all();
  return 1;
}

int32_t ThreadSuspend(Handle thread) {
  if (detail::Tracing()) detail::Trace(0x10004, "suspend " + std::to_string(thread));
  return SetSuspended(thread, true);
}

int32_t ThreadResume(Handle thread) {
  if (detail::Tracing()) detail::Trace(0x10005, "resume " + std::to_string(thread));
  return SetSuspended(thread, false);
}

int32_t ThreadAlive(Handle thread) {
  std::lock_guard<std::mutex> guard(S().mutex);
  auto it = S().threads.find(thread);
  return it != S().threads.end() && it->second->state != ThreadState::Finished ? 1 : 0;
}

void Sleep(uint32_t ms) {
  std::unique_lock<std::mutex> lock(S().mutex);
  BlockUntil(lock, [] { return false; }, true, TickLocked() + ms);
}

// ---- Events ----

Handle EventCreate(int32_t, int32_t) {
  std::lock_guard<std::mutex> guard(S().mutex);
  Handle h = S().nextHandle++;
  S().events[h] = Event{};
  return h;
}

int32_t EventWait(Handle event, uint32_t ms) {
  if (ms > WAIT_MAX_MS) ms = WAIT_MAX_MS;
  std::unique_lock<std::mutex> lock(S().mutex);
  if (!S().events.count(event)) return WAIT_TIMED_OUT;
  auto signalled = [event] {
    auto it = S().events.find(event);
    return it == S().events.end() || it->second.signalled;
  };
  bool got = BlockUntil(lock, signalled, true, TickLocked() + ms);
  auto it = S().events.find(event);
  if (!got || it == S().events.end()) return WAIT_TIMED_OUT;
  it->second.signalled = false;  // auto-reset: one waiter takes the signal
  return WAIT_SIGNALLED;
}

int32_t EventSignal(Handle event) {
  Wakes wakes;
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    auto it = S().events.find(event);
    if (it == S().events.end()) return 0;
    it->second.signalled = true;
    wakes = ReadyLocked();
  }
  wakes.Notify();
  return 1;
}

int32_t EventClose(Handle event) {
  std::lock_guard<std::mutex> guard(S().mutex);
  const int32_t closed = S().events.erase(event) ? 1 : 0;
  WakeReadyLocked();  // a wait on a closed event ends
  return closed;
}

// ---- Clock ----

uint32_t TickMs() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return TickLocked();
}

int32_t ClockRead(ClockRecord* record) {
  if (!record) return -1;
  int64_t localMs;
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    localMs = LocalMsLocked();
    record->tick = TickLocked();
  }
  int64_t days = localMs >= 0 ? localMs / 86400000 : (localMs - 86399999) / 86400000;
  int64_t inDay = localMs - days * 86400000;
  int year;
  unsigned month, day;
  CivilFromDays(days, &year, &month, &day);
  record->year = static_cast<uint16_t>(year);
  record->month = static_cast<uint16_t>(month);
  record->day = static_cast<uint16_t>(day);
  record->weekday = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  record->hour = static_cast<uint16_t>(inDay / 3600000);
  record->minute = static_cast<uint16_t>(inDay / 60000 % 60);
  record->second = static_cast<uint16_t>(inDay / 1000 % 60);
  record->ms = static_cast<uint16_t>(inDay % 1000);
  return 0;
}

int32_t ClockWrite(const ClockRecord* record) {
  if (!record || !ValidDate(record->year, record->month, record->day, record->hour, record->minute, record->second) ||
      record->ms > 999)
    return -1;
  int64_t ms = DaysFromCivil(record->year, record->month, record->day) * 86400000 + record->hour * 3600000LL +
               record->minute * 60000LL + record->second * 1000LL + record->ms;
  std::lock_guard<std::mutex> guard(S().mutex);
  SetLocalMsLocked(ms);
  return 0;
}

// ---- Interrupts ----

int32_t InterruptAttach(uint32_t line, int32_t, InterruptHandler handler, int32_t) {
  if (line >= 64) return -1;
  std::lock_guard<std::mutex> guard(S().mutex);
  S().lines[line].handler = handler;
  return 0;
}

int32_t InterruptEnable(uint32_t line) {
  if (line >= 64) return -1;
  std::lock_guard<std::mutex> guard(S().mutex);
  S().lines[line].enabled = true;
  if (line == IRQ_RTC_ALARM) StartTickerLocked();
  return 0;
}

int32_t InterruptDisable(uint32_t line) {
  if (line >= 64) return -1;
  std::lock_guard<std::mutex> guard(S().mutex);
  S().lines[line].enabled = false;
  return 0;
}

int32_t InterruptAcknowledge(uint32_t line) {
  if (line >= 64) return -1;
  std::lock_guard<std::mutex> guard(S().mutex);
  S().lines[line].pending = false;
  return 0;
}

// ---- Power ----

// The exit power-down mode: the state files are saved, the program is asked to end with 0, and
// the call returns so that the firmware ends in order.
static void EndProgramLocked() {
  Scheduler& s = S();
  if (s.exitRequested) return;
  s.exitRequested = true;
  s.exitCode = 0;
  WakeAllLocked();
  s.watch.notify_all();
}

int32_t PowerDown() {
  std::unique_lock<std::mutex> lock(S().mutex);
  Scheduler& s = S();
  ++s.powerDownCount;
  if (detail::Tracing()) detail::Trace(0x10032, "power down #" + std::to_string(s.powerDownCount));
  switch (s.powerMode) {
    case host::PowerDownMode::Return: return 0;
    case host::PowerDownMode::Exit:
      EndProgramLocked();
      return 0;
    case host::PowerDownMode::Block:
      s.poweredDown = true;
      s.wakeRequested = false;
      s.watch.notify_all();
      BlockUntil(lock, [] { return S().wakeRequested; }, false, 0);
      s.poweredDown = false;
      s.wakeRequested = false;
      return 0;
  }
  return 0;
}

int32_t PowerSavingEnter() {
  if (detail::Tracing()) detail::Trace(0x1002a, "power saving enter");
  std::lock_guard<std::mutex> guard(S().mutex);
  Scheduler& s = S();
  s.powerSaving = true;
  // In an exam this state takes the place of the power-down, after the same save.
  if (s.powerMode == host::PowerDownMode::Exit) EndProgramLocked();
  return 0;
}

int32_t PowerSavingLeave() {
  if (detail::Tracing()) detail::Trace(0x10029, "power saving leave");
  std::lock_guard<std::mutex> guard(S().mutex);
  S().powerSaving = false;
  return 0;
}

int32_t PlatformOption(int32_t id, int32_t a, int32_t b) {
  if (detail::Tracing()) detail::Trace(0x1004c, "option " + std::to_string(id) + " " + std::to_string(a) + " " + std::to_string(b));
  std::lock_guard<std::mutex> guard(S().mutex);
  S().options[id] = {a, b};
  return 0;
}

int32_t BatteryState(int32_t, int32_t) {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().batteryState;
}

// ---- OS messages ----

int32_t MessageWait(OsMessage* message) {
  std::unique_lock<std::mutex> lock(S().mutex);
  Scheduler& s = S();
  ++s.messageWaiters;
  BlockUntil(lock, [] { return !S().inbox.empty(); }, false, 0);
  --s.messageWaiters;
  if (s.exitRequested) return -1;
  *message = s.inbox.front();
  s.inbox.pop_front();
  lock.unlock();
  if (detail::Tracing()) detail::Trace(0x1003f, "message kind " + Hex(message->kind));
  return 0;
}

namespace {
std::atomic<bool> g_osStarted{false};
}  // namespace

int32_t OsStart(int32_t, int32_t) {
  g_osStarted.store(true);
  return 0;
}

int32_t DisplayStart(int32_t on) {
  if (detail::Tracing()) detail::Trace(0x1007e, "display start " + std::to_string(on));
  std::lock_guard<std::mutex> guard(S().mutex);
  S().displayStarted = on != 0;
  return 0;
}

// ---- Host controls ----
namespace host {

bool OsStarted() { return g_osStarted.load(); }

void FreezeClock(bool frozen) {
  std::lock_guard<std::mutex> guard(S().mutex);
  Scheduler& s = S();
  if (s.frozen == frozen) return;
  uint32_t tick = TickLocked();
  int64_t local = LocalMsLocked();
  s.frozen = frozen;
  s.frozenTick = tick;
  s.frozenLocalMs = local;
  s.tickOffset = static_cast<int64_t>(tick) - SteadyMs();
  s.localOffsetMs = local - HostLocalMs();
  WakeAllLocked();
}

void ClockFollowHost() {
  FreezeClock(false);
  std::lock_guard<std::mutex> guard(S().mutex);
  S().localOffsetMs = 0;
  S().lastSecond = LocalMsLocked() / 1000;
  WakeAllLocked();
}

bool ClockFrozen() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().frozen;
}

void SetTickStart(uint32_t tick) {
  std::lock_guard<std::mutex> guard(S().mutex);
  S().frozenTick = tick;
  S().tickOffset = static_cast<int64_t>(tick) - SteadyMs();
  WakeAllLocked();
}

bool SetClockLocal(int year, int month, int day, int hour, int minute, int second) {
  if (!ValidDate(year, month, day, hour, minute, second)) return false;
  int64_t ms = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400000 +
               hour * 3600000LL + minute * 60000LL + second * 1000LL;
  std::lock_guard<std::mutex> guard(S().mutex);
  SetLocalMsLocked(ms);
  return true;
}

bool SetClockIso(const std::string& iso) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, n = 0;
  char sep = 0;
  int fields = std::sscanf(iso.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n);
  if (fields != 3) return false;
  std::string rest = iso.substr(static_cast<size_t>(n));
  if (!rest.empty()) {
    int m = 0;
    if (std::sscanf(rest.c_str(), "%c%2d:%2d%n", &sep, &h, &mi, &m) != 3 || (sep != 'T' && sep != ' ')) return false;
    rest = rest.substr(static_cast<size_t>(m));
    if (!rest.empty()) {
      int k = 0;
      if (std::sscanf(rest.c_str(), ":%2d%n", &sec, &k) != 1 || static_cast<size_t>(k) != rest.size()) return false;
    }
  }
  return SetClockLocal(y, mo, d, h, mi, sec);
}

void AdvanceClock(uint32_t ms) {
  uint32_t remaining = ms;
  uint64_t steps = 0;    // stops of the clock: at the end of a wait or at an alarm second
  uint64_t wakeUps = 0;  // the stops that end a wait: what an advance costs the host
  while (remaining > 0) {
    ++steps;
    uint32_t step = remaining;
    Wakes wakes;
    {
      std::unique_lock<std::mutex> lock(S().mutex);
      Scheduler& s = S();
      // A thread just woken (by a signal, a message) sets its next time-out before the clock moves.
      WaitWatch(lock, 5000, [] { return SettledLocked() || S().exitRequested; });
      if (!s.frozen) {  // the host clock: move the offsets, nothing to step through
        s.tickOffset += remaining;
        s.localOffsetMs += remaining;
        WakeAllLocked();
        remaining = 0;
      } else {
        uint32_t now = s.frozenTick;
        for (auto& [h, t] : s.threads) {
          if (t->state != ThreadState::Waiting || !t->timed || t->suspended) continue;
          int32_t left = static_cast<int32_t>(t->deadline - now);
          if (left > 0 && static_cast<uint32_t>(left) < step) step = static_cast<uint32_t>(left);
        }
        if (hw::RtcAlarmArmed()) {
          uint32_t toAlarm = MsToAlarmSecond(s.frozenLocalMs);
          if (toAlarm < step) step = toAlarm;
        }
        s.frozenTick += step;
        s.frozenLocalMs += step;
        remaining -= step;
        wakes = ReadyLocked();
        if (!wakes.threads.empty()) ++wakeUps;  // a stop for the alarm alone only runs its handler
      }
    }
    wakes.Notify();
    ReportSeconds();
    std::unique_lock<std::mutex> lock(S().mutex);
    WaitWatch(lock, 5000, [] { return SettledLocked() || S().exitRequested; });
  }
  if (detail::TraceOn())
    Log("[clock] advanced " + std::to_string(ms) + " ms in " + std::to_string(steps) + " steps, " +
        std::to_string(wakeUps) + " ending a wait\n");
}

bool PushMessage(const OsMessage& message) {
  std::lock_guard<std::mutex> guard(S().mutex);
  if (S().inbox.size() >= INBOX_CAPACITY) return false;
  S().inbox.push_back(message);
  WakeReadyLocked();
  return true;
}

static bool PushInput(uint32_t kind, const InputRecord& record) {
  OsMessage m;
  m.kind = kind;
  m.param = 1;
  m.records[0] = record;
  std::lock_guard<std::mutex> guard(S().mutex);
  if (S().inbox.size() >= INBOX_CAPACITY) return false;
  S().inbox.push_back(m);
  S().inputMessages += 1;
  WakeReadyLocked();
  return true;
}

bool PushKey(uint16_t osKeyCode, bool pressed) {
  InputRecord r;
  r.type = pressed ? INPUT_KEY_PRESS : INPUT_KEY_RELEASE;
  r.code = osKeyCode;
  return PushInput(OSMSG_KEYS, r);
}

bool PushTouch(uint32_t type, uint16_t x, uint16_t y, uint16_t contact) {
  InputRecord r;
  r.type = type;
  r.code = contact;
  r.x = x;
  r.y = y;
  return PushInput(OSMSG_TOUCH, r);
}

bool PushNotice(uint32_t code) {
  OsMessage m;
  m.kind = OSMSG_NOTICE;
  m.param = code;
  return PushMessage(m);
}

bool PushText(const std::string& utf8) {
  const std::u16string text = detail::Utf8ToWide(utf8);
  if (text.empty() || text.size() > HOST_TEXT_MAX_UNITS) return false;
  std::vector<OsMessage> pieces;
  for (size_t at = 0; at < text.size(); at += OSMSG_TEXT_UNITS) {
    OsMessage m;
    m.kind = OSMSG_HOST_TEXT;
    size_t n = std::min<size_t>(OSMSG_TEXT_UNITS, text.size() - at);
    m.param = uint32_t(n) | (at + n < text.size() ? OSMSG_TEXT_MORE : 0);
    std::memcpy(m.records, text.data() + at, n * sizeof(char16_t));
    pieces.push_back(m);
  }
  // All pieces or none, so that the firmware never waits for the rest of a text.
  std::lock_guard<std::mutex> guard(S().mutex);
  if (S().inbox.size() + pieces.size() > INBOX_CAPACITY) return false;
  for (const OsMessage& m : pieces) S().inbox.push_back(m);
  S().inputMessages += 1;
  WakeReadyLocked();
  return true;
}

size_t InboxSize() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().inbox.size();
}

uint64_t InputMessageCount() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().inputMessages;
}

static bool IdleLocked() { return S().inbox.empty() && S().messageWaiters > 0 && SettledLocked(); }

bool IsIdle() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return IdleLocked();
}

bool WaitIdle(uint32_t limitMs) {
  std::unique_lock<std::mutex> lock(S().mutex);
  return WaitWatch(lock, limitMs, [] { return IdleLocked() || S().exitRequested; }) && !S().exitRequested;
}

bool CopyFrameWhenIdle(uint16_t* out, uint32_t limitMs) {
  std::unique_lock<std::mutex> lock(S().mutex);
  // Held from the idle check through the copy: a waiting thread needs the lock to run again.
  const bool idle = WaitWatch(lock, limitMs, [] { return IdleLocked() || S().exitRequested; }) && IdleLocked();
  std::memcpy(out, FrameBuffer(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * sizeof(uint16_t));
  return idle;
}

bool WaitSettled(uint32_t limitMs) {
  std::unique_lock<std::mutex> lock(S().mutex);
  return WaitWatch(lock, limitMs, [] { return SettledLocked(); });
}

bool DisplayStarted() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().displayStarted;
}

void SetPowerDownMode(PowerDownMode mode) {
  std::lock_guard<std::mutex> guard(S().mutex);
  S().powerMode = mode;
}

bool ParsePowerDownMode(const std::string& text, PowerDownMode* mode) {
  if (text == "return") *mode = PowerDownMode::Return;
  else if (text == "block") *mode = PowerDownMode::Block;
  else if (text == "exit") *mode = PowerDownMode::Exit;
  else return false;
  return true;
}

void Wake() {
  std::lock_guard<std::mutex> guard(S().mutex);
  if (!S().poweredDown) return;
  S().wakeRequested = true;
  WakeReadyLocked();
}

bool PoweredDown() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().poweredDown;
}

uint32_t PowerDownCount() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().powerDownCount;
}

bool InPowerSaving() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().powerSaving;
}

void SetBatteryState(int32_t state) {
  std::lock_guard<std::mutex> guard(S().mutex);
  S().batteryState = state;
}

bool PlatformOptionValue(int32_t id, int32_t* a, int32_t* b) {
  std::lock_guard<std::mutex> guard(S().mutex);
  auto it = S().options.find(id);
  if (it == S().options.end()) return false;
  if (a) *a = it->second.first;
  if (b) *b = it->second.second;
  return true;
}

void RequestExit(int code) {
  std::lock_guard<std::mutex> guard(S().mutex);
  if (S().exitRequested) return;
  EndProgramLocked();
  S().exitCode = code;
}

bool ExitRequested() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().exitRequested;
}

int ExitCode() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().exitCode;
}

bool WaitExitRequested(uint32_t limitMs) {
  std::unique_lock<std::mutex> lock(S().mutex);
  return WaitWatch(lock, limitMs, [] { return S().exitRequested; });
}

bool WaitThreadsEnded(uint32_t limitMs) {
  std::unique_lock<std::mutex> lock(S().mutex);
  return WaitWatch(lock, limitMs, [] {
    for (auto& [h, t] : S().threads)
      if (t->state != ThreadState::Finished) return false;
    return true;
  });
}

}  // namespace host

namespace detail {

void ResetScheduler() {
  g_osStarted.store(false);
  std::lock_guard<std::mutex> guard(S().mutex);
  Scheduler& s = S();
  for (auto it = s.threads.begin(); it != s.threads.end();)
    it = it->second->state == ThreadState::Finished ? s.threads.erase(it) : std::next(it);
  s.events.clear();
  s.inbox.clear();
  s.inputMessages = 0;
  for (auto& l : s.lines) l = InterruptLine{};
  s.frozen = true;
  s.frozenTick = 0;
  s.frozenLocalMs = DEFAULT_LOCAL_MS;
  s.tickOffset = 0;
  s.localOffsetMs = 0;
  s.lastSecond = DEFAULT_LOCAL_MS / 1000;
  s.powerMode = host::PowerDownMode::Return;
  s.poweredDown = false;
  s.wakeRequested = false;
  s.powerDownCount = 0;
  s.powerSaving = false;
  s.batteryState = 0;
  s.options.clear();
  s.exitRequested = false;
  s.exitCode = 0;
  s.displayStarted = false;
  hw::RtcConnect(CurrentSecond, RaiseLine);
}

}  // namespace detail
}  // namespace mirel
