// pcflasher: the update tool, headless from a script (a JSON log of what it shows) or in a terminal.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/pcflasher/pcflasher_app.h"
#include "tools/pcflasher/platform/clock.h"
#include "tools/pcflasher/platform/drives.h"
#include "tools/pcflasher/platform/window.h"
#include "tools/pcflasher/program/headless_frontend.h"
#include "tools/pcflasher/program/terminal_frontend.h"
#include "tools/pcflasher/string_table.h"

namespace {

// The text is itself the printf format, so a percent sign added to it has to be doubled. Options
// parsed in main need their line here too.
void PrintHelp() {
  std::printf(
      "usage: pcflasher [options]\n"
      "Writes system code to the device, builds auto-run update packages and reads device drives.\n"
      "Without --headless the tool runs in this terminal: Tab and the arrows move the focus, Enter\n"
      "presses, Space ticks, Esc cancels, F10 opens the system menu. A copy of the program with an\n"
      "auto-run package appended opens the package's window instead of the full tool.\n"
      "\n"
      "Options:\n"
      "  --headless            no terminal; needs --script\n"
      "  --script FILE         play FILE's commands (headless)\n"
      "  --log FILE            headless: the JSON log, one object a line (default standard output)\n"
      "  --drive-map FILE      physical drives from FILE, one a line:\n"
      "                        NUMBER SOURCE removable|fixed [sector=N] [device=SOCKET] [index=0|1|2]\n"
      "                        [fail-reads=K] [fail-writes=K]   ('#' starts a comment)\n"
      "                        (default: the removable block devices, which need root)\n"
      "  --instant-pauses      the tool's own pauses pass at once (a device's delay still holds)\n"
      "  --window-open TITLE   a window titled TITLE counts as open (an open tutorial document)\n"
      "  --opener PROGRAM      the program that opens the tutorial document (default xdg-open)\n"
      "  --help                this text\n"
      "A script error ends the program with code 2.\n"
      "\n");
  // Passed through "%s", so a percent sign in the script help prints as it is.
  std::printf("%s", headless::ScriptHelp());
}

// Returns the exit code instead of exiting, so main writes `return Fail(...)`. The code is 2, the
// same as for a script error.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pcflasher: %s (see pcflasher --help)\n", message.c_str());
  return 2;
}

// Pauses advance the time at once.
class InstantClock : public winhost::Clock {
 public:
  // Returns without waiting: from 1000, Sleep(250) makes the next NowMs 1250.
  void Sleep(uint32_t ms) override { now_.fetch_add(ms); }
  // Time moves only through Sleep, so a loop that watches NowMs without sleeping would not see it
  // advance.
  uint64_t NowMs() override { return now_.load(); }

 private:
  // Atomic, so Sleep and NowMs can be called from different threads without losing a step.
  std::atomic<uint64_t> now_{1000};
};

}  // namespace

// Options are checked first, then the platform hooks are set, and only then does a front end start
// the app, so the app finds its clock, strings and UI thread in place.
int main(int argc, char** argv) {
  bool headless = false, instant = false;
  std::string script, log, driveMap, opener;
  std::vector<std::string> openWindows;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it; false when the option is
    // the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--instant-pauses") {
      instant = true;
    } else if (a == "--script") {
      if (!value(&script)) return Fail("--script needs a file");
    } else if (a == "--log") {
      if (!value(&log) || log.empty()) return Fail("--log needs a file");
    } else if (a == "--drive-map") {
      if (!value(&driveMap)) return Fail("--drive-map needs a file");
    } else if (a == "--window-open") {
      if (!value(&v)) return Fail("--window-open needs a title");
      openWindows.push_back(v);
    } else if (a == "--opener") {
      if (!value(&opener) || opener.empty()) return Fail("--opener needs a program");
    } else {
      return Fail("unknown option " + a);
    }
  }
  // An empty string stands for an option not given, so `--script ""` with --headless ends here
  // too.
  if (headless && script.empty()) return Fail("--headless needs --script FILE");
  if (!headless && !script.empty()) return Fail("--script needs --headless");

  std::string error;
  if (!driveMap.empty() && !winhost::LoadDriveMap(driveMap, &error)) return Fail(error);
  // Static, because SetClock is given its address and the clock must outlive main's locals.
  static InstantClock clock;
  if (instant) winhost::SetClock(&clock);
  for (const auto& t : openWindows) winhost::AddForeignWindowTitle(t);
  if (!opener.empty()) winhost::SetDocumentOpener(opener);
  winhost::SetStringSource(LoadToolString);
  // Both front ends run InitInstance on this thread, so it is claimed before either starts.
  winhost::MakeThisTheUiThread();

  if (headless) {
    std::error_code e;
    std::ifstream in(script, std::ios::binary);
    // A directory can open as a stream and fail only when read, hence the separate test.
    if (std::filesystem::is_directory(script, e) || !in) return Fail("cannot read script " + script);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<headless::ScriptCommand> commands;
    // The whole script is parsed before the log is opened, so a bad script doesn't empty an
    // existing log. The error already starts with its line number, giving "FILE:12: message".
    if (!headless::ParseScript(text.str(), &commands, &error)) {
      std::fprintf(stderr, "pcflasher: %s:%s\n", script.c_str(), error.c_str());
      return 2;
    }
    FILE* out = stdout;
    if (!log.empty() && !(out = std::fopen(log.c_str(), "w"))) return Fail("cannot write the log file " + log);
    // Static, so the captureless exit hook below can reach it; it is never deleted, so it still
    // exists when the hook logs the exit code.
    static headless::HeadlessFrontEnd* frontEnd = new headless::HeadlessFrontEnd(std::move(commands), script, out);
    winhost::SetFrontEnd(frontEnd);
    winhost::SetExitHook([](int code) { frontEnd->LogExit(code); });
    CPcflasherApp().InitInstance();
    // The code relies on this call not returning; otherwise control would run on into the terminal
    // branch.
    winhost::EndProcess(0);
  }
  // Tested before curses takes over the screen, so the message stays readable.
  if (!log.empty()) return Fail("--log needs --headless");
  return terminal::RunInTerminal([] { CPcflasherApp().InitInstance(); });
}
