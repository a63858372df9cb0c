#include "ui/display/desktop.h"

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/persistentblock.h"

CDesktop* gDesktop = nullptr;

CDesktop::CDesktop(int32_t width, int32_t height) : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {
  size_t count = size_t(width_) * size_t(height_);
  own_ = static_cast<uint16_t*>(MemAlloc(count ? count * sizeof(uint16_t) : 1));
  pixels_ = own_;
  if (pixels_) FillWords(pixels_, uint32_t(DESKTOP_WHITE) << 16 | DESKTOP_WHITE, count * sizeof(uint16_t));
}

CDesktop::~CDesktop() { MemFree(own_); }

void CDesktop::AdoptPixels(uint16_t* pixels) {
  MemFree(own_);
  own_ = nullptr;
  pixels_ = pixels;
}

uint16_t DesktopThemeColour(uint32_t id) {
  const PersistentBlock& block = gCalcState ? gCalcState->persistent : DefaultPersistentBlock();
  return ThemeColourById(block, id);
}

uint16_t GetThemeColor() { return DesktopThemeColour(307); }

int32_t CDesktop::PaintTree() {
  if (HasFlag(DESKTOP_UNCHANGED) || !pixels_) return 0;
  FillRect(0, 0, width_, height_, gCalcState ? DesktopThemeColour(307) : DESKTOP_WHITE);
  for (int i = 0; i < childCount_; ++i) {
    const DesktopChild& c = children_[i];
    if (c.paint && !(c.hidden && c.hidden(c.window))) c.paint(c.window, this);
  }
  return 1;
}

bool CDesktop::AddChild(const DesktopChild& child) {
  if (childCount_ >= DESKTOP_CHILD_LIMIT) return false;
  children_[childCount_++] = child;
  return true;
}

void CDesktop::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int32_t x1 = x + w > width_ ? width_ : x + w, y1 = y + h > height_ ? height_ : y + h;
  if (!pixels_) return;
  for (int32_t yy = y0; yy < y1; ++yy)
    for (int32_t xx = x0; xx < x1; ++xx) pixels_[yy * width_ + xx] = colour;
}

void CDesktop::HLine(int32_t x0, int32_t x1, int32_t y, uint16_t colour) { FillRect(x0, y, x1 - x0 + 1, 1, colour); }
void CDesktop::VLine(int32_t x, int32_t y0, int32_t y1, uint16_t colour) { FillRect(x, y0, 1, y1 - y0 + 1, colour); }

void CDesktop::FrameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (w <= 0 || h <= 0) return;
  HLine(x, x + w - 1, y, colour);
  HLine(x, x + w - 1, y + h - 1, colour);
  VLine(x, y, y + h - 1, colour);
  VLine(x + w - 1, y, y + h - 1, colour);
}
