#include "host/statesaver.h"

#include <X11/Xlib.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/mirel/mirel_host.h"

namespace mh = mirel::host;

namespace devicefw_host {
namespace {

constexpr uint32_t LOOK_EVERY_MS = 250;

void (*g_onDisplayLost)(const char*) = nullptr;

int DisplayLost(Display*) {
  if (g_onDisplayLost) g_onDisplayLost("the display connection was lost");
  return 0;  // not reached: the handler ends the program
}

// SDL catches the errors it expects with handlers of its own around those calls; any other is the
// window gone from under the program, and nothing more can be drawn.
int RequestRefused(Display* display, XErrorEvent* error) {
  char name[96] = "";
  XGetErrorText(display, error->error_code, name, sizeof name);
  static char what[192];
  std::snprintf(what, sizeof what, "the display refused a request of the window (%s, request %d)", name,
                int(error->request_code));
  if (g_onDisplayLost) g_onDisplayLost(what);
  return 0;  // not reached
}

}  // namespace

uint32_t IdleSaveMsFromEnvironment() {
  const char* v = std::getenv("DEVICEFW_IDLE_SAVE_MS");
  if (!v || !*v) return IDLE_SAVE_MS;
  char* end = nullptr;
  unsigned long ms = std::strtoul(v, &end, 10);
  return end && *end == 0 && ms > 0 && ms <= 3600000 ? uint32_t(ms) : IDLE_SAVE_MS;
}

void StartIdleSaver(uint32_t idleMs) {
  std::thread([idleMs] {
    using Clock = std::chrono::steady_clock;
    uint64_t seen = mh::InputMessageCount(), saved = seen;
    Clock::time_point lastInput = Clock::now();
    while (!mh::WaitExitRequested(LOOK_EVERY_MS)) {
      uint64_t now = mh::InputMessageCount();
      if (now != seen) {
        seen = now;
        lastInput = Clock::now();
      } else if (seen != saved && !mh::PoweredDown() &&
                 Clock::now() - lastInput >= std::chrono::milliseconds(idleMs)) {
        // A full inbox refuses the notice; the next look tries again.
        if (mh::PushNotice(mirel::NOTICE_HOST_SAVE)) saved = seen;
      }
    }
  }).detach();
}

void GuardDisplayConnection(void (*onLost)(const char* what)) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  g_onDisplayLost = onLost;
  XSetIOErrorHandler(DisplayLost);
  XSetErrorHandler(RequestRefused);
}

}  // namespace devicefw_host
