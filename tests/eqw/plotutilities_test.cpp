// The plot and view utilities: the sequence index as a linear form in N, the rectangle split and
// the patterned line against Python transcriptions, the cell texts through a recording painter and
// the numeric item label.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "eqw/views/plotutilities.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "tests/support/oracle.h"
#include "view_test_support.h"

namespace {

using viewtest::Narrow;
using viewtest::Text;

class PlotUtilitiesTest : public viewtest::CoreTest {};

// ---- Linear forms ----

std::string FormOf(const std::u16string& text) {
  CalcValue* v = ParseText(text.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // ASSERT needs a void function, so a failed parse is only recorded and the code runs on. A null
  // value then yields "invalid", but the case still fails through this check.
  EXPECT_TRUE(v && !ValueIsError(v)) << Narrow(text);
  LinearForm f = LinearFormInN(v);
  // The form is read after the value is released, so it must not depend on the value's memory.
  ValueDestroyIfUnused(v);
  if (!f.valid) return "invalid";
  return std::to_string(f.slope) + " " + std::to_string(f.constant);
}

TEST_F(PlotUtilitiesTest, LinearFormInN) {
  // The expected text is the slope, then the constant. 2*(N-1)-(3*N+4) is 2N-2-3N-4, hence "-1
  // -6". The overflow cases sit on both sides of the 32-bit limits: 65535*32768 is 2147450880 and
  // fits, while 65536*32768 is 2147483648 and does not. A negation around such a product does not
  // rescue it, since the inner step has already overflowed.
  struct Case {
    const char16_t* text;
    const char* form;
  } cases[] = {
      {u"N", "1 0"},
      {u"N-1", "1 -1"},
      {u"N−1", "1 -1"},
      {u"2*N", "2 0"},
      {u"N*3", "3 0"},
      {u"-N", "-1 0"},
      {u"(N+3)*2", "2 6"},
      {u"5-N", "-1 5"},
      {u"7", "0 7"},
      {u"-12", "0 -12"},
      {u"2*(N-1)-(3*N+4)", "-1 -6"},
      {u"N*N", "invalid"},
      {u"N/2", "invalid"},
      {u"SIN(N)", "invalid"},
      {u"MAX(N,1,2)", "invalid"},
      {u"A", "invalid"},
      {u"N+A", "invalid"},
      {u"N+0.5", "invalid"},
      {u"\"N\"", "invalid"},
      // Every 32-bit overflow, of the constant or the slope.
      {u"N+2147483646+1", "1 2147483647"},
      {u"N+2147483646+1+1", "invalid"},
      {u"-2147483646-1-1", "0 -2147483648"},
      {u"-2147483646-1-1-1", "invalid"},
      {u"65536*(32768*N)", "invalid"},
      {u"65535*(32768*N)", "2147450880 0"},
      {u"-(0-65536*32768)", "invalid"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormOf(c.text), c.form) << Narrow(c.text);
  EXPECT_FALSE(LinearFormInN(nullptr).valid);
}

// ---- Rectangle split ----

std::string Pieces(const RectSplit& s) {
  // The count comes first, then each piece as x0,y0,x1,y1:owner. Owner 1 marks a piece of the
  // first rectangle, 0 a piece of the second. The order of pieces is part of the text, so the
  // fixed cases pin it too.
  std::string out = std::to_string(s.count);
  for (int i = 0; i < s.count; ++i) {
    const PlotRect& r = s.pieces[i];
    out += " " + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ":" + std::to_string(s.owner[i]);
  }
  return out;
}

TEST_F(PlotUtilitiesTest, SplitRectanglesCases) {
  // 100 wide and 60 high, with x1 and y1 exclusive. In the nested case below, the full-width bands
  // above and below B come first, then the parts left and right of it: 1000 + 4000 + 100 + 600 =
  // 5700 pixels, which is 6000 less B's 300.
  const PlotRect a{10, 20, 110, 80};
  EXPECT_EQ(Pieces(SplitRectangles(a, a)), "0");
  // Scrolled down by 10: A's top rows and B's bottom rows.
  EXPECT_EQ(Pieces(SplitRectangles(a, PlotRect{10, 30, 110, 90})), "2 10,20,110,30:1 10,80,110,90:0");
  // With no overlap both rectangles come back whole, the first one leading.
  EXPECT_EQ(Pieces(SplitRectangles(a, PlotRect{200, 20, 300, 80})), "2 10,20,110,80:1 200,20,300,80:0");
  // Touching edges do not overlap.
  EXPECT_EQ(Pieces(SplitRectangles(a, PlotRect{110, 20, 150, 80})), "2 10,20,110,80:1 110,20,150,80:0");
  // B inside A: A's frame in four pieces.
  EXPECT_EQ(Pieces(SplitRectangles(a, PlotRect{20, 30, 50, 40})),
            "4 10,20,110,30:1 10,40,110,80:1 10,30,20,40:1 50,30,110,40:1");
}

// The pieces against a brute-force oracle: exactly the symmetric difference, disjoint, owned.
TEST_F(PlotUtilitiesTest, OracleSplitRectangles) {
  // A fixed seed makes the same rectangles on each run, so a reported failure can be repeated.
  const uint64_t seed = 5163;
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile("rect-split");
  std::ofstream out(file);
  auto random_rect = [&rng]() {
    int32_t x0 = static_cast<int32_t>(rng() % 30), y0 = static_cast<int32_t>(rng() % 30);
    // Sides are 1 to 20 long, so no rectangle is empty. Braces evaluate their parts from left to
    // right, which keeps the order of the random draws fixed.
    return PlotRect{x0, y0, x0 + 1 + static_cast<int32_t>(rng() % 20), y0 + 1 + static_cast<int32_t>(rng() % 20)};
  };
  for (int i = 0; i < 600; ++i) {
    PlotRect a = random_rect(), b = random_rect();
    // Remainders 0 and 5 keep the random pair, so 200 of the 600 cases stay random and each
    // special shape gets 100.
    switch (i % 6) {  // shapes that random pairs rarely give
      case 1: b = a; break;
      case 2: b = PlotRect{a.x0 + 1, a.y0 + 1, a.x1 + 1, a.y1 + 1}; break;
      case 3: b = PlotRect{a.x1, a.y0, a.x1 + 5, a.y1}; break;  // touching
      case 4: b = PlotRect{a.x0 - 2, a.y0 - 3, a.x1 + 2, a.y1 + 1}; break;  // a nested in b
      default: break;
    }
    RectSplit s = SplitRectangles(a, b);
    out << a.x0 << " " << a.y0 << " " << a.x1 << " " << a.y1 << " " << b.x0 << " " << b.y0 << " " << b.x1 << " "
        << b.y1 << " " << Pieces(s) << "\n";
  }
  // Closing flushes the stream; the oracle could otherwise read a file that lacks its last lines.
  out.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/eqw/oracles/plot_utilities.py", file, "split");
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(file.c_str());
}

// ---- Patterned lines ----

constexpr int W = 64, H = 48, STRIDE_UNITS = 70;  // rows carry 6 unused pixels

struct Canvas {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(STRIDE_UNITS * H, 0);
  // The stride is given in bytes: 70 pixels of 2 bytes make 140. The target points into the
  // vector, so the canvas must outlive it.
  PixelTarget Target() { return PixelTarget{pixels.data(), STRIDE_UNITS * 2}; }
};

TEST_F(PlotUtilitiesTest, PatternLineColoursAndXor) {
  // The colour word holds two 16-bit colours. A clear pattern bit draws the low half, 0x000F, and
  // a set bit the high half, 0x00F0, as the all-clear and all-set patterns below show.
  const PatternLineClip whole{{0, 0, W, H}, 0x00F0000Fu, 0};
  for (uint32_t pattern : {0u, 0x0FFFu, 0x0ABC0123u}) {
    Canvas c;
    // A varied background tells XOR from plain overwriting, which a canvas of zeros could not do.
    for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = static_cast<uint16_t>(i * 7919);
    const std::vector<uint16_t> before = c.pixels;
    PatternLineClip clip = whole;
    clip.pattern = pattern;
    PixelTarget t = c.Target();
    PatternLine(3, 5, 60, 40, &clip, &t);
    int changed = 0, withA = 0, withB = 0;
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      // XOR with the earlier pixel gives back the colour that was applied, whatever the background
      // was.
      uint16_t x = c.pixels[i] ^ before[i];
      changed += x != 0;
      withA += x == 0x000F;
      withB += x == 0x00F0;
      if (i % STRIDE_UNITS >= W) {
        EXPECT_EQ(x, 0) << "outside the row at " << i;
      }
    }
    EXPECT_EQ(changed, 57 + 35 + 1);  // 4-connected: one pixel per step in x or y, and the start
    // A pixel hit once in each colour would differ by 0x00FF and count in neither group, so this
    // sum also rules out such double hits.
    EXPECT_EQ(withA + withB, changed);
    if (pattern == 0) {
      EXPECT_EQ(withA, changed);
    }
    if (pattern == 0x0FFF) {
      EXPECT_EQ(withB, changed);
    }
    // Drawing the same line again must cancel the first one exactly, which needs the same pixels
    // and the same pattern position at each of them.
    PatternLine(3, 5, 60, 40, &clip, &t);
    EXPECT_EQ(c.pixels, before) << "pattern " << pattern;
  }
  // A clip that leaves nothing.
  Canvas c;
  PixelTarget t = c.Target();
  for (PatternLineClip clip : {PatternLineClip{{10, 10, 20, 20}, 0xFFFFFFFF, 0}, PatternLineClip{{5, 5, 5, 30}, 0xFFFFFFFF, 0}}) {
    PatternLine(0, 40, 60, 40, &clip, &t);  // below the first clip; the second is empty
    PatternLine(30, 0, 30, 47, &clip, &t);  // beside the first
  }
  // Both colours are 0xFFFF here, so a single stray hit on the zeroed canvas would show whichever
  // pattern bit applied.
  for (uint16_t p : c.pixels) ASSERT_EQ(p, 0);
}

TEST_F(PlotUtilitiesTest, OraclePatternLineWalk) {
  const uint64_t seed = 128;
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile("pattern-line");
  std::ofstream out(file);
  for (int i = 0; i < 400; ++i) {
    // Coordinates run from -20 to span + 19, for x from -20 to 83, so many lines start or end
    // outside the canvas and have to be clipped.
    auto coord = [&rng](int span) { return static_cast<int32_t>(rng() % (span + 40)) - 20; };
    int32_t x0 = coord(W), y0 = coord(H), x1 = coord(W), y1 = coord(H);
    // Level, upright and diagonal lines.
    if (i % 8 == 0) {
      y1 = y0;
    } else if (i % 8 == 1) {
      x1 = x0;
    } else if (i % 8 == 2) {
      // Equal signed steps in x and y give an exact diagonal. Each special shape takes one line in
      // eight; the other five stay random.
      y1 = y0 + (x1 - x0);
    }
    int32_t cx0 = static_cast<int32_t>(rng() % 30), cy0 = static_cast<int32_t>(rng() % 20);
    // The far edges are at least one past the near ones and at most W and H. With cx0 = 29, x1
    // lies between 30 and 64, so the clip is never empty and never leaves the canvas.
    PatternLineClip clip{{cx0, cy0, cx0 + 1 + static_cast<int32_t>(rng() % (W - cx0)),
                          cy0 + 1 + static_cast<int32_t>(rng() % (H - cy0))},
                         0x00020001u,
                         static_cast<uint32_t>(rng()) & 0x0FFF0FFF};
    // Each line gets a fresh canvas of zeros, so a nonzero pixel written to the file can come from
    // this line only.
    Canvas c;
    PixelTarget t = c.Target();
    PatternLine(x0, y0, x1, y1, &clip, &t);
    out << x0 << " " << y0 << " " << x1 << " " << y1 << " " << clip.clip.x0 << " " << clip.clip.y0 << " "
        << clip.clip.x1 << " " << clip.clip.y1 << " " << clip.pattern;
    // The scan takes in the 6 unused pixels of each row, so a write there would reach the oracle
    // as well.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < STRIDE_UNITS; ++x)
        if (uint16_t v = c.pixels[y * STRIDE_UNITS + x]) out << " " << x << "," << y << "," << v;
    out << "\n";
  }
  out.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/eqw/oracles/plot_utilities.py", file, "line");
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(file.c_str());
}

// ---- Cell texts and labels ----

struct Call {
  int32_t x, y;
  std::u16string text;
  int32_t alignment;
};
// Its address is passed as the painter, and the hooks cast it back to read the flags and store the
// calls.
struct RecordingPainter {
  uint32_t flags = 0;
  std::vector<Call> calls;
};

class CellTextTest : public PlotUtilitiesTest {
 protected:
  void SetUp() override {
    PlotUtilitiesTest::SetUp();
    // The hooks are shared state, so they are saved before the two below are replaced.
    saved_ = GetCellPainterHooks();
    CellPainterHooks* hooks = MutableCellPainterHooks();
    hooks->flags = [](const void* p) { return static_cast<const RecordingPainter*>(p)->flags; };
    hooks->drawText = [](void* p, int32_t x, int32_t y, const char16_t* text, int32_t alignment) {
      static_cast<RecordingPainter*>(p)->calls.push_back(Call{x, y, Text(text), alignment});
    };
  }
  void TearDown() override {
    *MutableCellPainterHooks() = saved_;
    // The old hooks are back in place by now. Left installed, the recording ones would cast a
    // later test's painter to the wrong type.
    PlotUtilitiesTest::TearDown();
  }
  CellPainterHooks saved_;
};

TEST_F(CellTextTest, DrawCellTextPlacesByTheLoweredFlag) {
  // The extra 0x3 shows that other flag bits do not disturb the test for the lowered one.
  RecordingPainter plain, lowered{CELL_PAINTER_FLAG_LOWERED | 0x3, {}};
  DrawCellText(&plain, PlotRect{10, 20, 60, 32}, u"1.5");
  DrawCellText(&lowered, PlotRect{10, 20, 60, 32}, u"X");
  // Zero width, zero height and a right edge left of the left one: none of them may reach the
  // painter, so the call count below stays 1.
  for (PlotRect empty : {PlotRect{10, 20, 10, 32}, PlotRect{10, 20, 60, 20}, PlotRect{10, 20, 5, 32}})
    DrawCellText(&plain, empty, u"never");
  ASSERT_EQ(plain.calls.size(), 1u);
  EXPECT_EQ(plain.calls[0].x, 11);
  EXPECT_EQ(plain.calls[0].y, 20);
  EXPECT_EQ(plain.calls[0].alignment, CELL_ALIGN_PAINTER);
  EXPECT_EQ(plain.calls[0].text, u"1.5");
  ASSERT_EQ(lowered.calls.size(), 1u);
  // Text starts one pixel in from the left edge, 10 + 1. The lowered flag also moves it down by
  // one, from 20 to 21, and changes the alignment.
  EXPECT_EQ(lowered.calls[0].x, 11);
  EXPECT_EQ(lowered.calls[0].y, 21);
  EXPECT_EQ(lowered.calls[0].alignment, CELL_ALIGN_LEFT);

  RecordingPainter three;
  const PlotRect rects[3] = {{0, 0, 30, 10}, {30, 0, 60, 10}, {60, 0, 90, 10}};
  CellTexts cell{{u"a", u"b", u"c"}};
  DrawCellTexts(&three, rects, &cell);
  ASSERT_EQ(three.calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(three.calls[i].x, 30 * i + 1);
    EXPECT_EQ(three.calls[i].text, std::u16string(1, static_cast<char16_t>(u'a' + i)));
  }
}

TEST_F(PlotUtilitiesTest, NumberItemLabelInTheSharedBuffer) {
  EXPECT_EQ(Text(NumberItemLabel(0)), u"1");
  // The label is returned in the core's own buffer, so the next call overwrites it; copy the text
  // if it must last.
  EXPECT_EQ(NumberItemLabel(99), core_->textBuffer);
  EXPECT_EQ(Text(core_->textBuffer), u"100");
  // The label is the index plus one. For the largest index that sum no longer fits in 32 signed
  // bits, so it has to be computed in a wider type.
  EXPECT_EQ(Text(NumberItemLabel(2147483647)), u"2147483648");
  EXPECT_EQ(Text(NumberItemLabel(-5)), u"-4");
}

}  // namespace
