#include "host/monkey.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "platform/mirel/mirel_host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define DEVICEFW_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define DEVICEFW_MONKEY_SANITIZED 1
#endif
#endif

namespace devicefw_host {
namespace {

namespace mh = mirel::host;

std::string Point(uint64_t x, uint64_t y) { return std::to_string(x) + " " + std::to_string(y); }

std::atomic<bool> g_active{false};
std::atomic<uint64_t> g_seed{0}, g_event{0};

// Only async-signal-safe calls: it runs in a dying process.
void SayWhere() {
  if (!g_active.load()) return;
  char text[96];
  char* p = text;
  auto put = [&](const char* s) { while (*s && p < text + sizeof text - 1) *p++ = *s++; };
  auto num = [&](uint64_t v) {
    char digits[24];
    int n = 0;
    do digits[n++] = char('0' + v % 10); while ((v /= 10) && n < 24);
    while (n && p < text + sizeof text - 1) *p++ = digits[--n];
  };
  put("devicefw: the run died in monkey ");
  num(g_seed.load());
  put(" event ");
  num(g_event.load());
  put("\n");
  ssize_t ignored = ::write(2, text, static_cast<size_t>(p - text));
  (void)ignored;
}

#ifndef DEVICEFW_MONKEY_SANITIZED
void OnFatalSignal(int signal) {
  SayWhere();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}
#endif

void InstallReport() {
  static bool installed = false;
  if (installed) return;
  installed = true;
#ifdef DEVICEFW_MONKEY_SANITIZED
  // The sanitizers take the fatal signals themselves and call this after their report.
  __sanitizer_set_death_callback(SayWhere);
#else
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(s, OnFatalSignal);
#endif
}

}  // namespace

Monkey::Monkey(uint64_t seed) : state_(seed) {}

// splitmix64: the same lines for a seed on every host and library.
uint64_t Monkey::Below(uint64_t n) {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (z ^ (z >> 31)) % n;
}

std::vector<std::string> Monkey::Next() {
  std::vector<std::string> lines;
  const std::string key = std::to_string(Below(KEY_COUNT));
  const uint64_t W = mh::SCREEN_WIDTH, H = mh::SCREEN_HEIGHT;
  uint64_t kind = Below(100);
  if (kind < 44) {
    lines.push_back("key " + key);
  } else if (kind < 54) {
    lines.push_back("chord SHIFT+" + key);
  } else if (kind < 62) {
    lines.push_back("chord ALPHA+" + key);
  } else if (kind < 65) {
    lines.push_back("chord SHIFT+ALPHA+" + key);
  } else if (kind < 69) {
    lines.push_back("key " + key + " " + std::to_string(500 + Below(2500)));  // held: repeats, long presses
  } else if (kind < 84) {
    lines.push_back("tap " + Point(Below(W), Below(H)));
  } else if (kind < 94) {
    // At most 30 moves: they wait in the inbox together with the lift.
    lines.push_back("drag " + Point(Below(W), Below(H)) + " " + Point(Below(W), Below(H)) + " " +
                    std::to_string(10 + Below(290)));
  } else {
    lines.push_back("touch " + Point(Below(W), Below(H)));
    lines.push_back("advance " + std::to_string(400 + Below(1600)));
    lines.push_back("lift");
  }
  // Mostly a human pace, now and then a pause long enough for the time-outs and the idle power-off.
  uint64_t pause = Below(100);
  uint64_t ms = pause < 60 ? Below(300) : pause < 95 ? 300 + Below(3000) : pause < 99 ? 5000 + Below(30000) : 60000 + Below(300000);
  lines.push_back("advance " + std::to_string(ms));
  return lines;
}

void MonkeyAt(uint64_t seed, uint64_t event) {
  InstallReport();
  g_seed.store(seed);
  g_event.store(event);
  g_active.store(true);
}

void MonkeyDone() { g_active.store(false); }

}  // namespace devicefw_host
