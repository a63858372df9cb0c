#include "host/window.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "host/frame.h"
#include "host/keys.h"
#include "platform/mirel/mirel_host.h"

namespace devicefw_host {
namespace {

namespace mh = mirel::host;
constexpr int SCALE = 2;

int KeyOfSdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return ParseKey("ENTER");
    case SDLK_ESCAPE: return ParseKey("ESC");
    case SDLK_UP: return ParseKey("UP");
    case SDLK_DOWN: return ParseKey("DOWN");
    case SDLK_LEFT: return ParseKey("LEFT");
    case SDLK_RIGHT: return ParseKey("RIGHT");
    case SDLK_BACKSPACE: case SDLK_DELETE: return ParseKey("DEL");
    case SDLK_HOME: return ParseKey("HOME");
    case SDLK_F1: return ParseKey("HELP");
    case SDLK_LSHIFT: case SDLK_RSHIFT: return ParseKey("SHIFT");
    case SDLK_LALT: case SDLK_RALT: case SDLK_TAB: return ParseKey("ALPHA");
    case SDLK_END: case SDLK_PAUSE: return ParseKey("ON");
    default: return -1;
  }
}

uint16_t Clamp(int v, int max) { return static_cast<uint16_t>(v < 0 ? 0 : v > max ? max : v); }

}  // namespace

std::string RunWindow() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("devicefw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        mh::SCREEN_WIDTH * SCALE, mh::SCREEN_HEIGHT * SCALE, 0);
  if (!window) {
    std::string error = std::string("cannot open the window: ") + SDL_GetError();
    SDL_Quit();
    return error;
  }
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, mh::SCREEN_WIDTH, mh::SCREEN_HEIGHT, 16,
                                                       SDL_PIXELFORMAT_RGB555);
  bool touching = false;
  bool running = screen != nullptr;
  while (running && !mh::ExitRequested()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (e.key.repeat) break;
          if (mh::PoweredDown()) {  // any key wakes the calculator
            if (e.type == SDL_KEYDOWN) mh::Wake();
            break;
          }
          int key = KeyOfSdl(e.key.keysym.sym);
          if (key >= 0) mh::PushKey(OsCodeOfKey(key), e.type == SDL_KEYDOWN);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
          if (mh::PoweredDown()) {
            mh::Wake();
            break;
          }
          touching = true;
          mh::PushTouch(mirel::INPUT_TOUCH_DOWN, Clamp(e.button.x / SCALE, mh::SCREEN_WIDTH - 1),
                        Clamp(e.button.y / SCALE, mh::SCREEN_HEIGHT - 1));
          break;
        case SDL_MOUSEMOTION:
          if (touching)
            mh::PushTouch(mirel::INPUT_TOUCH_MOVE, Clamp(e.motion.x / SCALE, mh::SCREEN_WIDTH - 1),
                          Clamp(e.motion.y / SCALE, mh::SCREEN_HEIGHT - 1));
          break;
        case SDL_MOUSEBUTTONUP:
          if (!touching) break;
          touching = false;
          mh::PushTouch(mirel::INPUT_TOUCH_LIFT, Clamp(e.button.x / SCALE, mh::SCREEN_WIDTH - 1),
                        Clamp(e.button.y / SCALE, mh::SCREEN_HEIGHT - 1));
          break;
        default: break;
      }
    }
    std::vector<uint16_t> frame = CopyFrame();
    if (mh::PoweredDown()) frame.assign(frame.size(), 0);  // a powered-down screen is dark
    SDL_LockSurface(screen);
    for (int y = 0; y < mh::SCREEN_HEIGHT; ++y)
      std::memcpy(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch, &frame[y * mh::SCREEN_WIDTH],
                  mh::SCREEN_WIDTH * 2);
    SDL_UnlockSurface(screen);
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
      SDL_BlitScaled(screen, nullptr, target, nullptr);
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
