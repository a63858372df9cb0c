// The program output window as far as start-up needs it: full screen over the desktop, hidden
// until a program writes to it.
#pragma once

#include <cstdint>

class CDesktop;

class CTerminal {
 public:
  explicit CTerminal(CDesktop* parent);
  bool Hidden() const { return hidden_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  int32_t width_ = 0, height_ = 0;
  bool hidden_ = true;
};

CTerminal* BuildTerminal();
