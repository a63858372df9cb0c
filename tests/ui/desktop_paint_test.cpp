// What the desktop draws and when: the caret straight into the focused window, the minute clock,
// the indicators and title refresh of its turn's repaint, off-screen drawing, and the title
// strip's taps.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/mirel/mirel_host.h"
#include "window_fixture.h"

namespace {

int32_t g_paints = 0;
int32_t CountPaint(Cwindow*, int32_t phase) {
  g_paints += phase;
  return 0;
}

class Caret : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::mt19937 random(8);
    for (int32_t y = 0; y < desktop->height; ++y)
      for (int32_t x = 0; x < desktop->width; ++x) WritePixel(desktop, x, y, uint16_t(random() & 0x7FFF));
    view.reset(NewWindow(desktop, 20, 30, 100, 50));
    view->paintHook = CountPaint;
    cover.reset(NewWindow(desktop, 60, 40, 20, 20));  // hides part of the view
    desktop->SetFocus(view.get());
    image.reset(new Cbitmap(6, 8));
    for (int32_t j = 0; j < 8; ++j)
      for (int32_t i = 0; i < 6; ++i) WritePixel(image.get(), i, j, uint16_t(0x0421 * (i + j)));
    WritePixel(image.get(), 1, 1, COLOUR_NONE);      // transparent
    WritePixel(image.get(), 2, 2, GetThemeColor());  // the background: transparent too
    g_paints = 0;
  }
  void TearDown() override {
    cover.reset();
    view.reset();
    image.reset();
    WindowTest::TearDown();
  }
  std::unique_ptr<Cwindow> view, cover;
  std::unique_ptr<Cbitmap> image;
};

TEST_F(Caret, BlockAndLineCaretsRestoreThePixelsBeneath) {
  std::vector<uint16_t> before = RootPixels(desktop);
  // The block caret straddles the covering window's left edge (view x 38-43 → screen 58-63).
  desktop->ShowBlockCaret(38, 5, image.get(), 0);
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_CARET_DRAWN));
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED));
  EXPECT_EQ(ReadPixel(desktop, 58, 35), 0);                   // image (0, 0)
  EXPECT_EQ(ReadPixel(desktop, 59, 36), before[36 * 320 + 59]);  // transparent pixel
  EXPECT_EQ(ReadPixel(desktop, 60, 37), before[37 * 320 + 60]);  // under the covering window
  EXPECT_EQ(ReadPixel(desktop, 59, 35), 0x0421);
  desktop->HideCaret();
  EXPECT_EQ(RootPixels(desktop), before);
  EXPECT_EQ(desktop->caretTimer, 0);

  desktop->ShowLineCaret(10, 4, 12, 0);
  desktop->ShowLineCaret(10, 4, 12, 0);  // again at the same place: erased and drawn once more
  EXPECT_EQ(ArmedTimers(), 1);
  EXPECT_EQ(ReadPixel(desktop, 30, 34), GetThemeTextColour());
  EXPECT_EQ(ReadPixel(desktop, 30, 45), GetThemeTextColour());
  EXPECT_EQ(ReadPixel(desktop, 30, 46), before[46 * 320 + 30]);
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  desktop->HideCaret();
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED));
  EXPECT_EQ(RootPixels(desktop), before);
  EXPECT_EQ(g_paints, 0);
}

uint32_t Once(Cwindow*, uintptr_t, uint32_t) { return 0; }

TEST_F(Caret, AFocusChangeErasesTheCaretWhereItWasDrawn) {
  std::vector<uint16_t> before = RootPixels(desktop);
  std::unique_ptr<Cwindow> other(NewWindow(desktop, 200, 150, 50, 50));
  desktop->ShowLineCaret(10, 4, 12, 0);
  EXPECT_NE(RootPixels(desktop), before);
  EXPECT_EQ(desktop->SetFocusAndRun(other.get(), Once, 0, 0, 0), 1);  // no SetFocus: the caret still blinks
  EXPECT_EQ(RootPixels(desktop), before);
  EXPECT_EQ(desktop->caretTimer, 0);
}

TEST_F(Caret, BlinkingPaintsNoWindow) {
  std::vector<uint16_t> before = RootPixels(desktop);
  desktop->ShowLineCaret(5, 5, 10, 0);
  std::vector<uint16_t> shown = RootPixels(desktop);
  for (int i = 1; i <= 6; ++i) {
    Advance(500);
    desktop->PaintTree();  // the event loop's repaint of the turn
    EXPECT_EQ(RootPixels(desktop), i % 2 ? before : shown) << i;
  }
  EXPECT_EQ(g_paints, 0);
  EXPECT_EQ(ArmedTimers(), 1);
}

TEST_F(Caret, DrawCaretNeedsABlinkTimerAndAFocus) {
  desktop->ShowLineCaret(5, 5, 10, 0);
  std::vector<uint16_t> shown = RootPixels(desktop);
  desktop->DropCaret();
  EXPECT_EQ(desktop->DrawCaret(0), 0);
  EXPECT_EQ(RootPixels(desktop), shown);
  desktop->ShowLineCaret(5, 5, 10, 1);  // keep: the caller repainted, the old caret is gone
  EXPECT_EQ(desktop->DrawCaret(1), 0);  // already drawn
  desktop->focusWindow = nullptr;
  EXPECT_EQ(desktop->DrawCaret(0), 0);
  desktop->focusWindow = view.get();
}

TEST_F(Caret, ClockArmsForTheNextFullMinute) {
  ASSERT_TRUE(mirel::host::SetClockLocal(2026, 12, 16, 12, 0, 37));
  mirel::host::AdvanceClock(250);
  desktop->StartClockTimer();
  ASSERT_NE(desktop->clockTimer, 0);
  EXPECT_EQ(timers_.entries[desktop->clockTimer - 1].period, 22750u);
  int32_t handle = desktop->clockTimer;
  desktop->StartClockTimer();  // running: nothing new
  EXPECT_EQ(desktop->clockTimer, handle);
  EXPECT_EQ(ArmedTimers(), 1);

  struct Tick {
    int second, ms;
    uint32_t next;
  };
  // (59 − s) × 1000 + (1000 − ms); a 1 ms wait is 2, since the timer list reads 1 as "keep".
  const Tick ticks[] = {{0, 0, 60000}, {37, 250, 22750}, {59, 500, 500}, {59, 998, 2}, {59, 999, 2}};
  for (const Tick& t : ticks) {
    ASSERT_TRUE(mirel::host::SetClockLocal(2026, 12, 16, 12, 1, t.second));
    mirel::host::AdvanceClock(uint32_t(t.ms));
    desktop->SetFlags(DESKTOP_UNCHANGED | DESKTOP_CLOCK_REFRESH, 0);
    EXPECT_EQ(ClockTick(handle, reinterpret_cast<uintptr_t>(desktop)), t.next) << t.second << "." << t.ms;
    EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED) && desktop->HasFlag(DESKTOP_CLOCK_REFRESH));
  }
}

// ---- The turn's repaint ----

int32_t g_refreshes = 0;
class TitledWindow : public Cwindow {
 public:
  using Cwindow::Cwindow;
  void RefreshTitleArea() override { ++g_refreshes; }
};

class DesktopPaint : public WindowTest {};

TEST_F(DesktopPaint, IndicatorsFollowTheKeyboardBytes) {
  UseCore();
  struct Case {
    uint8_t shift, alpha, alphaLock, lowerCase;
    uint32_t indicators;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0, 0, 0, INDICATOR_SHIFT},
      {0, 1, 0, 0, INDICATOR_ALPHA},
      {0, 0, 1, 1, INDICATOR_ALPHA_OTHER_CASE},
      {1, 1, 0, 0, INDICATOR_SHIFT | INDICATOR_ALPHA_OTHER_CASE},
      {1, 0, 1, 1, INDICATOR_SHIFT | INDICATOR_ALPHA},
      {0, 0, 0, 1, 0},
  };
  desktop->SetIndicators(0x10 | INDICATOR_LINK);  // bits the repaint does not own stay
  for (const Case& c : cases) {
    core->shift = c.shift;
    core->alpha = c.alpha;
    core->alphaLock = c.alphaLock;
    core->lowerCase = c.lowerCase;
    desktop->PaintTree();
    EXPECT_EQ(desktop->indicators.load(), c.indicators | 0x10 | INDICATOR_LINK)
        << int(c.shift) << int(c.alpha) << int(c.alphaLock) << int(c.lowerCase);
  }
}

TEST_F(DesktopPaint, TitleRefreshAndNoPaintWhileUnchanged) {
  std::unique_ptr<TitledWindow> a(new TitledWindow(desktop, 0, 0, 10, 10));
  std::unique_ptr<TitledWindow> hidden(new TitledWindow(desktop, 0, 0, 10, 10));
  hidden->Hide();
  std::unique_ptr<TitledWindow> nested(new TitledWindow(a.get(), 0, 0, 5, 5));
  a->paintHook = CountPaint;
  g_paints = g_refreshes = 0;
  for (uint32_t request : {DESKTOP_CLOCK_REFRESH, DESKTOP_KEYS_REFRESH}) {
    desktop->SetFlags(request | DESKTOP_UNCHANGED, 1);
    EXPECT_EQ(desktop->PaintTree(), 0);
    EXPECT_FALSE(desktop->HasFlag(DESKTOP_CLOCK_REFRESH | DESKTOP_KEYS_REFRESH));
  }
  EXPECT_EQ(g_refreshes, 2);  // only the visible direct child, once a request
  EXPECT_EQ(g_paints, 0);
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  EXPECT_EQ(desktop->PaintTree(), 1);
  EXPECT_EQ(g_paints, 1);
  EXPECT_EQ(g_refreshes, 2);  // no request, no refresh
  desktop->SetFlags(DESKTOP_KEYS_REFRESH, 1);
  EXPECT_EQ(PaintWindowTreeNow(desktop), 1);  // the desktop's own, then its visible children
  EXPECT_EQ(g_refreshes, 3);
  EXPECT_FALSE(desktop->HasFlag(DESKTOP_KEYS_REFRESH));
  EXPECT_EQ(PaintWindowTreeNow(hidden.get()), 0);
}

TEST_F(DesktopPaint, PointerOnNoWindowIsSwallowedWithoutARepaint) {
  QueueMessage m;
  m.target = desktop;
  m.event.type = EVENT_TAP;
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  EXPECT_EQ(desktop->HandleEvent(&m), 1);
  EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED));
}

TEST_F(DesktopPaint, OffscreenDrawingShowsOnlyTheWindowsVisibleRectangle) {
  std::unique_ptr<Cwindow> form(NewWindow(desktop, 50, 40, 100, 80));
  std::unique_ptr<Cwindow> field(NewWindow(form.get(), 10, 10, 20, 10));
  std::unique_ptr<Cwindow> above(NewWindow(desktop, 140, 100, 40, 40));  // covers the form's corner
  FillSpan(0, 0, 319, 239, 0x0001, desktop);  // every pixel, under the windows too
  std::vector<uint16_t> shown = RootPixels(desktop);
  uint16_t* frame = desktop->pixels;
  EXPECT_EQ(desktop->BeginOffscreen(), 1);
  EXPECT_EQ(desktop->BeginOffscreen(), 0);
  EXPECT_EQ(desktop->Pixels(), frame);  // the display keeps showing the real frame
  form->Clear(0x2222);
  field->Clear(0x3333);
  above->Clear(0x4444);
  FillRect(desktop, 0, 0, 10, 10, 0x5555);
  EXPECT_EQ(desktop->pixels == frame, false);
  // The shown buffer is untouched so far.
  std::vector<uint16_t> now(frame, frame + 320 * 240);
  EXPECT_EQ(now, shown);
  EXPECT_EQ(desktop->EndOffscreen(form.get(), 0), 1);
  EXPECT_EQ(desktop->pixels, frame);
  EXPECT_EQ(ReadPixel(desktop, 55, 45), 0x2222);
  EXPECT_EQ(ReadPixel(desktop, 65, 55), 0x3333);           // the form's field comes along
  EXPECT_EQ(ReadPixel(desktop, 145, 105), 0x0001);         // covered by the window above: not copied
  EXPECT_EQ(ReadPixel(desktop, 5, 5), 0x0001);             // outside the form
  EXPECT_EQ(ReadPixel(desktop, 49, 40), 0x0001);
  EXPECT_EQ(desktop->EndOffscreen(form.get(), 1), 0);
  EXPECT_EQ(desktop->backBuffer, nullptr);
}

// ---- Title strip ----

TEST_F(DesktopPaint, TitleStripTaps) {
  struct Case {
    uint32_t type;
    int32_t x, y;
    int32_t answer;
    bool opens;
  };
  const Case cases[] = {
      {EVENT_TAP, 281, 10, 1, true},         {EVENT_TAP, 280, 10, 1, false},
      {EVENT_TAP, 100, 20, 1, false},        {EVENT_TAP, 100, 21, 0, false},
      {EVENT_TAP, 320, 0, 1, true},          {EVENT_TAP, 321, 0, 0, false},
      {EVENT_TAP, -1, 5, 0, false},          {EVENT_POINTER_DOWN, 100, 10, 0, false},
      {EVENT_LONG_PRESS, 290, 10, 0, false},
  };
  for (const Case& c : cases) {
    Doubles().detailAreas.clear();
    WindowEvent e;
    e.type = c.type;
    e.words[0] = PackPoint(c.x, c.y);
    EXPECT_EQ(TitleStripTap(&e, 0, 0, 0, 0, 320), c.answer) << c.x << "," << c.y;
    EXPECT_EQ(Doubles().detailAreas.size(), c.opens ? 1u : 0u) << c.x << "," << c.y;
    if (c.opens) {
      EXPECT_EQ(Doubles().detailAreas[0], (std::pair<int32_t, int32_t>{322, 0}));
    }
  }
  // A view on the right half opens the area at its own right end on the screen.
  WindowEvent e;
  e.type = EVENT_TAP;
  e.words[0] = PackPoint(150, 5);
  Doubles().detailAreas.clear();
  EXPECT_EQ(TitleStripTap(&e, 165, 0, 0, 0, 155), 1);
  ASSERT_EQ(Doubles().detailAreas.size(), 1u);
  EXPECT_EQ(Doubles().detailAreas[0], (std::pair<int32_t, int32_t>{165 + 155 + 2, 0}));
}

}  // namespace
