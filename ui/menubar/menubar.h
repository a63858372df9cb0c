// The soft-key menu bar: a window along the bottom 21 pixels of the desktop with six keys, keys
// 0-4 of 52 pixels and a separator, key 5 to the right edge. Until key sets are installed the keys
// are drawn empty.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

constexpr int32_t MENU_BAR_HEIGHT = 21;
constexpr int32_t MENU_KEY_PITCH = 53;
constexpr int32_t MENU_KEY_WIDTH = 52;
constexpr int MENU_KEY_COUNT = 6;

class CDesktop;

class Cmenu : public Cwindow {
 public:
  // Over the parent's bottom edge at its full width (a bare window without a parent).
  explicit Cmenu(CDesktop* parent);
  // The theme background, the separators and the top line in the accent colour, each key's
  // outline in colour 305.
  void Paint() override;
  int32_t Top() const { return y; }
  int32_t Width() const { return width; }
  // Key under x on the bar: min(x / 53, 5).
  static int32_t KeyAt(int32_t x);
};

// The core's menu bar, built over the desktop (null without one).
Cmenu* BuildMenuBar();
