/*
 * Follows two fingers and posts what they do as window events. The pump thread puts records into a
 * ring with QueueTouchRecord; the main thread takes them out in TrackQueuedTouches and feeds each
 * to TrackTouchContact, where Track updates the contact and posts the events. The contacts and the
 * ring share one lock, while the long-press timer index is under the thread-timer lock. Track
 * therefore only answers what the timer needs, and its caller does that after leaving the
 * contacts' lock.
 */
#include "core/keyboard/touch.h"

#include <cstdlib>

#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/timers/timerlist.h"

namespace {

constexpr int32_t MOVE_MIN = 2;  // smaller moves in both x and y are not reported
constexpr uint32_t MOVE_TYPES = 1u << EVENT_POINTER_MOVE | 1u << EVENT_DRAG | 1u << EVENT_PINCH | 1u << EVENT_ROTATE;

TouchContact g_contacts[2];
int32_t g_longPress = -1;  // thread timer index; guarded by the thread-timer lock

// The OS records waiting for the main thread, under the contacts' lock.
struct TouchRecord {
  int32_t x, y, index;
  uint32_t now;
  bool move;
};
constexpr int TOUCH_INBOX_SIZE = 64;
// A move can post two as well: a pointer move together with a drag, pinch or rotate event.
constexpr int QUEUE_ROOM_PER_RECORD = 2;  // a lift posts an up and a tap
TouchRecord g_inbox[TOUCH_INBOX_SIZE];
int g_inboxFirst = 0, g_inboxCount = 0;

// Built on first use, where C++ lets one thread do it while others wait, and never deleted, so it
// stays usable until the process ends.
OsLock& TouchLock() {
  static OsLock* lock = [] {
    auto* l = new OsLock;
    LockInit(l);
    return l;
  }();
  return *lock;
}

struct TouchGuard {
  TouchGuard() { LockEnter(&TouchLock()); }
  ~TouchGuard() { LockLeave(&TouchLock()); }
};

// Turns by steps of 1/32 of a circle, wrapping both ways: 30 + 16 gives 14, and 2 − 8 gives 26. No
// direction (−1) stays −1.
int32_t Turn(int32_t direction, int32_t steps) { return direction < 0 ? -1 : (direction + steps) & 31; }

void PostContact(Cwindow* window, uint32_t type, uint32_t word0, uint32_t word1, int32_t index) {
  if (!gMessageQueue || !window) return;
  WindowEvent e;
  e.type = type;
  e.words[0] = word0;
  e.words[1] = word1;
  e.words[2] = static_cast<uint32_t>(index);
  e.words[3] = static_cast<uint32_t>(index);  // the contact's reference
  MessageQueue::PostEvent(gMessageQueue, window, e);
}

uint32_t LongPressFire(uintptr_t) {
  g_longPress = -1;  // the thread-timer lock is held here
  // Track answers Keep for this call, so the thread-timer lock is not asked for a second time from
  // here.
  TrackTouchContact(TOUCH_LONG_PRESS, 0, 0, mirel::TickMs());
  return 0;
}

// Zero counts as positive, so that multiplying by the sign never wipes out a difference.
int32_t Signum(int32_t v) { return v < 0 ? -1 : 1; }

// What the caller does with the long-press timer once the contacts' lock is left.
enum class Timer { Keep, Start, Cancel };

Timer Track(int32_t x, int32_t y, int32_t i, uint32_t now) {
  const CoreLinks& links = Links();
  if (x == TOUCH_LONG_PRESS) {
    for (TouchContact& c : g_contacts) {
      // A contact that is already dragging, pinching, rotating or pressed gets no long press.
      if (c.state != TOUCH_STATE_TOUCH) continue;
      if (c.x != TOUCH_NONE && c.window) PostContact(c.window, EVENT_LONG_PRESS, PackPoint(c.x0, c.y0), 0, static_cast<int32_t>(&c - g_contacts));
      break;
    }
    return Timer::Keep;
  }
  if (i < 0 || i > 1) return Timer::Keep;
  TouchContact& c = g_contacts[i];
  TouchContact& other = g_contacts[1 - i];
  bool down = c.x != TOUCH_NONE;
  if (!down && x == TOUCH_NONE) return Timer::Keep;

  if (!down) {  // touch down
    // The signed difference stays right when the tick counter wraps: a lift at 0xFFFFFFF6 and a
    // down at 20 are 30 ms apart, so the down is ignored.
    if (static_cast<int32_t>(now - c.downTick) < static_cast<int32_t>(TOUCH_REPEAT_GUARD_MS)) return Timer::Keep;
    Cwindow* desktop = links.desktop ? links.desktop() : nullptr;
    // The point goes in by address because from here on it counts in the window's coordinates.
    Cwindow* window = desktop && links.windowAt ? links.windowAt(desktop, &x, &y) : nullptr;
    if (!window) return Timer::Keep;
    c.x = c.x0 = x;
    c.y = c.y0 = y;
    c.downTick = now;
    c.state = TOUCH_STATE_TOUCH;
    c.active = 1;
    c.window = window;
    // Such a window gets its tap at once. The pressed state then keeps the lift from posting an up
    // or a second tap, and no long press is timed.
    if (links.hasFlag && links.hasFlag(window, WINDOW_TAP_ON_PRESS)) {
      PostContact(window, EVENT_TAP, PackPoint(x, y), 0, i);
      c.state = TOUCH_STATE_PRESSED;
      return Timer::Keep;
    }
    PostContact(window, EVENT_POINTER_DOWN, PackPoint(x, y), 0, i);
    return Timer::Start;
  }

  if (x == TOUCH_NONE) {  // lift: lifting one finger ends both
    // The repeat guard counts from the lift too, which filters out a finger that bounces.
    c.downTick = now;
    if (c.state != TOUCH_STATE_PRESSED) {
      PostContact(c.window, EVENT_POINTER_UP, PackPoint(c.x, c.y), 0, i);
      // Only a touch that never became a drag, pinch or rotation ends in a tap; the others end
      // with the up alone.
      if (c.state == TOUCH_STATE_TOUCH && c.active) PostContact(c.window, EVENT_TAP, PackPoint(c.x, c.y), 0, i);
    }
    c.x = TOUCH_NONE;
    other.x = TOUCH_NONE;
    return Timer::Cancel;
  }

  // Move.
  if (!c.window) return Timer::Keep;
  if (c.state == TOUCH_STATE_PRESSED) {
    // Nothing more is posted for a delivered press. Its point follows the finger, as the pump
    // gives it, for a soft key that repeats while the finger stays on it.
    c.x = x;
    c.y = y;
    return Timer::Keep;
  }
  if (links.screenToWindow) links.screenToWindow(c.window, &x, &y);
  // The stored point moves on only when a move is reported, so slow movement adds up until it
  // reaches 2.
  if (std::abs(x - c.x) < MOVE_MIN && std::abs(y - c.y) < MOVE_MIN) return Timer::Keep;
  // While an earlier move still waits in the queue, this one is dropped without storing its point,
  // and the next drag covers the gap: last point 100, 105 dropped, then 112 posts a step of 12.
  if (gMessageQueue && MessageQueue::HasWaitingType(gMessageQueue, MOVE_TYPES)) return Timer::Keep;
  Timer timer = Timer::Keep;
  if (c.state == TOUCH_STATE_TOUCH && (std::abs(x - c.x0) >= DRAG_THRESHOLD || std::abs(y - c.y0) >= DRAG_THRESHOLD)) {
    timer = Timer::Cancel;
    TouchContact& c0 = g_contacts[0];
    TouchContact& c1 = g_contacts[1];
    if (other.x == TOUCH_NONE) {
      c.state = TOUCH_STATE_DRAG;
    } else {
      // l is the line between the two down points, a and b the ways the fingers went since. Down
      // at (100,100) and (200,100), then at (90,100) and (210,100): l = 16, a = 16, b = 0. They
      // are opposite and lie along l, so this is a pinch. A finger that has not moved gives −1,
      // which matches anything.
      int32_t l = TouchDirection(c0.x0 - c1.x0, c0.y0 - c1.y0);
      int32_t a = TouchDirection(x - c.x0, y - c.y0);
      int32_t b = TouchDirection(other.x - other.x0, other.y - other.y0);
      bool opposite = DirectionsMatch(Turn(a, 16), b);
      auto along = [&](int32_t d, int32_t base1, int32_t base2) { return DirectionsMatch(d, base1) || DirectionsMatch(d, base2); };
      if (opposite && along(a, l, Turn(l, 16)) && along(b, l, Turn(l, 16))) {
        // Opposite movement at a quarter turn (8 steps) to the line is a rotation; the line's
        // starting direction is kept for its events. If neither fits, the state stays TOUCH and
        // the next move is judged again.
        c.state = TOUCH_STATE_PINCH;
      } else if (opposite && along(a, Turn(l, 8), Turn(l, -8)) && along(b, Turn(l, 8), Turn(l, -8))) {
        c.state = TOUCH_STATE_ROTATE;
        c0.direction = l;
      }
    }
  }
  if (x == c.x && y == c.y) return timer;
  if (links.hasFlag && links.hasFlag(c.window, WINDOW_WANTS_MOVES))
    PostContact(c.window, EVENT_POINTER_MOVE, PackPoint(x, y), PackPoint(c.x0, c.y0), i);
  // Sent before the stored point changes, since the first word is the step from it and the second
  // the total from the down point. Pinch and rotate are computed afterwards because they need both
  // current points.
  if (c.state == TOUCH_STATE_DRAG)
    PostContact(c.window, EVENT_DRAG, PackPoint(x - c.x, y - c.y), PackPoint(x - c.x0, y - c.y0), i);
  c.x = x;
  c.y = y;
  TouchContact& c0 = g_contacts[0];
  TouchContact& c1 = g_contacts[1];
  if (c.state == TOUCH_STATE_PINCH) {
    int32_t sx0 = c0.x0 - c1.x0, sy0 = c0.y0 - c1.y0;
    // The sign of the starting distance makes spreading positive whichever finger is on the left:
    // down at 100 and 200, now at 90 and 210, gives (−120 + 100) × −1 = 20.
    int32_t dx = ((c0.x - c1.x) - sx0) * Signum(sx0);
    int32_t dy = ((c0.y - c1.y) - sy0) * Signum(sy0);
    PostContact(c.window, EVENT_PINCH, PackPoint(x, y), PackPoint(dx, dy), i);
  } else if (c.state == TOUCH_STATE_ROTATE) {
    PostContact(c0.window, EVENT_ROTATE, PackPoint(c0.direction, TouchDirection(c0.x - c1.x, c0.y - c1.y)), 0, i);
  }
  return timer;
}

}  // namespace

int32_t TouchDirection(int32_t dx, int32_t dy) {
  // Also keeps the division below from dividing by zero.
  if (dx == 0 && dy == 0) return -1;
  int32_t ax = std::abs(dx), ay = std::abs(dy);
  // Place within an eighth of a turn, 0 to 4, from the ratio of the shorter side to the longer.
  // (10, 5) gives 2; (5, 10) counts back from 8 and gives 6; (−10, 5) gives 16 − 2 = 14.
  int32_t r = 4 * (ax < ay ? ax : ay) / (ax > ay ? ax : ay);
  int32_t d;
  if (dx > 0 && dy >= 0)
    d = ax >= ay ? r : 8 - r;
  else if (dx <= 0 && dy > 0)
    d = ay >= ax ? 8 + r : 16 - r;
  else if (dx < 0 && dy <= 0)
    d = ax >= ay ? 16 + r : 24 - r;
  else
    d = ay >= ax ? 24 + r : 32 - r;
  // A direction just short of a full turn, such as (10, −1), comes out as 32 and becomes 0.
  return d & 31;
}

bool DirectionsMatch(int32_t a, int32_t b) {
  if (a < 0 || b < 0) return true;
  // The difference wraps, so 31 and 0 are neighbours: one order gives 31, the other 1.
  int32_t diff = (a - b) & 31;
  return diff <= 1 || diff >= 31;
}

void TouchReset() {
  // Stopped before the contacts' lock is taken, as the thread-timer lock must not be wanted while
  // holding it.
  LongPressTimerStart(0);
  TouchGuard guard;
  g_inboxFirst = g_inboxCount = 0;
  uint32_t now = mirel::TickMs();
  for (TouchContact& c : g_contacts) {
    c = TouchContact{};
    // Puts the last touch exactly one guard time back, so the next down passes the repeat check.
    c.downTick = now - TOUCH_REPEAT_GUARD_MS;
  }
}

void TrackTouchContact(int32_t x, int32_t y, int32_t index, uint32_t now) {
  Timer timer;
  {
    TouchGuard guard;
    timer = Track(x, y, index, now);
  }
  // The timer thread holds the thread-timer lock when it comes for the contacts' lock. Taking them
  // the other way round here could leave both threads waiting forever.
  if (timer == Timer::Start) LongPressTimerStart(LONG_PRESS_MS);
  if (timer == Timer::Cancel) LongPressTimerStart(0);
}

void QueueTouchRecord(int32_t x, int32_t y, int32_t index, uint32_t now, bool move) {
  {
    TouchGuard guard;
    // The ring wraps: with first 62 and count 3 the newest record is in slot 0. Merging only with
    // the newest keeps moves in order with downs and lifts, which are never merged.
    TouchRecord* newest = g_inboxCount ? &g_inbox[(g_inboxFirst + g_inboxCount - 1) % TOUCH_INBOX_SIZE] : nullptr;
    if (move && newest && newest->move && newest->index == index)
      *newest = TouchRecord{x, y, index, now, move};
    else if (g_inboxCount < TOUCH_INBOX_SIZE)
      g_inbox[(g_inboxFirst + g_inboxCount++) % TOUCH_INBOX_SIZE] = TouchRecord{x, y, index, now, move};
  }
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

int32_t TrackQueuedTouches() {
  int32_t tracked = 0;
  // Room is checked again before each record, because tracking the last one may have filled the
  // queue. Records left over stay in the inbox for the next call. Without a queue the inbox is
  // still emptied.
  while (!gMessageQueue || MessageQueue::WaitingCount(gMessageQueue) <= QUEUE_SLOTS - 1 - QUEUE_ROOM_PER_RECORD) {
    TouchRecord r;
    {
      TouchGuard guard;
      if (!g_inboxCount) break;
      r = g_inbox[g_inboxFirst];
      g_inboxFirst = (g_inboxFirst + 1) % TOUCH_INBOX_SIZE;
      --g_inboxCount;
    }
    // Called with the lock left, since TrackTouchContact takes it itself.
    TrackTouchContact(r.x, r.y, r.index, r.now);
    ++tracked;
  }
  return tracked;
}

void TouchForget(Cwindow* window) {
  if (!window) return;
  TouchGuard guard;
  for (TouchContact& c : g_contacts) {
    if (c.window != window) continue;
    // Pressed makes the lift post nothing, and the null window makes moves end early. The contact
    // still counts as down until the finger lifts.
    c.state = TOUCH_STATE_PRESSED;
    c.window = nullptr;
  }
}

void TouchPressedContact(int32_t x, int32_t y, Cwindow* window, uint32_t now) {
  TouchGuard guard;
  TouchContact& c = g_contacts[0];
  c.x = c.x0 = x;
  c.y = c.y0 = y;
  c.downTick = now;
  c.state = TOUCH_STATE_PRESSED;
  c.window = window;
  c.active = 0;  // no finger holds it
}

bool TouchContactCopy(int32_t index, TouchContact* out) {
  if (index < 0 || index > 1 || !out) return false;
  TouchGuard guard;
  *out = g_contacts[index];
  return true;
}

void TouchRebaseContact(int32_t index) {
  if (index < 0 || index > 1) return;
  TouchGuard guard;
  g_contacts[index].x0 = g_contacts[index].x;
  g_contacts[index].y0 = g_contacts[index].y;
}

void LongPressTimerStart(uint32_t delayMs) {
  ThreadTimerLock();
  // Killing and arming under one hold of the lock leaves at most one long-press timer.
  ThreadTimerKill(g_longPress);
  g_longPress = -1;
  if (delayMs) g_longPress = ThreadTimerArm(delayMs, LongPressFire);
  ThreadTimerUnlock();
}

bool LongPressTimerRunning() {
  ThreadTimerLock();
  bool running = g_longPress >= 0;
  ThreadTimerUnlock();
  return running;
}
