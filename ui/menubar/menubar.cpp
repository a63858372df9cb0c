#include "ui/menubar/menubar.h"

#include "ui/display/desktop.h"

namespace {
constexpr uint32_t COLOUR_OUTLINE = 305;
constexpr uint32_t COLOUR_ACCENT_MAIN = 309;

Cbitmap* ParentOf(CDesktop* d) { return d; }
int32_t TopOf(CDesktop* d) { return d ? d->Height() - MENU_BAR_HEIGHT : 0; }
int32_t WidthOf(CDesktop* d) { return d ? d->Width() : 0; }
}  // namespace

Cmenu::Cmenu(CDesktop* parent) : Cwindow(ParentOf(parent), 0, TopOf(parent), WidthOf(parent), parent ? MENU_BAR_HEIGHT : 0) {}

int32_t Cmenu::KeyAt(int32_t x) {
  int32_t k = x / MENU_KEY_PITCH;
  return k < MENU_KEY_COUNT - 1 ? k : MENU_KEY_COUNT - 1;
}

void Cmenu::Paint() {
  Cwindow::Paint();
  uint16_t accent = DesktopThemeColour(COLOUR_ACCENT_MAIN);
  uint16_t outline = DesktopThemeColour(COLOUR_OUTLINE);
  for (int k = 0; k < MENU_KEY_COUNT; ++k) {
    int32_t x = MENU_KEY_PITCH * k;
    int32_t w = k < MENU_KEY_COUNT - 1 ? MENU_KEY_WIDTH : width - MENU_KEY_PITCH * (MENU_KEY_COUNT - 1);
    DrawVLine(x + w, 0, MENU_BAR_HEIGHT - 1, accent);
    DrawHLine(x, x + w, 0, accent);
    DrawRect(x, 1, w, MENU_BAR_HEIGHT - 1, outline, COLOUR_NONE);
  }
}

Cmenu* BuildMenuBar() { return gDesktop ? new Cmenu(gDesktop) : nullptr; }
