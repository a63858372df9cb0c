// The window's keyboard and mouse as the calculator's keyboard and touch screen: SDL events become
// OS input records in the inbox.
#pragma once

#include <SDL_events.h>

#include <array>

namespace devicefw_host {

class Keypad;

class WindowInput {
 public:
  // With a keypad, the mouse presses its keys; elsewhere it touches the screen.
  explicit WindowInput(int scale, const Keypad* keypad = nullptr) : scale_(scale), keypad_(keypad) {}
  void Handle(const SDL_Event& e);
  // The calculator keys held down now, by the PC keyboard or the mouse.
  const std::array<bool, 51>& Held() const { return held_; }

 private:
  void Typed(const char* utf8);
  void Touch(uint32_t type, int windowX, int windowY);
  void PushKey(int key, bool pressed);
  int scale_;
  const Keypad* keypad_;
  bool touching_ = false;
  int mouseKey_ = -1;  // the keypad key the mouse holds
  bool swallowText_ = false;  // the key that woke the calculator types nothing
  std::array<bool, 51> held_{};
};

}  // namespace devicefw_host
