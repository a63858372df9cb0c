// The parts of power handling that the event loop and the input pump run. Saving the state files
// and the exam-mode hand-over join here with the settings and exam code.
#include "core/power/power.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/inputpump.h"
#include "core/keyboard/keystate.h"
#include "core/timers/timerlist.h"
#include "platform/mirel/mirel.h"

namespace {
constexpr uint32_t BACK_MAX_LEVEL_CONTROL = 0x109;
constexpr int32_t BRIGHTNESS_OPTION = 6;
}

uint32_t AutoPowerOffTick(int32_t, uintptr_t) {
  if (gCalcState) CalcState::PowerDown(gCalcState, 0);
  return IDLE_POWER_OFF_MS;
}

void RequestPowerDown() {
  if (!gCalcState) return;
  gCalcState->powerDownRequest.store(1);
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

int32_t EnsureIdleTimer() {
  if (!gCalcState) return 0;
  int32_t handle = gCalcState->idleTimer.load();
  if (handle > 0 || !gTimerList) return handle;
  handle = TimerList::Arm(gTimerList, IDLE_POWER_OFF_MS, AutoPowerOffTick, 0);
  gCalcState->idleTimer.store(handle);
  return handle;
}

void SetBrightness(uint32_t level) {
  mirel::Handle back = mirel::DeviceOpen("\\\\?\\BACK");
  if (back <= 0) return;
  uint32_t highest = 0;
  if (mirel::DeviceControl(back, BACK_MAX_LEVEL_CONTROL, nullptr, 0, &highest, sizeof highest) != -1 && level <= highest)
    mirel::PlatformOption(BRIGHTNESS_OPTION, 2, static_cast<int32_t>(level));
  mirel::DeviceClose(back);
}

void CalcState::PowerDown(CalcState* core, int32_t) {
  core->refusalIconOff = 0;
  mirel::Handle pump = gInputPumpThread.load();
  if (pump > 0) mirel::ThreadSuspend(pump);
  mirel::PowerDown();
  for (int key = 0; key <= 62; ++key) MarkKeyReleased(key);
  if (gMessageQueue) MessageQueue::Flush(gMessageQueue);
  ThreadTimerRebase();
  if (gTimerList) TimerList::Rebase(gTimerList);
  if (pump > 0) mirel::ThreadResume(pump);
  for (int byte : {2, 3, 5, 6}) core->powerState[byte - 1] = 0;
  core->criticalBattery = 0;
  if (Links().markTreeForRedraw && Links().desktop) Links().markTreeForRedraw(Links().desktop());
}
