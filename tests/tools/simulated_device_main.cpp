// pcflasher_simdevice: the simulated device as a program, for end-to-end runs of the update tool.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

#include "tests/tools/simulated_device.h"

namespace {

const char USAGE[] =
    "usage: pcflasher_simdevice --socket PATH --challenge N --answer N [options]\n"
    "Answers the update tool's vendor commands for the drives whose drive-map entries name PATH\n"
    "(device=PATH index=I). Numbers are decimal or 0x-hexadecimal. Runs until SIGINT or SIGTERM.\n"
    "\n"
    "  --socket PATH        Unix-domain socket to listen on (one connection per open drive)\n"
    "  --challenge N        the identify challenge the device expects\n"
    "  --answer N           the identify answer it gives\n"
    "  --drives N           drives of the device, 1 to 3 (default 1)\n"
    "  --log FILE           log every phase as a 292-byte record: u32 connection, u8 drive, u8 direction\n"
    "                       (0 OUT, 1 IN), u8 flags (1 went through, 2 no data, 4 command before identify),\n"
    "                       u8 0, 10-byte CDB, u64 time ms, u16 data length, 264 data bytes (little-endian);\n"
    "                       tests/pcflasher/oracles/device_wire.py FILE lists the commands in it\n"
    "knobs:\n"
    "  --no-drive-index     reject the drive-index command\n"
    "  --wrong-index        answer another drive index than the drive's own\n"
    "  --wrong-identify N   answer identify with N (a removable disk that is not the device)\n"
    "  --fail-out K         fail the next K OUT phases\n"
    "  --fail-in K          fail the next K IN phases\n"
    "  --empty-in K         let the next K IN phases go through without data\n"
    "  --reject CODE:K      reject command CODE the next K times (K = always for every time)\n"
    "  --reject-after S     let the first S of those commands through before rejecting\n"
    "  --delay MS           wait MS milliseconds before every answer\n"
    "  --vanish CODE:S      once command CODE has been answered S times, answer nothing more and close\n"
    "                       every connection, as a device that was pulled out\n"
    "  --help               this text\n";

// Base 0 lets strtoull take both 12 and 0x0C. It turns a value too big for its type into the
// largest one, which the range check then refuses. On failure *out keeps its old value.
bool Number(const char* text, uint32_t* out) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  // The empty text needs its own test: strtoull stops at its terminator and returns 0, so *end
  // alone would accept it as a zero. The test of *end refuses trailing characters, as in "12x".
  if (!*text || *end || v > 0xFFFFFFFFull) return false;
  *out = uint32_t(v);
  return true;
}

}  // namespace

// The exit code is 0 after --help or a stop signal, 1 when the device can't start and 2 for a bad
// command line.
int main(int argc, char** argv) {
  simdevice::Config config;
  std::string socketPath;
  // Zero is a valid challenge and answer, so separate flags record that the options were given.
  bool haveChallenge = false, haveAnswer = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Null at the last argument. Branches that read v as text test it in their condition, so an
    // option without its value falls through to the final else and is reported as bad.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    uint32_t n = 0;
    bool ok = true;
    // Parses the next argument and steps over it. With v null the && keeps Number from being
    // called, and the extra step of i does no harm because ok is then false and the loop returns
    // below.
    auto number = [&](uint32_t* out) {
      ok = v && Number(v, out);
      ++i;
    };
    if (a == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (a == "--socket" && v) {
      socketPath = v;
      ++i;
    } else if (a == "--log" && v) {
      config.logPath = v;
      ++i;
    } else if (a == "--challenge") {
      number(&config.challenge);
      haveChallenge = ok;
    } else if (a == "--answer") {
      number(&config.answer);
      haveAnswer = ok;
    } else if (a == "--drives") {
      number(&n);
      // n is still 0 when the number could not be parsed; drives is set even then, but the program
      // ends before using it.
      ok = ok && n >= 1 && n <= 3;
      config.drives = int(n);
    } else if (a == "--no-drive-index") {
      config.knobs.noDriveIndex = true;
    } else if (a == "--wrong-index") {
      config.knobs.wrongIndex = true;
    } else if (a == "--wrong-identify") {
      // One option sets two things: the answer to give and the knob that makes the device give it.
      number(&config.wrongAnswer);
      config.knobs.wrongIdentify = true;
    } else if (a == "--fail-out") {
      number(&config.knobs.failOut);
    } else if (a == "--fail-in") {
      number(&config.knobs.failIn);
    } else if (a == "--empty-in") {
      number(&config.knobs.emptyIn);
    } else if (a == "--reject-after") {
      number(&config.knobs.rejectAfter);
    } else if (a == "--delay") {
      number(&config.knobs.delayMs);
    } else if (a == "--vanish" && v) {
      std::string s = v;
      size_t colon = s.find(':');
      // "0xBEC6:3" gives command 0xBEC6 and a count of 3. Code 0 is refused, since it is the
      // field's default. The colon is tested first, so the substr calls behind it work with a real
      // position.
      ok = colon != std::string::npos && Number(s.substr(0, colon).c_str(), &config.knobs.vanishCommand) &&
           config.knobs.vanishCommand != 0 && Number(s.substr(colon + 1).c_str(), &config.knobs.vanishAfter);
      ++i;
    } else if (a == "--reject" && v) {
      std::string s = v;
      size_t colon = s.find(':');
      std::string times = colon == std::string::npos ? "" : s.substr(colon + 1);
      // "0xBEC5:2" rejects twice, while "0xBEC5:always" stores ALWAYS through the comma
      // expression, whose value is true so that ok holds. The text must match "always" exactly;
      // anything else has to be a number.
      ok = colon != std::string::npos && Number(s.substr(0, colon).c_str(), &config.knobs.rejectCommand) &&
           (times == "always" ? (config.knobs.rejectTimes = simdevice::ALWAYS, true)
                              : Number(times.c_str(), &config.knobs.rejectTimes));
      ++i;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "pcflasher_simdevice: bad option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  // Checked after the loop, so the options may come in any order.
  if (socketPath.empty() || !haveChallenge || !haveAnswer) {
    std::fputs("pcflasher_simdevice: --socket, --challenge and --answer are needed (see --help)\n", stderr);
    return 2;
  }

  // The device's threads inherit the blocked signals; this thread takes them with sigwait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must come before Start: a thread takes its signal mask from its creator. A thread with
  // the signals unblocked could receive one and end the process by the default action, without
  // Stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  simdevice::SimulatedDevice device(config);
  std::string error;
  if (!device.Start(socketPath, &error)) {
    std::fprintf(stderr, "pcflasher_simdevice: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening %s\n", socketPath.c_str());
  // Output to a pipe is buffered, so without the flush a parent process waiting for this line
  // would not see it. The line comes after a successful Start, so it tells that parent that it may
  // connect.
  std::fflush(stdout);
  int signal = 0;
  // A signal that arrived since the mask was set stays pending and makes this return at once.
  sigwait(&stopSignals, &signal);
  device.Stop();
  return 0;
}
