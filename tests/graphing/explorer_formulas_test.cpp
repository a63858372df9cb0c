// The explorers' integer rules against an independent transcription of their tables
// (tests/graphing/oracles/explorers.py): every value compared exactly, section by section.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/graphing/linexplore/linexplore.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"
#include "tests/support/oracle.h"

namespace {

// Runs one section of the script and returns what it printed. The exit code is checked with EXPECT
// because a fatal ASSERT can't be used in a function that returns a value; the output goes into
// the message, so a script error can be read there.
std::string Oracle(const std::string& section) {
  const testsupport::OracleResult r =
      testsupport::RunOracle("tests/graphing/oracles/explorers.py", "-", section);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

// Line by line, so that a failure names the first case that differs.
void ExpectSameLines(const std::string& ours, const std::string& oracle) {
  std::istringstream a(ours), b(oracle);
  std::string la, lb;
  int n = 0;
  while (true) {
    // Both streams are read on every turn, so one that ends early is seen as a difference in line
    // count and not taken for the end.
    const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
    if (!ga && !gb) break;
    ASSERT_EQ(ga, gb) << "line count differs at " << n;
    // A fatal check stops at the first difference, but it leaves just this helper; the calling
    // test goes on with its next section.
    ASSERT_EQ(la, lb) << "line " << n;
    ++n;
  }
  // Two empty texts would otherwise compare as equal and the test would pass without having
  // checked anything.
  EXPECT_GT(n, 0);
}

// Cuts each unit down to one char, which is right for the ASCII digits, signs and marks compared
// here but not for other text.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The nesting of the loops fixes the order of the lines, and the script must print its cases in
// the same order. The same holds for the other sections compared this way.
TEST(ExplorerFormulas, TheSineCurveMatchesTheTableTranscription) {
  std::ostringstream out;
  for (int a : {-30, -7, 0, 10, 30})
    for (int b : {3, 10, 27, 50})
      for (int c : {-720, -95, 0, 90, 700})
        for (int d : {-30, 0, 10, 30})
          for (int s : {0, 1}) {
            out << a << ' ' << b << ' ' << c << ' ' << d << ' ' << s << ':';
            // Starts one pixel to the left of the 320 columns, so a negative x is covered as well.
            for (int x = -1; x < 320; ++x) out << ' ' << trigex::TrigCurveY(x, a, b, c, d, s);
            out << '\n';
          }
  ExpectSameLines(out.str(), Oracle("trig"));
}

// These values don't depend on the script. With a = 10 the curve rises 16 pixels, so one unit is
// 16 rows: sine starts at 0, cosine at 16, and raising d by 10 lifts the curve by 16.
TEST(ExplorerFormulas, TheSineCurveAtItsLandmarks) {
  using trigex::TrigCurveY;
  EXPECT_EQ(TrigCurveY(0, 10, 10, 0, 0, true), 0);
  EXPECT_EQ(TrigCurveY(0, 10, 10, 0, 0, false), 16);
  EXPECT_EQ(TrigCurveY(32, 10, 10, 0, 0, true), 16);  // a quarter turn at 32 pixels for b = 1
  for (int x = -1; x < 320; x += 7) EXPECT_EQ(TrigCurveY(x, 10, 10, 0, 10, true), TrigCurveY(x, 10, 10, 0, 0, true) + 16);
  // c = 90 shifts by 63 phase units, not 64 (b = 5: one phase unit a pixel).
  for (int x = 0; x < 60; ++x) EXPECT_EQ(TrigCurveY(x, 160, 5, 90, 0, true), TrigCurveY(x + 63, 160, 5, 0, 0, true)) << x;
  // At x = 10 a shift of 64 would land on 74, and the large amplitude of a = 160 makes that one
  // phase unit visible as a different row.
  EXPECT_NE(TrigCurveY(10, 160, 5, 90, 0, true), TrigCurveY(74, 160, 5, 0, 0, true));
}

TEST(ExplorerFormulas, TheLineAndTheParabolaRowsMatchTheirTranscriptions) {
  std::ostringstream line;
  for (int a : linexapp::LIN_SLOPES)
    for (int b = -50; b <= 50; b += 5) {
      line << a << ' ' << b << ':';
      // The origin sits a quarter of the way across the window, so x runs from 80 pixels to its
      // left to 159 to its right.
      for (int x = -80; x < 160; ++x) line << ' ' << linexapp::LineOffset(x, a, b);
      line << '\n';
    }
  ExpectSameLines(line.str(), Oracle("line"));
  std::ostringstream parabola;
  for (int a : quadexapp::A_VALUES)
    for (int h = -50; h <= 50; h += 5)
      for (int v = -70; v <= 70; v += 10) {
        parabola << a << ' ' << h << ' ' << v << ':';
        // The parabola is compared over 160 columns centred on the origin, half the span used for
        // the line.
        for (int i = -80; i < 80; ++i) parabola << ' ' << quadexapp::ParabolaRow(i, a, h, v);
        parabola << '\n';
      }
  ExpectSameLines(parabola.str(), Oracle("parabola"));
}

TEST(ExplorerFormulas, DirectionsAndTenthsTexts) {
  std::ostringstream dir;
  const int vectors[][2] = {{1, 0},  {3, 1},   {1, 1},   {1, 3},   {0, 1},  {-1, 3}, {-1, 1},
                            {-3, 1}, {-1, 0},  {-3, -1}, {-1, -1}, {-1, -3}, {0, -1}, {1, -3},
                            {1, -1}, {3, -1},  {0, 0},   {10, -20}, {7, 2}};
  for (const auto& v : vectors) dir << v[0] << ' ' << v[1] << ' ' << linexapp::Direction32(v[0], v[1]) << '\n';
  ExpectSameLines(dir.str(), Oracle("direction"));
  // A zero vector has no direction. The value is pinned here as well, so that it doesn't rest on
  // the script alone.
  EXPECT_EQ(linexapp::Direction32(0, 0), -1);

  std::ostringstream text;
  for (char16_t mark : {u'.', u','}) {
    std::vector<int> values;
    // Goes through each tenth on both sides of zero, past the change from one to two digits before
    // the mark.
    for (int v = -130; v <= 130; ++v) values.push_back(v);
    for (int v : {-505, 505, 999, -999}) values.push_back(v);
    // One line holds four texts: three flag settings of FormatTenths and then WriteTenths, which
    // has to agree with the setting without flags.
    for (int v : values)
      text << v << ' ' << Narrow(linexapp::FormatTenths(v, false, false, mark)) << '|'
           << Narrow(linexapp::FormatTenths(v, true, false, mark)) << '|'
           << Narrow(linexapp::FormatTenths(v, false, true, mark)) << '|' << Narrow(trigex::WriteTenths(v, mark))
           << '\n';
  }
  ExpectSameLines(text.str(), Oracle("tenths"));
  struct Case {
    int v;
    const char* text;
  };
  // A zero tenth is dropped, so 120 gives "12". For -5 the whole part is 0, which has no sign of
  // its own, so the minus must be written separately.
  for (const Case& c : {Case{15, "1.5"}, {-5, "-0.5"}, {120, "12"}, {105, "10.5"}, {0, "0"}}) {
    EXPECT_EQ(Narrow(linexapp::FormatTenths(c.v, false, false, u'.')), c.text);
    EXPECT_EQ(Narrow(trigex::WriteTenths(c.v, u'.')), c.text);
  }
  EXPECT_EQ(Narrow(linexapp::FormatTenths(15, false, false, u',')), "1,5");
  // With both flags set, zero gives an empty text and a positive value carries a plus, as a term
  // inside an equation needs.
  EXPECT_EQ(Narrow(linexapp::FormatTenths(0, true, true, u'.')), "");
  EXPECT_EQ(Narrow(linexapp::FormatTenths(5, true, true, u'.')), "+0.5");
}

// Steps go by magnitude along 0, 1, 2, 3, 5, 10, 20, 50 and keep the sign, so "up" from -1 is -2
// and "down" is 0. The ends hold: 50 stays 50. Values outside the table, such as 4 or -7, come
// back unchanged.
TEST(ExplorerFormulas, SlopeStepsAndTheIndexOfA) {
  struct Case {
    int from, up, down;
  };
  for (const Case& c : {Case{0, 1, 0}, {1, 2, 0}, {20, 50, 10}, {50, 50, 20}, {-1, -2, 0}, {-50, -50, -20},
                        {3, 5, 2}, {4, 4, 4}, {-7, -7, -7}})
    EXPECT_EQ(linexapp::SlopeUp(c.from), c.up) << c.from;
  for (const Case& c : {Case{0, 1, 0}, {1, 2, 0}, {20, 50, 10}, {50, 50, 20}, {-1, -2, 0}, {-50, -50, -20},
                        {3, 5, 2}, {4, 4, 4}, {-7, -7, -7}})
    EXPECT_EQ(linexapp::SlopeDown(c.from), c.down) << c.from;
  EXPECT_EQ(linexapp::SlopeUp(linexapp::SlopeUp(20)), 50);
  // The table of a has 15 entries with 0 in the middle, at index 7. A value between two entries
  // takes the upper one, so 4 gives index 11, the entry 5, and a value past the end gives the last
  // index.
  EXPECT_EQ(quadexapp::AIndex(0), 7);
  EXPECT_EQ(quadexapp::AIndex(1), 8);
  EXPECT_EQ(quadexapp::AIndex(4), 11);
  EXPECT_EQ(quadexapp::AIndex(50), 14);
  EXPECT_EQ(quadexapp::AIndex(70), 14);
}

// Gestures are worked out from the values at pen-down, not from the last position, so each case
// passes those values and the whole movement in one call.
TEST(ExplorerGestures, DragsRotationsAndPinchesMatchTheirTranscriptions) {
  std::ostringstream lin;
  for (int a0 : {-50, -3, 0, 10, 50})
    for (int b0 : {-50, -5, 0, 35, 50})
      for (int dx : {-200, -17, 0, 9, 160})
        for (int dy : {-120, -33, 0, 8, 100})
          lin << a0 << ' ' << b0 << ' ' << dx << ' ' << dy << ' ' << linexapp::DragIntercept(a0, b0, dx, dy) << '\n';
  ExpectSameLines(lin.str(), Oracle("lindrag"));

  std::ostringstream rot;
  // Turns run half a circle each way in steps of a thirty-second of a turn.
  for (int a0 : linexapp::LIN_SLOPES)
    for (int turn = -16; turn <= 16; ++turn) rot << a0 << ' ' << turn << ' ' << linexapp::RotatedSlope(a0, turn) << '\n';
  ExpectSameLines(rot.str(), Oracle("linrotate"));

  std::ostringstream drag;
  for (int inc = 0; inc < 3; ++inc)
    for (int c0 : {-720, -100, 0, 700})
      for (int d0 : {-30, 0, 29})
        for (int dx : {-400, -37, 0, 5, 36, 321})
          for (int dy : {-300, -17, 0, 2, 90}) {
            trigex::TrigExpState s;
            s.increment = inc;
            // These differ from the pen-down values of 10, so a drag that wrote a or b back would
            // be caught.
            s.a = 7;
            s.b = 11;
            s.changed = 0;
            trigex::TrigDrag(s, {10, 10, c0, d0}, dx, dy, 320);
            EXPECT_EQ(s.a, 7);
            EXPECT_EQ(s.b, 11);
            EXPECT_EQ(s.changed, 0);  // pointer changes leave the changed byte
            drag << inc << ' ' << c0 << ' ' << d0 << ' ' << dx << ' ' << dy << ' ' << s.c << ' ' << s.d << '\n';
          }
  ExpectSameLines(drag.str(), Oracle("trigdrag"));

  std::ostringstream pinch;
  for (int a0 : {-30, 0, 10, 30})
    for (int b0 : {3, 10, 50})
      for (int dx : {-900, -16, 0, 8, 100, 700})
        for (int dy : {-300, -2, 0, 17, 200}) {
          trigex::TrigExpState s;
          s.changed = 0;
          // The other half of the rule: a pinch sets a and b and must leave c alone.
          s.c = 45;
          trigex::TrigTwoFinger(s, {a0, b0, 0, 0}, dx, dy);
          EXPECT_EQ(s.c, 45);
          EXPECT_EQ(s.changed, 0);
          pinch << a0 << ' ' << b0 << ' ' << dx << ' ' << dy << ' ' << s.a << ' ' << s.b << '\n';
        }
  ExpectSameLines(pinch.str(), Oracle("trigpinch"));

  std::ostringstream qdrag;
  for (int h0 : {-50, -5, 0, 45})
    for (int v0 : {-70, 0, 65})
      for (int dx : {-300, -22, -7, 0, 8, 23, 300})
        for (int dy : {-300, -15, 0, 14, 300}) {
          quadexapp::QuadExpState s;
          quadexapp::QuadDrag(s, {10, h0, v0, -1}, dx, dy);
          qdrag << h0 << ' ' << v0 << ' ' << dx << ' ' << dy << ' ' << s.h << ' ' << s.v << '\n';
        }
  ExpectSameLines(qdrag.str(), Oracle("quaddrag"));

  std::ostringstream qpinch;
  // The pairs include a base of length zero, a pinch that shrinks and two lengths that hardly
  // differ.
  const int moves[][4] = {{10, 0, 40, 0}, {30, 40, 0, 3}, {0, 0, 100, 100}, {200, 5, 2, 1}, {7, 7, 7, 8}};
  for (int a0 : quadexapp::A_VALUES)
    for (const auto& m : moves) {
      quadexapp::QuadExpState s;
      s.a = a0;
      // The -1 means that no base length has been taken yet, so the pen-down record has to be new
      // for each pair; a base left from the previous pair would change the result.
      quadexapp::QuadDown down{a0, 0, 0, -1};
      quadexapp::QuadPinch(s, down, m[0], m[1]);  // the base
      quadexapp::QuadPinch(s, down, m[2], m[3]);
      qpinch << a0 << ' ' << m[0] << ' ' << m[1] << ' ' << m[2] << ' ' << m[3] << ' ' << s.a << '\n';
    }
  ExpectSameLines(qpinch.str(), Oracle("quadpinch"));
}

// The slope comes from the clock modulo 16 and the intercept from the clock divided by 16, so the
// times lie around multiples of 16 and reach up to the largest 32-bit value, where signed
// arithmetic would go wrong.
TEST(ExplorerTests, TargetsFollowTheClockAndTheDraws) {
  std::ostringstream lin;
  for (uint32_t t : {0u, 1u, 15u, 16u, 17u, 31u, 255u, 4096u, 32767u, 32768u, 99999u, 123456789u, 4294967295u})
    for (int level : {0, 1}) {
      linexapp::LinExpState s;
      s.level = level;
      // Starts from values other than the defaults, so the checks below show that a new problem
      // puts them back.
      s.a = 3;
      s.b = 20;
      s.graphControls = 1;
      linexapp::NewLinProblem(s, t);
      EXPECT_EQ(s.a, 10);
      EXPECT_EQ(s.b, 0);
      EXPECT_EQ(s.graphControls, 0);
      EXPECT_EQ(s.test, 1);
      lin << t << ' ' << level << ' ' << s.targetA << ' ' << s.targetB << '\n';
    }
  ExpectSameLines(lin.str(), Oracle("lintargets"));

  std::ostringstream trig;
  // Static, so the lambda below can read it without a capture and still convert to a plain
  // function pointer.
  static int next;
  for (int inc = 0; inc < 3; ++inc)
    for (int r = 0; r < 20; ++r) {
      trigex::TrigExpState s;
      s.increment = inc;
      next = r;
      // The same number answers every draw, so one line shows how a single value maps to all four
      // targets.
      trigex::DrawTrigTargets(s, [] { return next; });
      trig << inc << ' ' << r << ' ' << s.targetA << ' ' << s.targetB << ' ' << s.targetC << ' ' << s.targetD << '\n';
    }
  ExpectSameLines(trig.str(), Oracle("trigtargets"));
}

}  // namespace
