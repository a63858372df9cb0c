/*
 * Runs the thread that waits for OS messages and sorts them by kind into key records, touch
 * records, notices, power requests and host text. Key presses update the key mask and are queued
 * as events; touches go to the touch tracker. While idleTimer holds IDLE_TIMER_HANDED_OVER, input
 * is dropped except for the ON release that wakes the calculator. After a wake, wakeGuard holds
 * touches back for a short time.
 */
#include "core/keyboard/inputpump.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/power/power.h"
#include "core/timers/timerlist.h"

std::atomic<uint8_t> NetworkAttachedFlag{0};
std::atomic<mirel::Handle> gInputPumpThread{0};

namespace {

constexpr uint32_t NOTICE_24 = 0x24, NOTICE_2B = 0x2B, NOTICE_2C = 0x2C, NOTICE_2D = 0x2D;

// The guard runs while it lies ahead of now by at most 500 ms.
bool WakeGuardRunning(uint32_t guard, uint32_t now) {
  // Unsigned subtraction keeps this right across a wrap of the tick counter. A guard of 1200 at
  // tick 1000 is 200 ahead and runs; at tick 1300 the difference wraps to a huge number, so the
  // guard is over.
  uint32_t ahead = guard - now;
  return ahead >= 1 && ahead <= WAKE_GUARD_MS;
}

int RecordCount(const mirel::OsMessage& m) {
  int n = static_cast<int>(m.param & 0xFF);
  return n > mirel::OSMSG_MAX_RECORDS ? mirel::OSMSG_MAX_RECORDS : n;
}

// ON released while handed over: back from the power-saving state with a fresh idle timer.
void WakeFromPowerSaving(CalcState* core, uint32_t now) {
  mirel::PowerSavingLeave();
  // The new timer replaces the IDLE_TIMER_HANDED_OVER mark. KeyRecords reloads idleTimer for each
  // record, so later records of the same message already count as normal input.
  if (gTimerList) core->idleTimer.store(TimerList::Arm(gTimerList, IDLE_POWER_OFF_MS, AutoPowerOffTick, 0));
  ClearKeyMask();
  if (gMessageQueue) MessageQueue::Flush(gMessageQueue);
  core->wakeGuard.store(now + WAKE_GUARD_MS);
}

void KeyRecords(CalcState* core, const mirel::OsMessage& m, uint32_t now) {
  for (int i = 0; i < RecordCount(m); ++i) {
    const mirel::InputRecord& r = m.records[i];
    bool handedOver = core->idleTimer.load() == IDLE_TIMER_HANDED_OVER;
    int32_t key = KeyFromOsCode(r.code);
    if (r.type == mirel::INPUT_KEY_RELEASE) {
      if (handedOver) {
        if (key == KEY_ON && !WakeGuardRunning(core->wakeGuard.load(), now)) WakeFromPowerSaving(core, now);
      } else if (key >= 0) {
        MarkKeyReleased(key);
      }
    } else if (r.type == mirel::INPUT_KEY_PRESS) {
      if (handedOver || key < 0) continue;
      // The mask is set before the event is queued, so a key combination can already be found
      // there when the handler gets the message.
      MarkKeyHeld(key);
      if (gMessageQueue) MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, static_cast<uint32_t>(key));
    }
  }
}

void TouchRecords(CalcState* core, const mirel::OsMessage& m, uint32_t now) {
  if (core->idleTimer.load() == IDLE_TIMER_HANDED_OVER || WakeGuardRunning(core->wakeGuard.load(), now)) {
    KeyRecords(core, m, now);  // touch records mean nothing there
    return;
  }
  core->wakeGuard.store(0);
  for (int i = 0; i < RecordCount(m); ++i) {
    const mirel::InputRecord& r = m.records[i];
    if (r.type == mirel::INPUT_TOUCH_DOWN || r.type == mirel::INPUT_TOUCH_MOVE)
      QueueTouchRecord(r.x, r.y, r.code, now, r.type == mirel::INPUT_TOUCH_MOVE);
    else if (r.type == mirel::INPUT_TOUCH_LIFT)
      QueueTouchRecord(TOUCH_NONE, 0, r.code, now, false);
  }
}

void Notice(uint32_t code) {
  if (code == mirel::NOTICE_BATTERY_CHANGED) {
    RequestStatusRefresh();
    return;
  }
  if (code == mirel::NOTICE_HOST_SAVE) {
    RequestStateSave();
    return;
  }
  // Past this line there are only the four codes that ask for a power-down; the listener below
  // hears of no others.
  if (code != NOTICE_24 && code != NOTICE_2B && code != NOTICE_2C && code != NOTICE_2D) return;
  RequestPowerDown();
  if (code == NOTICE_2B || code == NOTICE_2D) NetworkAttachedFlag.store(1);
  if (code == NOTICE_2C || code == NOTICE_24) {
    EnsureIdleTimer();
    NetworkAttachedFlag.store(0);
  }
  if (Links().noticeListener) Links().noticeListener(NOTICE_LISTENER_ID, code);
}

// Texts of the host's insert messages: one per queue slot, reused in turn, so a text stays put
// until its event has been dispatched. A text comes in pieces, gathered until its last one, so
// that the window parses it whole.
constexpr int TEXT_RING_SLOTS = 8;
char16_t g_texts[TEXT_RING_SLOTS][mirel::HOST_TEXT_MAX_UNITS + 1];
int g_nextText = 0;
uint32_t g_gathered = 0;

void HostText(const mirel::OsMessage& m) {
  if (!gMessageQueue) return;
  uint32_t units = m.param & ~mirel::OSMSG_TEXT_MORE;
  uint32_t n = units < mirel::OSMSG_TEXT_UNITS ? units : mirel::OSMSG_TEXT_UNITS;
  char16_t* text = g_texts[g_nextText];
  // Limits the piece to the room left in the slot. A text that fills its slot is closed below even
  // if more is announced, so g_gathered is below the maximum on entry and this subtraction cannot
  // wrap; the extra unit of each slot holds the closing zero.
  n = std::min(n, mirel::HOST_TEXT_MAX_UNITS - g_gathered);
  std::memcpy(text + g_gathered, m.records, n * sizeof(char16_t));
  g_gathered += n;
  if ((m.param & mirel::OSMSG_TEXT_MORE) && g_gathered < mirel::HOST_TEXT_MAX_UNITS) return;
  text[g_gathered] = 0;
  g_gathered = 0;
  // Slots are taken in turn, 0 to 7 and then 0 again, so the ninth text overwrites the first.
  g_nextText = (g_nextText + 1) % TEXT_RING_SLOTS;
  MessageQueue::PostEvent(gMessageQueue, nullptr, MakeTextEvent(text));
}

void PumpMain(void*) {
  mirel::OsMessage message;
  while (mirel::MessageWait(&message) == 0) PumpOsMessage(message);
  // The OS is ending the program: the timers stop and the main thread leaves its loops.
  StopTimerThread();
  RequestEnd();
}

}  // namespace

void PumpOsMessage(const mirel::OsMessage& message) {
  CalcState* core = gCalcState;
  if (!core) return;
  // One tick value serves all records of the message, so they share the same time for touch
  // tracking and the guard.
  uint32_t now = mirel::TickMs();
  switch (message.kind) {
    case mirel::OSMSG_TOUCH: TouchRecords(core, message, now); break;
    case mirel::OSMSG_KEYS: KeyRecords(core, message, now); break;
    case mirel::OSMSG_NOTICE: Notice(message.param); break;
    case mirel::OSMSG_POWER: RequestPowerDown(); break;
    case mirel::OSMSG_HOST_TEXT: HostText(message); break;
    default: break;
  }
}

mirel::Handle StartInputPump() {
  // Hooked up before the thread exists, so that the pump does not queue input ahead of the
  // tracker. The queue must exist by now, or the hook stays unset.
  if (gMessageQueue) gMessageQueue->trackInput = TrackQueuedTouches;
  mirel::Handle thread = mirel::ThreadCreate(PumpMain, nullptr);
  gInputPumpThread.store(thread);
  return thread;
}
