// The desktop as far as start-up needs it until the window classes exist: the root of the screen,
// built once at the display's size, painting over the OS frame buffer. It keeps its flags word and
// a short list of child windows, each painted after the desktop's own background while not hidden.
#pragma once

#include <cstdint>

#include "ui/windows/windowflags.h"

class CDesktop;

// What the desktop needs of a child: its paint operation and whether it is hidden.
struct DesktopChild {
  void* window = nullptr;
  void (*paint)(void* window, CDesktop* desktop) = nullptr;
  bool (*hidden)(const void* window) = nullptr;
};

constexpr int DESKTOP_CHILD_LIMIT = 8;
constexpr uint16_t DESKTOP_WHITE = 0x7FFF;

class CDesktop {
 public:
  // Allocates its own pixels (2 × width bytes a row) and clears them white.
  CDesktop(int32_t width, int32_t height);
  ~CDesktop();
  CDesktop(const CDesktop&) = delete;
  CDesktop& operator=(const CDesktop&) = delete;

  // Frees its own pixels and paints on `pixels` instead (the stride stays 2 × width).
  void AdoptPixels(uint16_t* pixels);

  int32_t HasFlag(uint32_t mask) const { return (flags_ & mask) ? 1 : 0; }
  void SetFlags(uint32_t mask, int32_t on) { flags_ = on ? flags_ | mask : flags_ & ~mask; }
  uint32_t Flags() const { return flags_; }

  // The background (theme colour 307, white while there is no core object), then every child that
  // is not hidden, in the order they were added; nothing while the unchanged flag is set. → 1 when painted.
  int32_t PaintTree();
  bool AddChild(const DesktopChild& child);

  // Drawing on the pixels, clipped to the screen.
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
  void HLine(int32_t x0, int32_t x1, int32_t y, uint16_t colour);
  void VLine(int32_t x, int32_t y0, int32_t y1, uint16_t colour);
  void FrameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint16_t* Pixels() const { return pixels_; }
  int32_t Stride() const { return 2 * width_; }
  bool OwnsPixels() const { return own_ != nullptr; }

 private:
  int32_t width_, height_;
  uint16_t* pixels_ = nullptr;
  uint16_t* own_ = nullptr;  // the pixels it allocated, until it adopts the display's
  uint32_t flags_ = 0;
  DesktopChild children_[DESKTOP_CHILD_LIMIT];
  int childCount_ = 0;
};

// The one desktop (null before the display is set up).
extern CDesktop* gDesktop;
// Theme colour id 305 + i of the core object's colour table; the light theme's before the core exists.
uint16_t DesktopThemeColour(uint32_t id);
// The theme background (colour 307), with which windows are filled.
uint16_t GetThemeColor();
