// The plot windows' support services: pixel blocks through a byte stream, the saved background
// under a window, the one segment clipper against a clipper written from the rule, the small
// geometry, the desktop's key-repeat tick on the virtual clock, the records and the numeric
// search step of the solution captions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "language/languageservices.h"
#include "language/namedreal.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/values.h"
#include "numbers/vars.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"
#include "ui/display/keyrepeat.h"
#include "ui/gfx/plotgeometry.h"
#include "ui/gfx/segmentclip.h"
#include "ui/plotviews/pixelblock.h"
#include "ui/plotviews/plotrecords.h"
#include "ui/plotviews/polarmatch.h"
#include "ui/plotviews/solvestep.h"
#include "ui/plotviews/subform.h"
#include "window_fixture.h"

namespace plotsupport_test {

using bcdtest::Num;
using bcdtest::SameWords;

// Fixture for the services that work on real windows: Pattern gives the desktop known content, and
// Screen takes a snapshot that can be compared after a service has run.
class PlotSupport : public WindowTest {
 protected:
  // Every desktop pixel a different colour, so that a misplaced pixel shows.
  void Pattern(uint16_t seed) {
    // The sum is cut to 16 bits. Another seed moves all the values by the same amount, so two
    // patterns with different seeds disagree at each pixel.
    for (int32_t y = 0; y < desktop->Height(); ++y)
      for (int32_t x = 0; x < desktop->Width(); ++x) desktop->SetPixel(x, y, uint16_t(seed + x * 7 + y * 331));
  }
  std::vector<uint16_t> Screen() {
    const uint16_t* p = desktop->Pixels();
    // Stride counts bytes and a pixel takes two, hence the division; lookups in the snapshot must
    // use Stride() / 2 as the row length too, not the width.
    return std::vector<uint16_t>(p, p + desktop->Height() * desktop->Stride() / 2);
  }
};

TEST_F(PlotSupport, PixelBlocksRoundTripThroughTheStream) {
  Pattern(1);
  Cwindow* w = NewWindow(desktop, 30, 20, 50, 40);
  // Counting needs no buffer: in this mode the remaining field works as a running total over
  // several blocks.
  PixelBlockTransfer count{nullptr, PIXELS_COUNT, 0, 0};
  CopyPixelBlock(&count, w, 2, 3, 11, 7, false);
  CopyPixelBlock(&count, w, 0, 0, 0, 0, false);
  // Both corners belong to the block: columns 2 to 11 and rows 3 to 7 give 10 * 5 = 50 pixels, and
  // the block from (0, 0) to (0, 0) adds one more.
  EXPECT_EQ(51u, count.remaining);
  std::vector<uint8_t> buffer(2 * 50);
  // The remaining count is in pixels, while the cursor moves in bytes: 50 pixels bring the count
  // to 0 and the cursor 100 bytes on.
  PixelBlockTransfer read{buffer.data(), PIXELS_READ, 50, 0};
  CopyPixelBlock(&read, w, 2, 3, 11, 7, false);
  EXPECT_EQ(0u, read.remaining);
  EXPECT_EQ(buffer.data() + 100, read.cursor);
  const uint16_t first = w->GetPixel(2, 3), last = w->GetPixel(11, 7);
  EXPECT_EQ(first >> 8, buffer[0]) << "big-endian, row by row";
  EXPECT_EQ(first & 0xFF, buffer[1]);
  EXPECT_EQ(last & 0xFF, buffer[99]);
  const std::vector<uint16_t> before = Screen();
  FillRect(w, 0, 0, 50, 40, 0x1234);
  // Skipping still uses up the stream, so a block that must not be drawn leaves the cursor where
  // the next block starts.
  PixelBlockTransfer skipped{buffer.data(), PIXELS_DRAW, 50, 0};
  CopyPixelBlock(&skipped, w, 2, 3, 11, 7, true);
  EXPECT_EQ(0x1234, w->GetPixel(2, 3)) << "skip passes over the pixels";
  EXPECT_EQ(0u, skipped.remaining);
  PixelBlockTransfer draw{buffer.data(), PIXELS_DRAW, 50, 0};
  CopyPixelBlock(&draw, w, 2, 3, 11, 7, false);
  for (int32_t y = 3; y <= 7; ++y)
    for (int32_t x = 2; x <= 11; ++x) {
      // The window lies at (30, 20) on the desktop, so its pixel (2, 3) is the snapshot's pixel
      // (32, 23).
      int32_t sx = x + 30, sy = y + 20;
      ASSERT_EQ(before[size_t(sy) * desktop->Stride() / 2 + size_t(sx)], w->GetPixel(x, y)) << x << "," << y;
    }
  // A remaining count below the block: exhausted, nothing moved.
  FillRect(w, 0, 0, 50, 40, 0x1234);
  // One pixel short of the 50 needed. The length is checked before the first pixel is moved, and
  // the null cursor with a count of 0 marks the stream as used up.
  PixelBlockTransfer shortStream{buffer.data(), PIXELS_DRAW, 49, 0};
  CopyPixelBlock(&shortStream, w, 2, 3, 11, 7, false);
  EXPECT_EQ(nullptr, shortStream.cursor);
  EXPECT_EQ(0u, shortStream.remaining);
  EXPECT_EQ(0x1234, w->GetPixel(2, 3));
  // Reading follows the same rule: with room for 10 pixels the block is refused as a whole.
  PixelBlockTransfer shortRead{buffer.data(), PIXELS_READ, 10, 0};
  CopyPixelBlock(&shortRead, w, 2, 3, 11, 7, false);
  EXPECT_EQ(nullptr, shortRead.cursor);
  delete w;
}

TEST_F(PlotSupport, SavedBackgroundComesBackByteIdentical) {
  Pattern(5);
  Cwindow* w = NewWindow(desktop, 40, 30, 120, 80);
  Cwindow* child = NewWindow(w, 10, 10, 30, 20);
  Cwindow* hidden = NewWindow(w, 60, 40, 20, 20);
  // One child is visible and one hidden, so the saved size shows whether a child's area is left
  // out of the block.
  hidden->flags |= WINDOW_HIDDEN;
  const std::vector<uint16_t> before = Screen();
  uint8_t* saved = nullptr;
  SaveBackground(&saved, w);
  ASSERT_NE(nullptr, saved);
  // The block starts with a three-byte pixel count, high byte first: 120 * 80 = 9600 is stored as
  // 00 25 80.
  const uint32_t size = uint32_t(saved[0]) << 16 | uint32_t(saved[1]) << 8 | saved[2];
  EXPECT_EQ(120u * 80u, size) << "the pixels under the visible child belong to it too";
  EXPECT_EQ(0, saved[3]);
  // The seeds 5 and 999 put another value in each pixel, so a match after restoring cannot be left
  // over from the first pattern.
  Pattern(999);
  RestoreBackground(&saved, w);
  // Restoring uses up the block and clears the caller's pointer, which lets the same variable
  // serve the next save.
  EXPECT_EQ(nullptr, saved);
  const std::vector<uint16_t> after = Screen();
  // Only the window's own area is compared, rows 30 to 109 and columns 40 to 159; around it the
  // second pattern remains.
  for (int32_t y = 30; y < 110; ++y)
    for (int32_t x = 40; x < 160; ++x) {
      const size_t i = size_t(y) * desktop->Stride() / 2 + size_t(x);
      ASSERT_EQ(before[i], after[i]) << x << "," << y;
    }
  // No pixels: nothing is put back.
  Cwindow* empty = NewWindow(desktop, 0, 0, 0, 0);
  SaveBackground(&saved, empty);
  // An empty window still gets a block, one with a zero header, so a null pointer does not stand
  // for "no pixels".
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ(0, saved[0] | saved[1] | saved[2] | saved[3]);
  const std::vector<uint16_t> now = Screen();
  RestoreBackground(&saved, empty);
  EXPECT_EQ(now, Screen());
  delete empty;
  delete hidden;
  delete child;
  delete w;
}

TEST_F(PlotSupport, ClipperAgreesWithTheRuleOnSeededSegmentsOracle) {
  // The seed is printed with each mismatch, so a failing run can be repeated.
  const uint64_t seed = bcdtest::SweepSeed(104);
  std::mt19937_64 rng(seed);
  auto in = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(rng); };
  const int64_t big = int64_t(1) << 30;
  std::vector<std::vector<int32_t>> cases;
  for (int i = 0; i < 3000; ++i) {
    // The spans take turns: 500 keeps the ends near the box, 70000 goes past 16 bits, and 2^30
    // makes differences and products that need wide arithmetic.
    const int64_t span = i % 3 == 0 ? 500 : i % 3 == 1 ? 70000 : big;
    int32_t x1 = int32_t(in(-300, 300)), y1 = int32_t(in(-300, 300));
    int32_t x2 = x1 + int32_t(in(0, 400)), y2 = y1 + int32_t(in(0, 400));
    // Turned inside out by one column, so no point can lie in it and the answer must be "none".
    if (i % 11 == 0) x2 = x1 - 1;  // an empty box
    int32_t ax = int32_t(in(-span, span)), ay = int32_t(in(-span, span));
    int32_t bx = int32_t(in(-span, span)), by = int32_t(in(-span, span));
    // Three of seven cases get a degenerate segment, where one or both coordinate differences are
    // zero and a division by them would fail.
    switch (i % 7) {
      case 1: by = ay; break;            // horizontal
      case 2: bx = ax; break;            // vertical
      case 3: bx = ax, by = ay; break;   // one point
      default: break;
    }
    cases.push_back({x1, y1, x2, y2, ax, ay, bx, by});
  }
  const std::string file = testsupport::TempCaseFile("clip-segment");
  {
    // The stream lives in its own block, so it is flushed and closed before the oracle opens the
    // file.
    std::ofstream f(file);
    for (const auto& c : cases) {
      for (int32_t v : c) f << v << ' ';
      f << "\n";
    }
  }
  // The oracle answers one line per case in the order of the file: the four clipped coordinates,
  // or "none".
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/oracles/clip_segment.py", file);
  std::remove(file.c_str());
  ASSERT_EQ(0, r.exitCode) << r.output.substr(0, 2000);
  std::istringstream lines(r.output);
  int32_t mismatches = 0;
  for (const auto& c : cases) {
    std::string want;
    // Should the oracle print too few lines, the expected text is left empty and the case counts
    // as a mismatch.
    std::getline(lines, want);
    // The clipper overwrites the segment it is given, so it works on a copy and the case keeps its
    // input for the message and the second clipper.
    int32_t seg[4] = {c[4], c[5], c[6], c[7]};
    std::ostringstream got;
    if (ClipSegment(c[0], c[1], c[2], c[3], seg))
      got << seg[0] << ' ' << seg[1] << ' ' << seg[2] << ' ' << seg[3];
    else
      got << "none";
    // The counter moves only when the texts differ. The first five mismatches are printed in full;
    // the rest are just counted for the final check.
    if (got.str() != want && ++mismatches <= 5)
      ADD_FAILURE() << "seed " << seed << " box " << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << " segment "
                    << c[4] << "," << c[5] << " " << c[6] << "," << c[7] << ": " << got.str() << " want " << want;
    // The pixel lines' clipper is the same routine.
    int32_t a = c[4], b = c[5], d = c[6], e = c[7];
    // Takes the ends as four separate variables, again copies of the case. The answer is compared
    // with the oracle's: 1 where something is left of the segment, 0 for "none".
    const int32_t lineResult = ClipLineToRange(&a, &b, &d, &e, IntRect{c[0], c[1], c[2], c[3]});
    EXPECT_EQ(want != "none" ? 1 : 0, lineResult);
  }
  EXPECT_EQ(0, mismatches);
}

TEST_F(PlotSupport, ClippingFarCoordinatesDoesNotOverflow) {
  // The products of these differences exceed 32 bits many times over.
  int32_t seg[4] = {-(1 << 30), -(1 << 30), (1 << 30), (1 << 30) - 2};
  ASSERT_TRUE(ClipSegment(0, 0, 319, 218, seg));
  // The line is y = x - 1 - x / 2^30, so it lies a hair below y = x - 1. It enters the box at y =
  // 0 near x = 1 and leaves at y = 218 near x = 219; rounding gives these corners.
  EXPECT_EQ((std::vector<int32_t>{1, 0, 219, 218}), std::vector<int32_t>(seg, seg + 4));
}

TEST_F(PlotSupport, SmallGeometry) {
  IntRect r;
  // Each axis is sorted by itself: x runs from 10 to 2 and y from 40 to 5, and both come out with
  // the smaller value first.
  NormaliseRect(&r, IntRect{10, 40, 2, 5});
  EXPECT_EQ(2, r.x1);
  EXPECT_EQ(5, r.y1);
  EXPECT_EQ(10, r.x2);
  EXPECT_EQ(40, r.y2);
  Cwindow* outer = NewWindow(desktop, 10, 20, 100, 100);
  Cwindow* inner = NewWindow(outer, 3, 4, 10, 10);
  int32_t x = 1, y = 2;
  // Adds the offsets of the window and its parents to the point: 1 + 3 + 10 = 14 and 2 + 4 + 20 =
  // 26.
  WindowOrigin(inner, &x, &y);
  EXPECT_EQ(14, x);
  EXPECT_EQ(26, y);
  // The walk ends at the outermost window, the desktop, and not at the direct parent.
  EXPECT_EQ(desktop, WindowAtOrigin(inner));
  EXPECT_EQ(0, WindowKind(inner));
  inner->flags |= 0x20000;
  EXPECT_EQ(1, WindowKind(inner));
  // The earlier bit stays set, so this shows that 0x10000 wins over 0x20000 when both are there.
  inner->flags |= 0x10000;
  EXPECT_EQ(2, WindowKind(inner));
  delete inner;
  delete outer;
  EXPECT_EQ(-5, ClampToRange(IntPoint{-9, 3}, 5).x);
  // Codes are held within plus and minus 2^30. The argument is 64 bits wide, so values beyond the
  // 32-bit range are cut to the limit instead of wrapping.
  EXPECT_EQ(1 << 30, ClampCode(int64_t(1) << 40));
  EXPECT_EQ(-(1 << 30), ClampCode(-(int64_t(1) << 31)));
  EXPECT_FALSE(PointIsNonZero(PointSub(IntPoint{3, 4}, IntPoint{3, 4})));
  EXPECT_EQ(7, Abs(-7));
  RowMask mask, other;
  // Row n is bit n % 64 of word n / 64: 63 is the top bit of word 0, 64 the lowest of word 1, and
  // 200 is bit 8 of word 3. The values -1, 256 and 1000 lie outside the rows 0 to 255.
  for (int32_t n : {-1, 0, 63, 64, 200, 255, 256, 1000}) SetRow(&mask, n);
  EXPECT_EQ(1ull | 1ull << 63, mask.words[0]);
  EXPECT_EQ(1ull, mask.words[1]);
  // Row 255 owns the top bit of this word, so that bit is masked out here and checked by itself on
  // the next line.
  EXPECT_EQ(1ull << 8, mask.words[3] & ~(1ull << 63));
  EXPECT_TRUE(RowIsSet(mask, 255));
  SetRow(&other, 63);
  SetRow(&other, 255);
  // Row 100 is not in the first mask; removing it must not disturb the others. Rows 63 and 255 are
  // in both and go, 0 and 200 are only in the first and stay.
  SetRow(&other, 100);
  RemoveRows(&mask, other);
  EXPECT_TRUE(RowIsSet(mask, 0));
  EXPECT_FALSE(RowIsSet(mask, 63));
  EXPECT_FALSE(RowIsSet(mask, 255));
  EXPECT_TRUE(RowIsSet(mask, 200));
  ClearMask(&mask);
  EXPECT_FALSE(RowIsSet(mask, 0));
}

// The desktop's repeat tick: at once, 1 as 500 ms on the first call and 200 ms later, another
// answer as its delay, 0 as the end.
std::vector<uint32_t> g_answers;
// The virtual time of each call of the action, in order.
std::vector<uint32_t> g_calls;
// Notes the time before answering. Once the prepared answers are used up it returns 0, so a repeat
// cannot run on without end.
uint32_t RecordingAction(Cwindow*, uintptr_t, uint32_t) {
  g_calls.push_back(mirel::TickMs());
  if (g_answers.empty()) return 0;
  const uint32_t a = g_answers.front();
  g_answers.erase(g_answers.begin());
  return a;
}

TEST_F(PlotSupport, RepeatKeyTimerProtocol) {
  Cwindow* w = NewWindow(desktop, 0, 0, 10, 10);
  // The key must be down before the repeat starts, since the tick goes on only while a key of the
  // mask is held; key 8 is bit 8 of the mask passed below.
  MarkKeyHeld(8);
  g_calls.clear();
  g_answers = {1, 1, 37, 1, 0};
  const uint32_t start = mirel::TickMs();
  desktop->SetFocusAndRun(w, RecordingAction, 0, 8, 1ull << 8);
  // The timers are due no earlier than their delays; run the clock one step per due time.
  for (uint32_t due : {500u, 200u, 37u, 200u}) Advance(due);
  // Far longer than any pending delay: a sixth call would show up here if the answer 0 had not
  // ended the repeat.
  Advance(1000);
  std::vector<uint32_t> at;
  for (uint32_t t : g_calls) at.push_back(t - start);
  // The first call comes at once and answers 1, so 500 ms follow; the next 1 means 200, then 37 is
  // taken as it is, and the last 1 means 200 again: 0, 500, 700, 737, 937.
  EXPECT_EQ((std::vector<uint32_t>{0, 500, 700, 737, 937}), at);
  EXPECT_EQ(0, desktop->repeatTimer);
  // With no key of the mask down the desktop is marked unchanged and the repeat stops.
  g_calls.clear();
  g_answers = {1, 1};
  desktop->SetFocusAndRun(w, RecordingAction, 0, 8, 1ull << 8);
  MarkKeyReleased(8);
  // Clears the flag first, so that finding it set afterwards is the work of the stopped repeat.
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  Advance(500);
  // Only the immediate call took place. The tick due at 500 ms looks at the keys before it calls
  // the action, so the second prepared answer is never asked for.
  EXPECT_EQ(1u, g_calls.size());
  EXPECT_NE(0u, desktop->Flags() & DESKTOP_UNCHANGED);
  EXPECT_EQ(0, desktop->repeatTimer);
  EXPECT_EQ(GetKeyMask(), KeyState());
  // The desktop was given this window as its focus, so it lets go of it before the window is
  // deleted.
  desktop->SetFocus(nullptr);
  delete w;
}

TEST_F(PlotSupport, RecordsLayOutTheirFields) {
  UiTextRecord text;
  MakeUiTextRecord(&text, 0xFFFFFF, 7);
  EXPECT_EQ(std::u16string(), std::u16string(text.text)) << "an id without a text";
  EXPECT_EQ(7, text.value);
  NumViewCellRecord cell;
  MakeNumViewCellRecord(&cell, WindowGeometry{1, 2, 3, 4}, WindowGeometry{5, 6, 7, 8}, 3, 0x1234, true);
  // The word is packed from the top: the flag in bit 31, the value from bit 8 up, the kind in the
  // low byte. Here 1, 0x1234 and 3 give 0x80123403.
  EXPECT_EQ(0x80123403u, cell.word);
  EXPECT_EQ(3, cell.kind);
  EXPECT_EQ(8, cell.rect2.height);
  // The value has 24 bits but only 23 fit between the kind and the flag; its top bit is dropped
  // and does not turn the flag on.
  MakeNumViewCellRecord(&cell, {}, {}, 9, 0x00FFFFFF, false);
  EXPECT_EQ(0x7FFFFF09u, cell.word) << "the flag's bit is the flag's alone";
  uint8_t record[64] = {};
  int32_t n = 0;
  const uint8_t* entries = nullptr;
  ViewDataBlock(record, &n, &entries);
  // Even a record of zero bytes gives 8, with the entries starting 12 bytes into the record.
  EXPECT_EQ(8, n);
  EXPECT_EQ(record + 12, entries);
  RecordStream stream;
  stream.mode = STREAM_READ;
  EXPECT_TRUE(IsReading(&stream));
  stream.mode = 1;
  EXPECT_FALSE(IsReading(&stream));
}

TEST_F(PlotSupport, SolveNearAndRefineOnXSquaredMinusTwo) {
  UseCore();
  // The services are global to the process, so the present ones are copied here and put back at
  // the end, or later tests would run with the language's.
  const ParserServices parser = CurrentParserServices();
  const PrintServices print = CurrentPrintServices();
  InstallLanguageServices();
  // A user variable stands in for X, whose home value the test's core does not hold.
  StoreNamedReal(u"XV", Num("0"));
  CalcValue* definition = ParseText(u"XV^2-2", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ASSERT_NE(nullptr, definition);
  // Holds a reference for the whole test, as the context only carries the pointer; the release
  // near the end matches it.
  ValueAddRef(definition);
  SolveStepContext context;
  context.definition = definition;
  context.variable = u"XV";
  BcdReal root{};
  int32_t status = -1;
  // The two starting points enclose the root: the function is -1 at 1 and 2 at 2.
  SolveNear(&context, Num("1"), Num("2"), &root, &status);
  EXPECT_EQ(0, status);
  // Compared word for word, so all twelve digits of the root must agree and no tolerance hides an
  // error in the last one.
  EXPECT_TRUE(SameWords(Num("1.41421356237"), root)) << root;
  // True means that the context took over a new value. It then holds the root and the function's
  // value there, so asking again with the same root answers false.
  EXPECT_TRUE(RefineSolution(&context, root));
  EXPECT_TRUE(SameWords(root, context.value));
  EXPECT_TRUE(BcdIsFinite(&context.functionValue));
  EXPECT_FALSE(RefineSolution(&context, root)) << "nothing changed";
  EXPECT_TRUE(RefineSolution(&context, Num("-1")));
  // At -1 the function is 1 - 2 = -1, so the stored result must have been worked out again for the
  // new value.
  EXPECT_TRUE(SameWords(Num("-1"), context.functionValue));
  ValueRelease(definition);
  // The variable lives in the calculator's home, not in the test, and is removed so that nothing
  // stays behind.
  DeleteUserVariable(core.get(), FindUserVariable(core.get(), u"XV"));
  SetParserServices(&parser);
  SetPrintServices(&print);
}

// The candidates by brute force in doubles: every grid angle near the point's angle or half a turn
// from it, the smallest |r − modulus| winning, ties to the nearer angle.
double BruteForceTheta(double x, double y, double step, bool radiusIsTheta) {
  const double pi = 3.14159265358979, a = std::atan2(y, x), m = std::hypot(x, y);
  double best = 0, bestDr = 1e300, bestDa = 1e300;
  // With a step of 0.1 the grid runs from -20 to 20, well past the angles from -2 pi to 2 pi that
  // can be near the point or half a turn from it.
  for (int k = -200; k <= 200; ++k) {
    const double theta = k * step;
    // Near means within half a step; the 1e-12 keeps an angle exactly between two grid points from
    // being lost to rounding. Half a turn counts because a negative radius reaches the point from
    // the opposite side.
    const bool near = std::fabs(theta - a) <= step / 2 + 1e-12 || std::fabs(theta - a - pi) <= step / 2 + 1e-12 ||
                      std::fabs(theta - a + pi) <= step / 2 + 1e-12;
    if (!near) continue;
    const double r = radiusIsTheta ? theta : 2.0, dr = std::fabs(r - m), da = std::fabs(theta - a);
    // With R=2 all candidates have the same radius error, so the nearer angle decides. With R=θ
    // and the point (0, -1), both -1.6 and 1.6 are candidates; the errors are 2.6 and 0.6, so 1.6
    // wins.
    if (dr < bestDr - 1e-9 || (std::fabs(dr - bestDr) <= 1e-9 && da < bestDa)) best = theta, bestDr = dr, bestDa = da;
  }
  return best;
}

TEST_F(PlotSupport, MatchPolarPointAgainstABruteForceSearch) {
  UseCore();
  const ParserServices parser = CurrentParserServices();
  const PrintServices print = CurrentPrintServices();
  InstallLanguageServices();
  StoreNamedReal(u"TV", Num("0"));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coordinate(-4000, 4000);
  // One constant radius, where only the tie rule decides, and one that grows with the angle, where
  // the radius error does.
  for (const char16_t* text : {u"2", u"TV"}) {
    CalcValue* definition = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ASSERT_NE(nullptr, definition);
    ValueAddRef(definition);
    Grapher::PolarMatchContext context;
    context.definition = definition;
    context.variable = u"TV";
    context.thetaMin = Num("0");
    // Start and step must match the grid k * 0.1 of the brute-force search, or the two would
    // choose from different angles.
    context.thetaStep = Num("0.1");
    for (int i = 0; i < 40; ++i) {
      const int xi = coordinate(rng), yi = coordinate(rng);
      BcdReal x = IntToBcdValue(xi), y = IntToBcdValue(yi), thousand = IntToBcdValue(1000);
      // The division is done in decimal, so a coordinate such as 1234 becomes exactly 1.234 and
      // carries no binary rounding into the match.
      BcdDivRound(&x, &thousand, &x);
      BcdDivRound(&y, &thousand, &y);
      Grapher::PolarMatch match;
      ASSERT_TRUE(Grapher::MatchPolarPoint(context, x, y, &match));
      const double want = BruteForceTheta(xi / 1000.0, yi / 1000.0, 0.1, text[0] == u'T');
      char16_t shown[40];
      CalcState::FormatReal(core.get(), &match.theta, shown, 40);
      double got = 0;
      {
        std::string ascii;
        // The calculator prints its own minus sign and a small capital E for the exponent; strtod
        // knows neither, so both are turned into ASCII first.
        for (const char16_t* p = shown; *p; ++p) ascii += *p == u'\u2212' ? '-' : *p == u'\u1D07' ? 'E' : char(*p);
        got = std::strtod(ascii.c_str(), nullptr);
      }
      // The tolerance is far below the step of 0.1, so a match on a neighbouring grid angle fails.
      EXPECT_NEAR(want, got, 1e-9) << (text[0] == u'2' ? "R=2" : "R=θ") << " at " << xi << "," << yi;
    }
    ValueRelease(definition);
  }
  Grapher::PolarMatchContext none;
  Grapher::PolarMatch untouched;
  EXPECT_FALSE(Grapher::MatchPolarPoint(none, Num("0"), Num("0"), &untouched)) << "the origin has no angle";
  DeleteUserVariable(core.get(), FindUserVariable(core.get(), u"TV"));
  SetParserServices(&parser);
  SetPrintServices(&print);
}

// The sub-form's events in order, with the tools' callbacks recorded.
std::vector<std::string> g_subform;
const Grapher::SubFormRecord kRecordingSubForm = [] {
  Grapher::SubFormRecord r;
  // Logs first and then answers, so the log is never empty at the test. It refuses only when a
  // test has put "refuse" at the front.
  r.accepts = [](Grapher::CPlotModel*) { return g_subform.push_back("accepts"), !g_subform.empty() && g_subform[0] != "refuse"; };
  r.accepted = [](Grapher::CPlotModel*) { g_subform.push_back("accepted"); };
  r.entry.action = [](Grapher::CPlotModel*, int32_t i) { g_subform.push_back("action " + std::to_string(i)); };
  r.entry.afterAction = [](Grapher::CPlotModel*) { g_subform.push_back("after"); };
  r.entry.preview = [](Grapher::CPlotModel*, int32_t i, int32_t final) {
    g_subform.push_back("preview " + std::to_string(i) + " " + std::to_string(final));
  };
  r.entry.enterAllowed = [](Grapher::CPlotModel*, int32_t i) { return i != 3; };
  // Offers four rows, 0 to 3. With an empty log row 2 is to be selected, otherwise row 4, one past
  // the last.
  r.entry.rows = [](Grapher::CPlotModel*, int32_t* count, int32_t* initial) {
    *count = 4;
    *initial = g_subform.empty() ? 2 : 4;
  };
  return r;
}();

TEST_F(PlotSupport, SubFormEvents) {
  using namespace Grapher;
  g_subform.clear();
  // One state serves all the events below, so their order matters: the choice marks it as closing,
  // and that mark stays.
  SubFormState state{&kRecordingSubForm, nullptr, false, [](CChoose2*) { g_subform.push_back("close"); }};
  EXPECT_TRUE(AcceptSubForm(&state));
  EXPECT_EQ((std::vector<std::string>{"accepts", "accepted"}), g_subform);
  g_subform.clear();
  SubFormEvent(&state, nullptr, SUBFORM_MOVED, 1);
  EXPECT_EQ((std::vector<std::string>{"preview 1 0"}), g_subform);
  g_subform.clear();
  SubFormEvent(&state, nullptr, SUBFORM_CHOSEN, 2);
  // The chooser closes before the action runs, so the action does not work beneath an open list;
  // the preview comes last, with its final argument at 1 instead of 0.
  EXPECT_EQ((std::vector<std::string>{"close", "action 2", "after", "preview 2 1"}), g_subform);
  g_subform.clear();
  SubFormEvent(&state, nullptr, SUBFORM_MOVED, 1);
  EXPECT_TRUE(g_subform.empty()) << "no preview while closing";
  // Tests of a row are still answered while closing; only the preview is held back. Row 3 is the
  // one the record refuses.
  EXPECT_EQ(1, SubFormEvent(&state, nullptr, SUBFORM_ENTER_TEST, 2));
  EXPECT_EQ(0, SubFormEvent(&state, nullptr, SUBFORM_ENTER_TEST, 3));
  SubFormRows rows;
  SubFormEvent(&state, nullptr, SUBFORM_ROWS, 0, &rows);
  EXPECT_EQ(4, rows.count);
  EXPECT_EQ(2, rows.initial);
  // Any entry makes the log non-empty, so the record now asks for row 4 of 4.
  g_subform = {"x"};
  SubFormEvent(&state, nullptr, SUBFORM_ROWS, 0, &rows);
  EXPECT_EQ(-1, rows.initial) << "a row beyond the count is not selected";
  // A refusing acceptance test flashes before any chooser opens.
  g_subform = {"refuse"};
  // The counter may already hold flashes from before, so only the difference is checked.
  const int32_t flashes = Doubles().errorFlashes;
  SubFormState refused{&kRecordingSubForm, nullptr, false, nullptr};
  EXPECT_FALSE(AcceptSubForm(&refused));
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
  // The refusal stops the sequence: "accepted" is missing from the log.
  EXPECT_EQ((std::vector<std::string>{"refuse", "accepts"}), g_subform);
}

}  // namespace plotsupport_test
