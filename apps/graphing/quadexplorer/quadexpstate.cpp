// The parabola explorer's state block and the rules of its keys, pen and test.
#include <cstdlib>

#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "core/calcstate.h"
#include "numbers/dcboperationsc.h"
#include "numbers/rng.h"

namespace quadexapp {

// Read through LoadQuadExp, so the positions follow its layout: nine words of four bytes, then
// four single-byte flags, 40 bytes in all.
const uint8_t QUAD_EXP_DEFAULT[QUAD_EXP_STATE_BYTES] = {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
                                                        0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
// In tenths, ascending, with 0 at index 7. AIndex, MagnitudeDown and QuadPinch rely on that order
// and on the place of the zero.
const int32_t A_VALUES[15] = {-50, -20, -10, -5, -3, -2, -1, 0, 1, 2, 3, 5, 10, 20, 50};

QuadExpState LoadQuadExp(const uint8_t* p) {
  QuadExpState s;
  int32_t* words[9] = {&s.a, &s.h, &s.v, &s.level, &s.test, &s.targetA, &s.targetH, &s.targetV, &s.step};
  for (uint32_t i = 0; i < 9; ++i) *words[i] = GetWord(p, 4 * i);
  s.checked = p[36];
  s.easy = p[37];
  s.graphMode = p[38];
  s.changed = p[39];
  // A block from a file may hold anything: every value into its range, a onto its table.
  const int32_t m = AIndex(std::abs(Within(s.a, -50, 50)));
  // The size is rounded up to a table entry and the sign put back: -7 finds 10 at index 12 and
  // becomes -10.
  s.a = s.a < 0 ? -A_VALUES[m] : A_VALUES[m];
  s.h = Within(s.h, -50, 50);
  s.v = Within(s.v, -70, 70);
  s.level = Within(s.level, 0, 3);
  s.test = StoredTestWord(s.test) & ~0x10;
  s.targetA = Within(s.targetA, -50, 50);
  s.targetH = Within(s.targetH, -50, 50);
  s.targetV = Within(s.targetV, -70, 70);
  if (s.step < 0 || s.step > 2) s.step = 2;  // any other index counts as 0.5
  return s;
}

// The word order and flag offsets must match LoadQuadExp. Nothing is range checked here; that
// happens on loading.
void StoreQuadExp(const QuadExpState& s, uint8_t* p) {
  const int32_t words[9] = {s.a, s.h, s.v, s.level, s.test, s.targetA, s.targetH, s.targetV, s.step};
  for (uint32_t i = 0; i < 9; ++i) PutWord(p, 4 * i, words[i]);
  p[36] = s.checked;
  p[37] = s.easy;
  p[38] = s.graphMode;
  p[39] = s.changed;
}

// Expects a magnitude. As the entries below index 7 are negative, the result is 7 to 14: 4 gives
// 11, the index of 5, and anything above 50 gives 14.
int32_t AIndex(int32_t m) {
  for (int32_t i = 1; i < 15; ++i)
    if (A_VALUES[i] >= m) return i;
  return 14;
}

// An entry of the table moves on by one, 5 to 10, while a value between entries only rounds up, 4
// to 5. The end stays put at 50, and 0 goes to 1.
int32_t MagnitudeUp(int32_t a) {
  const int32_t i = AIndex(std::abs(a));
  const int32_t m = A_VALUES[i < 14 && A_VALUES[i] == std::abs(a) ? i + 1 : i];
  return a < 0 ? -m : m;
}

// The sign is lost at zero: -1 goes down to 0, and MagnitudeUp then leads to 1, not back to -1.
int32_t MagnitudeDown(int32_t a) {
  const int32_t i = AIndex(std::abs(a));
  const int32_t m = i > 7 ? A_VALUES[i - 1] : 0;
  return a < 0 ? -m : m;
}

namespace {
int32_t Mode(const QuadExpState& s) { return s.test & QUAD_MODE_MASK; }
int32_t StepTenths(const QuadExpState& s) { return s.step == 0 ? 10 : s.step == 1 ? 20 : 5; }
// A move past the bound is dropped, not cut short: 65 plus 10 against a bound of 70 stays 65. The
// changed flag is set only by a real move, since CheckQuad counts an attempt only when it is set.
void Bounded(QuadExpState& s, int32_t& field, int32_t by, int32_t bound) {
  const int32_t n = field + by;
  if (n < -bound || n > bound) return;
  if (n != field) s.changed = 1;
  field = n;
}
void SetA(QuadExpState& s, int32_t a) {
  if (a != s.a) s.changed = 1;
  s.a = a;
}
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

void ResetQuadExp(QuadExpState& s) { s = LoadQuadExp(QUAD_EXP_DEFAULT); }

// Closing is tested before the mode, so it works even after a test is over, when the other keys
// fall through to the default handling. With graphMode set the keys move the curve itself;
// otherwise they change the parameter under the cursor, 0 for a, 1 for h and 2 for v.
QuadKeyResult QuadExpKeyAction(QuadExpState& s, int32_t& cursor, int32_t key) {
  if (key == 4) return QUAD_KEY_CLOSE;
  if (Mode(s) == QUAD_OVER) return QUAD_KEY_DEFAULT;
  const int32_t st = StepTenths(s);
  switch (key) {
    case 27: SetA(s, -s.a); return QUAD_KEY_HANDLED;
    case 55:
      // Tests the whole word: a reset would also wipe the targets and level of a running test, so
      // the key is then swallowed.
      if (s.test == 0) {
        ResetQuadExp(s);
        cursor = 0;
      }
      return QUAD_KEY_HANDLED;
    case 60: return QUAD_KEY_COPY;
    default: break;
  }
  if (s.graphMode) {
    switch (key) {
      case 2: Bounded(s, s.v, st, 70); break;
      case 12: Bounded(s, s.v, -st, 70); break;
      case 7: Bounded(s, s.h, st, 50); break;
      case 8: Bounded(s, s.h, -st, 50); break;
      case 45: SetA(s, MagnitudeDown(s.a)); break;
      case 50: SetA(s, MagnitudeUp(s.a)); break;
      default: return QUAD_KEY_DEFAULT;
    }
    return QUAD_KEY_HANDLED;
  }
  switch (key) {
    case 2: case 12: {
      const int32_t by = key == 2 ? st : -st;
      if (cursor == 0) SetA(s, key == 2 ? MagnitudeUp(s.a) : MagnitudeDown(s.a));
      else if (cursor == 1) Bounded(s, s.h, by, 50);
      else Bounded(s, s.v, by, 70);
      return QUAD_KEY_HANDLED;
    }
    // Adding 2 steps back by one without going negative: 0 becomes 2.
    case 7: cursor = (cursor + 2) % 3; return QUAD_KEY_HANDLED;
    case 8: cursor = (cursor + 1) % 3; return QUAD_KEY_HANDLED;
    default: return QUAD_KEY_DEFAULT;
  }
}

namespace {
void LevelCursor(int32_t level, int32_t& cursor) {
  if (level == 0) cursor = 0;
  if (level == 1) cursor = 1;
  if (level == 2) cursor = 2;
}
}  // namespace

void NewQuadTest(QuadExpState& s, int32_t& cursor, int32_t (*draw20)(), int32_t (*draw14)()) {
  s.step = s.easy ? 0 : 2;
  // Values outside the window's bounds are drawn again: in easy mode a draw of 4 gives -10 and is
  // kept, while 12 gives 70 and is repeated. The generator must be able to yield a fitting value,
  // or the loop does not end.
  do s.targetH = s.easy ? 10 * draw20() - 50 : 5 * draw20() - 100;
  while (s.targetH < -50 || s.targetH > 50);
  do s.targetV = s.easy ? 10 * draw20() - 100 : 5 * draw20() - 50;
  while (s.targetV < -70 || s.targetV > 70);
  s.targetA = A_VALUES[Clamp(draw14(), 0, 13)];
  // Parameters not asked at this level get target 0, the same as the starting h and v set below.
  if (s.level == 0) s.targetH = s.targetV = 0;
  if (s.level == 1) s.targetV = 0;
  if (s.level == 2) s.targetH = 0;
  LevelCursor(s.level, cursor);
  // A plain assignment also clears the count of checks kept from bit 8 up.
  s.test = QUAD_RUNNING;
  s.a = 10;
  s.h = 0;
  s.v = 0;
  s.graphMode = 0;
  s.changed = 1;
}

void NextQuadLevel(QuadExpState& s, int32_t& cursor, int32_t (*draw20)(), int32_t (*draw14)()) {
  s.level = (s.level + 1) % 4;
  // Needs the new level already in place, because the targets and the cursor depend on it.
  if (Mode(s) == QUAD_RUNNING) NewQuadTest(s, cursor, draw20, draw14);
  if (s.level == 0) s.h = s.v = 0;
  if (s.level == 1) s.v = 0;
  if (s.level == 2) s.h = 0;
  LevelCursor(s.level, cursor);
}

// Checking again without a change is not counted and returns false. A right answer replaces only
// the mode bits, so the count survives: a third counted check takes the word to 769, and success
// makes it 771.
bool CheckQuad(QuadExpState& s) {
  if (!s.changed) {
    s.checked = 1;
    return false;
  }
  s.changed = 0;
  s.checked = 1;
  s.test += 1 << 8;
  bool right;
  switch (s.level) {
    case 0: right = s.a == s.targetA; break;
    case 1: right = s.h == s.targetH; break;
    case 2: right = s.v == s.targetV; break;
    default: right = s.a == s.targetA && s.h == s.targetH && s.v == s.targetV; break;
  }
  if (!right) return false;
  s.checked = 0;
  s.test = (s.test & ~QUAD_MODE_MASK) | QUAD_OVER;
  return true;
}

// Giving up sets the whole word to QUAD_OVER, so the count of checks is dropped, unlike after a
// right answer.
void AnswerQuad(QuadExpState& s) {
  if (Mode(s) == QUAD_OVER) return;
  s.test = QUAD_OVER;
  s.a = s.targetA;
  s.h = s.targetH;
  s.v = s.targetV;
}

namespace {
int32_t Draw(int32_t n) {
  // Used when there is no calculator state; being static, the pair is kept between calls.
  static uint32_t fallback[2] = {1, 2};
  uint32_t* state = gCalcState ? gCalcState->randomState : fallback;
  BcdReal u, k, r;
  BcdRandom(state, &u);
  IntToBcd(n, &k);
  BcdMul(&u, &k, &r);
  return BcdToInt(&r);
}
}  // namespace
int32_t QuadRandom20() { return Draw(20); }
int32_t QuadRandom14() { return Draw(14); }

// dx and dy are measured from the pen-down point, and down keeps the values from that moment, so
// rounding does not build up during a drag. Fifteen pixels make one unit, in steps of 0.5: from h
// = 0, dx = 30 gives -20. h falls as the pen goes right because the axis lies at x = -h.
void QuadDrag(QuadExpState& s, const QuadDown& down, int32_t dx, int32_t dy) {
  const int32_t h = Clamp(5 * ((down.h - 10 * dx / 15) / 5), -50, 50);
  const int32_t v = Clamp(5 * ((down.v - 10 * dy / 15) / 5), -70, 70);
  if (h != s.h || v != s.v) s.changed = 1;
  s.h = h;
  s.v = v;
}

// Counts up from 0, so the time grows with the root; 2 gives 2, and zero or less gives 0.
int32_t CeilSqrt(int64_t n) {
  int64_t r = 0;
  while (r * r < n) ++r;
  return int32_t(r);
}

void QuadPinch(QuadExpState& s, QuadDown& down, int32_t dx, int32_t dy) {
  const int32_t d = CeilSqrt(int64_t(dx) * dx + int64_t(dy) * dy);
  // A negative base means the pinch has just begun: the first distance becomes the base and leaves
  // a where it was.
  if (down.pinchBase < 0) down.pinchBase = d;
  int32_t index = AIndex(std::abs(down.a));
  // AIndex knows only magnitudes, so the signed entry is looked up here: -10 is index 2, not 12.
  // Each 15 pixels of spread then move one entry: from a = 10, a base of 40 and a distance of 72
  // go two up, to 50.
  for (int32_t i = 0; i < 15; ++i)
    if (A_VALUES[i] == down.a) index = i;
  SetA(s, A_VALUES[Clamp(index + (d - down.pinchBase) / 15, 0, 14)]);
}

}  // namespace quadexapp
