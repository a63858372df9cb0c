/*
 * Runs the root window: painting, focus with its repeating action, indicators, the caret, the
 * clock tick and off-screen drawing. Timers drive the repeating parts; their callbacks get the
 * desktop as argument and return the next delay, or 0 to end. DESKTOP_UNCHANGED lets PaintTree
 * skip a repaint when an event altered nothing or its pixels are already drawn. Off-screen drawing
 * works by exchanging the pixels pointer, so code that draws through it needs no change between
 * BeginOffscreen and EndOffscreen.
 */
#include "ui/display/desktop.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/timers/timerlist.h"
#include "platform/mirel/mirel.h"
#include "ui/services/uilinks.h"

CDesktop* gDesktop = nullptr;

namespace {

constexpr uint32_t COLOUR_CARET_LINE = 305;
constexpr uint32_t MINUTE_MS = 60000;

CDesktop* Of(uintptr_t argument) { return reinterpret_cast<CDesktop*>(argument); }

void KillTimer(int32_t* handle) {
  if (*handle && gTimerList) TimerList::Kill(gTimerList, *handle);
  *handle = 0;
}

// Returns 0 when there is no timer list, which the handles also use for "not running".
int32_t ArmTimer(uint32_t ms, TimerCallback callback, CDesktop* desktop) {
  return gTimerList ? TimerList::Arm(gTimerList, ms, callback, reinterpret_cast<uintptr_t>(desktop)) : 0;
}

// The list's callbacks read 1 as "keep the period": a wanted delay of 1 ms becomes 2.
uint32_t NextPeriod(uint32_t ms) { return ms == 1 ? 2 : ms; }

// No indicator hardware: a change of the indicator word drives nothing unless a hook is set.
std::atomic<IndicatorHookFunction> g_indicatorHook{nullptr};
// The hook is loaded once, so it cannot turn null between the test and the call.
void IndicatorHook(uint32_t indicators) {
  if (IndicatorHookFunction hook = g_indicatorHook.load()) hook(indicators);
}

// Copies the back buffer's pixels of each piece onto the shown frame (both of the desktop's stride).
void CopyFromBackSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t back, TBitmap* root) {
  auto* source = reinterpret_cast<const uint8_t*>(back);
  for (int32_t y = y1; y <= y2; ++y)
    std::memcpy(PixelRow(root, y) + x1, source + size_t(y) * root->stride + 2 * size_t(x1), 2 * size_t(x2 - x1 + 1));
}

}  // namespace

// Falls back to the default block while there is no calculator state, so colours can be asked for
// before the core exists.
uint16_t DesktopThemeColour(uint32_t id) {
  const PersistentBlock& block = gCalcState ? gCalcState->persistent : DefaultPersistentBlock();
  return ThemeColourById(block, id);
}

CDesktop::CDesktop(int32_t w, int32_t h) : Cwindow(nullptr, 0, 0, w > 0 ? w : 0, h > 0 ? h : 0) {
  if (pixels)
    for (int32_t y = 0; y < height; ++y) std::fill_n(PixelRow(this, y), width, DESKTOP_WHITE);
  // screen_ stays on the shown frame while BeginOffscreen points pixels elsewhere.
  screen_.store(pixels);
}

CDesktop::~CDesktop() {
  // Must come first: it points pixels back at the frame before the back buffer is freed.
  if (offscreen) EndOffscreen(nullptr, 1);
  MemFree(ownBack_);
  backBuffer = ownBack_ = nullptr;
  KillTimer(&repeatTimer);
  KillTimer(&caretTimer);
  KillTimer(&clockTimer);
  delete caretSave;
  // The children outlive the desktop only in tests; they must not point at it.
  while (firstChild) RemoveChild(this, firstChild, 1);
  // An adopted frame is not the desktop's own, so the pointer is dropped before the base
  // destructor runs.
  if (adopted_ && pixels == adopted_) pixels = nullptr;
}

// The frame must hold height rows of 2 * width bytes without padding, and must stay valid while
// the desktop uses it.
void CDesktop::AdoptPixels(uint16_t* frame) {
  DropOwnPixels(this);
  adopted_ = frame;
  pixels = frame;
  stride = 2 * width;
  screen_.store(frame);
}

// ---- Painting and pointer ----

int32_t CDesktop::PaintTree() {
  if (const CalcState* core = gCalcState) {
    if (core->shift)
      SetIndicators(INDICATOR_SHIFT);
    else
      ClearIndicators(INDICATOR_SHIFT);
    ClearIndicators(INDICATOR_ALPHA | INDICATOR_ALPHA_OTHER_CASE);
    // Shift and lower case cancel each other: with one of them set the other-case indicator shows,
    // with both or neither the plain one. Both bits are cleared first so that they do not show
    // together.
    if (core->alpha || core->alphaLock)
      SetIndicators((core->shift != 0) != (core->lowerCase != 0) ? INDICATOR_ALPHA_OTHER_CASE : INDICATOR_ALPHA);
  }
  // Comes before the unchanged test because ClockTick sets both flags: the titles are refreshed
  // while the full repaint is skipped.
  if (flags & (DESKTOP_CLOCK_REFRESH | DESKTOP_KEYS_REFRESH)) RefreshTitles();
  if (flags & DESKTOP_UNCHANGED) return 0;
  return Cwindow::PaintTree();
}

int32_t CDesktop::OnPointer(WindowEvent*, int32_t) {
  SetFlags(DESKTOP_UNCHANGED, 1);
  return 1;
}

void CDesktop::RefreshTitles() {
  for (Cbitmap* c = firstChild; c; c = c->nextSibling) {
    Cwindow* w = AsWindow(c);
    if (!w) break;
    if (!w->IsHidden()) w->RefreshTitleArea();
  }
  SetFlags(DESKTOP_CLOCK_REFRESH | DESKTOP_KEYS_REFRESH, 0);
}

// ---- Focus and focus actions ----

Cwindow* CDesktop::GetFocus(int32_t forOwner) const {
  const UiLinks& ui = GetUiLinks();
  // An owner that asks while the entry line has the focus gets the window focused before it.
  if (forOwner && focusWindow && ui.entryLine && ui.entryLine() == focusWindow) return focusWindow->previousFocus;
  return focusWindow;
}

int32_t CDesktop::SetFocus(Cwindow* window) {
  DropCaret();
  return SetFocusAndRun(window, nullptr, 0, 0, 0);
}

// A refusal by the old window or the hook returns 0 with the focus unmoved. A refusal by the new
// window comes after focusWindow has changed, and then the action is neither stored nor run. With
// the same window as before, the hand-over is skipped but the action is still replaced and run.
int32_t CDesktop::SetFocusAndRun(Cwindow* w, FocusAction action, uintptr_t argument, uint32_t keyCode,
                                 uint64_t repeatMask) {
  Cwindow* f = focusWindow;
  if (action && w) w->flags &= ~WINDOW_HIDDEN;
  if (w != f) {
    if (f && !f->OnFocus(0)) return 0;
    if (!CallFocusHook(this, w, 1)) return 0;
  }
  StopKeyRepeat();
  if (w != f) {
    HideCaret();  // erased in the window it was drawn in, before the focus moves on
    focusWindow = w;
    StopClockTimer();
    if (w && !w->OnFocus(1)) return 0;
  }
  focusAction = action;
  actionArgument = argument;
  actionKeyCode = keyCode;
  repeatKeyMask = repeatMask;
  if (!action) return 1;
  SetFlags(DESKTOP_IN_ACTION, 1);
  // The action's answer sets the repeat: 0 means run once, 1 the standard first delay, and another
  // value is the delay in milliseconds.
  uint32_t delay = action(focusWindow, argument, keyCode);
  SetFlags(DESKTOP_IN_ACTION, 0);
  if (delay == 0) return 1;
  repeatTimer = ArmTimer(delay == 1 ? REPEAT_FIRST_MS : delay, RepeatTick, this);
  return 1;
}

void CDesktop::StopKeyRepeat() { KillTimer(&repeatTimer); }

// Repeats the action while a key of the mask is held. An answer of 1 means the standard repeat
// period here. Where the callback ends the timer by returning 0, it also clears the handle, so a
// later KillTimer does not act on a stale one.
uint32_t RepeatTick(int32_t, uintptr_t argument) {
  CDesktop* d = Of(argument);
  if ((GetKeyMask() & d->repeatKeyMask) && d->focusAction) {
    uint32_t r = d->focusAction(d->focusWindow, d->actionArgument, d->actionKeyCode);
    if (r == 1) return REPEAT_NEXT_MS;
    if (r == 0) d->repeatTimer = 0;
    return NextPeriod(r);
  }
  d->SetFlags(DESKTOP_UNCHANGED, 1);
  d->repeatTimer = 0;
  return 0;
}

// ---- Indicators ----

void SetIndicatorHook(IndicatorHookFunction hook) { g_indicatorHook.store(hook); }

// fetch_or gives the bits from before, so the hook runs only if at least one requested bit was
// off.
void CDesktop::SetIndicators(uint32_t bits) {
  const uint32_t before = indicators.fetch_or(bits);
  if ((before & bits) != bits) IndicatorHook(before | bits);
}

void CDesktop::ClearIndicators(uint32_t bits) {
  const uint32_t before = indicators.fetch_and(~bits);
  if (before & bits) IndicatorHook(before & ~bits);
}

// ---- Caret ----

void CDesktop::DropCaret() { KillTimer(&caretTimer); }

void CDesktop::HideCaret() {
  // Erasing needs a live caretTimer, so it must precede the kill.
  DrawCaret(0);
  KillTimer(&caretTimer);
}

// Callers first erase the old caret or mark it gone, because its position and saved pixels are
// overwritten here. The timer is armed before DrawCaret, which does nothing without one.
void CDesktop::ShowCaret(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!caretSave) caretSave = new Cbitmap(w, h);
  if (caretSave->width != w || caretSave->height != h) caretSave->Resize(w, h);
  caretX = x;
  caretY = y;
  if (!caretTimer) caretTimer = ArmTimer(CARET_BLINK_MS, CaretBlinkTick, this);
  DrawCaret(1);
}

// The image is kept by pointer for later blinks, so it must outlive the caret. The old caret is
// dealt with before the kind and image change.
void CDesktop::ShowBlockCaret(int32_t x, int32_t y, const TBitmap* image, int32_t keep) {
  if (keep)
    SetFlags(DESKTOP_CARET_DRAWN, 0);  // the window was just repainted: the old caret is gone
  else
    DrawCaret(0);
  caretKind = CARET_BLOCK;
  caretImage = image;
  ShowCaret(x, y, image ? image->width : 0, image ? image->height : 0);
}

void CDesktop::ShowLineCaret(int32_t x, int32_t y, int32_t h, int32_t keep) {
  if (keep)
    SetFlags(DESKTOP_CARET_DRAWN, 0);
  else
    DrawCaret(0);
  caretKind = CARET_LINE;
  ShowCaret(x, y, 1, h);
}

int32_t CDesktop::DrawCaret(int32_t on) {
  Cwindow* focus = focusWindow;
  if (!caretTimer || !focus || !caretSave) return 0;
  // The drawn flag must really change before pixels are touched; drawing twice would save the
  // caret itself as the background.
  if (!ToggleFlags(DESKTOP_CARET_DRAWN, on ? 1 : 0)) return 0;
  int32_t w = caretSave->width, h = caretSave->height;
  if (on) {
    // Only what shows of the window is kept; hidden places come back as "no colour" and are skipped.
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) WritePixel(caretSave, i, j, focus->GetPixel(caretX + i, caretY + j));
    if (caretKind == CARET_BLOCK && caretImage) {
      uint16_t background = GetThemeColor();
      for (int32_t j = 0; j < caretImage->height; ++j)
        for (int32_t i = 0; i < caretImage->width; ++i) {
          uint16_t p = ReadPixel(caretImage, i, j);
          // Pixels without colour or in the theme's background colour are left out, so the window
          // shows through the block.
          if (!(p & COLOUR_NONE) && p != background) focus->SetPixel(caretX + i, caretY + j, p);
        }
    } else if (caretKind == CARET_LINE) {
      focus->DrawVLine(caretX, caretY, caretY + h - 1, DesktopThemeColour(COLOUR_CARET_LINE));
    }
  } else {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) focus->SetPixel(caretX + i, caretY + j, ReadPixel(caretSave, i, j));
  }
  // The caret goes straight into the window, so no repaint of the tree is needed.
  SetFlags(DESKTOP_UNCHANGED, 1);
  return 1;
}

uint32_t CaretBlinkTick(int32_t, uintptr_t argument) {
  CDesktop* d = Of(argument);
  // Cleared first, since DrawCaret sets it again when it has drawn something.
  d->SetFlags(DESKTOP_UNCHANGED, 0);
  d->DrawCaret(d->HasFlag(DESKTOP_CARET_DRAWN) ? 0 : 1);
  return CARET_BLINK_MS;
}

// ---- Clock ----

void GetClockTime(int32_t* hour, int32_t* minute, int32_t* second, int32_t* millisecond) {
  mirel::ClockRecord clock;
  mirel::ClockRead(&clock);
  if (hour) *hour = clock.hour;
  if (minute) *minute = clock.minute;
  if (second) *second = clock.second;
  if (millisecond) *millisecond = clock.ms;
}

void CDesktop::StartClockTimer() {
  if (clockTimer) return;
  int32_t h, m, s, ms;
  GetClockTime(&h, &m, &s, &ms);
  // Aims at the next full minute: at 42.5 seconds the delay is 60000 - 500 - 42000 = 17500 ms.
  clockTimer = ArmTimer(NextPeriod(MINUTE_MS - uint32_t(ms) - uint32_t(s) * 1000), ClockTick, this);
}

void CDesktop::StopClockTimer() { KillTimer(&clockTimer); }

uint32_t ClockTick(int32_t, uintptr_t argument) {
  Of(argument)->SetFlags(DESKTOP_UNCHANGED | DESKTOP_CLOCK_REFRESH, 1);
  int32_t h, m, s, ms;
  GetClockTime(&h, &m, &s, &ms);
  // The clock is read again at each tick, so delays do not add up. At second 59 and 999 ms the
  // remainder is 1, which NextPeriod turns into 2.
  return NextPeriod(uint32_t(59 - s) * 1000 + uint32_t(1000 - ms));
}

// ---- Off-screen drawing ----

int32_t CDesktop::BeginOffscreen() {
  // A nested call returns 0 and leaves the drawing already under way alone.
  if (offscreen) return 0;
  if (!ownBack_) {
    ownBack_ = static_cast<uint16_t*>(MemAlloc(size_t(height) * size_t(stride)));
    if (!ownBack_) return 0;  // no room: drawing stays on the screen
  }
  // The screen as it stands: what the drawing leaves untouched (the corners a pop-up's shadow
  // leaves open) shows what was there, not stale memory.
  if (pixels) std::memcpy(ownBack_, pixels, size_t(height) * size_t(stride));
  // backBuffer holds whichever buffer is not being drawn to: the shown frame during off-screen
  // drawing, the drawing buffer afterwards.
  backBuffer = pixels;
  pixels = ownBack_;
  offscreen = 1;
  return 1;
}

// Returns whether off-screen drawing was active. With a null window nothing is copied and the
// drawing is dropped. Without release the buffer is kept for the next BeginOffscreen.
int32_t CDesktop::EndOffscreen(Cwindow* window, int32_t release) {
  int32_t was = offscreen;
  if (offscreen) {
    // pixels must be the shown frame again before the copy, because CopyFromBackSpan writes
    // through it.
    pixels = backBuffer;
    backBuffer = ownBack_;
    offscreen = 0;
    int32_t ox = 0, oy = 0;
    // The window's pixels (its children's included), where nothing above covers them.
    if (window && RootOffset(window, &ox, &oy) == this && window->width > 0 && window->height > 0)
      window->ClipByChildren(0, 0, window->width - 1, window->height - 1, nullptr,
                             reinterpret_cast<uintptr_t>(ownBack_), CopyFromBackSpan);
  }
  if (release) {
    MemFree(ownBack_);
    ownBack_ = backBuffer = nullptr;
  }
  return was;
}
