// The calculator's keyboard drawn beside the screen in the window: the 51 keys in the order of
// their key numbers, each with its own legend and, above it, what Shift and Alpha make of it
// (taken from the firmware's key table, so picture and table agree). The mouse presses the keys.
#pragma once

#include <SDL_surface.h>

#include <array>
#include <vector>

namespace devicefw_host {

class Keypad {
 public:
  static constexpr int WIDTH = 330;  // beside the 640 × 480 screen
  static constexpr int HEIGHT = 480;
  explicit Keypad(int left);

  // The key under a window point, or −1.
  int KeyAt(int x, int y) const;
  // The middle of a key's face, in window coordinates.
  SDL_Point Centre(int key) const;
  // Draws the keypad into the window's surface: lit keys (held now) brighter, Shift and Alpha
  // lit while they are latched.
  void Draw(SDL_Surface* target, const std::array<bool, 51>& held, bool shift, bool alpha) const;

 private:
  struct Legend {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
  };
  int left_;
  std::array<SDL_Rect, 51> faces_{};
  std::array<Legend, 51> base_, shifted_, alpha_;
};

}  // namespace devicefw_host
