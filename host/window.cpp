#include "host/window.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/calcstate.h"
#include "host/frame.h"
#include "host/keypad.h"
#include "host/windowinput.h"
#include "platform/mirel/mirel_host.h"

namespace devicefw_host {
namespace {

namespace mh = mirel::host;
constexpr int SCALE = 2;

}  // namespace

std::string RunWindow(bool withKeypad) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
  const int screenWidth = mh::SCREEN_WIDTH * SCALE;
  SDL_Window* window = SDL_CreateWindow("devicefw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        screenWidth + (withKeypad ? Keypad::WIDTH : 0), mh::SCREEN_HEIGHT * SCALE, 0);
  if (!window) {
    std::string error = std::string("cannot open the window: ") + SDL_GetError();
    SDL_Quit();
    return error;
  }
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, mh::SCREEN_WIDTH, mh::SCREEN_HEIGHT, 16,
                                                       SDL_PIXELFORMAT_RGB555);
  std::unique_ptr<Keypad> keypad = withKeypad ? std::make_unique<Keypad>(screenWidth) : nullptr;
  WindowInput input(SCALE, keypad.get());
  SDL_StartTextInput();
  bool running = screen != nullptr;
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
      // The latches are read as they stand; a stale read only shows a frame late.
      const CalcState* core = gCalcState;
      if (keypad) keypad->Draw(target, input.Held(), core && core->shift, core && (core->alpha || core->alphaLock));
      SDL_UpdateWindowSurface(window);
    }
    SDL_Delay(16);
  }
  if (screen) SDL_FreeSurface(screen);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return "";
}

}  // namespace devicefw_host
