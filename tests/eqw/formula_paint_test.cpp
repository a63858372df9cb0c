// What a formula draws: the clip of DrawEx and the root's scroll checked against an unclipped
// painting of the same formula, the selection highlight, and golden pictures on the synthetic font.
#include <gtest/gtest.h>

#include <vector>

#include "eqw/formula/formula.h"
#include "eqw/nodes/paintitems.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/golden_image.h"
#include "tests/eqw/support/tree_dump.h"
#include "ui/windows/window.h"

namespace eqwtest {
namespace {

constexpr uint16_t SENTINEL = 0x1234;
constexpr uint16_t INK = 0x001F;

class FormulaPaintTest : public EqwTest {
 protected:
  // A screen with the window at (4, 3) in it, both filled with the sentinel.
  void MakeScreen(int32_t width, int32_t height) {
    window_.reset();  // a child goes before its parent
    screen_ = std::make_unique<Cbitmap>(width + 8, height + 6);
    Fill(SENTINEL);
    window_ = std::make_unique<Cwindow>(screen_.get(), 4, 3, width, height);
  }
  // Every pixel of the screen, those under the window too (Clear leaves what a child covers).
  void Fill(uint16_t colour) {
    for (int32_t y = 0; y < screen_->height; ++y)
      for (int32_t x = 0; x < screen_->width; ++x) WritePixel(screen_.get(), x, y, colour);
  }
  void TearDown() override {
    window_.reset();
    screen_.reset();
    EqwTest::TearDown();
  }
  // Selects from text a at offset oa to text b at offset ob (depth-first text indexes).
  static void Select(CFormula& f, int a, int32_t oa, int b, int32_t ob) {
    f.cursor.Set(NthText(f.root, a), oa);
    f.StartSelection();
    f.cursor.Set(NthText(f.root, b), ob);
    f.SetSelectionEndAtCaret();
  }
  std::vector<uint16_t> ScreenPixels() const { return RootPixels(screen_.get()); }
  std::unique_ptr<Cbitmap> screen_;
  std::unique_ptr<Cwindow> window_;
};

TEST_F(FormulaPaintTest, DrawExClipsClampsAndScrolls) {
  // Long enough to pass every edge of a 60 x 20 window; the highlight fills whole rows.
  CFormula f(Editing(3), u"");
  f.ReplaceRoot(BuildRow(u"abcdefghijklmnopqrstuvwxyz(abcdef)"));
  MakeScreen(60, 20);
  f.Relayout(window_.get());
  Select(f, 0, 1, 1, 5);
  f.Relayout(window_.get());

  // The unclipped picture: PaintAt at (0, 0) with no scroll on a root large enough for all of it.
  f.root->x = f.root->y = 0;
  Cbitmap big(f.root->width + 4, f.root->height + 4);
  big.Clear(SENTINEL);
  Cwindow whole(&big, 0, 0, big.width, big.height);
  f.PaintAt(&whole, 0, 0, INK, 0);
  auto reference = [&](int32_t u, int32_t v) {
    return u >= 0 && v >= 0 && u < big.width && v < big.height ? ReadPixel(&big, u, v) : SENTINEL;
  };

  struct Case {
    int32_t left, top, right, bottom;  // as given
    int32_t x, y, scrollX, scrollY;
    int32_t l, t, r, b;  // the viewport [l, r) x [t, b) after clamping
  };
  const Case cases[] = {
      {0, 0, 60, 20, 0, 0, 0, 0, 0, 0, 59, 20},       // right clamps to width - 1, bottom to the height
      {-5, -3, 500, 500, 2, 6, 0, 0, 0, 0, 59, 20},   // negatives to 0
      {10, 4, 40, 15, 3, 1, 0, 0, 10, 4, 40, 15},     // an inner clip
      {10, 4, 40, 15, 3, 1, -30, -5, 10, 4, 40, 15},  // the root's x and y scroll the picture
      {0, 0, 59, 19, -20, 2, 7, 0, 0, 0, 59, 19},
  };
  for (const Case& c : cases) {
    Fill(SENTINEL);
    f.root->x = c.scrollX;
    f.root->y = c.scrollY;
    f.DrawEx(window_.get(), c.x, c.y, c.left, c.top, c.right, c.bottom, INK, 0);
    EXPECT_EQ(window_->SavedGeometryCount(), 0);
    EXPECT_EQ(window_->x, 4);
    EXPECT_EQ(window_->width, 60);
    int drawn = 0, wrong = 0;
    for (int32_t v = -3; v < 23; ++v)
      for (int32_t u = -4; u < 64; ++u) {
        uint16_t got = ReadPixel(screen_.get(), u + 4, v + 3);
        bool inside = u >= c.l && u < c.r && v >= c.t && v < c.b;
        uint16_t want = SENTINEL;
        if (inside) {
          want = reference(u - c.x - c.scrollX, v - c.y - c.scrollY);
        }
        if (got != want) ++wrong;
        if (inside && got != SENTINEL) ++drawn;
      }
    EXPECT_EQ(wrong, 0) << "clip " << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_GT(drawn, 0);
  }
}

TEST_F(FormulaPaintTest, AFullGeometryStackDrawsNothingAndKeepsTheOwnersViewports) {
  CFormula f(Editing(3), u"abcdef");
  MakeScreen(60, 20);
  f.Relayout(window_.get());
  for (int32_t i = 0; i < SAVED_GEOMETRY_RECORDS; ++i) window_->PushViewport(50 - i, 18, 4 + i, 3);
  std::vector<uint16_t> before = ScreenPixels();
  f.DrawEx(window_.get(), 0, 0, 0, 0, 40, 10, INK, 0);
  EXPECT_EQ(ScreenPixels(), before);
  EXPECT_EQ(window_->SavedGeometryCount(), SAVED_GEOMETRY_RECORDS);
  EXPECT_EQ(window_->width, 50 - (SAVED_GEOMETRY_RECORDS - 1));
  EXPECT_EQ(window_->x, 4 + SAVED_GEOMETRY_RECORDS - 1);
  while (window_->PopViewport()) {
  }
}

TEST_F(FormulaPaintTest, PaintAtDrawsInTheOwnersViewport) {
  CFormula f(Editing(3), u"abcdefghijklmnop");
  MakeScreen(60, 20);
  f.Relayout(window_.get());
  // An owner that clips itself: PaintAt leaves its viewport as the only one and draws through it.
  window_->PushViewport(20, 10, 4 + 5, 3 + 2);
  f.PaintAt(window_.get(), -5, -2, INK, 0);
  EXPECT_EQ(window_->SavedGeometryCount(), 1);
  EXPECT_EQ(window_->width, 20);
  window_->PopViewport();
  std::vector<uint16_t> clipped = ScreenPixels();
  Fill(SENTINEL);
  f.PaintAt(window_.get(), 0, 0, INK, 0);
  std::vector<uint16_t> whole = ScreenPixels();
  int32_t sw = screen_->width, drawn = 0;
  for (int32_t i = 0; i < int32_t(whole.size()); ++i) {
    int32_t u = i % sw - 4, v = i / sw - 3;
    bool inside = u >= 5 && u < 25 && v >= 2 && v < 12;
    EXPECT_EQ(clipped[i], inside ? whole[i] : SENTINEL) << u << "," << v;
    drawn += inside && whole[i] != SENTINEL;
  }
  EXPECT_GT(drawn, 0);
}

TEST_F(FormulaPaintTest, HighlightTwiceRestoresEveryPixel) {
  CFormula f(Editing(3), u"");
  f.ReplaceRoot(BuildRow(u"ab(cd(ef)g)h"));
  MakeScreen(60, 20);
  Select(f, 2, 1, 3, 1);
  f.Relayout(window_.get());
  ASSERT_FALSE(f.HasNoSelection()) << DumpFormula(f);
  // Pixels with and without bit 15: an inversion would lose the bit, the exclusive-or keeps it.
  for (int32_t y = 0; y < screen_->height; ++y)
    for (int32_t x = 0; x < screen_->width; ++x) WritePixel(screen_.get(), x, y, uint16_t((x * 2477 + y * 9781) & 0xFFFF) | (x & 1 ? 0x8000 : 0));
  std::vector<uint16_t> before = ScreenPixels();
  f.selection->Paint(window_.get(), 0, 0);
  std::vector<uint16_t> once = ScreenPixels();
  EXPECT_NE(once, before);
  int32_t ex, ey, ew, eh;
  f.selection->Extent(&ex, &ey, &ew, &eh);
  int32_t sx = 4 + f.root->x + ex, sy = 3 + f.root->y + ey;
  for (int32_t i = 0; i < int32_t(once.size()); ++i) {
    int32_t u = i % screen_->width, v = i / screen_->width;
    bool inside = u >= sx && u < sx + ew && v >= sy && v < sy + eh;
    EXPECT_EQ(once[i], inside ? uint16_t(before[i] ^ 0x7FFF) : before[i]) << u << "," << v;
  }
  f.selection->Paint(window_.get(), 0, 0);
  EXPECT_EQ(ScreenPixels(), before);
}

TEST_F(FormulaPaintTest, NestedBracketsGolden) {
  struct Scenario {
    const char* name;
    LayoutContext context;
    bool select;
  };
  const Scenario scenarios[] = {
      {"formula_nested_editing", Editing(3), false},
      {"formula_nested_selection", Editing(3), true},
      {"formula_nested_display", Display(3), false},
  };
  for (const Scenario& s : scenarios) {
    CFormula f(s.context, u"");
    f.ReplaceRoot(BuildRow(u"ab(cd(ef)g)h"));
    MakeScreen(72, 24);
    if (s.select) Select(f, 2, 1, 3, 1);
    f.Relayout(window_.get());
    Fill(GetThemeColor());
    f.Draw(window_.get(), 2, 2, 0, 0, 72, 24, GetThemeTextColour());
    EXPECT_TRUE(MatchesGolden(screen_.get(), s.name));
  }
}

}  // namespace
}  // namespace eqwtest
