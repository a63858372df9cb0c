// The flashing notice icons over a screen with windows, on the virtual clock, and waiting for keys.
#include <atomic>
#include <thread>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "gfx_draw_support.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"
#include "ui/display/display.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/waitforkey.h"
#include "ui/services/uilinks.h"
#include "ui/windows/window.h"
#include "ui_test_support.h"

namespace {

namespace mh = mirel::host;

// Gives each test a reset host and a fresh message queue, and afterwards restores the links and
// clears the hook and queue pointer.
class Flash : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    mh::Reset();
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    links_ = Links();
    uiLinks_ = GetUiLinks();
  }
  void TearDown() override {
    InstallCoreLinks(links_);
    InstallUiLinks(uiLinks_);
    ReleaseDisplay();
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    gFlashIconShownHook = nullptr;
    UiTest::TearDown();
  }
  // Runs the flash while another thread moves the virtual clock on once the icon is up; answers
  // the virtual ms from then until the flash returned.
  uint32_t FlashWhileTheClockRuns(Cbitmap* screen, const TBitmap* icon, void (*flash)() = nullptr) {
    // Static, because the hook is a plain function pointer and its lambda can capture nothing; two
    // calls must therefore not overlap.
    static std::atomic<bool> up;
    static std::atomic<uint32_t> upTick;
    up.store(false);
    auto previous = gFlashIconShownHook;
    // Assigned apart from the declaration: the initialiser of a static would run on the first call
    // only and keep that call's hook.
    static void (*inner)(Cbitmap*);
    inner = previous;
    gFlashIconShownHook = [](Cbitmap* screen) {
      if (inner) inner(screen);
      // The tick is taken before up is set, since the other thread may advance the clock as soon
      // as it sees up.
      upTick.store(mirel::TickMs());
      up.store(true);
    };
    std::atomic<bool> done{false};
    // Spins in steps of 10 ms; until the hook has run, this thread leaves the clock alone.
    std::thread clock([&] {
      while (!done.load())
        if (up.load()) mh::AdvanceClock(10);
    });
    if (flash)
      flash();
    else
      FlashIconOn(screen, icon);
    // The clock thread is still running and may add steps after the flash returned, so the result
    // can exceed the real wait and callers check only a minimum.
    uint32_t passed = mirel::TickMs() - upTick.load();
    done.store(true);
    clock.join();
    gFlashIconShownHook = previous;
    return passed;
  }
  MessageQueue queue_;
  CoreLinks links_;
  UiLinks uiLinks_;
};

std::vector<uint16_t> g_shown;

TEST_F(Flash, TheIconIsOnTopDuringTheWaitAndTheScreenComesBackWhole) {
  Scene s(320, 240, 100, 80, 120, 80);  // the window covers the middle
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) WritePixel(s.root.get(), x, y, uint16_t((x * 7 + y * 13) & 0x7FFF));
  FillRect(s.window, 45, 25, 20, 20, 0);  // black under the icon: the colour a keyed restore would skip
  std::vector<uint16_t> before = RootPixels(s.root.get());
  Cbitmap* children = s.root->firstChild;
  g_shown.clear();
  // FlashWhileTheClockRuns chains to this hook before it lets the clock run, so the copy shows the
  // screen with the icon up.
  gFlashIconShownHook = [](Cbitmap* screen) { g_shown = RootPixels(screen); };
  uint32_t passed = FlashWhileTheClockRuns(s.root.get(), &IMAGE_ERROR_ICON);
  EXPECT_GE(passed, 500u);
  ASSERT_EQ(g_shown.size(), before.size());
  for (int32_t y = 0; y < 38; ++y)
    for (int32_t x = 0; x < 38; ++x) {
      uint16_t p = ReadPixel(&IMAGE_ERROR_ICON, x, y);
      // The icon is centred: (320 - 38) / 2 = 141 and (240 - 38) / 2 = 101. Its transparent pixels
      // must show the screen as it was, window included.
      size_t at = size_t(101 + y) * 320 + 141 + x;
      ASSERT_EQ(g_shown[at], (p & 0x8000) ? before[at] : p) << x << "," << y;
    }
  EXPECT_EQ(RootPixels(s.root.get()), before);
  EXPECT_EQ(s.root->firstChild, children);
  DumpPng(s.root.get(), "u4-flash-after.png");
}

TEST_F(Flash, SilenceShowsNothingAndAQueuedKeyEndsTheWait) {
  Scene s(320, 240, 0, 0, 0, 0);
  std::vector<uint16_t> before = RootPixels(s.root.get());
  bool shown = false;
  static bool* seen;
  seen = &shown;
  gFlashIconShownHook = [](Cbitmap*) { *seen = true; };
  auto core = std::make_unique<CalcState>();
  core->flashSilenced = 1;
  gCalcState = core.get();
  FlashIconOn(s.root.get(), &IMAGE_ERROR_ICON);
  // Back to null before the second flash, which must show its icon, and before core is destroyed.
  gCalcState = nullptr;
  EXPECT_FALSE(shown);
  EXPECT_EQ(RootPixels(s.root.get()), before);

  // The key is left queued for whoever reads keys next; no time passes.
  ASSERT_EQ(MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 30), 1);
  uint32_t start = mirel::TickMs();
  // No clock thread runs here: the queued key alone has to end this wait.
  FlashIconOn(s.root.get(), &IMAGE_ERROR_ICON);
  EXPECT_TRUE(shown);
  EXPECT_EQ(mirel::TickMs(), start);
  EXPECT_EQ(MessageQueue::WaitingCount(&queue_), 1);
  EXPECT_EQ(RootPixels(s.root.get()), before);
}

TEST_F(Flash, TheSignalsFlashOnTheDesktopOverItsWindows) {
  ASSERT_EQ(InitDisplay(), 1);
  InstallSignalLinks();
  Cwindow* cover = (new Cwindow(gDesktop, 60, 50, 200, 140))->Raise();
  FillRect(cover, 0, 0, 200, 140, 0x2A0A);
  FillRect(cover, 90, 60, 12, 12, 0);  // black under the icon
  uint16_t* frame = mh::FrameBuffer();
  std::vector<uint16_t> before(frame, frame + 320 * 240);
  Cbitmap* children = gDesktop->firstChild;
  static const TBitmap* expected;
  static int32_t checked;
  gFlashIconShownHook = [](Cbitmap* screen) {
    EXPECT_EQ(screen, gDesktop);
    EXPECT_EQ(screen->firstChild, nullptr);  // detached for the flash
    for (int32_t y = 0; y < 38; ++y)
      for (int32_t x = 0; x < 38; ++x) {
        uint16_t p = ReadPixel(expected, x, y);
        // A match adds 1 and a mismatch takes 1000. With one of the 38 × 38 = 1444 pixels wrong,
        // at most 1443 - 1000 = 443 is left, below the 500 demanded, so a single wrong pixel fails
        // the case.
        if (!(p & 0x8000)) checked += ReadPixel(screen, 141 + x, 101 + y) == p ? 1 : -1000;
      }
    if (expected == &IMAGE_ERROR_ICON) DumpPng(screen, "u4-flash.png");
  };
  struct Case {
    const TBitmap* icon;
    void (*signal)();
  };
  const Case cases[] = {{&IMAGE_ERROR_ICON, [] { Links().flashRefusalIcon(); }},
                        {&IMAGE_LINK_DONE_ICON, [] { Links().flashLinkIcon(); }},
                        {&IMAGE_ERROR_ICON, [] { GetUiLinks().flashErrorIcon(); }}};
  for (const Case& c : cases) {
    checked = 0;
    expected = c.icon;
    // Screen and icon are null because the signal chooses them; the hook above checks its choice.
    EXPECT_GE(FlashWhileTheClockRuns(nullptr, nullptr, c.signal), 500u);
    EXPECT_GT(checked, 500);
    EXPECT_EQ(std::vector<uint16_t>(frame, frame + 320 * 240), before);
    EXPECT_EQ(gDesktop->firstChild, children);
  }
  delete cover;
  ReleaseDisplay();
}

// Paints its colour when marked, as the views do.
class FlatWindow : public Cwindow {
 public:
  FlatWindow(Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
      : Cwindow(parent, x, y, w, h), colour_(colour) {}
  void Paint() override {
    if (!(flags & WINDOW_REDRAW)) return;
    // Clearing the mark here lets Marked() tell whether the window was marked again since its last
    // paint.
    flags &= ~WINDOW_REDRAW;
    FillRect(this, 0, 0, width, height, colour_);
  }
  bool Marked() const { return (flags & WINDOW_REDRAW) != 0; }

 private:
  uint16_t colour_;
};

// The timer thread's frame stays on the pixels until the windows under it paint again: only those
// that overlap the sign and show are marked, and their paint puts the corner right.
TEST_F(Flash, TheWindowsUnderTheBusySignPaintItAway) {
  ASSERT_EQ(InitDisplay(), 1);
  InstallSignalLinks();
  auto* view = new FlatWindow(gDesktop, 0, 0, 320, 240, 0x2A0A);
  // The sign falls within this window's area. The hidden window overlaps the same corner but
  // doesn't show, and aside starts at row 100, well below.
  auto* corner = new FlatWindow(view, 290, 0, 30, 20, 0x7C00);
  auto* aside = new FlatWindow(view, 0, 100, 100, 50, 0x03E0);
  auto* hidden = (new FlatWindow(gDesktop, 300, 0, 20, 20, 0x001F))->Raise();
  view->Raise();
  hidden->Hide();
  // A first paint puts the colours on the frame and clears the marks of the windows it paints, so
  // marks found on them later come from markBusySignArea.
  gDesktop->PaintTree();
  uint16_t* frame = mh::FrameBuffer();
  const TBitmap& image = IMAGE_BUSY_FRAMES[0];
  gBusyFrame = 0;
  BusyIndicatorTick();
  int32_t drawn = 0;
  // The sign's pixels were 0x7C00 before the tick, so those that differ now were drawn by it; with
  // none, the last loop would prove nothing.
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      drawn += frame[(BUSY_SIGN_TOP + y) * 320 + BUSY_SIGN_LEFT + x] != 0x7C00;
  ASSERT_GT(drawn, 0);
  Links().markBusySignArea(gDesktop);
  EXPECT_TRUE(view->Marked());
  EXPECT_TRUE(corner->Marked());
  EXPECT_FALSE(aside->Marked());
  EXPECT_FALSE(static_cast<FlatWindow*>(hidden)->Marked());
  gDesktop->PaintTree();
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      ASSERT_EQ(frame[(BUSY_SIGN_TOP + y) * 320 + BUSY_SIGN_LEFT + x], 0x7C00) << x << "," << y;
  // Windows go before their parents: corner and aside before view, and all of them before the
  // display.
  delete hidden;
  delete corner;
  delete aside;
  delete view;
  ReleaseDisplay();
}

class WaitKeys : public Flash {};

TEST_F(WaitKeys, TheKeyIsTakenPointerMessagesStay) {
  ASSERT_EQ(MessageQueue::Post(&queue_, nullptr, 2, 0), 1);  // a pointer message first
  ASSERT_EQ(MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 42), 1);
  // A limit of 0 takes a key that is already queued, even behind another message, and otherwise
  // answers -1.
  EXPECT_EQ(WaitForKey(0), 42);
  EXPECT_EQ(WaitForKey(0), -1);
  QueueMessage out;
  ASSERT_NE(MessageQueue::Pop(&queue_, &out), nullptr);
  EXPECT_EQ(out.event.type, 2u);
  // Taking the key blanked its entry where it stood instead of removing it, so whoever pops
  // messages must expect EVENT_NONE.
  ASSERT_NE(MessageQueue::Pop(&queue_, &out), nullptr);
  EXPECT_EQ(out.event.type, EVENT_NONE);  // the taken key's slot
}

TEST_F(WaitKeys, WithoutALimitTheWaitLastsUntilAKeyIsPosted) {
  std::thread poster([this] {
    mh::WaitSettled();
    MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 7);
  });
  EXPECT_EQ(WaitForKey(), 7);
  poster.join();
}

TEST_F(WaitKeys, ALimitEndsTheWaitOnTheVirtualClock) {
  for (int32_t limit : {300, 70000}) {  // the second longer than one queue wait
    std::atomic<bool> done{false};
    // Read before the clock thread starts, so that all its steps count: at 50 ms each, 300 takes 6
    // steps and 70000 takes 1400.
    uint32_t start = mirel::TickMs();
    std::thread clock([&] {
      while (!done.load()) mh::AdvanceClock(50);
    });
    EXPECT_EQ(WaitForKey(limit), -1);
    done.store(true);
    clock.join();
    EXPECT_GE(mirel::TickMs() - start, uint32_t(limit));
  }
}

}  // namespace
