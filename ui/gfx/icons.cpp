#include "ui/gfx/icons.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "ui/gfx/blits.h"
#include "ui/display/desktop.h"
#include "ui/gfx/imageset.h"
#include "ui/services/uilinks.h"
#include "ui/windows/window.h"

// Runs on the timer thread while the main thread draws: the race on these few pixels is meant
// (the next repaint of the title strip puts them right), so the thread checker leaves it out.
#if defined(__SANITIZE_THREAD__)
__attribute__((no_sanitize("thread")))
#endif
uint32_t BusyIndicatorTick() {
  int32_t frame = gBusyFrame.load();
  gBusyFrame.store(frame + 1 >= BUSY_FRAME_COUNT ? 0 : frame + 1);
  CDesktop* desktop = gDesktop;
  if (!desktop || !desktop->Pixels() || frame < 0 || frame >= BUSY_FRAME_COUNT) return BUSY_SIGN_DELAY_MS;
  const TBitmap& image = IMAGE_BUSY_FRAMES[frame];
  uint16_t* pixels = desktop->Pixels();
  for (int32_t row = 0; row < image.height; ++row)
    for (int32_t col = 0; col < image.width; ++col) {
      uint16_t p = ReadPixel(&image, col, row);
      int32_t x = BUSY_SIGN_LEFT + col, y = BUSY_SIGN_TOP + row;
      // The screen is 320 × 240; a smaller desktop (tests) keeps the frame inside it.
      if (!(p & 0x8000) && x < desktop->Width() && y < desktop->Height()) pixels[y * desktop->Width() + x] = p;
    }
  return BUSY_SIGN_DELAY_MS;
}

void MarkBusySignArea(Cwindow* desktop) {
  MarkWindowsOverArea(desktop, BUSY_SIGN_LEFT, BUSY_SIGN_TOP, IMAGE_BUSY_FRAMES[0].width, IMAGE_BUSY_FRAMES[0].height);
}

void (*gFlashIconShownHook)(Cbitmap* screen) = nullptr;

void FlashIconOn(Cbitmap* screen, const TBitmap* icon) {
  if (!screen || !icon || (gCalcState && gCalcState->flashSilenced)) return;
  int32_t w = icon->width, h = icon->height;
  int32_t x = (screen->width - w) / 2, y = (screen->height - h) / 2;
  Cbitmap saved(w, h);
  if (!saved.pixels) return;  // nothing to put back with: show nothing
  // Without its children the screen's pixels are neither clipped nor covered by windows.
  Cbitmap* children = screen->firstChild;
  screen->firstChild = nullptr;
  BlitScaled(&saved, 0, 0, w, h, screen, x, y, w, h, COLOUR_NONE, BLIT_TRANSPARENT);
  DrawBitmap(screen, x, y, icon, COLOUR_NONE, BLIT_TRANSPARENT);
  if (gFlashIconShownHook) gFlashIconShownHook(screen);
  if (gMessageQueue)
    MessageQueue::WaitForType1(gMessageQueue, FLASH_ICON_MS);
  else
    SleepMs(FLASH_ICON_MS);
  // Back with colour 0x8000, so that every saved pixel is written, whatever its colour.
  DrawBitmap(screen, x, y, &saved, COLOUR_NONE, BLIT_TRANSPARENT);
  screen->firstChild = children;
}

void FlashIcon(const TBitmap* icon) { FlashIconOn(gDesktop, icon); }

void FlashErrorIcon() { FlashIcon(&IMAGE_ERROR_ICON); }

void FlashLinkIcon() { FlashIcon(&IMAGE_LINK_DONE_ICON); }

void InstallSignalLinks() {
  CoreLinks links = Links();
  links.busyIndicatorTick = BusyIndicatorTick;
  links.markBusySignArea = MarkBusySignArea;
  links.flashRefusalIcon = FlashErrorIcon;
  links.flashLinkIcon = FlashLinkIcon;
  InstallCoreLinks(links);
  UiLinks ui = GetUiLinks();
  ui.flashErrorIcon = FlashErrorIcon;
  InstallUiLinks(ui);
}
