// The soft-key menu bar as far as start-up needs it: six empty keys along the bottom 21 pixels of
// the desktop, keys 0-4 of 52 pixels and a separator, key 5 to the right edge.
#pragma once

#include <cstdint>

constexpr int32_t MENU_BAR_HEIGHT = 21;
constexpr int32_t MENU_KEY_PITCH = 53;
constexpr int32_t MENU_KEY_WIDTH = 52;
constexpr int MENU_KEY_COUNT = 6;

class CDesktop;

class Cmenu {
 public:
  explicit Cmenu(CDesktop* parent);
  // The separators and the top line in the accent colour, each key's outline in colour 305.
  void Paint(CDesktop* desktop) const;
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  // Key under x on the bar: min(x / 53, 5).
  static int32_t KeyAt(int32_t x);

 private:
  int32_t top_ = 0, width_ = 0;
};

// The core's menu bar, built over the desktop (null without one).
Cmenu* BuildMenuBar();
