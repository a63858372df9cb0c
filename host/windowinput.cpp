#include "host/windowinput.h"

#include <vector>

#include "host/keyboardmap.h"
#include "host/keypad.h"
#include "host/keys.h"
#include "platform/mirel/mirel_host.h"

namespace devicefw_host {
namespace {

namespace mh = mirel::host;

constexpr int KEY_SHIFT = 41, KEY_ALPHA = 36;

uint16_t Clamp(int v, int max) { return static_cast<uint16_t>(v < 0 ? 0 : v > max ? max : v); }

// One code point of UTF-8 text, advancing p; U+FFFD for a bad sequence.
char32_t NextCodePoint(const unsigned char*& p) {
  unsigned char b = *p++;
  if (b < 0x80) return b;
  int n = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (n < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> n);
  for (int i = 0; i < n; ++i) {
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (*p++ & 0x3F);
  }
  return c;
}

}  // namespace

void WindowInput::PushKey(int key, bool pressed) {
  mh::PushKey(OsCodeOfKey(key), pressed);
  if (key >= 0 && key < int(held_.size())) held_[size_t(key)] = pressed;
}

void WindowInput::Touch(uint32_t type, int windowX, int windowY) {
  mh::PushTouch(type, Clamp(windowX / scale_, mh::SCREEN_WIDTH - 1), Clamp(windowY / scale_, mh::SCREEN_HEIGHT - 1));
}

// A typed character presses its keys in order and releases them in reverse, as a person would
// press Shift and Alpha before the letter; the firmware latches them, so nothing depends on how
// soon it reads the releases.
void WindowInput::Typed(const char* utf8) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    PlaneKeys plane = PlaneKeys::None;
    const KeyboardMapEntry* entry = MapCharacter(NextCodePoint(p), &plane);
    if (!entry || entry->key < 0) continue;
    std::vector<int> keys;
    if (plane == PlaneKeys::ShiftAlpha || plane == PlaneKeys::Shift) keys.push_back(KEY_SHIFT);
    if (plane == PlaneKeys::Alpha || plane == PlaneKeys::ShiftAlpha) keys.push_back(KEY_ALPHA);
    keys.push_back(entry->key);
    for (int k : keys) PushKey(k, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) PushKey(*it, false);
  }
}

void WindowInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_TEXTINPUT:
      if (!swallowText_ && !mh::PoweredDown()) Typed(e.text.text);
      swallowText_ = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;  // the calculator repeats held keys itself
      if (e.type == SDL_KEYUP) swallowText_ = false;
      if (mh::PoweredDown()) {  // any key wakes the calculator
        if (e.type == SDL_KEYDOWN) {
          mh::Wake();
          swallowText_ = true;
        }
        break;
      }
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      const KeyboardMapEntry* entry = MapKeycode(e.key.keysym.sym, ctrl);
      if (!entry) break;
      bool down = e.type == SDL_KEYDOWN;
      if (ctrl && down) swallowText_ = true;  // the character a Ctrl chord may still send
      const bool shifted = entry->plane == PlaneKeys::Shift;
      if (entry->key >= 0) {
        if (shifted && down) PushKey(KEY_SHIFT, true);
        PushKey(entry->key, down);
        if (shifted && !down) PushKey(KEY_SHIFT, false);
      } else
        mh::PushTouch(down ? mirel::INPUT_TOUCH_DOWN : mirel::INPUT_TOUCH_LIFT,
                      static_cast<uint16_t>(SoftKeyX(entry->softKey)), SOFT_KEY_BAR_Y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (mh::PoweredDown()) {
        mh::Wake();
        break;
      }
      if (keypad_ && e.button.x >= mh::SCREEN_WIDTH * scale_) {
        mouseKey_ = keypad_->KeyAt(e.button.x, e.button.y);
        if (mouseKey_ >= 0) PushKey(mouseKey_, true);  // held as long as the button is
        break;
      }
      touching_ = true;
      Touch(mirel::INPUT_TOUCH_DOWN, e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (touching_) Touch(mirel::INPUT_TOUCH_MOVE, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (mouseKey_ >= 0) {
        PushKey(mouseKey_, false);
        mouseKey_ = -1;
        break;
      }
      if (!touching_) break;
      touching_ = false;
      Touch(mirel::INPUT_TOUCH_LIFT, e.button.x, e.button.y);
      break;
    default:
      break;
  }
}

}  // namespace devicefw_host
