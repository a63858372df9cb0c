// The save-under of pop-ups: what a pop-up covers comes back byte for byte when it goes, and a
// pop-up that moved or got covered differently since its capture leaves the repaint to the views.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "gfx_trees.h"
#include "platform/mirel/mirel_host.h"
#include "window_fixture.h"

namespace {

class SaveUnder : public WindowTest {
 protected:
  void RandomScreen(uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < desktop->height; ++y)
      for (int32_t x = 0; x < desktop->width; ++x) WritePixel(desktop, x, y, uint16_t(random() & 0x7FFF));
  }
  // The pixels of the window's rectangle that show when the window itself is hidden.
  static uint32_t OracleCount(Cwindow* w) {
    int64_t ox, oy;
    AbsoluteOrigin(w, &ox, &oy);
    uint32_t n = 0;
    for (int64_t y = oy; y < oy + w->height; ++y)
      for (int64_t x = ox; x < ox + w->width; ++x) n += VisibleThrough(w, x, y);
    return n;
  }
  // A pop-up as the pop-up constructors make one: on top (or depth places below), its capture
  // taken, then painted.
  Cwindow* Popup(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, uint32_t depth = 0) {
    Cwindow* p = NewWindow(desktop, x, y, w, h);
    if (depth) Cbitmap::MoveInZOrder(desktop, p, depth);
    p->SaveUnder();
    EXPECT_NE(p->saveUnder, nullptr);
    EXPECT_EQ(p->saveUnderCount, OracleCount(p));
    EXPECT_EQ(CaptureBlockCount(static_cast<uint8_t*>(p->saveUnder)), p->saveUnderCount);
    p->Clear(colour);
    return p;
  }
};

TEST_F(SaveUnder, NestedPopupsLeaveTheScreenByteIdentical) {
  RandomScreen(47);
  std::unique_ptr<Cwindow> below(NewWindow(desktop, 200, 100, 60, 60));  // a view that stays
  below->Clear(0x1111);
  std::vector<uint16_t> before = RootPixels(desktop);
  Cwindow* first = Popup(20, 20, 120, 100, 0x2222);
  // The second lies under the first where they overlap: its capture leaves those pixels out.
  Cwindow* second = Popup(100, 80, 130, 60, 0x3333, 1);
  EXPECT_LT(second->saveUnderCount, 130u * 60u);
  Cwindow* third = Popup(50, 50, 40, 200, 0x4444);  // runs off the screen's bottom
  EXPECT_EQ(third->saveUnderCount, 40u * 190u);
  EXPECT_NE(RootPixels(desktop), before);
  delete third;
  delete second;
  delete first;
  EXPECT_EQ(RootPixels(desktop), before);
}

TEST_F(SaveUnder, TheBlockIsCountZeroAndThePixelsInWalkOrder) {
  RandomScreen(3);
  std::vector<uint16_t> before = RootPixels(desktop);
  std::unique_ptr<Cwindow> p(NewWindow(desktop, 10, 20, 300, 250));  // 300 × 220 on the screen
  p->SaveUnder();
  auto* block = static_cast<const uint8_t*>(p->saveUnder);
  ASSERT_NE(block, nullptr);
  uint32_t count = 300 * 220;  // 0x0101D0
  EXPECT_EQ(block[0], 0x01);
  EXPECT_EQ(block[1], 0x01);
  EXPECT_EQ(block[2], 0xD0);
  EXPECT_EQ(block[3], 0x00);
  // One piece, row by row.
  for (uint32_t i : {0u, 1u, 299u, 300u, count - 1}) {
    uint16_t pixel = uint16_t(block[4 + 2 * i] | block[5 + 2 * i] << 8);
    EXPECT_EQ(pixel, before[size_t(20 + i / 300) * 320 + 10 + i % 300]) << i;
  }
}

TEST_F(SaveUnder, ADisturbedPopupWritesNothingBackAndTheViewsRepaint) {
  enum Disturbance { MOVED, RESIZED, COVERED };
  for (Disturbance d : {MOVED, RESIZED, COVERED}) {
    RandomScreen(d);
    std::unique_ptr<Cwindow> cover(NewWindow(desktop, 0, 0, 30, 30));
    cover->Hide();
    Cwindow* p = Popup(10, 10, 50, 40, 0x2222);
    if (d == MOVED) p->SetGeometry(50, 40, 12, 10);
    if (d == RESIZED) p->SetGeometry(50, 45, 10, 10);
    if (d == COVERED) {
      cover->flags &= ~WINDOW_HIDDEN;
      cover->Raise();
    }
    std::vector<uint16_t> painted = RootPixels(desktop);
    desktop->SetFlags(DESKTOP_UNCHANGED, 1);
    delete p;
    EXPECT_EQ(RootPixels(desktop), painted) << d;  // nothing written back
    EXPECT_FALSE(desktop->HasFlag(DESKTOP_UNCHANGED)) << d;
    cover.reset();
    desktop->PaintTree();  // the event loop's repaint brings the screen beneath back
    EXPECT_EQ(ReadPixel(desktop, 40, 40), GetThemeColor()) << d;
  }
}

TEST_F(SaveUnder, NoRoomMeansNoSaveUnder) {
  std::unique_ptr<Cwindow> p(NewWindow(desktop, 10, 10, 50, 40));
  mirel::host::FailHeapAfter(0);
  p->SaveUnder();
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(p->saveUnder, nullptr);
  EXPECT_FALSE(p->IsHidden());  // the capture's hiding is undone
  std::unique_ptr<Cwindow> off(NewWindow(desktop, 400, 10, 50, 40));  // covers no pixel
  off->SaveUnder();
  EXPECT_EQ(off->saveUnder, nullptr);
}

}  // namespace
