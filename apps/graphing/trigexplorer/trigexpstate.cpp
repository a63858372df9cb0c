// The sine explorer's state block, its integer curve and the rules of its keys, pen and test.
#include <cstdlib>

#include "apps/graphing/trigexplorer/trigexplorer.h"
#include "core/calcstate.h"
#include "numbers/dcboperationsc.h"
#include "numbers/rng.h"

namespace trigex {

// The layout is the one StoreTrigExp writes: eleven words from byte 0, five flag bytes at 44 to
// 48, then three bytes of padding. A new field has to be added here, in LoadTrigExp and in
// StoreTrigExp alike.
const uint8_t TRIG_EXP_DEFAULT[TRIG_EXP_STATE_BYTES] = {
    10, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0};

// A quarter wave scaled so that 256 stands for 1. It has 65 entries, not 64, because the mirrored
// quarters read index 64 itself: phase 64 looks up 128 - 64.
const int16_t SINE_TABLE[65] = {0,   6,   13,  19,  25,  31,  38,  44,  50,  56,  62,  68,  74,  80,  86,  92,  98,
                                104, 109, 115, 121, 126, 132, 137, 142, 147, 152, 157, 162, 167, 172, 176, 181, 185,
                                190, 194, 198, 202, 206, 209, 213, 216, 220, 223, 226, 229, 231, 234, 236, 239, 241,
                                243, 245, 247, 248, 250, 251, 252, 253, 254, 255, 255, 256, 256, 256};

TrigExpState LoadTrigExp(const uint8_t* p) {
  TrigExpState s;
  int32_t* words[11] = {&s.a, &s.b, &s.c, &s.d, &s.level, &s.test, &s.targetA, &s.targetB, &s.targetC, &s.targetD,
                        &s.increment};
  for (uint32_t i = 0; i < 11; ++i) *words[i] = GetWord(p, 4 * i);
  // The flag bytes are taken as stored, without a range check. Most readers test for non-zero, but
  // CheckTrig compares changed, and Paint compares checkShown, with exactly 1.
  s.sine = p[44];
  s.origin = p[45];
  s.equationMode = p[46];
  s.checkShown = p[47];
  s.changed = p[48];
  // A block from a file may hold anything: every value into its range.
  s.a = Within(s.a, -30, 30);
  s.b = Within(s.b, 3, 50);
  s.c = Within(s.c, -720, 720);
  s.d = Within(s.d, -30, 30);
  s.level = Within(s.level, 0, 4);
  s.test = StoredTestWord(s.test);
  s.targetA = Within(s.targetA, -30, 30);
  s.targetB = Within(s.targetB, 0, 50);  // 0 while no test was drawn
  s.targetC = Within(s.targetC, -720, 720);
  s.targetD = Within(s.targetD, -30, 30);
  if (s.increment < 0 || s.increment > 2) s.increment = 2;  // any other choice counts as the last
  return s;
}

// The order of the words has to match the pointer list in LoadTrigExp, as nothing in the block
// names its fields.
void StoreTrigExp(const TrigExpState& s, uint8_t* p) {
  const int32_t words[11] = {s.a, s.b, s.c, s.d, s.level, s.test, s.targetA, s.targetB, s.targetC, s.targetD,
                             s.increment};
  for (uint32_t i = 0; i < 11; ++i) PutWord(p, 4 * i, words[i]);
  p[44] = s.sine;
  p[45] = s.origin;
  p[46] = s.equationMode;
  p[47] = s.checkShown;
  p[48] = s.changed;
  p[49] = p[50] = p[51] = 0;
}

// The phase p counts 256 steps to a turn. With b at 10 a pixel advances it by 2, so one wave takes
// 128 pixels; a cosine starts a quarter turn, 64 steps, ahead; 182/256 turns degrees into steps,
// so c = 90 gives 63 after truncation. The result is in pixels upward from the axis: a = 10 at the
// peak gives 10 * 256 / 160 = 16.
int32_t TrigCurveY(int32_t x, int32_t a, int32_t b, int32_t c, int32_t d, bool sine) {
  int32_t p = x * b / 5 + (sine ? 0 : 64) + c * 182 / 256;
  // The remainder of a negative number is negative in C++, so 256 is added and the remainder taken
  // again: -10 becomes 246. Paint asks for x = -1, and c may be negative too.
  p = (p % 256 + 256) % 256;
  int32_t s;
  // The second and fourth quarters read the table backwards and the lower half negates it: p = 100
  // reads entry 28, and p = 200 gives minus entry 56.
  if (p < 64)
    s = SINE_TABLE[p];
  else if (p < 128)
    s = SINE_TABLE[128 - p];
  else if (p < 192)
    s = -SINE_TABLE[p - 128];
  else
    s = -SINE_TABLE[256 - p];
  return a * s / 160 + d * 256 / 160;
}

// Tenths become the shortest text: 10 gives "1", 5 gives "0" and "5" around the mark, -25 gives
// "-2", the mark and "5". Up to 999 tenths fit; a higher digit would be dropped.
std::u16string WriteTenths(int32_t v, char16_t mark) {
  std::u16string out;
  if (v < 0) out += u'-';
  const int32_t m = std::abs(v);
  if (m >= 100) out += char16_t(u'0' + m / 100 % 10);
  out += char16_t(u'0' + m / 10 % 10);
  if (m % 10) {
    out += mark;
    out += char16_t(u'0' + m % 10);
  }
  return out;
}

// The step is in degrees. Choices other than 0 and 1 mean 45, in line with LoadTrigExp and the
// soft key's label.
int32_t TrigStep(const TrigExpState& s) { return s.increment == 0 ? 20 : s.increment == 1 ? 30 : 45; }

namespace {
bool ShowsC(int32_t level) { return level == 2 || level == 4; }
bool ShowsD(int32_t level) { return level == 3 || level == 4; }
bool ShowsB(int32_t level) { return level != 0; }
int32_t Mode(const TrigExpState& s) { return s.test & TRIG_MODE_MASK; }
// A step that would leave the range is refused whole, not cut short: c = 700 with a step of 45
// stays at 700.
void Bounded(int32_t& v, int32_t by, int32_t lo, int32_t hi) {
  if (v + by >= lo && v + by <= hi) v += by;
}
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// The fields the level shows, in cursor order.
int32_t NextField(int32_t level, int32_t cursor, int32_t dir) {
  // Fields the level hides are skipped, in either direction. At level 2, going forward from field
  // 2 passes 3 and lands on 0. Field 0 is shown at every level, so four tries are enough to find
  // one.
  for (int32_t i = 1; i <= 4; ++i) {
    const int32_t f = ((cursor + dir * i) % 4 + 4) % 4;
    if (f == 0 || (f == 1 && ShowsB(level)) || (f == 2 && ShowsC(level)) || (f == 3 && ShowsD(level))) return f;
  }
  return 0;
}
}  // namespace

void LevelLimited(const TrigExpState& s, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  *a = s.a;
  *b = ShowsB(s.level) ? s.b : 10;
  *c = ShowsC(s.level) ? s.c : 0;
  *d = ShowsD(s.level) ? s.d : 0;
}

void ResetTrigExp(TrigExpState& s) { s = LoadTrigExp(TRIG_EXP_DEFAULT); }

TrigKeyResult TrigExpKeyAction(TrigExpState& s, int32_t& cursor, int32_t key) {
  // Once the test is over, keys change nothing here, not even the pending bit, and are left to the
  // window's default handling.
  if (Mode(s) == TRIG_OVER) return TRIG_KEY_DEFAULT;
  if (key == 55 && s.test == 0) return TRIG_KEY_CONFIRM_RESET;
  // A key withdraws the pending check. Otherwise JudgeTrig would judge values edited after a wrong
  // answer at the next paint, and CheckTrig would not count the next attempt.
  s.test &= ~TRIG_CHECK_PENDING;
  switch (key) {
    case 14: case 15: case 64: case 65: case 85: case 90: return TRIG_KEY_HANDLED;
    case 60: return TRIG_KEY_COPY;
    // The range of a is symmetric, so the sign can flip without a bounds check.
    case 27: s.a = -s.a; s.changed = 1; return TRIG_KEY_HANDLED;
    default: break;
  }
  const int32_t step = TrigStep(s);
  bool arrow = key == 2 || key == 12 || key == 7 || key == 8;
  // Graph mode has two sets of arrow meanings: with origin set they shift the curve through c and
  // d, otherwise they change its height a and frequency b. Equation mode edits the field under the
  // cursor instead.
  if (!s.equationMode && s.origin) {
    switch (key) {
      case 8: Bounded(s.c, -step, -720, 720); break;
      case 7: Bounded(s.c, step, -720, 720); break;
      case 2: Bounded(s.d, 1, -30, 30); break;
      case 12: Bounded(s.d, -1, -30, 30); break;
      default: return TRIG_KEY_DEFAULT;
    }
  } else if (!s.equationMode) {
    switch (key) {
      case 2: case 50: Bounded(s.a, 1, -30, 30); break;
      case 12: case 45: Bounded(s.a, -1, -30, 30); break;
      // Adding 3 modulo 4 moves the cursor back by one without going negative: 0 becomes 3.
      case 7: cursor = (cursor + 3) % 4; Bounded(s.b, 1, 3, 50); break;
      case 8: cursor = (cursor + 1) % 4; Bounded(s.b, -1, 3, 50); break;
      default: return TRIG_KEY_DEFAULT;
    }
    arrow = true;
  } else {
    const int32_t by = key == 2 ? 1 : -1;
    switch (key) {
      case 8: cursor = NextField(s.level, cursor, 1); break;
      case 7: cursor = NextField(s.level, cursor, -1); break;
      case 2: case 12:
        if (cursor == 0) Bounded(s.a, by, -30, 30);
        else if (cursor == 1) Bounded(s.b, by, 3, 50);
        else if (cursor == 2) Bounded(s.c, by * step, -720, 720);
        else Bounded(s.d, by, -30, 30);
        break;
      default: return TRIG_KEY_DEFAULT;
    }
  }
  // In equation mode an arrow counts as a change even if it just moved the cursor or met a bound,
  // so the next check counts as a new attempt.
  if (arrow) s.changed = 1;
  return TRIG_KEY_HANDLED;
}

int32_t TrigRandomR() {
  // Static, so that the generator words used when there is no calculator state outlive the call.
  static uint32_t fallback[2] = {1, 2};
  uint32_t* state = gCalcState ? gCalcState->randomState : fallback;
  BcdReal u, twenty, r;
  BcdRandom(state, &u);
  IntToBcd(20, &twenty);
  BcdMul(&u, &twenty, &r);
  return BcdToInt(&r);
}

void DrawTrigTargets(TrigExpState& s, int32_t (*draw)()) {
  static const int32_t M[20] = {-10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int32_t r = draw();
  // With r from 0 to 19 this gives -30 to 27 in steps of 3. At r = 10 it is 0, which would flatten
  // the curve, so 10 replaces it.
  s.targetA = 3 * r - 30;
  if (s.targetA == 0) s.targetA = 10;
  r = draw();
  s.targetB = 5 * r - 50;
  if (s.targetB == 0) s.targetB = 10;
  // b has to be positive, so r = 0 gives -50 and then 50. The results are multiples of 5 from 5 to
  // 50, inside the 3 to 50 the keys allow.
  if (s.targetB < 0) s.targetB = -s.targetB;
  r = draw();
  // The table has no 0, so the drawn shift is a non-zero multiple of the current step, at most 450
  // in size, which arrows of that step can reach from 0.
  s.targetC = TrigStep(s) * M[Clamp(r, 0, 19)];
  r = draw();
  s.targetD = 3 * r - 30;
}

namespace {
void Restart(TrigExpState& s) {
  s.changed = 1;
  s.a = 10;
  s.b = 10;
  s.c = 0;
  s.d = 0;
}
}  // namespace

void StartTrigTest(TrigExpState& s, int32_t (*draw)()) {
  // Assigning the whole word also clears the attempt count in bits 8 and up and the pending bit.
  s.test = TRIG_RUNNING;
  s.equationMode = 1;
  Restart(s);
  DrawTrigTargets(s, draw);
}

void NextTrigLevel(TrigExpState& s, int32_t& cursor, int32_t (*draw)()) {
  s.level = (s.level + 1) % 5;
  s.test = TRIG_RUNNING;
  Restart(s);
  cursor = 0;
  DrawTrigTargets(s, draw);
  // Terms the new level hides get the same neutral targets that JudgeTrig forces on the player's
  // values; otherwise the comparison there could not succeed.
  if (s.level == 0) s.targetB = 10;
  if (s.level <= 1 || s.level == 3) s.targetC = 0;
  if (s.level <= 2) s.targetD = 0;
}

void CheckTrig(TrigExpState& s) {
  s.checkShown = 1;
  // The attempt count sits from bit 8 up, so the first check turns 1 into 1 + 256 + 16 = 273.
  // Pressing again without an edit adds nothing.
  if (Mode(s) != TRIG_OVER && !(s.test & TRIG_CHECK_PENDING) && s.changed == 1)
    s.test += (1 << 8) | TRIG_CHECK_PENDING;
}

void AnswerTrig(TrigExpState& s) {
  if (Mode(s) == TRIG_OVER) return;
  // The word becomes exactly 3, dropping the count. A right first check leaves 275 instead, so
  // code comparing the whole word with TRIG_OVER tells the two endings apart.
  s.test = TRIG_OVER;
  s.a = s.targetA;
  s.b = s.targetB;
  s.c = s.targetC;
  s.d = s.targetD;
}

void JudgeTrig(TrigExpState& s) {
  if (s.test == 0) return;
  if (s.level == 0) s.b = 10;
  if (s.level == 1) s.c = s.d = 0;
  if (s.level == 2) s.d = 0;
  if (s.level == 3) s.c = 0;
  // Matching values alone do not end the test; a check must be pending. The attempt count survives
  // for Paint to show.
  if ((s.test & TRIG_CHECK_PENDING) && s.a == s.targetA && s.b == s.targetB && s.c == s.targetC &&
      s.d == s.targetD)
    s.test = (s.test & ~TRIG_MODE_MASK) | TRIG_OVER;
}

void TrigDrag(TrigExpState& s, const TrigDown& down, int32_t dx, int32_t dy, int32_t width) {
  const int32_t step = TrigStep(s);
  // The shift is worked out from the pen-down value, so repeated drag events do not add up. The
  // full width stands for 900 degrees, cut to whole steps: 64 of 320 pixels is 180 degrees, or 4
  // steps of 45.
  s.c = Clamp(down.c - step * ((dx * 900 / width) / step), -720, 720);
  s.d = Clamp(down.d - dy * 160 / 256, -30, 30);
}

void TrigTwoFinger(TrigExpState& s, const TrigDown& down, int32_t dx, int32_t dy) {
  // Eight pixels across change b by one tenth.
  s.b = Clamp(down.b - dx * 160 / 1280, 3, 50);
  s.a = Clamp(down.a - dy * 150 / 256, -30, 30);
}

std::u16string TrigEquationText(const TrigExpState& s, int32_t cursor, bool degrees, char16_t mark, size_t* selStart,
                                size_t* selEnd) {
  int32_t a = s.a, b = s.b, c = s.c, d = s.d;
  if (s.test == 0) LevelLimited(s, &a, &b, &c, &d);
  // Plain form leaves out zero c and d terms and marks no field; equation form keeps them so that
  // the cursor has something to stand on.
  const bool plain = !s.equationMode || s.test == TRIG_OVER;
  size_t starts[4] = {}, ends[4] = {};
  std::u16string out = u"Y=";
  starts[0] = out.size();
  out += WriteTenths(a, mark);
  ends[0] = out.size();
  out += s.sine ? u"*SIN(" : u"*COS(";
  starts[1] = out.size();
  out += WriteTenths(b, mark);
  ends[1] = out.size();
  out += u"*X";
  if (ShowsC(s.level) && (!plain || c != 0)) {
    // The plus sign goes in before the start is noted, so it stays outside the highlighted field,
    // while a minus sign belongs to the number and is highlighted with it.
    if (c >= 0) out += u'+';
    starts[2] = out.size();
    BcdReal v;
    IntToBcd(c, &v);
    if (degrees) {
      out += ExplorerNumberText(&v, -1);
    } else {
      // In radians the shift is written as a multiple of pi: 90 degrees gives 90 / 180 = 0.5.
      BcdReal n180, q;
      IntToBcd(180, &n180);
      BcdDiv(&v, &n180, &q);
      out += ExplorerNumberText(&q, 3) + u"\u03C0";
    }
    ends[2] = out.size();
  }
  out += u')';
  if (ShowsD(s.level) && (!plain || d != 0)) {
    if (d >= 0) out += u'+';
    starts[3] = out.size();
    out += WriteTenths(d, mark);
    ends[3] = out.size();
  }
  // A field that was not written has start and end 0, which the caller sees as no selection.
  if (selStart && selEnd) {
    *selStart = plain ? 0 : starts[cursor & 3];
    *selEnd = plain ? 0 : ends[cursor & 3];
  }
  return out;
}

}  // namespace trigex
