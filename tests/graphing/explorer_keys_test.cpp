// The explorers' keys as tables of (state before, keys, state after), compared as the state
// blocks' bytes, and their test modes step by step with fixed draws.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "apps/graphing/linexplore/linexplore.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"

namespace {

using linexapp::LinExpState;
using quadexapp::QuadExpState;
using trigex::TrigExpState;

// Comparing the stored blocks checks every saved field at once, so a key that changes something it
// should not fails its case too. The array starts as zeros, which makes bytes that the store
// leaves alone compare equal.
std::array<uint8_t, 32> Bytes(const LinExpState& s) {
  std::array<uint8_t, 32> b{};
  linexapp::StoreLinExp(s, b.data());
  return b;
}
std::array<uint8_t, 52> Bytes(const TrigExpState& s) {
  std::array<uint8_t, 52> b{};
  trigex::StoreTrigExp(s, b.data());
  return b;
}
std::array<uint8_t, 40> Bytes(const QuadExpState& s) {
  std::array<uint8_t, 40> b{};
  quadexapp::StoreQuadExp(s, b.data());
  return b;
}

// The level is given as stored, counting from 0. Fields without a parameter, such as the targets,
// keep the struct's defaults in both the state before and the state after.
LinExpState Lin(int a, int b, int level, int graph, int changed = 0, int test = 0, int increment = 0) {
  LinExpState s;
  s.a = a;
  s.b = b;
  s.level = level;
  s.graphControls = uint8_t(graph);
  s.changed = uint8_t(changed);
  s.test = test;
  s.increment = increment;
  return s;
}

// Keys 2 and 12 raise and lower, 7 and 8 move left and right, and 45 and 50 shrink and grow the
// slope. In equation mode 7 and 8 choose the term instead.
TEST(ExplorerKeys, LineKeysMoveTheLineByTheirTable) {
  struct Case {
    const char* what;
    LinExpState before;
    std::vector<int> keys;
    LinExpState after;
    int termAfter;
  };
  // Two cases traced: 7 and then 45 take the slope from 10 to 5 and to 3. In equation mode 8, 7,
  // 2, 2, 12 select b, return to a, then go 20, 50 and back to 20. A step that would pass 50 is
  // refused as a whole, not clamped, yet it still sets the changed byte.
  const Case cases[] = {
      {"level 1: intercept keys do nothing", Lin(10, 0, 0, 1), {2, 12}, Lin(10, 0, 0, 1), 0},
      {"graph 2 12 7 45 8 50", Lin(10, 0, 1, 1), {2}, Lin(10, 10, 1, 1, 1), 0},
      {"graph 12 twice", Lin(10, 0, 1, 1), {12, 12}, Lin(10, -20, 1, 1, 1), 0},
      {"graph 7 45", Lin(10, 0, 1, 1), {7, 45}, Lin(3, 0, 1, 1, 1), 0},
      {"graph 8 50 from 20", Lin(20, 0, 1, 1), {8, 50}, Lin(50, 0, 1, 1, 1), 0},
      {"graph intercept stops inside -50..50", Lin(10, 40, 1, 1, 0, 0, 1), {2}, Lin(10, 40, 1, 1, 1, 0, 1), 0},
      {"graph Incr .5", Lin(10, 0, 1, 1, 0, 0, 2), {2, 2, 2}, Lin(10, 15, 1, 1, 1, 0, 2), 0},
      {"test runs: step .5 whatever the increment", Lin(10, 0, 1, 1, 0, 1, 1), {2}, Lin(10, 5, 1, 1, 1, 1, 1), 0},
      {"equation: right selects b, up raises it", Lin(10, 0, 1, 0), {8, 2}, Lin(10, 10, 1, 0, 1), 1},
      {"equation: back to a, up and down", Lin(10, 0, 1, 0), {8, 7, 2, 2, 12}, Lin(20, 0, 1, 0, 1), 0},
      {"equation: down from 1 gives 0", Lin(1, 0, 1, 0), {12}, Lin(0, 0, 1, 0, 1), 0},
      {"27 turns the sign", Lin(-5, 0, 1, 1), {27}, Lin(5, 0, 1, 1, 1), 0},
      {"answered: keys do nothing", Lin(10, 0, 1, 1, 0, 3), {2, 27, 8}, Lin(10, 0, 1, 1, 0, 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinExpState s = c.before;
    // The cursor belongs to the caller and is not part of the stored state, so it is checked apart
    // from the bytes.
    int32_t term = 0;
    for (int k : c.keys) linexapp::LinExpKeyAction(s, term, k);
    EXPECT_EQ(Bytes(s), Bytes(c.after));
    EXPECT_EQ(term, c.termAfter);
  }
  LinExpState s = Lin(10, 0, 1, 1);
  int32_t term = 0;
  // Key 55 does not reset anything itself here; it returns a code that asks for confirmation.
  EXPECT_EQ(linexapp::LinExpKeyAction(s, term, 55), linexapp::LIN_KEY_CONFIRM_RESET);
  s.test = 1;
  EXPECT_EQ(linexapp::LinExpKeyAction(s, term, 55), linexapp::LIN_KEY_UNHANDLED);  // no reset in a test
  EXPECT_EQ(linexapp::LinExpKeyAction(s, term, 60), linexapp::LIN_KEY_COPY);
  EXPECT_EQ(linexapp::LinExpKeyAction(s, term, 4), linexapp::LIN_KEY_CANCEL);
}

// Has no parameter for the increment; the loop below sets it on both states.
TrigExpState Trig(int a, int b, int c, int d, int level, int eq, int origin, int changed = 0, int test = 0) {
  TrigExpState s;
  s.a = a;
  s.b = b;
  s.c = c;
  s.d = d;
  s.level = level;
  s.equationMode = uint8_t(eq);
  s.origin = uint8_t(origin);
  s.changed = uint8_t(changed);
  s.test = test;
  return s;
}

// With origin set the arrows move the curve, changing c and d; without it they stretch it,
// changing b and a. The increments 0, 1 and 2 step c by 20, 30 and 45 degrees.
TEST(ExplorerKeys, SineKeysByTheirTable) {
  struct Case {
    const char* what;
    TrigExpState before;
    int increment;
    std::vector<int> keys;
    TrigExpState after;
    int cursorAfter;
  };
  // From c = 700 a step of 45 would reach 745, past 720, so c stays. In the fourth case b is
  // already at its lower limit of 3, but the cursor still moves to b. At stored level 3 the cursor
  // skips c, so it runs 0, 1, 3 and back to 0. Moving the cursor is enough to set the changed
  // byte, unlike a swallowed code.
  const Case cases[] = {
      {"Orig 45: key 7 leaves 700", Trig(10, 10, 700, 0, 4, 0, 1), 2, {7}, Trig(10, 10, 700, 0, 4, 0, 1, 1), 0},
      {"Orig 45: key 8 from 700", Trig(10, 10, 700, 0, 4, 0, 1), 2, {8}, Trig(10, 10, 655, 0, 4, 0, 1, 1), 0},
      {"Orig: up and down move d", Trig(10, 10, 0, 29, 4, 0, 1), 0, {2, 2, 12}, Trig(10, 10, 0, 29, 4, 0, 1, 1), 0},
      {"Extr: 8 at b = 3 keeps 3, marks changed", Trig(10, 3, 0, 0, 4, 0, 0), 0, {8}, Trig(10, 3, 0, 0, 4, 0, 0, 1), 1},
      {"Extr: 50 and 45 move a", Trig(30, 10, 0, 0, 4, 0, 0), 0, {50, 45, 45}, Trig(28, 10, 0, 0, 4, 0, 0, 1), 0},
      {"Extr: 7 raises b, cursor back", Trig(10, 50, 0, 0, 4, 0, 0), 0, {7}, Trig(10, 50, 0, 0, 4, 0, 0, 1), 3},
      {"level 4: cursor a b d a", Trig(10, 10, 0, 0, 3, 1, 1), 0, {8, 8, 8}, Trig(10, 10, 0, 0, 3, 1, 1, 1), 0},
      {"level 4: right twice is d", Trig(10, 10, 0, 0, 3, 1, 1), 0, {8, 8, 2}, Trig(10, 10, 0, 1, 3, 1, 1, 1), 3},
      {"level 4: left from a is d", Trig(10, 10, 0, 0, 3, 1, 1), 0, {7, 12}, Trig(10, 10, 0, -1, 3, 1, 1, 1), 3},
      {"level 4: left twice is b", Trig(10, 10, 0, 0, 3, 1, 1), 0, {7, 7, 2}, Trig(10, 11, 0, 0, 3, 1, 1, 1), 1},
      {"equation: c by the step", Trig(10, 10, 0, 0, 4, 1, 1), 1, {8, 8, 2, 2}, Trig(10, 10, 60, 0, 4, 1, 1, 1), 2},
      {"swallowed codes", Trig(10, 10, 0, 0, 4, 0, 1), 0, {14, 15, 64, 65, 85, 90}, Trig(10, 10, 0, 0, 4, 0, 1), 0},
      {"27", Trig(-7, 10, 0, 0, 4, 0, 1), 0, {27}, Trig(7, 10, 0, 0, 4, 0, 1, 1), 0},
      {"a key clears the pending check", Trig(10, 10, 0, 0, 4, 1, 1, 0, 0x111), 0, {14},
       Trig(10, 10, 0, 0, 4, 1, 1, 0, 0x101), 0},
      {"test over: keys do nothing", Trig(10, 10, 0, 0, 4, 1, 1, 0, 0x103), 0, {2, 27, 8},
       Trig(10, 10, 0, 0, 4, 1, 1, 0, 0x103), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrigExpState s = c.before, want = c.after;
    // Both sides get the same increment, because it is part of the compared bytes.
    s.increment = want.increment = c.increment;
    int32_t cursor = 0;
    for (int k : c.keys) trigex::TrigExpKeyAction(s, cursor, k);
    EXPECT_EQ(Bytes(s), Bytes(want));
    EXPECT_EQ(cursor, c.cursorAfter);
  }
  // Key 55 resets only with a test word of 0: during a test, or with tries counted, it does not.
  for (int test : {0, 1, 0x100, 0x103}) {
    TrigExpState s = Trig(10, 10, 0, 0, 4, 0, 1, 0, test);
    int32_t cursor = 0;
    const trigex::TrigKeyResult r = trigex::TrigExpKeyAction(s, cursor, 55);
    EXPECT_EQ(r == trigex::TRIG_KEY_CONFIRM_RESET, test == 0) << test;
  }
}

// The level and the easy flag stay at their defaults. The step is an index, not an amount: 0, 1
// and 2 stand for 10, 20 and 5 tenths.
QuadExpState Quad(int a, int h, int v, int graph, int step = 0, int changed = 0, int test = 0) {
  QuadExpState s;
  s.a = a;
  s.h = h;
  s.v = v;
  s.graphMode = uint8_t(graph);
  s.step = step;
  s.changed = uint8_t(changed);
  s.test = test;
  return s;
}

// Unlike the line and the sine, a key that has no effect at a limit leaves the changed byte at 0.
// Key 55 restores the defaults at once, without asking first.
TEST(ExplorerKeys, ParabolaKeysByTheirTable) {
  struct Case {
    const char* what;
    QuadExpState before;
    std::vector<int> keys;
    QuadExpState after;
    int cursorAfter;
  };
  // With step index 1, v goes 20, 40, 60 and stays there, since 80 lies past the limit of 70. With
  // index 2, key 7 three times and 8 once take h to 15 and back to 10. On a, "up" means a larger
  // magnitude, so -3 becomes -5.
  const Case cases[] = {
      {"50 at a = 5 stays", Quad(50, 0, 0, 1), {50}, Quad(50, 0, 0, 1), 0},
      {"45 at 0.1 gives 0, then nothing", Quad(1, 0, 0, 1), {45}, Quad(0, 0, 0, 1, 0, 1), 0},
      {"45 at 0 stays", Quad(0, 0, 0, 1), {45, 45}, Quad(0, 0, 0, 1), 0},
      {"50 at 0 gives 0.1", Quad(0, 0, 0, 1), {50}, Quad(1, 0, 0, 1, 0, 1), 0},
      {"50 keeps the sign", Quad(-3, 0, 0, 1), {50}, Quad(-5, 0, 0, 1, 0, 1), 0},
      {"graph step 2: v stops at 6", Quad(10, 0, 0, 1, 1), {2, 2, 2, 2}, Quad(10, 0, 60, 1, 1, 1), 0},
      {"graph 7 and 8 move h", Quad(10, 0, 0, 1, 2), {7, 7, 7, 8}, Quad(10, 10, 0, 1, 2, 1), 0},
      {"equation: cursor a h v, up on v", Quad(10, 0, 0, 0), {8, 8, 2}, Quad(10, 0, 10, 0, 0, 1), 2},
      {"equation: previous from a is v", Quad(10, 0, 0, 0), {7, 12}, Quad(10, 0, -10, 0, 0, 1), 2},
      {"equation: up on a is a magnitude step", Quad(10, 0, 0, 0), {2}, Quad(20, 0, 0, 0, 0, 1), 0},
      {"27", Quad(10, 0, 0, 1), {27}, Quad(-10, 0, 0, 1, 0, 1), 0},
      {"test over: only 4 and the default", Quad(10, 0, 0, 1, 0, 0, 3), {2, 27, 55}, Quad(10, 0, 0, 1, 0, 0, 3), 0},
      {"55 with no test: the defaults", Quad(-20, 15, 30, 0, 2), {55}, QuadExpState{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuadExpState s = c.before;
    int32_t cursor = 0;
    for (int k : c.keys) quadexapp::QuadExpKeyAction(s, cursor, k);
    EXPECT_EQ(Bytes(s), Bytes(c.after));
    EXPECT_EQ(cursor, c.cursorAfter);
  }
  QuadExpState s;
  int32_t cursor = 0;
  EXPECT_EQ(quadexapp::QuadExpKeyAction(s, cursor, 4), quadexapp::QUAD_KEY_CLOSE);
  s.test = 3;
  // Closing must work in a finished test as well, where the other keys are dead.
  EXPECT_EQ(quadexapp::QuadExpKeyAction(s, cursor, 4), quadexapp::QUAD_KEY_CLOSE);
}

// The low bits of the test word hold the mode, 1 while running and 3 when over, and the tries are
// counted from bit 8 up.
TEST(ExplorerTestModes, LineChecksCountATryOnlyAfterAChange) {
  LinExpState s;
  linexapp::NewLinProblem(s, 16 * 600 + 3);  // slope -5, intercept 600 / 100 · 5 - 50 = -20
  EXPECT_EQ(s.targetA, -5);
  EXPECT_EQ(s.targetB, -20);
  EXPECT_FALSE(linexapp::CheckLinExp(s));
  EXPECT_EQ(s.test >> 8, 1);
  EXPECT_FALSE(linexapp::CheckLinExp(s));
  EXPECT_EQ(s.test >> 8, 1);  // nothing changed since
  s.a = -5;
  s.b = -20;
  // The test writes the fields directly, so it has to set the changed byte that a key would have
  // set; without it the check would not count as a new try.
  s.changed = 1;
  EXPECT_TRUE(linexapp::CheckLinExp(s));
  // Two tries and the finished mode: 2·256 + 3 = 515.
  EXPECT_EQ(s.test, 2 << 8 | 3);
  LinExpState t;
  linexapp::NewLinProblem(t, 5);
  linexapp::AnswerLinExp(t);
  EXPECT_EQ(t.test, 3);  // answered, count cleared
  EXPECT_EQ(t.a, t.targetA);
  EXPECT_EQ(t.b, t.targetB);
}

int g_r;
// The draws are passed as plain function pointers, which can't carry data, so the fixed numbers
// live in globals.
int32_t FixedR() { return g_r; }
std::vector<int> g_draws;
size_t g_next;
// Starts over at the end of the list. The list must not be empty, and a test that replaces it has
// to set g_next back to 0.
int32_t Sequence() { return g_draws[g_next++ % g_draws.size()]; }

TEST(ExplorerTestModes, SineLevelsFixTheUntestedTargetsAndChecksJudgeOnPaint) {
  for (int level = 0; level < 5; ++level) {
    TrigExpState s;
    // Adding 4 modulo 5 gives the level before: to arrive at 0 the state starts at 4, which also
    // tests the wrap.
    s.level = (level + 4) % 5;  // the level key moves on to `level`
    g_r = 19;
    int32_t cursor = 2;
    trigex::NextTrigLevel(s, cursor, FixedR);
    EXPECT_EQ(s.level, level);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(s.test, 1);
    // A draw r becomes 3r - 30 tenths: 19 gives 27, and the 5 used further down gives -15.
    EXPECT_EQ(s.targetA, 27);
    // A parameter that the level does not ask for keeps its neutral target: 10 for b, 0 for c and
    // d. So b is asked from level 1, c at 2 and 4, d from 3.
    EXPECT_EQ(s.targetB, level == 0 ? 10 : 45);
    EXPECT_EQ(s.targetC, level == 2 || level == 4 ? 200 : 0);
    EXPECT_EQ(s.targetD, level >= 3 ? 27 : 0);
  }
  TrigExpState s;
  s.level = 0;
  g_r = 5;  // a = -15
  trigex::StartTrigTest(s, FixedR);
  EXPECT_EQ(s.equationMode, 1);
  // CheckTrig counts the try and sets the pending bit 0x10, and JudgeTrig compares the values and
  // ends the test if they match. The window calls the judging while painting, so the two are
  // separate steps here.
  trigex::CheckTrig(s);
  trigex::JudgeTrig(s);
  EXPECT_EQ(s.test, 0x111);  // one try, pending, still running
  s.changed = 0;            // the paint's wrong answer
  // Clears the pending bit by hand, standing in for the window that has shown its answer.
  s.test &= ~0x10;
  trigex::CheckTrig(s);     // twice without a key: no second try
  EXPECT_EQ(s.test >> 8, 1);
  EXPECT_EQ(s.checkShown, 1);
  s.a = -15;
  s.changed = 1;
  // The remaining targets are set to the state's own values, so a = -15 alone decides the result.
  s.targetB = 10;
  s.targetC = s.targetD = 0;
  trigex::CheckTrig(s);
  trigex::JudgeTrig(s);
  // Both low bits set means the test is over; the pending bit is left out of this comparison.
  EXPECT_EQ(s.test & 3, 3);
  EXPECT_EQ(s.test >> 8, 2);  // the count of tries stays
}

TEST(ExplorerTestModes, ParabolaTargetsLieInTheirRangesAndLevelFourNeedsAllThree) {
  for (int easy : {1, 0})
    for (int r = 0; r < 20; ++r) {
      QuadExpState s;
      s.easy = uint8_t(easy);
      // The first number varies over its whole range, while the others give later draws something
      // different to use. Both draw arguments read from this one list.
      g_draws = {r, 0, 5, 10, 15, 19, 13};
      g_next = 0;
      int32_t cursor = 0;
      quadexapp::NewQuadTest(s, cursor, Sequence, Sequence);
      EXPECT_GE(s.targetH, -50);
      EXPECT_LE(s.targetH, 50);
      EXPECT_GE(s.targetV, -70);
      EXPECT_LE(s.targetV, 70);
      EXPECT_NE(s.targetA, 50);
      if (easy) EXPECT_EQ(s.targetH % 10, 0);
      // Outside the easy mode the target h is always negative, and the step becomes 5 tenths to
      // reach such values.
      if (!easy) EXPECT_LE(s.targetH, -5);
      EXPECT_EQ(s.step, easy ? 0 : 2);
      // The block begins with a, low byte first, so a small value can be read from byte 0.
      EXPECT_EQ(Bytes(s)[0], 10);  // a := 1
      EXPECT_EQ(s.graphMode, 0);
    }
  QuadExpState s;
  g_draws = {10, 17, 3};  // h 50, v 70, a index 3 (-0.5)
  g_next = 0;
  int32_t cursor = 0;
  // The targets take their draws in the order h, v, a; changing that order in the code would
  // change what these three numbers mean.
  quadexapp::NewQuadTest(s, cursor, Sequence, Sequence);
  EXPECT_EQ(s.targetH, 50);
  EXPECT_EQ(s.targetV, 70);
  EXPECT_EQ(s.targetA, -5);
  EXPECT_FALSE(quadexapp::CheckQuad(s));
  EXPECT_EQ(s.test >> 8, 1);
  EXPECT_FALSE(quadexapp::CheckQuad(s));  // no change since: no try
  EXPECT_EQ(s.test >> 8, 1);
  s.a = -5;
  s.changed = 1;
  // This wrong check still counts as the second try, because the changed byte was set, so the
  // right one below is the third.
  EXPECT_FALSE(quadexapp::CheckQuad(s));  // one matching parameter is not enough at level 4
  s.h = 50;
  s.v = 70;
  s.changed = 1;
  EXPECT_TRUE(quadexapp::CheckQuad(s));
  EXPECT_EQ(s.test, 3 << 8 | 3);
  EXPECT_EQ(s.checked, 0);
}

}  // namespace

namespace {

// A block from a file may hold any bytes: each value comes back inside its range, so the integer
// curve formulas cannot overflow and the tables are never read outside.
TEST(ExplorerStates, StoredValuesOutOfRangeAreBroughtIntoRange) {
  // 52 bytes is the longest of the three blocks, so the shorter states can be loaded from the
  // front of the same array.
  std::array<uint8_t, 52> wild{};
  for (size_t i = 0; i + 4 <= 52; i += 4) {
    // Words alternate between the largest and the smallest value, so neighbouring fields are
    // pushed to opposite ends of their ranges.
    const int32_t v = (i / 4) % 2 ? INT32_MIN : INT32_MAX;
    // Writes the low byte first, the order in which the states are stored, whatever the host's own
    // byte order.
    for (int k = 0; k < 4; ++k) wild[i + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
  }
  const LinExpState l = linexapp::LoadLinExp(wild.data());
  EXPECT_EQ(std::vector<int>({l.a, l.b, l.level, l.targetA, l.targetB, l.increment}),
            std::vector<int>({50, -50, 1, 50, -50, 2}));
  EXPECT_EQ(l.test, 0);  // INT32_MIN: no mode bits, no tries
  // The lower limits of b and its target differ: the same smallest value gives 3 for b but 0 for
  // targetB.
  const TrigExpState t = trigex::LoadTrigExp(wild.data());
  EXPECT_EQ(std::vector<int>({t.a, t.b, t.c, t.d, t.level, t.targetA, t.targetB, t.targetC, t.targetD, t.increment}),
            std::vector<int>({30, 3, 720, -30, 4, 30, 0, 720, -30, 2}));
  const QuadExpState q = quadexapp::LoadQuadExp(wild.data());
  EXPECT_EQ(std::vector<int>({q.a, q.h, q.v, q.level, q.targetA, q.targetH, q.targetV, q.step}),
            std::vector<int>({50, -50, 70, 0, -50, 50, -70, 2}));
  std::array<uint8_t, 40> odd{};
  odd[0] = 4;  // a = 0.4 is no table value: the next one up
  EXPECT_EQ(quadexapp::LoadQuadExp(odd.data()).a, 5);
}

}  // namespace
