// The generators and the lights are shared with the alarm interrupt (every ten seconds) and the
// main thread (restart): g_indicatorLock guards both. On this host interrupt context is a thread
// of its own, so a lock is enough.
#include "core/examclock/examclock.h"

#include <cstring>
#include <mutex>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/examclock/factoryrecord.h"
#include "core/keyboard/keystate.h"
#include "core/power/power.h"
#include "core/sha1.h"
#include "core/timers/timerlist.h"
#include "platform/hw/devices.h"
#include "platform/mirel/mirel.h"

namespace {

constexpr uint32_t LIGHT_BITS[INDICATOR_LIGHTS] = {4, 2, 1};
constexpr uint32_t IDLE_AFTER_EXAM_MS = 30000;
constexpr int KEYS_RELEASED_AT_END = 62;  // keys 0 to 62

std::mutex g_indicatorLock;
// What the pattern is seeded from, kept so the tick can seed the next day without the core's
// block, which the main thread owns.
struct PatternSeed {
  bool running = false;
  uint8_t block[EXAM_BLOCK_IMAGE_BYTES] = {};
  uint64_t day = 0;
};
PatternSeed g_seed;

// Milliseconds of the exam still to be timed after the part that runs now (main thread only).
uint64_t g_endLeftMs = 0;

// The next part of the wait: below 2^31 ms, so the timer list never sees it as already due.
// Every part is even (whole seconds of 1000 ms less parts of 2^30), so it is never 1, which the
// timer list would take as "keep the period".
uint32_t NextEndPart() {
  uint64_t part = g_endLeftMs < EXAM_END_STEP_MS ? g_endLeftMs : EXAM_END_STEP_MS;
  g_endLeftMs -= part;
  return static_cast<uint32_t>(part);
}

void StepAndShowLocked(CalcState* core) {
  uint32_t out = IndicatorCountedStep(core->indicators);
  for (int light = 0; light < INDICATOR_LIGHTS; ++light) SetIndicatorLight(light, (out >> light) & 1);
}

// The generators as they stand in the slot of that second of the day, before its step is shown.
void SeedForSecondLocked(CalcState* core, uint64_t day, uint64_t secondOfDay) {
  IndicatorSeed(g_seed.block, day, core->indicators);
  for (uint64_t i = 0; i < secondOfDay / INDICATOR_SLOT_SECONDS; ++i) IndicatorCountedStep(core->indicators);
  g_seed.day = day;
}

mirel::Handle OpenIndicator() {
  mirel::Handle h = mirel::DeviceOpen("\\\\?\\INDICATOR");
  return h > 0 ? h : 0;
}

}  // namespace

// ---- Generators ----

uint32_t IndicatorGeneratorStep(IndicatorGenerator* g) {
  uint32_t old = g->state;
  uint32_t feedback = 0;
  for (uint8_t tap : g->taps) feedback ^= (old >> (tap & 31)) & 1;
  g->state = (old >> 1) | (feedback << 31);
  return old & 1;
}

uint32_t IndicatorCountedStep(IndicatorGenerator generators[4]) {
  uint32_t a, b, c;
  do {
    uint32_t m = IndicatorGeneratorStep(&generators[3]);
    a = IndicatorGeneratorStep(&generators[0]) ^ m;
    b = IndicatorGeneratorStep(&generators[1]) ^ m;
    c = IndicatorGeneratorStep(&generators[2]) ^ m;
  } while ((a | b | c) == 0);
  return a | b << 1 | c << 2;
}

void IndicatorSeed(const uint8_t* examBlock, uint64_t day, IndicatorGenerator generators[4]) {
  uint8_t dayBytes[8];
  for (int i = 0; i < 8; ++i) dayBytes[i] = uint8_t(day >> (8 * i));
  Sha1 sha;
  Sha1Init(&sha);
  Sha1Update(&sha, examBlock + EXAM_BLOCK_SECOND_TIME, 8);
  Sha1Update(&sha, dayBytes, sizeof dayBytes);
  Sha1Update(&sha, examBlock + EXAM_BLOCK_PASSWORD, EXAM_BLOCK_PASSWORD_BYTES);
  Sha1Update(&sha, examBlock + EXAM_BLOCK_BITMAP, EXAM_BLOCK_BITMAP_BYTES);
  uint8_t digest[SHA1_DIGEST_BYTES];
  Sha1Final(&sha, digest);
  uint32_t w[5];
  for (int i = 0; i < 5; ++i)
    w[i] = uint32_t(digest[4 * i]) | uint32_t(digest[4 * i + 1]) << 8 | uint32_t(digest[4 * i + 2]) << 16 |
           uint32_t(digest[4 * i + 3]) << 24;
  generators[0].state = w[0];
  generators[1].state = w[2];
  generators[2].state = w[4];
  generators[3].state = w[1] ^ w[3];
}

// ---- Lights ----

void SetIndicatorLight(int32_t light, int32_t on) {
  if (light < 0 || light >= INDICATOR_LIGHTS) return;
  mirel::Handle h = OpenIndicator();
  if (!h) return;
  uint32_t state = 0;
  if (mirel::DeviceControl(h, hw::INDICATOR_READ, nullptr, 0, &state, sizeof state) != -1) {
    state = on ? state | LIGHT_BITS[light] : state & ~LIGHT_BITS[light];
    mirel::DeviceControl(h, hw::INDICATOR_WRITE, &state, sizeof state, nullptr, 0);
  }
  mirel::DeviceClose(h);
}

void IndicatorsOff() {
  RtcAlarmSetHook(nullptr);
  std::lock_guard<std::mutex> guard(g_indicatorLock);
  g_seed.running = false;
  for (int light = 0; light < INDICATOR_LIGHTS; ++light) SetIndicatorLight(light, 0);
}

void IndicatorStep(CalcState* core) {
  std::lock_guard<std::mutex> guard(g_indicatorLock);
  StepAndShowLocked(core);
}

void IndicatorTick() {
  CalcState* core = gCalcState;
  if (!core) return;
  uint64_t now = GetCurrentTime();
  std::lock_guard<std::mutex> guard(g_indicatorLock);
  if (!g_seed.running) return;
  // A new day seeds afresh, as a calculator restarted on that day does.
  if (now / SECONDS_PER_DAY != g_seed.day) SeedForSecondLocked(core, now / SECONDS_PER_DAY, now % SECONDS_PER_DAY);
  StepAndShowLocked(core);
}

// ---- Exam clock ----

uint32_t ExamEndTick(int32_t, uintptr_t) {
  CalcState* core = gCalcState;
  if (!core) return 0;
  if (g_endLeftMs > 0) return NextEndPart();
  core->examTimer = 0;  // this timer stops with the answer 0
  ResetPowerState(core);
  return 0;
}

void ExamRuntimeRestart(CalcState* core) {
  uint8_t* block = core->examBlock;
  // 1.
  if (!ExamBlockInForce(block)) return;
  block[EXAM_BLOCK_BITMAP] &= uint8_t(~1u);
  // 2.
  uint64_t now = GetCurrentTime();
  uint64_t end = ExamBlockEndTime(block);
  if (now >= end) {
    block[EXAM_BLOCK_IN_FORCE] = 0;
    return;
  }
  // 3. A restart replaces the timer of an earlier start.
  if (gTimerList) {
    if (core->examTimer > 0) TimerList::Kill(gTimerList, core->examTimer);
    uint64_t seconds = end - now;
    g_endLeftMs = seconds > UINT64_MAX / 1000 ? UINT64_MAX - UINT64_MAX % 1000 : seconds * 1000;
    core->examTimer = TimerList::Arm(gTimerList, NextEndPart(), ExamEndTick, 0);
  }
  // 4. A steady light.
  if (!(block[EXAM_BLOCK_OPTIONS] & EXAM_OPTION_BLINK)) {
    IndicatorsOff();
    SetIndicatorLight(0, 1);
    return;
  }
  // 5-6. The pattern where it stands on every calculator at this time of day.
  RtcAlarmSetHook(nullptr);
  {
    std::lock_guard<std::mutex> guard(g_indicatorLock);
    std::memcpy(g_seed.block, block, EXAM_BLOCK_IMAGE_BYTES);
    g_seed.running = true;
    SeedForSecondLocked(core, now / SECONDS_PER_DAY, now % SECONDS_PER_DAY);
  }
  // 7.
  RtcAlarmInstall(IndicatorTick);
  IndicatorStep(core);
}

void ResetPowerState(CalcState* core) { CalcState::ResetPowerState(core); }

void CalcState::ResetPowerState(CalcState* core) {
  // An end that comes another way (password, link) stops the end timer too.
  if (core->examTimer > 0 && gTimerList) TimerList::Kill(gTimerList, core->examTimer);
  core->examTimer = 0;
  g_endLeftMs = 0;
  // 1.
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  IndicatorsOff();
  SaveExamBlock(core);
  for (int light = 0; light < INDICATOR_LIGHTS; ++light) SetIndicatorLight(light, 0);
  // 2. Back from the power-saving state, unless the ON key brought it back meanwhile.
  if (core->idleTimer.load() == IDLE_TIMER_HANDED_OVER && gTimerList) {
    int32_t handle = TimerList::Arm(gTimerList, IDLE_AFTER_EXAM_MS, AutoPowerOffTick, 0);
    int32_t expected = IDLE_TIMER_HANDED_OVER;
    if (core->idleTimer.compare_exchange_strong(expected, handle)) {
      core->wakeGuard.store(mirel::TickMs() + WAKE_GUARD_MS);
      mirel::PowerSavingLeave();
    } else if (handle > 0) {
      TimerList::Kill(gTimerList, handle);
    }
  }
  // 3.
  for (int key = 0; key <= KEYS_RELEASED_AT_END; ++key) MarkKeyReleased(key);
  if (gMessageQueue) MessageQueue::Flush(gMessageQueue);
}
