#include "ui/menubar/menubar.h"

#include "core/memory.h"
#include "ui/display/desktop.h"

namespace {
constexpr uint32_t COLOUR_OUTLINE = 305;
constexpr uint32_t COLOUR_ACCENT_MAIN = 309;

void PaintMenu(void* window, CDesktop* desktop) { static_cast<Cmenu*>(window)->Paint(desktop); }
}  // namespace

Cmenu::Cmenu(CDesktop* parent) {
  if (!parent) return;
  top_ = parent->Height() - MENU_BAR_HEIGHT;
  width_ = parent->Width();
}

int32_t Cmenu::KeyAt(int32_t x) {
  int32_t k = x / MENU_KEY_PITCH;
  return k < MENU_KEY_COUNT - 1 ? k : MENU_KEY_COUNT - 1;
}

void Cmenu::Paint(CDesktop* d) const {
  uint16_t accent = DesktopThemeColour(COLOUR_ACCENT_MAIN);
  uint16_t outline = DesktopThemeColour(COLOUR_OUTLINE);
  for (int k = 0; k < MENU_KEY_COUNT; ++k) {
    int32_t x = MENU_KEY_PITCH * k;
    int32_t w = k < MENU_KEY_COUNT - 1 ? MENU_KEY_WIDTH : width_ - MENU_KEY_PITCH * (MENU_KEY_COUNT - 1);
    d->VLine(x + w, top_, top_ + MENU_BAR_HEIGHT - 1, accent);
    d->HLine(x, x + w, top_, accent);
    d->FrameRect(x, top_ + 1, w, MENU_BAR_HEIGHT - 1, outline);
  }
}

Cmenu* BuildMenuBar() {
  if (!gDesktop) return nullptr;
  auto* bar = new Cmenu(gDesktop);
  DesktopChild child;
  child.window = bar;
  child.paint = PaintMenu;
  gDesktop->AddChild(child);
  return bar;
}
