#include "host/window.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/eventloop/eventloop.h"
#include "host/frame.h"
#include "host/keypad.h"
#include "host/statesaver.h"
#include "host/windowinput.h"
#include "platform/mirel/mirel_host.h"

namespace devicefw_host {
namespace {

namespace mh = mirel::host;
constexpr int SCALE = 2;

// What a script asks of the window's loop, taken once per turn.
std::atomic<bool> g_open{false};
std::atomic<uint32_t> g_turns{0};
std::mutex g_snapMutex;
std::string g_snapPath, g_snapError;  // the request, and the answer once the path is taken
bool g_snapWanted = false;

constexpr uint32_t WAIT_LIMIT_MS = 10000;

// Waits until the loop has run two whole turns from now (the first may have polled already), or
// the window is gone.
bool WaitTurns() {
  uint32_t start = g_turns.load();
  for (uint32_t waited = 0; waited < WAIT_LIMIT_MS; ++waited) {
    if (!g_open.load() || mh::ExitRequested()) return false;
    if (g_turns.load() - start >= 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Opening the window can take long on a loaded machine (the display server's connection, the
// driver's start), so this waits by the real clock and longer than for a turn.
bool WaitOpen() {
  constexpr auto OPEN_LIMIT = std::chrono::seconds(60);
  const auto until = std::chrono::steady_clock::now() + OPEN_LIMIT;
  while (!mh::ExitRequested() && std::chrono::steady_clock::now() < until) {
    if (g_open.load()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return g_open.load();
}

// The window's pixels as RGB555, as the screen's pictures are written.
std::vector<uint16_t> WindowPixels(SDL_Surface* target) {
  std::vector<uint16_t> out;
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_RGB555, 0);
  if (!copy) return out;
  out.resize(size_t(copy->w) * size_t(copy->h));
  SDL_LockSurface(copy);
  for (int y = 0; y < copy->h; ++y)
    std::memcpy(&out[size_t(y) * size_t(copy->w)], static_cast<uint8_t*>(copy->pixels) + y * copy->pitch,
                size_t(copy->w) * 2);
  SDL_UnlockSurface(copy);
  SDL_FreeSurface(copy);
  return out;
}

void TakeSnapRequest(SDL_Surface* target) {
  std::lock_guard<std::mutex> lock(g_snapMutex);
  if (!g_snapWanted) return;
  g_snapWanted = false;
  std::vector<uint16_t> pixels = target ? WindowPixels(target) : std::vector<uint16_t>{};
  g_snapError = pixels.empty() ? "snapwindow: cannot read the window's pixels"
                               : WritePng(g_snapPath, pixels, uint32_t(target->w), uint32_t(target->h));
}

}  // namespace

std::string MouseButtonInWindow(int x, int y, bool pressed) {
  if (!WaitOpen()) return "the window is not open";
  SDL_Event e{};
  e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  if (SDL_PushEvent(&e) != 1) return std::string("cannot pass the mouse to the window: ") + SDL_GetError();
  return WaitTurns() ? "" : "the window did not take the mouse within 10 s";
}

std::string SnapWindow(const std::string& path) {
  if (!WaitOpen()) return "the window is not open";
  {
    std::lock_guard<std::mutex> lock(g_snapMutex);
    g_snapPath = path;
    g_snapError = "the window drew no picture";
    g_snapWanted = true;
  }
  if (!WaitTurns()) return "the window did not draw within 10 s";
  std::lock_guard<std::mutex> lock(g_snapMutex);
  return g_snapError;
}

std::string RunWindow(bool withKeypad, void (*onDisplayLost)(const char* what)) {
  // The window's surface is a plain bitmap: a GL-backed one would start the display's GL driver
  // (threads of its own, slow to start) for a 960×480 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
  const int screenWidth = mh::SCREEN_WIDTH * SCALE;
  SDL_Window* window = SDL_CreateWindow("devicefw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        screenWidth + (withKeypad ? Keypad::WIDTH : 0), mh::SCREEN_HEIGHT * SCALE, 0);
  if (!window) {
    std::string error = std::string("cannot open the window: ") + SDL_GetError();
    SDL_Quit();
    return error;
  }
  if (onDisplayLost) GuardDisplayConnection(onDisplayLost);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, mh::SCREEN_WIDTH, mh::SCREEN_HEIGHT, 16,
                                                       SDL_PIXELFORMAT_RGB555);
  std::unique_ptr<Keypad> keypad = withKeypad ? std::make_unique<Keypad>(screenWidth) : nullptr;
  WindowInput input(SCALE, keypad.get());
  SDL_StartTextInput();
  bool running = screen != nullptr;
  g_open.store(running);
  while (running && !mh::ExitRequested()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT)
        running = false;
      else
        input.Handle(e);
    }
    std::vector<uint16_t> frame = CopyFrame();
    if (mh::PoweredDown()) frame.assign(frame.size(), 0);  // a powered-down screen is dark
    SDL_LockSurface(screen);
    for (int y = 0; y < mh::SCREEN_HEIGHT; ++y)
      std::memcpy(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch, &frame[y * mh::SCREEN_WIDTH],
                  mh::SCREEN_WIDTH * 2);
    SDL_UnlockSurface(screen);
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
      SDL_Rect shown{0, 0, screenWidth, mh::SCREEN_HEIGHT * SCALE};
      SDL_BlitScaled(screen, nullptr, target, &shown);
      const uint8_t latches = gLatchesShown.load();
      if (keypad) keypad->Draw(target, input.Held(), latches & LATCH_SHIFT, latches & LATCH_ALPHA);
      SDL_UpdateWindowSurface(window);
      TakeSnapRequest(target);
    }
    g_turns.fetch_add(1);
    SDL_Delay(16);
  }
  g_open.store(false);
  if (screen) SDL_FreeSurface(screen);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return "";
}

}  // namespace devicefw_host
