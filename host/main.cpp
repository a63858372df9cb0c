// devicefw: the firmware over the host OS, in a window or headless from a script.
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/AppMain.h"
#include "host/keyboardmap.h"
#include "host/keys.h"
#include "host/script.h"
#include "host/statesaver.h"
#include "host/window.h"
#include "link/usb_ids.h"
#include "platform/mirel/mirel_host.h"
#include "platform/usb/usbbus.h"

namespace {

namespace mh = mirel::host;
using namespace devicefw_host;

void PrintHelp() {
  std::printf(
      "usage: devicefw [options]\n"
      "Runs the calculator firmware in a window (320x240 shown x2 and the calculator's keypad beside\n"
      "it; the mouse touches the screen and presses the keypad's keys, the PC keyboard is the\n"
      "calculator's keyboard as the table below shows).\n"
      "\n"
      "Options:\n"
      "  --headless             no window; needs --script\n"
      "  --no-keypad            the window shows the screen alone\n"
      "  --script FILE          play FILE's commands (also with the window); - reads standard input\n"
      "                         line by line as it arrives\n"
      "  --flash DIR            flash folder (default %s)\n"
      "  --clock ISO            set the clock: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]\n"
      "  --freeze               freeze the clock: time moves only by 'advance' (always when headless)\n"
      "  --live-clock           headless: run on the host's running clock (for runs cabled to another\n"
      "                         process, whose timed waits cannot wait for 'advance')\n"
      "  --usb-host PATH        this calculator's USB host port listens at the socket PATH (a stale\n"
      "                         file is replaced, the file is removed at exit); one device at a time\n"
      "  --usb-device PATH      plug this calculator as a USB device into the host listening at PATH\n"
      "                         (another simulator or a computer peer), retrying every 500 ms\n"
      "  --tick-start N         the millisecond tick starts at N (e.g. 0xFFFFFFF0 to test its wrap)\n"
      "  --launch-code N        the launch code handed to the firmware's entry; when not 0 the entry\n"
      "                         answers at once: its result is printed and is the exit code\n"
      "  --hold KEY             a key held at start (twice for two keys)\n"
      "  --on-powerdown MODE    return (wake at once; default), block (until 'wake' or a key),\n"
      "                         exit (end the program with 0 once the state is saved; in an exam,\n"
      "                         at the power-saving state that stands for the power-down)\n"
      "  --trace-os             log every OS service call\n"
      "  --kill-after-os-call N a power cut for tests: the program is killed (SIGKILL) right after\n"
      "                         its Nth OS service call of those --trace-os logs, thread\n"
      "                         creations not counted\n"
      "  --log FILE             debug output and the OS trace go to FILE (default standard error)\n"
      "  --help                 this text\n"
      "Closing the window, Ctrl-C, SIGTERM and SIGHUP save the calculator's state as Shift+ON does, then end\n"
      "the program (headless, a signal ends it with 128 + the signal's number).\n"
      "\n",
      mh::DefaultFlashFolder().c_str());
  std::printf("%s%s\n\n", ScriptPlayer::CommandHelp(), KeyNameList().c_str());
  std::printf("Keyboard of the window (PC key: calculator key; characters are taken as typed):\n%s",
              KeyboardMapHelp().c_str());
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "devicefw: %s (see devicefw --help)\n", message.c_str());
  return 2;
}

// A file that can be opened for reading (a folder opens, but reads nothing).
bool Readable(const std::string& path) {
  std::error_code e;
  return !std::filesystem::is_directory(path, e) && std::ifstream(path).good();
}

bool Number(const char* text, uint32_t* value) {
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || *end || !*text || text[0] == '-' || v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

constexpr uint32_t END_LIMIT_MS = 10000;

// Ends the program: the OS asks the firmware to end, its threads return (the resource file is
// closed on the way) and main returns through the exit list. A firmware still running after the
// limit is cut off, which is said, since what it had not done yet is lost.
int Finish(int code) {
  mh::RequestExit(code);
  bool ended = mh::WaitThreadsEnded(END_LIMIT_MS);
  usb::Stop();  // the host port's socket file goes with the program
  std::fflush(nullptr);
  if (!ended) {
    std::fprintf(stderr, "devicefw: the firmware did not end within %u ms; stopped\n", END_LIMIT_MS);
    std::_Exit(code);
  }
  return code;
}

// A window needs a display, or a video driver that the user chose (SDL_VIDEODRIVER, e.g. dummy).
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

constexpr int KEY_SHIFT = 41, KEY_ON = 46;
constexpr uint32_t SAVE_LIMIT_MS = 10000;

// Closing the window or a signal ends the program as Shift+ON powers the calculator down: the
// state files are saved first. The keys stay held, so Shift counts whatever its latch says; a
// firmware still busy after the limit loses what it had not saved.
void SaveStateThenEnd(int code) {
  if (!mh::ExitRequested() && !mh::FirmwareThreadEnded(nullptr) && !mh::PoweredDown()) {
    mh::SetPowerDownMode(mh::PowerDownMode::Exit);
    mh::PushKey(OsCodeOfKey(KEY_SHIFT), true);
    mh::PushKey(OsCodeOfKey(KEY_ON), true);
    mh::WaitExitRequested(SAVE_LIMIT_MS);
  }
  mh::RequestExit(code);
}

// The window's display or the window itself went away: nothing more can be shown, so the state is
// saved as at a power-down and the program ends.
[[noreturn]] void EndAfterLostDisplay(const char* what) {
  std::fprintf(stderr, "devicefw: %s; the state is saved and the program ends\n", what);
  SaveStateThenEnd(1);
  std::_Exit(Finish(1));
}

std::atomic<int> g_signalCode{0};

// SIGHUP (the terminal gone) always, and headless SIGINT and SIGTERM too, are taken here (blocked
// in every other thread) and save as Shift+ON does; the window leaves SIGINT and SIGTERM to SDL,
// which reports them as the window's close.
void TakeSignals(bool headless) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  if (headless) {
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
  }
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      g_signalCode.store(128 + signal);
      SaveStateThenEnd(128 + signal);
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // Without a session bus the display driver's bus library would start one by forking this
  // threaded process, and the child can hang on a lock another thread held: no bus is taken then.
  // Set before any thread runs.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 0);
  bool headless = false, freeze = false, trace = false, liveClock = false, keypad = true;
  std::string script, flash = mh::DefaultFlashFolder(), clock, log, usbHost, usbDevice;
  uint32_t tickStart = 0, launchCode = 0, killAfter = 0;
  bool tickGiven = false;
  std::vector<uint16_t> held;
  mh::PowerDownMode mode = mh::PowerDownMode::Return;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--no-keypad") {
      keypad = false;
    } else if (a == "--freeze") {
      freeze = true;
    } else if (a == "--live-clock") {
      liveClock = true;
    } else if (a == "--usb-host") {
      if (!value(&v) || !*v) return Fail("--usb-host needs a socket path");
      usbHost = v;
    } else if (a == "--usb-device") {
      if (!value(&v) || !*v) return Fail("--usb-device needs a socket path");
      usbDevice = v;
    } else if (a == "--trace-os") {
      trace = true;
    } else if (a == "--kill-after-os-call") {
      if (!value(&v) || !Number(v, &killAfter) || killAfter == 0) return Fail("--kill-after-os-call needs a number from 1");
    } else if (a == "--script") {
      if (!value(&v)) return Fail("--script needs a file");
      script = v;
    } else if (a == "--flash") {
      if (!value(&v) || !*v) return Fail("--flash needs a folder");
      flash = v;
    } else if (a == "--clock") {
      if (!value(&v)) return Fail("--clock needs a date");
      clock = v;
    } else if (a == "--log") {
      if (!value(&v)) return Fail("--log needs a file");
      log = v;
    } else if (a == "--tick-start") {
      if (!value(&v) || !Number(v, &tickStart)) return Fail("--tick-start needs a number 0-0xFFFFFFFF");
      tickGiven = true;
    } else if (a == "--launch-code") {
      if (!value(&v) || !Number(v, &launchCode)) return Fail("--launch-code needs a number");
    } else if (a == "--hold") {
      int key = value(&v) ? ParseKey(v) : -1;
      if (key < 0) return Fail("--hold needs a key name or number 0-50");
      if (held.size() == 2) return Fail("--hold can be given twice at most");
      held.push_back(OsCodeOfKey(key));
    } else if (a == "--on-powerdown") {
      if (!value(&v) || !mh::ParsePowerDownMode(v, &mode)) return Fail("--on-powerdown needs return, block or exit");
    } else {
      return Fail("unknown option " + a);
    }
  }
  bool launchOnly = launchCode != 0;  // the entry answers at once, without starting the calculator
  if (headless && script.empty() && !launchOnly) return Fail("--headless needs --script FILE");
  if (!usbHost.empty() && !usbDevice.empty()) return Fail("--usb-host and --usb-device exclude each other");
  if (liveClock && !headless) return Fail("--live-clock is for headless runs (the window always runs on the host's clock)");
  if (liveClock && freeze) return Fail("--live-clock and --freeze exclude each other");
  if (!headless && !launchOnly && !DisplayAvailable())
    return Fail("no display found (DISPLAY and WAYLAND_DISPLAY are not set); run without a window with --headless --script FILE");

  TakeSignals(headless);
  mh::Reset();
  if (!log.empty() && !mh::SetLogFile(log)) return Fail("cannot write the log file " + log);
  mh::SetTrace(trace);
  mh::KillAfterCall(killAfter);
  if (!mh::SetFlashFolder(flash)) return Fail("cannot create the flash folder " + flash);
  // Frozen runs start at a fixed date so that they repeat exactly; the window shows the host's time.
  if ((!headless && !freeze) || liveClock) mh::ClockFollowHost();
  if (tickGiven) mh::SetTickStart(tickStart);
  if (!clock.empty() && !mh::SetClockIso(clock)) return Fail("bad --clock " + clock);
  mh::SetPowerDownMode(mode);
  mh::SetLaunchCode(launchCode);
  mh::SetHeldKeys(held.size() > 0 ? held[0] : 0, held.size() > 1 ? held[1] : 0);
  if (!script.empty() && script != "-" && !Readable(script)) return Fail("cannot read script " + script);
  std::string usbError;
  if (!usbHost.empty() && !usb::StartHost(usbHost, &usbError)) return Fail(usbError);
  if (!usbDevice.empty() && !usb::StartDevice(usbDevice, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR, &usbError))
    return Fail(usbError);

  static mh::AppMainArguments args;
  mh::BuildAppMainArguments(&args);
  mh::StartFirmwareThread(AppMain, &args);

  if (launchOnly) {
    int result = -1;
    while (!mh::FirmwareThreadEnded(&result)) mh::WaitExitRequested(10);
    std::printf("launch code %u: the entry returned %d\n", launchCode, result);
    return Finish(result);
  }

  if (headless) {
    ScriptPlayer player(stdout);
    int code = player.RunFile(script);
    return Finish(g_signalCode.load() ? g_signalCode.load() : code);
  }

  std::thread scriptThread;
  if (!script.empty()) {
    scriptThread = std::thread([&] {
      ScriptPlayer player(stdout, true);
      int code = player.RunFile(script);
      if (player.Quit() || code != 0) mh::RequestExit(code);  // a script that just ends leaves the window open
    });
  }
  devicefw_host::StartIdleSaver(devicefw_host::IdleSaveMsFromEnvironment());
  // The firmware sets the C library's locale as it starts, and the display library changes the
  // locale for a moment as it opens the window's input method: the window waits for the first,
  // since the two on two threads free the locale names under each other.
  for (int waited = 0; waited < 10000 && !mh::OsStarted() && !mh::FirmwareThreadEnded(nullptr); waited += 5)
    mh::WaitExitRequested(5);
  std::string error = RunWindow(keypad, EndAfterLostDisplay);
  if (error.empty())
    SaveStateThenEnd(0);  // the window was closed; a script's quit came first
  else
    mh::RequestExit(1);
  if (scriptThread.joinable()) scriptThread.join();
  if (!error.empty()) std::fprintf(stderr, "devicefw: %s\n", error.c_str());
  // A signal's save ends the program with the signal's code, as headless.
  return Finish(g_signalCode.load() ? g_signalCode.load() : mh::ExitCode());
}
