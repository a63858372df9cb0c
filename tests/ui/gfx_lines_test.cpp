// Lines, arcs and the parenthesis against the drawing oracle's transcriptions, and the geometric
// properties that hold whatever the walk: circles round and symmetric, arcs in their quarters.
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "gfx_draw_support.h"
#include "ui/gfx/arcs.h"
#include "ui/gfx/lines.h"
#include "ui_test_support.h"

namespace {

// Draws lines, arcs and parentheses into small off-screen scenes and compares the inked pixels
// with what is expected. Where an exact walk matters, a test collects one text line per case,
// sends the whole batch to the oracle and compares the answers by index, so the text must describe
// the same scene and arguments as the drawing call. Elsewhere the pixels become a set of points,
// checked for distance, symmetry, connection or quarter. A full turn is 4096 angle units, and y
// grows downward, so angles run from right to bottom.
constexpr uint16_t INK = 0x7FFF;
constexpr uint16_t PAPER = 0x0000;

class Lines : public UiTest {};

using PointSet = std::set<std::pair<int32_t, int32_t>>;

// Scans the whole root, not just the window, so ink that escaped the clipping is found too. The
// match is exact, and a blended pixel would not count.
PointSet SetOf(const TBitmap* root, uint16_t colour) {
  PointSet s;
  for (int32_t y = 0; y < root->height; ++y)
    for (int32_t x = 0; x < root->width; ++x)
      if (ReadPixel(root, x, y) == colour) s.insert({x, y});
  return s;
}

TEST_F(Lines, RandomSegmentsMatchTheWalkAndTheClipper) {
  constexpr uint32_t SEED = 4104;
  std::mt19937 rng(SEED);
  // The ranges reach well past the 60 by 40 window on all sides, so that many segments have to be
  // clipped and some miss it altogether.
  std::uniform_int_distribution<int32_t> px(-25, 85), py(-25, 65);
  std::vector<std::string> cases, ours;
  for (int i = 0; i < 2000; ++i) {
    int32_t x1 = px(rng), y1 = py(rng), x2 = px(rng), y2 = py(rng);
    if (i % 10 == 0) x2 = x1;  // some vertical and
    if (i % 10 == 1) y2 = y1;  // horizontal ones
    // A fresh scene for each case keeps earlier ink out of the pixel list. The window starts at
    // 7,5 inside an 80 by 56 root, and the same numbers go into the case text below.
    Scene s(80, 56, 7, 5, 60, 40);
    DrawLine(s.window, x1, y1, x2, y2, INK);
    std::ostringstream c;
    c << "line 7 5 60 40 80 56 " << x1 << " " << y1 << " " << x2 << " " << y2;
    cases.push_back(c.str());
    ours.push_back(PixelsOf(s.root.get(), INK));
  }
  std::vector<std::string> want = DrawOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(ours[i], want[i]) << "seed " << SEED << ", " << cases[i];
}

TEST_F(Lines, AxisLinesEqualTheRowAndColumnPrimitives) {
  struct Case {
    int32_t x1, y1, x2, y2;
  };
  // Includes reversed ends, ends beyond the window and a single point. The point has equal rows,
  // so it is compared with the horizontal primitive.
  const Case cases[] = {{3, 4, 40, 4}, {40, 9, 3, 9}, {-5, 0, 70, 0}, {12, -3, 12, 50}, {20, 30, 20, 2}, {5, 5, 5, 5}};
  for (const Case& c : cases) {
    Scene line(80, 56, 7, 5, 60, 40), primitive(80, 56, 7, 5, 60, 40);
    DrawLine(line.window, c.x1, c.y1, c.x2, c.y2, INK);
    if (c.y1 == c.y2)
      primitive.window->DrawHLine(c.x1, c.x2, c.y1, INK);
    else
      primitive.window->DrawVLine(c.x1, c.y1, c.y2, INK);
    EXPECT_EQ(RootPixels(line.root.get()), RootPixels(primitive.root.get())) << c.x1 << "," << c.y1;
  }
}

TEST_F(Lines, ACoveringWindowInterruptsTheLineWhichGoesOnBeyondIt) {
  Scene plain(80, 56, 0, 0, 80, 56), covered(80, 56, 0, 0, 80, 56);
  auto* cover = new Cbitmap(covered.root.get(), 30, 10, 12, 30);
  Cbitmap::MoveInZOrder(covered.root.get(), cover, 0);  // above the window
  FillRect(cover, 0, 0, 12, 30, 0x1234);
  // The first two segments pass the cover from side to side. The third runs down columns 36 and
  // 37, behind the cover, and so adds nothing to the left and right counts below.
  const int32_t segments[][4] = {{2, 3, 77, 50}, {5, 40, 70, 12}, {36, 0, 37, 55}};
  for (const auto& seg : segments) {
    DrawLine(plain.window, seg[0], seg[1], seg[2], seg[3], INK);
    DrawLine(covered.window, seg[0], seg[1], seg[2], seg[3], INK);
  }
  for (int32_t y = 10; y < 40; ++y)
    for (int32_t x = 30; x < 42; ++x) ASSERT_EQ(ReadPixel(covered.root.get(), x, y), 0x1234) << x << "," << y;
  PointSet want = SetOf(plain.root.get(), INK), got = SetOf(covered.root.get(), INK);
  int32_t left = 0, right = 0;
  for (auto [x, y] : got) {
    // The interrupted line need not repeat the plain walk pixel for pixel; a pixel may be off by
    // one in each direction, diagonals included.
    bool near = false;
    for (int dy = -1; dy <= 1 && !near; ++dy)
      for (int dx = -1; dx <= 1 && !near; ++dx) near = want.count({x + dx, y + dy}) > 0;
    EXPECT_TRUE(near) << x << "," << y;
    (x < 30 ? left : right) += x < 30 || x >= 42;
  }
  // Ink on both sides shows that the line resumed beyond the cover. Without these counts a line
  // that stopped at the cover would pass.
  EXPECT_GT(left, 20);
  EXPECT_GT(right, 20);
  delete cover;
}

TEST_F(Lines, SineTableIsTheRoundedSineAndIsReadInSixteenths) {
  std::vector<std::string> want = DrawOracle({"sine"});
  std::ostringstream ours;
  for (int i = 0; i < 256; ++i) ours << (i ? " " : "") << SineTable()[i];
  EXPECT_EQ(ours.str(), want[0]);
  EXPECT_EQ(TableSine(0), 0);
  EXPECT_EQ(TableSine(1024), 65536);
  EXPECT_EQ(TableSine(3072), -65536);
  // The table has 256 entries for 4096 units, so the low four bits of an angle are dropped and the
  // rest wraps. The shift keeps the sign: -1024 >> 4 is -64, and masking gives entry 192, three
  // quarters of a turn. Angles 16 and 17 read the same entry.
  for (int32_t angle : {1, 15, 16, 17, 1000, 4095, 4096, 5000, -1, -16, -1024, -70000})
    EXPECT_EQ(TableSine(angle), SineTable()[(angle >> 4) & 0xFF] * 16) << angle;
  EXPECT_EQ(TableCosine(0), 65536);
}

TEST_F(Lines, ArcsMatchTheTracerAndTheInnerSideTests) {
  constexpr uint32_t SEED = 1024;
  std::mt19937 rng(SEED);
  auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  std::vector<std::string> cases, ours;
  for (int i = 0; i < 400; ++i) {
    int32_t cx = pick(20, 70), cy = pick(20, 70), r = pick(0, 40), mirror = pick(0, 1);
    // The sweep runs either way and may slightly exceed a full turn of 4096, and the start may be
    // negative or several turns out, so wrapping is tested along with direction.
    int32_t s = pick(-9000, 9000), e = s + pick(-4200, 4200);
    // Every 25th case is an empty arc, which random sweeps would hardly ever produce.
    if (i % 25 == 0) e = s;
    Scene scene(90, 90, 0, 0, 0, 0);
    DrawArc(scene.root.get(), cx, cy, mirror, r, INK, s, e, ARC_NO_FILL);
    std::ostringstream c;
    c << "arc 90 90 " << cx << " " << cy << " " << mirror << " " << r << " " << s << " " << e;
    cases.push_back(c.str());
    ours.push_back(PixelsOf(scene.root.get(), INK));
  }
  std::vector<std::string> want = DrawOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(ours[i], want[i]) << "seed " << SEED << ", " << cases[i];
}

TEST_F(Lines, CirclesAreRoundAndKeepAQuarterTurn) {
  for (int32_t r = 1; r <= 40; ++r) {
    Scene full(100, 100, 0, 0, 0, 0), almost(100, 100, 0, 0, 0, 0);
    DrawArc(full.root.get(), 50, 50, 0, r, INK, 0, 4096, ARC_NO_FILL);
    DrawArc(almost.root.get(), 50, 50, 0, r, INK, 0, 4095, ARC_NO_FILL);
    PointSet pts = SetOf(full.root.get(), INK);
    // A sweep one unit short of the full turn must give the same circle, with no gap at the seam.
    ASSERT_EQ(pts, SetOf(almost.root.get(), INK)) << r;
    for (auto [x, y] : pts) {
      ASSERT_LE(std::fabs(std::hypot(x - 50, y - 50) - r), 1.0) << "radius " << r << " at " << x << "," << y;
      // Turns the point a quarter about the centre and expects ink there as well: 80,50 becomes
      // 50,80. As this holds for every point, the half and three-quarter turns follow.
      ASSERT_EQ(pts.count({50 - (y - 50), 50 + (x - 50)}), 1u) << "radius " << r << " at " << x << "," << y;
    }
  }
}

TEST_F(Lines, ARadiusOfZeroOrLessDrawsTheCentreAtMost) {
  for (int32_t r : {0, -1, -30})
    for (auto [s, e] : {std::pair{0, 4096}, {100, 900}, {3000, 200}}) {
      Scene scene(100, 100, 0, 0, 0, 0);
      DrawArc(scene.root.get(), 50, 50, 0, r, INK, s, e, ARC_NO_FILL);
      std::string drawn = PixelsOf(scene.root.get(), INK);
      // Either result is accepted, no ink or the centre alone; what matters is that a radius
      // without extent draws nothing elsewhere. The pair 3000, 200 covers an end angle before its
      // start.
      EXPECT_TRUE(drawn.empty() || drawn == "50,50") << r << " " << s << " " << e << ": " << drawn;
    }
}

TEST_F(Lines, QuarterArcsLieInTheirQuarters) {
  Scene down(100, 100, 0, 0, 0, 0), up(100, 100, 0, 0, 0, 0);
  DrawArc(down.root.get(), 50, 50, 0, 30, INK, 0, 1024, ARC_NO_FILL);
  DrawArc(up.root.get(), 50, 50, 1, 30, INK, 0, 1024, ARC_NO_FILL);
  PointSet d = SetOf(down.root.get(), INK), u = SetOf(up.root.get(), INK);
  ASSERT_FALSE(d.empty());
  for (auto [x, y] : d) EXPECT_TRUE(x >= 50 && y >= 50) << x << "," << y;
  for (auto [x, y] : u) EXPECT_TRUE(x >= 50 && y <= 50) << x << "," << y;
  // Both ends of the quarter must be inked, at exactly the radius. With the mirror argument set,
  // the lower end 50,80 moves up to 50,20 and the right end stays.
  EXPECT_TRUE(d.count({80, 50}) && d.count({50, 80}));
  EXPECT_TRUE(u.count({80, 50}) && u.count({50, 20}));
}

TEST_F(Lines, AnEmptyArcIsItsPointOrItsRadius) {
  // The table values have 16 fraction bits, and the shift rounds toward minus infinity. Angle 700
  // reads entry 43 for the sine, about 0.870, so 20 times that, 17.4, becomes 17; the cosine gives
  // 9, and the point is 59,67.
  int32_t px = 50 + int32_t((int64_t(20) * TableCosine(700)) >> 16), py = 50 + int32_t((int64_t(20) * TableSine(700)) >> 16);
  Scene point(100, 100, 0, 0, 0, 0), radius(100, 100, 0, 0, 0, 0), line(100, 100, 0, 0, 0, 0);
  DrawArc(point.root.get(), 50, 50, 0, 20, INK, 700, 700, ARC_NO_FILL);
  EXPECT_EQ(SetOf(point.root.get(), INK), (PointSet{{px, py}}));
  // With a fill colour the empty arc draws its radius in ink. Comparing whole roots also proves
  // that the fill colour itself leaves no pixel.
  DrawArc(radius.root.get(), 50, 50, 0, 20, INK, 700, 700, 0x03E0);
  DrawLine(line.root.get(), 50, 50, px, py, INK);
  EXPECT_EQ(RootPixels(radius.root.get()), RootPixels(line.root.get()));
}

TEST_F(Lines, AFilledThreeQuarterSectorLeavesTheUpperRightQuarter) {
  constexpr uint16_t FILL = 0x03E0;
  Scene s(100, 100, 0, 0, 0, 0);
  DrawArc(s.root.get(), 50, 50, 0, 30, INK, 0, 3072, FILL);
  DumpPng(s.root.get(), "u4-sector.png");
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      // Stays clear of the outline at radius 30. The two branches below also leave out the narrow
      // bands along the bounding radii, where ink and fill meet.
      if (std::hypot(x - 50, y - 50) > 28) continue;
      uint16_t p = ReadPixel(s.root.get(), x, y);
      if (x > 51 && y < 49) {
        ASSERT_EQ(p, PAPER) << x << "," << y;
      } else if (x < 49 || y > 51) {
        ASSERT_EQ(p, FILL) << x << "," << y;
      }
    }
}

TEST_F(Lines, EllipseArcWithEqualRadiiFollowsTheCircle) {
  Scene ellipse(100, 100, 0, 0, 0, 0), circle(100, 100, 0, 0, 0, 0);
  DrawEllipseArc(ellipse.root.get(), 50, 50, 35, 35, 0, 4096, INK);
  DrawArc(circle.root.get(), 50, 50, 0, 35, INK, 0, 4096, ARC_NO_FILL);
  PointSet e = SetOf(ellipse.root.get(), INK), c = SetOf(circle.root.get(), INK);
  // Both round their points toward minus infinity, the tracer outward and the chords inward.
  auto within = [](const PointSet& set, int32_t x, int32_t y) {
    // Up to two pixels apart in each direction counts as the same place.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (set.count({x + dx, y + dy})) return true;
    return false;
  };
  // Both directions are needed: this one alone would accept an ellipse that covers only part of
  // the circle.
  for (auto [x, y] : e) EXPECT_TRUE(within(c, x, y)) << x << "," << y;
  for (auto [x, y] : c) EXPECT_TRUE(within(e, x, y)) << x << "," << y;
  // A flat ellipse reaches its radii and stays inside its box.
  Scene flat(100, 100, 0, 0, 0, 0);
  DrawEllipseArc(flat.root.get(), 50, 50, 40, 10, 0, 4096, INK);
  PointSet f = SetOf(flat.root.get(), INK);
  int32_t maxX = 0, maxY = 0;
  for (auto [x, y] : f) maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  // The radii would reach 90 and 60; one pixel less is allowed for rounding.
  EXPECT_GE(maxX, 89);
  EXPECT_GE(maxY, 59);
  for (auto [x, y] : f) EXPECT_TRUE(x >= 10 && x <= 90 && y >= 40 && y <= 60) << x << "," << y;
}

TEST_F(Lines, ParenthesesFollowTheirFiveStrokes) {
  std::vector<std::string> cases, ours;
  for (int32_t height : {9, 18, 27})
    for (int32_t left : {0, 1}) {
      Scene s(30, 40, 0, 0, 0, 0);
      DrawParenthesis(s.root.get(), 4, 3, 9, height, INK, left);
      std::ostringstream c;
      c << "paren 30 40 4 3 9 " << height << " " << left;
      cases.push_back(c.str());
      ours.push_back(PixelsOf(s.root.get(), INK));
    }
  std::vector<std::string> want = DrawOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ours[i], want[i]) << cases[i];
}

TEST_F(Lines, FineLinesAreFourConnectedFromEndToEnd) {
  struct Case {
    int32_t x1, y1, x2, y2;  // 1/128 pixel
  };
  // A pixel is 128 units, so 40 * 128 + 64 is the middle of pixel 40. The third case is shorter
  // than one pixel each way, and the last is an exact diagonal.
  const Case cases[] = {{64, 64, 40 * 128 + 64, 10 * 128 + 64}, {5 * 128 + 3, 30 * 128, 9 * 128 + 100, 2 * 128 + 7},
                        {10 * 128, 10 * 128, 10 * 128 + 50, 10 * 128 + 90}, {3 * 128, 3 * 128, 30 * 128, 30 * 128}};
  for (const Case& c : cases) {
    Scene s(60, 40, 0, 0, 0, 0);
    // The setup takes the ends by pointer and may change them, so it gets copies; the checks below
    // need the case's own ends.
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    LineRecord r;
    SetupFineLine(&r, s.root.get(), &x1, &y1, &x2, &y2, INK, 0);
    // The record travels as an integer address, so it must stay alive until the fill returns.
    // Division by 128 turns fine units into pixels, which works as these coordinates are not
    // negative.
    s.root->FillClipped(x1 / 128, y1 / 128, x2 / 128, y2 / 128, reinterpret_cast<uintptr_t>(&r), FineLineSpan);
    PointSet pts = SetOf(s.root.get(), INK);
    EXPECT_TRUE(pts.count({c.x1 / 128, c.y1 / 128}) && pts.count({c.x2 / 128, c.y2 / 128})) << c.x1;
    // Walking from the first end through 4-neighbours reaches every pixel, and each pixel is
    // crossed by the exact segment within a pixel's diagonal.
    PointSet seen{{c.x1 / 128, c.y1 / 128}}, todo = seen;
    while (!todo.empty()) {
      auto p = *todo.begin();
      todo.erase(todo.begin());
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        std::pair<int32_t, int32_t> n{p.first + dx, p.second + dy};
        // A neighbour is queued only when it was newly added to `seen`, which is what ends the
        // loop.
        if (pts.count(n) && seen.insert(n).second) todo.insert(n);
      }
    }
    EXPECT_EQ(seen, pts) << c.x1;
    double ax = c.x1 / 128.0, ay = c.y1 / 128.0, bx = c.x2 / 128.0, by = c.y2 / 128.0;
    for (auto [x, y] : pts) {
      double cx = x + 0.5, cy = y + 0.5, len = std::hypot(bx - ax, by - ay);
      // The distance of the pixel's centre from the line, as cross product over length. A pixel
      // that the line touches has its centre at most half a diagonal away, about 0.707, so 0.75
      // leaves a little room for rounding.
      double dist = std::fabs((bx - ax) * (ay - cy) - (ax - cx) * (by - ay)) / len;
      EXPECT_LE(dist, 0.75) << x << "," << y;
    }
  }
}

TEST_F(Lines, TwoToneFineLinesVanishWhenDrawnTwice) {
  Scene s(60, 40, 0, 0, 0, 0);
  FillRect(s.root.get(), 0, 0, 60, 40, 0x2108);
  std::vector<uint16_t> before = RootPixels(s.root.get());
  for (int pass = 0; pass < 2; ++pass) {
    // Set again for each pass, because both passes must start from identical ends to cancel out.
    int32_t x1 = 2 * 128 + 64, y1 = 35 * 128, x2 = 50 * 128 + 10, y2 = 4 * 128 + 100;
    LineRecord r;
    SetupFineLine(&r, s.root.get(), &x1, &y1, &x2, &y2, 0x003F, 0x04210842);
    s.root->FillClipped(x1 / 128, y1 / 128, x2 / 128, y2 / 128, reinterpret_cast<uintptr_t>(&r), FineLineSpanTwoTone);
    if (pass == 0) {
      EXPECT_NE(RootPixels(s.root.get()), before);
      // The first pixel is combined with the low half of the pattern word by exclusive or: 0x2108
      // becomes 0x294A. A second pass with the same value restores it.
      EXPECT_EQ(ReadPixel(s.root.get(), 2, 35), 0x2108 ^ 0x0842);
    }
  }
  EXPECT_EQ(RootPixels(s.root.get()), before);
}

TEST_F(Lines, LineRecordsKeepTheSegmentAndSortTheBox) {
  Scene s(80, 56, 10, 6, 50, 40);
  int32_t x1 = 30, y1 = 2, x2 = 4, y2 = 20;
  LineRecord r;
  SetupLineRecord(&r, s.window, &x1, &y1, &x2, &y2, 1, 2, 7);
  EXPECT_EQ(x1, 4);
  EXPECT_EQ(x2, 30);
  EXPECT_EQ(y1, 2);
  EXPECT_EQ(y2, 20);
  // The caller's box is sorted on each axis, but the record keeps the true ends, ordered by x:
  // 4,20 and 30,2. Sorting its y values too would flip the slope. The window's origin is added in
  // 1/128 pixels, so x1 is 4 + 1280 = 1284.
  EXPECT_EQ(r.x1, 4 + (10 << 7));
  EXPECT_EQ(r.y1, 20 + (6 << 7));
  EXPECT_EQ(r.x2, 30 + (10 << 7));
  EXPECT_EQ(r.y2, 2 + (6 << 7));
}

}  // namespace
