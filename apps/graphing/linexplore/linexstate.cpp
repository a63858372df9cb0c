// The line explorer's state block and the integer rules of its slope, intercept and test.
#include <cstdlib>

#include "apps/graphing/linexplore/linexplore.h"

namespace linexapp {

// The explorer's rules as plain functions on a LinExpState, with slope and intercept as whole
// tenths, so 10 means 1. LoadLinExp takes a state out of the 32-byte block and brings its values
// into range; the key, test and pen functions change that copy, and StoreLinExp writes it back.
// The low two bits of test hold the mode and the bits from 8 up count the tries. The changed flag
// links the two halves: moves set it, and CheckLinExp uses it to decide whether a check is a new
// try.
const uint8_t LIN_EXP_DEFAULT[LIN_EXP_STATE_BYTES] = {10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                                      0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
const int32_t LIN_SLOPES[15] = {-50, -20, -10, -5, -3, -2, -1, 0, 1, 2, 3, 5, 10, 20, 50};

namespace {
constexpr int32_t MAGNITUDES[8] = {0, 1, 2, 3, 5, 10, 20, 50};
int32_t MagnitudeIndex(int32_t m) {
  for (int32_t i = 0; i < 8; ++i)
    if (MAGNITUDES[i] == m) return i;
  // A magnitude off the list, such as 4, has no neighbours, and SlopeUp and SlopeDown then leave
  // the slope alone.
  return -1;
}
// Zero counts as positive. Stepping down from -1 reaches 0, and stepping up again gives 1, not -1.
int32_t WithSign(int32_t m, int32_t like) { return like < 0 ? -m : m; }
}  // namespace

LinExpState LoadLinExp(const uint8_t* p) {
  LinExpState s;
  s.a = GetWord(p, 0);
  s.b = GetWord(p, 4);
  s.level = GetWord(p, 8);
  s.test = GetWord(p, 12);
  s.targetA = GetWord(p, 16);
  s.targetB = GetWord(p, 20);
  s.increment = GetWord(p, 24);
  s.graphControls = p[28] ? 1 : 0;
  s.changed = p[29] ? 1 : 0;
  // A block from a file may hold anything: every value into its range.
  s.a = Within(s.a, -50, 50);
  s.b = Within(s.b, -50, 50);
  s.level = Within(s.level, 0, 1);
  s.test = StoredTestWord(s.test) & ~0x10;
  s.targetA = Within(s.targetA, -50, 50);
  s.targetB = Within(s.targetB, -50, 50);
  if (s.increment < 0 || s.increment > 2) s.increment = 2;  // any other choice counts as the last
  return s;
}

void StoreLinExp(const LinExpState& s, uint8_t* p) {
  PutWord(p, 0, s.a);
  PutWord(p, 4, s.b);
  PutWord(p, 8, s.level);
  PutWord(p, 12, s.test);
  PutWord(p, 16, s.targetA);
  PutWord(p, 20, s.targetB);
  PutWord(p, 24, s.increment);
  p[28] = s.graphControls;
  p[29] = s.changed;
  p[30] = p[31] = 0;
}

int32_t SlopeUp(int32_t a) {
  const int32_t i = MagnitudeIndex(std::abs(a));
  if (i < 0 || i == 7) return a;
  return WithSign(MAGNITUDES[i + 1], a);
}

int32_t SlopeDown(int32_t a) {
  const int32_t i = MagnitudeIndex(std::abs(a));
  if (i <= 0) return a;
  return WithSign(MAGNITUDES[i - 1], a);
}

// Directions in 32 steps for a y that grows downwards: right is 0, up 8, left 16, down 24, and -1
// stands for no movement.
int32_t Direction32(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return -1;
  const int32_t d = std::abs(dy), f = std::abs(dx);
  // Steps within the quadrant, 0 to 8, taken from the ratio of the sides and not the true angle.
  // The divisor is the longer side, which cannot be 0 after the test above. (10, -10) gives 8 - 4
  // = 4, halfway between right and up.
  const int32_t g = d < f ? 4 * d / f : 8 - 4 * f / d;
  // The remainder turns 32 back into 0 when the movement is exactly to the right.
  if (dx >= 0 && dy >= 0) return (32 - g) % 32;
  if (dx < 0 && dy >= 0) return g + 16;
  if (dx < 0) return 16 - g;
  return g;
}

std::u16string FormatTenths(int32_t v, bool forceSign, bool omitZero, char16_t mark) {
  std::u16string out;
  if (omitZero && v == 0) return out;
  if (forceSign || v < 0) out += v < 0 ? u'-' : u'+';
  const int32_t m = std::abs(v);
  if (m > 99) out += char16_t(u'0' + m / 100 % 10);
  out += char16_t(u'0' + m / 10 % 10);
  // Whole values go without mark and tenth: 50 gives "5", 25 gives "2.5" and -3 gives "-0.3" with
  // a point as mark.
  if (m % 10) {
    out += mark;
    out += char16_t(u'0' + m % 10);
  }
  return out;
}

int32_t InterceptStep(const LinExpState& s) {
  // A test uses half units whatever the chosen increment, because its target intercepts are
  // multiples of 5 tenths.
  if ((s.test & LIN_TEST_MODE_MASK) == LIN_TEST_RUNNING) return 5;
  return s.increment == 0 ? 10 : s.increment == 1 ? 20 : 5;
}

namespace {
void MoveIntercept(LinExpState& s, int32_t by) {
  const int32_t b = s.b + by;
  // A step past the limit is dropped, not cut short: 45 plus 10 stays 45.
  if (b >= -50 && b <= 50) s.b = b;
}
}  // namespace

LinKeyResult LinExpKeyAction(LinExpState& s, int32_t& term, int32_t key) {
  if ((s.test & LIN_TEST_MODE_MASK) == LIN_TEST_ANSWERED) return key == 4 ? LIN_KEY_CANCEL : LIN_KEY_UNHANDLED;
  const int32_t step = InterceptStep(s);
  const bool level2 = s.level == 1;
  switch (key) {
    case 55: return (s.test & LIN_TEST_MODE_MASK) == 0 ? LIN_KEY_CONFIRM_RESET : LIN_KEY_UNHANDLED;
    case 60: return LIN_KEY_COPY;
    case 27: s.a = -s.a; s.changed = 1; return LIN_KEY_HANDLED;
    case 4: return LIN_KEY_CANCEL;
    default: break;
  }
  if (s.graphControls) {
    switch (key) {
      case 2: case 12:
        // Returns before changed is set, so this key does not make the next check a new try.
        if (!level2) return LIN_KEY_HANDLED;  // no intercept at level 1: nothing changes
        MoveIntercept(s, key == 2 ? step : -step);
        break;
      case 7: case 45: s.a = SlopeDown(s.a); break;
      case 8: case 50: s.a = SlopeUp(s.a); break;
      default: return LIN_KEY_UNHANDLED;
    }
  } else {
    switch (key) {
      // Switches between slope and intercept as the term that keys 2 and 12 move.
      case 7: case 8: if (level2) term = term ? 0 : 1; break;
      case 2: if (term && level2) MoveIntercept(s, step); else s.a = SlopeUp(s.a); break;
      case 12: if (term && level2) MoveIntercept(s, -step); else s.a = SlopeDown(s.a); break;
      default: return LIN_KEY_UNHANDLED;
    }
  }
  // Set even where a limit kept the value as it was.
  s.changed = 1;
  return LIN_KEY_HANDLED;
}

void ResetLinExp(LinExpState& s) { s = LoadLinExp(LIN_EXP_DEFAULT); }

void NewLinProblem(LinExpState& s, uint32_t t) {
  s.test = LIN_TEST_RUNNING;
  s.changed = 1;
  // The remainder 15 falls back on the last slope, so 50 comes up twice as often as the others.
  const uint32_t i = t % 16;
  s.targetA = LIN_SLOPES[i < 15 ? i : 14];
  // Uses the tick bits above those that chose the slope. The quotient by 100 runs from 0 to 20,
  // giving -50 to 50 in steps of 5. Tick 20000 gives slope -50, then 1250 / 100 = 12 and an
  // intercept of 10.
  s.targetB = s.level == 1 ? int32_t((t / 16) % 2048) / 100 * 5 - 50 : 0;
  s.a = 10;
  s.b = 0;
  s.graphControls = 0;
}

bool CheckLinExp(LinExpState& s) {
  // Checking the same line again does not count as another try.
  if (s.changed) {
    s.test += 1 << 8;
    s.changed = 0;
  }
  if (s.a != s.targetA || (s.level == 1 && s.b != s.targetB)) return false;
  // Keeps the count of tries, whereas AnswerLinExp overwrites the whole word and drops it.
  s.test = (s.test & ~LIN_TEST_MODE_MASK) | LIN_TEST_ANSWERED;
  return true;
}

void AnswerLinExp(LinExpState& s) {
  s.test = LIN_TEST_ANSWERED;
  s.a = s.targetA;
  s.b = s.targetB;
}

int32_t DragIntercept(int32_t a0, int32_t b0, int32_t dx, int32_t dy) {
  // 16 pixels make one unit. The slope term makes up for sideways movement, so the line follows
  // the pen: a0 = 10, b0 = 0, dx = 8, dy = -16 gives 0 + 10 - 5 = 5.
  int32_t b = b0 - 10 * dy / 16 - a0 * dx / 16;
  // Rounds towards zero to half units: 7 becomes 5 and -7 becomes -5.
  b = b / 5 * 5;
  return b < -50 ? -50 : b > 50 ? 50 : b;
}

int32_t RotatedSlope(int32_t a0, int32_t turn) {
  // The second remainder keeps the direction in 0 to 31 for negative turns. Slope 10 lies at step
  // 4; a turn of 2 asks for step 6, which is that of slope 20.
  const int32_t want = ((Direction32(10, -a0) + turn) % 32 + 32) % 32;
  int32_t best = a0, bestDistance = 99;
  for (int32_t slope : LIN_SLOPES) {
    // A line's direction counts modulo a half turn.
    const int32_t d = ((Direction32(10, -slope) - want) % 16 + 16) % 16;
    const int32_t distance = d < 16 - d ? d : 16 - d;
    // Of equally near slopes the first in the list, the smaller one, stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = slope;
    }
  }
  return best;
}

std::u16string LinEquationText(const LinExpState& s, int32_t term, char16_t mark, size_t* selStart, size_t* selEnd) {
  std::u16string out = u"Y=";
  // A test also runs with graphControls at 0, but it gets the compact form, without a selected
  // term.
  const bool equationForm = !s.graphControls && (s.test & LIN_TEST_MODE_MASK) == 0;
  if (equationForm) {
    const size_t aStart = out.size();
    out += FormatTenths(s.a, false, false, mark);
    const size_t aEnd = out.size();
    out += u"*X";
    size_t bStart = out.size(), bEnd = bStart;
    if (s.level == 1) {
      out += FormatTenths(s.b, true, false, mark);
      bEnd = out.size();
    }
    if (selStart && selEnd) {
      *selStart = term && s.level == 1 ? bStart : aStart;
      *selEnd = term && s.level == 1 ? bEnd : aEnd;
    }
    return out;
  }
  // An empty range tells the caller that nothing is selected.
  if (selStart && selEnd) *selStart = *selEnd = 0;
  const int32_t b = s.level == 1 ? s.b : 0;
  if (s.a == 0 && b == 0) return out + u"0";
  if (s.a == 10)
    out += u"X";
  else if (s.a == -10)
    out += u"-X";
  else
    out += FormatTenths(s.a, false, false, mark) + u"X";
  out += FormatTenths(b, true, true, mark);
  return out;
}

// Bit i belongs to the i-th symbol drawn in Paint: left, right, up, down, plus, minus. So 12 is up
// and down, 15 the four arrows, and 51 all but up and down.
uint32_t ActiveSymbolMask(const LinExpState& s) {
  const bool level2 = s.level == 1;
  if (s.test & LIN_TEST_MODE_MASK) return level2 ? 15 : 12;
  if (level2) return 63;
  return s.graphControls ? 51 : 60;
}

}  // namespace linexapp
