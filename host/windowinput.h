// The window's keyboard and mouse as the calculator's keyboard and touch screen: SDL events become
// OS input records in the inbox.
#pragma once

#include <SDL_events.h>

namespace devicefw_host {

class WindowInput {
 public:
  explicit WindowInput(int scale) : scale_(scale) {}
  void Handle(const SDL_Event& e);

 private:
  void Typed(const char* utf8);
  void Touch(uint32_t type, int windowX, int windowY);
  int scale_;
  bool touching_ = false;
  bool swallowText_ = false;  // the key that woke the calculator types nothing
};

}  // namespace devicefw_host
