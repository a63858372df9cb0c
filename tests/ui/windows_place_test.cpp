// Showing, hiding, stacking, moving and locating windows, and the timer list's time to the next
// timer that modal waits use.
#include <gtest/gtest.h>

#include <memory>

#include "platform/mirel/mirel_host.h"
#include "window_fixture.h"

namespace {

class WindowPlace : public WindowTest {};

TEST_F(WindowPlace, ShowTakesTheFocusHideGivesItBack) {
  std::unique_ptr<Cwindow> a(NewWindow(desktop, 0, 0, 50, 50));
  std::unique_ptr<Cwindow> popup(NewWindow(desktop, 10, 10, 20, 20));
  std::unique_ptr<Cwindow> above(NewWindow(desktop, 0, 0, 5, 5));
  popup->Hide();
  desktop->SetFocus(a.get());
  popup->Show();
  EXPECT_EQ(desktop->GetFocus(0), popup.get());
  EXPECT_EQ(popup->PreviousFocus(), a.get());
  EXPECT_EQ(popup->nextSibling, nullptr);  // last in the list: on top
  EXPECT_FALSE(popup->IsHidden());
  popup->Show();  // already visible: nothing changes
  EXPECT_EQ(popup->PreviousFocus(), a.get());
  EXPECT_EQ(popup->HideAndRestoreFocus(), 1);
  EXPECT_EQ(desktop->GetFocus(0), a.get());
  EXPECT_TRUE(popup->IsHidden());
  EXPECT_EQ(popup->HideAndRestoreFocus(), 0);
}

TEST_F(WindowPlace, ToggleFlagsAnswersWhetherItChanged) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  EXPECT_EQ(w->ToggleFlags(WINDOW_HIDDEN, 1), 1);
  EXPECT_TRUE(w->IsHidden());
  EXPECT_EQ(w->ToggleFlags(WINDOW_HIDDEN, 1), 0);
  EXPECT_TRUE(w->IsHidden());
  // A flag list: bit n of the word for entry n; the hidden entry hides through Hide.
  const uint32_t list[] = {WINDOW_PASS_KEYS, WINDOW_HIDDEN, WINDOW_PASS_TEXT, 0};
  desktop->SetFocus(w.get());
  w->ApplyFlagList(list, 0b011);
  EXPECT_TRUE(w->HasFlag(WINDOW_PASS_KEYS) && w->IsHidden() && !w->HasFlag(WINDOW_PASS_TEXT));
  EXPECT_EQ(desktop->GetFocus(0), nullptr);  // hiding the focused window drops the focus
  w->ApplyFlagList(list, 0b100);
  EXPECT_TRUE(!w->HasFlag(WINDOW_PASS_KEYS) && !w->IsHidden() && w->HasFlag(WINDOW_PASS_TEXT));
}

TEST_F(WindowPlace, SetGeometryAnswersWhetherAnythingChanged) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 10, 10, 20, 20));
  EXPECT_EQ(w->SetGeometry(20, 20, 30, 10), 1);  // new position
  EXPECT_EQ(w->SetGeometry(20, 20, 30, 10), 0);  // nothing
  EXPECT_EQ(w->SetGeometry(25, 20, 30, 10), 1);  // new size
  EXPECT_EQ(w->width, 25);
  EXPECT_EQ(w->x, 30);
}

TEST_F(WindowPlace, PushedGeometryComesBackAndTheStackHasFifteenRecords) {
  std::unique_ptr<Cwindow> parent(NewWindow(desktop, 100, 50, 100, 100));
  std::unique_ptr<Cwindow> w(NewWindow(parent.get(), 10, 20, 30, 40));
  EXPECT_EQ(w->SavedGeometryCount(), 0);
  EXPECT_EQ(w->PopViewport(), 0);  // nothing pushed: nothing happens
  w->PushViewport(30, 45, 10, 15);
  EXPECT_EQ(w->SavedGeometryCount(), 1);
  EXPECT_EQ(w->y, 15);
  // While pushed, the reported screen position is the one before the push.
  int32_t x = 0, y = 0;
  EXPECT_EQ(w->ScreenOrigin(&x, &y), desktop);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 70);
  int32_t px = 115, py = 75;
  w->ScreenToWindow(&px, &py);
  EXPECT_EQ(px, 5);
  EXPECT_EQ(py, 5);
  int32_t sx = 0, sy = 0;
  EXPECT_EQ(w->WindowToScreen(&sx, &sy), desktop);  // the current offset
  EXPECT_EQ(sy, 65);
  EXPECT_EQ(w->PopViewport(), 1);
  EXPECT_EQ(w->SavedGeometryCount(), 0);
  EXPECT_EQ(w->x, 10);
  EXPECT_EQ(w->y, 20);
  EXPECT_EQ(w->height, 40);

  for (int i = 1; i <= 15; ++i) w->PushViewport(30, 40 + i, 10, 20);
  EXPECT_EQ(w->SavedGeometryCount(), 15);
  w->PushViewport(99, 99, 0, 0);  // a 16th push is refused
  EXPECT_EQ(w->SavedGeometryCount(), 15);
  EXPECT_EQ(w->height, 55);
  EXPECT_EQ(w->width, 30);
  for (int i = 0; i < 15; ++i) w->PopViewport();
  EXPECT_EQ(w->height, 40);
  EXPECT_EQ(w->PopViewport(), 0);
  EXPECT_EQ(w->height, 40);
}

TEST_F(WindowPlace, ScrollContentIgnoresNoMoveAndWholeWindowMoves) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 20, 10));
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 20; ++x) WritePixel(desktop, x, y, uint16_t(y * 20 + x));
  std::vector<uint16_t> before = RootPixels(desktop);
  for (auto [dx, dy] : {std::pair{0, 0}, {20, 0}, {-20, 0}, {0, 10}, {3, -10}}) {
    w->ScrollContent(dx, dy);
    EXPECT_EQ(RootPixels(desktop), before) << dx << "," << dy;
  }
  w->ScrollContent(2, 0);
  EXPECT_EQ(ReadPixel(desktop, 5, 3), 3 * 20 + 3);
}

TEST_F(WindowPlace, ColumnVisibilityAndTreeMarking) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 20, 10));
  std::unique_ptr<Cwindow> cover(NewWindow(desktop, 5, 0, 3, 10));  // covers columns 5-7 of w
  std::unique_ptr<Cwindow> hidden(NewWindow(w.get(), 0, 0, 2, 2));
  hidden->Hide();
  std::unique_ptr<Cbitmap> plain(new Cbitmap(w.get(), 0, 0, 4, 4));
  std::unique_ptr<Cwindow> underPlain(NewWindow(plain.get(), 0, 0, 2, 2));
  EXPECT_EQ(w->IsColumnVisible(4), 1);
  EXPECT_EQ(w->IsColumnVisible(5), 0);
  EXPECT_EQ(w->IsColumnVisible(8), 1);
  EXPECT_EQ(w->IsColumnVisible(20), 0);
  EXPECT_EQ(w->IsColumnVisible(-1), 0);
  MarkWindowTreeForRedraw(desktop);
  for (Cwindow* m : {static_cast<Cwindow*>(desktop), w.get(), cover.get(), hidden.get(), underPlain.get()})
    EXPECT_TRUE(m->HasFlag(WINDOW_REDRAW));
  EXPECT_FALSE(plain->flags & WINDOW_REDRAW);  // a plain bitmap is only passed through
}

class TimeToNext : public WindowTest {};

uint32_t Keep(int32_t, uintptr_t) { return 1; }

TEST_F(TimeToNext, EncodingsNearTheTicksWrap) {
  mirel::host::SetTickStart(0xFFFFFFFF - 500);  // within a second of 2^32
  EXPECT_EQ(TimerList::TimeToNext(&timers_), -1);
  EXPECT_EQ(timers_.next, 0);
  TimerList::Arm(&timers_, 900, Keep, 0);  // due past the wrap
  TimerList::Arm(&timers_, 300, Keep, 0);  // before it
  TimerList::Arm(&timers_, 300, Keep, 0);  // tied: the later entry
  EXPECT_EQ(TimerList::TimeToNext(&timers_), 300);
  EXPECT_EQ(timers_.next, 3);
  mirel::host::AdvanceClock(700);  // the tick wrapped; entries 2 and 3 are due
  EXPECT_EQ(TimerList::TimeToNext(&timers_), 0);
  EXPECT_EQ(timers_.next, ~1);
  TimerList::Kill(&timers_, 2);
  TimerList::Kill(&timers_, 3);
  EXPECT_EQ(TimerList::TimeToNext(&timers_), 200);
  EXPECT_EQ(timers_.next, 1);
}

}  // namespace
