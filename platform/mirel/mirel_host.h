// Controls of the host Mirel OS for the simulator program and the tests. Every control has a
// start state that Reset() brings back, so each test starts clean.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mirel/mirel.h"

namespace mirel::host {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;

// Everything below back to its start state: frozen clock at 2026-01-01 00:00:00 with tick 0,
// empty inbox, no failure injection, power-down returns, no trace, devices and registers
// cleared, frame buffer black. The flash folder is kept. Threads of earlier tests must have ended.
void Reset();

// ---- Flash folder: "C:\..." lives in <folder>/C/... ----
std::string DefaultFlashFolder();  // $XDG_DATA_HOME/devicefw/flash, else ~/.local/share/devicefw/flash
bool SetFlashFolder(const std::string& folder);  // creates it (and C/); false when that fails
std::string FlashFolder();
std::string HostPathOf(const std::string& devicePath);  // where a device path lands on the host; "" if none

// ---- Clock ----
void FreezeClock(bool frozen);  // frozen: time moves only through AdvanceClock
bool ClockFrozen();
void ClockFollowHost();  // the host's date and time, running; the tick goes on from where it is
void SetTickStart(uint32_t tick);  // the tick reads `tick` now
// Sets the local date and time; false for an impossible date.
bool SetClockLocal(int year, int month, int day, int hour, int minute, int second);
bool SetClockIso(const std::string& iso);  // "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS]"
// Moves the clock on by ms. With the frozen clock the move stops at every pending time-out and
// second of an armed alarm, and lets the woken threads settle before going on.
void AdvanceClock(uint32_t ms);

// ---- Inbox of OS messages ----
bool PushMessage(const OsMessage& message);  // false when the inbox is full
bool PushKey(uint16_t osKeyCode, bool pressed);
bool PushTouch(uint32_t type, uint16_t x, uint16_t y, uint16_t contact = 0);
bool PushNotice(uint32_t code);
// A UTF-8 text for the focused window as one text event, handed over in messages of at most
// OSMSG_TEXT_UNITS units each; false for an empty text, one longer than HOST_TEXT_MAX_UNITS units
// or one that does not fit in the inbox.
bool PushText(const std::string& utf8);
size_t InboxSize();
// Keys, touches and texts pushed since the reset (a text counts once): the host's sign of a change.
uint64_t InputMessageCount();

// True when a thread waits on an empty inbox and every OS thread waits with nothing to wake it.
bool IsIdle();
// Waits (real time, at most limitMs) for IsIdle(); false when it did not come.
bool WaitIdle(uint32_t limitMs = 10000);
// Waits (real time) until every OS thread waits with nothing to wake it; false on time-out.
bool WaitSettled(uint32_t limitMs = 10000);

// ---- Frame buffer (RGB555, 320 × 240, rows of 320) ----
uint16_t* FrameBuffer();
// Copies the frame buffer into out (320 × 240 pixels) at a moment when IsIdle() holds, no OS
// thread able to run while it copies; when none comes within limitMs (real time), copies it as
// it is and answers false.
bool CopyFrameWhenIdle(uint16_t* out, uint32_t limitMs);
bool DisplayStarted();

// ---- Trace and log ----
void SetTrace(bool on);  // every OS service call goes to the log
bool SetLogFile(const std::string& path);  // "" = standard error; false when it cannot be opened
void Log(const std::string& line);

// ---- Failure injection ----
void FailHeapAfter(int64_t allocations);    // that many succeed, then null; −1 = never fail
void FailStoreWritesAfter(int64_t bytes);   // the flash is full after that many more bytes; −1 = never
// A full disk as the C library meets it: writes only fill its buffer, and handing the buffer to the
// file system (after each store write and at the close of a written store file) succeeds that many
// more times, then fails with `error` (e.g. ENOSPC); −1 = never.
void FailStoreFlushesAfter(int64_t flushes, int error);
// A power cut: the process is killed (SIGKILL) right after the nth OS service call of those the
// trace logs (counted from the last Reset, whether the trace is on or not); 0 = never.
void KillAfterCall(uint64_t n);

// ---- Power ----
enum class PowerDownMode { Return, Block, Exit };
void SetPowerDownMode(PowerDownMode mode);
bool ParsePowerDownMode(const std::string& text, PowerDownMode* mode);
void Wake();  // ends a blocked power-down
bool PoweredDown();
uint32_t PowerDownCount();
bool InPowerSaving();
void SetBatteryState(int32_t state);  // what BatteryState answers: 0, BATTERY_LOW, BATTERY_CRITICAL
bool PlatformOptionValue(int32_t id, int32_t* a, int32_t* b);  // the last option set for id

// ---- Process end ----
// The OS asks the program to end (the exit power-down mode, or the host): every OS wait ends at
// once and from then on (time-outs, a power-down returns) and MessageWait answers −1, so that each
// thread ends in order.
void RequestExit(int code);
bool ExitRequested();
int ExitCode();
// Waits (real time) until RequestExit came; false on time-out.
bool WaitExitRequested(uint32_t limitMs);
// Waits (real time) until every OS thread has returned; false on time-out.
bool WaitThreadsEnded(uint32_t limitMs);

// ---- Start-up arguments of AppMain ----
void SetLaunchCode(uint32_t code);
void SetHeldKeys(uint16_t first, uint16_t second);
void SetNoKeys(bool noKeys);
void SetProgramPath(const std::string& path);
std::string ProgramPath();
// The four arguments as the OS passes them: the program path and three 32-bit values.
struct AppMainArguments {
  std::string path;
  uint32_t launchCode = 0, noKeys = 0, heldKeys = 0;
  char* argv[5] = {};
  int argc = 4;
};
void BuildAppMainArguments(AppMainArguments* args);

// Starts a thread as the firmware's main thread (an OS thread, counted by IsIdle).
Handle StartFirmwareThread(int (*entry)(int, char**), AppMainArguments* args);
bool FirmwareThreadEnded(int* result);
// True once the firmware's start-up has called the OS start (after it set up its C library).
bool OsStarted();

}  // namespace mirel::host
